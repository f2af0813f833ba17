#pragma once
// Where the game's data is: the executable's path without its extension plus "_Data"
// when that folder holds "mainData", else the folder "Data" beside the executable when
// that one does, else nothing.
#include "Runtime/Utilities/EngineString.h"

EngineString FindDataFolderForExecutable(const EngineString& executablePath);
// The running executable's data folder, found once and cached.
EngineString GetDataFolderPath();

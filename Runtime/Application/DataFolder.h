#pragma once
// The game's data folder: beside the executable, named after it with "_Data",
// else "Data"; the one holding "mainData" wins. Found once and cached.

#include "Runtime/Utilities/EngineString.h"

// Empty when neither folder holds "mainData".
EngineString FindDataFolder();
// The same rule for an executable at applicationPath.
EngineString FindDataFolderFor(const EngineString& applicationPath);
// A copy of the cached result (found on the first call).
EngineString GetDataFolderPath();

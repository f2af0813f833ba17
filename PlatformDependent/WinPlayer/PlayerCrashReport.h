#pragma once
// The player's crash reporter, set up at start-up once the log file is known and
// before the scripting runtime is loaded (it then chains crashes in native code to us).
#include "Runtime/Utilities/EngineString.h"

// Creates and installs the handler: "Zentu Player", the build's version text, the
// report folder beside the executable (or in the user's state folder,
// "Zentu/Crashes", when the game's folder cannot be written to), the log file added as "Output log file" and
// copied into the report folder at a crash. Silent with "silent-crashes"/"no-dialogs".
void InstallPlayerCrashHandler(const EngineString& applicationFolder, const EngineString& logFilePath, bool silent);
// "Zentu 3.5.1f2_" and the 12-digit source revision.
EngineString GetPlayerCrashInfoText();

#pragma once
// Level names and indices turned into the level and shared-assets files and the
// level last loaded. Main thread only.

#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/Utilities/EngineString.h"

class Object;

// By name (levelIndex -1) or index. A scene streamed in by a bundle wins over the
// build's levels. False, with a message, when there is no such level file.
bool ResolveLevel(const EngineString& levelName, int levelIndex, EngineString& levelPath, EngineString& sharedAssetsPath, int& resolvedIndex);
bool HasStreamedLevel(const EngineString& levelName);

int GetLoadedLevel();
void SetLoadedLevel(int level);
EngineString GetLoadedLevelName();
int GetLevelCount();
bool IsLoadingLevel();

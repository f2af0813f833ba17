#pragma once
// Level names and indices turned into the level and shared-assets files, the
// level last loaded, and the objects kept over level loads. Main thread only.

#include <set>
#include "Runtime/Utilities/EngineString.h"

class Object;

// By name (levelIndex -1) or index. A scene streamed in by a bundle wins over the
// build's levels. False, with a message, when there is no such level file.
bool ResolveLevel(const EngineString& levelName, int levelIndex, EngineString& levelPath, EngineString& sharedAssetsPath, int& resolvedIndex);
bool HasStreamedLevel(const EngineString& levelName);

// Objects the engine makes for scripts (only while playing), and the binding
// Object.DontDestroyOnLoad; nothing for null.
void MarkDontDestroyOnLoad(Object* object);
void DontDestroyOnLoad(Object* object);
// Instance IDs in ascending order; IDs of destroyed objects stay until the first level load.
const std::set<int>& GetDontDestroyOnLoadIDs();
void ClearDontDestroyOnLoad();

int GetLoadedLevel();
void SetLoadedLevel(int level);
EngineString GetLoadedLevelName();
int GetLevelCount();
bool IsLoadingLevel();

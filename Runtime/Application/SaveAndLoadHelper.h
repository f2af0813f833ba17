#pragma once
// The main-thread side of a level load: the old level destroyed (keeping the
// objects marked to survive), the new level's managers bound to their slots, the
// loaded objects awoken, clean-up, and the scripts told. Called by the level load
// operation when it is integrated. Main thread only.

#include <vector>
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Utilities/EngineString.h"

class Object;

// What a level change needs of subsystems not reached directly; installed by
// them. Null entries do nothing (or answer 0 / false).
struct LevelLoadHooks
{
  void (*pauseAllVideoTextures)() = nullptr;
  void (*flushCuller)() = nullptr;
  void (*clearTextMeshCache)() = nullptr;
  // A full managed collection.
  void (*collectManagedGarbage)() = nullptr;
  // Lightmaps: the count of a LightmapSettings, a renderer's index and the append.
  int (*lightmapCount)(Object* lightmapSettings) = nullptr;
  int (*getLightmapIndex)(Object* renderer) = nullptr;
  void (*setLightmapIndex)(Object* renderer, int index) = nullptr;
  void (*appendLightmaps)(Object* current, Object* loaded) = nullptr;
  // Whether a script behaviour runs the built-in "Terrain" script.
  bool (*isTerrainScript)(Object* behaviour) = nullptr;
  // After the old level's objects and managers are gone: a fresh physics scene.
  void (*recreatePhysicsWorld)() = nullptr;
};
LevelLoadHooks& GetLevelLoadHooks();

void ReplaceLevel(int levelIndex, const EngineString& levelPath, const InstanceIDVector& managerIDs);
void LoadLevelContents(const EngineString& levelPath, const InstanceIDVector& managerIDs);
// Slots 0..22 each get exactly one manager of the expected class: the loaded
// one, or a default made for the slot.
void RebindManagerSlots(const InstanceIDVector& managerIDs);
void LoadFileAndAwake(const EngineString& path);
void CleanupAfterLevelLoad();
void DestroyLevelObjects();
void DestroyLevelManagers();
// An additive load: no level is replaced; the loaded lightmaps are appended and
// the loaded renderers' indices shifted past the current ones.
void LoadLevelAdditiveContents(const EngineString& levelPath, const InstanceIDVector* loadedObjectIDs);
void IntegrateFirstLevel(const InstanceIDVector& managerIDs);
// The start-up load of "mainData": queued on the preload manager, waited for and
// integrated; game time then starts at 0. Installs the level hand-over above.
void LoadFirstLevel();
// The hand-over of level loads to the functions above.
void InstallLevelIntegrationFunctions();

// The five generators that cloth and the legacy particles draw from, reset to the
// same states at every single level load. k is 1..5.
struct LevelRandomState
{
  unsigned int words[4];
};
const LevelRandomState& GetLevelRandomState(int k);
LevelRandomState& AccessLevelRandomState(int k);
void ResetLevelRandomGenerators();

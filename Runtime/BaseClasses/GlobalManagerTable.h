#pragma once
// The slots of the 23 singleton managers, and the table that holds them.

#include <cstdint>

class Object;

enum ManagerSlot
{
  kPlayerSettingsManager = 0,
  kInputManager = 1,
  kTagManager = 2,
  kAudioManager = 3,
  kScriptMapperManager = 4,
  kMonoManager = 5,
  kRenderManager = 6,
  kTimeManager = 7,
  kAnimationManager = 8,
  kDelayedCallManager = 9,
  kPhysicsManager = 10,
  kBuildSettingsManager = 11,
  kNotificationManager = 12,
  kQualitySettingsManager = 13,
  kResourceManager = 14,
  kNetworkManager = 15,
  kMasterServerInterface = 16,
  kNavMeshLayersManager = 17,
  kGlobalManagerCount = 18,    // slots below are project-wide, the rest per level
  kSceneManager = 18,
  kRenderSettingsManager = 19,
  kHaloManager = 20,
  kLightmapSettingsManager = 21,
  kNavMeshSettingsManager = 22,
  kManagerCount = 23
};

struct GlobalManagerTable
{
  Object* managers[kManagerCount];
  std::int32_t expectedClassIDs[kManagerCount];   // -1: the slot's class is unknown
};

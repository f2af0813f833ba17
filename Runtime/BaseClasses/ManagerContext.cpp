/*
 * Holds the manager table and translates slots into class names and, through the class registry,
 * into class IDs. The name list is indexed by ManagerSlot, so its order must follow the enum.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

// Zero before start-up: every slot empty.
constinit GlobalManagerTable g_GlobalManagerTable = {};

namespace
{
  const char* const kManagerSlotClassNames[kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "RenderManager", "TimeManager", "AnimationManager", "DelayedCallManager", "PhysicsManager",
    "BuildSettings", "NotificationManager", "QualitySettings", "ResourceManager", "NetworkManager",
    "MasterServerInterface", "NavMeshLayers", "Scene", "RenderSettings", "HaloManager",
    "LightmapSettings", "NavMeshSettings",
  };

  // The player never stops being the running game.
  constinit unsigned char g_IsApplicationPlaying = 1;
}

const char* GetManagerSlotClassName(ManagerSlot slot)
{
  // The unsigned comparison also rejects negative slots: -1 becomes 4294967295 and gives the empty
  // string, as slot 23 does.
  return unsigned(slot) < unsigned(kManagerCount) ? kManagerSlotClassNames[slot] : "";
}

void InitializeManagerSlotClassIDs()
{
  for (int slot = 0; slot < kManagerCount; ++slot)
    g_GlobalManagerTable.expectedClassIDs[slot] = -1;
  for (int slot = 0; slot < kManagerCount; ++slot)
    g_GlobalManagerTable.expectedClassIDs[slot] = GetClassIDByName(kManagerSlotClassNames[slot]);
}

bool IsApplicationPlaying()
{
  return g_IsApplicationPlaying != 0;
}

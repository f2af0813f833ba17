#pragma once
// The steps of the frame that belong to other subsystems. Each subsystem installs
// its entries when it starts and clears them when it stops; an entry left null
// does nothing (or gives the answer noted beside it), so the frame runs on
// whatever exists. Main thread only.

enum PlayerLoopStep
{
  kStepSubstanceUpdate,              // procedural materials
  kStepDeviceBeginFrame,
  kStepDeviceEndFrame,
  kStepDevicePresentFrame,
  kStepDeviceResetFrameStats,
  kStepDeviceHandleInvalidState,
  kStepUpdateWebStreams,
  kStepPreloadFrameUpdate,          // null: the preload manager's
  kStepBeginFrameVisibility,
  kStepRenderBufferGarbageCollect,
  kStepAgeTextMeshCache,
  kStepAudioFixedUpdate,
  kStepAnimationUpdate,
  kStepGUIDispatchQueuedEvents,
  kStepSendMouseEvents,
  kStepCrowdUpdate,
  kStepUpdateParticleSystems,
  kStepAudioUpdate,
  kStepUpdateParticleEmitters,
  kStepUpdateRenderers,
  kStepSkinAll,
  kStepUpdateVideoTextures,
  kStepRenderTextureCameras,
  kStepRenderScreenCameras,
  kStepGUIRepaint,
  kStepClearFrameObjects,
  kStepPhysicsZeroStep,              // while time stands still
  kStepPhysicsResetInterpolations,   // before the frame's first fixed step
  kStepPhysicsFixedUpdate,
  kStepPhysicsUpdate,                // interpolation after the fixed steps
  kStepPhysicsSyncControllerTransforms,
  kStepPhysicsSkinnedClothUpdate,
  kStepAnimationFixedUpdate,
  kStepNetworkUpdate,
  kStepMasterServerUpdate,
  kPlayerLoopStepCount
};

typedef void (*PlayerLoopStepFunction)();

struct PlayerLoopHooks
{
  PlayerLoopStepFunction steps[kPlayerLoopStepCount] = {};

  // Null answers: true, false, false.
  bool (*isDeviceValid)() = nullptr;
  bool (*isWindowVisible)() = nullptr;
  bool (*isCursorInsideWindow)() = nullptr;
};

// The installed hooks. Tests copy and restore the whole table.
PlayerLoopHooks& GetPlayerLoopHooks();

inline void SetPlayerLoopStep(PlayerLoopStep step, PlayerLoopStepFunction function) { GetPlayerLoopHooks().steps[step] = function; }

// Runs the step's hook when one is installed.
inline void RunPlayerLoopStep(PlayerLoopStep step)
{
  if (PlayerLoopStepFunction function = GetPlayerLoopHooks().steps[step])
    function();
}

bool IsGfxDeviceValidForFrame();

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
  kStepTimeUpdate,
  kStepUpdateWebStreams,
  kStepPreloadFrameUpdate,
  kStepBeginFrameVisibility,
  kStepRenderBufferGarbageCollect,
  kStepAgeTextMeshCache,
  kStepInputUpdateAxes,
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
  kStepInputEndFrame,
  kStepInputResetState,
  kPlayerLoopStepCount
};

typedef void (*PlayerLoopStepFunction)();

struct PlayerLoopHooks
{
  PlayerLoopStepFunction steps[kPlayerLoopStepCount] = {};

  // Null answers: true, 0, false, false, false, false.
  bool (*isDeviceValid)() = nullptr;
  // Whether the game time source has another fixed step due (it then reports the step's time).
  bool (*stepFixedTime)() = nullptr;
  float (*timeScale)() = nullptr;      // null: 1
  bool (*textFieldInput)() = nullptr;  // a GUI text field has the keyboard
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

#pragma once
// The steps of the frame that belong to other subsystems, in frame order. Each
// owner installs its entries when its class starts and clears them when it stops;
// an entry left null does nothing, so the frame runs on whatever exists. Everything
// else in the frame (the device, the time manager, web streams, the preload manager,
// render buffers, input, delayed calls, the behaviour lists, the screenshot, the
// screen manager) sits
// below the loop and is called directly. Main thread only.
//
// | Step                                 | Owner (installs it)            | With none installed                     |
// |--------------------------------------|--------------------------------|-----------------------------------------|
// | kStepSubstanceUpdate                 | Runtime/Substance              | no procedural texture is regenerated    |
// | kStepBeginFrameVisibility            | Runtime/Camera                 | no visibility frame begins              |
// | kStepAgeTextMeshCache                | Runtime/IMGUI                  | the text mesh cache is not aged         |
// | kStepPhysicsZeroStep                 | Runtime/Dynamics               | nothing (time scale ~0 only)            |
// | kStepPhysicsResetInterpolations      | Runtime/Dynamics               | nothing (first fixed step only)         |
// | kStepAudioFixedUpdate                | Runtime/Audio                  | nothing (each fixed step)               |
// | kStepAnimationFixedUpdate            | Runtime/Animation              | nothing (each fixed step)               |
// | kStepPhysicsFixedUpdate              | Runtime/Dynamics               | nothing (each fixed step)               |
// | kStepPhysicsUpdate                   | Runtime/Dynamics               | nothing (after the fixed steps)         |
// | kStepGUIDispatchQueuedEvents         | Runtime/IMGUI                  | queued GUI events wait                  |
// | kStepSendMouseEvents                 | (not built)                    | no OnMouse messages                     |
// | kStepCrowdUpdate                     | Runtime/NavMesh                | nothing                                 |
// | kStepAnimationUpdate                 | Runtime/Animation              | nothing (once a frame)                  |
// | kStepPhysicsSyncControllerTransforms | Runtime/Dynamics               | nothing                                 |
// | kStepNetworkUpdate                   | Runtime/Network                | nothing                                 |
// | kStepMasterServerUpdate              | Runtime/Network                | nothing                                 |
// | kStepUpdateParticleSystems           | Runtime/Particles              | nothing (also after a level load)       |
// | kStepAudioUpdate                     | Runtime/Audio                  | nothing                                 |
// | kStepUpdateParticleEmitters          | Runtime/Particles (legacy)     | nothing (also after a level load)       |
// | kStepPhysicsSkinnedClothUpdate       | Runtime/Dynamics               | nothing (valid device only)             |
// | kStepUpdateRenderers                 | Runtime/Camera                 | nothing (also after a level load)       |
// | kStepSkinAll                         | Runtime/Filters/MeshRenderers  | nothing (valid device only)             |
// | kStepUpdateVideoTextures             | Runtime/Video                  | nothing (valid device only)             |
// | kStepRenderTextureCameras            | Runtime/Camera                 | no render-texture camera draws          |
// | kStepRenderScreenCameras             | Runtime/Camera                 | no screen camera draws (also screenshots)|
// | kStepGUIRepaint                      | Runtime/IMGUI                  | no OnGUI repaint (also screenshots)     |
// | kStepClearFrameObjects               | Runtime/Camera                 | one-frame renderers stay queued         |
//
// The frame's two questions to the shell answer, with none installed: window
// visible false, cursor inside false. The device is called directly.

enum PlayerLoopStep
{
  kStepSubstanceUpdate,
  kStepBeginFrameVisibility,
  kStepAgeTextMeshCache,
  kStepPhysicsZeroStep,
  kStepPhysicsResetInterpolations,
  kStepAudioFixedUpdate,
  kStepAnimationFixedUpdate,
  kStepPhysicsFixedUpdate,
  kStepPhysicsUpdate,
  kStepGUIDispatchQueuedEvents,
  kStepSendMouseEvents,
  kStepCrowdUpdate,
  kStepAnimationUpdate,
  kStepPhysicsSyncControllerTransforms,
  kStepNetworkUpdate,
  kStepMasterServerUpdate,
  kStepUpdateParticleSystems,
  kStepAudioUpdate,
  kStepUpdateParticleEmitters,
  kStepPhysicsSkinnedClothUpdate,
  kStepUpdateRenderers,
  kStepSkinAll,
  kStepUpdateVideoTextures,
  kStepRenderTextureCameras,
  kStepRenderScreenCameras,
  kStepGUIRepaint,
  kStepClearFrameObjects,
  kPlayerLoopStepCount
};

typedef void (*PlayerLoopStepFunction)();

struct PlayerLoopHooks
{
  PlayerLoopStepFunction steps[kPlayerLoopStepCount] = {};

  // Null answers: false, false.
  bool (*isWindowVisible)() = nullptr;
  bool (*isCursorInsideWindow)() = nullptr;
  // The first frame is drawn and not yet presented (not in batch mode): the window
  // keeps its picture to be shown with it.
  void (*firstFrameDrawn)() = nullptr;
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

// True without a device; otherwise whether the device can render.
bool IsGfxDeviceValidForFrame();

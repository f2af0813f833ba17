#pragma once
// The steps of the frame that belong to other subsystems, written once, in frame
// order: STEP(step, owner folder that installs it, what the frame does with none
// installed). Each owner installs its entries when its class starts and clears them
// when it stops; an entry left null does nothing. An owner "(not built)" is a step
// nothing installs yet (.ci/check_hooks.py refuses any other step without an owner).
// PlayerLoopHooks.h makes the enum and the name table of it.

#define ENGINE_PLAYER_LOOP_STEPS(STEP) \
  STEP(kStepSubstanceUpdate,                 "Runtime/Substance", "no procedural texture is regenerated") \
  STEP(kStepBeginFrameVisibility,            "Runtime/Camera", "no visibility frame begins") \
  STEP(kStepAgeTextMeshCache,                "Runtime/IMGUI", "the text mesh cache is not aged") \
  STEP(kStepPhysicsZeroStep,                 "Runtime/Dynamics", "nothing (time scale ~0 only)") \
  STEP(kStepPhysicsResetInterpolations,      "Runtime/Dynamics", "nothing (first fixed step only)") \
  STEP(kStepAudioFixedUpdate,                "Runtime/Audio", "nothing (each fixed step)") \
  STEP(kStepAnimationFixedUpdate,            "Runtime/Animation", "nothing (each fixed step)") \
  STEP(kStepPhysicsFixedUpdate,              "Runtime/Dynamics", "nothing (each fixed step)") \
  STEP(kStepPhysicsUpdate,                   "Runtime/Dynamics", "nothing (after the fixed steps)") \
  STEP(kStepGUIDispatchQueuedEvents,         "Runtime/IMGUI", "queued GUI events wait") \
  STEP(kStepSendMouseEvents,                 "Runtime/Mono", "no OnMouse messages") \
  STEP(kStepCrowdUpdate,                     "Runtime/NavMesh", "nothing") \
  STEP(kStepAnimationUpdate,                 "Runtime/Animation", "nothing (once a frame)") \
  STEP(kStepPhysicsSyncControllerTransforms, "Runtime/Dynamics", "nothing") \
  STEP(kStepNetworkUpdate,                   "Runtime/Network", "nothing") \
  STEP(kStepMasterServerUpdate,              "Runtime/Network", "nothing") \
  STEP(kStepUpdateParticleSystems,           "Runtime/Particles", "nothing (also after a level load)") \
  STEP(kStepAudioUpdate,                     "Runtime/Audio", "nothing") \
  STEP(kStepUpdateParticleEmitters,          "Runtime/Particles (legacy)", "nothing (also after a level load)") \
  STEP(kStepPhysicsSkinnedClothUpdate,       "Runtime/Dynamics", "nothing (valid device only)") \
  STEP(kStepUpdateRenderers,                 "Runtime/Camera", "nothing (also after a level load)") \
  STEP(kStepSkinAll,                         "Runtime/Filters/MeshRenderers", "nothing (valid device only)") \
  STEP(kStepUpdateVideoTextures,             "Runtime/Video", "nothing (valid device only)") \
  STEP(kStepRenderTextureCameras,            "Runtime/Camera", "no render-texture camera draws") \
  STEP(kStepRenderScreenCameras,             "Runtime/Camera", "no screen camera draws (also screenshots)") \
  STEP(kStepGUIRepaint,                      "Runtime/IMGUI", "no OnGUI repaint (also screenshots)") \
  STEP(kStepClearFrameObjects,               "Runtime/Camera", "one-frame renderers stay queued")

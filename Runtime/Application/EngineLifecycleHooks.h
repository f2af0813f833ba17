#pragma once
// Start-up and shutdown steps of subsystems above Application that engine
// initialisation runs in its fixed order (an empty entry is skipped). Each subsystem
// fills in its own entries at its class's registration, which InitializeEngine runs
// before its first entry (the GUI's: Runtime/Mono's MonoBehaviour); the shell fills
// only the screen's. Runtime/Shaders, on Application's own layer, is called directly.

struct EngineLifecycleHooks
{
  // InitializeEngine.
  void (*initScreenManager)() = nullptr;
  void (*initGUIManager)() = nullptr;
  void (*initGUIClipState)() = nullptr;
  // PlayerInitEngineGraphics.
  void (*createStaticBatchIdentityTransform)() = nullptr;
  // ShutdownEngine and DestroyAllObjects.
  void (*finishRendering)() = nullptr;
  void (*clearTextMeshGeneratorCache)() = nullptr;
  void (*destroyStaticBatchIdentityTransform)() = nullptr;
  void (*forgetGrabPassTextures)() = nullptr;
  void (*waitForScreenshotWriter)() = nullptr;
  void (*cleanupGUIManager)() = nullptr;
  void (*cleanupGUIClipState)() = nullptr;
  void (*releaseScreenManager)() = nullptr;
};

// The process-wide entries; written on the main thread before start-up.
EngineLifecycleHooks& GetEngineLifecycleHooks();

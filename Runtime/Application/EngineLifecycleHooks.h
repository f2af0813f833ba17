#pragma once
// Start-up and shutdown steps of subsystems above Application that engine
// initialisation runs in its fixed order (an empty entry is skipped). Each subsystem
// fills in its own entries at its class's registration, which InitializeEngine runs
// before its first entry (the GUI's: Runtime/Mono's MonoBehaviour); the shell fills
// only the screen's. What sits below Application (the device, the screen, the shaders'
// grab textures, Application's own screenshot writer) is called directly.

struct EngineLifecycleHooks
{
  // InitializeEngine.
  void (*initScreenManager)() = nullptr;
  void (*initGUIManager)() = nullptr;
  void (*initGUIClipState)() = nullptr;
  // PlayerInitEngineGraphics: the static batches' identity transform (the mesh renderers').
  void (*createStaticBatchIdentityTransform)() = nullptr;
  // ShutdownEngine and DestroyAllObjects.
  void (*clearTextMeshGeneratorCache)() = nullptr;
  void (*destroyStaticBatchIdentityTransform)() = nullptr;
  void (*cleanupGUIManager)() = nullptr;
  void (*cleanupGUIClipState)() = nullptr;
};

// The process-wide entries; written on the main thread before start-up.
EngineLifecycleHooks& GetEngineLifecycleHooks();

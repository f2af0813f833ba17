#pragma once
// Start-up and shutdown steps of subsystems that engine initialisation runs in
// its fixed order. Each subsystem fills in its own entries when it is linked in
// (an empty entry is skipped), so initialisation does not depend on them.

class Object;

struct EngineLifecycleHooks
{
  // InitializeEngine.
  void (*initScreenManager)() = nullptr;
  void (*initGUIManager)() = nullptr;
  void (*initGUIClipState)() = nullptr;
  // InitializeEngineGraphics.
  void (*initializeShaderSystem)() = nullptr;
  void (*createDefaultShader)() = nullptr;
  // PlayerInitEngineGraphics.
  void (*createStaticBatchIdentityTransform)() = nullptr;
  // ShutdownEngine and DestroyAllObjects.
  void (*finishRendering)() = nullptr;
  void (*clearTextMeshGeneratorCache)() = nullptr;
  void (*destroyStaticBatchIdentityTransform)() = nullptr;
  void (*forgetGrabPassTextures)() = nullptr;
  void (*dropMaterialPropertySheet)(Object* material) = nullptr;
  void (*waitForScreenshotWriter)() = nullptr;
  void (*cleanupShaderSystem)() = nullptr;
  void (*cleanupGUIManager)() = nullptr;
  void (*cleanupGUIClipState)() = nullptr;
  void (*releaseScreenManager)() = nullptr;
};

// The process-wide entries; written on the main thread before start-up.
EngineLifecycleHooks& GetEngineLifecycleHooks();

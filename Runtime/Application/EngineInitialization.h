#pragma once
// Bringing the engine up in two halves around the window and the graphics
// device, loading the 18 project-wide managers from "mainData", and tearing
// everything down at quit. Main thread only.

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/EngineString.h"

extern const char* const kEngineVersionText;   // "3.5.1f2"

// Before the window and the device: "mainData" must exist in dataFolder; the
// persistent manager is made, relative paths resolve against dataFolder, the
// engine's tables are built and the five managers the shell needs first are
// preloaded. False (with the reason on the console) when any of it fails.
bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& resourcesFolder);
bool InitializeEngine();
// Empty on success, else the error text.
EngineString PreloadGlobalManagers(const EngineString& mainDataPath);

// After the device, the window and the stored resolution exist.
bool PlayerInitEngineGraphics();
// Once per process; later calls return true at once.
bool InitializeEngineGraphics();
// Empty on success, else the error text.
EngineString PlayerLoadGlobalManagers(const char* mainDataPath);
// The problems of slots 0 to 17, empty when none; refills every slot.
EngineString ValidateManagerSlots();

void ShutdownEngine();
// After ShutdownEngine at quit: the player's persistent manager goes (with its open
// files); a later PlayerInitEngineNoGraphics makes another.
void DeletePlayerPersistentManager();
void DestroyAllObjects();
// Where DestroyAllObjects stands when it calls the probe: its asset pass (scene
// objects gone, managers left), then the wait for the screenshot writer (nothing left).
enum class ShutdownPass { kAssets, kScreenshotWriter };
// A probe of the shutdown order (tests); null removes it.
void SetShutdownPassProbe(void (*probe)(ShutdownPass pass));

// The thread that initialised the engine.
ThreadID GetMainThreadID();

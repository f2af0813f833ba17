#pragma once
// Which graphics back end the player makes, whether it runs behind the threaded
// client, and the process-wide current device.

#include <cstdint>
#include "Runtime/GfxDevice/GfxDevice.h"

enum GfxThreadingMode
{
  kGfxThreadingModeAuto = 0,
  kGfxThreadingModeThreaded = 1,      // "force-gfx-mt"
  kGfxThreadingModeNonThreaded = 2,   // "force-gfx-st"
  kGfxThreadingModeDirect = 3         // "force-gfx-direct": no client at all
};

enum GfxCreateDeviceFlags
{
  kGfxCreateThreaded = 1,
  kGfxCreateReferenceRasterizer = 2,
  kGfxCreateDirect = 4,
  // A second attempt after a failed one: the client's creation line is not printed again.
  kGfxCreateRetry = 8
};

// Reads the "force-*" options; a later match overrides an earlier one of the same
// setting (so of several forced kinds the last of opengl, d3d11, gles11, gles20 wins).
void ReadGraphicsOptions();
int GetForcedGfxDeviceKind();             // -1 none
void SetForcedGfxDeviceKind(int kind);    // batch mode forces 4
int GetGfxThreadingMode();
bool IsGfxReferenceRasterizerForced();
// Back to the state before any options were read (tests).
void ResetGraphicsOptions();

// Chooses and makes the device, stores it, tells the listeners about it and tells
// whether one exists.
bool InitializeGraphicsDevice();

// What the layers above the device do with it: wire a new device into the frame and
// the native plug-ins' view, and pass scripts' plug-in events on (on the thread that
// owns the real device). Engine start-up installs them; an empty slot does nothing.
struct GfxDeviceListeners
{
  void (*deviceCreated)() = nullptr;
  void (*renderEvent)(int eventID) = nullptr;
  // A back end's own device event (the OpenGL device's shutdown: none, 0, 1).
  void (*deviceEvent)(void* nativeDevice, int deviceType, int eventType) = nullptr;
};
void SetGfxDeviceListeners(const GfxDeviceListeners* listeners);
const GfxDeviceListeners& GetGfxDeviceListeners();
// The back end of a kind; null when it has none here or its API cannot start.
GfxDevice* CreateGfxBackend(int kind, bool reference);
// With kGfxCreateDirect the back end itself, else the back end behind the client.
GfxDevice* CreateGfxDevice(int kind, uint32_t flags);

// Back ends register their creators by kind (the null device is always there).
typedef GfxDevice* (*GfxBackendCreator)(bool reference);
GfxBackendCreator SetGfxBackendCreator(int kind, GfxBackendCreator creator);
// The threaded client is the creator from the start; a replacement (tests); null: made directly.
typedef GfxDevice* (*GfxDeviceClientCreator)(int kind, uint32_t flags);
GfxDeviceClientCreator SetGfxDeviceClientCreator(GfxDeviceClientCreator creator);

// Replacements for what selection asks of the shell and the player settings (tests);
// a null entry uses the engine's own.
struct GfxDeviceSelectionHooks
{
  void (*logErrorDetail)(const char* detail);    // null: LogErrorDetail
  bool (*multithreadedRendering)();              // null: the player settings' flag (false without them)
  void (*applyActiveColorSpace)();               // null: SetDeviceSupportsColorSpaceSetting from the caps
  int (*processorCount)();                       // null: the machine's
};
void SetGfxDeviceSelectionHooks(const GfxDeviceSelectionHooks& hooks);
GfxDeviceSelectionHooks GetGfxDeviceSelectionHooks();

// The calling thread holds the API context while this lives: when a real device
// runs on another thread, ownership is acquired from the current device.
class ScopedGfxThreadOwnership
{
public:
  ScopedGfxThreadOwnership();
  ~ScopedGfxThreadOwnership();
  ScopedGfxThreadOwnership(const ScopedGfxThreadOwnership&) = delete;
  ScopedGfxThreadOwnership& operator=(const ScopedGfxThreadOwnership&) = delete;

private:
  bool m_Acquired;
};

#pragma once
// What tests steer of the in-memory reference device: the caps profile the next
// Direct3D object reports, device loss, the call log, the misuse messages and the
// census of live objects. The reference library exports
//   D3D9ReferenceControl* D3D9ReferenceGetControl()
// beside Direct3DCreate9; the back end never calls it.

#include <cstddef>
#include <cstdint>

class GLContextSystem;
class IDirect3DDevice9;

class D3D9ReferenceControl
{
public:
  // Profiles: "sm3" (the default: a shader model 3 device of the reference vendor),
  // "sm2", "ref" (only the reference device type), "ps2-nv-9147", "ps2-nv-9148",
  // "nv-ps1", "ati-3tex", "sis-ps2", "intel-ps1-3750", "intel-ps1-3751", "s3-2tex",
  // "no-modes" (no display mode of 512 x 384 or more), "no-9.0c" (Direct3DCreate9
  // answers null), "ref-missing" (the reference type is listed but CreateDevice of it
  // fails). False for an unknown name (the profile stays).
  virtual bool SelectProfile(const char* name) = 0;
  virtual const char* GetProfile() const = 0;

  // The device is lost at the given Present from now (1: the next one); afterwards
  // TestCooperativeLevel answers D3DERR_DEVICELOST lostChecks times, then
  // D3DERR_DEVICENOTRESET until a Reset succeeds.
  virtual void LoseDeviceAtPresent(int presentsFromNow, int lostChecks) = 0;

  // Call log: one line per device call while logging is on ("SetRenderState(7, 1)").
  virtual void SetCallLogging(bool on) = 0;
  virtual size_t GetCallLogSize() const = 0;
  virtual const char* GetCallLogLine(size_t index) const = 0;
  virtual void ClearCallLog() = 0;

  // Misuse refused with D3DERR_INVALIDCALL leaves one message each ("d3d9ref: ...").
  virtual size_t GetMessageCount() const = 0;
  virtual const char* GetMessage(size_t index) const = 0;
  virtual void ClearMessages() = 0;

  // Objects alive: Direct3D objects, devices, resources, declarations, shaders, queries.
  virtual int GetLiveObjectCount() const = 0;

  // Back to the default profile, no loss, empty logs, logging off, no executor.
  virtual void Restore() = 0;

  // Devices made afterwards draw on GL: through the given context system, or a
  // headless EGL context of their own when it is null. Off: nothing is rasterized.
  // A device whose executor cannot start leaves a message and draws nothing.
  virtual void UseGLExecutor(bool on, GLContextSystem* system) = 0;
  // GL programs the device's executor made so far (0 without one).
  virtual size_t GetGLProgramCount(IDirect3DDevice9* device) const = 0;
  // With the executor on a context system that serves windows: the window handles
  // of the presentation parameters (and Present's own) are that system's
  // PlatformWindow objects, and Present shows the back buffer on them and swaps.
  // Off (the default): handles are opaque and Present shows nothing.
  virtual void PresentOnWindows(bool on) = 0;

protected:
  virtual ~D3D9ReferenceControl() = default;
};

typedef D3D9ReferenceControl* (*PFN_D3D9ReferenceGetControl)();

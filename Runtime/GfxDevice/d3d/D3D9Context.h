#pragma once
// The process-wide Direct3D 9 objects: the library (loaded at run time), the
// Direct3D object, the adapter's usable formats, the presentation parameters, the
// device and the back buffer's surfaces. One device at a time; everything runs on
// the thread that owns the real device.

#include <string>
#include <vector>
#include "Platform/Direct3D9/D3D9Interfaces.h"

struct D3D9FormatEntry
{
  D3DFORMAT adapterFormat = 0;
  D3DFORMAT backBufferFormat = 0;
  bool windowed = false;
  std::vector<D3DFORMAT> depthFormats;
  std::vector<uint32_t> multisampleTypes;
  std::vector<uint32_t> multisampleQualities;
  bool immediateSupported = false;
  bool intervalOneSupported = false;
};

struct D3D9FormatList
{
  std::vector<D3D9FormatEntry> entries;
  D3DFORMAT firstDisplayFormat = D3DFMT_X8R8G8B8;
};

// A colour or depth surface the device renders into: a render texture's or the
// back buffer's.
struct RenderSurfaceD3D9
{
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* surface = nullptr;
  IDirect3DCubeTexture9* cube = nullptr;   // a cube render texture: its faces are bound one at a time
  int width = 0, height = 0;
  int format = 0;            // depth surfaces: 1 depth
  bool backBuffer = false;
  bool color = true;
  uint32_t textureID = 0;    // render textures: the engine id it is sampled by
};

// Where "d3d9.dll" is looked for: the folder of the running executable unless a
// folder is given (tests point it at a folder without the library). Null: the default.
void SetD3D9LibraryFolder(const char* folder);
// The file the context loads as "d3d9.dll" (whether it exists or not).
std::string GetD3D9LibraryPath();

// What the back end asks of the player shell; a null entry answers as a test's
// device does.
struct D3D9ShellSources
{
  // The adapter's video memory and the method's name (null: 256, "assumed").
  int (*detectVideoMemoryMB)(const char** method);
  // The error box with the message, then the exit (null: the exit alone).
  void (*showFatalErrorAndExit)(const char* message);
};
// One table installed whole (the installer keeps it alive); null uninstalls. Returns
// the previous one.
const D3D9ShellSources* SetD3D9ShellSources(const D3D9ShellSources* sources);
const D3D9ShellSources* GetD3D9ShellSources();

bool InitializeD3D9(int deviceType);
void CleanupD3D9();
IDirect3D9* GetD3DObject();
// Set by the context alone; read on every state change, so inline.
extern IDirect3DDevice9* gD3DDevice;
inline IDirect3DDevice9* GetD3DDevice() { return gD3DDevice; }
D3DFORMAT GetD3DAdapterFormat();
int GetD3DAdapterIndex();
void SetD3DAdapterIndex(int adapter);
int GetD3DDeviceType();
bool IsD3D9MixedVertexProcessing();
bool IsD3D9CurrentTargetWithDepth();
void SetD3D9CurrentTargetWithDepth(bool hasDepth);
D3DFORMAT GetD3D9CurrentDepthFormat();
void SetD3D9CurrentDepthFormat(D3DFORMAT format);
const D3D9FormatList* GetD3D9Formats();
const D3DPRESENT_PARAMETERS& GetD3D9PresentParams();
RenderSurfaceD3D9& GetD3D9BackBufferColorSurface();
RenderSurfaceD3D9& GetD3D9BackBufferDepthSurface();

bool EnumerateD3D9Formats(D3D9FormatList& list, IDirect3D9* d3d);
void ChooseD3D9Formats(int width, int height, D3DFORMAT desktopFormat, bool windowed, int vSyncCount, int antiAliasing, D3DPRESENT_PARAMETERS& params);

bool HandleD3DDeviceLost();
bool ResetD3DDevice();
void RefreshBackBufferSurface();
void CleanupD3DDevice();
void SetD3D9DeviceLost(bool lost);
RenderSurfaceD3D9 CreateD3D9DepthSurface(IDirect3DDevice9* device, int width, int height, D3DFORMAT format, uint32_t multiSample, uint32_t quality, bool discard);

// The resolution switch of the screen manager (a member of the real device; see
// GfxDeviceD3D9::InitializeOrResetD3DDevice).
bool InitializeOrResetD3DDeviceContext(void* window, int width, int height, int refreshRate, bool fullscreen, int vSyncCount, int antiAliasing, int& colorBytes, int& desktopBytes, int& depthBytes, int& sampleCount);

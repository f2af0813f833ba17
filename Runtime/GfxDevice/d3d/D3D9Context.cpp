/*
 * Owns the Direct3D 9 library, its object, the device and the back-buffer surfaces, and takes them
 * through start, mode switches, device loss and shutdown. InitializeD3D9 loads the library and
 * lists the usable formats; InitializeOrResetD3DDeviceContext picks from that list, creates or
 * resets the device and binds the back buffer. HandleD3DDeviceLost later repeats the reset with
 * the parameters the last switch stored. The capability record must be filled before the first
 * switch, because vertex processing is chosen from it. On the way down CleanupD3DDevice comes
 * before CleanupD3D9, which unloads the library the device's code lives in.
 */
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include <cstring>
#include <string>
#include "Platform/WinAPI/PlatformLibrary.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d/D3D9Utils.h"
#include "Runtime/GfxDevice/d3d/D3DShared.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include "Runtime/Utilities/ErrorDetails.h"
#include "Runtime/Utilities/FatalExit.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr LogSite kResetFailedSite = {"Runtime/GfxDevice/d3d/D3D9Context", 0};
constexpr const char* kLibraryFile = "libd3d9.so";   // what "d3d9.dll" names here

// One static record shared by the functions here. The back-buffer surfaces are held as counted
// references and must be let go before a Reset.
struct D3D9ContextState
{
  PlatformLibraryHandle library;
  IDirect3D9* d3d = nullptr;
  int deviceType = 0;
  int adapterIndex = 0;
  // Owned: allocated by InitializeD3D9 and deleted by CleanupD3D9 or by a failed start. Null means
  // that no format list exists.
  D3D9FormatList* formats = nullptr;
  // Read again only while windowed, so during full screen it still holds the mode of the desktop.
  D3DDISPLAYMODE desktopMode;
  // The request of the last mode switch; ResetD3DDevice repeats it after a device loss.
  D3DPRESENT_PARAMETERS presentParams;
  void* window = nullptr;
  bool mixedVertexProcessing = false;
  // Starts true so that the first switch reads the desktop mode.
  bool windowed = true;
  RenderSurfaceD3D9 backBufferColor;
  RenderSurfaceD3D9 backBufferDepth;
  bool currentTargetHasDepth = true;
  D3DFORMAT currentDepthFormat = D3DFMT_D16;
  D3DLibraryLocation libraryLocation;
};
D3D9ContextState s_Context;
}

// Null before the first successful switch and after CleanupD3DDevice; the mode switch decides by
// it between creating and resetting.
IDirect3DDevice9* gD3DDevice = nullptr;

namespace
{
PlatformLibraryHandle LoadD3D9Library()
{
  return s_Context.libraryLocation.Load(kLibraryFile);
}

void FreeContextObjects()
{
  // The object goes before the library, since its Release runs code inside that library.
  SafeRelease(s_Context.d3d);
  PlatformFreeLibrary(s_Context.library);
}

// Gives the form with alpha of the same layout, for the scoring in ChooseD3D9Formats. Formats
// without such a partner, R5G6B5 for one, come back unchanged.
D3DFORMAT AlphaFormOf(D3DFORMAT format)
{
  switch (format)
  {
  case D3DFMT_X8R8G8B8: return D3DFMT_A8R8G8B8;
  case D3DFMT_X4R4G4B4: return D3DFMT_A4R4G4B4;
  case D3DFMT_X1R5G5B5: return D3DFMT_A1R5G5B5;
  default: return format;
  }
}

// Tells a registered listener about a Reset: code 2 goes out just before it, code 3 after it.
void SendDeviceEvent(int eventType)
{
  const GfxDeviceListeners& listeners = GetGfxDeviceListeners();
  if (listeners.deviceEvent != nullptr)
    listeners.deviceEvent(gD3DDevice, 1, eventType);
}

// Steps 10 and 11 of a switch: the back buffer's colour surface, a depth surface
// of our own, both bound.
void BindBackBuffer(const D3DPRESENT_PARAMETERS& params)
{
  RenderSurfaceD3D9& color = s_Context.backBufferColor;
  // GetRenderTarget adds a reference that the record then owns. Callers release the old surfaces
  // first, or the old reference would be overwritten and never dropped.
  gD3DDevice->GetRenderTarget(0, &color.surface);
  color.width = int(params.BackBufferWidth);
  color.height = int(params.BackBufferHeight);
  color.backBuffer = true;
  color.color = true;
  // The presentation parameters turn the automatic depth buffer off, so one is made here. Its
  // multisample type and quality must equal those of the colour surface for the two to be bound
  // together.
  RenderSurfaceD3D9 depth = CreateD3D9DepthSurface(gD3DDevice, int(params.BackBufferWidth), int(params.BackBufferHeight), params.AutoDepthStencilFormat,
                                                   params.MultiSampleType, params.MultiSampleQuality, true);
  RenderSurfaceD3D9& depthRecord = s_Context.backBufferDepth;
  depthRecord.color = false;
  if (depth.surface != nullptr)
  {
    depthRecord.surface = depth.surface;
    depthRecord.width = color.width;
    depthRecord.height = color.height;
    depthRecord.format = 1;
    depthRecord.backBuffer = true;
  }
  if (GfxDeviceD3D9* device = GetRealGfxDeviceD3D9())
  {
    // The handles are the addresses of the static records, so what the device holds stays valid
    // when a later switch replaces the surfaces inside them.
    RenderSurfaceHandle colors[1] = {reinterpret_cast<RenderSurfaceHandle>(&color)};
    device->SetRenderTargets(1, colors, reinterpret_cast<RenderSurfaceHandle>(&depthRecord), -1);
  }
  // Depth testing defaults to off when the device has no automatic depth buffer, and a Reset
  // restores the defaults, so it is turned on at each bind.
  gD3DDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

// Has to run before any Reset: Direct3D 9 refuses to reset while a back-buffer reference or
// another default-pool surface is still held.
void ReleaseBackBufferSurfaces()
{
  SafeRelease(s_Context.backBufferColor.surface);
  SafeRelease(s_Context.backBufferColor.texture);
  SafeRelease(s_Context.backBufferDepth.surface);
  SafeRelease(s_Context.backBufferDepth.texture);
}

void ResetDynamicResourcesOnRealDevice()
{
  // Lives to the end of the function, so the ownership covers the whole resource reset.
  ScopedGfxThreadOwnership ownership;
  if (GfxDevice* real = GetRealGfxDevicePointer())
    real->ResetDynamicResources();
}
}

void SetD3D9LibraryFolder(const char* folder)
{
  // Matters for the next load; a library already loaded stays in use.
  s_Context.libraryLocation.SetFolder(folder);
}

std::string GetD3D9LibraryPath() { return s_Context.libraryLocation.PathOf(kLibraryFile); }

IDirect3D9* GetD3DObject() { return s_Context.d3d; }
// Before the formats are listed, X8R8G8B8 stands in, so format probes have a display format to ask
// with.
D3DFORMAT GetD3DAdapterFormat() { return s_Context.formats != nullptr ? s_Context.formats->firstDisplayFormat : D3DFMT_X8R8G8B8; }
int GetD3DAdapterIndex() { return s_Context.adapterIndex; }
// Stored unchecked; InitializeD3D9 replaces an index out of range with 0.
void SetD3DAdapterIndex(int adapter) { s_Context.adapterIndex = adapter; }
int GetD3DDeviceType() { return s_Context.deviceType; }
bool IsD3D9MixedVertexProcessing() { return s_Context.mixedVertexProcessing; }
namespace
{
constinit ServiceSlot<const D3D9ShellSources> s_ShellSources;
}

const D3D9ShellSources* SetD3D9ShellSources(const D3D9ShellSources* sources)
{
  return s_ShellSources.Install(sources);
}

const D3D9ShellSources* GetD3D9ShellSources()
{
  return s_ShellSources.Get();
}

bool IsD3D9CurrentTargetWithDepth() { return s_Context.currentTargetHasDepth; }
void SetD3D9CurrentTargetWithDepth(bool hasDepth) { s_Context.currentTargetHasDepth = hasDepth; }
D3DFORMAT GetD3D9CurrentDepthFormat() { return s_Context.currentDepthFormat; }
void SetD3D9CurrentDepthFormat(D3DFORMAT format) { s_Context.currentDepthFormat = format; }
const D3D9FormatList* GetD3D9Formats() { return s_Context.formats; }
const D3DPRESENT_PARAMETERS& GetD3D9PresentParams() { return s_Context.presentParams; }
RenderSurfaceD3D9& GetD3D9BackBufferColorSurface() { return s_Context.backBufferColor; }
RenderSurfaceD3D9& GetD3D9BackBufferDepthSurface() { return s_Context.backBufferDepth; }

// Each failing step undoes the steps before it, so false leaves neither object nor library behind
// and another back end can be tried.
bool InitializeD3D9(int deviceType)
{
  // Stored first because EnumerateD3D9Formats reads the device type and adapter from the shared
  // record, not from arguments.
  s_Context.deviceType = deviceType;
  s_Context.library = LoadD3D9Library();
  if (!s_Context.library.IsValid())
  {
    ConsolePrintf("d3d: no D3D9 installed\n");
    return false;
  }
  auto create = reinterpret_cast<PFN_Direct3DCreate9>(PlatformGetProcAddress(s_Context.library, "Direct3DCreate9"));
  if (create == nullptr)
  {
    ConsolePrintf("d3d: Direct3DCreate9 not found\n");
    PlatformFreeLibrary(s_Context.library);
    return false;
  }
  // Returns null when the installed runtime does not match the header version passed in.
  s_Context.d3d = create(D3D_SDK_VERSION);
  if (s_Context.d3d == nullptr)
  {
    ConsolePrintf("d3d: no 9.0c available\n");
    PlatformFreeLibrary(s_Context.library);
    return false;
  }
  // The adapter count is known only now. With two adapters, index 2 or -1 becomes 0.
  if (s_Context.adapterIndex < 0 || uint32_t(s_Context.adapterIndex) >= s_Context.d3d->GetAdapterCount())
    s_Context.adapterIndex = 0;
  D3DDISPLAYMODE mode;
  if (!D3DSucceeded(s_Context.d3d->GetAdapterDisplayMode(s_Context.adapterIndex, &mode)))
  {
    ConsolePrintf("d3d: failed to get adapter mode\n");
    FreeContextObjects();
    return false;
  }
  // Asks for a windowed device with the desktop's own format as both display and back buffer, the
  // plainest case; a type that fails this is given up at once.
  if (!D3DSucceeded(s_Context.d3d->CheckDeviceType(s_Context.adapterIndex, deviceType, mode.Format, mode.Format, 1)))
  {
    ConsolePrintf("d3d: no support for this device type (accelerated/ref)\n");
    FreeContextObjects();
    return false;
  }
  s_Context.formats = new D3D9FormatList();
  if (!EnumerateD3D9Formats(*s_Context.formats, s_Context.d3d))
  {
    ConsolePrintf("d3d: no video modes available\n");
    // Nothing of a failed start is kept: the selection goes on to another back end.
    delete s_Context.formats;
    s_Context.formats = nullptr;
    FreeContextObjects();
    return false;
  }
  return true;
}

void CleanupD3D9()
{
  // Clearing the pointer as well sends GetD3DAdapterFormat and ChooseD3D9Formats back to their
  // fallbacks.
  delete s_Context.formats;
  s_Context.formats = nullptr;
  FreeContextObjects();
}

// Works in two passes: first it collects the distinct display formats of usable modes, then it
// tests each of them with the back-buffer formats, windowed and full screen. An entry is kept only
// with at least one depth format and one multisample type, which ChooseD3D9Formats relies on.
bool EnumerateD3D9Formats(D3D9FormatList& list, IDirect3D9* d3d)
{
  const uint32_t adapter = s_Context.adapterIndex;
  const uint32_t deviceType = s_Context.deviceType;
  const D3DFORMAT displayFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_A2R10G10B10};
  std::vector<D3DFORMAT> adapterFormats;
  bool anyMode = false;
  for (D3DFORMAT display : displayFormats)
  {
    uint32_t modes = d3d->GetAdapterModeCount(adapter, display);
    for (uint32_t i = 0; i < modes; ++i)
    {
      D3DDISPLAYMODE mode;
      if (!D3DSucceeded(d3d->EnumAdapterModes(adapter, display, i, &mode)))
        continue;
      // Smaller modes are ignored, so a format offered only at such sizes never enters the list.
      if (mode.Width < 512 || mode.Height < 384)
        continue;
      bool usable = (mode.Format >= 20 && mode.Format <= 26) || mode.Format == 30 || mode.Format == 31 || mode.Format == 35;
      if (!usable)
        continue;
      // A format turns up once per resolution and refresh rate; without this check the second pass
      // would build the same entries many times.
      bool seen = false;
      for (D3DFORMAT format : adapterFormats)
        seen = seen || format == mode.Format;
      if (!seen)
        adapterFormats.push_back(mode.Format);
      // The first usable mode decides, so the order of displayFormats is an order of preference
      // with X8R8G8B8 in front.
      if (!anyMode)
        list.firstDisplayFormat = display;
      anyMode = true;
    }
  }
  if (!anyMode)
    list.firstDisplayFormat = D3DFMT_X8R8G8B8;
  D3DCAPS9 caps;
  if (!D3DSucceeded(d3d->GetDeviceCaps(adapter, deviceType, &caps)))
    return false;
  const D3DFORMAT backBufferFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};
  // Also an order of preference: ChooseD3D9Formats takes the first supported one, D24S8 where the
  // card has it.
  const D3DFORMAT depthFormats[] = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D32};
  for (D3DFORMAT adapterFormat : adapterFormats)
  {
    for (D3DFORMAT backBuffer : backBufferFormats)
    {
      for (int windowed = 0; windowed < 2; ++windowed)
      {
        if (!D3DSucceeded(d3d->CheckDeviceType(adapter, deviceType, adapterFormat, backBuffer, windowed)))
          continue;
        D3D9FormatEntry entry;
        entry.adapterFormat = adapterFormat;
        entry.backBufferFormat = backBuffer;
        entry.windowed = windowed != 0;
        for (D3DFORMAT depth : depthFormats)
        {
          // Two questions: whether the depth format exists under this display format, and whether
          // it can be used together with this back buffer.
          if (D3DSucceeded(d3d->CheckDeviceFormat(adapter, deviceType, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth)) &&
              D3DSucceeded(d3d->CheckDepthStencilMatch(adapter, deviceType, adapterFormat, backBuffer, depth)))
            entry.depthFormats.push_back(depth);
        }
        if (entry.depthFormats.empty())
          continue;
        // 0 is no multisampling, 1 the non-maskable type, and 2 to 16 are sample counts. The list
        // comes out ascending, which lets the search in ChooseD3D9Formats stop early.
        for (uint32_t type = 0; type <= 16; ++type)
        {
          uint32_t qualities = 0;
          if (D3DSucceeded(d3d->CheckDeviceMultiSampleType(adapter, deviceType, backBuffer, windowed, type, &qualities)))
          {
            entry.multisampleTypes.push_back(type);
            entry.multisampleQualities.push_back(qualities);
          }
        }
        if (entry.multisampleTypes.empty())
          continue;
        entry.immediateSupported = (caps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE) != 0;
        entry.intervalOneSupported = (caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE) != 0;
        list.entries.push_back(std::move(entry));
      }
    }
  }
  return !list.entries.empty();
}

// Scores the listed entries and writes formats, interval and multisampling into params; size,
// window and mode are left to the caller.
void ChooseD3D9Formats(int width, int height, D3DFORMAT desktopFormat, bool windowed, int vSyncCount, int antiAliasing, D3DPRESENT_PARAMETERS& params)
{
  const D3D9FormatEntry* winner = nullptr;
  int best = -1;
  if (s_Context.formats != nullptr)
  {
    for (const D3D9FormatEntry& entry : s_Context.formats->entries)
    {
      // A window shares the desktop's display mode, so the adapter format must match it. Full
      // screen may change the mode, and there a match only adds to the score.
      bool candidate = windowed ? (entry.windowed && entry.adapterFormat == desktopFormat) : !entry.windowed;
      if (!candidate)
        continue;
      // From 0 to 3 points. On an X8R8G8B8 desktop, an A8R8G8B8 back buffer gets all three, while
      // X8R8G8B8 gets only the one for matching the desktop.
      int score = 0;
      if (entry.backBufferFormat == AlphaFormOf(entry.adapterFormat))
        ++score;
      if (entry.adapterFormat == desktopFormat)
        ++score;
      if (GetD3D9AlphaBits(entry.backBufferFormat) > 0)
        ++score;
      // Strictly greater, so the earlier entry wins a tie; starting at -1 lets a candidate with no
      // points win too.
      if (score > best)
      {
        best = score;
        winner = &entry;
      }
    }
  }
  // Reached without a format list or without a matching entry: the desktop format with a 16-bit
  // depth buffer and no multisampling.
  if (winner == nullptr)
  {
    params.BackBufferFormat = desktopFormat;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    params.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    params.MultiSampleType = 0;
    params.MultiSampleQuality = 0;
    return;
  }
  params.BackBufferFormat = winner->backBufferFormat;
  params.AutoDepthStencilFormat = winner->depthFormats.front();
  params.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  // Counts above 1 also ask for an interval of one refresh. If the card lacks the wanted interval,
  // the default stays.
  if (vSyncCount == 0 && winner->immediateSupported)
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  else if (vSyncCount >= 1 && winner->intervalOneSupported)
    params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  int samples = ChooseAntiAliasingSamples(width, height, GetD3D9FormatBits(winner->backBufferFormat) / 8, GetD3D9FormatBits(desktopFormat) / 8,
                                          GetD3D9FormatBits(params.AutoDepthStencilFormat) / 8, antiAliasing);
  // Takes the highest supported type that does not exceed the wanted samples. With types 0, 2, 4
  // and 8, a wish for 6 gives 4; a wish for 1 keeps the first type.
  params.MultiSampleType = winner->multisampleTypes.front();
  if (samples > 1)
  {
    for (uint32_t type : winner->multisampleTypes)
    {
      if (type > uint32_t(samples))
        break;
      params.MultiSampleType = type;
    }
  }
  params.MultiSampleQuality = 0;
}

// The caller owns the returned surface. A null surface tells of a failure, and BindBackBuffer
// tests for it.
RenderSurfaceD3D9 CreateD3D9DepthSurface(IDirect3DDevice9* device, int width, int height, D3DFORMAT format, uint32_t multiSample, uint32_t quality, bool discard)
{
  RenderSurfaceD3D9 result;
  result.color = false;
  if (device != nullptr && !D3DSucceeded(device->CreateDepthStencilSurface(width, height, format, multiSample, quality, discard, &result.surface, nullptr)))
    result.surface = nullptr;
  return result;
}

// The one entry for both the first device and later mode changes. True can also mean that the
// device was lost during the Reset; it then waits for HandleD3DDeviceLost with no back buffer
// bound.
bool InitializeOrResetD3DDeviceContext(void* window, int width, int height, int refreshRate, bool fullscreen, int vSyncCount, int antiAliasing, int& colorBytes,
                                       int& desktopBytes, int& depthBytes, int& sampleCount)
{
  // Set before the first return, so the caller gets 4, 4, 4 and 0 even when nothing was done.
  colorBytes = desktopBytes = depthBytes = 4;
  sampleCount = 0;
  if (s_Context.d3d == nullptr)
    return false;
  // In a window, a size of 0 would make Direct3D take the window's own size; a minimum of 1 keeps
  // the stored size equal to the real one.
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  // In full screen the adapter reports the game's mode, so the desktop mode read earlier is kept.
  if (s_Context.windowed)
  {
    HRESULT hr = s_Context.d3d->GetAdapterDisplayMode(s_Context.adapterIndex, &s_Context.desktopMode);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d initialize: failed to get adapter display mode [%s]\n", D3D9ErrorString(hr));
      return false;
    }
  }
  s_Context.currentTargetHasDepth = true;
  D3DPRESENT_PARAMETERS& params = s_Context.presentParams;
  params = D3DPRESENT_PARAMETERS();
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = window;
  params.Windowed = fullscreen ? 0 : 1;
  params.EnableAutoDepthStencil = 0;
  params.Flags = 0;
  // Direct3D requires 0 here for a windowed device.
  params.FullScreen_RefreshRateInHz = fullscreen ? refreshRate : 0;
  if (fullscreen && gGraphicsCaps.noFullscreenAA)
    antiAliasing = 1;
  ChooseD3D9Formats(width, height, s_Context.desktopMode.Format, !fullscreen, vSyncCount, antiAliasing, params);
  colorBytes = GetD3D9FormatBits(params.BackBufferFormat) / 8;
  desktopBytes = GetD3D9FormatBits(s_Context.desktopMode.Format) / 8;
  depthBytes = GetD3D9FormatBits(params.AutoDepthStencilFormat) / 8;
  // From 2 up the type is itself the sample count, so type 4 reports 4, and no multisampling
  // reports 0. The non-maskable type has no count and reports its quality level.
  sampleCount = params.MultiSampleType == D3DMULTISAMPLE_NONMASKABLE ? int(params.MultiSampleQuality) : int(params.MultiSampleType);
  s_Context.currentDepthFormat = params.AutoDepthStencilFormat;
  GfxDeviceD3D9* gfx = GetRealGfxDeviceD3D9();
  if (gfx != nullptr)
    gfx->SetCurrentTargetHeight(int(params.BackBufferHeight));

  bool lost = false;
  if (gD3DDevice == nullptr)
  {
    uint32_t adapter = s_Context.adapterIndex;
    uint32_t deviceType = s_Context.deviceType;
    D3DADAPTER_IDENTIFIER9 identifier;
    // When the last adapter's description holds the marker string, the device is made there with
    // the reference type. Only the local copies change; the shared record keeps its own adapter
    // and type.
    uint32_t last = s_Context.d3d->GetAdapterCount() - 1;
    if (D3DSucceeded(s_Context.d3d->GetAdapterIdentifier(last, 0, &identifier)) && strstr(identifier.Description, "PerfHUD") != nullptr)
    {
      adapter = last;
      deviceType = D3DDEVTYPE_REF;
    }
    const D3DCAPS9& caps = gGraphicsCaps.d3d.d3dCaps;
    // Without hardware transform the processor does the vertex work. With it, a vertex shader
    // version below 1.1, or one zeroed by the vendor rules, gives mixed processing, and anything
    // newer runs in hardware.
    uint32_t flags;
    if (!(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
      flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    else if ((caps.VertexShaderVersion & 0xFFFF) < 0x0101)
      flags = D3DCREATE_MIXED_VERTEXPROCESSING;
    else
      flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    // Without this flag Direct3D 9 switches the calling thread's floating-point unit to single
    // precision, which would change the results of double arithmetic elsewhere.
    flags |= D3DCREATE_FPU_PRESERVE;
    s_Context.mixedVertexProcessing = (flags & D3DCREATE_MIXED_VERTEXPROCESSING) != 0;
    HRESULT hr = s_Context.d3d->CreateDevice(adapter, deviceType, window, flags, &params, &gD3DDevice);
    if (!D3DSucceeded(hr))
    {
      gD3DDevice = nullptr;
      ConsolePrintf("d3d: creation params: flags=%x swap=%i vsync=%x w=%i h=%i fmt=%i bbcount=%i dsformat=%i pflags=%x\n", flags, int(params.SwapEffect),
                    params.PresentationInterval, int(params.BackBufferWidth), int(params.BackBufferHeight), int(params.BackBufferFormat),
                    int(params.BackBufferCount), int(params.AutoDepthStencilFormat), params.Flags);
      ConsolePrintf("d3d: failed to create device [%s]\n", D3D9ErrorString(hr));
      // An ordinary device type reports failure to the caller; a missing reference device ends the
      // process.
      if (deviceType != D3DDEVTYPE_REF)
        return false;
      LogErrorDetail("Reference Rasterizer was requested but is not available.\nPlease make sure you have DirectX SDK installed.");
      const D3D9ShellSources* shell = GetD3D9ShellSources();
      if (shell != nullptr && shell->showFatalErrorAndExit != nullptr)
        shell->showFatalErrorAndExit("REFRAST not available");
      ConsolePrintError("%s\n", "REFRAST not available");
      FatalExit(1);
    }
    s_Context.windowed = params.Windowed != 0;
    // With a null output pointer CreateQuery makes nothing and only tells whether the type is
    // supported. Both are needed, because time stamps cannot be turned into seconds without their
    // frequency.
    bool freq = gD3DDevice->CreateQuery(D3DQUERYTYPE_TIMESTAMPFREQ, nullptr) != D3DERR_NOTAVAILABLE;
    bool stamp = gD3DDevice->CreateQuery(D3DQUERYTYPE_TIMESTAMP, nullptr) != D3DERR_NOTAVAILABLE;
    gGraphicsCaps.hasTimerQuery = freq && stamp;
  }
  else
  {
    // A Reset must not fall inside a scene. An open one is closed first and opened again
    // afterwards, but only if the device was not lost.
    bool sceneWasOpen = gfx != nullptr && gfx->IsInsideScene();
    if (sceneWasOpen)
    {
      gD3DDevice->EndScene();
      gfx->SetInsideScene(false);
    }
    ReleaseBackBufferSurfaces();
    SendDeviceEvent(2);
    // Reset may write to the structure it is given; the copy keeps the stored request as it was
    // chosen.
    D3DPRESENT_PARAMETERS copy = params;
    HRESULT hr = gD3DDevice->Reset(&copy);
    // A loss is no failure of the switch: the flag is set and true returned, and
    // HandleD3DDeviceLost resets later with the parameters stored above.
    if (hr == D3DERR_DEVICELOST)
    {
      SetD3D9DeviceLost(true);
      lost = true;
    }
    else if (!D3DSucceeded(hr))
    {
      ENGINE_LOG_AT(kResetFailedSite, FormatToString("D3D device reset failed [%s]", D3D9ErrorString(hr)), kLogModeError, 0);
      return false;
    }
    SendDeviceEvent(3);
    s_Context.windowed = params.Windowed != 0;
    if (sceneWasOpen && !lost)
    {
      gD3DDevice->BeginScene();
      gfx->SetInsideScene(true);
    }
  }
  s_Context.window = window;
  if (lost)
    return true;
  BindBackBuffer(params);
  return true;
}

// Meant to be called again until it returns true. While the device is still lost nothing can be
// done; once it reports that it can be reset, the dynamic resources go first and the Reset
// follows.
bool HandleD3DDeviceLost()
{
  ConsolePrintf("HandleD3DDeviceLost\n");
  if (gD3DDevice == nullptr)
    return false;
  HRESULT hr = gD3DDevice->TestCooperativeLevel();
  if (hr == D3DERR_DEVICELOST)
  {
    ConsolePrintf("  HandleD3DDeviceLost: still lost\n");
    return false;
  }
  if (hr == D3DERR_DEVICENOTRESET)
  {
    ConsolePrintf("  HandleD3DDeviceLost: needs reset, doing it\n");
    ConsolePrintf("FullResetD3DDevice\n");
    ResetDynamicResourcesOnRealDevice();
    if (!ResetD3DDevice())
      return false;
    SetD3D9DeviceLost(false);
  }
  else if (!D3DSucceeded(hr))
    return false;
  ConsolePrintf("D3Dwindow device not lost anymore\n");
  // Needed for the case where the device came back without a Reset; after a Reset it only fetches
  // the same surface again.
  RefreshBackBufferSurface();
  SetD3D9DeviceLost(false);
  return true;
}

// Repeats the last mode switch on the existing device. Unlike that switch it returns false when
// the device is lost again, so the caller goes on waiting.
bool ResetD3DDevice()
{
  ConsolePrintf("ResetD3DDevice\n");
  if (gD3DDevice == nullptr)
    return false;
  ReleaseBackBufferSurfaces();
  ConsolePrintf("dev->Reset\n");
  SendDeviceEvent(2);
  D3DPRESENT_PARAMETERS copy = s_Context.presentParams;
  HRESULT hr = gD3DDevice->Reset(&copy);
  if (hr == D3DERR_DEVICELOST)
  {
    ConsolePrintf("set device to lost\n");
    SetD3D9DeviceLost(true);
    s_Context.windowed = copy.Windowed != 0;
    return false;
  }
  if (!D3DSucceeded(hr))
  {
    ENGINE_LOG_AT(kResetFailedSite, FormatToString("D3D device reset failed [%s]", D3D9ErrorString(hr)), kLogModeError, 0);
    return false;
  }
  SendDeviceEvent(3);
  // Uses the copy, so the recorded size is the one Reset left in it.
  BindBackBuffer(copy);
  s_Context.windowed = copy.Windowed != 0;
  return true;
}

// Fetches only the colour surface again; the depth surface stays as it is.
void RefreshBackBufferSurface()
{
  SafeRelease(s_Context.backBufferColor.surface);
  SafeRelease(s_Context.backBufferColor.texture);
  if (gD3DDevice != nullptr)
    gD3DDevice->GetRenderTarget(0, &s_Context.backBufferColor.surface);
}

// Surfaces go before the device that made them. The shared state then returns to its starting
// values, so the next switch reads the desktop mode and creates a new device.
void CleanupD3DDevice()
{
  if (s_Context.window != nullptr && gD3DDevice != nullptr)
  {
    ReleaseBackBufferSurfaces();
    SafeRelease(gD3DDevice);
    s_Context.window = nullptr;
  }
  else if (gD3DDevice != nullptr)
  {
    // A device made without a window (headless runs) goes too: nothing may outlive
    // the library it came from.
    ReleaseBackBufferSurfaces();
    SafeRelease(gD3DDevice);
  }
  s_Context.windowed = true;
  s_Context.currentTargetHasDepth = true;
  s_Context.currentDepthFormat = D3DFMT_D16;
  // Emptied only after the release above; overwriting records that still held surfaces would lose
  // the references.
  s_Context.backBufferColor = RenderSurfaceD3D9();
  s_Context.backBufferDepth = RenderSurfaceD3D9();
}

void SetD3D9DeviceLost(bool lost)
{
  // The lost flag lives in the device wrapper; without one the call has no effect.
  if (GfxDeviceD3D9* device = GetRealGfxDeviceD3D9())
    device->SetDeviceLost(lost);
}

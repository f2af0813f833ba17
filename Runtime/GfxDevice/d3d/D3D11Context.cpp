/*
 * Loads the D3D11 library at run time, creates a device and a swap chain with its depth buffer,
 * and describes the device in the global graphics caps. All objects sit in one static context
 * whose pointers the getters return without adding a reference. InitializeD3D11 has to succeed
 * before CreateD3D11SwapChain can, and FillGraphicsCapsD3D11 reads the adapter description and
 * feature level it stored. Failed creation and shutdown share the same release functions.
 */
#include "Runtime/GfxDevice/d3d/D3D11Context.h"
#include <string>
#include "Platform/WinAPI/PlatformLibrary.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d/D3DShared.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr const char* kLibraryFile = "libd3d11.so";   // what "d3d11.dll" names here

struct D3D11ContextState
{
  PlatformLibraryHandle library;
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  IDXGIFactory* factory = nullptr;
  uint32_t featureLevel = 0;
  DXGI_ADAPTER_DESC adapter;
  IDXGISwapChain* swapChain = nullptr;
  ID3D11RenderTargetView* backBufferView = nullptr;
  ID3D11Texture2D* depthTexture = nullptr;
  ID3D11DepthStencilView* depthView = nullptr;
  D3DLibraryLocation libraryLocation;
};
D3D11ContextState s_Context;

void ReleaseSwapChainObjects()
{
  // Views go before the texture and the swap chain they refer to.
  SafeRelease(s_Context.depthView);
  SafeRelease(s_Context.depthTexture);
  SafeRelease(s_Context.backBufferView);
  SafeRelease(s_Context.swapChain);
}

void ReleaseDeviceObjects()
{
  SafeRelease(s_Context.factory);
  SafeRelease(s_Context.context);
  SafeRelease(s_Context.device);
  // The library is unloaded last because the Release calls above run code inside it.
  PlatformFreeLibrary(s_Context.library);
}

// At most limit bytes of UTF-8, never a character cut in two.
std::string Utf16ToUtf8(const char16_t* text, size_t units, size_t limit)
{
  std::string out;
  // Stops at a zero or after units elements, so a full array without a terminator is fine.
  for (size_t i = 0; i < units && text[i] != 0; ++i)
  {
    uint32_t code = text[i];
    // A high and a low surrogate form one character and the second unit is consumed here: D83D
    // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner becomes
    // U+FFFD.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (code >= 0xD800 && code < 0xE000)
      code = 0xFFFD;
    char bytes[4];
    size_t length;
    // The value picks one to four bytes; 0xE9, for example, becomes C3 A9.
    if (code < 0x80)
      bytes[0] = char(code), length = 1;
    else if (code < 0x800)
      bytes[0] = char(0xC0 | (code >> 6)), bytes[1] = char(0x80 | (code & 0x3F)), length = 2;
    else if (code < 0x10000)
      bytes[0] = char(0xE0 | (code >> 12)), bytes[1] = char(0x80 | ((code >> 6) & 0x3F)), bytes[2] = char(0x80 | (code & 0x3F)), length = 3;
    else
      bytes[0] = char(0xF0 | (code >> 18)), bytes[1] = char(0x80 | ((code >> 12) & 0x3F)), bytes[2] = char(0x80 | ((code >> 6) & 0x3F)),
      bytes[3] = char(0x80 | (code & 0x3F)), length = 4;
    // Tested before appending, for the whole character: with a limit of 4 and three bytes written,
    // a two-byte character ends the text at 3.
    if (out.size() + length > limit)
      break;
    out.append(bytes, length);
  }
  return out;
}

struct VendorName
{
  uint32_t id;
  const char* name;
};
const VendorName kVendors[] = {
  {0x0000, "REFERENCE"}, {0x3D3D, "3dLabs"}, {0x102B, "Matrox"}, {0x5333, "S3"}, {0x1039, "SIS"},
  {0x18CA, "XGI"}, {0x8086, "Intel"}, {0x1002, "ATI"}, {0x10DE, "NVIDIA"}, {0x1023, "Trident"},
  {0x104A, "Imagination Technologies"}, {0x1106, "VIA/S3"}, {0x121A, "3dfx"}, {0x1AB8, "Parallels"}, {0x15AD, "VMWare"},
};

// The result indexes the six-element limit tables in FillGraphicsCapsD3D11; a new level needs an
// entry in each of them.
int FeatureLevelIndex(uint32_t level)
{
  switch (level)
  {
  case D3D_FEATURE_LEVEL_9_2: return 1;
  case D3D_FEATURE_LEVEL_9_3: return 2;
  case D3D_FEATURE_LEVEL_10_0: return 3;
  case D3D_FEATURE_LEVEL_10_1: return 4;
  case D3D_FEATURE_LEVEL_11_0: return 5;
  default: return 0;   // 9_1 and anything unknown
  }
}
}

// Takes effect at the next InitializeD3D11, which loads from this location.
void SetD3D11LibraryFolder(const char* folder)
{
  s_Context.libraryLocation.SetFolder(folder);
}

ID3D11Device* GetD3D11Device() { return s_Context.device; }
ID3D11DeviceContext* GetD3D11Context() { return s_Context.context; }
IDXGISwapChain* GetD3D11SwapChain() { return s_Context.swapChain; }
ID3D11RenderTargetView* GetD3D11BackBufferView() { return s_Context.backBufferView; }
ID3D11DepthStencilView* GetD3D11DepthView() { return s_Context.depthView; }
uint32_t GetD3D11FeatureLevel() { return s_Context.featureLevel; }
const DXGI_ADAPTER_DESC& GetD3D11AdapterDesc() { return s_Context.adapter; }

bool InitializeD3D11()
{
  s_Context.library = s_Context.libraryLocation.Load(kLibraryFile);
  if (!s_Context.library.IsValid())
  {
    ConsolePrintf("d3d: no D3D11 installed\n");
    return false;
  }
  auto create = reinterpret_cast<PFN_D3D11CreateDevice>(PlatformGetProcAddress(s_Context.library, "D3D11CreateDevice"));
  if (create == nullptr)
  {
    ConsolePrintf("d3d: D3D11CreateDevice not found\n");
    ReleaseDeviceObjects();
    return false;
  }
  // No adapter and no level list are given, so the runtime picks the default adapter and reports
  // the level it reached. The single-threaded flag turns off the runtime's locking: calls must not
  // come from several threads at once.
  HRESULT hr = create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_SINGLETHREADED, nullptr, 0, D3D11_SDK_VERSION,
                      &s_Context.device, &s_Context.featureLevel, &s_Context.context);
  IDXGIDevice* dxgiDevice = nullptr;
  IDXGIAdapter* adapter = nullptr;
  // Each step runs only if the ones before it succeeded, so no call goes through a pointer that
  // was not obtained.
  bool made = D3DSucceeded(hr) && s_Context.device != nullptr && s_Context.context != nullptr;
  made = made && D3DSucceeded(s_Context.device->GetDXGIDevice(&dxgiDevice)) && D3DSucceeded(dxgiDevice->GetAdapter(&adapter));
  // The factory is taken from the adapter behind the device, since the swap chain has to come from
  // the factory that belongs to it.
  made = made && D3DSucceeded(adapter->GetDesc(&s_Context.adapter)) && D3DSucceeded(adapter->GetFactory(&s_Context.factory));
  // Both were needed only to reach the factory and are released on success and failure alike.
  SafeRelease(adapter);
  SafeRelease(dxgiDevice);
  if (!made)
  {
    ConsolePrintf("d3d: no d3d11 available\n");
    ReleaseDeviceObjects();
    return false;
  }
  return true;
}

void ShutdownD3D11()
{
  // The swap chain and its views depend on the device, so they are released first.
  ReleaseSwapChainObjects();
  ReleaseDeviceObjects();
  s_Context.featureLevel = 0;
  s_Context.adapter = DXGI_ADAPTER_DESC();
}

bool CreateD3D11SwapChain(void* window, int width, int height, int refreshRate, bool fullscreen, int, int, int& colorBytes, int& desktopBytes,
                          int& depthBytes, int& sampleCount)
{
  // Set before the first check, so the caller gets these values even on failure. Four depth bytes
  // match the 24 + 8 bit format used below.
  colorBytes = desktopBytes = depthBytes = 4;
  sampleCount = 0;
  if (s_Context.device == nullptr || s_Context.factory == nullptr)
    return false;
  // The old chain goes first: it would stay alive with its buffers, and the window
  // takes only one swap chain at a time.
  ReleaseSwapChainObjects();

  DXGI_SWAP_CHAIN_DESC desc;
  desc.BufferDesc.Width = uint32_t(width);
  desc.BufferDesc.Height = uint32_t(height);
  // The rate is a fraction: 60 is passed as 60/1.
  desc.BufferDesc.RefreshRate.Numerator = uint32_t(refreshRate);
  desc.BufferDesc.RefreshRate.Denominator = 1;
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.SampleDesc.Quality = 0;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.OutputWindow = window;
  desc.Windowed = fullscreen ? 0 : 1;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  if (!D3DSucceeded(s_Context.factory->CreateSwapChain(s_Context.device, &desc, &s_Context.swapChain)))
  {
    s_Context.swapChain = nullptr;
    return false;
  }
  ID3D11Texture2D* backBuffer = nullptr;
  bool made = D3DSucceeded(s_Context.swapChain->GetBuffer(0, &backBuffer));
  made = made && D3DSucceeded(s_Context.device->CreateRenderTargetView(backBuffer, nullptr, &s_Context.backBufferView));
  D3D11_TEXTURE2D_DESC bufferDesc;
  // Read before the back buffer is released, because the depth texture needs its size and sample
  // settings.
  if (made)
    backBuffer->GetDesc(&bufferDesc);
  // The render target view holds its own reference to the buffer, so this one can go.
  SafeRelease(backBuffer);
  if (made)
  {
    D3D11_TEXTURE2D_DESC depthDesc;
    // The size comes from the real back buffer, not from the parameters: a width or height of 0
    // lets the swap chain take the window's size, and depth and colour must match.
    depthDesc.Width = bufferDesc.Width;
    depthDesc.Height = bufferDesc.Height;
    depthDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    depthDesc.SampleDesc = bufferDesc.SampleDesc;
    depthDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    made = D3DSucceeded(s_Context.device->CreateTexture2D(&depthDesc, nullptr, &s_Context.depthTexture));
  }
  if (made)
  {
    D3D11_DEPTH_STENCIL_VIEW_DESC viewDesc;
    viewDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    // The view dimension follows the sample count; with the single sample requested above it is
    // the plain 2D form.
    viewDesc.ViewDimension = bufferDesc.SampleDesc.Count > 1 ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D;
    made = D3DSucceeded(s_Context.device->CreateDepthStencilView(s_Context.depthTexture, &viewDesc, &s_Context.depthView));
  }
  if (!made)
  {
    // A failure at any step drops all the parts, so no swap chain is left without its views.
    ReleaseSwapChainObjects();
    return false;
  }
  s_Context.context->OMSetRenderTargets(1, &s_Context.backBufferView, s_Context.depthView);
  return true;
}

void FillGraphicsCapsD3D11()
{
  GraphicsCaps& caps = gGraphicsCaps;
  // From the defaults: nothing another device claimed stays claimed.
  caps = GraphicsCaps();
  const DXGI_ADAPTER_DESC& adapter = s_Context.adapter;
  // The array size is passed in 16-bit units, not bytes; the limit of 1024 is in UTF-8 bytes.
  caps.rendererString = Utf16ToUtf8(adapter.Description, sizeof(adapter.Description) / sizeof(adapter.Description[0]), 1024).c_str();
  caps.vendorString = FormatToString("Unknown (ID=%x)", adapter.VendorId);
  // The text with the ID stays only when the table has no match: 0x8086 becomes "Intel", 0x1234
  // stays "Unknown (ID=1234)".
  for (const VendorName& vendor : kVendors)
    if (vendor.id == adapter.VendorId)
      caps.vendorString = vendor.name;
  caps.vendorID = int(adapter.VendorId);
  caps.rendererID = int(adapter.DeviceId);
  caps.driverVersionString = "TODO.dll";
  caps.fixedVersionString = "TODO.dll";
  const uint32_t level = s_Context.featureLevel;
  // The level holds the major version from bit 12 up and the minor in bits 8 to 11: 0xA100 prints
  // as 10.1.
  caps.apiVersionString = FormatToString("Direct3D 11.0 [level %i.%i %s]", int(level >> 12), int((level >> 8) & 0xF), caps.driverVersionString.c_str());
  // Integer division comes first, so part of a megabyte is dropped.
  caps.videoMemoryMB = float(adapter.DedicatedVideoMemory / (1024 * 1024));
  ConsolePrintf("Direct3D:\n");
  ConsolePrintf("    Version:  %s\n", caps.apiVersionString.c_str());
  ConsolePrintf("    Renderer: %s\n", caps.rendererString.c_str());
  ConsolePrintf("    Vendor:   %s\n", caps.vendorString.c_str());
  ConsolePrintf("    VRAM:     %i MB\n", int(caps.videoMemoryMB));

  // The columns follow FeatureLevelIndex, from 9_1 to 11_0. Level 9_3 is index 2: textures up to
  // 4096, anisotropy 16, shader level 30.
  static const int kTextureSize[] = {2048, 2048, 4096, 8192, 8192, 16384};
  static const int kAnisotropy[] = {2, 16, 16, 16, 16, 16};
  static const int kShaderLevel[] = {20, 20, 30, 30, 30, 30};
  const int index = FeatureLevelIndex(level);
  caps.maxTextureSize = caps.maxRenderTextureSize = kTextureSize[index];
  // Unlike the 2D size, this does not grow with the feature level.
  caps.maxCubeMapSize = 2048;
  caps.maxAnisoLevel = kAnisotropy[index];
  caps.shaderLevel = kShaderLevel[index];
  caps.maxLights = 8;
  caps.maxTexUnits = caps.maxTexImageUnits = caps.maxTexCoords = 8;
  // What this device does: programs for every pass, colours as RGBA bytes; no
  // textures, render textures or fixed-function state reach it.
  caps.hasFixedFunction = false;
  caps.hasVertexPrograms = caps.hasFragmentPrograms = true;
  caps.usesBGRAVertexColors = false;
  caps.hasRenderToTexture = caps.hasRenderToCubemap = false;
  for (bool& supported : caps.supportsRenderTextureFormat)
    supported = false;
  caps.hasAnisoFilter = caps.hasMipLevelBias = caps.hasMultiSample = false;
  caps.hasColorBlendFactors = true;
  caps.hasSeparateAlphaBlend = caps.hasBlendOps = false;
  caps.maxMRTs = 1;
}

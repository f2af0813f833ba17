// 10,000 draws a frame with changing blend, depth, cull and colour through the
// Direct3D 9 back end, beside the same layer calls made directly, both on the
// reference device (build/tests/d3d9/libd3d9.so).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <climits>
#include <string>
#include <unistd.h>
#include "Platform/Direct3D9/D3D9Reference.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"

namespace
{
constexpr int kDraws = 10000;

// The folder is found from the running program, not the working directory. If the link cannot be
// read, "./x" still holds a slash for rfind, and the result is "./../tests/d3d9".
std::string LibraryFolder()
{
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string folder = length > 0 ? std::string(path, size_t(length)) : std::string("./x");
  folder.resize(folder.rfind('/'));
  return folder + "/../tests/d3d9";
}

// The back end with its device made and a triangle stream bound.
struct Frame
{
  GfxDeviceD3D9* device = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  // Copied when the Frame is constructed, before Make creates a device, so the destructor can put
  // back the values from before the benchmark.
  GraphicsCaps savedCaps = gGraphicsCaps;

  bool Make()
  {
    SetD3D9LibraryFolder(LibraryFolder().c_str());
    device = static_cast<GfxDeviceD3D9*>(CreateGfxDeviceD3D9(false));
    if (device == nullptr)
      return false;
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    device->SetBackBufferHeight(64);
    int color, desktop, depth, samples;
    // The window argument is just the number 1 as a pointer, not a real window. The four integers
    // are there to receive results and are not read.
    device->InitializeOrResetD3DDevice(reinterpret_cast<void*>(1), 64, 64, 60, false, 1, 0, color, desktop, depth, samples);
    device->InvalidateState();
    IDirect3DDevice9* d3d = GetD3DDevice();
    // Three vertices of 12 bytes match the single FLOAT3 element and the stride of 12 below, so
    // the one triangle of each draw uses the whole buffer.
    d3d->CreateVertexBuffer(3 * 12, 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, 0, 0}, {kD3DDeclEndStream, 0, 0, 0, 0, 0}};
    d3d->CreateVertexDeclaration(elements, &declaration);
    d3d->SetVertexDeclaration(declaration);
    d3d->SetStreamSource(0, vb, 0, 12);
    return true;
  }
  ~Frame()
  {
    if (device == nullptr)
      return;
    IDirect3DDevice9* d3d = GetD3DDevice();
    // A Direct3D 9 device holds references to what is bound, so the stream and declaration are
    // unbound before they are released. The device goes last, after both global pointers to it are
    // cleared.
    d3d->SetStreamSource(0, nullptr, 0, 0);
    d3d->SetVertexDeclaration(nullptr);
    vb->Release();
    declaration->Release();
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    delete device;
    SetD3D9LibraryFolder(nullptr);
    gGraphicsCaps = savedCaps;
  }
};

void BM_D3D9_BackEnd_10kDrawsChangingState(benchmark::State& state)
{
  Frame frame;
  if (!frame.Make())
  {
    state.SkipWithError("no reference library");
    return;
  }
  GfxDeviceD3D9& device = *frame.device;
  GfxBlendState opaque, alpha;
  alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
  alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
  DeviceBlendState* blends[2] = {device.CreateBlendState(opaque), device.CreateBlendState(alpha)};
  GfxDepthState less, always;
  always.depthFunc = kFuncAlways;
  always.depthWrite = false;
  DeviceDepthState* depths[2] = {device.CreateDepthState(less), device.CreateDepthState(always)};
  GfxRasterState back, front, none;
  front.cullMode = kCullFront;
  none.cullMode = kCullOff;
  DeviceRasterState* rasters[3] = {device.CreateRasterState(back), device.CreateRasterState(front), device.CreateRasterState(none)};
  IDirect3DDevice9* d3d = GetD3DDevice();
  for (auto _ : state)
  {
    device.BeginFrame();
    for (int i = 0; i < kDraws; ++i)
    {
      // Blending alternates with each draw, depth changes every second draw and culling cycles
      // through three states, so the combination repeats after 12 draws. Draw 7 has alpha
      // blending, the always-passing depth state and front culling.
      device.SetBlendState(blends[i & 1], 0.0f);
      device.SetDepthState(depths[(i >> 1) & 1]);
      device.SetRasterState(rasters[i % 3]);
      const float color[4] = {float(i & 7) / 7.0f, 0.5f, 0.25f, 1.0f};
      device.SetColor(color);
      // The draw below goes straight to the Direct3D device, so this call is the back end's chance
      // to prepare for it. It has to follow the state and colour calls.
      device.BeforeDrawCall(false);
      d3d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    }
    device.EndFrame();
    device.PresentFrame();
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_D3D9_BackEnd_10kDrawsChangingState)->Unit(benchmark::kMillisecond);

// The calls the back end sends for the same frame, made by hand.
void BM_D3D9_Direct_10kDrawsChangingState(benchmark::State& state)
{
  Frame frame;
  if (!frame.Make())
  {
    state.SkipWithError("no reference library");
    return;
  }
  IDirect3DDevice9* d3d = GetD3DDevice();
  // In the order of the other benchmark's raster states: back, front and no culling.
  const uint32_t cull[3] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE};
  // The generated fixed-function shader's per-draw share: the world transform (its
  // registers are sent once, the matrices do not change).
  Matrix4x4f identity = Matrix4x4f::Identity();
  for (auto _ : state)
  {
    d3d->BeginScene();
    for (int i = 0; i < kDraws; ++i)
    {
      if (i & 1)
      {
        d3d->SetRenderState(D3DRS_SRCBLEND, 5);
        d3d->SetRenderState(D3DRS_DESTBLEND, 6);
        d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
      }
      else
        d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
      // The depth state depends on i >> 1, which changes only at even draws. Draw 2 sets
      // always-pass without writes, draw 3 keeps it, and draw 4 returns to less with writes.
      if ((i & 1) == 0)
      {
        bool alwaysPass = ((i >> 1) & 1) != 0;
        d3d->SetRenderState(D3DRS_ZFUNC, alwaysPass ? D3DCMP_ALWAYS : D3DCMP_LESS);
        d3d->SetRenderState(D3DRS_ZWRITEENABLE, alwaysPass ? 0 : 1);
      }
      d3d->SetRenderState(D3DRS_CULLMODE, cull[i % 3]);
      const float color[4] = {float(i & 7) / 7.0f, 0.5f, 0.25f, 1.0f};
      // Packs the colour as 8-bit alpha, red, green and blue, rounded to nearest. Green 0.5 and
      // blue 0.25 are constant, so their 128 and 64 are written out. For draw 3, red is 3/7, which
      // gives 109 and the word 0xFF6D8040.
      uint32_t factor = uint32_t(255) << 24 | uint32_t(color[0] * 255.0f + 0.5f) << 16 | 128u << 8 | 64u;
      d3d->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
      d3d->SetTransform(D3DTS_WORLD, identity.GetPtr());
      d3d->SetPixelShaderConstantF(4, color, 1);
      d3d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    }
    d3d->EndScene();
    d3d->Present(nullptr, nullptr, nullptr, nullptr);
  }
  // Counts draws as in the back end's benchmark, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_D3D9_Direct_10kDrawsChangingState)->Unit(benchmark::kMillisecond);
}

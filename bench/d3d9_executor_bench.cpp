// A frame of immediate-mode quads through the Direct3D 9 back end on the reference
// device's GL executor, beside the same frame through the OpenGL back end, both on
// EGL (llvmpipe) in the same run; each frame ends with a one-pixel read-back so the
// GPU work is inside the time. The executor's first draw of a new shader pair
// (translation, compile and link) is measured apart.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Platform/Direct3D9/D3D9Reference.h"
#include "Platform/EGL/EGLContextSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Platform/Window/HeadlessWindowBackend.h"
#include "bench/QuietStdout.h"

namespace
{
constexpr int kQuads = 500;
constexpr int kSize = 128;

std::string LibraryFolder()
{
  char path[PATH_MAX];
  // readlink does not end the text with a zero, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string folder = length > 0 ? std::string(path, size_t(length)) : std::string("./x");
  folder.resize(folder.rfind('/'));
  return folder + "/../tests/d3d9";
}

// The library is opened on the first call and stays open for the whole process; a failed open is
// remembered and not tried again. Returns null if the library or its entry point is missing.
D3D9ReferenceControl* Control()
{
  static void* library = dlopen((LibraryFolder() + "/libd3d9.so").c_str(), RTLD_NOW);
  if (library == nullptr)
    return nullptr;
  auto get = reinterpret_cast<PFN_D3D9ReferenceGetControl>(dlsym(library, "D3D9ReferenceGetControl"));
  return get != nullptr ? get() : nullptr;
}

// Both back ends are given this same geometry through the common device interface, so their frames
// are comparable.
void DrawQuads(GfxDevice& device)
{
  device.ImmediateBegin(kPrimitiveQuads);
  for (int i = 0; i < kQuads; ++i)
  {
    // The quads form 25 columns and 20 rows that cover -1 to 1 on both axes without gaps, as the
    // steps of 0.08 and 0.1 equal the quad's size. Quad 499 starts at (0.92, 0.9) and ends at (1,
    // 1).
    float x = float(i % 25) / 12.5f - 1.0f, y = float(i / 25) / 10.0f - 1.0f;
    device.ImmediateColor(float(i & 7) / 7.0f, 0.5f, 0.25f, 1.0f);
    device.ImmediateVertex(x, y, 0.5f);
    device.ImmediateVertex(x, y + 0.1f, 0.5f);
    device.ImmediateVertex(x + 0.08f, y + 0.1f, 0.5f);
    device.ImmediateVertex(x + 0.08f, y, 0.5f);
  }
  device.ImmediateEnd();
}

void ReadOnePixel(GfxDevice& device)
{
  uint8_t pixel[4];
  // The view wraps the local array as one pixel with a row of 4 bytes, so the read-back from the
  // middle of the target lands in pixel.
  ImageView image(1, 1, 4, kTexFormatARGB32, pixel);
  device.ReadbackImage(image, kSize / 2, kSize / 2, 1, 1, 0, 0);
  benchmark::DoNotOptimize(pixel[0]);
}

struct D3D9Frame
{
  GfxDeviceD3D9* device = nullptr;
  D3D9ReferenceControl* control = nullptr;
  GraphicsCaps savedCaps = gGraphicsCaps;

  // Fails if the library, the device or the executor is not usable. A half-made frame is left as
  // it is, because the destructor copes with each stage.
  bool Make()
  {
    control = Control();
    if (control == nullptr)
      return false;
    // Restoring first drops settings left by an earlier benchmark. The executor is then chosen
    // before the device is created.
    control->Restore();
    control->UseGLExecutor(true, nullptr);
    SetD3D9LibraryFolder(LibraryFolder().c_str());
    {
      // Output is silenced just for creating and setting up the device; the scope also ends it on
      // the early return.
      QuietStdout quiet;
      device = static_cast<GfxDeviceD3D9*>(CreateGfxDeviceD3D9(false));
      if (device == nullptr)
        return false;
      SetGfxDevice(device);
      SetRealGfxDevice(device);
      device->SetBackBufferHeight(kSize);
      int color, desktop, depth, samples;
      device->InitializeOrResetD3DDevice(reinterpret_cast<void*>(1), kSize, kSize, 60, false, 1, 0, color, desktop, depth, samples);
    }
    device->InvalidateState();
    // With culling and the depth test off, neither the winding of the quads nor old depth values
    // can reject pixels. These calls go past the back end, straight to Direct3D.
    GetD3DDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    GetD3DDevice()->SetRenderState(D3DRS_ZENABLE, 0);
    // A message from the reference library during set-up counts as failure, so the benchmark is
    // skipped rather than timed on a device that complained.
    return control->GetMessageCount() == 0;
  }
  // The device is deleted before the control is restored, so the executor is not switched under a
  // living device. The saved caps go back last.
  ~D3D9Frame()
  {
    if (device != nullptr)
    {
      SetGfxDevice(nullptr);
      SetRealGfxDevice(nullptr);
      delete device;
    }
    SetD3D9LibraryFolder(nullptr);
    if (control != nullptr)
      control->Restore();
    gGraphicsCaps = savedCaps;
  }
};

void BM_D3D9Executor_ImmediateFrame(benchmark::State& state)
{
  D3D9Frame frame;
  if (!frame.Make())
  {
    state.SkipWithError("no reference library or no GL executor");
    return;
  }
  const float black[4] = {0, 0, 0, 1};
  for (auto _ : state)
  {
    frame.device->BeginFrame();
    frame.device->Clear(1, black, 1.0f, 0);
    DrawQuads(*frame.device);
    frame.device->EndFrame();
    // The read follows EndFrame, so it waits for everything the frame has drawn.
    ReadOnePixel(*frame.device);
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_D3D9Executor_ImmediateFrame)->Unit(benchmark::kMillisecond);

void BM_GL_ImmediateFrame(benchmark::State& state)
{
  std::string reason;
  std::unique_ptr<GLContextSystem> system = CreateEGLContextSystem(reason);
  if (system == nullptr)
  {
    state.SkipWithError(reason.c_str());
    return;
  }
  // The earlier context system is kept so that it can be put back at the end. The new one is owned
  // by this function and outlives the device, which is deleted by hand below.
  GLContextSystem* previous = SetGLContextSystem(system.get());
  GraphicsCaps savedCaps = gGraphicsCaps;
  GfxDeviceGL* device;
  {
    QuietStdout quiet;
    device = static_cast<GfxDeviceGL*>(CreateGfxDeviceGL());
  }
  // The frame's own 128x128 surface, as the Direct3D 9 frame has (the master
  // context's hidden one is smaller, and would leave most pixels undrawn).
  HeadlessWindowBackend windows;
  WindowCreateParams params;
  params.width = kSize;
  params.height = kSize;
  params.openGL = true;
  // The window is declared after its backend and so is destroyed before it. A missing device gives
  // no window, and a missing window gives no context.
  std::unique_ptr<PlatformWindow> window = device != nullptr ? windows.CreateWindow(params) : nullptr;
  int samples = -1;
  GraphicsContextGL* context = window != nullptr ? CreateGraphicsContextForWindow(window.get(), kSize, kSize, 0, samples) : nullptr;
  // There is no early return here, because the device, the caps and the context system must be
  // undone below even when no context was made.
  if (device != nullptr && context == nullptr)
    state.SkipWithError("no window context");
  else if (device != nullptr)
  {
    device->SetViewport(0, 0, kSize, kSize);
    const float black[4] = {0, 0, 0, 1};
    for (auto _ : state)
    {
      device->Clear(1, black, 1.0f, 0);
      DrawQuads(*device);
      ReadOnePixel(*device);
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
  }
  if (device != nullptr)
  {
    // Deleting the device ends its contexts, the window's too.
    ResetMainGraphicsContextToMaster();
    delete device;
  }
  gGraphicsCaps = savedCaps;
  // The global pointer is moved back before system goes out of scope, or it would point at a
  // destroyed object.
  SetGLContextSystem(previous);
}
BENCHMARK(BM_GL_ImmediateFrame)->Unit(benchmark::kMillisecond);

// A shader pair never drawn before: the words become GLSL, which is compiled and linked.
void BM_D3D9Executor_FirstDrawOfAProgram(benchmark::State& state)
{
  D3D9Frame frame;
  if (!frame.Make())
  {
    state.SkipWithError("no reference library or no GL executor");
    return;
  }
  IDirect3DDevice9* d3d = GetD3DDevice();
  IDirect3DVertexBuffer9* vb = nullptr;
  // Three vertices of 16 bytes, matching the FLOAT4 position and the stride of 16 given at the
  // draw.
  d3d->CreateVertexBuffer(3 * 16, 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
  IDirect3DVertexDeclaration9* declaration = nullptr;
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, 0, 0}, {kD3DDeclEndStream, 0, 0, 0, 0, 0}};
  d3d->CreateVertexDeclaration(elements, &declaration);
  int serial = 0;
  for (auto _ : state)
  {
    // Assembling the text and creating the shader objects stay outside the measured time, which
    // covers binding, the draw and the end of the scene.
    state.PauseTiming();
    // The serial number becomes the first component of c0, so the vertex shader is different each
    // time: 1, then 2, and so on. The pixel shader stays the same, yet the pair is new and no
    // earlier program fits it.
    std::string vsText = "vs_2_0\ndcl_position v0\ndef c0, " + std::to_string(++serial) + ", 0, 0, 1\nmov oPos, v0\nmov oD0, c0\n";
    const char* psText = "ps_2_0\ndcl v0\nmov oC0, v0\n";
    ID3DXBuffer* vsWords = nullptr;
    ID3DXBuffer* psWords = nullptr;
    D3DXAssembleShader(vsText.c_str(), vsText.size(), nullptr, nullptr, 0, &vsWords, nullptr);
    D3DXAssembleShader(psText, strlen(psText), nullptr, nullptr, 0, &psWords, nullptr);
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    d3d->CreateVertexShader(static_cast<const uint32_t*>(vsWords->GetBufferPointer()), &vs);
    d3d->CreatePixelShader(static_cast<const uint32_t*>(psWords->GetBufferPointer()), &ps);
    // The words are needed only until the shader objects exist.
    vsWords->Release();
    psWords->Release();
    state.ResumeTiming();
    d3d->BeginScene();
    d3d->SetVertexShader(vs);
    d3d->SetPixelShader(ps);
    d3d->SetVertexDeclaration(declaration);
    d3d->SetStreamSource(0, vb, 0, 16);
    d3d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    d3d->EndScene();
    state.PauseTiming();
    // Unbinding drops the device's references, so the releases below can free the shaders.
    d3d->SetVertexShader(nullptr);
    d3d->SetPixelShader(nullptr);
    vs->Release();
    ps->Release();
    // The timer has to run again before the loop goes round, because PauseTiming expects a running
    // timer, both at the top of the body and when the loop ends.
    state.ResumeTiming();
  }
  // The stream and declaration are let go here, while the device still exists; frame deletes it on
  // return.
  d3d->SetStreamSource(0, nullptr, 0, 0);
  d3d->SetVertexDeclaration(nullptr);
  vb->Release();
  declaration->Release();
}
// The fixed count limits a run to 20 new programs instead of letting the library pick a number
// from the timing.
BENCHMARK(BM_D3D9Executor_FirstDrawOfAProgram)->Unit(benchmark::kMillisecond)->Iterations(20);
}

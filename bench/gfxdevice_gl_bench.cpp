// The OpenGL device's cost over the GL calls it makes: the same frames issued through
// the device and as plain calls on the same EGL context, in the same run.
#include <benchmark/benchmark.h>

#include "Platform/EGL/EGLContextSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

namespace
{
constexpr int kChangesPerFrame = 10000;
constexpr int kTrianglesPerFrame = 10000;

// The device on EGL for one benchmark; its summary lines go to /dev/null.
struct GLBenchDevice
{
  GLBenchDevice()
  {
    std::string reason;
    system = CreateEGLContextSystem(reason);
    if (system == nullptr)
      return;
    previous = SetGLContextSystem(system.get());
    savedCaps = gGraphicsCaps;
    std::fflush(stdout);
    const int kept = dup(STDOUT_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0)
      dup2(quiet, STDOUT_FILENO);
    device = static_cast<GfxDeviceGL*>(CreateGfxDeviceGL());
    std::fflush(stdout);
    if (kept >= 0)
    {
      dup2(kept, STDOUT_FILENO);
      close(kept);
    }
    if (quiet >= 0)
      close(quiet);
    if (device != nullptr)
      device->SetViewport(0, 0, 32, 32);
  }
  ~GLBenchDevice()
  {
    delete device;
    gGraphicsCaps = savedCaps;
    if (system != nullptr)
      SetGLContextSystem(previous);
  }

  std::unique_ptr<GLContextSystem> system;
  GLContextSystem* previous = nullptr;
  GraphicsCaps savedCaps;
  GfxDeviceGL* device = nullptr;
};

struct AlternatingStates
{
  explicit AlternatingStates(GfxDevice& device)
  {
    GfxBlendState alpha;
    alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
    alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    blend[0] = device.CreateBlendState(alpha);
    blend[1] = device.CreateBlendState(GfxBlendState());
    GfxDepthState less, lessEqual;
    lessEqual.depthFunc = kFuncLEqual;
    depth[0] = device.CreateDepthState(less);
    depth[1] = device.CreateDepthState(lessEqual);
  }
  const DeviceBlendState* blend[2];
  const DeviceDepthState* depth[2];
};

void BM_gfxdevice_gl_StateChanges_Device(benchmark::State& state)
{
  GLBenchDevice gl;
  if (gl.device == nullptr)
    return state.SkipWithError("no OpenGL over EGL");
  AlternatingStates states(*gl.device);
  for (auto _ : state)
  {
    for (int i = 0; i < kChangesPerFrame; ++i)
    {
      gl.device->SetBlendState(states.blend[i & 1], 0.0f);
      gl.device->SetDepthState(states.depth[i & 1]);
    }
    gGL.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kChangesPerFrame);
}
BENCHMARK(BM_gfxdevice_gl_StateChanges_Device)->Unit(benchmark::kMicrosecond);

// What the device sends for those changes once the factors are in place: blending on
// or off, the depth function with its test enabled.
void BM_gfxdevice_gl_StateChanges_DirectGL(benchmark::State& state)
{
  GLBenchDevice gl;
  if (gl.device == nullptr)
    return state.SkipWithError("no OpenGL over EGL");
  gGL.glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gGL.glEnable(GL_DEPTH_TEST);
  for (auto _ : state)
  {
    for (int i = 0; i < kChangesPerFrame; ++i)
    {
      if (i & 1)
        gGL.glDisable(GL_BLEND);
      else
        gGL.glEnable(GL_BLEND);
      gGL.glDepthFunc((i & 1) ? GL_LEQUAL : GL_LESS);
      gGL.glEnable(GL_DEPTH_TEST);
    }
    gGL.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kChangesPerFrame);
}
BENCHMARK(BM_gfxdevice_gl_StateChanges_DirectGL)->Unit(benchmark::kMicrosecond);

// The same state set again and again: the cache answers, no GL call is made.
void BM_gfxdevice_gl_RepeatedStates_Device(benchmark::State& state)
{
  GLBenchDevice gl;
  if (gl.device == nullptr)
    return state.SkipWithError("no OpenGL over EGL");
  AlternatingStates states(*gl.device);
  for (auto _ : state)
  {
    for (int i = 0; i < kChangesPerFrame; ++i)
    {
      gl.device->SetBlendState(states.blend[0], 0.0f);
      gl.device->SetDepthState(states.depth[0]);
    }
    gGL.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kChangesPerFrame);
}
BENCHMARK(BM_gfxdevice_gl_RepeatedStates_Device)->Unit(benchmark::kMicrosecond);

void BM_gfxdevice_gl_ImmediateTriangles_Device(benchmark::State& state)
{
  GLBenchDevice gl;
  if (gl.device == nullptr)
    return state.SkipWithError("no OpenGL over EGL");
  for (auto _ : state)
  {
    gl.device->ImmediateBegin(kPrimitiveTriangles);
    for (int i = 0; i < kTrianglesPerFrame; ++i)
    {
      const float x = float(i % 100) * 0.02f - 1.0f;
      gl.device->ImmediateVertex(x, -0.5f, 0.0f);
      gl.device->ImmediateVertex(x + 0.01f, -0.5f, 0.0f);
      gl.device->ImmediateVertex(x, -0.49f, 0.0f);
    }
    gl.device->ImmediateEnd();
    gGL.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kTrianglesPerFrame);
}
BENCHMARK(BM_gfxdevice_gl_ImmediateTriangles_Device)->Unit(benchmark::kMicrosecond);

void BM_gfxdevice_gl_ImmediateTriangles_DirectGL(benchmark::State& state)
{
  GLBenchDevice gl;
  if (gl.device == nullptr)
    return state.SkipWithError("no OpenGL over EGL");
  for (auto _ : state)
  {
    gGL.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    gGL.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    gGL.glBegin(GL_TRIANGLES);
    for (int i = 0; i < kTrianglesPerFrame; ++i)
    {
      const float x = float(i % 100) * 0.02f - 1.0f;
      gGL.glVertex3f(x, -0.5f, 0.0f);
      gGL.glVertex3f(x + 0.01f, -0.5f, 0.0f);
      gGL.glVertex3f(x, -0.49f, 0.0f);
    }
    gGL.glEnd();
    gGL.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kTrianglesPerFrame);
}
BENCHMARK(BM_gfxdevice_gl_ImmediateTriangles_DirectGL)->Unit(benchmark::kMicrosecond);
}

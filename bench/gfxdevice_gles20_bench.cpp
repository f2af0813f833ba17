// The ES 2.0 device's draw set-up over the GL calls it stands for: draws that switch
// between two cached generated programs (the key built, looked up and its uniforms and
// matrices sent every draw) beside glUseProgram and the same draw issued directly, on
// the same EGL context in the same run; and the first use of a key (compile and link).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>
#include "Platform/Window/HeadlessWindowBackend.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/gles20/ContextGLES20.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/GfxDevice/gles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/gles20/GpuProgramsGLES20.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"

namespace
{
constexpr int kDrawsPerFrame = 1000;
const float kTriangle[] = {-0.1f, -0.1f, 0.0f, 0.1f, -0.1f, 0.0f, 0.0f, 0.1f, 0.0f};

PlatformWindow* s_BenchWindow = nullptr;
PlatformWindow* BenchWindow() { return s_BenchWindow; }

// The device on a headless 32x32 window; its console lines go to /dev/null.
struct GLES20BenchDevice
{
  GLES20BenchDevice()
  {
    WindowCreateParams params;
    params.width = params.height = 32;
    window = windows.CreateWindow(params);
    s_BenchWindow = window.get();
    static const GLES20WindowSources kSources = {BenchWindow, nullptr, nullptr};
    previous = SetGLES20WindowSources(&kSources);
    savedCaps = gGraphicsCaps;
    std::fflush(stdout);
    const int kept = dup(STDOUT_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0)
      dup2(quiet, STDOUT_FILENO);
    if (LoadGLES20Libraries())
      device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20Backend(false));
    std::fflush(stdout);
    if (kept >= 0)
    {
      dup2(kept, STDOUT_FILENO);
      close(kept);
    }
    if (quiet >= 0)
      close(quiet);
    if (device == nullptr)
      return;
    SetGfxDevice(device);
    device->SetViewport(0, 0, 32, 32);
    GfxBlendState opaque, tested;
    tested.alphaTest = kFuncGreater;
    blends[0] = device->CreateBlendState(opaque);
    blends[1] = device->CreateBlendState(tested);
    const float white[4] = {1, 1, 1, 1};
    device->SetColor(white);
    SetHasVertexColorsGLES20(false);
    gGLES20.glEnableVertexAttribArray(0);
    gGLES20.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, kTriangle);
  }
  ~GLES20BenchDevice()
  {
    if (device != nullptr)
    {
      ClearFixedFunctionCachesGLES20();
      SetGfxDevice(nullptr);
      delete device;
    }
    gGraphicsCaps = savedCaps;
    SetGLES20WindowSources(previous);
    s_BenchWindow = nullptr;
  }
  HeadlessWindowBackend windows;
  std::unique_ptr<PlatformWindow> window;
  const GLES20WindowSources* previous = nullptr;
  GraphicsCaps savedCaps;
  GfxDeviceGLES20* device = nullptr;
  DeviceBlendState* blends[2] = {};
};

void gfxdevice_gles20_KeySwitchDraws(benchmark::State& state)
{
  GLES20BenchDevice bench;
  if (bench.device == nullptr)
  {
    state.SkipWithError("no ES 2.0 context");
    return;
  }
  for (int i = 0; i < 2; ++i)   // both programs made before timing
  {
    bench.device->SetBlendState(bench.blends[i], 0.5f);
    bench.device->BeforeDrawCall(false);
  }
  for (auto _ : state)
  {
    for (int d = 0; d < kDrawsPerFrame; ++d)
    {
      bench.device->SetBlendState(bench.blends[d & 1], 0.5f);
      bench.device->BeforeDrawCall(false);
      gGLES20.glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    gGLES20.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(gfxdevice_gles20_KeySwitchDraws)->Unit(benchmark::kMicrosecond);

// The peer: the same two programs made current directly, and the same draw.
void gfxdevice_gles20_DirectUseProgramDraws(benchmark::State& state)
{
  GLES20BenchDevice bench;
  if (bench.device == nullptr)
  {
    state.SkipWithError("no ES 2.0 context");
    return;
  }
  GLuint programs[2] = {};
  for (int i = 0; i < 2; ++i)
  {
    bench.device->SetBlendState(bench.blends[i], 0.5f);
    FixedFunctionStateGLES20 key;
    bench.device->BuildFixedFunctionState(key);
    programs[i] = GetFixedFunctionProgramGLES20(key)->GetProgramName();
  }
  for (auto _ : state)
  {
    for (int d = 0; d < kDrawsPerFrame; ++d)
    {
      gGLES20.glUseProgram(programs[d & 1]);
      gGLES20.glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    gGLES20.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(gfxdevice_gles20_DirectUseProgramDraws)->Unit(benchmark::kMicrosecond);

// A key's first use: both shaders generated and compiled, the program linked.
void gfxdevice_gles20_FirstUseOfKey(benchmark::State& state)
{
  // Mesa would answer a repeated compile from its disk cache; every use is to be a first.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  GLES20BenchDevice bench;
  if (bench.device == nullptr)
  {
    state.SkipWithError("no ES 2.0 context");
    return;
  }
  for (auto _ : state)
  {
    ClearFixedFunctionCachesGLES20();
    bench.device->InvalidateState();
    // llvmpipe finishes its code generation at the first draw with the program.
    bench.device->BeforeDrawCall(false);
    gGLES20.glDrawArrays(GL_TRIANGLES, 0, 3);
    gGLES20.glFinish();
  }
  unsetenv("MESA_SHADER_CACHE_DISABLE");
}
BENCHMARK(gfxdevice_gles20_FirstUseOfKey)->Unit(benchmark::kMillisecond);

// 10,000 small mesh draws a frame with fixed-function state through the device: the
// key built and looked up, every uniform and matrix sent, the attribute set-up, the
// indexed draw of a 24-vertex mesh from its buffer objects.
constexpr int kMeshDrawsPerFrame = 10000;

struct BenchMesh
{
  std::unique_ptr<VBO> vbo;
  uint16_t indices[36];
  explicit BenchMesh(GfxDeviceGLES20& device) : vbo(device.CreateVBO())
  {
    float positions[24][3];
    uint8_t colors[24][4];
    for (int i = 0; i < 24; ++i)
    {
      positions[i][0] = 0.01f * float(i % 4);
      positions[i][1] = 0.01f * float(i / 4 % 2);
      positions[i][2] = 0.0f;
      colors[i][0] = colors[i][1] = colors[i][2] = colors[i][3] = 255;
    }
    for (int i = 0; i < 36; ++i)
      indices[i] = uint16_t(i % 24);
    VertexUploadData data;
    data.vertexCount = 24;
    data.channelData[kShaderChannelVertex] = positions;
    data.channelData[kShaderChannelColor] = colors;
    vbo->UpdateVertexData(data);
    IndexUploadData index;
    index.indices = indices;
    index.indexCount = 36;
    vbo->UpdateIndexData(index);
  }
};

void gfxdevice_gles20_MeshDraws(benchmark::State& state)
{
  GLES20BenchDevice bench;
  if (bench.device == nullptr)
  {
    state.SkipWithError("no ES 2.0 context");
    return;
  }
  BenchMesh mesh(*bench.device);
  ChannelAssignments channels;
  channels.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  Matrix4x4f world = Matrix4x4f::Identity();
  for (auto _ : state)
  {
    for (int d = 0; d < kMeshDrawsPerFrame; ++d)
    {
      world.Get(0, 3) = 0.0001f * float(d % 100);
      bench.device->SetWorldMatrix(world);
      mesh.vbo->DrawVBO(channels, 0, 36, kPrimitiveTriangles, 0, 24, 0, 0, 0);
    }
    gGLES20.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kMeshDrawsPerFrame);
  bench.device->UnregisterVBO(*mesh.vbo);
}
BENCHMARK(gfxdevice_gles20_MeshDraws)->Unit(benchmark::kMillisecond);

// The peer: the same program, its uniforms (the colour and the matrix that changes)
// and the same glDrawElements, issued directly.
void gfxdevice_gles20_DirectMeshDraws(benchmark::State& state)
{
  GLES20BenchDevice bench;
  if (bench.device == nullptr)
  {
    state.SkipWithError("no ES 2.0 context");
    return;
  }
  BenchMesh mesh(*bench.device);
  ChannelAssignments channels;
  channels.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  // One device draw makes the program and leaves the arrays and buffers bound.
  mesh.vbo->DrawVBO(channels, 0, 36, kPrimitiveTriangles, 0, 24, 0, 0, 0);
  const GLuint program = GLuint(bench.device->GetState().currentProgram);
  const GLint mvp = gGLES20.glGetUniformLocation(program, "glstate_matrix_mvp");
  const GLint color = gGLES20.glGetUniformLocation(program, "_glesFFColor");
  Matrix4x4f world = Matrix4x4f::Identity();
  const float white[4] = {1, 1, 1, 1};
  for (auto _ : state)
  {
    for (int d = 0; d < kMeshDrawsPerFrame; ++d)
    {
      world.Get(0, 3) = 0.0001f * float(d % 100);
      gGLES20.glUseProgram(program);
      gGLES20.glUniform4fv(color, 1, white);
      gGLES20.glUniformMatrix4fv(mvp, 1, GL_FALSE, world.m_Data);
      gGLES20.glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
    gGLES20.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kMeshDrawsPerFrame);
  bench.device->UnregisterVBO(*mesh.vbo);
}
BENCHMARK(gfxdevice_gles20_DirectMeshDraws)->Unit(benchmark::kMillisecond);

// The peer again, now re-sending every uniform and built-in matrix of the program at
// every draw as the device does: its distance to the plain peer is that re-send's cost.
void gfxdevice_gles20_DirectMeshDrawsAllUniforms(benchmark::State& state)
{
  GLES20BenchDevice bench;
  if (bench.device == nullptr)
  {
    state.SkipWithError("no ES 2.0 context");
    return;
  }
  BenchMesh mesh(*bench.device);
  ChannelAssignments channels;
  channels.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  mesh.vbo->DrawVBO(channels, 0, 36, kPrimitiveTriangles, 0, 24, 0, 0, 0);
  FixedFunctionStateGLES20 key;
  bench.device->BuildFixedFunctionState(key);
  FixedFunctionProgramGLES20* program = GetFixedFunctionProgramGLES20(key);
  const GpuProgramParamList& params = program->GetParams();
  std::vector<GLint> vectors, matrices;
  for (const GpuProgramParamList::ValueParameter& p : params.GetValueParams())
    (p.rowCount == 1 ? vectors : matrices).push_back(p.index);
  for (const BuiltinStateMatrixTable::Entry& e : params.GetBuiltinMatrixParams().entries)
    if (e.gpuIndex != -1 && e.rows == 4)
      matrices.push_back(e.gpuIndex);
  Matrix4x4f world = Matrix4x4f::Identity();
  const float white[4] = {1, 1, 1, 1};
  for (auto _ : state)
  {
    for (int d = 0; d < kMeshDrawsPerFrame; ++d)
    {
      world.Get(0, 3) = 0.0001f * float(d % 100);
      gGLES20.glUseProgram(program->GetProgramName());
      for (GLint location : vectors)
        gGLES20.glUniform4fv(location, 1, white);
      for (GLint location : matrices)
        gGLES20.glUniformMatrix4fv(location, 1, GL_FALSE, world.m_Data);
      gGLES20.glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
    gGLES20.glFinish();
  }
  state.counters["uniforms_per_draw"] = double(vectors.size() + matrices.size());
  state.SetItemsProcessed(state.iterations() * kMeshDrawsPerFrame);
  bench.device->UnregisterVBO(*mesh.vbo);
}
BENCHMARK(gfxdevice_gles20_DirectMeshDrawsAllUniforms)->Unit(benchmark::kMillisecond);
} // namespace

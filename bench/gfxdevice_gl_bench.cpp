// The OpenGL device's cost over the GL calls it makes: the same frames issued through
// the device and as plain calls on the same EGL context, in the same run.
#include <benchmark/benchmark.h>

#include "bench/QuietStdout.h"

#include "Platform/EGL/EGLContextSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/opengl/ClientArraysGL.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <vector>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

namespace
{
// One change is a blend state and a depth state set together, so the reported items are pairs, not
// single calls.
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
    // The context system is installed before the device is created, and the one it replaces is
    // kept for the destructor to put back.
    previous = SetGLContextSystem(system.get());
    // Copied before device creation, so the destructor can restore the capabilities as they stood
    // without this device.
    savedCaps = gGraphicsCaps;
    {
      // The inner scope ends this object's life right after creation, so later output from the
      // benchmark is not affected.
      QuietStdout quiet;
      device = static_cast<GfxDeviceGL*>(CreateGfxDeviceGL());
    }
    if (device != nullptr)
      device->SetViewport(0, 0, 32, 32);
  }
  ~GLBenchDevice()
  {
    // Deleting null is harmless, so a failed setup takes the same path.
    delete device;
    gGraphicsCaps = savedCaps;
    if (system != nullptr)
      SetGLContextSystem(previous);
  }

  // Owns the context system; previous below is borrowed and only handed back.
  std::unique_ptr<GLContextSystem> system;
  GLContextSystem* previous = nullptr;
  GraphicsCaps savedCaps;
  GfxDeviceGL* device = nullptr;
};

// Two blend and two depth states picked by i & 1, so consecutive changes differ in both. Index 0
// holds alpha blending with the default depth state; index 1 holds the default blend state with
// less-or-equal depth. The objects come from the device, so they are used only while it lives.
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
    // Only the comparison differs between the two depth states, so switching them changes the
    // depth function and nothing else.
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
    // Even i selects pair 0 and odd i pair 1, so no state is set twice in a row and a check for an
    // unchanged state cannot skip the work.
    for (int i = 0; i < kChangesPerFrame; ++i)
    {
      gl.device->SetBlendState(states.blend[i & 1], 0.0f);
      gl.device->SetDepthState(states.depth[i & 1]);
    }
    // glFinish returns once the GL has completed the issued commands, so their execution is timed
    // along with the cost of issuing them. Each benchmark here ends its iteration this way.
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
  // The factors are set once outside the timed loop, because the loop only toggles blending and
  // never changes them.
  gGL.glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gGL.glEnable(GL_DEPTH_TEST);
  for (auto _ : state)
  {
    for (int i = 0; i < kChangesPerFrame; ++i)
    {
      // Follows the same parity as the device version: even i blends with GL_LESS, odd i has
      // blending off with GL_LEQUAL.
      if (i & 1)
        gGL.glDisable(GL_BLEND);
      else
        gGL.glEnable(GL_BLEND);
      gGL.glDepthFunc((i & 1) ? GL_LEQUAL : GL_LESS);
      // Redundant for GL after the first call, but kept in the loop because it is part of the call
      // sequence being matched.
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
    // Index 0 is used throughout, so after the first pair nothing changes. What remains is mostly
    // the device's own cost per call, with one glFinish per frame.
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
      // Spreads triangles over 100 columns from -1.0 to 0.98 and then starts again: i = 150 gives
      // 50 * 0.02 - 1.0 = 0.0. The direct version uses the same formula, so both send identical
      // vertices.
      const float x = float(i % 100) * 0.02f - 1.0f;
      gl.device->ImmediateVertex(x, -0.5f, 0.0f);
      gl.device->ImmediateVertex(x + 0.01f, -0.5f, 0.0f);
      gl.device->ImmediateVertex(x, -0.49f, 0.0f);
    }
    // The frame is one Begin/End pair around 30000 vertices, so the per-vertex path dominates
    // rather than setup.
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
    // Buffer binding is not allowed between glBegin and glEnd, so both bindings are cleared before
    // the primitive starts.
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

// ---------------------------------------------------------------- mesh draws

constexpr int kDrawsPerFrame = 10000;
// Draws cycle through this many meshes, so each is drawn 100 times per frame and neighbouring
// draws never share buffers.
constexpr int kMeshes = 100;

// Small meshes: a 24-vertex box of positions and colours, 36 indices.
struct SmallMeshes
{
  explicit SmallMeshes(GfxDevice& device)
  {
    for (int v = 0; v < 24; ++v)
    {
      // Bit 0 of v picks x and bit 1 picks y, so v = 3 gives (0.01, 0.01, 0). The four corners
      // repeat every four vertices, all at z = 0.
      positions[v][0] = float(v % 2) * 0.01f;
      positions[v][1] = float((v / 2) % 2) * 0.01f;
      positions[v][2] = 0.0f;
      colors[v] = 0xFF00FF00u;
    }
    for (int i = 0; i < 36; ++i)
      indices[i] = uint16_t(i % 24);
    // The upload structures point at the member arrays rather than holding the data themselves.
    VertexUploadData vertices;
    vertices.channelData[kShaderChannelVertex] = positions;
    vertices.channelData[kShaderChannelColor] = colors;
    vertices.vertexCount = 24;
    IndexUploadData index;
    index.indices = indices;
    index.indexCount = 36;
    // Iterates by reference to the pointer, so the created VBO is stored in the array. Each of the
    // 100 gets its own copy of the same geometry, which makes every draw a buffer switch without
    // changing the work per draw.
    for (VBO*& vbo : vbos)
    {
      vbo = device.CreateVBO();
      vbo->UpdateVertexData(vertices);
      vbo->UpdateIndexData(index);
    }
    // Names the two channels that were filled above; the same mask is passed with each draw.
    channels.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  }
  ~SmallMeshes()
  {
    for (VBO* vbo : vbos)
      delete vbo;
  }
  float positions[24][3];
  uint32_t colors[24];
  uint16_t indices[36];
  VBO* vbos[kMeshes];
  ChannelAssignments channels;
};

void BM_gfxdevice_gl_VBODraws_Device(benchmark::State& state)
{
  GLBenchDevice gl;
  if (gl.device == nullptr)
    return state.SkipWithError("no OpenGL over EGL");
  SmallMeshes meshes(*gl.device);
  for (auto _ : state)
  {
    // All 36 indices are drawn as 12 triangles, with the mesh changing on each draw: draw 100
    // returns to mesh 0.
    for (int i = 0; i < kDrawsPerFrame; ++i)
      meshes.vbos[i % kMeshes]->DrawVBO(meshes.channels, 0, 36, kPrimitiveTriangles, 0, 24, 0, 0, 0);
    gGL.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_gfxdevice_gl_VBODraws_Device)->Unit(benchmark::kMicrosecond);

// The calls the device makes for those draws, issued directly: both buffers bound,
// the two arrays pointed, the elements drawn.
void BM_gfxdevice_gl_VBODraws_DirectGL(benchmark::State& state)
{
  GLBenchDevice gl;
  if (gl.device == nullptr)
    return state.SkipWithError("no OpenGL over EGL");
  // Only the source arrays are used here; the VBOs it also creates are not drawn.
  SmallMeshes meshes(*gl.device);
  std::vector<GLuint> arrays, elements;
  for (int m = 0; m < kMeshes; ++m)
  {
    GLuint buffers[2];
    gGL.glGenBuffersARB(2, buffers);
    gGL.glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[0]);
    // Laid out as 32 leading bytes, left zero and never read by the draws, then 24 vertices of 16
    // bytes: 12 of position and 4 of colour. That makes 416 bytes. Vertex 1 starts at 48 with its
    // colour at 60.
    std::vector<uint8_t> interleaved(32 + 24 * 16);
    for (int v = 0; v < 24; ++v)
    {
      std::memcpy(&interleaved[32 + v * 16], meshes.positions[v], 12);
      std::memcpy(&interleaved[32 + v * 16 + 12], &meshes.colors[v], 4);
    }
    gGL.glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptr(interleaved.size()), interleaved.data(), GL_STATIC_DRAW_ARB);
    gGL.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
    gGL.glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, sizeof(meshes.indices), meshes.indices, GL_STATIC_DRAW_ARB);
    arrays.push_back(buffers[0]);
    elements.push_back(buffers[1]);
  }
  // The array enables hold for the whole loop, so they are set once and not timed per draw.
  gGL.glEnableClientState(GL_VERTEX_ARRAY);
  gGL.glEnableClientState(GL_COLOR_ARRAY);
  for (auto _ : state)
  {
    for (int i = 0; i < kDrawsPerFrame; ++i)
    {
      const int m = i % kMeshes;
      gGL.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, elements[m]);
      // The array buffer must be bound before the pointer calls, because each of them records the
      // buffer bound at that moment.
      gGL.glBindBufferARB(GL_ARRAY_BUFFER_ARB, arrays[m]);
      // With a buffer bound, the pointer argument is a byte offset: positions start at 32, after
      // the leading bytes, and colours at 32 + 12 = 44. Both step by the 16-byte vertex.
      gGL.glVertexPointer(3, GL_FLOAT, 16, reinterpret_cast<const void*>(32));
      gGL.glColorPointer(4, GL_UNSIGNED_BYTE, 16, reinterpret_cast<const void*>(44));
      // The null pointer means offset 0 in the bound element buffer, not missing indices.
      gGL.glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
    gGL.glFinish();
  }
  for (int m = 0; m < kMeshes; ++m)
  {
    gGL.glDeleteBuffersARB(1, &arrays[m]);
    gGL.glDeleteBuffersARB(1, &elements[m]);
  }
  // The binds above bypassed the device, so bindings are reset here before meshes deletes its VBOs
  // on return.
  UnbindBufferObjectsGL();
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_gfxdevice_gl_VBODraws_DirectGL)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- texture upload

constexpr int kUploadSize = 2048;

// Shared body of the device upload benchmarks. Pixel buffer and texture ID are created once, so
// each iteration uploads again to the same texture and times neither allocation of the source nor
// creation of the ID.
void UploadThroughDevice(benchmark::State& state, int format, int colorSpace)
{
  GLBenchDevice gl;
  if (gl.device == nullptr)
    return state.SkipWithError("no OpenGL over EGL");
  // The size comes from the format, so the byte rate reported below counts source bytes, which
  // differ between RGB24 and RGBA32.
  std::vector<uint8_t> pixels(CalculateTextureImageSize(kUploadSize, kUploadSize, format), 0x80);
  const TextureID texture = gl.device->CreateTextureID();
  for (auto _ : state)
  {
    gl.device->UploadTexture2D(texture, kTexDim2D, pixels.data(), int(pixels.size()), kUploadSize, kUploadSize, format, 1, 1, 0, 0, colorSpace);
    gGL.glFinish();
  }
  gl.device->DeleteTexture(texture);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

// The last argument is the colour space. This case and the sRGB one share format and size, so they
// differ in that argument alone.
void BM_gfxdevice_gl_Upload2048_RGBA32_Device(benchmark::State& state) { UploadThroughDevice(state, kTexFormatRGBA32, 0); }
BENCHMARK(BM_gfxdevice_gl_Upload2048_RGBA32_Device)->Unit(benchmark::kMillisecond);
void BM_gfxdevice_gl_Upload2048_RGB24_Device(benchmark::State& state) { UploadThroughDevice(state, kTexFormatRGB24, 0); }
BENCHMARK(BM_gfxdevice_gl_Upload2048_RGB24_Device)->Unit(benchmark::kMillisecond);
void BM_gfxdevice_gl_Upload2048_RGBA32sRGB_Device(benchmark::State& state) { UploadThroughDevice(state, kTexFormatRGBA32, 1); }
BENCHMARK(BM_gfxdevice_gl_Upload2048_RGBA32sRGB_Device)->Unit(benchmark::kMillisecond);

void BM_gfxdevice_gl_Upload2048_RGBA32_DirectGL(benchmark::State& state)
{
  GLBenchDevice gl;
  if (gl.device == nullptr)
    return state.SkipWithError("no OpenGL over EGL");
  // 2048 * 2048 * 4 is 16777216 bytes per upload. The size_t cast makes the product use that type
  // rather than int.
  std::vector<uint8_t> pixels(size_t(kUploadSize) * kUploadSize * 4, 0x80);
  GLuint texture = 0;
  gGL.glGenTextures(1, &texture);
  gGL.glBindTexture(GL_TEXTURE_2D, texture);
  // Rows here are 8192 bytes, already a multiple of the default alignment of 4, so this does not
  // change how the pixels are read.
  gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (auto _ : state)
  {
    // Specifies the whole image again each time, including its storage, rather than updating part
    // of an existing one.
    gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kUploadSize, kUploadSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gGL.glFinish();
  }
  gGL.glDeleteTextures(1, &texture);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_gfxdevice_gl_Upload2048_RGBA32_DirectGL)->Unit(benchmark::kMillisecond);
}

// The OpenGL ES 1.x device's immediate mode against the same vertices drawn straight
// from client memory, on one ES 1.1 pbuffer context, in the same run.
#include <benchmark/benchmark.h>

#include "bench/QuietStdout.h"

#include <cstdio>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
// Each benchmark builds its own GLESBenchDevice, which loads the library, opens a context on a
// 128x128 window and fills the global caps, and it skips itself when no device results. The timed
// loops draw the same quads, whose positions come from QuadCorner. One feeds them vertex by vertex
// through the device, while the other fills a vertex array and points GL at it. Both finish an
// iteration with glFinish, so the time covers the drawing as well as the submission.
constexpr int kQuadsPerFrame = 10000;

// Quads of one pixel on a 100x100 grid: the cost is the vertices, not the fill.
float QuadCorner(int quad, int corner, int axis)
{
  // Quad 250 is column 50, row 2, so its cell starts at (0.0, -0.96). Corner 2 adds half a step on
  // both axes, giving (0.01, -0.95). Corners 0 to 3 run around the perimeter, as a quad primitive
  // needs.
  const int x = quad % 100, y = (quad / 100) % 100;
  const float step = 2.0f / 100.0f;
  const float cx = -1.0f + step * float(x), cy = -1.0f + step * float(y);
  const int dx = corner == 1 || corner == 2 ? 1 : 0, dy = corner >= 2 ? 1 : 0;
  return axis == 0 ? cx + step * 0.5f * float(dx) : cy + step * 0.5f * float(dy);
}

struct GLESBenchDevice
{
  GLESBenchDevice()
  {
    if (!LoadGLESLibrary() || !HasGLESEntryPoints())
      return;
    // Taken before ApplyGLESCaps overwrites the global caps, so the destructor has the earlier
    // values to put back.
    saved = gGraphicsCaps;
    {
      QuietStdout quiet;
      GLESNativeWindow window;
      window.width = window.height = 128;
      if (CreateContextGLES(window))
      {
        ApplyGLESCaps(gGraphicsCaps, ReadGLESDriverFacts());
        device = new GfxDeviceGLES();
        device->SetViewport(0, 0, 128, 128);
      }
    }
  }
  // The device goes first, while the context it was created on still exists.
  ~GLESBenchDevice()
  {
    delete device;
    DestroyContextGLES();
    gGraphicsCaps = saved;
  }
  GfxDeviceGLES* device = nullptr;
  GraphicsCaps saved;
};

void BM_gles_Immediate10000Quads_Device(benchmark::State& state)
{
  GLESBenchDevice bench;
  if (bench.device == nullptr)
  {
    state.SkipWithError("no OpenGL ES 1.1 context");
    return;
  }
  GfxDeviceGLES& device = *bench.device;
  for (auto _ : state)
  {
    device.ImmediateBegin(kPrimitiveQuads);
    for (int q = 0; q < kQuadsPerFrame; ++q)
    {
      // Colour is set once per quad and texture coordinates once per corner, both ahead of the
      // vertex they belong to.
      device.ImmediateColor(1, 1, 1, 1);
      for (int c = 0; c < 4; ++c)
      {
        device.ImmediateTexCoordAll(float(c & 1), float(c >> 1), 0);
        device.ImmediateVertex(QuadCorner(q, c, 0), QuadCorner(q, c, 1), 0);
      }
    }
    device.ImmediateEnd();
    gGLES.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kQuadsPerFrame);
}
BENCHMARK(BM_gles_Immediate10000Quads_Device)->Unit(benchmark::kMillisecond);

// The peer: the same 92-byte vertices written to client memory and drawn with one
// indexed call per frame.
void BM_gles_Immediate10000Quads_ClientArrays(benchmark::State& state)
{
  GLESBenchDevice bench;
  if (bench.device == nullptr)
  {
    state.SkipWithError("no OpenGL ES 1.1 context");
    return;
  }
  std::vector<ImmediateVertexGLES> vertices;
  std::vector<uint16_t> indices;
  // 10000 quads need 40000 vertices: two halves of 16-bit indices.
  for (int q = 0; q < kQuadsPerFrame / 2; ++q)
  {
    // Quad 1 gives 5, 6, 4, 6, 7, 4. The last quad of a half starts at 19996 and ends at 19999,
    // well inside 16 bits.
    const uint16_t a = uint16_t(q * 4);
    for (uint16_t i : {uint16_t(a + 1), uint16_t(a + 2), a, uint16_t(a + 2), uint16_t(a + 3), a})
      indices.push_back(i);
  }
  const int stride = int(sizeof(ImmediateVertexGLES));
  for (auto _ : state)
  {
    // Keeps the capacity, so the vector grows only in the first iteration.
    vertices.clear();
    for (int q = 0; q < kQuadsPerFrame; ++q)
      for (int c = 0; c < 4; ++c)
      {
        ImmediateVertexGLES v = {};
        v.position[0] = QuadCorner(q, c, 0);
        v.position[1] = QuadCorner(q, c, 1);
        v.normal[2] = 1;
        v.color[0] = v.color[1] = v.color[2] = v.color[3] = 255;
        for (auto& uv : v.texCoords)
        {
          uv[0] = float(c & 1);
          uv[1] = float(c >> 1);
        }
        vertices.push_back(v);
      }
    for (int half = 0; half < 2; ++half)
    {
      // The second half starts at vertex 20000. Moving the base lets both draws share one index
      // list, but every array pointer must then be set again.
      const uint8_t* base = reinterpret_cast<const uint8_t*>(vertices.data() + half * (kQuadsPerFrame / 2) * 4);
      gGLES.glEnableClientState(GL_VERTEX_ARRAY);
      gGLES.glVertexPointer(3, GL_FLOAT, stride, base);
      gGLES.glEnableClientState(GL_NORMAL_ARRAY);
      gGLES.glNormalPointer(GL_FLOAT, stride, base + 12);
      gGLES.glEnableClientState(GL_COLOR_ARRAY);
      gGLES.glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + 24);
      for (int unit = 0; unit < gGraphicsCaps.maxTexUnits; ++unit)
      {
        gGLES.glClientActiveTexture(GL_TEXTURE0 + unit);
        gGLES.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Position takes bytes 0 to 11, normal 12 to 23, colour 24 to 27, then 8 bytes per texture
        // unit. These offsets must follow the layout of ImmediateVertexGLES.
        gGLES.glTexCoordPointer(2, GL_FLOAT, stride, base + 28 + 8 * unit);
      }
      gGLES.glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    }
    gGLES.glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kQuadsPerFrame);
}
BENCHMARK(BM_gles_Immediate10000Quads_ClientArrays)->Unit(benchmark::kMillisecond);
}

// Terrain: the interpolated height against a plain bilinear sample of the same grid,
// one camera's patch choice over a 1025 x 1025 terrain, and a patch mesh's vertices
// against a plain loop writing the same 17 x 17 vertices.
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "bench/BenchClassSetup.h"

namespace
{
// Builds one synthetic terrain for the four benchmarks, which differ only in the resolution they
// pass. The caller owns the result and gives it back with DeleteObject.
TerrainData* MakeBenchTerrain(int resolution)
{
  EnsureBenchClassesRegistered();
  EnsureBenchMessageSystem();
  TerrainData* data = TerrainData::CreateFromScript();
  Heightmap& map = data->GetHeightmap();
  map.SetResolution(resolution);
  map.SetSize(Vector3f(2000, 300, 2000));
  // The sample count is read back from the map, so the array and the SetHeights call agree with
  // the size the map really has.
  const int n = map.GetWidth();
  std::vector<float> heights(size_t(n) * size_t(n));
  // A smooth wave of 0.5 plus or minus 0.3, so the values stay between 0.2 and 0.8 and
  // neighbouring samples differ.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      heights[size_t(y * n + x)] = 0.5f + 0.3f * std::sin(float(x) * 0.02f) * std::cos(float(y) * 0.03f);
  map.SetHeights(0, 0, n, n, heights.data(), false);
  return data;
}

// Gives 1024 (u, v) pairs laid out flat, u at even and v at odd places. The seed is fixed, so both
// height benchmarks sample the same points in the same order.
std::vector<float> SamplePoints()
{
  std::vector<float> uv(2048);
  uint32_t s = 12345;
  for (float& f : uv)
  {
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result is at least 0
    // and below 1. The first draw is 87628868, which gives 342300 / 16777216, about 0.0204.
    f = float(s >> 8) / float(1 << 24);
  }
  return uv;
}

void BM_terrain_InterpolatedHeight_Engine(benchmark::State& state)
{
  TerrainData* data = MakeBenchTerrain(257);
  const Heightmap& map = data->GetHeightmap();
  const std::vector<float> uv = SamplePoints();
  for (auto _ : state)
    for (size_t i = 0; i < uv.size(); i += 2)
      benchmark::DoNotOptimize(map.GetInterpolatedHeight(uv[i], uv[i + 1]));
  state.SetItemsProcessed(state.iterations() * int64_t(uv.size() / 2));
  DeleteObject(data);
}
BENCHMARK(BM_terrain_InterpolatedHeight_Engine);

// The peer: the same samples as floats, a plain bilinear sample.
void BM_terrain_InterpolatedHeight_PlainBilinear(benchmark::State& state)
{
  TerrainData* data = MakeBenchTerrain(257);
  const Heightmap& map = data->GetHeightmap();
  const int n = map.GetWidth();
  std::vector<float> grid(size_t(n) * size_t(n));
  // The heights are copied out before timing, so the timed loop reads a plain array. x is the
  // major index here: one step in y is the next element, one step in x is n elements on.
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      grid[size_t(x * n + y)] = map.GetHeight(x, y);
  const std::vector<float> uv = SamplePoints();
  for (auto _ : state)
    for (size_t i = 0; i < uv.size(); i += 2)
    {
      float fx = uv[i] * float(n - 1), fy = uv[i + 1] * float(n - 1);
      // The clamp to n - 2 keeps the right and upper neighbours inside the grid. A coordinate of
      // exactly 1 would give fx = 256, ix = 255 and dx = 1, which still lands on the last sample.
      int ix = std::min(int(fx), n - 2), iy = std::min(int(fy), n - 2);
      float dx = fx - float(ix), dy = fy - float(iy);
      const float* r0 = &grid[size_t(ix * n + iy)];
      const float* r1 = r0 + n;
      // Blends along x on both sides of the cell, then along y. With u = 0.0204, fx is about 5.22,
      // so column 5 weighs 0.78 and column 6 weighs 0.22.
      benchmark::DoNotOptimize((r0[0] * (1 - dx) + r1[0] * dx) * (1 - dy) + (r0[1] * (1 - dx) + r1[1] * dx) * dy);
    }
  state.SetItemsProcessed(state.iterations() * int64_t(uv.size() / 2));
  DeleteObject(data);
}
BENCHMARK(BM_terrain_InterpolatedHeight_PlainBilinear);

// Steps 1 and 2 for one camera moving over a 1025 x 1025 terrain (aim: under 0.5 ms).
void BM_terrain_ChoosePatches1025(benchmark::State& state)
{
  TerrainData* data = MakeBenchTerrain(1025);
  TerrainRenderer renderer(0, data, Vector3f(0, 0, 0), -1);
  float z = 0;
  for (auto _ : state)
  {
    // The camera moves 7 units each pass, so the choice is made for changing positions. It reaches
    // 2002, past the terrain's far edge at 2000, and then starts again at 0.
    z = z > 2000 ? 0 : z + 7;
    renderer.RenderStep1(Vector3f(1000, 200, z), 768, 60, 0.3f, 0, 5, 300);
    renderer.RenderStep2();
  }
  DeleteObject(data);
}
BENCHMARK(BM_terrain_ChoosePatches1025)->Unit(benchmark::kMicrosecond);

void BM_terrain_PatchMesh_Engine(benchmark::State& state)
{
  TerrainData* data = MakeBenchTerrain(257);
  Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
  mesh->Reset();
  int px = 0;
  for (auto _ : state)
  {
    data->GetHeightmap().FillPatchMesh(*mesh, px, 3, 0, nullptr);
    // 257 samples make 16 patches of 16 cells in each direction, so the mask walks px through 0 to
    // 15 and back to 0.
    px = (px + 1) & 15;
  }
  DeleteObject(mesh);
  DeleteObject(data);
}
BENCHMARK(BM_terrain_PatchMesh_Engine);

// The peer: the same positions, Sobel normals and texture coordinates into plain arrays.
void BM_terrain_PatchMesh_PlainLoop(benchmark::State& state)
{
  TerrainData* data = MakeBenchTerrain(257);
  const Heightmap& map = data->GetHeightmap();
  // 289 is 17 x 17: a patch of 16 cells needs one more sample than cells on each side.
  std::vector<Vector3f> positions(289), normals(289);
  std::vector<Vector2f> uvs(289);
  const Vector3f scale = map.GetScale();
  int px = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < 17; ++i)
      for (int j = 0; j < 17; ++j)
      {
        // Adjacent patches share their edge samples: i = 16 of patch 0 and i = 0 of patch 1 are
        // both sample 16. The last patch ends at 15 * 16 + 16 = 256, the map's last sample.
        const int sx = px * 16 + i, sy = 3 * 16 + j;
        const size_t v = size_t(i * 17 + j);
        positions[v] = Vector3f(float(sx) * scale.x, map.GetHeight(sx, sy), float(sy) * scale.z);
        uvs[v] = Vector2f(float(sx) / 256.0f, float(sy) / 256.0f);
        normals[v] = map.ComputeNormal(sx, sy);
      }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(normals.data());
    px = (px + 1) & 15;
  }
  DeleteObject(data);
}
BENCHMARK(BM_terrain_PatchMesh_PlainLoop);
}

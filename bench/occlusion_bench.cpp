// A query over visibility data of 2000 static objects in 300 view cells from 20
// cameras (cell location, the row, the planes on the listed objects) beside the
// query's frustum-only fallback over the same objects in the same run.
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSDataWriter.h"
#include "Runtime/Occlusion/PVSQuery.h"

namespace
{
struct Level
{
  Level()
  {
    Occlusion::PVSWriterScene scene;
    for (int k = 0; k < 3; ++k)
    {
      scene.minimum[k] = -50.0f;
      scene.maximum[k] = 50.0f;
    }
    Occlusion::PVSWriterTile tile;
    for (int k = 0; k < 3; ++k)
    {
      tile.minimum[k] = scene.minimum[k];
      tile.maximum[k] = scene.maximum[k];
    }
    // 300 leaves: the first 299 nodes split, the rest are leaves.
    const int cells = 300;
    tile.codes.assign(size_t(2 * cells - 1), 3);
    for (int i = 0; i < cells - 1; ++i)
      tile.codes[size_t(i)] = uint8_t(i % 3);
    std::mt19937 random(7);
    const int objects = 2000;
    for (int v = 0; v < cells; ++v)
    {
      tile.viewCellOfLeaf.push_back(uint32_t(v));
      std::vector<int> row;
      for (int i = 0; i < objects; ++i)
        if (random() % 10 == 0)
          row.push_back(i);
      tile.rows.push_back(row);
    }
    scene.tiles.push_back(tile);
    std::uniform_real_distribution<float> place(-48.0f, 48.0f);
    for (int i = 0; i < objects; ++i)
    {
      Occlusion::PVSWriterObject object;
      for (int k = 0; k < 3; ++k)
      {
        object.minimum[k] = place(random);
        object.maximum[k] = object.minimum[k] + 1.0f;
      }
      object.sourceIndex = uint32_t(i);
      scene.objects.push_back(object);
    }
    const std::vector<uint8_t> bytes = Occlusion::WritePVSData(scene);
    blob = Occlusion::LoadPVSData(bytes.data(), bytes.size());
    for (int c = 0; c < 20; ++c)
    {
      Occlusion::PVSCameraSetup setup;
      // A view volume of half the level around the origin.
      const float matrix[16] = {1 / 25.0f, 0, 0, 0, 0, 1 / 25.0f, 0, 0, 0, 0, 1 / 25.0f, 0, 0, 0, 0, 1};
      const float position[3] = {place(random), place(random), place(random)};
      setup.SetMatrix(matrix, position);
      cameras.push_back(setup);
    }
    items.resize(size_t(objects));
  }
  ~Level() { Occlusion::FreePVSData(blob); }
  uint8_t* blob = nullptr;
  std::vector<Occlusion::PVSCameraSetup> cameras;
  std::vector<int> items;
};

void RunQueries(benchmark::State& state, uint32_t mode)
{
  static Level level;
  Occlusion::PVSQuery query(level.blob);
  size_t listed = 0;
  for (auto _ : state)
    for (const Occlusion::PVSCameraSetup& camera : level.cameras)
    {
      Occlusion::PVSVisibleList list(level.items.data(), int(level.items.size()));
      query.Run(camera, mode, &list);
      listed += size_t(list.count);
      benchmark::DoNotOptimize(level.items.data());
    }
  state.counters["listed per query"] = benchmark::Counter(double(listed) / double(state.iterations() * level.cameras.size()));
  state.counters["queries"] = benchmark::Counter(double(state.iterations() * level.cameras.size()), benchmark::Counter::kIsRate);
}

void BM_Occlusion_RowsQuery20Cameras(benchmark::State& state) { RunQueries(state, Occlusion::kQueryRows); }
void BM_Occlusion_FrustumOnly20Cameras(benchmark::State& state) { RunQueries(state, 0); }
BENCHMARK(BM_Occlusion_RowsQuery20Cameras);
BENCHMARK(BM_Occlusion_FrustumOnly20Cameras);
}

// Skinning a frame's renderers through the device's jobs beside a memcpy of the same
// output, and vertex welding beside meshoptimizer's remap, in the same run.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Geometry/VertexWelding.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
  constexpr int kRenderers = 100;
  constexpr int kVertices = 5000;
  constexpr int kStride = 60;   // position, normal, colour, uv, uv2, tangent
  constexpr int kBones = 30;

  struct SkinWorkload
  {
    std::vector<uint8_t> source;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> pose;
    std::vector<std::vector<uint8_t> > outputs;

    SkinWorkload()
    {
      std::mt19937 rng(5);
      std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
      std::uniform_int_distribution<int> bone(0, kBones - 1);
      source.resize(size_t(kVertices) * kStride);
      for (size_t i = 0; i < source.size() / 4; ++i)
      {
        const float f = unit(rng);
        std::memcpy(source.data() + i * 4, &f, 4);
      }
      for (int v = 0; v < kVertices; ++v)
      {
        BoneInfluence b;
        for (int k = 0; k < 4; ++k)
        {
          b.weight[k] = 0.25f;
          b.boneIndex[k] = bone(rng);
        }
        skin.push_back(b);
      }
      for (int b = 0; b < kBones; ++b)
      {
        Matrix4x4f m;
        m.MakeTRS(Vector3f(unit(rng), unit(rng), unit(rng)), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f), Vector3f(1, 1, 1));
        pose.push_back(m);
      }
      outputs.assign(kRenderers, std::vector<uint8_t>(source.size()));
    }

    SkinMeshInfo Info(int renderer)
    {
      SkinMeshInfo info;
      info.bonesPerVertex = 4;
      info.compactSkin = skin.data();
      info.boneCount = kBones;
      info.inVertices = source.data();
      info.outVertices = outputs[size_t(renderer)].data();
      info.inStride = info.outStride = kStride;
      info.copyOffset = 24;
      info.copySize = 20;
      info.normalOffset = 12;
      info.tangentOffset = 44;
      info.skinNormals = info.skinTangents = true;
      info.vertexCount = kVertices;
      info.AllocateBoneMatrices(kBones);
      std::memcpy(static_cast<void*>(info.cachedPose), pose.data(), sizeof(Matrix4x4f) * kBones);
      return info;
    }
  };

  SkinWorkload& Workload()
  {
    static SkinWorkload w;
    return w;
  }

  // Threads: 1 runs every job on the calling thread; more give the scheduler
  // threads - 1 workers beside the completing thread.
  void BM_meshrenderers_Skin100x5000PNT4(benchmark::State& state)
  {
    const int threads = int(state.range(0));
    SkinWorkload& w = Workload();
    if (threads > 1)
      CreateJobScheduler(threads - 1);
    NullGfxDevice device;
    for (auto _ : state)
    {
      device.BeginSkinning(kRenderers);
      for (int r = 0; r < kRenderers; ++r)
      {
        SkinMeshInfo info = w.Info(r);
        device.QueueSkinningJob(info, nullptr);
      }
      device.EndSkinning();
      benchmark::DoNotOptimize(w.outputs[0].data());
    }
    if (threads > 1)
      DestroyJobScheduler();
    const double vertices = double(kRenderers) * kVertices;
    state.counters["vertices_per_s"] = benchmark::Counter(vertices, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_s"] = benchmark::Counter(vertices * kStride, benchmark::Counter::kIsIterationInvariantRate);
  }
  BENCHMARK(BM_meshrenderers_Skin100x5000PNT4)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

  // The peer: the same output bytes copied, one thread.
  void BM_meshrenderers_MemcpySkinOutput(benchmark::State& state)
  {
    SkinWorkload& w = Workload();
    for (auto _ : state)
    {
      for (int r = 0; r < kRenderers; ++r)
        std::memcpy(w.outputs[size_t(r)].data(), w.source.data(), w.source.size());
      benchmark::DoNotOptimize(w.outputs[0].data());
    }
    state.counters["bytes_per_s"] =
      benchmark::Counter(double(kRenderers) * kVertices * kStride, benchmark::Counter::kIsIterationInvariantRate);
  }
  BENCHMARK(BM_meshrenderers_MemcpySkinOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

  // A grid as a triangle soup, every triangle with its own three corners (an interior
  // position appears six times), cut to the 65,535 corners 16-bit indices reach.
  struct Soup
  {
    std::vector<Vector3f> corners;
    std::vector<uint16_t> indices;
    Soup()
    {
      constexpr int side = 150;
      for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
        {
          const Vector3f a(float(x), 0, float(y)), b(float(x + 1), 0, float(y)), c(float(x), 0, float(y + 1)),
            d(float(x + 1), 0, float(y + 1));
          for (const Vector3f& p : {a, c, b, b, c, d})
            corners.push_back(p);
        }
      corners.resize(65535);   // 16-bit indices
      for (size_t i = 0; i < corners.size() / 3 * 3; ++i)
        indices.push_back(uint16_t(i));
    }
  };

  Soup& TheSoup()
  {
    static Soup s;
    return s;
  }

  void BM_meshrenderers_WeldVertices(benchmark::State& state)
  {
    Soup& s = TheSoup();
    Vector3fArray positions(kMemDynamicArray);
    UInt16Array indices(kMemDynamicArray), remap(kMemDynamicArray);
    size_t unique = 0;
    for (auto _ : state)
    {
      positions.assign(s.corners.begin(), s.corners.end());
      indices.assign(s.indices.begin(), s.indices.end());
      WeldVertices(positions, indices, remap);
      unique = positions.size();
      benchmark::DoNotOptimize(remap.data());
    }
    state.counters["unique"] = double(unique);
  }
  BENCHMARK(BM_meshrenderers_WeldVertices)->Unit(benchmark::kMicrosecond);

  void BM_meshrenderers_MeshoptVertexRemap(benchmark::State& state)
  {
    Soup& s = TheSoup();
    std::vector<unsigned int> remap(s.corners.size());
    std::vector<unsigned int> indices(s.indices.begin(), s.indices.end());
    std::vector<Vector3f> positions;
    std::vector<unsigned int> rewritten(indices.size());
    size_t unique = 0;
    for (auto _ : state)
    {
      // The same work as the weld: the remap, then the compacted positions and indices.
      unique = meshopt_generateVertexRemap(remap.data(), indices.data(), indices.size(), s.corners.data(), s.corners.size(),
                                           sizeof(Vector3f));
      positions.resize(unique);
      meshopt_remapVertexBuffer(positions.data(), s.corners.data(), s.corners.size(), sizeof(Vector3f), remap.data());
      meshopt_remapIndexBuffer(rewritten.data(), indices.data(), indices.size(), remap.data());
      benchmark::DoNotOptimize(rewritten.data());
    }
    state.counters["unique"] = double(unique);
  }
  BENCHMARK(BM_meshrenderers_MeshoptVertexRemap)->Unit(benchmark::kMicrosecond);
}

// Skinning a frame's renderers through the device's jobs beside a memcpy of the same
// output, vertex welding beside meshoptimizer's remap, and dynamic batching of small
// cubes beside the same cubes drawn singly and copied by hand, in the same run.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "bench/BenchClassSetup.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullVBO.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Geometry/VertexWelding.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
  // One frame is 100 x 5000 = 500,000 vertices, or 30,000,000 bytes of output at 60 bytes each.
  constexpr int kRenderers = 100;
  constexpr int kVertices = 5000;
  // The sizes are 12 + 12 + 4 + 8 + 8 + 16, which puts the normal at 12, colour at 24, uv at 28,
  // uv2 at 36 and the tangent at 44. The offsets in Info depend on this order.
  constexpr int kStride = 60;   // position, normal, colour, uv, uv2, tangent
  constexpr int kBones = 30;

  // All renderers share one source, one set of influences and one pose, but each has its own
  // output buffer, so no two skinning jobs are given the same memory to write.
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
      // Every four bytes get a float between -1 and 1, the colour included; its value doesn't
      // matter because it lies in the range that Info marks for copying.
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
          // Four weights of 0.25 add up to 1. The bones are drawn independently, so a vertex may
          // name the same bone twice.
          b.weight[k] = 0.25f;
          b.boneIndex[k] = bone(rng);
        }
        skin.push_back(b);
      }
      for (int b = 0; b < kBones; ++b)
      {
        Matrix4x4f m;
        // The quaternion is (0, sin 22.5°, 0, cos 22.5°), a unit rotation of 45 degrees about y.
        // With scale 1 the pose is rigid.
        m.MakeTRS(Vector3f(unit(rng), unit(rng), unit(rng)), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f), Vector3f(1, 1, 1));
        pose.push_back(m);
      }
      outputs.assign(kRenderers, std::vector<uint8_t>(source.size()));
    }

    // Describes one renderer's job. The struct points straight into the workload's vectors, so
    // these must not be resized while a job may still use it.
    SkinMeshInfo Info(int renderer)
    {
      SkinMeshInfo info;
      info.bonesPerVertex = 4;
      info.compactSkin = skin.data();
      info.boneCount = kBones;
      info.inVertices = source.data();
      info.outVertices = outputs[size_t(renderer)].data();
      info.inStride = info.outStride = kStride;
      // Bytes 24 to 43, colour and both uvs (4 + 8 + 8 = 20), lie between the normal and the
      // tangent and are marked as one block to copy.
      info.copyOffset = 24;
      info.copySize = 20;
      info.normalOffset = 12;
      info.tangentOffset = 44;
      info.skinNormals = info.skinTangents = true;
      info.vertexCount = kVertices;
      // The matrices must be allocated before the copy, which writes into cachedPose. Each call
      // fills its own storage, so this cost recurs for every renderer in every frame.
      info.AllocateBoneMatrices(kBones);
      std::memcpy(static_cast<void*>(info.cachedPose), pose.data(), sizeof(Matrix4x4f) * kBones);
      return info;
    }
  };

  // Built on first use and shared by the skinning and memcpy benchmarks, so both write the same
  // output buffers. A run that selects neither never pays for it.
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
    // The thread counts hold only when this benchmark makes the scheduler itself.
    if (GetJobSchedulerInstance() != nullptr)
    {
      state.SkipWithError("a job scheduler runs already");
      return;
    }
    if (threads > 1)
      CreateJobScheduler(threads - 1);
    NullGfxDevice device;
    for (auto _ : state)
    {
      // The timed frame is the whole bracket: announcing the number of renderers, filling and
      // queueing one description per renderer, and EndSkinning. The outputs are touched only after
      // that last call.
      device.BeginSkinning(kRenderers);
      for (int r = 0; r < kRenderers; ++r)
      {
        SkinMeshInfo info = w.Info(r);
        device.QueueSkinningJob(info, nullptr);
      }
      device.EndSkinning();
      benchmark::DoNotOptimize(w.outputs[0].data());
    }
    // The scheduler has to go before the next thread count runs, since that run would find it at
    // the check above and skip itself.
    if (threads > 1)
      DestroyJobScheduler();
    const double vertices = double(kRenderers) * kVertices;
    // This counter kind multiplies by the iterations itself, so the value is for one frame:
    // 500,000 vertices in 5 ms show as 100M per second.
    state.counters["vertices_per_s"] = benchmark::Counter(vertices, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_s"] = benchmark::Counter(vertices * kStride, benchmark::Counter::kIsIterationInvariantRate);
  }
  // Wall time is used because work done on scheduler threads doesn't appear in the calling
  // thread's CPU time.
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
      // 150 vertices a side make 149 x 149 cells and 133,206 corners before the cut.
      constexpr int side = 150;
      for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
        {
          const Vector3f a(float(x), 0, float(y)), b(float(x + 1), 0, float(y)), c(float(x), 0, float(y + 1)),
            d(float(x + 1), 0, float(y + 1));
          // Coordinates are small whole numbers, which floats hold exactly, so corners at the same
          // place are bit for bit equal. meshoptimizer's remap compares raw bytes and needs that.
          for (const Vector3f& p : {a, c, b, b, c, d})
            corners.push_back(p);
        }
      corners.resize(65535);   // 16-bit indices
      // Corner i gets index i. Rounding down to a multiple of 3 keeps whole triangles only; 65,535
      // is 3 x 21,845, so nothing is lost and the highest index is 65,534.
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
      // WeldVertices changes the positions and indices in place, so both are refilled from the
      // soup in each pass. These copies are part of the measured time.
      positions.assign(s.corners.begin(), s.corners.end());
      indices.assign(s.indices.begin(), s.indices.end());
      WeldVertices(positions, indices, remap);
      // After the weld the array holds only the vertices that remain. The meshoptimizer benchmark
      // reports the same counter, so the two results can be checked against each other.
      unique = positions.size();
      benchmark::DoNotOptimize(remap.data());
    }
    state.counters["unique"] = double(unique);
  }
  BENCHMARK(BM_meshrenderers_WeldVertices)->Unit(benchmark::kMicrosecond);

  void BM_meshrenderers_MeshoptVertexRemap(benchmark::State& state)
  {
    Soup& s = TheSoup();
    // One remap entry per original corner. This and the widening of the indices to unsigned int
    // happen once, outside the timing.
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
      // The compacted size is known only once the remap exists, so the order of these calls is
      // fixed. From the second pass on the size is unchanged and nothing is reallocated.
      positions.resize(unique);
      meshopt_remapVertexBuffer(positions.data(), s.corners.data(), s.corners.size(), sizeof(Vector3f), remap.data());
      // The result goes to a separate array, leaving the original indices intact for the next
      // pass.
      meshopt_remapIndexBuffer(rewritten.data(), indices.data(), indices.size(), remap.data());
      benchmark::DoNotOptimize(rewritten.data());
    }
    state.counters["unique"] = double(unique);
  }
  BENCHMARK(BM_meshrenderers_MeshoptVertexRemap)->Unit(benchmark::kMicrosecond);
}

// Dynamic batching of 500 small cubes (24 vertices: position, normal, uv) through
// MeshRenderer::RenderMultiple onto the null device, beside the same cubes drawn one
// by one and the same vertices transformed into one buffer by hand.

namespace
{
  // The cubes stand in 20 rows of 25. At 24 vertices of 32 bytes each they make 384,000 bytes.
  constexpr int kCubes = 500;

  // A null device that counts draws from two sources in one number: direct draws through its
  // vertex buffers and finished batches. Everything is passed on to the base class.
  class DrawCountingDevice : public NullGfxDevice
  {
  public:
    class CountingVBO : public NullVBO
    {
    public:
      // The buffer keeps a reference to the device's counter, so the device must outlive every
      // buffer it creates.
      explicit CountingVBO(int& draws) : m_Draws(draws) {}
      void DrawVBO(const ChannelAssignments& c, uint32_t a, uint32_t b, GfxPrimitiveType t, uint32_t d, uint32_t e, uint32_t f, uint32_t g,
                   uint32_t h) override
      {
        ++m_Draws;
        NullVBO::DrawVBO(c, a, b, t, d, e, f, g, h);
      }

    private:
      int& m_Draws;
    };
    VBO* CreateVBO() override
    {
      // Every buffer made through this device is a counting one, so draws issued by the mesh code
      // are seen without any change there. It is registered with the device before the caller gets
      // it.
      VBO* vbo = new CountingVBO(draws);
      RegisterVBO(*vbo);
      return vbo;
    }
    int EndBatch(int transformType, uint32_t drawArgument) override
    {
      // A batch counts as one draw however many cubes went into it.
      ++draws;
      return NullGfxDevice::EndBatch(transformType, drawArgument);
    }
    int draws = 0;
  };

  // Sets up the whole scene and swaps the global device and build settings for its own until it is
  // destroyed. The device is the first member, so it is destroyed last, after the destructor body
  // has deleted the objects that may hold its buffers.
  struct CubeRow
  {
    DrawCountingDevice device;
    GfxDevice* previous;
    BuildSettings* build;
    Mesh* cube;
    std::vector<MeshRenderer*> renderers;
    std::vector<DrawBatchItem> items;
    ChannelAssignments channels;

    CubeRow()
    {
      EnsureBenchClassesRegistered();
      // The current device must be saved before it is replaced, or the destructor couldn't restore
      // it.
      previous = GetGfxDevicePointer();
      SetGfxDevice(&device);
      build = static_cast<BuildSettings*>(CreateObjectOfClass(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
      // The flag is set before the object goes into the manager slot, where other code looks it
      // up.
      build->SetEnableDynamicBatching(true);
      SetManagerInSlot(kBuildSettingsManager, build);
      cube = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
      cube->Reset();
      std::vector<Vector3f> v, n;
      std::vector<Vector2f> uv;
      std::vector<uint32_t> t;
      for (int face = 0; face < 6; ++face)
      {
        // Faces 0 to 5 are the pairs -x, +x, -y, +y, -z, +z. Each has four vertices of its own
        // because neighbouring faces need different normals: 6 x 4 = 24.
        const int axis = face / 2;
        const float side = face % 2 ? 1.0f : -1.0f;
        for (int corner = 0; corner < 4; ++corner)
        {
          float p[3];
          p[axis] = side;
          // The two low bits of corner choose the sign on the other two axes. Face 3, corner 1 has
          // axis 1 and side +1, so p[1] = 1, p[2] = 1, p[0] = -1, the point (-1, 1, 1).
          p[(axis + 1) % 3] = corner & 1 ? 1.0f : -1.0f;
          p[(axis + 2) % 3] = corner & 2 ? 1.0f : -1.0f;
          v.push_back(Vector3f(p[0], p[1], p[2]));
          float nn[3] = {0, 0, 0};
          nn[axis] = side;
          n.push_back(Vector3f(nn[0], nn[1], nn[2]));
          uv.push_back(Vector2f(float(corner & 1), float(corner >> 1)));
        }
        const uint32_t b = uint32_t(face * 4);
        // Both triangles share the diagonal from corner 0 to corner 3. Face 1 starts at b = 4 and
        // gives 4, 5, 7 and 4, 7, 6.
        t.insert(t.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
      }
      cube->SetVertices(v.data(), 24);
      cube->SetNormals(n.data(), 24);
      cube->SetUv(0, uv.data(), 24);
      cube->SetTrianglesOrStrip(t.data(), 36, 0, false);
      cube->Awake(kAwakeInstantiateOrCreate);
      for (int i = 0; i < kCubes; ++i)
      {
        MeshRenderer* r = static_cast<MeshRenderer*>(CreateObjectOfClass(ClassID::MeshRenderer, 0, kMemBaseObject, kCreateObjectDefault));
        r->SetSharedMesh(PPtr<Mesh>(cube));
        renderers.push_back(r);
        DrawBatchItem item;
        // Cube 30 lands at (5, 1, 0). The matrix is a pure translation, which is what allows
        // kNoScaleTransform below.
        item.matrix.MakeTranslation(Vector3f(float(i % 25), float(i / 25), 0.0f));
        item.renderer = r;
        item.subsetIndex = 0;
        item.transformType = kNoScaleTransform;
        items.push_back(item);
      }
      // The mask names just the three channels the cube was given: position, normal and the first
      // uv.
      channels.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
      channels.texCoordSources[0] = 3;
    }
    ~CubeRow()
    {
      // Users go before what they use: the renderers before their shared mesh, and the manager
      // slot is emptied before the settings it pointed to are deleted. The old device returns
      // last, so the deletions still run with this one installed.
      for (MeshRenderer* r : renderers)
        DeleteObjectInternal(r);
      DeleteObjectInternal(cube);
      SetManagerInSlot(kBuildSettingsManager, nullptr);
      DeleteObjectInternal(build);
      SetGfxDevice(previous);
    }
  };

  void BM_meshrenderers_DynamicBatch500Cubes(benchmark::State& state)
  {
    CubeRow row;
    const bool batched = state.range(0) != 0;
    for (auto _ : state)
    {
      // Cleared in each pass, so the reported number is the draws of one frame and not a sum over
      // all iterations.
      row.device.draws = 0;
      if (batched)
        MeshRenderer::RenderMultiple(row.items.data(), kCubes, row.channels);
      else
        for (const DrawBatchItem& item : row.items)
        {
          // Render takes only a subset and the channels, so the cube's matrix has to be set on the
          // device before each call.
          row.device.SetWorldMatrixAndType(item.matrix, item.transformType);
          item.renderer->Render(0, row.channels);
        }
    }
    state.counters["draw_calls"] = double(row.device.draws);
    // 500 x 24 x 32 bytes, the same figure as in the hand copy and flat copy below, so the three
    // rates share one scale.
    state.counters["bytes_per_s"] = benchmark::Counter(double(kCubes) * 24 * 32, benchmark::Counter::kIsIterationInvariantRate);
  }
  BENCHMARK(BM_meshrenderers_DynamicBatch500Cubes)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

  // The peer: the same 500 cubes transformed and copied into one buffer by hand.
  void BM_meshrenderers_HandCopy500Cubes(benchmark::State& state)
  {
    CubeRow row;
    // Source and index pointers refer to data obtained from the cube's mesh, so row must stay
    // alive and the mesh unchanged during the loop.
    const uint8_t* source = row.cube->GetVertexData().GetDataPtr();
    const size_t stride = size_t(row.cube->GetVertexData().GetVertexSize());
    std::vector<float> out(size_t(kCubes) * 24 * 8);
    std::vector<uint16_t> indices(size_t(kCubes) * 36);
    IndexUploadData upload;
    row.cube->GetIndexUploadData(upload);
    const uint16_t* cubeIndices = static_cast<const uint16_t*>(upload.indices);
    for (auto _ : state)
    {
      float* o = out.data();
      uint16_t* oi = indices.data();
      for (int c = 0; c < kCubes; ++c)
      {
        const Matrix4x4f& m = row.items[size_t(c)].matrix;
        // Each cube's indices are shifted past the vertices of the cubes before it: index 5 of
        // cube 2 becomes 53. The largest is 499 x 24 + 23 = 11,999, well within 16 bits.
        for (int k = 0; k < 36; ++k)
          *oi++ = uint16_t(cubeIndices[k] + c * 24);
        for (int v = 0; v < 24; ++v, o += 8)
        {
          float in[8];
          // Takes the first 32 bytes of a vertex as position, normal and uv, so those channels
          // must come first, packed in this order. The step uses the mesh's own stride.
          std::memcpy(in, source + size_t(v) * stride, sizeof(in));
          const Vector3f p = m.MultiplyPoint3(Vector3f(in[0], in[1], in[2]));
          // A point moves with the cube's translation but a direction must not, hence a different
          // call for the normal. The uv passes through unchanged.
          const Vector3f n = m.MultiplyVector3(Vector3f(in[3], in[4], in[5]));
          o[0] = p.x; o[1] = p.y; o[2] = p.z; o[3] = n.x; o[4] = n.y; o[5] = n.z; o[6] = in[6]; o[7] = in[7];
        }
      }
      benchmark::DoNotOptimize(out.data());
      benchmark::DoNotOptimize(indices.data());
    }
    state.counters["bytes_per_s"] = benchmark::Counter(double(kCubes) * 24 * 32, benchmark::Counter::kIsIterationInvariantRate);
  }
  BENCHMARK(BM_meshrenderers_HandCopy500Cubes)->Unit(benchmark::kMicrosecond);

  // The same bytes copied flat.
  void BM_meshrenderers_Memcpy500Cubes(benchmark::State& state)
  {
    // 384,000 bytes, the vertex output of the hand copy without its transforms or its indices.
    std::vector<uint8_t> from(size_t(kCubes) * 24 * 32, 1), to(from.size());
    for (auto _ : state)
    {
      std::memcpy(to.data(), from.data(), from.size());
      benchmark::DoNotOptimize(to.data());
    }
    state.counters["bytes_per_s"] = benchmark::Counter(double(from.size()), benchmark::Counter::kIsIterationInvariantRate);
  }
  BENCHMARK(BM_meshrenderers_Memcpy500Cubes)->Unit(benchmark::kMicrosecond);
}

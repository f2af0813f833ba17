// The culling scene's pass over 100k registered renderers beside the flat batch
// frustum test over the same boxes, and a camera's culling of 10k visible
// renderers (the visible records filled with their placement) beside a memcpy of
// the same record bytes.
#include <benchmark/benchmark.h>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Geometry/Intersection.h"
#include "bench/BenchClassSetup.h"

namespace
{
  void EnsureRegistry()
  {
    EnsureBenchClassesRegistered();
  }

  class BenchRenderer : public BaseRenderer
  {
  public:
    BenchRenderer() : BaseRenderer(kRendererMesh) { m_TransformDirty = m_BoundsDirty = false; }
    void Render(int, const ChannelAssignments&) override {}
    void BecameVisible() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
  };

  // Boxes spread over a 200-unit cube; a camera at its centre looking down +z with
  // a 60 degree view, so about a sixth of them are in front.
  struct CullingSetup
  {
    explicit CullingSetup(int count) : renderers(size_t(count)), boxes(size_t(count))
    {
      EnsureRegistry();
      std::mt19937 random(3);
      std::uniform_real_distribution<float> position(-100.0f, 100.0f), size(0.1f, 2.0f);
      for (AABB& box : boxes)
        box = AABB(Vector3f(position(random), position(random), position(random)), Vector3f(size(random), size(random), size(random)));
      Matrix4x4f projection, flip, clip;
      projection.MakePerspective(60.0f, 1.5f, 0.3f, 150.0f);
      flip.MakeScale(Vector3f(1, 1, -1));
      clip = projection * flip;
      ExtractPlanesFromMatrix(clip, planes);
      for (int i = 0; i < 6; ++i)
        parameters.cullingPlanes[i] = planes[i];
      parameters.cullingPlaneCount = 6;
      parameters.cullingMask = ~(1u << 7);
      parameters.layerCull = kLayerCullPlanar;
      for (float& d : parameters.layerFarCullDistances)
        d = 150.0f;
      parameters.layerFarCullDistances[3] = 60.0f;
    }

    Scene* MakeScene()
    {
      Scene* scene = static_cast<Scene*>(CreateObjectOfClass(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
      for (size_t i = 0; i < boxes.size(); ++i)
      {
        SceneHandle h = scene->AddNode(&renderers[i], int(i % 8), boxes[i]);
        // Every tenth renderer is in a LOD group's level (none selected: the group
        // records are not made here, so those nodes are dropped by the LOD test).
        if (i % 10 == 0)
        {
          scene->GetNode(h).lodGroupIndex = 0;
          scene->GetNode(h).lodMask = 1;
        }
      }
      return scene;
    }

    std::vector<BenchRenderer> renderers;
    std::vector<AABB> boxes;
    Plane planes[6];
    CullingParameters parameters;
  };

  int g_Accepted = 0;
  bool Accept(void*, SceneNode&, const AABB&)
  {
    ++g_Accepted;
    return true;
  }

  void ReleaseScene(Scene* scene)
  {
    while (scene->GetNodeCount() > 0)
      scene->RemoveRenderer(scene->GetNodeCount() - 1);
    DeleteObject(scene);
  }

  void BM_camera_CullScene100k_Engine(benchmark::State& state)
  {
    CullingSetup setup(100000);
    Scene* scene = setup.MakeScene();
    for (auto _ : state)
    {
      g_Accepted = 0;
      scene->CullScene(setup.parameters, &Accept, nullptr, nullptr);
      benchmark::DoNotOptimize(g_Accepted);
    }
    ReleaseScene(scene);
  }
  BENCHMARK(BM_camera_CullScene100k_Engine);

  void BM_camera_CullScene100k_FlatSoA(benchmark::State& state)
  {
    CullingSetup setup(100000);
    std::vector<uint8_t> visible(setup.boxes.size());
    for (auto _ : state)
    {
      TestAABBsAgainstFrustum(setup.boxes.data(), int(setup.boxes.size()), setup.planes, visible.data());
      benchmark::DoNotOptimize(visible.data());
      benchmark::ClobberMemory();
    }
  }
  BENCHMARK(BM_camera_CullScene100k_FlatSoA);

  // 10k renderers all in view: the camera's pass fills 10k records.
  void BM_camera_VisibleNodes10k_Engine(benchmark::State& state)
  {
    EnsureRegistry();
    std::vector<BenchRenderer> renderers(10000);
    Scene* scene = static_cast<Scene*>(CreateObjectOfClass(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
    Object* previous = GetManagerBySlot(kSceneManager);
    SetManagerInSlot(kSceneManager, scene);
    for (size_t i = 0; i < renderers.size(); ++i)
      scene->AddNode(&renderers[i], 0, AABB(Vector3f(float(i % 100), float(i / 100), 10.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    CullingParameters parameters;
    parameters.cullingPlanes[0] = Plane(Vector3f(0, 0, 1), 0.0f);
    parameters.cullingPlaneCount = 1;
    parameters.cullingMask = ~0u;
    Culler culler;
    VisibleNodes nodes(kMemDynamicArray);
    for (auto _ : state)
    {
      nodes.clear();
      culler.Cull(parameters, nullptr, nodes);
      benchmark::DoNotOptimize(nodes.data());
      benchmark::ClobberMemory();
    }
    culler.Flush();
    SetManagerInSlot(kSceneManager, previous);
    ReleaseScene(scene);
  }
  BENCHMARK(BM_camera_VisibleNodes10k_Engine);

  // The pass's last step alone: 10k records take their renderer's placement.
  void BM_camera_VisibleNodeCopy10k_Engine(benchmark::State& state)
  {
    EnsureRegistry();
    std::vector<BenchRenderer> renderers(10000);
    VisibleNodes nodes(kMemDynamicArray);
    for (BenchRenderer& renderer : renderers)
      nodes.emplace_back()->renderer = &renderer;
    for (auto _ : state)
    {
      CopyVisiblePlacements(nodes);
      benchmark::DoNotOptimize(nodes.data());
      benchmark::ClobberMemory();
    }
  }
  BENCHMARK(BM_camera_VisibleNodeCopy10k_Engine);

  void BM_camera_VisibleNodes10k_Memcpy(benchmark::State& state)
  {
    std::vector<VisibleNode> source(10000), target(10000);
    for (auto _ : state)
    {
      std::memcpy(target.data(), source.data(), source.size() * sizeof(VisibleNode));
      benchmark::DoNotOptimize(target.data());
      benchmark::ClobberMemory();
    }
  }
  BENCHMARK(BM_camera_VisibleNodes10k_Memcpy);
}

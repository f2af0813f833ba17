// The camera's render loop: the forward loop over 10k visible renderers of one
// material on the null device (entries, per-object light blocks, the pass sort, the
// draws) beside the bare walk that calls each renderer's draw once, and the forward
// pass sort beside std::sort of 64-bit keys over the same count.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/BenchClassSetup.h"
#include "bench/QuietStdout.h"

namespace
{
void EnsureRegistry()
{
  EnsureBenchClassesRegistered();
}

// Counts calls of BenchRenderer::Render. Both loops reset it at the start of an iteration, so
// afterwards it holds the draws of the last iteration, not a total.
int g_Draws = 0;

// A renderer whose draw is one increment, so the time measured belongs to the loop around it and
// not to drawing.
class BenchRenderer : public BaseRenderer
{
public:
  explicit BenchRenderer(Material* material) : BaseRenderer(kRendererMesh), m_Material(material) {}
  void Render(int, const ChannelAssignments&) override { ++g_Draws; }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(m_Material); }

private:
  // Not owned. LoopSetup destroys the renderers before it deletes the material they share.
  Material* m_Material;
};

// Installs a null device with one material, one camera and count visible nodes, and undoes it all
// in the destructor. The global device pointers are saved before they are replaced, so the order
// inside the constructor matters.
struct LoopSetup
{
  explicit LoopSetup(int count)
  {
    QuietStdout quiet;   // the device's summary would land among the results
    device = std::make_unique<NullGfxDevice>();
    EnsureRegistry();
    previous = GetGfxDevicePointer();
    previousReal = GetRealGfxDevicePointer();
    FillNullGraphicsCaps();
    // Set after the fill, so that these two flags hold whatever the fill wrote, and before the
    // shader system starts.
    gGraphicsCaps.hasVertexPrograms = gGraphicsCaps.hasFragmentPrograms = true;
    SetGfxDevice(device.get());
    SetRealGfxDevice(device.get());
    InitializeShaderSystem();
    CreateDefaultShader();
    material = Material::CreateWithShaderText(
      EngineString("Shader \"Bench/Vertex\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } Lighting On Material { Diffuse (1, 1, 1, 1) } } } }"),
      0);
    camera = static_cast<Camera*>(CreateObjectOfClass(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
    // A fixed seed gives the same scene on every run of the same build, which keeps results
    // comparable.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> position(-50.0f, 50.0f);
    // The nodes below keep raw pointers to these renderers. Each one is a separate heap object, so
    // growth of the vector does not move it.
    for (int i = 0; i < count; ++i)
      renderers.emplace_back(new BenchRenderer(material));
    for (int i = 0; i < count; ++i)
    {
      VisibleNode node{};
      node.transformInfo.worldMatrix = Matrix4x4f::Identity();
      // x and y fall between -50 and 50. z is 60 plus such a value, so it runs from 10 to 110 and
      // stays positive.
      node.transformInfo.worldMatrix.SetPosition(Vector3f(position(random), position(random), 60.0f + position(random)));
      // The matrix is a pure translation, so the world box is the local box moved to the node's
      // position with the same extents. A rotation or scale here would need a different box and a
      // different invScale.
      node.transformInfo.worldAABB = AABB(node.transformInfo.worldMatrix.GetPosition(), Vector3f(0.5f, 0.5f, 0.5f));
      node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
      node.transformInfo.invScale = 1.0f;
      node.renderer = renderers[size_t(i)].get();
      node.lodFade = 0.999f;
      visible.push_back(node);
    }
  }
  ~LoopSetup()
  {
    // Renderers go first because they point at the material. The shader is read from the material
    // before that is deleted, as there is no other pointer to it here.
    renderers.clear();
    DeleteObject(camera);
    Shader* shader = material->GetShader();
    DeleteObject(material);
    DeleteObject(shader);
    CleanupShaderSystem();
    SetGfxDevice(previous);
    SetRealGfxDevice(previousReal);
  }

  // Members are destroyed after the destructor's body, so the device is still alive while the body
  // cleans up and puts the old pointers back.
  std::unique_ptr<NullGfxDevice> device;
  GfxDevice* previous = nullptr;
  GfxDevice* previousReal = nullptr;
  Material* material = nullptr;
  Camera* camera = nullptr;
  std::vector<std::unique_ptr<BenchRenderer> > renderers;
  VisibleNodes visible = VisibleNodes(kMemDynamicArray);
};

void BM_RenderLoop_Forward10kOnTheNullDevice(benchmark::State& state)
{
  LoopSetup setup(10000);
  CameraRenderLoop& loop = setup.camera->GetRenderLoop();
  for (auto _ : state)
  {
    g_Draws = 0;
    loop.Run(1, setup.visible, true);
    benchmark::DoNotOptimize(g_Draws);
  }
  state.counters["draws"] = g_Draws;
  // An inverted rate gives time per object in seconds. If an iteration took 1 ms, the value would
  // be 0.001 / 10000 = 1e-7, which the library prints as 100n.
  state.counters["per_object_ns"] = benchmark::Counter(10000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderLoop_Forward10kOnTheNullDevice)->Unit(benchmark::kMicrosecond);

void BM_RenderLoop_BareDrawWalk10k(benchmark::State& state)
{
  LoopSetup setup(10000);
  const ChannelAssignments channels;
  // Fetched after LoopSetup has installed its device, so this is the null device.
  GfxDevice& device = GetGfxDevice();
  for (auto _ : state)
  {
    g_Draws = 0;
    for (const VisibleNode& node : setup.visible)
    {
      // Setting the matrix is kept in the walk, so the baseline still pays one device call for
      // each object besides the virtual Render.
      device.SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
      node.renderer->Render(0, channels);
    }
    benchmark::DoNotOptimize(g_Draws);
  }
}
BENCHMARK(BM_RenderLoop_BareDrawWalk10k)->Unit(benchmark::kMicrosecond);

// Builds the input for both sorts in one pass, so that the 64-bit keys carry the same queues as
// the entries.
struct SortSetup
{
  explicit SortSetup(int count)
  {
    std::mt19937 random(9);
    std::uniform_real_distribution<float> distance(-1000.0f, 0.0f);
    std::uniform_int_distribution<int> queue(0, 3);
    for (int i = 0; i < count; ++i)
    {
      // The queue is one of 2000, 2050, 2100 and 2150, so with 10,000 entries many share a queue
      // and the sort has to look beyond it.
      entries.push_back(RenderQueueEntry{nullptr, int16_t(2000 + 50 * queue(random)), 0, 0, 0, distance(random), 0, nullptr, nullptr});
      // Pass i carries the index of entry i, so the entries must keep their order while passes are
      // sorted.
      passes.push_back(RenderPassEntry{i, kForwardFirstPass});
      // The queue fills the top 16 bits and therefore decides first. Queue 2050 is 0x0802, giving
      // 0x08020000 followed by 32 random bits. The generator yields 32 bits, so bits 32 to 47 stay
      // zero despite the 48-bit mask.
      keys.push_back((uint64_t(uint16_t(entries.back().queue)) << 48) | (uint64_t(random()) & 0xFFFFFFFFFFFFull));
    }
  }
  std::vector<RenderQueueEntry> entries;
  std::vector<RenderPassEntry> passes;
  std::vector<uint64_t> keys;
};

void BM_RenderLoop_ForwardPassSort10k(benchmark::State& state)
{
  SortSetup setup(10000);
  for (auto _ : state)
  {
    // Sorting works in place, so each iteration needs a fresh unsorted copy; otherwise all but the
    // first would sort sorted data. The copy is part of the measured time.
    std::vector<RenderPassEntry> passes = setup.passes;
    SortForwardPasses(passes, setup.entries, true);
    benchmark::DoNotOptimize(passes.data());
  }
}
BENCHMARK(BM_RenderLoop_ForwardPassSort10k)->Unit(benchmark::kMicrosecond);

void BM_RenderLoop_StdSort64BitKeys10k(benchmark::State& state)
{
  SortSetup setup(10000);
  for (auto _ : state)
  {
    // Copied inside the timing like the passes above, so both results include a copy of 10,000
    // elements.
    std::vector<uint64_t> keys = setup.keys;
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_RenderLoop_StdSort64BitKeys10k)->Unit(benchmark::kMicrosecond);
}

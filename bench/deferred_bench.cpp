// Deferred lighting of 16 point lights beside the forward loop's additive passes for
// the same lights: a ground of 64 tiles under a 4x4 grid of point lights, drawn into a
// 256x256 render texture on EGL by the camera's render loop on the deferred path (base
// pass, depth pass, one stencilled shape or quad per light, final pass) and on the
// forward path (a base pass and one additive pass per light touching a tile), each
// frame finished on the device so the rasteriser's work counts.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/LightPrePass.h"
#include "Runtime/Camera/RenderLoops/LightPrePassShaders.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "bench/LitSceneBench.h"
#include "tests/Camera/RenderLoops/DeferredOrangeSurface.h"

namespace
{
constexpr int kSize = 256;
constexpr int kTiles = 8;

// A 2x2 tile of the ground, facing up, drawn in immediate mode.
class TileRenderer : public BaseRenderer
{
public:
  explicit TileRenderer(Material* material) : BaseRenderer(kRendererMesh), m_Material(material) {}
  void Render(int, const ChannelAssignments&) override
  {
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateNormal(0, 1, 0);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corners)
      device.ImmediateVertex(c[0], 0, c[1]);
    device.ImmediateEnd();
  }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(m_Material); }

private:
  Material* m_Material;
};

struct LightsScene : LitSceneBench
{
  LightsScene() : LitSceneBench(kDeferredOrangeSurface.c_str(), kSize)
  {
    if (!Ready())
      return;
    mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInSlot(kScriptMapperManager, mapper);
    lighting = static_cast<Shader*>(CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    lighting->AssignScriptText(EngineString(GetPrePassBuiltinShaderText("Internal-PrePassLighting.shader")));
    lighting->Awake(kAwakeInstantiateOrCreate);
    mapper->AddShader(lighting->GetInstanceID(), EngineString("Hidden/Internal-PrePassLighting"));
    quality->SetPixelLightCount(16);

    AddCamera(Vector3f(0, 10, -10), Vector3f(45, 0, 0));
    for (int i = 0; i < 16; ++i)
    {
      GameObject* go = AddObject(Vector3f(-6.0f + 4.0f * float(i % 4), 1.0f, -6.0f + 4.0f * float(i / 4)), Vector3f(0, 0, 0));
      Light* light = AddBenchComponent<Light>(*go);
      light->SetType(kLightPoint);
      light->SetRange(4.0f);
      light->SetIntensity(0.4f);
      light->SetColor(ColorRGBAf(i % 3 == 0 ? 1.0f : 0.5f, i % 3 == 1 ? 1.0f : 0.5f, i % 3 == 2 ? 1.0f : 0.5f, 1));
      go->Activate();
    }
    for (int z = 0; z < kTiles; ++z)
      for (int x = 0; x < kTiles; ++x)
      {
        renderers.emplace_back(new TileRenderer(material));
        VisibleNode node{};
        const Vector3f centre(-7.0f + 2.0f * float(x), 0.0f, -7.0f + 2.0f * float(z));
        node.transformInfo.worldMatrix = Matrix4x4f::Identity();
        node.transformInfo.worldMatrix.SetPosition(centre);
        node.transformInfo.worldAABB = AABB(centre, Vector3f(1, 0.01f, 1));
        node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 0.01f, 1));
        node.transformInfo.invScale = 1.0f;
        node.renderer = renderers.back().get();
        node.lodFade = 0.999f;
        visible.push_back(node);
      }
  }
  ~LightsScene()
  {
    if (!Ready())
      return;
    renderers.clear();
    SetManagerInSlot(kScriptMapperManager, nullptr);
    DeleteObject(mapper);
    DeleteObject(lighting);
  }

  void Frame(int path)
  {
    camera->SetRenderingPath(path);
    BeginFrame();
    camera->GetRenderLoop().Run(camera->GetRenderingPath(), visible, true);
    camera->GetRenderLoop().ReleaseTemporaryTextures();
    GetGfxDevice().FinishRendering();
  }

  ScriptMapper* mapper = nullptr;
  Shader* lighting = nullptr;
  std::vector<std::unique_ptr<TileRenderer> > renderers;
  VisibleNodes visible = VisibleNodes(kMemDynamicArray);
};

void RunPath(benchmark::State& state, int path)
{
  LightsScene scene;
  if (!scene.Ready())
  {
    state.SkipWithError("no EGL device");
    return;
  }
  scene.Frame(path);
  if (scene.camera->GetRenderingPath() != path)
  {
    state.SkipWithError("the device cannot run this path");
    return;
  }
  const BenchThreadClock clock;
  for (auto _ : state)
    scene.Frame(path);
  clock.Report(state);
  if (path == 2)
    if (const LightPrePassLoop* loop = scene.camera->GetRenderLoop().GetLightPrePass())
    {
      state.counters["lights"] = loop->GetStats().lightsDrawn;
      state.counters["spheres"] = loop->GetStats().spheres;
    }
}

void BM_DeferredLighting_16PointLights(benchmark::State& state)
{
  RunPath(state, 2);
}
BENCHMARK(BM_DeferredLighting_16PointLights)->Unit(benchmark::kMillisecond);

void BM_DeferredLighting_Forward16PointLights(benchmark::State& state)
{
  RunPath(state, 1);
}
BENCHMARK(BM_DeferredLighting_Forward16PointLights)->Unit(benchmark::kMillisecond);
}

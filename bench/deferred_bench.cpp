// Deferred lighting of 16 point lights beside the forward loop's additive passes for
// the same lights: a ground of 64 tiles under a 4x4 grid of point lights, drawn into a
// 256x256 render texture on EGL by the camera's render loop on the deferred path (base
// pass, depth pass, one stencilled shape or quad per light, final pass) and on the
// forward path (a base pass and one additive pass per light touching a tile), each
// frame finished on the device so the rasteriser's work counts.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightPrePass.h"
#include "Runtime/Camera/LightPrePassShaders.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "bench/LitSceneBench.h"

namespace
{
constexpr int kSize = 256;
constexpr int kTiles = 8;

const char* const kSurface = R"(Shader "Test/DeferredOrange" {
  SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 zentu_SHAr; uniform vec4 zentu_SHAg; uniform vec4 zentu_SHAb;
varying vec3 normal;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
void main() {
  vec3 n = normalize(normal);
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(zentu_SHAr, n1), dot(zentu_SHAg, n1), dot(zentu_SHAb, n1));
  vec3 light = _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) + sh;
  gl_FragColor = vec4(vec3(1.0, 0.55, 0.2) * light * 0.5, 1.0);
}
#endif
" } } }
    Pass { Tags { "LightMode" = "ForwardAdd" } ZWrite Off Blend One One
      Program "vp" { SubProgram "opengl " { "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform sampler2D _LightTexture0;
varying vec3 normal;
varying vec3 world;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; world = (_Object2World * gl_Vertex).xyz; }
#endif
#ifdef FRAGMENT
void main() {
  vec3 n = normalize(normal);
  vec3 l = normalize(_WorldSpaceLightPos0.xyz - world);
  vec3 c = (_LightMatrix0 * vec4(world, 1.0)).xyz;
  float atten = texture2D(_LightTexture0, vec2(dot(c, c), 0.5)).a;
  gl_FragColor = vec4(vec3(1.0, 0.55, 0.2) * _LightColor0.rgb * max(0.0, dot(n, l)) * atten * 0.5, 1.0);
}
#endif
" } } }
    Pass { Tags { "LightMode" = "PrePassBase" }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#version 120
uniform mat4 _Object2World;
varying vec3 normal;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(normalize(normal) * 0.5 + 0.5, 0.0); }
#endif
" } } }
    Pass { Tags { "LightMode" = "PrePassFinal" } ZWrite Off
      Program "vp" { SubProgram "opengl " { "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform sampler2D _LightBuffer;
uniform vec4 zentu_SHAr; uniform vec4 zentu_SHAg; uniform vec4 zentu_SHAb;
varying vec3 normal;
varying vec4 screen;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; screen = gl_Position; normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
void main() {
  vec3 n = normalize(normal);
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(zentu_SHAr, n1), dot(zentu_SHAg, n1), dot(zentu_SHAb, n1));
  vec3 light = -log2(texture2D(_LightBuffer, screen.xy / screen.w * 0.5 + 0.5).rgb) + sh;
  gl_FragColor = vec4(vec3(1.0, 0.55, 0.2) * light * 0.5, 1.0);
}
#endif
" } } }
  }
})";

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
  LightsScene() : LitSceneBench(kSurface, kSize)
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

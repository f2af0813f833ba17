// The light pre-pass on the OpenGL device: the lit cube of the forward loop drawn by
// the deferred path gives the same pixels (with the main light's shadow too), lights are
// drawn as quads or shapes by their distance, and an object without pre-pass passes is
// drawn forward.
#include <gtest/gtest.h>
#include <string>
#include "Camera/RenderLoops/DeferredOrangeSurface.h"
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/Camera/ImageEffects/CameraBuiltinShaders.h"
#include "Runtime/Camera/ImageEffects/CameraDepthTextures.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/LightPrePass.h"
#include "Runtime/Camera/RenderLoops/LightPrePassShaders.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
constexpr int kSize = 128;

// The same surface with the main light's shadow: forward from the screen-space shadows
// its collector pass gathers, deferred from the light buffer.
const std::string kShadowedSurface = std::string(R"(Shader "Test/DeferredShadowedOrange" {
  SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" } BindChannels { Bind "vertex", vertex Bind "normal", normal }
      Program "vp" {
        SubProgram "opengl " { Keywords { "SHADOWS_OFF" } )" + kOrangeForwardBaseProgram + R"( }
        SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } )" + OrangeForwardBaseProgram("uniform vec4 _ScreenParams;\nuniform sampler2D _ShadowMapTexture;\n",
                                         "  float lit = texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n", " * lit") + R"( } } }
    Pass { Name "SHADOWCASTER" Tags { "LightMode" = "ShadowCaster" } Fog { Mode Off } ZWrite On ZTest LEqual Cull Off Offset 1, 1
      Program "vp" { SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } Bind "vertex" Vertex "!!GLSL
#version 120
uniform vec4 zentu_LightShadowBias;
#ifdef VERTEX
void main() { vec4 p = gl_ModelViewProjectionMatrix * gl_Vertex; p.z += zentu_LightShadowBias.x * p.w; gl_Position = p; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
" }
      SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } Bind "vertex" Vertex "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 fromLight;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; fromLight = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz; }
#endif
#ifdef FRAGMENT
void main() {
  float d = min(length(fromLight) * _LightPositionRange.w, 0.999);
  vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
  gl_FragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
" } } }
    Pass { Name "SHADOWCOLLECTOR" Tags { "LightMode" = "ShadowCollector" } Fog { Mode Off } ZWrite On ZTest LEqual
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _World2Shadow; uniform mat4 _World2Shadow1; uniform mat4 _World2Shadow2; uniform mat4 _World2Shadow3;
uniform vec4 _LightSplitsNear; uniform vec4 _LightSplitsFar; uniform vec4 _LightShadowData;
uniform sampler2D _ShadowMapTexture;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; world = _Object2World * gl_Vertex; depth = -(gl_ModelViewMatrix * gl_Vertex).z; }
#endif
#ifdef FRAGMENT
void main() {
  vec4 inside = vec4(greaterThanEqual(vec4(depth), _LightSplitsNear)) * vec4(lessThan(vec4(depth), _LightSplitsFar));
  vec4 coord = (_World2Shadow * world) * inside.x + (_World2Shadow1 * world) * inside.y + (_World2Shadow2 * world) * inside.z + (_World2Shadow3 * world) * inside.w;
  float lit = coord.z <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : _LightShadowData.x;
  float fade = clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragColor = vec4(clamp(lit + fade, 0.0, 1.0));
}
#endif
" } } }
)") + kPrePassPasses + "  }\n}";

class DeferredLightingGL : public LitSceneGLTest
{
protected:
  void SetUp() override
  {
    if (!StartGLScene(kSize, true))
      return;
    m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    m_MapperSlot = std::make_unique<ScopedManagerSlot>(kScriptMapperManager, m_Mapper);
    const char* text = GetPrePassBuiltinShaderText("Internal-PrePassLighting.shader");
    ASSERT_NE(text, nullptr);
    m_Lighting = static_cast<Shader*>(CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    m_Lighting->AssignScriptText(EngineString(text));
    m_Lighting->Awake(kAwakeInstantiateOrCreate);
    m_Mapper->AddShader(m_Lighting->GetInstanceID(), EngineString("Hidden/Internal-PrePassLighting"));
    m_Scene = std::make_unique<LitScene>();
  }
  void TearDown() override
  {
    if (m_Scene)
    {
      m_Scene.reset();
      // The camera's own shaders and materials, made on first use by the deferred camera.
      CleanupCameraDepthTextureMaterials();
      CleanupImageFilterMaterials();
      CleanupCameraBuiltinShaders();
      CleanupPrePassBuiltinShaders();
      m_QualitySlot.reset();
      if (m_Quality != nullptr)
        DeleteObject(m_Quality);
      m_MapperSlot.reset();
      DeleteObject(m_Mapper);
      DeleteObject(m_Lighting);
    }
    StopGLScene();
  }
  std::vector<uint8_t> Draw(int path)
  {
    m_Scene->camera->SetRenderingPath(path);
    m_Scene->RenderFrame();
    return ReadPixels(kSize, kSize);
  }
  const LightPrePassLoop::Stats& Stats() const
  {
    const LightPrePassLoop* loop = m_Scene->camera->GetRenderLoop().GetLightPrePass();
    static const LightPrePassLoop::Stats none;
    return loop != nullptr ? loop->GetStats() : none;
  }
  static int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int& at)
  {
    int worst = 0;
    at = -1;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (std::abs(int(a[i]) - int(b[i])) > worst)
      {
        worst = std::abs(int(a[i]) - int(b[i]));
        at = int(i / 4);
      }
    return worst;
  }
  QualitySetting& SetPixelLightCount(int count)
  {
    m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Quality->Reset();
    m_Quality->SetPixelLightCount(count);
    m_QualitySlot = std::make_unique<ScopedManagerSlot>(kQualitySettingsManager, m_Quality);
    return m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())];
  }

  // A flat box under the cube, in the cube's material.
  GameObject* AddGround()
  {
    GameObject* ground = MakeTransformObject("Ground");
    TransformOf(ground)->SetPosition(Vector3f(0, -0.8f, 0.5f));
    TransformOf(ground)->SetLocalScale(Vector3f(6, 0.1f, 6));
    AddTestComponent<MeshFilter>(*ground)->SetSharedMesh(PPtr<Mesh>(m_Scene->mesh));
    MeshRenderer* renderer = AddTestComponent<MeshRenderer>(*ground);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(m_Scene->material), 0);
    ground->Activate();
    return ground;
  }

  std::unique_ptr<LitScene> m_Scene;
  ScriptMapper* m_Mapper = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_MapperSlot;
  Shader* m_Lighting = nullptr;
  QualitySettings* m_Quality = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_QualitySlot;
};
}

TEST_F(DeferredLightingGL, OneDirectionalLightGivesTheForwardPicture)
{
  SetPixelLightCount(4);
  m_Scene->Build(kSize, kDeferredOrangeSurface.c_str());
  m_Scene->sun->SetIntensity(0.5f);
  m_Scene->settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.25f, 1));
  const std::vector<uint8_t> forward = Draw(1);
  ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 1);
  const std::vector<uint8_t> deferred = Draw(2);
  ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 2) << "the device cannot run the deferred path";
  EXPECT_EQ(Stats().lightsDrawn, 1);
  EXPECT_EQ(Stats().quads, 1);
  EXPECT_GT(Stats().basePassDraws, 0);
  int at = 0;
  EXPECT_LE(MaxDifference(forward, deferred, at), 2) << "at pixel " << at % kSize << "," << at / kSize;
  // The cube is lit, not only ambient (ambient alone gives 26 in red).
  int brightest = 0;
  for (size_t i = 0; i < deferred.size(); i += 4)
    brightest = std::max(brightest, int(deferred[i]));
  EXPECT_GT(brightest, 60);
  ExpectMatchesReference("deferred_directional", deferred, kSize, kSize);
}

TEST_F(DeferredLightingGL, PointLightsFarAwayAreSpheresAndNearOnesQuads)
{
  SetPixelLightCount(4);
  m_Scene->Build(kSize, kDeferredOrangeSurface.c_str());
  m_Scene->sun->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  // One light beyond the cube (its centre 4.6 from the camera, range 1.5: a sphere), one
  // around the camera (a quad).
  const Vector3f positions[2] = {Vector3f(0.3f, 0.6f, 2.0f), Vector3f(0, 0.6f, -2.6f)};
  const float ranges[2] = {1.5f, 3.5f};
  std::vector<GameObject*> points;
  for (int i = 0; i < 2; ++i)
  {
    GameObject* go = MakeTransformObject(i == 0 ? "Near" : "Around");
    TransformOf(go)->SetPosition(positions[i]);
    Light* light = AddTestComponent<Light>(*go);
    light->SetType(kLightPoint);
    light->SetRange(ranges[i]);
    light->SetIntensity(0.6f);
    go->Activate();
    points.push_back(go);
  }
  const std::vector<uint8_t> forward = Draw(1);
  const std::vector<uint8_t> deferred = Draw(2);
  EXPECT_EQ(Stats().lightsDrawn, 2);
  EXPECT_EQ(Stats().spheres, 1);
  EXPECT_EQ(Stats().quads, 1);
  int at = 0;
  EXPECT_LE(MaxDifference(forward, deferred, at), 2) << "at pixel " << at % kSize << "," << at / kSize;
  for (GameObject* go : points)
    DestroyHierarchy(go);
}

TEST_F(DeferredLightingGL, AnObjectWithoutPrePassPassesIsDrawnForward)
{
  // The vertex-lit cube has no pre-pass subshader: it is a leftover, drawn as before.
  m_Scene->Build(kSize);
  const std::vector<uint8_t> forward = Draw(1);
  const std::vector<uint8_t> deferred = Draw(2);
  EXPECT_EQ(Stats().basePassDraws, 0);
  EXPECT_TRUE(Stats().madeNeutralLightBuffer || Stats().lightsDrawn > 0);
  int at = 0;
  EXPECT_LE(MaxDifference(forward, deferred, at), 1);
}

TEST_F(DeferredLightingGL, TheMainLightsShadowMatchesTheForwardShadow)
{
  QualitySetting& q = SetPixelLightCount(4);
  q.shadows = 1;
  q.shadowDistance = 12.0f;
  q.shadowProjection = 1;
  q.shadowResolution = 3;
  m_Scene->Build(kSize, kShadowedSurface.c_str());
  GameObject* ground = AddGround();
  TransformOf(m_Scene->sun->GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(40, -70, 0));
  m_Scene->sun->SetShadows(1);
  m_Scene->sun->SetIntensity(0.5f);
  m_Scene->settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.25f, 1));

  q.shadows = 0;
  const std::vector<uint8_t> unshadowed = Draw(2);
  EXPECT_EQ(Stats().shadowMaps, 0);
  q.shadows = 1;
  // Where the cube's shadow falls on the ground.
  constexpr int kShadowX = 30, kShadowY = 30;
  for (int cascades : {1, 4})
  {
    q.shadowCascades = cascades;
    const std::vector<uint8_t> forward = Draw(1);
    const std::vector<uint8_t> deferred = Draw(2);
    ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 2);
    EXPECT_EQ(Stats().shadowMaps, 1) << cascades;
    EXPECT_TRUE(Stats().collectedShadows) << cascades;
    EXPECT_LT(PixelAt(deferred, kSize, kShadowX, kShadowY)[0], PixelAt(unshadowed, kSize, kShadowX, kShadowY)[0] - 20) << cascades;
    int at = 0;
    EXPECT_LE(MaxDifference(forward, deferred, at), 2) << cascades << " cascades, at pixel " << at % kSize << "," << at / kSize;
    if (cascades == 1)
      ExpectMatchesReference("deferred_directional_shadow", deferred, kSize, kSize);
  }
  DestroyHierarchy(ground);
  UpdateAllRenderersOnUpdateList();
  m_Scene->RenderFrame();
  EXPECT_EQ(GetRenderBufferManagerPointer()->GetTakenCount(), 0);
}

TEST_F(DeferredLightingGL, ShadowedSpotAndPointLightsReadTheirOwnShadowMaps)
{
  struct Case
  {
    int type;
    Vector3f position;
    const char* reference;
  };
  const Case cases[] = {
    {kLightSpot, Vector3f(-1.6f, 1.6f, -0.3f), "deferred_spot_shadow"},
    // The point light's map is a cube whose faces hold packed distances.
    {kLightPoint, Vector3f(-1.4f, 1.5f, -0.2f), "deferred_point_shadow"},
  };
  QualitySetting& q = SetPixelLightCount(4);
  q.shadowDistance = 12.0f;
  q.shadowResolution = 3;
  m_Scene->Build(kSize, kShadowedSurface.c_str());
  m_Scene->sun->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  GameObject* ground = AddGround();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.reference);
    GameObject* lightObject = MakeTransformObject("Shadowed light");
    TransformOf(lightObject)->SetPosition(c.position);
    TransformOf(lightObject)->SetRotation(LookRotation(Vector3f(1.6f, -1.8f, 0.5f)));
    Light* light = AddTestComponent<Light>(*lightObject);
    light->SetType(c.type);
    light->SetRange(8.0f);
    light->SetSpotAngle(80.0f);
    light->SetShadows(1);
    // A hard-edged cone: the level has no spot cookie of its own here.
    if (c.type == kLightSpot)
      light->SetCookie(GetBuiltinWhiteTexture());
    lightObject->Activate();

    q.shadows = 0;
    const std::vector<uint8_t> unshadowed = Draw(2);
    q.shadows = 1;
    const std::vector<uint8_t> shadowed = Draw(2);
    EXPECT_EQ(Stats().shadowMaps, 1);
    EXPECT_FALSE(Stats().collectedShadows) << "only the main directional light's shadows are collected on screen";
    // The cube's shadow darkens a patch of ground; nothing gets brighter.
    int darker = 0, brighter = 0;
    for (size_t i = 0; i < shadowed.size(); i += 4)
    {
      darker += shadowed[i] + 20 < unshadowed[i] ? 1 : 0;
      brighter += shadowed[i] > unshadowed[i] + 2 ? 1 : 0;
    }
    EXPECT_GT(darker, 200);
    EXPECT_EQ(brighter, 0);
    ExpectMatchesReference(c.reference, shadowed, kSize, kSize);
    // The map went back to the pool once the light was drawn.
    EXPECT_EQ(GetRenderBufferManagerPointer()->GetTakenCount(), 0);
    DestroyHierarchy(lightObject);
    UpdateAllRenderersOnUpdateList();
  }
  DestroyHierarchy(ground);
  UpdateAllRenderersOnUpdateList();
}

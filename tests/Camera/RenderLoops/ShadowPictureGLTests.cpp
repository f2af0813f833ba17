// A cube's shadow on the ground on the OpenGL device: the sample's shadowed diffuse
// shader, the main light's shadow map with one and four cascades, collected on screen.
#include <gtest/gtest.h>
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include <fstream>
#include <sstream>
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Camera/TerrainCullHost.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include <limits>

namespace
{
constexpr int kSize = 128;

std::string ReadShaderFile(const char* name)
{
  std::ifstream file(std::string(ENGINE_SAMPLE_SHADERS) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class ShadowPictureGL : public LitSceneGLTest
{
protected:
  void SetUp() override
  {
    if (!StartGLScene(kSize, true))
      return;
    m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Quality->Reset();
    m_QualitySlot = std::make_unique<ScopedManagerSlot>(kQualitySettingsManager, m_Quality);
    QualitySetting& q = Quality();
    q.shadows = 1;
    q.shadowDistance = 12.0f;
    q.shadowProjection = 1;
    q.shadowCascades = 1;
    q.shadowResolution = 3;
    m_Scene = std::make_unique<LitScene>();
    const std::string text = ReadShaderFile("ShadowedDiffuse.shader");
    ASSERT_FALSE(text.empty());
    m_Scene->Build(kSize, text.c_str());
    static const FastPropertyName color("_Color");
    m_Scene->material->SetColor(color.index, ColorRGBAf(1, 0.55f, 0.2f, 1));
    m_Ground = Material::CreateWithShader(m_Scene->material->GetShader(), 0);
    m_Ground->SetColor(color.index, ColorRGBAf(0.45f, 0.5f, 0.4f, 1));
    m_GroundObject = MakeTransformObject("Ground");
    TransformOf(m_GroundObject)->SetPosition(Vector3f(0, -0.8f, 0.5f));
    TransformOf(m_GroundObject)->SetLocalScale(Vector3f(6, 0.1f, 6));
    AddTestComponent<MeshFilter>(*m_GroundObject)->SetSharedMesh(PPtr<Mesh>(m_Scene->mesh));
    MeshRenderer* ground = AddTestComponent<MeshRenderer>(*m_GroundObject);
    ground->SetMaterialCount(1);
    ground->SetMaterial(PPtr<Material>(m_Ground), 0);
    m_GroundRenderer = ground;
    m_GroundObject->Activate();
    TransformOf(m_Scene->sun->GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(40, -70, 0));
    m_Scene->sun->SetShadows(1);
  }
  void TearDown() override
  {
    if (m_Scene)
    {
      DestroyHierarchy(m_GroundObject);
      UpdateAllRenderersOnUpdateList();
      DeleteObject(m_Ground);
      m_Scene.reset();
      m_QualitySlot.reset();
      DeleteObject(m_Quality);
    }
    StopGLScene();
  }
  QualitySetting& Quality() { return m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())]; }
  std::vector<uint8_t> Draw()
  {
    m_Scene->RenderFrame();
    RenderTexture::SetActive(nullptr);
    return ReadPixels(kSize, kSize);
  }
  static int Luma(const std::vector<uint8_t>& rgba, int x, int y)
  {
    const uint8_t* p = PixelAt(rgba, kSize, x, y);
    return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
  }

  std::unique_ptr<LitScene> m_Scene;
  QualitySettings* m_Quality = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_QualitySlot;
  Material* m_Ground = nullptr;
  GameObject* m_GroundObject = nullptr;
  MeshRenderer* m_GroundRenderer = nullptr;
};

// Where the cube's shadow falls on the ground, and ground the sun reaches.
constexpr int kShadowX = 30, kShadowY = 30, kLitX = 100, kLitY = 20;
}

TEST_F(ShadowPictureGL, ACubesShadowOnTheGroundWithOneAndFourCascades)
{
  Quality().shadows = 0;
  const std::vector<uint8_t> unshadowed = Draw();
  Quality().shadows = 1;
  struct Case
  {
    int projection;
    int cascades;
    const char* reference;
  };
  // Stable fit, then close fit, whose cascades cover only the slices the ground is in.
  for (const Case& c : {Case{1, 1, "shadow_one_cascade"}, Case{1, 4, "shadow_four_cascades"}, Case{0, 1, "shadow_close_fit_one_cascade"},
                        Case{0, 4, "shadow_close_fit_four_cascades"}})
  {
    Quality().shadowProjection = c.projection;
    Quality().shadowCascades = c.cascades;
    const std::vector<uint8_t> pixels = Draw();
    // The shadowed ground keeps only its ambient share; lit ground is as without shadows.
    EXPECT_LT(Luma(pixels, kShadowX, kShadowY), Luma(unshadowed, kShadowX, kShadowY) - 20) << c.reference;
    EXPECT_NEAR(Luma(pixels, kLitX, kLitY), Luma(unshadowed, kLitX, kLitY), 2) << c.reference;
    ExpectMatchesReference(c.reference, pixels, kSize, kSize);
  }
  // Every temporary texture went back to the pool.
  EXPECT_EQ(GetRenderBufferManagerPointer()->GetTakenCount(), 0);
}

namespace
{
struct TerrainCasterCalls
{
  int calls = 0;
  const Light* light = nullptr;
  float shadowDistance = 0;
} g_TerrainCasterCalls;

void RecordTerrainCasters(Camera&, const Light& light, float shadowDistance)
{
  ++g_TerrainCasterCalls.calls;
  g_TerrainCasterCalls.light = &light;
  g_TerrainCasterCalls.shadowDistance = shadowDistance;
}
}

// The shadow map of a light asks the terrain host for the casters the camera's view left
// out, with the light and the shadow distance.
TEST_F(ShadowPictureGL, AShadowMapAsksTheTerrainHostForTheLightsCasters)
{
  static const TerrainCullHost host = {nullptr, &RecordTerrainCasters};
  const TerrainCullHost* previous = SetTerrainCullHost(&host);
  g_TerrainCasterCalls = {};
  Draw();
  SetTerrainCullHost(previous);
  EXPECT_EQ(g_TerrainCasterCalls.calls, 1);
  EXPECT_EQ(g_TerrainCasterCalls.light, m_Scene->sun);
  EXPECT_EQ(g_TerrainCasterCalls.shadowDistance, 12.0f);
  m_Scene->sun->SetShadows(0);
  g_TerrainCasterCalls = {};
  previous = SetTerrainCullHost(&host);
  Draw();
  SetTerrainCullHost(previous);
  EXPECT_EQ(g_TerrainCasterCalls.calls, 0) << "no shadows, no casters";
}

TEST_F(ShadowPictureGL, ALightWithoutShadowsOrAFarCameraLeavesTheGroundLit)
{
  Quality().shadows = 0;
  const std::vector<uint8_t> unshadowed = Draw();
  Quality().shadows = 1;
  m_Scene->sun->SetShadows(0);
  EXPECT_EQ(Draw(), unshadowed) << "a light without shadows";
  m_Scene->sun->SetShadows(1);
  // The camera's near plane beyond the shadow distance: no casters, no map.
  Quality().shadowDistance = 0.2f;
  EXPECT_EQ(Draw(), unshadowed) << "nothing within the shadow distance";
}

TEST_F(ShadowPictureGL, WithoutShadowsTheShaderLightsAsItsVertexLitSubShader)
{
  Quality().shadows = 0;
  const std::vector<uint8_t> forward = Draw();
  m_Scene->camera->SetRenderingPath(0);
  const std::vector<uint8_t> vertexLit = Draw();
  for (const auto& p : {std::pair<int, int>{kShadowX, kShadowY}, {kLitX, kLitY}, {90, 60}, {40, 60}, {64, 64}})
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(PixelAt(forward, kSize, p.first, p.second)[c], PixelAt(vertexLit, kSize, p.first, p.second)[c], 2) << p.first << "," << p.second << " channel " << c;
}

// The collector pass alone over the ground, with constants that tell the cascades apart:
// cascade 0 maps every point to depth 0 (lit against the map's 1), cascade 1 to depth 2
// (shadowed); the view-depth splits give every pixel cascade 1, while the first split
// sphere holds a disc of the ground.
TEST_F(ShadowPictureGL, WithStableFitTheCollectorTakesTheFirstCascadeSphereThatHoldsThePixel)
{
  RenderBufferManager& pool = *GetRenderBufferManagerPointer();
  RenderTexture* map = pool.GetTempBuffer(16, 16, 1, 1, false, false, 1);
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->IsCreated() || map->Create());
  GfxDevice& device = GetGfxDevice();
  const float white[4] = {1, 1, 1, 1};
  RenderTexture::SetActive(map, -1, 0);
  device.Clear(kGfxClearAll, white, 1.0f, 0);

  Matrix4x4f matrices[4];
  for (int i = 0; i < 4; ++i)
  {
    matrices[i].SetZero();
    matrices[i](0, 3) = matrices[i](1, 3) = 0.5f;
    matrices[i](2, 3) = i == 0 ? 0.0f : 2.0f;
    matrices[i](3, 3) = 1.0f;
  }
  const Vector3f inDisc(1.2f, -0.75f, 0.8f), outside(-1.4f, -0.75f, 0.2f);
  const float splits[5] = {1e4f, 0.0f, 1e4f, 1e4f, 1e4f};
  const float minusInf = -std::numeric_limits<float>::infinity();
  const Vector4f spheres[4] = {Vector4f(inDisc.x, inDisc.y, inDisc.z, 0.4f * 0.4f), Vector4f(0, 0, 0, 1e6f), Vector4f(0, 0, 0, minusInf),
                               Vector4f(0, 0, 0, minusInf)};
  Camera& camera = *m_Scene->camera;
  auto collect = [&](int projection) {
    Quality().shadowProjection = projection;
    RenderTexture::SetActive(nullptr);
    SetGLViewport(camera.GetRenderRect());
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    device.Clear(kGfxClearAll, grey, 1.0f, 0);
    device.SetProjectionMatrix(camera.GetProjectionMatrix(), true);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    SetupShadowReceiving(camera, map, matrices[0], 1.0f, false);
    SetBuiltinShadowVector("_LightShadowData", Vector4f(0, 0, 0, 0));
    SetCascadeShaderConstants(matrices, splits, spheres);
    SetShadowKeywords(kLightDirectional, 1, false, false);
    m_GroundRenderer->UpdateTransformInfo();
    const ShaderChannelAssigns* channels = m_Ground->GetShader()->ApplyShadowCollectorPass(m_Ground->GetProperties());
    EXPECT_NE(channels, nullptr);
    if (channels != nullptr)
    {
      device.SetWorldMatrixAndType(m_GroundRenderer->GetTransformInfo().worldMatrix, m_GroundRenderer->GetTransformInfo().transformType);
      m_GroundRenderer->Render(0, channels->ToDeviceChannels());
    }
    SetNoShadowKeywords();
    std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
    // The collector writes its value to alpha too; opaque, the picture shows what was picked.
    for (size_t i = 3; i < pixels.size(); i += 4)
      pixels[i] = 255;
    return pixels;
  };
  auto at = [&](const std::vector<uint8_t>& pixels, const Vector3f& world) {
    const Vector3f p = camera.WorldToScreenPoint(world);
    return int(PixelAt(pixels, kSize, int(p.x), int(p.y))[0]);
  };
  const std::vector<uint8_t> spheresOn = collect(1);
  EXPECT_EQ(at(spheresOn, inDisc), 255) << "the first sphere's cascade";
  EXPECT_EQ(at(spheresOn, outside), 0) << "the second sphere's cascade";
  ExpectMatchesReference("collector_split_spheres", spheresOn, kSize, kSize);
  // Close fit: no sphere keyword, the view depth picks cascade 1 for the whole ground.
  const std::vector<uint8_t> depthOnly = collect(0);
  EXPECT_EQ(at(depthOnly, inDisc), 0);
  EXPECT_EQ(at(depthOnly, outside), 0);
  pool.ReleaseTempBuffer(map);
}

namespace
{
// A spot light above the cube and a point light beside it, the sun out: both throw the
// cube's shadow on the ground through the additive passes, each from its own map.
class AdditiveShadowPictureGL : public ShadowPictureGL
{
protected:
  void SetUp() override
  {
    ShadowPictureGL::SetUp();
    if (!m_Scene)
      return;
    Quality().pixelLightCount = 4;
    m_Scene->sun->SetEnabled(false);
    m_Spot = AddLight(kLightSpot, Vector3f(0.9f, 2.6f, 0.2f), Vector3f(-0.3f, -1.0f, 0.0f), ColorRGBAf(1, 0.9f, 0.7f, 1));
    m_Spot->SetSpotAngle(70.0f);
    m_Spot->SetRange(8.0f);
    m_Point = AddLight(kLightPoint, Vector3f(-1.3f, 0.9f, -0.4f), Vector3f(0, 0, 1), ColorRGBAf(0.6f, 0.8f, 1, 1));
    m_Point->SetRange(6.0f);
  }
  void TearDown() override
  {
    for (GameObject* go : m_Lights)
      DestroyHierarchy(go);
    m_Lights.clear();
    ShadowPictureGL::TearDown();
  }
  Light* AddLight(int type, const Vector3f& position, const Vector3f& direction, const ColorRGBAf& color)
  {
    GameObject* go = MakeTransformObject("Lamp");
    m_Lights.push_back(go);
    TransformOf(go)->SetPosition(position);
    TransformOf(go)->SetRotation(LookRotation(direction));
    Light* light = AddTestComponent<Light>(*go);
    light->SetType(type);
    light->SetColor(color);
    light->SetRenderMode(kLightRenderImportant);
    go->Activate();
    return light;
  }

  Light* m_Spot = nullptr;
  Light* m_Point = nullptr;
  std::vector<GameObject*> m_Lights;
};
}

TEST_F(AdditiveShadowPictureGL, SpotAndPointLightsShadowTheGroundFromTheirOwnMaps)
{
  // Ground in the spot's shadow (lower left) and in the point light's (right of the cube),
  // and ground both lights reach.
  constexpr int kSpotShadow[2] = {30, 33}, kPointShadow[2] = {112, 46}, kLit[2] = {104, 6};
  struct Case
  {
    bool spot, point;
    int shadowType;   // 2: soft, a few taps around each point
    const char* reference;
  };
  for (const Case& c : {Case{true, false, 1, "shadow_spot_light"}, Case{false, true, 1, "shadow_point_light"}, Case{true, true, 1, "shadow_spot_and_point"},
                        Case{true, true, 2, "shadow_spot_and_point_soft"}})
  {
    Quality().shadows = c.shadowType;
    m_Spot->SetEnabled(c.spot);
    m_Point->SetEnabled(c.point);
    m_Spot->SetShadows(0);
    m_Point->SetShadows(0);
    const std::vector<uint8_t> unshadowed = Draw();
    m_Spot->SetShadows(c.shadowType);
    m_Point->SetShadows(c.shadowType);
    const std::vector<uint8_t> pixels = Draw();
    for (const int* at : {kSpotShadow, kPointShadow})
    {
      const bool shadowed = at == kSpotShadow ? c.spot : c.point;
      if (shadowed)
      {
        EXPECT_LT(Luma(pixels, at[0], at[1]), Luma(unshadowed, at[0], at[1]) - 20) << c.reference << " at " << at[0] << "," << at[1];
      }
    }
    EXPECT_NEAR(Luma(pixels, kLit[0], kLit[1]), Luma(unshadowed, kLit[0], kLit[1]), 2) << c.reference;
    ExpectMatchesReference(c.reference, pixels, kSize, kSize);
    EXPECT_EQ(GetRenderBufferManagerPointer()->GetTakenCount(), 0) << c.reference;
  }
}

namespace
{
// The sun's soft shadows: the collected screen texture blurred by the sample's two blur
// shaders, found through the game's name map.
class SoftShadowPictureGL : public ShadowPictureGL
{
protected:
  void SetUp() override
  {
    ShadowPictureGL::SetUp();
    if (!m_Scene)
      return;
    m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    m_MapperSlot = std::make_unique<ScopedManagerSlot>(kScriptMapperManager, m_Mapper);
    for (const char* name : {"Shadow-ScreenBlur", "Shadow-ScreenBlurRotated"})
    {
      const std::string text = ReadShaderFile((std::string(name) + ".shader").c_str());
      ASSERT_FALSE(text.empty()) << name;
      Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
      shader->AssignScriptText(EngineString(text.c_str()));
      shader->Awake(kAwakeInstantiateOrCreate);
      m_Mapper->AddShader(shader->GetInstanceID(), EngineString((std::string("Hidden/") + name).c_str()));
      m_Blur.push_back(shader);
    }
    m_SavedCaps = gGraphicsCaps;
  }
  void TearDown() override
  {
    gGraphicsCaps = m_SavedCaps;
    CleanupShadowBlurMaterials();
    m_MapperSlot.reset();
    if (m_Mapper != nullptr)
      DeleteObject(m_Mapper);
    for (Shader* shader : m_Blur)
      DeleteObject(shader);
    ShadowPictureGL::TearDown();
  }

  ScriptMapper* m_Mapper = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_MapperSlot;
  std::vector<Shader*> m_Blur;
  GraphicsCaps m_SavedCaps;
};
}

TEST_F(SoftShadowPictureGL, SoftShadowsBlurTheEdgeUnlessTheDeviceHasNoSoftShadows)
{
  Quality().shadowCascades = 2;
  const std::vector<uint8_t> hard = Draw();
  Quality().shadows = 2;
  m_Scene->sun->SetShadows(2);
  const std::vector<uint8_t> soft = Draw();
  ExpectMatchesReference("shadow_soft_two_cascades", soft, kSize, kSize);
  // Deep in the shadow and in the open the blur changes little; along the edge it mixes both.
  EXPECT_NEAR(Luma(soft, kShadowX, kShadowY), Luma(hard, kShadowX, kShadowY), 3);
  EXPECT_NEAR(Luma(soft, kLitX, kLitY), Luma(hard, kLitX, kLitY), 2);
  int changed = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (std::abs(Luma(soft, x, y) - Luma(hard, x, y)) > 8)
        ++changed;
  EXPECT_GT(changed, 40) << "the shadow's edge is not softened";
  EXPECT_EQ(GetRenderBufferManagerPointer()->GetTakenCount(), 0);

  // Soft in quality and on the light, but the device cannot: the hard shadows.
  gGraphicsCaps.noSoftShadows = true;
  EXPECT_EQ(Draw(), hard);
}

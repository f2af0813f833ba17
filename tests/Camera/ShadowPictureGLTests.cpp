// A cube's shadow on the ground on the OpenGL device: the sample's shadowed diffuse
// shader, the main light's shadow map with one and four cascades, collected on screen.
#include <gtest/gtest.h>
#include "Camera/LitSceneGLSupport.h"
#include <fstream>
#include <sstream>
#include "Camera/LitSceneSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/Camera/ShadowMap.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
// Side of the square scene and of the pixels read back, so the sample points below hold for this
// size.
constexpr int kSize = 128;

// An unreadable file gives an empty string, which SetUp turns into a failure before building the
// scene.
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
    // Without a GL scene m_Scene stays null, and TearDown uses that to skip everything but
    // StopGLScene.
    if (!StartGLScene(kSize, true))
      return;
    m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Quality->Reset();
    // Puts these settings in the manager slot before the scene is built and drawn, so rendering
    // reads the values set here.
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
    // Shares the cube's shader and differs in colour, so the ground receives the shadow through
    // the same program that draws the cube.
    m_Ground = Material::CreateWithShader(m_Scene->material->GetShader(), 0);
    m_Ground->SetColor(color.index, ColorRGBAf(0.45f, 0.5f, 0.4f, 1));
    m_GroundObject = MakeTransformObject("Ground");
    TransformOf(m_GroundObject)->SetPosition(Vector3f(0, -0.8f, 0.5f));
    // The scene's own mesh flattened into a wide slab under the cube; no second mesh is needed,
    // but the scene has to outlive this object.
    TransformOf(m_GroundObject)->SetLocalScale(Vector3f(6, 0.1f, 6));
    AddTestComponent<MeshFilter>(*m_GroundObject)->SetSharedMesh(PPtr<Mesh>(m_Scene->mesh));
    MeshRenderer* ground = AddTestComponent<MeshRenderer>(*m_GroundObject);
    ground->SetMaterialCount(1);
    ground->SetMaterial(PPtr<Material>(m_Ground), 0);
    m_GroundObject->Activate();
    TransformOf(m_Scene->sun->GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(40, -70, 0));
    m_Scene->sun->SetShadows(1);
  }
  void TearDown() override
  {
    if (m_Scene)
    {
      // Users go before what they use: the ground object before its material, both before the
      // scene that owns the mesh and shader, and the manager slot before the settings it points
      // to.
      DestroyHierarchy(m_GroundObject);
      UpdateAllRenderersOnUpdateList();
      DeleteObject(m_Ground);
      m_Scene.reset();
      m_QualitySlot.reset();
      DeleteObject(m_Quality);
    }
    StopGLScene();
  }
  // Returns a reference into the current quality level, so a test's change takes effect at the
  // next Draw.
  QualitySetting& Quality() { return m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())]; }
  std::vector<uint8_t> Draw()
  {
    m_Scene->RenderFrame();
    // Unbinds any render texture the frame left active, so the pixels are read from the screen.
    RenderTexture::SetActive(nullptr);
    return ReadPixels(kSize, kSize);
  }
  // Integer brightness weighted 3:6:1 for red, green and blue: (100, 50, 20) gives (300 + 300 +
  // 20) / 10 = 62.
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
};

// Where the cube's shadow falls on the ground, and ground the sun reaches.
constexpr int kShadowX = 30, kShadowY = 30, kLitX = 100, kLitY = 20;
}

TEST_F(ShadowPictureGL, ACubesShadowOnTheGroundWithOneAndFourCascades)
{
  // The same scene without shadows is the baseline, so the comparisons don't depend on exact
  // colours. The shadow point has to be more than 20 levels darker than here, while the lit point
  // may differ by 2.
  Quality().shadows = 0;
  const std::vector<uint8_t> unshadowed = Draw();
  Quality().shadows = 1;
  struct Case
  {
    int cascades;
    const char* reference;
  };
  for (const Case& c : {Case{1, "shadow_one_cascade"}, Case{4, "shadow_four_cascades"}})
  {
    Quality().shadowCascades = c.cascades;
    const std::vector<uint8_t> pixels = Draw();
    // The shadowed ground keeps only its ambient share; lit ground is as without shadows.
    EXPECT_LT(Luma(pixels, kShadowX, kShadowY), Luma(unshadowed, kShadowX, kShadowY) - 20) << c.cascades;
    EXPECT_NEAR(Luma(pixels, kLitX, kLitY), Luma(unshadowed, kLitX, kLitY), 2) << c.cascades;
    ExpectMatchesReference(c.reference, pixels, kSize, kSize);
  }
  // Every temporary texture went back to the pool.
  EXPECT_EQ(GetRenderBufferManagerPointer()->GetTakenCount(), 0);
}

TEST_F(ShadowPictureGL, ALightWithoutShadowsOrAFarCameraLeavesTheGroundLit)
{
  // Both cases are compared byte for byte with this picture, with no tolerance: where no shadow
  // map is used, not one pixel may change.
  Quality().shadows = 0;
  const std::vector<uint8_t> unshadowed = Draw();
  Quality().shadows = 1;
  m_Scene->sun->SetShadows(0);
  EXPECT_EQ(Draw(), unshadowed) << "a light without shadows";
  // Turned on again, so that in the next case the short shadow distance alone keeps the shadows
  // away.
  m_Scene->sun->SetShadows(1);
  // The camera's near plane beyond the shadow distance: no casters, no map.
  Quality().shadowDistance = 0.2f;
  EXPECT_EQ(Draw(), unshadowed) << "nothing within the shadow distance";
}

TEST_F(ShadowPictureGL, WithoutShadowsTheShaderLightsAsItsVertexLitSubShader)
{
  Quality().shadows = 0;
  const std::vector<uint8_t> forward = Draw();
  // Switches the camera to the other rendering path and draws the same scene again, still without
  // shadows, so a difference could come only from the lighting.
  m_Scene->camera->SetRenderingPath(0);
  const std::vector<uint8_t> vertexLit = Draw();
  // Compares the shadow and lit points and three more across the picture. Each colour channel may
  // differ by 2, which leaves room for rounding; alpha isn't compared.
  for (const auto& p : {std::pair<int, int>{kShadowX, kShadowY}, {kLitX, kLitY}, {90, 60}, {40, 60}, {64, 64}})
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(PixelAt(forward, kSize, p.first, p.second)[c], PixelAt(vertexLit, kSize, p.first, p.second)[c], 2) << p.first << "," << p.second << " channel " << c;
}

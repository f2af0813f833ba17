// The first lit picture on the OpenGL device: a cube lit by a directional light
// through the camera's render loop, on the forward and the vertex-lit path, and
// the same frame again and again.
#include <gtest/gtest.h>
#include "Camera/LitSceneSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
constexpr int kSize = 128;

class LitPictureGL : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    // The classes start before the device, so that no built-in textures are made for it.
    EnsureMessageSystemReady();
    GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_NE(MakeWindowContext(kSize, kSize), nullptr);
    m_PreviousReal = GetRealGfxDevicePointer();
    SetRealGfxDevice(m_Device);
    InitializeShaderSystem();
    CreateDefaultShader();
    m_Scene = std::make_unique<LitScene>();
  }
  void TearDown() override
  {
    if (m_Scene)
    {
      m_Scene.reset();
      CleanupShaderSystem();
      SetRealGfxDevice(m_PreviousReal);
    }
    GLDeviceTest::TearDown();
  }
  std::vector<uint8_t> Draw()
  {
    m_Scene->RenderFrame();
    return ReadPixels(kSize, kSize);
  }
  static int Luma(const std::vector<uint8_t>& rgba, int x, int y)
  {
    const uint8_t* p = PixelAt(rgba, kSize, x, y);
    return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
  }

  GfxDevice* m_PreviousReal = nullptr;
  std::unique_ptr<LitScene> m_Scene;
};
}

TEST_F(LitPictureGL, ACubeLitByTheSun)
{
  m_Scene->Build(kSize);
  const std::vector<uint8_t> pixels = Draw();
  ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
  // The corner shows the background colour exactly.
  const uint8_t* corner = PixelAt(pixels, kSize, 2, 2);
  EXPECT_NEAR(corner[0], 26, 1);
  EXPECT_NEAR(corner[1], 38, 1);
  EXPECT_NEAR(corner[2], 77, 1);
  // The centre is the cube: orange, red above green above blue.
  const uint8_t* centre = PixelAt(pixels, kSize, kSize / 2, kSize / 2);
  EXPECT_GT(centre[0], centre[1]);
  EXPECT_GT(centre[1], centre[2]);
  // Lit faces differ: the top (lit from above) is brighter than the faces beside it.
  const int top = Luma(pixels, kSize / 2, kSize / 2 + 30);
  const int left = Luma(pixels, kSize / 2 - 20, kSize / 2 - 10);
  const int right = Luma(pixels, kSize / 2 + 20, kSize / 2 - 10);
  EXPECT_NE(left, right);
  EXPECT_GT(std::max(top, std::max(left, right)) - std::min(top, std::min(left, right)), 20);
  ExpectMatchesReference("lit_cube", pixels, kSize, kSize);
}

TEST_F(LitPictureGL, TheVertexLitPathGivesTheSamePixels)
{
  m_Scene->Build(kSize);
  const std::vector<uint8_t> forward = Draw();
  m_Scene->camera->SetRenderingPath(0);
  const std::vector<uint8_t> vertexLit = Draw();
  EXPECT_EQ(forward, vertexLit);
}

TEST_F(LitPictureGL, WithoutTheSunOnlyTheAmbientLightsTheCube)
{
  m_Scene->Build(kSize);
  const std::vector<uint8_t> lit = Draw();
  m_Scene->sun->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  const std::vector<uint8_t> dark = Draw();
  // Ambient 0.2 reaches the device halved: 0.1 of the orange diffuse.
  const uint8_t* p = PixelAt(dark, kSize, kSize / 2, kSize / 2);
  EXPECT_NEAR(p[0], 26, 2);
  EXPECT_NEAR(p[1], 14, 2);
  EXPECT_GT(Luma(lit, kSize / 2, kSize / 2), Luma(dark, kSize / 2, kSize / 2) + 20);
}

TEST_F(LitPictureGL, RepeatedFramesAreIdentical)
{
  m_Scene->Build(kSize);
  const std::vector<uint8_t> first = Draw();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Draw(), first);
}

TEST_F(LitPictureGL, ASixColouredSkyboxMeetsAtItsEdges)
{
  m_Scene->Build(kSize);
  const char* sky = "Shader \"Test/Sky\" { SubShader { Tags { \"Queue\" = \"Background\" } "
                    "Pass { ZWrite Off Cull Off Color (1, 0, 0, 1) } Pass { ZWrite Off Cull Off Color (0, 1, 0, 1) } "
                    "Pass { ZWrite Off Cull Off Color (0, 0, 1, 1) } Pass { ZWrite Off Cull Off Color (1, 1, 0, 1) } "
                    "Pass { ZWrite Off Cull Off Color (0, 1, 1, 1) } Pass { ZWrite Off Cull Off Color (1, 0, 1, 1) } } }";
  Material* skybox = Material::CreateWithShaderText(EngineString(sky), 0);
  m_Scene->settings->SetSkyboxMaterial(skybox);
  m_Scene->camera->SetClearFlags(kCameraClearSkybox);
  // Looking 45 degrees down: the +z face (red) above the diagonal edge, -y (magenta)
  // below it; the cube shows at the top.
  TransformOf(m_Scene->camera->GetGameObject())->SetRotation(LookRotation(Vector3f(0, -1, 1)));
  const std::vector<uint8_t> pixels = Draw();
  struct Probe { int x, y, r, g, b; };
  const Probe probes[] = {{kSize - 3, kSize - 3, 255, 0, 0}, {2, kSize - 3, 255, 0, 0}, {kSize / 2, 2, 255, 0, 255}, {kSize - 3, 2, 255, 0, 255}};
  for (const Probe& p : probes)
  {
    const uint8_t* px = PixelAt(pixels, kSize, p.x, p.y);
    EXPECT_EQ(px[0], p.r) << p.x << "," << p.y;
    EXPECT_EQ(px[1], p.g) << p.x << "," << p.y;
    EXPECT_EQ(px[2], p.b) << p.x << "," << p.y;
  }
  ExpectMatchesReference("skybox_six_faces", pixels, kSize, kSize);
  m_Scene->settings->SetSkyboxMaterial(nullptr);
  Shader* shader = skybox->GetShader();
  DeleteObject(skybox);
  DeleteObject(shader);
}

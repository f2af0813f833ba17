// A lens flare over the lit cube on OpenGL: a glow at the source, a ring and a disc on
// the line through the centre and a streak turned towards the source, added over the
// picture through the built-in flare shader.
#include <gtest/gtest.h>
#include <cmath>
#include "Camera/Flares/FlareSupport.h"
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Runtime/Camera/Flares/FlareLayer.h"
#include "Runtime/Camera/Flares/LensFlare.h"

namespace
{
constexpr int kSize = 128;

// Four 32 x 32 images in a 2 x 2 layout: a soft glow, a thin ring, a hard disc and a
// horizontal streak.
void PaintFlareImages(Texture2D& texture)
{
  const int size = 64, cell = 32;
  uint8_t* data = texture.GetRawImageData();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
    {
      // The layouts count images from the top of the picture, whose last row is the
      // texture's first.
      const int image = (x / cell) + 2 * (1 - y / cell);
      const float dx = (float(x % cell) + 0.5f - cell / 2.0f) / (cell / 2.0f);
      const float dy = (float(y % cell) + 0.5f - cell / 2.0f) / (cell / 2.0f);
      const float d = std::sqrt(dx * dx + dy * dy);
      float value = 0;
      if (image == 0)
        value = d < 1 ? (1 - d) * (1 - d) : 0;
      else if (image == 1)
        value = std::fabs(d - 0.8f) < 0.12f ? 1 - std::fabs(d - 0.8f) / 0.12f : 0;
      else if (image == 2)
        value = d < 0.7f ? 0.8f : 0;
      else
        value = std::fabs(dy) < 0.08f ? (1 - std::fabs(dx)) : 0;
      const uint8_t v = uint8_t(std::lround(std::fmax(0.0f, std::fmin(1.0f, value)) * 255));
      uint8_t* p = data + (size_t(y) * size + x) * 4;
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  texture.UploadTexture(false);
}

class FlarePictureGL : public LitSceneGLFixture
{
protected:
  void SetUp() override
  {
    if (!StartLitScene(kSize, false))
      return;
    m_Shader = std::make_unique<FlareShaderInNameMap>();
    texture = NewFlareTexture(64, 64);
    texture->SetFilterMode(kTexFilterBilinear);
    texture->SetWrapMode(kTexWrapClamp);
    PaintFlareImages(*texture);
    flare = NewFlare();
    flare->SetTexture(texture);
    flare->SetTextureLayout(3);
    flare->SetUseFog(false);
    flare->GetElements() = {MakeElement(0, 0, 25, ColorRGBAf(1, 1, 1, 1), true, false, true, true),
                            MakeElement(3, 0, 45, ColorRGBAf(0.6f, 0.6f, 0.6f, 1), true, true, true, true),
                            MakeElement(1, 0.6f, 12, ColorRGBAf(0.3f, 0.6f, 1, 1), false, false, false, false),
                            MakeElement(2, 1.4f, 6, ColorRGBAf(0.5f, 0.3f, 0.1f, 1), false, false, true, false)};
    GameObject* eye = m_Scene->camera->GetGameObjectPtr();
    eye->Deactivate(kNormalDeactivate);
    AddTestComponent<FlareLayer>(*eye);
    eye->Activate();
    m_Source = MakeTransformObject("Glint");
    TransformOf(m_Source)->SetPosition(Vector3f(1.1f, 1.2f, 1.5f));
    LensFlare* lens = AddTestComponent<LensFlare>(*m_Source);
    lens->SetFlare(flare);
    lens->SetColor(ColorRGBAf(1, 0.85f, 0.6f, 1));
    m_Source->Activate();
  }
  void TearDown() override
  {
    if (m_Scene)
    {
      DestroyHierarchy(m_Source);
      DeleteObject(flare);
      DeleteObject(texture);
      m_Shader.reset();
    }
    StopLitScene();
  }

  std::unique_ptr<FlareShaderInNameMap> m_Shader;
  GameObject* m_Source = nullptr;
  Flare* flare = nullptr;
  Texture2D* texture = nullptr;
};
}

TEST_F(FlarePictureGL, ALensFlareIsAddedOverTheCamerasPicture)
{
  if (!GLSceneStarted())
    return;
  m_Scene->RenderFrame();
  const std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
  // The glow's centre is brighter than the background it lies on.
  int bright = 0;
  for (int i = 0; i < kSize * kSize; ++i)
    bright += pixels[size_t(i) * 4] > 200 && pixels[size_t(i) * 4 + 2] > 120;
  EXPECT_GT(bright, 20);
  ExpectMatchesReference("lens_flare", pixels, kSize, kSize);
}

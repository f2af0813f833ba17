// The screen GUI drawn through the OpenGL device on EGL into a 128 x 128 window
// context and compared with reference pictures (text_* in the OpenGL references).
#include "GfxDevice/opengl/GLTestSupport.h"
#include "BaseClasses/ObjectTestSupport.h"
#include "FontConfigFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"

namespace
{
// The window, the camera rectangle and the read-back all use this size, and the pixel positions
// expected in the tests are worked out from it, so another value moves them all.
constexpr int kSize = 128;

class GUIPictureTest : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so without this
    // check the lines below would go on to use a device that may not be there.
    if (IsSkipped() || HasFatalFailure())
      return;
    EnsureEngineClassesRegistered();
    MakeWindowContext(kSize, kSize);
    PrepareFlatFrame(*m_Device, kSize);
  }
  void TearDown() override
  {
    // Elements go first because they refer to the textures and fonts in m_Assets. The assets then
    // go newest first, which deletes a font before the glyph texture it was given. The base
    // TearDown comes last, so the device outlives them all.
    for (GameObject* go : m_Objects)
      DestroyGameObjectHierarchy(*go);
    for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
      DeleteObject(*it);
    // Only a test that made an engine has replaced the current one; in the others m_PreviousEngine
    // is still null and must not be installed. The fixture frees m_Engine after TearDown, so the
    // old engine has to be back by then.
    if (m_Engine != nullptr)
      SetFontEngine(m_PreviousEngine);
    GLDeviceTest::TearDown();
  }
  template<class T>
  T* MakeElement(const Vector3f& position, const Vector3f& scale)
  {
    // The null ends the variable-length list of component names.
    GameObject* go = CreateGameObjectWithComponents(EngineString("GUI"), "Transform", T::GetClassStringStatic(), nullptr);
    m_Objects.push_back(go);
    go->QueryComponent<Transform>()->SetLocalPosition(position);
    go->QueryComponent<Transform>()->SetLocalScale(scale);
    return go->QueryComponent<T>();
  }
  // A size x size texture: the outer border pixels one colour, the rest another.
  Texture2D* MakeTexture(int size, int border, ColorRGBA32 edge, ColorRGBA32 centre)
  {
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    // Recorded before the first expectation, so TearDown deletes the texture even when InitTexture
    // fails the test.
    m_Assets.push_back(texture);
    EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1));
    // Nearest filtering keeps stretched colour edges sharp. A linear filter would blend the two
    // colours around an edge, outside the tolerance of ExpectColor.
    texture->SetFilterMode(kTexFilterNearest);
    uint8_t* data = texture->GetRawImageData();
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
      {
        // With size 32 and border 10, columns 0 to 9 and 22 to 31 take the edge colour, leaving a
        // 12 x 12 centre. With border 0 no pixel passes the test and the edge colour goes unused.
        bool inBorder = x < border || y < border || x >= size - border || y >= size - border;
        ColorRGBA32 c = inBorder ? edge : centre;
        uint8_t* p = data + (size_t(y) * size + x) * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
      }
    // The loop wrote only to the texture's own memory, so the upload has to follow it for the
    // device to draw these pixels.
    texture->UploadTexture(false);
    return texture;
  }
  // Allows each colour channel to be off by 2 for rounding; alpha is not compared. A mismatch is
  // reported with its position and the test goes on.
  void ExpectColor(const std::vector<uint8_t>& rgba, int x, int y, int r, int g, int b)
  {
    const uint8_t* p = PixelAt(rgba, kSize, x, y);
    EXPECT_NEAR(p[0], r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, 2) << "at " << x << "," << y;
  }

  std::vector<GameObject*> m_Objects;
  std::vector<Object*> m_Assets;
  TestFontConfig m_Config;
  std::unique_ptr<FontEngine> m_Engine;
  FontEngine* m_PreviousEngine = nullptr;
};
}

TEST_F(GUIPictureTest, CentredTextureWithInsetsIsAnExact100PixelSquare)
{
  const ColorRGBA32 white(255, 255, 255, 255);
  // Position is a fraction of the camera rectangle and the zero scale adds no size, so the inset
  // alone sets it: 0.5 x 128 - 50 = 14 is the first pixel and 14 + 100 = 114 the first one past
  // the square.
  GUITexture* element = MakeElement<GUITexture>(Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 0));
  element->SetTexture(MakeTexture(4, 0, white, white));
  element->SetColor(ColorRGBAf(1, 1, 1, 1));
  element->SetPixelInset(Rectf(-50, -50, 100, 100));
  element->RenderInCamera(Rectf(0, 0, kSize, kSize));
  std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  // Columns and rows 14 to 113 and nothing else.
  for (int edge : {13, 114})
  {
    ExpectColor(pixels, edge, 64, 0, 0, 0);
    ExpectColor(pixels, 64, edge, 0, 0, 0);
  }
  for (int inside : {14, 64, 113})
  {
    ExpectColor(pixels, inside, 64, 255, 255, 255);
    ExpectColor(pixels, 64, inside, 255, 255, 255);
  }
  ExpectMatchesReference("text_gui_texture_square", pixels, kSize, kSize);
}

TEST_F(GUIPictureTest, BordersKeepTheirPixelsAndTheCentreStretches)
{
  const ColorRGBA32 red(255, 0, 0, 255), green(0, 255, 0, 255);
  GUITexture* element = MakeElement<GUITexture>(Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 0));
  // The texture's 10-texel edge equals the borders set below, so edges map one to one while the
  // 12-texel centre stretches to 100 - 2 x 10 = 80 pixels.
  element->SetTexture(MakeTexture(32, 10, red, green));
  element->SetColor(ColorRGBAf(1, 1, 1, 1));
  element->SetPixelInset(Rectf(-50, -50, 100, 100));
  element->SetBorders(10, 10, 10, 10);
  element->RenderInCamera(Rectf(0, 0, kSize, kSize));
  std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  // 10-pixel edges, an 80 x 80 centre: 14-23 red, 24-103 green, 104-113 red.
  for (int x : {14, 23, 104, 113})
    ExpectColor(pixels, x, 64, 255, 0, 0);
  for (int x : {24, 64, 103})
    ExpectColor(pixels, x, 64, 0, 255, 0);
  for (int y : {14, 23, 104, 113})
    ExpectColor(pixels, 64, y, 255, 0, 0);
  ExpectColor(pixels, 64, 24, 0, 255, 0);
  ExpectMatchesReference("text_gui_texture_borders", pixels, kSize, kSize);
}

TEST_F(GUIPictureTest, TextLineInDejaVuSans)
{
  if (!TestFontConfig::HaveDejaVu())
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  m_Engine = m_Config.MakeEngine();
  // Installed before the font is created and awoken, so that whatever the font asks of the current
  // engine reaches this one.
  m_PreviousEngine = SetFontEngine(m_Engine.get());
  Texture2D* glyphs = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  glyphs->Reset();
  m_Assets.push_back(glyphs);
  Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  font->Reset();
  m_Assets.push_back(font);
  font->SetConvertCase(kFontDynamic);
  font->SetGrid(false, 16, 16);
  font->SetFontSize(16);
  font->SetAscent(15.0f);
  font->SetLineSpacing(19.0f);
  font->SetTexture(glyphs);
  std::vector<char> bytes = ReadFontFile(kDejaVuSansPath);
  font->GetFontData().assign(bytes.begin(), bytes.end());
  font->GetFontNamesForLoad().push_back(MakeEngineString("DejaVu Sans"));
  // Waking comes after the size, texture, font data and name are set, so the font starts from the
  // complete setup.
  font->Awake(kAwakeDidLoad);
  font->SetMaterial(PPtr<Object>(font));   // any object stands for the material while there is none
  glyphs->SetFilterMode(kTexFilterNearest);

  // The line starts at x = 0.05 x 128 = 6.4 with its top at y = 0.6 x 128 = 76.8, y growing
  // upwards. That is why column 2 and row 100 must stay black below.
  GUIText* text = MakeElement<GUIText>(Vector3f(0.05f, 0.6f, 0), Vector3f(1, 1, 1));
  text->SetFont(font);
  text->SetText(MakeEngineString("Fonts Ag"));
  text->RenderInCamera(Rectf(0, 0, kSize, kSize));
  std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  // Counts pixels by their red byte, one in every four. The loose limits catch an empty picture or
  // solid blocks in place of letters before the reference is compared.
  int lit = 0;
  for (size_t i = 0; i < pixels.size(); i += 4)
    lit += pixels[i] > 128 ? 1 : 0;
  EXPECT_GT(lit, 60);
  EXPECT_LT(lit, 800);
  // Nothing above the line's top or left of its start.
  ExpectColor(pixels, 2, 70, 0, 0, 0);
  ExpectColor(pixels, 64, 100, 0, 0, 0);
  ExpectMatchesReference("text_gui_text_line", pixels, kSize, kSize);
}

// GUI styles drawn through the OpenGL device on EGL into a 128 x 128 window context
// inside a GUI area, compared with reference pictures (gui_* in the OpenGL
// references): a nine-part background cut by the clip texture at its parent, a
// DejaVu label with a cursor.
#include "GfxDevice/opengl/GLTestSupport.h"
#include "BaseClasses/MessageTestSupport.h"
#include "Text/FontConfigFixture.h"
#include "Runtime/BaseClasses/ObjectLists.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/DrawGUITexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
constexpr int kSize = 128;

std::vector<UInt16> Text(const char* s)
{
  std::vector<UInt16> out;
  for (; *s != 0; ++s)
    out.push_back(UInt16(*s));
  return out;
}

class GUIStylePictureTest : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    m_Before = Made();
    GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_NE(MakeWindowContext(kSize, kSize), nullptr);
    m_PreviousReal = GetRealGfxDevicePointer();
    SetRealGfxDevice(m_Device);
    InitializeShaderSystem();
    InitializeBuiltinTextures();
    InitScreenManager();
    GetScreenManager().SetWidthAndHeight(kSize, kSize);
    TextMeshGenerator2::ClearCache();
    PrepareFlatFrame(*m_Device, kSize);
    m_Active = true;
  }
  void TearDown() override
  {
    if (m_Active)
    {
      TextMeshGenerator2::ClearCache();
      CleanupGUIMaterials();
      for (Object* object : Made())
        if (std::find(m_Before.begin(), m_Before.end(), object) == m_Before.end())
          DeleteObject(object);
      CleanupBuiltinTextures();
      ReleaseScreenManager();
      CleanupShaderSystem();
      SetRealGfxDevice(m_PreviousReal);
      if (m_Engine != nullptr)
        SetFontEngine(m_PreviousEngine);
    }
    GLDeviceTest::TearDown();
  }
  // The textures (built-in ones too) and fonts that exist.
  static std::vector<Object*> Made()
  {
    ObjectList textures, fonts;
    FindObjectsOfClass(Texture::kClassID, &textures, false);
    FindObjectsOfClass(Font::kClassID, &fonts, false);
    std::vector<Object*> out(textures.begin(), textures.end());
    out.insert(out.end(), fonts.begin(), fonts.end());
    return out;
  }
  // A size x size RGBA texture: border pixels one colour, the rest another.
  Texture2D* MakeTexture(int size, int border, ColorRGBA32 edge, ColorRGBA32 centre)
  {
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1));
    texture->SetFilterMode(kTexFilterNearest);
    uint8_t* data = texture->GetRawImageData();
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
      {
        const bool inBorder = x < border || y < border || x >= size - border || y >= size - border;
        const ColorRGBA32 c = inBorder ? edge : centre;
        uint8_t* p = data + (size_t(y) * size + x) * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
      }
    texture->UploadTexture(false);
    return texture;
  }
  Font* MakeDejaVu()
  {
    m_Engine = m_Config.MakeEngine();
    m_PreviousEngine = SetFontEngine(m_Engine.get());
    Texture2D* glyphs = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    glyphs->Reset();
    Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetConvertCase(kFontDynamic);
    font->SetGrid(false, 16, 16);
    font->SetFontSize(16);
    font->SetAscent(15.0f);
    font->SetLineSpacing(19.0f);
    font->SetTexture(glyphs);
    std::vector<char> bytes = ReadFontFile(kDejaVuSansPath);
    font->GetFontData().assign(bytes.begin(), bytes.end());
    font->GetFontNamesForLoad().push_back(MakeEngineString("DejaVu Sans"));
    font->Awake(kAwakeDidLoad);
    glyphs->SetFilterMode(kTexFilterNearest);
    return font;
  }
  // The GUI pixel (x, y counted from the top) of a bottom-up read-back.
  const uint8_t* At(const std::vector<uint8_t>& rgba, int x, int y) { return PixelAt(rgba, kSize, x, kSize - 1 - y); }
  void ExpectColor(const std::vector<uint8_t>& rgba, int x, int y, int r, int g, int b)
  {
    const uint8_t* p = At(rgba, x, y);
    EXPECT_NEAR(p[0], r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, 2) << "at " << x << "," << y;
  }

  std::vector<Object*> m_Before;
  GfxDevice* m_PreviousReal = nullptr;
  GUIClipState m_Clip;
  InputEvent m_Event;
  TestFontConfig m_Config;
  std::unique_ptr<FontEngine> m_Engine;
  FontEngine* m_PreviousEngine = nullptr;
  bool m_Active = false;
};
}

TEST_F(GUIStylePictureTest, BoxIsCutAtItsParentArea)
{
  const ColorRGBA32 red(255, 0, 0, 255), green(0, 255, 0, 255);
  GUIStyle box;
  box.normal.background = MakeTexture(16, 4, red, green)->GetInstanceID();
  box.border = RectOffset{4, 4, 4, 4};
  m_Event.type = InputEvent::kRepaint;
  m_Clip.Begin(m_Event, m_Event.type);
  // A 60-pixel area at (20, 20); the box starts 30 pixels into it and is 60 wide,
  // so only its upper-left 30 x 30 shows, at 50..79 on the screen.
  m_Clip.Push(m_Event, m_Event.type, Rectf(20, 20, 60, 60), Vector2f(0, 0), Vector2f(0, 0), false);
  box.Draw(Rectf(30, 30, 60, 60), nullptr, 0, nullptr, false, false, false, false);
  m_Clip.Pop(m_Event, m_Event.type);
  m_Clip.End(m_Event.type);
  std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  ExpectColor(pixels, 50, 50, 255, 0, 0);   // the border's corner
  ExpectColor(pixels, 53, 60, 255, 0, 0);
  ExpectColor(pixels, 54, 60, 0, 255, 0);   // the stretched centre
  ExpectColor(pixels, 79, 79, 0, 255, 0);   // the parent's last pixel
  ExpectColor(pixels, 80, 70, 0, 0, 0);   // cut: the box goes on to 110
  ExpectColor(pixels, 70, 80, 0, 0, 0);
  ExpectColor(pixels, 100, 100, 0, 0, 0);
  ExpectColor(pixels, 49, 60, 0, 0, 0);
  ExpectMatchesReference("gui_box_clipped", pixels, kSize, kSize);
}

TEST_F(GUIStylePictureTest, LabelInDejaVuWithACursor)
{
  if (!TestFontConfig::HaveDejaVu())
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  GUIStyle label;
  label.font = MakeDejaVu()->GetInstanceID();
  label.normal.textColor = ColorRGBAf(1, 1, 1, 1);
  label.padding = RectOffset{4, 4, 4, 4};
  const std::vector<UInt16> text = Text("Label Ag");
  m_Event.type = InputEvent::kRepaint;
  m_Clip.Begin(m_Event, m_Event.type);
  m_Clip.Push(m_Event, m_Event.type, Rectf(0, 0, kSize, kSize), Vector2f(0, 0), Vector2f(0, 0), false);
  const Rectf rect(10, 50, 110, 28);
  // The cursor after "Label", in yellow, under the text as a text field draws it.
  label.DrawWithTextSelection(rect, text.data(), int(text.size()), nullptr, false, false, false, true, false, 5, 5,
                              ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 0, 1, 1));
  const Vector2f cursor = label.GetCursorPixelPosition(rect, text.data(), int(text.size()), nullptr, 5);
  m_Clip.Pop(m_Event, m_Event.type);
  m_Clip.End(m_Event.type);
  std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  // The cursor: one yellow column one line high from the content's top.
  const int cx = int(cursor.x), cy = int(cursor.y);
  EXPECT_EQ(cy, 54);
  ExpectColor(pixels, cx, cy + 2, 255, 255, 0);
  ExpectColor(pixels, cx, cy + 16, 255, 255, 0);
  ExpectColor(pixels, cx + 2, cy + 2, 0, 0, 0);
  int lit = 0, litOutside = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
    {
      const uint8_t* p = At(pixels, x, y);
      if (p[0] > 128 && p[2] > 128)
      {
        ++lit;
        if (x < 14 || y < 54 || y > 78)
          ++litOutside;
      }
    }
  EXPECT_GT(lit, 60);   // white glyph pixels
  EXPECT_EQ(litOutside, 0);
  ExpectMatchesReference("gui_label_cursor", pixels, kSize, kSize);
}

// Screen elements draw without a material after the GUI's clipped passes: nothing of
// the clip stage (the second texture unit) may stay behind and cut them.
TEST_F(GUIStylePictureTest, PlainDrawAfterAClippedPassIsNotCut)
{
  const ColorRGBA32 white(255, 255, 255, 255);
  Texture2D* texture = MakeTexture(4, 0, white, white);
  GUIStyle box;
  box.normal.background = texture->GetInstanceID();
  m_Event.type = InputEvent::kRepaint;
  m_Clip.Begin(m_Event, m_Event.type);
  m_Clip.Push(m_Event, m_Event.type, Rectf(10, 10, 20, 20), Vector2f(0, 0), Vector2f(0, 0), false);
  box.Draw(Rectf(0, 0, 20, 20), nullptr, 0, nullptr, false, false, false, false);
  m_Clip.Pop(m_Event, m_Event.type);
  m_Clip.End(m_Event.type);
  // An element far outside that area, in the same GUI coordinates.
  DrawGUITexture(Rectf(60, 60, 40, 40), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(255, 0, 255, 255), nullptr);
  // A glyph-like texture (coverage in alpha only) takes its colour from the vertices.
  Texture2D* coverage = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  coverage->Reset();
  ASSERT_TRUE(coverage->InitTexture(4, 4, kTexFormatAlpha8, 0, 1));
  std::fill(coverage->GetRawImageData(), coverage->GetRawImageData() + 16, UInt8(255));
  coverage->UploadTexture(false);
  DrawGUITexture(Rectf(60, 10, 20, 20), coverage, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(0, 255, 255, 255), nullptr);
  std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  ExpectColor(pixels, 20, 20, 255, 255, 255);
  ExpectColor(pixels, 80, 80, 255, 0, 255);
  ExpectColor(pixels, 70, 20, 0, 255, 255);
  ExpectColor(pixels, 40, 40, 0, 0, 0);
}

// Text clipping cuts content only where it overflows the content rect; without it the
// text runs on past the rect.
TEST_F(GUIStylePictureTest, OverflowingTextIsCutAtTheContentRectOnlyWithClipping)
{
  if (!TestFontConfig::HaveDejaVu())
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  GUIStyle label;
  label.font = MakeDejaVu()->GetInstanceID();
  label.normal.textColor = ColorRGBAf(1, 1, 1, 1);
  label.padding = RectOffset{2, 2, 2, 2};
  const std::vector<UInt16> text = Text("Overflowing");
  auto litRightOf = [this](const std::vector<uint8_t>& pixels, int x0, int y0, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < kSize; ++x)
        lit += At(pixels, x, y)[0] > 100 ? 1 : 0;
    return lit;
  };
  for (int clipping : {0, 1})
  {
    PrepareFlatFrame(*m_Device, kSize);
    label.textClipping = clipping;
    m_Event.type = InputEvent::kRepaint;
    m_Clip.Begin(m_Event, m_Event.type);
    m_Clip.Push(m_Event, m_Event.type, Rectf(0, 0, kSize, kSize), Vector2f(0, 0), Vector2f(0, 0), false);
    const Rectf before = GetGUIClipRect();
    // Content rect 12..47 wide: the word is about 90 pixels long.
    label.Draw(Rectf(10, 20, 40, 30), text.data(), int(text.size()), nullptr, false, false, false, false);
    EXPECT_EQ(GetGUIClipRect(), before);   // put back after the text
    m_Clip.Pop(m_Event, m_Event.type);
    m_Clip.End(m_Event.type);
    std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
    EXPECT_GT(litRightOf(pixels, 12, 20, 50), 20) << clipping;
    if (clipping == 1)
      EXPECT_EQ(litRightOf(pixels, 48, 0, kSize), 0);
    else
      EXPECT_GT(litRightOf(pixels, 48, 0, kSize), 20);
  }
}

// A cursor after a text that fills its rect is drawn on the rect's last column, not
// just outside it; a disabled GUI draws no cursor at all.
TEST_F(GUIStylePictureTest, CursorAtTheEndOfAFullRectStaysInside)
{
  if (!TestFontConfig::HaveDejaVu())
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  GUIStyle field;
  field.font = MakeDejaVu()->GetInstanceID();
  field.normal.textColor = ColorRGBAf(0, 0, 0, 0);   // only the cursor shows
  const std::vector<UInt16> text = Text("Full");
  const Vector2f size = field.CalcSize(text.data(), int(text.size()), nullptr);
  const Rectf rect(20, 40, size.x, size.y);
  for (bool enabled : {true, false})
  {
    PrepareFlatFrame(*m_Device, kSize);
    GetGUIState().enabled = enabled;
    m_Event.type = InputEvent::kRepaint;
    m_Clip.Begin(m_Event, m_Event.type);
    m_Clip.Push(m_Event, m_Event.type, Rectf(0, 0, kSize, kSize), Vector2f(0, 0), Vector2f(0, 0), false);
    field.DrawWithTextSelection(rect, text.data(), int(text.size()), nullptr, false, false, false, true, false, 4, 4,
                                ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 0, 1, 1));
    m_Clip.Pop(m_Event, m_Event.type);
    m_Clip.End(m_Event.type);
    GetGUIState().enabled = true;
    std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
    const int last = int(rect.x + rect.width) - 1, y = int(rect.y) + 4;
    if (enabled)
      ExpectColor(pixels, last, y, 255, 255, 0);
    else
      ExpectColor(pixels, last, y, 0, 0, 0);
    ExpectColor(pixels, last + 1, y, 0, 0, 0);
  }
}

// Graphics.DrawTexture(rect, texture) and a GUITexture at their default grey colour
// (half in every channel) show the texture as it is: the GUI texture material doubles
// the colour, which the GUI manager's start-up makes the way to.
TEST_F(GUIStylePictureTest, TexturesAtTheDefaultGreyDrawAtFullBrightness)
{
  InstallGUIMaterialFunctions(true);
  const ColorRGBA32 orange(200, 100, 50, 255);
  Texture2D* texture = MakeTexture(4, 0, orange, orange);
  const ColorRGBA32 grey(128, 128, 128, 128);
  m_Event.type = InputEvent::kRepaint;
  m_Clip.Begin(m_Event, m_Event.type);
  DrawGUITexture(Rectf(10, 10, 40, 40), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, grey, nullptr);
  m_Clip.End(m_Event.type);
  GameObject* go = CreateGameObjectWithComponents(EngineString("Element"), "Transform", "GUITexture", nullptr);
  go->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.75f, 0.25f, 0));
  go->QueryComponent<Transform>()->SetLocalScale(Vector3f(0.25f, 0.25f, 1));
  GUITexture* element = go->QueryComponent<GUITexture>();
  element->SetTexture(texture);
  element->RenderInCamera(Rectf(0, 0, float(kSize), float(kSize)));
  const std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  ExpectColor(pixels, 30, 30, 200, 100, 50);
  // The GUITexture: 16 pixels either side of (96, 32) from the bottom, (96, 96) from the top.
  ExpectColor(pixels, 96, 96, 200, 100, 50);
  ExpectColor(pixels, 70, 30, 0, 0, 0);
  DestroyGameObjectHierarchy(*go);
  InstallGUIMaterialFunctions(false);
}

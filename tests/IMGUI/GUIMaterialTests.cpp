// The GUI's own shaders and its clip texture: every shader text runs on the null
// device, and the clip texture is a 16x16 alpha square with a transparent edge,
// bound globally with eye-space coordinates through the clip matrix.
#include <gtest/gtest.h>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Text/TextTestSupport.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Shaders/Material.h"
#include "SampleGame/Builder/ShaderTextCheck.h"

TEST(GUIMaterials, EveryGUIShaderTextRunsOnTheNullDevice)
{
  for (const char* name : {"Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader", "Internal-GUITexture.shader",
                           "Internal-GUITextureBlit.shader"})
  {
    const char* text = GetBuiltinGUIShaderText(name);
    ASSERT_NE(text, nullptr) << name;
    std::string error;
    EXPECT_TRUE(CheckShaderText(name, text, error)) << error;
  }
  EXPECT_EQ(GetBuiltinGUIShaderText("Normal-Diffuse.shader"), nullptr);
  EXPECT_EQ(GetBuiltinGUIShaderText(nullptr), nullptr);
}

namespace
{
class GUIClipTextureTest : public FontTest
{
protected:
  void TearDown() override
  {
    CleanupGUIMaterials();
    FontTest::TearDown();
  }
  ScopedCurrentDevice<> m_Device;
};
}

TEST_F(GUIClipTextureTest, SixteenSquareWithATransparentEdgeBoundWithEyeCoordinates)
{
  Texture2D* clip = InitializeGUIClipTexture();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(InitializeGUIClipTexture(), clip);   // made once
  EXPECT_EQ(clip->GetDataWidth(), 16);
  EXPECT_EQ(clip->GetTextureFormat(), kTexFormatAlpha8);
  EXPECT_EQ(clip->GetHideFlags(), 13);
  const UInt8* p = clip->GetRawImageData();
  struct Case { int x, y, alpha; } cases[] = {{0, 0, 0}, {1, 1, 255}, {14, 14, 255}, {15, 8, 0}, {8, 0, 0}, {8, 15, 0}, {0, 8, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(p[c.y * 16 + c.x], c.alpha) << c.x << "," << c.y;
  const TexEnv* env = GetGlobalProperties().GetTexEnv(FastPropertyName("_GUIClipTexture").index);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->GetTextureID(), clip->GetTextureID());
  EXPECT_EQ(env->GetTexGen(), int(kTexGenEyeLinear));
  EXPECT_EQ(env->matrixPropertyID, FastPropertyName("_GUIClipTextureMatrix").index);
  // Forgotten and made again, as after a device change.
  CleanupGUIMaterials();
  const TexEnv* after = GetGlobalProperties().GetTexEnv(FastPropertyName("_GUIClipTexture").index);
  EXPECT_TRUE(after == nullptr || after->GetTextureID() == 0);
  EXPECT_NE(InitializeGUIClipTexture(), nullptr);
}

// The keyword registry's fixed indices and the global keyword set.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Puts the global set back, whatever the test did.
class ShaderKeywordSetTest : public testing::Test
{
protected:
  void SetUp() override { m_Saved = GetGlobalShaderKeywords(); }
  void TearDown() override { SetGlobalShaderKeywords(m_Saved); }
  ShaderKeywordSet m_Saved = 0;
};
}

TEST_F(ShaderKeywordSetTest, BuiltInNamesKeepTheirIndices)
{
  struct Case
  {
    const char* name;
    int index;
  };
  const Case cases[] = {{"SPOT", 0}, {"DIRECTIONAL", 1}, {"POINT_COOKIE", 4}, {"SHADOWS_NATIVE", 11},
                        {"LIGHTMAP_OFF", 12}, {"HDR_LIGHT_PREPASS_ON", 18}, {"ENABLE_LOD_FADE", 19}};
  for (const Case& c : cases)
    EXPECT_EQ(GetShaderKeywordIndex(EngineString(c.name)), c.index) << c.name;
}

TEST_F(ShaderKeywordSetTest, EnableThenDisableRestoresTheSetExactly)
{
  SetGlobalShaderKeywords((ShaderKeywordSet(1) << 3) | (ShaderKeywordSet(1) << 40));
  const ShaderKeywordSet before = GetGlobalShaderKeywords();
  EnableGlobalShaderKeyword(EngineString("SHADOWS_SCREEN"));
  EXPECT_EQ(GetGlobalShaderKeywords(), before | (ShaderKeywordSet(1) << 7));
  // Enabling again changes nothing.
  EnableGlobalShaderKeyword(EngineString("SHADOWS_SCREEN"));
  EXPECT_EQ(GetGlobalShaderKeywords(), before | (ShaderKeywordSet(1) << 7));
  DisableGlobalShaderKeyword(EngineString("SHADOWS_SCREEN"));
  EXPECT_EQ(GetGlobalShaderKeywords(), before);
  // The top bit is a real keyword.
  EnableGlobalShaderKeyword(63);
  EXPECT_TRUE(IsGlobalShaderKeywordEnabled(63));
  DisableGlobalShaderKeyword(63);
  EXPECT_EQ(GetGlobalShaderKeywords(), before);
}

TEST_F(ShaderKeywordSetTest, IndicesOutsideTheSetChangeNothing)
{
  for (int index : {64, 65, 128, -1})
  {
    SetGlobalShaderKeywords(0);
    EnableGlobalShaderKeyword(index);
    EXPECT_EQ(GetGlobalShaderKeywords(), 0u) << index;
    SetGlobalShaderKeywords(1);
    DisableGlobalShaderKeyword(index);
    EXPECT_EQ(GetGlobalShaderKeywords(), 1u) << "SPOT stays on for " << index;
    EXPECT_FALSE(IsGlobalShaderKeywordEnabled(index));
  }
}

TEST_F(ShaderKeywordSetTest, NamesBeyondTheSixtyFourthNeverToggleSpot)
{
  // New names change the registry for every later test: in a child.
  EXPECT_EXIT(
    {
      // "spot" is a name of its own (the next index, or 64 when an earlier test
      // of this process filled the registry).
      const int spot = GetShaderKeywordIndex(EngineString("spot"));
      bool ok = spot != 0 && spot == GetShaderKeywordIndex(EngineString("spot"));
      int beyond = 0;
      for (int i = 0; i < 70; ++i)
        if (GetShaderKeywordIndex(EngineString(("MANY_" + std::to_string(i)).c_str())) == kMaxShaderKeywords)
          ++beyond;
      ok = ok && beyond > 0;
      SetGlobalShaderKeywords(0);
      EnableGlobalShaderKeyword(EngineString("MANY_69"));
      ok = ok && GetGlobalShaderKeywords() == 0;
      SetGlobalShaderKeywords(1);
      DisableGlobalShaderKeyword(EngineString("MANY_69"));
      ok = ok && GetGlobalShaderKeywords() == 1;
      std::exit(ok ? 0 : 1);
    },
    testing::ExitedWithCode(0), "");
}

/*
 * Checks the conversions from float to 8-bit and 16-bit channels and the gradient built on them. A
 * gradient keeps colour and alpha in the same key array but gives each its own count and its own
 * 16-bit times, so the tests set both sides. Expected values are whole channel numbers worked out
 * by hand, which pins down rounding as well as blending.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Math/Gradient.h"

TEST(Color, FromColorRGBAfClampsAndRounds)
{
  // Channels are clamped, scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so 128, 0.998
  // gives 254.49 and so 254. NaN must come out as 0.
  struct Case { ColorRGBAf in; ColorRGBA32 out; };
  const Case cases[] = {
    {{0.5f, -1, 2, 1}, {128, 0, 255, 255}},
    {{0, 1, 0.2f, 0.998f}, {0, 255, 51, 254}},
    {{1.0f / 255, 0.6f / 255, 0.4f / 255, NAN}, {1, 1, 0, 0}},
  };
  for (const Case& c : cases)
  {
    ColorRGBA32 out;
    ColorRGBA32::FromColorRGBAf(out, c.in);
    EXPECT_EQ(out, c.out) << int(out.r) << " " << int(out.g) << " " << int(out.b) << " " << int(out.a);
  }
}

TEST(Color, Rgba32WordHasRedInTheLowByte)
{
  ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
  EXPECT_EQ(c.GetUInt32(), 0x44332211u);
  uint32_t raw;
  std::memcpy(&raw, &c, 4);
  EXPECT_EQ(raw, 0x44332211u);  // little-endian memory image
  ColorRGBA32 d;
  d.SetUInt32(0x01020304u);
  EXPECT_EQ(d, ColorRGBA32(4, 3, 2, 1));
}

TEST(Gradient, UnitFloatToUInt16)
{
  struct Case { float in; uint16_t out; };
  // 0.5 * 65535 is 32767.5, which rounds up to 32768.
  const Case cases[] = {{1.5f, 65535}, {-0.2f, 0}, {0.5f, 32768}, {0, 0}, {1, 65535}, {NAN, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(UnitFloatToUInt16(c.in), c.out) << c.in;
}

TEST(Gradient, DefaultIsOpaqueWhiteEverywhere)
{
  Gradient g;
  EXPECT_EQ(g.m_NumColorKeys, 2);
  EXPECT_EQ(g.m_NumAlphaKeys, 2);
  EXPECT_EQ(g.m_Keys[2], ColorRGBA32(0, 0, 0, 0));
  EXPECT_EQ(g.m_ColorTimes[1], 65535);
  for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 7.0f})
    EXPECT_EQ(g.Evaluate(t), ColorRGBA32(255, 255, 255, 255)) << t;
}

class TwoKeyGradient : public ::testing::Test
{
protected:
  void SetUp() override
  {
    g.m_Keys[0] = ColorRGBA32(0, 0, 0, 255);
    // Colour rises while alpha falls: at 0.25 the colour is 63.75, rounded to 64, and alpha is
    // 191.25, rounded to 191.
    g.m_Keys[1] = ColorRGBA32(255, 255, 255, 0);
  }
  Gradient g;
};

TEST_F(TwoKeyGradient, BlendsBetweenKeysAndHoldsOutside)
{
  struct Case { float time; ColorRGBA32 expected; };
  const Case cases[] = {
    {0.5f, {128, 128, 128, 128}}, {0.0f, {0, 0, 0, 255}}, {1.0f, {255, 255, 255, 0}},
    {-3.0f, {0, 0, 0, 255}}, {3.0f, {255, 255, 255, 0}}, {0.25f, {64, 64, 64, 191}},
  };
  for (const Case& c : cases)
  {
    ColorRGBA32 out = g.Evaluate(c.time);
    EXPECT_EQ(out, c.expected) << c.time << ": " << int(out.r) << " " << int(out.a);
  }
}

TEST_F(TwoKeyGradient, AKeyTimeGivesThatKeysColour)
{
  // Only the colour count grows; alpha still uses its two keys, so just r and b are checked.
  g.m_NumColorKeys = 3;
  g.m_Keys[1] = ColorRGBA32(255, 0, 0, 0);
  g.m_Keys[2] = ColorRGBA32(0, 0, 255, 0);
  g.m_ColorTimes[1] = UnitFloatToUInt16(0.5f);
  g.m_ColorTimes[2] = 65535;
  ColorRGBA32 c = g.Evaluate(0.5f);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.b, 0);
  c = g.Evaluate(0.75f);
  EXPECT_NEAR(c.r, 128, 1);
  EXPECT_NEAR(c.b, 128, 1);
}

TEST_F(TwoKeyGradient, NoKeysMeansWhiteAndOpaque)
{
  g.m_NumColorKeys = 0;
  g.m_NumAlphaKeys = 0;
  EXPECT_EQ(g.Evaluate(0.5f), ColorRGBA32(255, 255, 255, 255));
}

TEST_F(TwoKeyGradient, KeyCountsBeyondTheArraysAreClamped)
{
  // Counts as they may come from a damaged file: evaluation reads only the 8 keys.
  g.m_NumColorKeys = 200;
  g.m_NumAlphaKeys = 255;
  for (int i = 0; i < Gradient::kMaxKeys; ++i)
  {
    g.m_ColorTimes[i] = static_cast<uint16_t>(i * 8000);
    g.m_AlphaTimes[i] = static_cast<uint16_t>(i * 8000);
    // The last key sits at 7 * 8000 = 56000, below 65535, so time 1 lies past it and holds its
    // value, 7 * 30 = 210.
    g.m_Keys[i] = ColorRGBA32(static_cast<uint8_t>(i * 30), 0, 0, static_cast<uint8_t>(i * 30));
  }
  EXPECT_EQ(g.GetNumColorKeys(), 8);
  ColorRGBA32 end = g.Evaluate(1.0f);
  EXPECT_EQ(end.r, 210);  // the last of the eight keys
  EXPECT_EQ(end.a, 210);
  // The setters clamp what they store, unlike the direct writes above.
  g.SetNumColorKeys(12);
  EXPECT_EQ(g.m_NumColorKeys, 8);
  g.SetNumAlphaKeys(-1);
  EXPECT_EQ(g.m_NumAlphaKeys, 0);
}

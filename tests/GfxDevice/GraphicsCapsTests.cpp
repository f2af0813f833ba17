/*
 * Checks the capability record as it stands when newly constructed, the search for a name in an
 * extension list, and the tables of vertex channel sizes. None of it needs a device: the record is
 * a local object and the rest are free functions.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GraphicsCaps.h"

TEST(GraphicsCaps, DefaultsBeforeAnyDeviceAreSmallAndSafe)
{
  const GraphicsCaps caps;
  EXPECT_EQ(caps.maxTextureSize, 256);
  EXPECT_EQ(caps.maxCubeMapSize, 64);
  EXPECT_EQ(caps.maxRenderTextureSize, 128);
  EXPECT_EQ(caps.shaderLevel, 5);
  EXPECT_EQ(caps.videoMemoryMB, 16.0f);
  EXPECT_EQ(caps.maxLights, 8);
  EXPECT_EQ(caps.maxTexUnits, 1);
  EXPECT_EQ(caps.maxTexImageUnits, 1);
  EXPECT_TRUE(caps.hasFixedFunction);
  EXPECT_FALSE(caps.hasRenderToTexture);
  EXPECT_FALSE(caps.hasCubeMaps);
  EXPECT_FALSE(caps.hasVolumeTextures);
  EXPECT_FALSE(caps.hasS3TCCompression);
  EXPECT_EQ(caps.npotSupport, 0);
  // Texture formats 0 to 12 start as supported and the later ones do not.
  for (int format = 0; format < GraphicsCaps::kTextureFormatFlags; ++format)
    EXPECT_EQ(caps.supportsTextureFormat[format], format <= 12) << format;
  // Only render texture formats 7 and 9 start as supported.
  for (int format = 0; format < GraphicsCaps::kRenderTextureFormatFlags; ++format)
    EXPECT_EQ(caps.supportsRenderTextureFormat[format], format == 7 || format == 9) << format;
}

TEST(GraphicsCaps, ExtensionsMatchWholeWordsOnly)
{
  struct Case { const char* list; const char* name; bool found; };
  // A hit counts only between blanks or the ends of the list. In "X_AB X_A" the first hit for
  // "X_A" runs on into a B, so the search must go on to the second.
  const Case cases[] = {
    {"X_A X_AB", "X_AB", true},
    {"X_ABC", "X_AB", false},
    {"X_AB X_A", "X_A", true},       // found at its second occurrence
    {"X_AX_A", "X_A", false},
    {"X_A X_B", "X_A X_B", false},   // a name with a blank
    {"X_A", "", false},
    {"X_A", nullptr, false},
    {nullptr, "X_A", false},
    {"", "X_A", false},
    {"X_A", "X_A", true},
    {"X_B  X_A ", "X_A", true},
    {"GL_ARB_multitexture GL_EXT_texture3D", "GL_EXT_texture", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindExtensionInList(c.list, c.name), c.found) << (c.list ? c.list : "(null)") << " / " << (c.name ? c.name : "(null)");
}

TEST(GraphicsCaps, VertexChannelTables)
{
  // Each channel takes four bytes per component; channel 2 is a single four-byte component.
  const int sizes[6] = {12, 12, 4, 8, 8, 16};
  const int components[6] = {3, 3, 1, 2, 2, 4};
  for (int channel = 0; channel < 6; ++channel)
  {
    EXPECT_EQ(GetDefaultVertexChannelSize(channel), sizes[channel]);
    EXPECT_EQ(GetVertexChannelComponentCount(channel), components[channel]);
  }
  EXPECT_EQ(GetVertexFormatComponentSize(0), 4);
  int data = 0;
  // Only whether a pointer is null matters to the sum, so one dummy serves for channels 0, 2 and
  // 5, giving 32 bytes.
  const void* channels[6] = {&data, nullptr, &data, nullptr, nullptr, &data};
  EXPECT_EQ(SumDefaultChannelSizes(channels), 12 + 4 + 16);
}

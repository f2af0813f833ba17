/*
 * Packs small textures into one atlas and checks the layout, the chosen format and the resulting
 * texels. Filled makes single-colour inputs, PackTexturesIntoAtlas places them and returns a
 * rectangle per input as fractions of the atlas size, and the tests turn those fractions back into
 * texel positions to look for the expected colour. AtlasTree, which hands out the leaves, is also
 * tested by itself. The size limit in the global graphics caps is shared state, so the fixture
 * sets it before each test.
 */
#include <cmath>
#include <set>
#include "TextureTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Support/LogCapture.h"

namespace
{
  class TextureAtlasTest : public TextureTest
  {
  protected:
    // A fixed limit keeps the expected atlas sizes independent of the value the global held
    // before. The maximums passed by the tests all lie below it.
    void SetUp() override
    {
      TextureTest::SetUp();
      gGraphicsCaps.maxTextureSize = 4096;
    }
    // Makes a w by h texture with the same colour in each mip level. DXT formats take the first
    // branch, where the levels are compressed straight into the raw data at their offsets. In both
    // branches a buffer the size of the top level is enough for the smaller ones, since its texels
    // are all equal.
    Texture2D* Filled(int w, int h, int format, bool mips, ColorRGBA32 color)
    {
      Texture2D* texture = Make();
      EXPECT_TRUE(texture->InitTexture(w, h, format, mips ? kTexInitMipMap : 0, 1));
      if (IsDXTTextureFormat(format))
      {
        std::vector<ColorRGBA32> pixels(size_t(w) * h, color);
        for (int level = 0; level < texture->GetMipmapCount(); ++level)
          CompressImageDXT(std::max(w >> level, 1), std::max(h >> level, 1), reinterpret_cast<uint8_t*>(pixels.data()),
                           texture->GetRawImageData() + CalculateMipMapOffset(w, h, format, level), format == kTexFormatDXT5, false);
        return texture;
      }
      std::vector<ColorRGBA32> pixels(size_t(w) * h, color);
      for (int level = 0; level < texture->GetMipmapCount(); ++level)
        texture->SetPixels32(level, pixels.data(), int(pixels.size()));
      return texture;
    }
  };
  const ColorRGBA32 kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 128);
}

TEST_F(TextureAtlasTest, TwoSquaresSitSideBySide)
{
  Texture2D* atlas = Make();
  Texture2D* a = Filled(64, 64, kTexFormatARGB32, false, kRed);
  Texture2D* b = Filled(64, 64, kTexFormatRGB24, false, kBlue);
  Texture2D* inputs[] = {a, b};
  Rectf rects[2];
  // The last two arguments ask for an upload and for giving up the readable texels afterwards.
  // Other tests in this fixture vary them.
  ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 2048, 2, inputs, rects, 0, true, false));
  EXPECT_EQ(atlas->GetDataWidth(), 128);
  EXPECT_EQ(atlas->GetDataHeight(), 64);
  EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
  // The atlas is 128x64, so a 64x64 input covers half its width and its full height.
  EXPECT_EQ(rects[0], Rectf(0, 0, 0.5f, 1));
  EXPECT_EQ(rects[1], Rectf(0.5f, 0, 0.5f, 1));
  EXPECT_EQ(ColorRGBA32(atlas->GetPixel(0, 10, 10)), kRed);
  EXPECT_EQ(ColorRGBA32(atlas->GetPixel(0, 100, 60)), kBlue);
  EXPECT_TRUE(atlas->IsUploaded());
}

TEST_F(TextureAtlasTest, RepeatsShareARectangleAndNullsGetNone)
{
  Texture2D* atlas = Make();
  Texture2D* a = Filled(32, 32, kTexFormatARGB32, false, kRed);
  Texture2D* b = Filled(16, 16, kTexFormatARGB32, false, kBlue);
  // The same texture appears at both ends of the list with a null between, so results must be
  // matched to inputs by index and not by the number of leaves used.
  Texture2D* inputs[] = {a, nullptr, b, a};
  Rectf rects[4];
  ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 2048, 4, inputs, rects, 0, false, false));
  EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
  EXPECT_EQ(rects[3], rects[0]);
  EXPECT_NE(rects[2], rects[0]);
  EXPECT_FALSE(atlas->IsUploaded());
}

TEST_F(TextureAtlasTest, AtlasFormatFollowsTheInputs)
{
  struct Input { int w, format; bool mips; ColorRGBA32 color; };
  struct Case { const char* name; std::vector<Input> inputs; int maximum, format, atlasSize; };
  // A compressed atlas needs inputs that are all DXT, agree on having mips and fit without
  // shrinking; otherwise ARGB32 is used. One DXT5 input is enough to turn a DXT1 atlas into DXT5.
  // Two 32-wide squares make a 64-wide atlas and four fill 64x64. The 4096 input must be halved to
  // meet the maximum of 2048, so it ends up as ARGB32 in spite of being DXT1.
  const Case cases[] = {
    {"all DXT1", {{32, kTexFormatDXT1, true, kRed}, {32, kTexFormatDXT1, true, kBlue}}, 2048, kTexFormatDXT1, 64},
    {"a DXT5 among DXT1", {{32, kTexFormatDXT1, true, kRed}, {32, kTexFormatDXT1, true, kBlue}, {32, kTexFormatDXT1, true, kRed},
                           {32, kTexFormatDXT5, true, kGreen}}, 2048, kTexFormatDXT5, 64},
    {"mixed mip flags", {{32, kTexFormatDXT1, true, kRed}, {32, kTexFormatDXT1, false, kBlue}}, 2048, kTexFormatARGB32, 64},
    {"halved to the maximum", {{4096, kTexFormatDXT1, false, kRed}}, 2048, kTexFormatARGB32, 2048},
    {"uncompressed", {{32, kTexFormatDXT1, false, kRed}, {32, kTexFormatRGB24, false, kBlue}}, 2048, kTexFormatARGB32, 64},
  };
  for (const Case& c : cases)
  {
    std::vector<Texture2D*> textures;
    for (const Input& input : c.inputs)
      textures.push_back(Filled(input.w, input.w, input.format, input.mips, input.color));
    std::vector<Rectf> rects(textures.size());
    Texture2D* atlas = Make();
    ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, c.maximum, int(textures.size()), textures.data(), rects.data(), 0, false, false)) << c.name;
    EXPECT_EQ(atlas->GetTextureFormat(), c.format) << c.name;
    EXPECT_EQ(std::max(atlas->GetDataWidth(), atlas->GetDataHeight()), c.atlasSize) << c.name;
    // Each input's colour is where its rectangle says; a DXT1 part of a DXT5 atlas is opaque.
    for (size_t i = 0; i < textures.size(); ++i)
    {
      // The centre of the rectangle is sampled, away from neighbours and from rounding at the
      // edges.
      int x = int((rects[i].x + rects[i].width * 0.5f) * float(atlas->GetDataWidth()));
      int y = int((rects[i].y + rects[i].height * 0.5f) * float(atlas->GetDataHeight()));
      ColorRGBA32 expected = c.inputs[i].color;
      if (c.inputs[i].format == kTexFormatDXT1 || c.inputs[i].format == kTexFormatRGB24)
        expected.a = 255;
      ColorRGBA32 got(atlas->GetPixel(0, x, y));
      // The margin of 4 allows for the colour loss of DXT compression.
      EXPECT_NEAR(got.r, expected.r, 4) << c.name << " input " << i;
      EXPECT_NEAR(got.b, expected.b, 4) << c.name << " input " << i;
      EXPECT_NEAR(got.a, expected.a, 4) << c.name << " input " << i;
    }
  }
}

TEST_F(TextureAtlasTest, AlignedLeavesStartOnMultiplesOfFour)
{
  AtlasTree tree(32, 32);
  // Six texels plus one of padding make 7, which alignment rounds up to 8. Compressed blocks are
  // four texels wide, so leaves must start on multiples of four if blocks are to be copied whole.
  AtlasNode* leaf = tree.Insert(6, 6, 1, true);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->x, 0.0f);
  const AtlasNode& root = tree.Root();
  ASSERT_NE(root.left, nullptr);
  // The first cut takes a strip 8 high off the 32x32 root, and the second cuts an 8-wide leaf from
  // that strip. The rest of the strip begins at x 8.
  EXPECT_EQ(root.right->y, 8.0f);
  ASSERT_NE(root.left->right, nullptr);
  EXPECT_EQ(root.left->right->x, 8.0f);
  // The second rectangle goes into the remainder of the same strip. Without alignment it would
  // start at 7.
  AtlasNode* next = tree.Insert(6, 6, 1, true);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->x, 8.0f);
}

TEST_F(TextureAtlasTest, ExactFitsFillTheTreeAndReusedTreesStartEmpty)
{
  // 15x15 with a pixel of padding takes a 16x16 leaf exactly: sixteen fill 64x64, the
  // seventeenth finds nothing, and a reset tree takes sixteen again.
  AtlasTree tree(64, 64);
  for (int round = 0; round < 2; ++round)
  {
    std::set<std::pair<float, float>> corners;
    for (int i = 0; i < 16; ++i)
    {
      AtlasNode* leaf = tree.Insert(15, 15, 1, false);
      ASSERT_NE(leaf, nullptr) << "round " << round << " rectangle " << i;
      EXPECT_EQ(std::fmod(leaf->x, 16.0f), 0.0f);
      EXPECT_EQ(std::fmod(leaf->y, 16.0f), 0.0f);
      // A set drops repeats, so a final size of 16 proves that no two leaves share a corner.
      corners.insert({leaf->x, leaf->y});
    }
    EXPECT_EQ(corners.size(), 16u);
    // Even a single texel without padding must be refused, as sixteen 16x16 leaves cover the 64x64
    // area completely.
    EXPECT_EQ(tree.Insert(1, 1, 0, false), nullptr);
    tree.Reset(64, 64);
  }
}

// Ten 4x4 inputs cover 160 texels, while an 8x8 atlas has 64. The atlas starts with a size and
// format of its own so that the test can tell that a failed packing did not touch it.
TEST_F(TextureAtlasTest, PackingFailsWhenNothingShrinksEnoughAndLeavesTheAtlas)
{
  Texture2D* atlas = Filled(4, 4, kTexFormatRGB24, false, kRed);
  std::vector<Texture2D*> textures;
  for (int i = 0; i < 10; ++i)
    textures.push_back(Filled(4, 4, kTexFormatARGB32, false, kBlue));
  std::vector<Rectf> rects(textures.size());
  EXPECT_FALSE(PackTexturesIntoAtlas(*atlas, 8, int(textures.size()), textures.data(), rects.data(), 0, true, false));
  EXPECT_EQ(atlas->GetDataWidth(), 4);
  EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatRGB24);
}

TEST_F(TextureAtlasTest, AMaximumThatIsNotAPowerOfTwoIsNeverPassed)
{
  std::vector<Texture2D*> textures;
  // Thirty 512x512 images hold 7,864,320 texels and the limit of 1000x1000 allows 1,000,000. Even
  // at 256x256 they would need 1,966,080, so one halving is not enough.
  for (int i = 0; i < 30; ++i)
    textures.push_back(Filled(512, 512, kTexFormatARGB32, false, i % 2 ? kRed : kBlue));
  std::vector<Rectf> rects(textures.size());
  Texture2D* atlas = Make();
  ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 1000, int(textures.size()), textures.data(), rects.data(), 2, false, false));
  EXPECT_LE(atlas->GetDataWidth(), 1000);
  EXPECT_LE(atlas->GetDataHeight(), 1000);
  for (const Rectf& r : rects)
  {
    // A width above zero shows that the texture was given a place. The small allowance in the next
    // two checks covers float rounding in the fractions.
    EXPECT_GT(r.width, 0.0f);
    EXPECT_LE(r.x + r.width, 1.0f + 1e-6f);
    EXPECT_LE(r.y + r.height, 1.0f + 1e-6f);
  }
  // A small one that needs a doubling past a maximum of 100.
  Texture2D* a = Filled(60, 60, kTexFormatARGB32, false, kRed);
  Texture2D* b = Filled(60, 60, kTexFormatARGB32, false, kBlue);
  // By area the two would fit, 7200 texels out of 10000, but side by side they need 120 in one
  // direction.
  Texture2D* pair[] = {a, b};
  Rectf two[2];
  Texture2D* small = Make();
  ASSERT_TRUE(PackTexturesIntoAtlas(*small, 100, 2, pair, two, 0, false, false));
  EXPECT_LE(small->GetDataWidth(), 100);
  EXPECT_LE(small->GetDataHeight(), 100);
}

TEST_F(TextureAtlasTest, TexturesWithoutAreaPackWithoutDividingByZero)
{
  Texture2D* empty = Make();
  // A size of 0x0 is accepted by InitTexture, so such a texture can reach the packer.
  ASSERT_TRUE(empty->InitTexture(0, 0, kTexFormatARGB32, 0, 1));
  Texture2D* inputs[] = {empty};
  Rectf rects[1];
  Texture2D* atlas = Make();
  EXPECT_TRUE(PackTexturesIntoAtlas(*atlas, 2048, 1, inputs, rects, 0, false, false));
  // Rectangles are fractions of the atlas size, so the atlas needs at least one texel even when
  // its inputs have none.
  EXPECT_GE(atlas->GetDataWidth(), 1);
}

TEST_F(TextureAtlasTest, NoLongerReadableAtlasDropsItsTexelsAfterUpload)
{
  Texture2D* a = Filled(16, 16, kTexFormatARGB32, true, kRed);
  Texture2D* inputs[] = {a};
  Rectf rects[1];
  Texture2D* atlas = Make();
  // Dropping the texels has to wait for the upload, since that reads them.
  ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 2048, 1, inputs, rects, 0, true, true));
  EXPECT_FALSE(atlas->IsReadable());
  EXPECT_FALSE(atlas->IsUnreloadable());
  EXPECT_EQ(atlas->GetRawImageData(), nullptr);
  EXPECT_TRUE(atlas->IsUploaded());
  ASSERT_FALSE(device().uploads.empty());
  // The input is 16x16 with mips, and the sides 16, 8, 4, 2 and 1 give five levels.
  EXPECT_EQ(device().uploads.back().mipCount, 5);
}

// A compressed texture smaller than its leaf: its smaller levels are copied as long as
// the leaf still holds a whole block at that level, not only while the texture does.
TEST_F(TextureAtlasTest, CompressedLevelsAreCopiedWhileTheLeafHoldsABlock)
{
  Texture2D* a = Filled(4, 4, kTexFormatDXT1, true, kRed);
  Texture2D* b = Filled(4, 4, kTexFormatDXT1, true, kBlue);
  Texture2D* inputs[] = {a, b};
  Rectf rects[2];
  Texture2D* atlas = Make();
  // With 4 texels of padding a 4x4 input needs an 8x8 leaf. At level 1 the texture is down to 2x2,
  // but the leaf is still 4x4, one whole block, so that block has to be filled.
  ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 2048, 2, inputs, rects, 4, false, false));
  ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT1);
  // Level 1 is read below, so an atlas without it must end the test here.
  ASSERT_GT(atlas->GetMipmapCount(), 1);
  const int levelWidth = std::max(atlas->GetDataWidth() / 2, 1), levelHeight = std::max(atlas->GetDataHeight() / 2, 1);
  std::vector<ColorRGBAf> level(size_t(levelWidth) * size_t(levelHeight));
  ASSERT_TRUE(atlas->GetPixels(0, 0, levelWidth, levelHeight, 1, level.data(), 0));
  const ColorRGBA32 expected[] = {kRed, kBlue};
  for (int i = 0; i < 2; ++i)
  {
    // The rectangle's corner is found in level 0 texels and then halved for level 1: a corner at 8
    // becomes 4.
    const int x = int(rects[i].x * float(atlas->GetDataWidth())) / 2, y = int(rects[i].y * float(atlas->GetDataHeight())) / 2;
    const ColorRGBA32 got(level[size_t(y) * size_t(levelWidth) + size_t(x)]);
    EXPECT_NEAR(got.r, expected[i].r, 4) << "input " << i << " at " << x << "," << y;
    EXPECT_NEAR(got.b, expected[i].b, 4) << "input " << i << " at " << x << "," << y;
  }
}

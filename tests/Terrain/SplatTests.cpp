// Splat layers of a terrain: the alpha maps holding four weights per texel, the base
// map blended from them on the CPU, and the pass materials the renderer draws with.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Shaders/ShaderMaterialTestSupport.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// Paints splat layers onto a small terrain and reads the results back at three stages: the weights
// in the alpha maps, the base map blended from them, and the pass materials. SetSplatPrototypes
// creates or deletes alpha maps to fit the layer count and rebuilds the base map itself, while
// SetAlphamaps only marks it dirty until a recalculation. The fixture owns the terrain data and
// the textures made through Solid. The derived materials fixture adds the splat shaders and a
// SplatMaterials that finds the terrain by instance ID.
class SplatTest : private ClassesStartedFirst, public ShaderSystemTest<>
{
protected:
  void SetUp() override
  {
    ShaderSystemTest<>::SetUp();
    data = MakeTerrainData(33, Vector3f(1000, 600, 500));
    // Both maps are 16 texels wide, so the tests can fill 16 * 16 weights and BasePixel can use a
    // fixed row length.
    data->GetSplatDatabase().SetAlphamapResolution(16);
    data->GetSplatDatabase().SetBaseMapResolution(16);
  }
  void TearDown() override
  {
    // The terrain goes before the textures its layers point at, and the shader system it was built
    // on goes last.
    DestroyTerrainData(data);
    for (Texture2D* t : textures)
      DeleteObject(t);
    ShaderSystemTest<>::TearDown();
  }
  // The mip levels are rebuilt after the pixels are set, so a blend that samples a smaller level
  // still finds the same colour. TearDown deletes the texture, so tests must not.
  Texture2D* Solid(int size, ColorRGBA32 c)
  {
    Texture2D* t = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    t->Reset();
    t->InitTexture(size, size, kTexFormatRGBA32, kTexInitMipMap, 1);
    std::vector<ColorRGBA32> pixels(size_t(size * size), c);
    t->SetPixels32(0, pixels.data(), int(pixels.size()));
    t->RebuildMipMaps();
    textures.push_back(t);
    return t;
  }
  // All n layers share the one texture; without an argument each has a null texture, which the
  // base map paints white.
  std::vector<SplatPrototype> Layers(int n, Texture2D* texture = nullptr)
  {
    std::vector<SplatPrototype> layers(static_cast<size_t>(n));
    for (SplatPrototype& l : layers)
      l.texture = PPtr<Texture2D>(texture);
    return layers;
  }
  SplatDatabase& Splats() { return data->GetSplatDatabase(); }
  // Four bytes per texel, red first and alpha last. The row length is the fixture's base map
  // resolution, so a test that changes it can't use this.
  const uint8_t* BasePixel(int x, int y) { return Splats().GetBasemap()->GetRawImageData(0) + (size_t(y) * 16 + size_t(x)) * 4; }
  TerrainData* data = nullptr;
  std::vector<Texture2D*> textures;
};

// The map count is the layer count over four, rounded up: 1 and 4 layers need one map, 5 need two.
TEST_F(SplatTest, EveryFourLayersTakeOneAlphaMapAndTheFirstStartsRed)
{
  Splats().SetSplatPrototypes(Layers(1));
  ASSERT_EQ(Splats().GetAlphamapTextureCount(), 1);
  Texture2D* first = Splats().GetAlphamapTexture(0);
  EXPECT_EQ(first->GetTextureFormat(), kTexFormatARGB32);
  EXPECT_EQ(first->GetDataWidth(), 16);
  EXPECT_STREQ(first->GetName(), "SplatAlpha 0");
  float w[1];
  Splats().GetAlphamaps(3, 3, 1, 1, w);
  EXPECT_EQ(w[0], 1.0f);

  Splats().SetSplatPrototypes(Layers(5));
  ASSERT_EQ(Splats().GetAlphamapTextureCount(), 2);
  // The ID is kept instead of the pointer, because going down to four layers destroys this map and
  // only an ID can still be looked up.
  const int second = Splats().m_AlphaTextures[1].GetInstanceID();
  float five[5];
  Splats().GetAlphamaps(3, 3, 1, 1, five);
  // The fifth layer arrives with weight 0, and the first keeps its full weight.
  EXPECT_EQ(std::vector<float>(five, five + 5), (std::vector<float>{1, 0, 0, 0, 0}));
  Splats().SetSplatPrototypes(Layers(4));
  EXPECT_EQ(Splats().GetAlphamapTextureCount(), 1);
  EXPECT_EQ(FindObjectByInstanceID(second), nullptr);
  EXPECT_EQ(Splats().GetAlphamapTexture(3), nullptr);
}

TEST_F(SplatTest, FiveLayersRoundTripAndTheSecondMapsSpareChannelsStayZero)
{
  Splats().SetSplatPrototypes(Layers(5));
  std::vector<float> in(2 * 2 * 5);
  for (size_t i = 0; i < in.size(); ++i)
    in[i] = float(i % 7) / 7.0f;
  // Weights are ordered by texel with the layer running fastest, so each texel takes five
  // consecutive floats. Storage is eight bits a channel, hence the tolerance of 1/255 on the way
  // back.
  Splats().SetAlphamaps(4, 5, 2, 2, in.data());
  EXPECT_TRUE(Splats().IsBasemapDirty());
  std::vector<float> out(in.size());
  Splats().GetAlphamaps(4, 5, 2, 2, out.data());
  for (size_t i = 0; i < in.size(); ++i)
    EXPECT_NEAR(out[i], in[i], 1.0f / 255) << i;
  // Texel (5, 6) is the last of the painted 2 x 2 block. Layer 4 sits in this map's red; green,
  // blue and alpha would belong to layers 5 to 7, which don't exist.
  ColorRGBAf c = Splats().GetAlphamapTexture(1)->GetPixel(0, 5, 6);
  EXPECT_EQ(c.g, 0.0f);
  EXPECT_EQ(c.b, 0.0f);
  EXPECT_EQ(c.a, 0.0f);
}

TEST_F(SplatTest, TheAlphaMapResolutionIsClampedAndResetsThePainting)
{
  Splats().SetSplatPrototypes(Layers(2));
  const float paint[2] = {0, 1};
  Splats().SetAlphamaps(0, 0, 1, 1, paint);
  // 10 is raised to 16, the resolution already in use, and the painting is still thrown away: the
  // texel painted (0, 1) reads (1, 0) again.
  Splats().SetAlphamapResolution(10);
  EXPECT_EQ(Splats().GetAlphamapResolution(), 16);
  float w[2];
  Splats().GetAlphamaps(0, 0, 1, 1, w);
  EXPECT_EQ(w[0], 1.0f);
  EXPECT_EQ(w[1], 0.0f);
  Splats().SetBaseMapResolution(4096);
  EXPECT_EQ(Splats().GetBaseMapResolution(), 2048);
  Splats().SetBaseMapResolution(10);
  EXPECT_EQ(Splats().GetBaseMapResolution(), 16);
}

TEST_F(SplatTest, AMissingAlphaMapReadsAsZerosWithOneErrorPerCall)
{
  Splats().SetSplatPrototypes(Layers(2));
  DeleteObject(Splats().GetAlphamapTexture(0));
  LogCapture log;
  // Starting from 5 shows that the zeros are written and not just left over. Both layers live in
  // the one missing map, so one error covers them.
  float w[2] = {5, 5};
  Splats().GetAlphamaps(0, 0, 1, 1, w);
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_EQ(w[1], 0.0f);
  EXPECT_EQ(log.Count("splatdatabase alphamap 0 is null"), 1u);
}

TEST_F(SplatTest, LayersWithoutTheirAlphaMapsWeighNothingInTheBaseMap)
{
  // Two layers over red and blue; the second's alpha map (holding layers 4-7 of eight)
  // is gone: the base map is the first map's layers alone, as if the others weighed 0,
  // and with every map gone it is black, each missing map said.
  std::vector<SplatPrototype> eight = Layers(8, Solid(8, ColorRGBA32(200, 0, 0, 255)));
  for (size_t i = 4; i < 8; ++i)
    eight[i].texture = PPtr<Texture2D>(Solid(8, ColorRGBA32(0, 0, 100, 255)));
  Splats().SetSplatPrototypes(eight);
  std::vector<float> weights(16 * 16 * 8, 0.0f);
  // Layers 0 and 4 are the first of each map. A weight of 128/255 is stored as 128, giving 200 *
  // 128 / 256 = 100 red from one map and 100 * 128 / 256 = 50 blue from the other.
  for (size_t t = 0; t < 16 * 16; ++t)
    weights[t * 8] = weights[t * 8 + 4] = 128 / 255.0f;
  Splats().SetAlphamaps(0, 0, 16, 16, weights.data());
  Splats().RecalculateBasemap(true);
  EXPECT_EQ(BasePixel(3, 3)[0], 100);
  EXPECT_EQ(BasePixel(3, 3)[2], 50);
  DeleteObject(Splats().GetAlphamapTexture(1));
  LogCapture log;
  Splats().RecalculateBasemap(true);
  EXPECT_EQ(BasePixel(3, 3)[0], 100);
  EXPECT_EQ(BasePixel(3, 3)[2], 0);
  EXPECT_EQ(log.Count("splatdatabase alphamap 1 is null"), 1u);
  DeleteObject(Splats().GetAlphamapTexture(0));
  Splats().RecalculateBasemap(true);
  // Alpha is 0 as well, unlike the opaque white of a terrain that has no layers at all.
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(BasePixel(9, 9)[c], 0) << c;
  EXPECT_EQ(log.Count("splatdatabase alphamap 0 is null"), 1u);
  // Map 1 is reported once per rebuild, and two rebuilds have run since it was deleted.
  EXPECT_EQ(log.Count("splatdatabase alphamap 1 is null"), 2u);
}

TEST_F(SplatTest, TheBaseMapBlendsTheLayersByTheirWeights)
{
  // No layers: opaque white.
  Splats().RecalculateBasemap(true);
  EXPECT_EQ(BasePixel(5, 5)[0], 255);
  EXPECT_EQ(BasePixel(5, 5)[3], 255);
  EXPECT_FALSE(Splats().IsBasemapDirty());
  EXPECT_EQ(Splats().GetBasemap()->GetHideFlags(), int(kHideRemovedComponent));
  // One layer of weight 255 over (200, 100, 50): each channel x 255 / 256.
  Splats().SetSplatPrototypes(Layers(1, Solid(8, ColorRGBA32(200, 100, 50, 255))));
  // No recalculation is called here: setting the prototypes has already rebuilt the map. Fractions
  // are cut off, so 100 * 255 / 256 = 99.6 gives 99. The alpha comes out 0 although the texture's
  // is 255.
  for (int p : {0, 7, 15})
  {
    EXPECT_EQ(BasePixel(p, p)[0], 199);
    EXPECT_EQ(BasePixel(p, p)[1], 99);
    EXPECT_EQ(BasePixel(p, p)[2], 49);
    EXPECT_EQ(BasePixel(p, p)[3], 0);
  }
  // Half and half of two colours; the left column all of the second.
  std::vector<SplatPrototype> two = Layers(2, Solid(8, ColorRGBA32(200, 0, 0, 255)));
  two[1].texture = PPtr<Texture2D>(Solid(8, ColorRGBA32(0, 0, 100, 255)));
  Splats().SetSplatPrototypes(two);
  std::vector<float> weights(16 * 16 * 2);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
    {
      weights[size_t(y * 16 + x) * 2] = x == 0 ? 0.0f : 128 / 255.0f;
      weights[size_t(y * 16 + x) * 2 + 1] = x == 0 ? 1.0f : 128 / 255.0f;
    }
  Splats().SetAlphamaps(0, 0, 16, 16, weights.data());
  // The first call rebuilds and clears the dirty mark left by SetAlphamaps; the second finds
  // nothing to do.
  EXPECT_TRUE(Splats().RecalculateBasemapIfDirty());
  EXPECT_FALSE(Splats().RecalculateBasemapIfDirty());
  EXPECT_EQ(BasePixel(8, 3)[0], 100);
  EXPECT_EQ(BasePixel(8, 3)[2], 50);
  EXPECT_EQ(BasePixel(0, 3)[0], 0);
  // Full weight on the second layer: 100 * 255 / 256, cut to 99.
  EXPECT_EQ(BasePixel(0, 3)[2], 99);
}

TEST_F(SplatTest, WeightsAddingUpPast255SaturateInsteadOfCarryingIntoTheNextChannel)
{
  std::vector<SplatPrototype> two = Layers(2, Solid(8, ColorRGBA32(255, 0, 10, 255)));
  Splats().SetSplatPrototypes(two);
  std::vector<float> weights(16 * 16 * 2, 1.0f);
  Splats().SetAlphamaps(0, 0, 16, 16, weights.data());
  Splats().RecalculateBasemap(true);
  // Each layer adds 255 * 255 / 256 = 254, and the sum of 508 must stop at 255. Were it to carry,
  // the neighbouring green would no longer be 0.
  EXPECT_EQ(BasePixel(4, 4)[0], 255);
  EXPECT_EQ(BasePixel(4, 4)[1], 0);
  // Each layer is cut before adding: 10 * 255 / 256 gives 9, and twice that is 18, not the 19 of a
  // sum cut at the end.
  EXPECT_EQ(BasePixel(4, 4)[2], 18);
}

TEST_F(SplatTest, AMissingSplatTextureIsPaintedWhiteAndSaidOnce)
{
  LogCapture log;
  // The log must be listening before this call, since it is the one that blends the base map and
  // reports the null texture, once and not per texel.
  Splats().SetSplatPrototypes(Layers(1));
  EXPECT_EQ(log.Count("Terrain splat 0 is null."), 1u);
  EXPECT_EQ(BasePixel(3, 3)[1], 254);
}

class SplatMaterialsTest : public SplatTest
{
protected:
  void SetUp() override
  {
    SplatTest::SetUp();
    shaders = std::make_unique<TerrainShaderMapper>(std::initializer_list<const char*>{kSplatFirstPassShaderText, kSplatAddPassShaderText, kDiffuseShaderText});
  }
  void TearDown() override
  {
    // The materials use the shaders and the terrain's textures, so they are released first, then
    // the shaders, then the terrain.
    materials.reset();
    shaders.reset();
    SplatTest::TearDown();
  }
  static int Prop(const char* name) { return FastPropertyName(name).index; }
  std::unique_ptr<TerrainShaderMapper> shaders;
  std::unique_ptr<SplatMaterials> materials;
};

TEST_F(SplatMaterialsTest, FourLayersAPassWithTheTerrainsTiling)
{
  std::vector<SplatPrototype> six = Layers(6, Solid(4, ColorRGBA32(1, 2, 3, 4)));
  six[0].tileOffset = Vector2f(3, 0);
  Splats().SetSplatPrototypes(six);
  materials.reset(new SplatMaterials(data->GetInstanceID()));
  int passes = 0;
  Material** m = materials->GetMaterials(&passes);
  ASSERT_EQ(passes, 2);
  EXPECT_EQ(m[0]->GetShader()->GetName(), std::string("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"));
  EXPECT_EQ(m[1]->GetShader()->GetName(), std::string("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"));
  // The add pass has to draw after the first pass it adds to, so it sits one place later in the
  // queue.
  EXPECT_EQ(m[1]->GetRenderQueue(), m[0]->GetRenderQueue() + 1);
  EXPECT_EQ(m[0]->GetTexture(Prop("_Control")), Splats().GetAlphamapTexture(0));
  EXPECT_EQ(m[1]->GetTexture(Prop("_Control")), Splats().GetAlphamapTexture(1));
  EXPECT_EQ(m[0]->GetTexture(Prop("_MainTex")), Splats().GetBasemap());
  // Size (1000, 600, 500), tiles of 15 offset by (3, 0).
  Vector2f scale = m[0]->GetTextureScale(Prop("_Splat0"));
  // Scale is terrain size over tile size, with the texture's y running along the terrain's z: 1000
  // / 15 and 500 / 15. The height of 600 plays no part. The offset is 3 / 15 = 0.2.
  EXPECT_NEAR(scale.x, 66.66667f, 1e-3f);
  EXPECT_NEAR(scale.y, 33.33333f, 1e-3f);
  Vector2f offset = m[0]->GetTextureOffset(Prop("_Splat0"));
  EXPECT_NEAR(offset.x, 0.2f, 1e-5f);
  EXPECT_EQ(offset.y, 0.0f);
  // Six layers leave two for the second pass, in slots 0 and 1; its other slots must be empty.
  EXPECT_NE(m[1]->GetTexture(Prop("_Splat1")), nullptr);
  EXPECT_EQ(m[1]->GetTexture(Prop("_Splat2")), nullptr);
  EXPECT_EQ(m[0]->GetHideFlags(), int(kHideRemovedComponent));
}

TEST_F(SplatMaterialsTest, WithoutLayersOnePassShowsNothingAndTheBaseMaterialFollowsItsTexture)
{
  Splats().RecalculateBasemap(true);
  materials.reset(new SplatMaterials(data->GetInstanceID()));
  int passes = 0;
  Material** m = materials->GetMaterials(&passes);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(m[0]->GetTexture(Prop("_Control")), nullptr);
  EXPECT_EQ(m[0]->GetTexture(Prop("_Splat0")), nullptr);
  Material* base = materials->GetSplatBaseMaterial();
  EXPECT_EQ(base->GetShader()->GetName(), std::string("Diffuse"));
  EXPECT_EQ(base->GetTexture(Prop("_MainTex")), Splats().GetBasemap());
  // The base material is cached while its texture is set.
  EXPECT_EQ(materials->GetSplatBaseMaterial(), base);
  // Its texture gone: a new one next time.
  base->SetTexture(Prop("_MainTex"), nullptr);
  // Taken before the next call, which destroys this material and leaves the pointer dangling.
  const int old = base->GetInstanceID();
  Material* again = materials->GetSplatBaseMaterial();
  EXPECT_EQ(FindObjectByInstanceID(old), nullptr);
  EXPECT_EQ(again->GetTexture(Prop("_MainTex")), Splats().GetBasemap());
}

TEST_F(SplatMaterialsTest, MoreThan128LayersUseThe32PassesOnly)
{
  Splats().SetSplatPrototypes(Layers(130));
  // Layers past 128 are dropped, and 128 / 4 gives the 32 maps and the 32 passes.
  EXPECT_EQ(Splats().GetDepth(), 128);
  EXPECT_EQ(Splats().GetAlphamapTextureCount(), 32);
  materials.reset(new SplatMaterials(data->GetInstanceID()));
  int passes = 0;
  materials->GetMaterials(&passes);
  EXPECT_EQ(passes, 32);
}
}

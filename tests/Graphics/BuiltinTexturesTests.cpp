/*
 * Exercises the built-in textures against a recording device: they are absent before
 * InitializeBuiltinTextures, and afterwards hold the right texels, are bound to their shader names
 * and follow the graphics caps. Texels are read from the texture objects, or from the recorded
 * uploads for the red texture and the dither volume. Caps have to be set before initialisation,
 * since the number of textures and the attenuation format depend on them. The built-ins outlive a
 * test body, so the fixture removes them afterwards.
 */
#include "TextureTestSupport.h"
#include <cmath>
#include "Runtime/BaseClasses/ObjectLists.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"

namespace
{
class BuiltinTexturesTest : public TextureTest
{
protected:
  // Textures listed in made are left alone here, others are deleted before the cleanup and the
  // base teardown. NothingBeforeInitialisation expects null getters, which holds in any test order
  // only when earlier tests leave no built-in behind.
  void TearDown() override
  {
    ObjectList textures;
    FindObjectsOfClass(Texture::kClassID, &textures, false);
    for (Object* texture : textures)
      if (std::find(made.begin(), made.end(), texture) == made.end())
        DeleteObject(texture);
    CleanupBuiltinTextures();
    TextureTest::TearDown();
  }
  int CountTextures()
  {
    ObjectList textures;
    return FindObjectsOfClass(Texture::kClassID, &textures, false);
  }
  // The texture bound to a built-in name.
  Texture2D* Find(const char* name)
  {
    // The name leads to a device id, and the id back to an object by searching the live Texture2D
    // objects. An id that belongs to none of them gives nullptr, so callers assert the result
    // before use.
    TextureID id = Bound(name);
    ObjectList textures;
    FindObjectsOfClass(Texture2D::kClassID, &textures, false);
    for (Object* object : textures)
      if (static_cast<Texture2D*>(object)->GetUnscaledTextureID() == id)
        return static_cast<Texture2D*>(object);
    return nullptr;
  }
  TextureID Bound(const char* name)
  {
    int index = -1;
    EXPECT_TRUE(FindBuiltinTexEnvParam(name, &index)) << name;
    return device().GetBuiltinParamValues().GetTexEnvParam(index).GetTextureID();
  }
  Vector4f TexelSize(const char* name)
  {
    int index = -1;
    EXPECT_TRUE(FindBuiltinVectorParam((std::string(name) + "_TexelSize").c_str(), &index)) << name;
    return device().GetBuiltinParamValues().GetVectorParam(index);
  }
};
}

TEST_F(BuiltinTexturesTest, NothingBeforeInitialisation)
{
  EXPECT_EQ(GetBuiltinWhiteTexture(), nullptr);
  EXPECT_EQ(GetBuiltinBlackTexture(), nullptr);
  EXPECT_EQ(GetBuiltinHaloTexture(), nullptr);
  EXPECT_EQ(GetBuiltinAttenuationTexture(), nullptr);
  EXPECT_EQ(GetBuiltinBlackTextureID(), 0u);
  for (int dimension : {2, 3, 4, 5})
    EXPECT_EQ(GetDefaultTextureID(dimension), 0u);
}

TEST_F(BuiltinTexturesTest, TexelsAndBindings)
{
  InitializeBuiltinTextures();
  int count = CountTextures();
  EXPECT_EQ(count, 10);   // no cube maps, no volume textures on this device
  InitializeBuiltinTextures();
  EXPECT_EQ(CountTextures(), count);

  Texture2D* white = GetBuiltinWhiteTexture();
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(white->GetRawImageData()[5], 255);
  EXPECT_EQ(white->GetAnisoLevel(), 0);
  EXPECT_EQ(Bound("white"), white->GetUnscaledTextureID());
  Vector4f texel = TexelSize("white");
  // x is the reciprocal of a 4-texel side, 1 / 4 = 0.25, and w is a side itself.
  EXPECT_FLOAT_EQ(texel.x, 0.25f);
  EXPECT_FLOAT_EQ(texel.w, 4.0f);
  TextureID black = GetBuiltinBlackTextureID();
  EXPECT_NE(black, 0u);
  for (const char* name : {"black", "lightmap", "zentu_Lightmap", "zentu_LightmapInd", "zentu_LightmapThird"})
    EXPECT_EQ(Bound(name), black) << name;
  EXPECT_EQ(GetBuiltinBlackTexture()->GetRawImageData()[3], 0);
  EXPECT_EQ((GetBuiltinBlackTexture()->GetHideFlags()), 13);

  Texture2D* ramp = Find("grayscaleRamp");
  ASSERT_NE(ramp, nullptr);
  EXPECT_EQ(ramp->GetDataWidth(), 256);
  EXPECT_EQ(ramp->GetDataHeight(), 2);
  EXPECT_EQ(Bound("greyscaleRamp"), ramp->GetUnscaledTextureID());
  EXPECT_EQ(ramp->GetWrapMode(), kTexWrapClamp);
  // A column's number is its grey level in all four channels, and both rows agree: column 200 of
  // row 1 starts at byte (256 + 200) * 4 = 1824.
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(ramp->GetRawImageData()[(row * 256 + 200) * 4 + c], 200);

  Texture2D* halo = GetBuiltinHaloTexture();
  ASSERT_NE(halo, nullptr);
  EXPECT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
  // One byte per pixel, 64 per row: byte 2080 is pixel (32, 32), the bright centre, and byte 2048
  // the left end of the same row.
  EXPECT_EQ(halo->GetRawImageData()[32 * 64 + 32], 255);
  EXPECT_EQ(halo->GetRawImageData()[32 * 64 + 0], 0);
  EXPECT_EQ(halo->GetWrapMode(), kTexWrapClamp);

  Texture2D* attenuation = GetBuiltinAttenuationTexture();
  ASSERT_NE(attenuation, nullptr);
  ASSERT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);   // the null device has no Alpha16
  const uint8_t* a = attenuation->GetRawImageData();
  EXPECT_EQ(a[0], 255);
  // The 16-bit values of the next test scaled down: 4854 / 65535 * 255 = 18.9, stored as 19, and
  // the last one, 7, becomes 0.
  EXPECT_EQ(a[512], 19);
  EXPECT_EQ(a[1023], 0);

  Texture2D* rotation = Find("zentu_RandomRotation16");
  ASSERT_NE(rotation, nullptr);
  EXPECT_EQ(rotation->GetDataWidth(), 16);
  for (int i = 0; i < 256; ++i)
  {
    const uint8_t* p = rotation->GetRawImageData() + i * 4;
    // Bytes 0 and 3 hold the cosine, byte 2 the sine and byte 1 its negative, mapped from -1..1 to
    // 0..255. Rounding moves a decoded value by up to 1/255, which shifts c * c + s * s by about
    // 0.011 at worst, within the 0.02.
    float c = 2.0f * p[0] / 255.0f - 1.0f, s = 2.0f * p[2] / 255.0f - 1.0f;
    EXPECT_NEAR(c * c + s * s, 1.0f, 0.02f) << i;
    EXPECT_EQ(p[0], p[3]);
    EXPECT_NEAR(int(p[1]) + int(p[2]), 255, 1);
  }

  // The red one has a mip chain, uploaded with it.
  bool redUploaded = false;
  // A later match overwrites an earlier one, so the last upload of the red texture decides.
  for (const auto& up : device().uploads)
    if (up.texture == Bound("red"))
      redUploaded = up.mipCount == 3 && up.bytes[0] == 255 && up.bytes[3] == 0;
  EXPECT_TRUE(redUploaded);

  EXPECT_NE(GetDefaultTextureID(2), 0u);
  // Dimension 5 shares the default of dimension 2; 3 and 4 have none while cube and volume
  // textures are off.
  EXPECT_EQ(GetDefaultTextureID(5), GetDefaultTextureID(2));
  EXPECT_EQ(GetDefaultTextureID(3), 0u);
  EXPECT_EQ(GetDefaultTextureID(4), 0u);
  EXPECT_EQ(Bound("_DitherMaskLOD"), 0u);
}

TEST_F(BuiltinTexturesTest, SixteenBitAttenuationCubeAndVolumeDefaultsAndTheDitherMask)
{
  gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16] = true;
  gGraphicsCaps.hasCubeMaps = true;
  gGraphicsCaps.hasVolumeTextures = true;
  InitializeBuiltinTextures();
  EXPECT_EQ(CountTextures(), 13);

  Texture2D* attenuation = GetBuiltinAttenuationTexture();
  ASSERT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha16);
  // Low byte first: 4854 is 0x12F6, stored as 0xF6, 0x12.
  auto at = [&](int x) { const uint8_t* p = attenuation->GetRawImageData() + x * 2; return p[0] | (p[1] << 8); };
  EXPECT_EQ(at(0), 65535);
  EXPECT_EQ(at(512), 4854);
  EXPECT_EQ(at(1023), 7);

  EXPECT_NE(GetDefaultTextureID(3), 0u);
  EXPECT_NE(GetDefaultTextureID(4), 0u);
  EXPECT_NE(GetDefaultTextureID(3), GetDefaultTextureID(4));

  TextureID dither = Bound("_DitherMaskLOD");
  ASSERT_NE(dither, 0u);
  const TextureRecordingDevice::Upload* upload = nullptr;
  for (const auto& up : device().uploads)
    if (up.texture == dither)
      upload = &up;
  ASSERT_NE(upload, nullptr);
  EXPECT_STREQ(upload->kind, "3D");
  EXPECT_EQ(upload->depth, 16);
  ASSERT_EQ(upload->bytes.size(), 256u);
  // The upload is 16 slices of 16 one-byte cells, so cell(4, 2) is byte 66. Cell 1, checked
  // through all the slices, turns on at slice 8 and stays on.
  auto cell = [&](int slice, int index) { return upload->bytes[slice * 16 + index]; };
  EXPECT_EQ(cell(0, 0), 0);      // threshold 0: not below 0
  EXPECT_EQ(cell(1, 0), 255);    // below 1
  EXPECT_EQ(cell(15, 0), 255);
  EXPECT_EQ(cell(3, 2), 0);      // threshold 3
  EXPECT_EQ(cell(4, 2), 255);
  for (int slice = 0; slice < 16; ++slice)
    EXPECT_EQ(cell(slice, 1), slice < 8 ? 0 : 255) << slice;   // threshold 9
  bool pointFiltered = false;
  for (const auto& p : device().params)
    if (p.texture == dither)
      pointFiltered = p.filter == 0 && p.aniso == 1;
  EXPECT_TRUE(pointFiltered);
}

/*
 * Follows texture sampling settings from the setters to the device, using a recording device to
 * see which calls arrive. Some settings belong to one texture (filter, wrap, anisotropy level, mip
 * bias), while the anisotropic mode, its limits and the master texture limit are shared by the
 * whole process. Most tests clear the record after setting up, so that the calls they count come
 * from the step under test. The fixture saves the shared settings before a test and restores them
 * afterwards, which keeps the tests independent of their order.
 */
#include "TextureTestSupport.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Support/LogCapture.h"

namespace
{
// Puts the process-wide texture settings back.
struct ScopedTextureGlobals
{
  int minAniso, maxAniso, mode, limit;
  ScopedTextureGlobals() : mode(Texture::GetAnisotropicFilteringMode()), limit(Texture::GetMasterTextureLimit())
  {
    // Both limits come back through reference arguments, so they are read here and not in the
    // initializer list.
    GetTextureAnisoLimits(minAniso, maxAniso);
  }
  ~ScopedTextureGlobals()
  {
    // Passing false stores the limit without uploading any texture again.
    Texture::SetMasterTextureLimit(limit, false);
    // The mode goes back before the limits, because modes bring limits of their own, such as (1,
    // 1) for mode 0. In the other order the saved pair could be overwritten.
    Texture::SetAnisotropicFilteringMode(mode);
    // Limits outside 1 to 16 are logged when set, and this keeps such a message out of the test
    // output.
    LogCapture quiet;
    SetTextureAnisoLimits(minAniso, maxAniso);
  }
};
}

class TextureSettingsTest : public TextureTest
{
protected:
  // Being a member of the derived class, this is destroyed after TearDown has deleted the textures
  // but before the base class removes the recording device.
  ScopedTextureGlobals globals;
};

TEST_F(TextureSettingsTest, AnisotropySentForEachModeFilterAndLevel)
{
  // The level is clamped to the limits of the mode, so in mode 2 a level of 2 is raised to 9 and
  // 20 is lowered to 16. Filter 0 or level 0 bypasses the clamp and sends 1.
  struct Case { int mode, filter, aniso, sent; };
  const Case cases[] = {
    {1, 0, 8, 1},     // no filtering: no anisotropy
    {1, 1, 0, 1},     // level 0 means none whatever the limits
    {1, 1, 8, 8},
    {1, 2, 20, 16},   // the upper limit
    {0, 2, 8, 1},     // mode 0: (1, 1)
    {2, 1, 2, 9},     // forced: (9, 16)
    {2, 1, 12, 12},
    {2, 1, 20, 16},
    {2, 0, 12, 1},
  };
  for (const Case& c : cases)
  {
    Texture::SetAnisotropicFilteringMode(c.mode);
    GLTextureSettings settings;
    settings.m_FilterMode = c.filter;
    settings.m_Aniso = c.aniso;
    EXPECT_EQ(settings.GetDeviceAnisotropy(), c.sent) << "mode " << c.mode << " filter " << c.filter << " aniso " << c.aniso;
  }
}

TEST_F(TextureSettingsTest, ModeChangesApplyToEveryTextureOnlyWhenTheModeChanges)
{
  Texture2D* a = Make();
  Texture2D* b = Make();
  a->SetAnisoLevel(12);
  // Puts the mode at a known value first, so that the second identical call is certain to change
  // nothing.
  Texture::SetAnisotropicFilteringMode(1);
  device().Clear();
  Texture::SetAnisotropicFilteringMode(1);
  EXPECT_TRUE(device().params.empty());
  Texture::SetAnisotropicFilteringMode(2);
  // Zero stands for a texture that was not seen, since the smallest anisotropy sent is 1.
  int seenA = 0, seenB = 0;
  for (const auto& p : device().params)
  {
    if (p.texture == a->GetUnscaledTextureID())
      seenA = p.aniso;
    if (p.texture == b->GetUnscaledTextureID())
      seenB = p.aniso;
  }
  EXPECT_EQ(seenA, 12);
  // This texture keeps its level from Reset, which the forced lower limit raises to 9, while 12
  // already lies inside the limits.
  EXPECT_EQ(seenB, 9);
}

TEST_F(TextureSettingsTest, LimitsOutOfRangeAreLoggedAndKept)
{
  LogCapture log;
  // Each bad limit is reported on its own, yet both are stored as given and not clamped.
  SetTextureAnisoLimits(0, 20);
  EXPECT_EQ(log.Count("gUserMinAniso < 1"), 1u);
  EXPECT_EQ(log.Count("gUserMaxAniso > 16"), 1u);
  int lo = -1, hi = -1;
  GetTextureAnisoLimits(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 20);
}

TEST_F(TextureSettingsTest, SettersReachTheDeviceOnlyOnChange)
{
  Texture2D* texture = Make();
  device().Clear();
  texture->SetFilterMode(1);          // already bilinear
  texture->SetWrapMode(0);
  EXPECT_TRUE(device().params.empty());
  texture->SetWrapMode(1);
  ASSERT_EQ(device().params.size(), 1u);
  EXPECT_EQ(device().params[0].wrap, 1);
  EXPECT_EQ(device().params[0].texture, texture->GetUnscaledTextureID());
  texture->SetFilterMode(0);
  EXPECT_EQ(device().params.back().filter, 0);
  // The texture's own level is not touched here: point filtering alone brings the value sent down
  // to 1.
  EXPECT_EQ(device().params.back().aniso, 1);
}

TEST_F(TextureSettingsTest, MipBiasReachesTheTextureEnvironmentsNotTheDevice)
{
  Texture2D* texture = Make();
  // These live on the stack and are gone before TearDown deletes the texture, so both must be
  // unregistered inside the test.
  TexEnv first, second;
  texture->AddTexEnvUser(&first);
  texture->AddTexEnvUser(&second);
  texture->SetMipMapBias(-0.5f);
  TexEnvDeviceData data{};
  first.PrepareDeviceData(0, nullptr, data);
  EXPECT_FLOAT_EQ(data.mipBias, -0.5f);
  second.PrepareDeviceData(0, nullptr, data);
  EXPECT_FLOAT_EQ(data.mipBias, -0.5f);
  texture->RemoveTexEnvUser(&first);
  // Only the second environment is still registered, so the first keeps the bias it was last
  // given.
  texture->SetMipMapBias(1.0f);
  first.PrepareDeviceData(0, nullptr, data);
  EXPECT_FLOAT_EQ(data.mipBias, -0.5f);
  // Users added by hand leave by hand: the texture tells its users as it goes.
  texture->RemoveTexEnvUser(&second);
}

TEST_F(TextureSettingsTest, MasterTextureLimitReuploadsOnlyWhenChangedAndAsked)
{
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, kTexInitMipMap, 1));
  texture->UploadTexture(false);
  device().Clear();
  // Asking for an upload has no effect when the limit stays the same.
  Texture::SetMasterTextureLimit(Texture::GetMasterTextureLimit(), true);
  EXPECT_TRUE(device().uploads.empty());
  Texture::SetMasterTextureLimit(1, false);   // stored for later uploads only
  EXPECT_TRUE(device().uploads.empty());
  Texture::SetMasterTextureLimit(2, true);
  ASSERT_EQ(device().uploads.size(), 1u);
  EXPECT_EQ(device().uploads[0].skip, 2);
  // The old device texture is deleted once and the new upload uses the same id.
  EXPECT_EQ(device().deletes, std::vector<TextureID>{texture->GetUnscaledTextureID()});
}

TEST_F(TextureSettingsTest, ConsistencyCheckRepairsFilterAndWrap)
{
  Texture2D* texture = Make();
  // Writing through the settings reference goes past the setters, as damaged loaded data would.
  texture->GetSettings().m_FilterMode = 7;
  texture->GetSettings().m_WrapMode = -2;
  texture->GetSettings().m_Aniso = 99;
  texture->CheckConsistency();
  EXPECT_EQ(texture->GetFilterMode(), 2);
  EXPECT_EQ(texture->GetWrapMode(), 0);
  // An excessive level is left alone, because it is clamped whenever the value for the device is
  // worked out.
  EXPECT_EQ(texture->GetAnisoLevel(), 99);
}

TEST_F(TextureSettingsTest, TextureIDsAreNeverReused)
{
  Texture2D* a = Make();
  TextureID first = a->GetUnscaledTextureID(), padded = a->GetPaddedTextureID();
  // Must come before the delete, or TearDown would delete the same object a second time.
  Forget(a);
  DeleteObject(a);
  Texture2D* b = Make();
  EXPECT_NE(b->GetUnscaledTextureID(), first);
  EXPECT_NE(b->GetUnscaledTextureID(), padded);
  // Each texture takes two ids. Comparing with the padded one shows that numbering continues past
  // both after the texture is gone.
  EXPECT_GT(b->GetUnscaledTextureID(), padded);
}

TEST_F(TextureSettingsTest, ADeviceResetReachesEveryTextureThroughTheDeviceLayer)
{
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
  texture->UploadTexture(false);
  device().Clear();
  // The hook is global, so the previous one is kept and put back at the end. Without a hook the
  // reset has nobody to tell.
  GfxResourceHook previous = SetGfxTextureReuploadHook(nullptr);
  RecreateGfxResources(kRecreateReuploadTextures);   // no hook: nothing
  EXPECT_TRUE(device().uploads.empty());
  // Installs the hook that uploads the textures again, which is why the same reset now has an
  // effect.
  Texture::InitializeClass();
  RecreateGfxResources(kRecreateReuploadTextures);
  Texture::CleanupClass();
  SetGfxTextureReuploadHook(previous);
  ASSERT_EQ(device().uploads.size(), 1u);
  EXPECT_EQ(device().uploads[0].flags, 1);
  EXPECT_EQ(device().deletes, std::vector<TextureID>{texture->GetUnscaledTextureID()});
}

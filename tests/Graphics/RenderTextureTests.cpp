/*
 * Takes render textures through their life on a recording device: description, creation,
 * activation, release and grabbing. Surfaces appear when a texture is created outright or first
 * used, and while they exist the description is locked. Create answers only true or false, so the
 * tests tell refusals apart by their log messages. Many tests alter the global capabilities and
 * rely on a scope object to restore them.
 */
#include "RenderTextureTestSupport.h"
#include <functional>
#include "Runtime/Graphics/Image.h"
#include "Support/LogCapture.h"

TEST_F(RenderTextureTest, CreateRefusesWhatTheDeviceCannotMake)
{
  struct Case
  {
    const char* name;
    std::function<void(RenderTexture&)> setUp;
    const char* message;
  };
  // The cases start from 64x64 with full capabilities and a maximum size of 256. For example,
  // 300x300 is over the maximum and, not being a power of two, cannot be halved to fit, while
  // 128x64 has good sides for a cube map except that they differ.
  const Case cases[] = {
    {"zero width", [](RenderTexture& rt) { rt.SetWidth(0); }, "RenderTexture.Create failed: width & height must be larger than 0"},
    {"cube not square", [](RenderTexture& rt) { rt.SetIsCubemap(true); rt.SetWidth(128); rt.SetHeight(64); },
     "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
    {"too large, not a power of two", [](RenderTexture& rt) { rt.SetWidth(300); rt.SetHeight(300); }, "RenderTexture.Create failed: requested size is too large."},
    {"tiny maximum", [](RenderTexture& rt) { gGraphicsCaps.maxRenderTextureSize = 3; rt.SetWidth(512); },
     "RenderTexture.Create failed: maxRenderTextureSize is too small"},
    {"format", [](RenderTexture& rt) { gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf] = false; rt.SetColorFormat(kRTFormatARGBHalf); },
     "RenderTexture.Create failed: format unsupported."},
    {"format number past the table", [](RenderTexture& rt) { rt.SetColorFormat(42); }, "RenderTexture.Create failed: format unsupported."},
    {"no npot", [](RenderTexture& rt) { gGraphicsCaps.npotSupport = 0; rt.SetWidth(100); }, "RenderTexture.Create failed: non-power-of-two sizes not supported."},
    {"no cube targets", [](RenderTexture& rt) { gGraphicsCaps.hasRenderToCubemap = false; gGraphicsCaps.hasCubeMaps = true; rt.SetIsCubemap(true); },
     "RenderTexture.Create failed: cubemap not supported."},
    {"depth cube", [](RenderTexture& rt) { gGraphicsCaps.hasRenderToCubemap = gGraphicsCaps.hasCubeMaps = true; rt.SetIsCubemap(true); rt.SetColorFormat(kRTFormatDepth); },
     "RenderTexture.Create failed: cubemap not supported."},
  };
  for (const Case& c : cases)
  {
    // A scope for each case, so a capability taken away by one does not fail the next for the
    // wrong reason.
    ScopedRenderCaps caps;
    // Left unawakened, because waking would make the cube's height equal its width and hide the
    // case that is not square.
    RenderTexture* rt = MakeRT(64, 64, false);
    c.setUp(*rt);
    LogCapture log;
    EXPECT_FALSE(rt->Create()) << c.name;
    EXPECT_FALSE(rt->IsCreated()) << c.name;
    EXPECT_EQ(log.Count(c.message), 1u) << c.name << ": " << log.Text();
    // The shorter text matches any creation failure, so this proves that no second message follows
    // the specific one.
    EXPECT_EQ(log.Count("RenderTexture.Create failed"), 1u) << c.name;
  }
  // The device makes neither surface.
  surfaces().makeSurfaces = false;
  RenderTexture* rt = MakeRT(64, 64);
  LogCapture log;
  EXPECT_FALSE(rt->Create());
  EXPECT_EQ(log.Count("RenderTexture.Create failed"), 1u);
  // With the colon the count is zero: when the device itself gives no surface, the failure is
  // logged without a reason.
  EXPECT_EQ(log.Count("RenderTexture.Create failed:"), 0u);
}

TEST_F(RenderTextureTest, PowerOfTwoSizesAreHalvedUntilTheDeviceTakesThem)
{
  struct Case { int w, h, createdW, createdH; };
  // Both sides halve together but stop at 4. 1024x8 goes to 512x4 and then 256x4; 8x2048 goes to
  // 4x1024, 4x512 and 4x256; 256x16 already fits and stays.
  const Case cases[] = {{512, 512, 256, 256}, {1024, 8, 256, 4}, {256, 16, 256, 16}, {8, 2048, 4, 256}};
  for (const Case& c : cases)
  {
    RenderTexture* rt = MakeRT(c.w, c.h);
    ASSERT_TRUE(rt->Create()) << c.w << "x" << c.h;
    // The texture takes on the reduced size itself, so callers read back what was really made.
    EXPECT_EQ(rt->GetWidth(), c.createdW);
    EXPECT_EQ(rt->GetHeight(), c.createdH);
    // The last record is the depth surface, which is made after the colour one and must have the
    // same size.
    EXPECT_EQ(surfaces().made.back().width, c.createdW);
    EXPECT_EQ(surfaces().made.back().height, c.createdH);
  }
  // A device that refuses even 4x4 ends the halving with a message, not a hang.
  surfaces().refuseEverySize = true;
  RenderTexture* rt = MakeRT(64, 64);
  LogCapture log;
  EXPECT_FALSE(rt->Create());
  EXPECT_EQ(log.Count("RenderTexture.Create failed: requested size is too large."), 1u);
}

TEST_F(RenderTextureTest, SurfacesAreMadeWithTheDescription)
{
  // With this capability the depth goes into a texture of its own, under the secondary ID checked
  // below.
  gGraphicsCaps.hasDepthBufferTexture = true;
  gGraphicsCaps.hasAutoMipMapGeneration = true;
  RenderTexture* rt = MakeRT(128, 128);
  rt->SetUseMipMap(true);
  rt->SetColorFormat(kRTFormatARGBHalf);
  ASSERT_TRUE(rt->Create());
  ASSERT_EQ(surfaces().made.size(), 2u);
  const SurfaceRecordingDevice::Made& color = surfaces().made[0];
  const SurfaceRecordingDevice::Made& depth = surfaces().made[1];
  EXPECT_TRUE(color.color);
  EXPECT_EQ(color.texture, rt->GetUnscaledTextureID());
  EXPECT_EQ(color.format, kRTFormatARGBHalf);
  EXPECT_EQ(color.flags, 2u);   // mip
  EXPECT_FALSE(depth.color);
  EXPECT_EQ(depth.texture, rt->GetSecondaryTextureID());
  EXPECT_TRUE(rt->DepthIsTexture());
  EXPECT_EQ(depth.format, kDepthFormat24);

  // A native depth texture renders its depth into the main id and has no colour id.
  gGraphicsCaps.hasNativeDepthTexture = true;
  RenderTexture* depthRT = MakeRT(64, 64, false);
  // Set before waking, so that the texture wakes as a depth texture.
  depthRT->SetColorFormat(kRTFormatDepth);
  depthRT->Awake(kAwakeInstantiateOrCreate);
  // Drops the first texture's records, so that indices 0 and 1 below belong to this one.
  surfaces().made.clear();
  ASSERT_TRUE(depthRT->Create());
  // A colour surface is still requested, only with no texture behind it.
  EXPECT_EQ(surfaces().made[0].texture, 0u);
  EXPECT_EQ(surfaces().made[1].texture, depthRT->GetUnscaledTextureID());
  EXPECT_FALSE(depthRT->DepthIsTexture());
  EXPECT_EQ(depthRT->GetWrapMode(), 1);
}

TEST_F(RenderTextureTest, DescriptionCannotChangeWhileCreated)
{
  RenderTexture* rt = MakeRT(64, 64);
  ASSERT_TRUE(rt->Create());
  // The calls are stored and run later, each under its own log capture. The first two messages are
  // the same text, so a shared log would count both together.
  struct Case { const char* message; std::function<void()> call; };
  const Case cases[] = {
    {"Resizing of render texture that is loaded not supported!", [&] { rt->SetWidth(32); }},
    {"Resizing of render texture that is loaded not supported!", [&] { rt->SetHeight(32); }},
    {"Setting depth of render texture that is loaded not supported!", [&] { rt->SetDepthFormat(0); }},
    {"Changing format of render texture that is loaded not supported!", [&] { rt->SetColorFormat(kRTFormatRGB565); }},
    {"Setting cubemap mode of render texture that is loaded not supported!", [&] { rt->SetIsCubemap(true); }},
    {"Changing srgb mode of render texture that is loaded not supported!", [&] { rt->SetSRGBReadWrite(true); }},
  };
  for (const Case& c : cases)
  {
    LogCapture log;
    c.call();
    EXPECT_EQ(log.Count(c.message), 1u) << c.message;
  }
  // A refused setter must leave the old value standing as well as log.
  EXPECT_EQ(rt->GetWidth(), 64);
  EXPECT_EQ(rt->GetHeight(), 64);
  EXPECT_EQ(rt->GetDepthFormat(), kDepthFormat24);
  EXPECT_EQ(rt->GetColorFormat(), kRTFormatARGB32);
  EXPECT_FALSE(rt->GetIsCubemap());
  {
    // The mip flag at its current value is no change at all.
    LogCapture log;
    rt->SetUseMipMap(false);
    EXPECT_EQ(log.Text(), "");
  }
  // Mipmaps are made available first, so that the refusal can come only from the texture being
  // created.
  gGraphicsCaps.hasAutoMipMapGeneration = true;
  LogCapture log;
  rt->SetUseMipMap(true);
  EXPECT_EQ(log.Count("Setting mipmap mode of render texture that is loaded not supported!"), 1u);
  // Releasing the surfaces unlocks the description, and the same width that was refused above is
  // now accepted.
  rt->Release();
  rt->SetWidth(32);
  EXPECT_EQ(rt->GetWidth(), 32);
}

TEST_F(RenderTextureTest, ActiveTextureAndItsRelease)
{
  RenderTexture* rt = MakeRT(64, 32);
  RenderTexture::SetActive(rt);
  EXPECT_TRUE(rt->IsCreated());
  EXPECT_EQ(RenderTexture::GetActive(), rt);
  EXPECT_EQ(surfaces().activeColor, rt->GetColorSurfaceHandle());
  {
    LogCapture log;
    // Releasing the active texture is allowed but logged, and it also deactivates it, so no
    // released surface stays bound.
    rt->Release();
    EXPECT_EQ(log.Count("Releasing render texture that is set to be RenderTexture.active!"), 1u);
  }
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  EXPECT_FALSE(rt->IsCreated());

  // A texture whose creation fails renders to the back buffer.
  RenderTexture* bad = MakeRT(300, 300);
  LogCapture log;
  // 300x300 cannot be created under the 256 maximum, so activation ends with no active texture
  // instead of keeping the one asked for.
  RenderTexture::SetActive(bad);
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  EXPECT_EQ(surfaces().activeColor, nullptr);
}

TEST_F(RenderTextureTest, DisablingReleasesEveryTextureAndEnablingMakesThemOnUse)
{
  RenderTexture* a = MakeRT(64, 64);
  RenderTexture* b = MakeRT(32, 32);
  ASSERT_TRUE(a->Create());
  ASSERT_TRUE(b->Create());
  EXPECT_EQ(RenderTexture::GetTotalSurfaceMemory(), a->EstimateMemory() + b->EstimateMemory());
  RenderTexture::SetEnabled(false);
  EXPECT_FALSE(RenderTexture::IsEnabled());
  EXPECT_FALSE(a->IsCreated());
  EXPECT_FALSE(b->IsCreated());
  EXPECT_EQ(RenderTexture::GetTotalSurfaceMemory(), 0u);
  // While render textures are disabled, even an explicit Create is refused.
  EXPECT_FALSE(a->Create());
  RenderTexture::SetEnabled(true);
  // Enabling brings nothing back by itself; the surfaces return with this use.
  RenderTexture::SetActive(b);
  EXPECT_TRUE(b->IsCreated());
  // Deactivated first, so that ReleaseAll does not meet an active texture.
  RenderTexture::SetActive(nullptr);
  RenderTexture::ReleaseAll();
  EXPECT_FALSE(b->IsCreated());
}

TEST_F(RenderTextureTest, MemoryEstimateCountsFacesMipsAndDepthIn64Bits)
{
  gGraphicsCaps.hasAutoMipMapGeneration = true;
  struct Case { int size, format, depth; bool cube, mip; uint64_t bytes; };
  // Mipmaps add a third to the colour part only, rounded down, and depth counts once even for a
  // cube. The second case is 131072 + 43690 + 131072 = 305834 bytes. The last comes to 4563402752,
  // which 32 bits would wrap to 268435456.
  const Case cases[] = {
    {256, kRTFormatARGB32, kDepthFormat24, false, false, 256ull * 256 * 4 + 256ull * 256 * 4},
    {256, kRTFormatRGB565, kDepthFormat16, false, true, 256ull * 256 * 2 + 256ull * 256 * 2 / 3 + 256ull * 256 * 2},
    {64, kRTFormatARGB32, kDepthFormatNone, true, false, 64ull * 64 * 4 * 6},
    // Past 4 GB: 8192^2 x 8 x 6 plus a third, plus the depth once.
    {8192, kRTFormatARGBHalf, kDepthFormat24, true, true, 8192ull * 8192 * 8 * 6 + 8192ull * 8192 * 8 * 6 / 3 + 8192ull * 8192 * 4},
  };
  for (const Case& c : cases)
  {
    // Neither woken nor created: the estimate comes from the description alone, which is why 8192
    // can be tried with a 256 maximum.
    RenderTexture* rt = MakeRT(c.size, c.size, false);
    rt->SetColorFormat(c.format);
    rt->SetDepthFormat(c.depth);
    rt->SetIsCubemap(c.cube);
    rt->SetUseMipMap(c.mip);
    EXPECT_EQ(rt->EstimateMemory(), c.bytes) << c.size;
  }
}

TEST_F(RenderTextureTest, AwakeMendsTheDescriptionAndCubesAreFourDimensional)
{
  RenderTexture* cube = MakeRT(128, 64, false);
  cube->SetIsCubemap(true);
  cube->Awake(kAwakeInstantiateOrCreate);
  // The height follows the width, so 128x64 becomes 128x128 and not 64x64.
  EXPECT_EQ(cube->GetHeight(), 128);
  EXPECT_EQ(cube->GetDimension(), 4);
  ImageBuffer image(4, 4, kTexFormatRGBA32);
  // A cube map has no single image to hand over, so extraction must report failure.
  EXPECT_FALSE(cube->ExtractImage(&image));

  RenderTexture* npot = MakeRT(100, 64, false);
  // Wrap mode 0 does not survive waking at width 100, which is not a power of two; it becomes 1.
  npot->SetWrapMode(0);
  npot->Awake(kAwakeInstantiateOrCreate);
  EXPECT_EQ(npot->GetWrapMode(), 1);
  // The texel size is one over the width, here 1/100.
  EXPECT_FLOAT_EQ(npot->GetTexelSizeX(), 0.01f);
  EXPECT_FALSE(npot->IsPowerOfTwo());
}

TEST_F(RenderTextureTest, GrabPixelsClipsToTheTexture)
{
  RenderTexture* rt = MakeRT(64, 64);
  // The range runs from x = -10 to 10, so only the part from 0 to 10 lies inside and is copied.
  // The grab also creates the surfaces.
  rt->GrabPixels(-10, 0, 20, 20);
  EXPECT_TRUE(rt->IsCreated());
  EXPECT_EQ(surfaces().grabs, 1);
  // From -30 to -10 everything lies left of the texture, so the device must not be called and the
  // count stays at 1.
  rt->GrabPixels(-30, 0, 20, 20);   // nothing left to copy
  EXPECT_EQ(surfaces().grabs, 1);
}

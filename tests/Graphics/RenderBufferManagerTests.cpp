/*
 * Exercises a pool that lends render textures, takes them back, reuses them and destroys the ones
 * left idle. Textures are followed by pointer while they live and by instance ID once the pool may
 * have destroyed them. The taken and free counts tell where the pool holds a texture after a step.
 */
#include "RenderTextureTestSupport.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Support/LogCapture.h"

namespace
{
  class RenderBufferManagerTest : public RenderTextureTest
  {
  protected:
    void TearDown() override
    {
      // Emptied first, so the pool's textures go while the base fixture is still set up.
      pool.Cleanup();
      RenderTextureTest::TearDown();
    }
    RenderTexture* Get(int w = 64, int h = 64, int readWrite = 1) { return pool.GetTempBuffer(w, h, kDepthFormat16, kRTFormatARGB32, false, false, readWrite); }
    // Goes by ID because a pointer to a destroyed texture could not be tested.
    static bool Exists(int id) { return FindObjectByInstanceID(id) != nullptr; }

    RenderBufferManager pool;
  };

  bool CameraOf333By200(float& w, float& h)
  {
    // The fractions tell rounding from truncation: 333.4 must become 333 and 199.6 must become
    // 200, where cutting off would give 199.
    w = 333.4f;
    h = 199.6f;
    return true;
  }
}

TEST_F(RenderBufferManagerTest, EqualRequestsGiveDifferentTexturesWithConsecutiveNames)
{
  RenderTexture* a = Get();
  RenderTexture* b = Get();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_STREQ(a->GetName(), "TempBuffer 1");
  EXPECT_STREQ(b->GetName(), "TempBuffer 2");
  EXPECT_EQ(a->GetHideFlags(), kDontUnload);
  EXPECT_EQ(a->GetDepthFormat(), kDepthFormat16);
  EXPECT_FALSE(a->IsCreated());   // surfaces come with the first use
  EXPECT_EQ(pool.GetTakenCount(), 2);
}

TEST_F(RenderBufferManagerTest, AReleasedTextureIsReusedResetToClamp)
{
  RenderTexture* a = Get();
  // Both modes are moved off the value 1 expected below, so that the reset on reuse shows.
  a->SetFilterMode(0);
  a->SetWrapMode(0);
  pool.ReleaseTempBuffer(a);
  // Ten upkeeps stay under the sixteen that destroy a free texture.
  for (int frame = 0; frame < 10; ++frame)
    pool.GarbageCollect();
  RenderTexture* again = Get();
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->GetFilterMode(), 1);
  EXPECT_EQ(again->GetWrapMode(), 1);
  // Another size is another texture.
  EXPECT_NE(Get(32, 64), a);
}

TEST_F(RenderBufferManagerTest, AFreeTextureExpiresAtTheSixteenthUpkeep)
{
  RenderTexture* a = Get();
  int id = a->GetInstanceID();
  pool.ReleaseTempBuffer(a);
  for (int frame = 1; frame <= 15; ++frame)
  {
    pool.GarbageCollect();
    ASSERT_TRUE(Exists(id)) << "upkeep " << frame;
  }
  pool.GarbageCollect();
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(pool.GetFreeCount(), 0);
  // Taken textures never expire.
  RenderTexture* kept = Get();
  int keptID = kept->GetInstanceID();
  for (int frame = 0; frame < 40; ++frame)
    pool.GarbageCollect();
  EXPECT_TRUE(Exists(keptID));
}

TEST_F(RenderBufferManagerTest, ReleasingWhatThePoolDidNotLendIsLogged)
{
  RenderTexture* a = Get();
  pool.ReleaseTempBuffer(a);
  {
    LogCapture log;
    // The texture is already free, so this second release must be reported and must not enter it
    // among the free ones twice.
    pool.ReleaseTempBuffer(a);
    EXPECT_EQ(log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"), 1u);
  }
  EXPECT_EQ(pool.GetFreeCount(), 1);
  RenderTexture* own = MakeRT(16, 16);
  LogCapture log;
  pool.ReleaseTempBuffer(own);
  pool.ReleaseTempBuffer(nullptr);
  // Two releases but one message: the foreign texture is reported and null passes silently.
  EXPECT_EQ(log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"), 1u);
  EXPECT_EQ(pool.GetFreeCount(), 1);
}

TEST_F(RenderBufferManagerTest, ScreenSizedRequestsTakeTheCurrentCamerasPixelSize)
{
  EXPECT_EQ(pool.GetTempBuffer(-1, -1, 0, kRTFormatARGB32, false, false, 1), nullptr);
  static constexpr RenderViewQueries kCamera = {&CameraOf333By200, nullptr};
  const RenderViewQueries* previous = SetRenderViewQueries(&kCamera);
  RenderTexture* screen = pool.GetTempBuffer(-1, -1, 0, kRTFormatARGB32, false, false, 1);
  // Each side is resolved by itself: -1 becomes 333 while the given 100 stays.
  RenderTexture* half = pool.GetTempBuffer(-1, 100, 0, kRTFormatARGB32, false, false, 1);
  RenderTexture* cube = pool.GetTempBuffer(-1, -1, 0, kRTFormatARGB32, true, false, 1);
  SetRenderViewQueries(previous);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetWidth(), 333);
  EXPECT_EQ(screen->GetHeight(), 200);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->GetWidth(), 333);
  EXPECT_EQ(half->GetHeight(), 100);
  EXPECT_EQ(cube, nullptr);
  // A cube map needs equal sides that are a power of two: 64x32 fails the first, 48x48 the second,
  // and 64x64 meets both.
  EXPECT_EQ(pool.GetTempBuffer(64, 32, 0, kRTFormatARGB32, true, false, 1), nullptr);
  EXPECT_EQ(pool.GetTempBuffer(48, 48, 0, kRTFormatARGB32, true, false, 1), nullptr);
  EXPECT_NE(pool.GetTempBuffer(64, 64, 0, kRTFormatARGB32, true, false, 1), nullptr);
}

TEST_F(RenderBufferManagerTest, DefaultReadWriteInGammaSpaceNeverReusesAnSRGBTexture)
{
  int previous = GetActiveColorSpace();
  SetActiveColorSpace(1);
  RenderTexture* srgb = Get(64, 64, 2);
  SetActiveColorSpace(previous);
  ASSERT_TRUE(srgb->GetSRGBReadWrite());
  // Once free, this texture matches the next request in size and formats, so only its sRGB state
  // can keep it from being reused.
  pool.ReleaseTempBuffer(srgb);
  RenderTexture* plain = Get(64, 64, 0);
  EXPECT_NE(plain, srgb);
  EXPECT_FALSE(plain->GetSRGBReadWrite());
}

TEST_F(RenderBufferManagerTest, CleanupDestroysTakenAndFreeTextures)
{
  int taken = Get()->GetInstanceID();
  RenderTexture* given = Get();
  int free = given->GetInstanceID();
  pool.ReleaseTempBuffer(given);
  pool.Cleanup();
  EXPECT_FALSE(Exists(taken));
  EXPECT_FALSE(Exists(free));
  EXPECT_EQ(pool.GetFreeCount(), 0);
  EXPECT_EQ(pool.GetTakenCount(), 0);
}

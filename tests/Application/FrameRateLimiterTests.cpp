/*
 * Checks how the target frame rate is chosen and how WaitForTargetFrameRate spaces frames, without
 * any real waiting. The limiter takes its clock as a pair of functions, so the tests pass a
 * simulated one that works on four globals, which the fixture sets back before each of its tests.
 * A limiter test sets the time of the last frame and the present time, calls the limiter once,
 * then reads how often it slept and what it wrote back as the last frame's time.
 */
#include <gtest/gtest.h>
#include "../Input/InputTestSupport.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Application/FrameRateLimiter.h"

namespace
{
// A simulated clock: every reading moves it on by a microsecond, sleeping by the time slept.
double g_Now = 0.0;
// Because a reading moves the clock on, a loop that polls for a deadline reaches it; with a step
// of 0 the clock stands still.
double g_Step = 1e-6;
double g_Slept = 0.0;
int g_Sleeps = 0;
double Now()
{
  double now = g_Now;
  g_Now += g_Step;
  return now;
}
void Sleep(double seconds)
{
  ++g_Sleeps;
  g_Slept += seconds;
  g_Now += seconds;
}
const FrameLimiterClock kSimulated = {&Now, &Sleep};

class FrameRateLimiterTest : public testing::Test
{
protected:
  void SetUp() override
  {
    g_Now = 0.0;
    g_Step = 1e-6;
    g_Slept = 0.0;
    g_Sleeps = 0;
  }
};

int g_RefreshRate = 0;
class RefreshScreen : public ScreenManager
{
public:
  Resolution GetCurrentResolution() override { return Resolution{800, 600, g_RefreshRate}; }
};
}

TEST(FrameRateTarget, TargetRateComesFromVerticalSyncOrTheSettingWithinOneToAThousand)
{
  int savedTarget = GetTargetFrameRateSetting();
  if (GetScreenManagerPtr() != nullptr)
    GTEST_SKIP() << "a screen manager exists already";
  InitScreenManager(new RefreshScreen());
  ScopedManager<QualitySettings> quality;
  quality->Reset();
  ScopedSlot slot(kQualitySettingsManager, quality.get());

  struct Case { int target; int vSync; int refresh; int expected; };
  // With vertical sync on, the setting is ignored and the refresh rate is divided by the count: 60
  // / 2 = 30 and 200 / 3 = 66, rounded down. A refresh rate of 0 gives 30 here, the same as 60 Hz
  // would.
  for (Case c : {Case{-1, 0, 60, 1000}, Case{0, 0, 60, 1000}, Case{30, 0, 60, 30}, Case{5000, 0, 60, 1000},
                 Case{120, 2, 60, 30}, Case{120, 2, 0, 30}, Case{-1, 1, 75, 75}, Case{30, 3, 200, 66}})
  {
    SetTargetFrameRateSetting(c.target);
    quality->GetLevels()[size_t(quality->GetCurrentIndex())].vSyncCount = c.vSync;
    g_RefreshRate = c.refresh;
    EXPECT_EQ(GetTargetFrameRate(), c.expected) << c.target << " vsync " << c.vSync << " at " << c.refresh;
  }
  // The setting keeps the 30 of the last case, although the effective rate there was 66.
  EXPECT_EQ(GetTargetFrameRateSetting(), 30);

  SetTargetFrameRateSetting(savedTarget);
  ReleaseScreenManager();
}

TEST_F(FrameRateLimiterTest, AnEarlyFrameWaitsAndTheCadenceStaysEven)
{
  // The limiter aims 0.1 ms short of the nominal frame: 0.03323 s at 30 frames a second. With
  // 0.010 s already gone, about 0.02323 s are left to sleep.
  const double frameTime = 1.0 / 30 - 0.0001;
  double last = 10.0;
  g_Now = 10.010;
  WaitForTargetFrameRate(last, 30, kSimulated);
  EXPECT_EQ(g_Sleeps, 1);
  EXPECT_NEAR(g_Slept, frameTime - 0.010, 1e-5);
  EXPECT_GE(g_Now - 10.0, frameTime);
  // Advanced by exactly one frame time, not to the moment the wait ended.
  EXPECT_DOUBLE_EQ(last, 10.0 + frameTime);
}

TEST_F(FrameRateLimiterTest, ALateFrameRunsAtOnceAndRestartsTheCadence)
{
  double last = 10.0;
  g_Now = 10.050;
  WaitForTargetFrameRate(last, 30, kSimulated);
  EXPECT_EQ(g_Sleeps, 0);
  // 50 ms is past the 33.2 ms frame, so the cadence restarts from now; stepping on from 10.0 would
  // leave a debt for the following frames to make up.
  EXPECT_NEAR(last, 10.050, 1e-5);
}

TEST_F(FrameRateLimiterTest, NoTargetNeverWaits)
{
  double last = 10.0;
  g_Now = 10.0001;
  WaitForTargetFrameRate(last, 0, kSimulated);
  EXPECT_EQ(g_Sleeps, 0);
  EXPECT_DOUBLE_EQ(last, 10.0001);
}

TEST_F(FrameRateLimiterTest, StillLimitsAfterHoursOfUptime)
{
  // Ten hours in, one millisecond after the last frame: in single precision the
  // two times are the same number and the frame would not wait at all.
  double last = 36000.0;
  g_Now = 36000.001;
  // Floats near 36000 are 1/256 s apart, about 3.9 ms, so the one millisecond is rounded away.
  ASSERT_EQ(float(last), float(g_Now));
  WaitForTargetFrameRate(last, 60, kSimulated);
  EXPECT_EQ(g_Sleeps, 1);
  EXPECT_GE(g_Now - 36000.0, 1.0 / 60 - 0.0001);
}

TEST_F(FrameRateLimiterTest, AClockThatStopsEndsTheSpin)
{
  // A wait that polled for its deadline alone would hang on this clock; the limiter has to notice
  // that time does not move.
  g_Step = 0.0;
  double last = 5.0;
  g_Now = 5.001;
  // Sleeping does not move this clock either.
  FrameLimiterClock frozen = {&Now, [](double) { ++g_Sleeps; }};
  WaitForTargetFrameRate(last, 30, frozen);
  EXPECT_EQ(g_Sleeps, 1);
  EXPECT_DOUBLE_EQ(last, 5.0 + (1.0 / 30 - 0.0001));
}

// The progress a batch load shows.
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include "Runtime/Serialize/LoadProgress.h"

namespace
{
TEST(LoadProgress, ShownValueRisesToItsScaleWhateverTheWeightsOrAGrowingTotal)
{
  struct Case
  {
    const char* name;
    float scale;
    float total;
    float grownTotal;   // total from the second step on (a whole file added)
    int steps;
    float last;
    float highest;
  };
  const Case cases[] = {
    {"plain", 0.9f, 4, 4, 4, 0.9f, 0.9f},
    {"total grows midway: no step back", 0.9f, 2, 20, 4, 0.45f, 0.45f},
    {"scale above one", 3.0f, 2, 2, 2, 1.0f, 1.0f},
    {"nothing counted", 0.9f, 0, 0, 1, 0.9f, 0.9f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::atomic<float> shown{0};
    LoadProgress progress;
    progress.shown = &shown;
    progress.scale = c.scale;
    progress.total = c.total;
    float previous = 0;
    float highest = 0;
    for (int i = 0; i < c.steps; ++i)
    {
      if (i == 1)
        progress.total = c.grownTotal;
      progress.Step();
      EXPECT_GE(shown.load(), previous) << "step " << i;
      EXPECT_LE(shown.load(), 1.0f);
      previous = shown.load();
      highest = std::max(highest, previous);
    }
    EXPECT_FLOAT_EQ(shown.load(), c.last);
    EXPECT_FLOAT_EQ(highest, c.highest);
  }
}

// Steps finer than the bar shows are skipped, but the bar never lags a visible step.
TEST(LoadProgress, ShownValueStaysWithinOneVisibleStepOfTheCount)
{
  for (float total : {10000.0f, 3001.0f, 7.0f})
  {
    SCOPED_TRACE(total);
    std::atomic<float> shown{0};
    LoadProgress progress;
    progress.shown = &shown;
    progress.scale = 0.9f;
    progress.total = total;
    for (int i = 1; i <= int(total); ++i)
    {
      progress.Step();
      ASSERT_GT(shown.load(), float(i) * 0.9f / total - LoadProgress::kShownStep * 1.01f) << "step " << i;
    }
    EXPECT_FLOAT_EQ(shown.load(), 0.9f);
  }
}

// A loop's stepper keeps the steps that only count in registers: the shown value after
// every step, and the count and next look at the end, are those of a Step each.
TEST(LoadProgress, StepperEndsAsAStepEachWould)
{
  struct Case
  {
    const char* name;
    bool withShown;
    float scale;
    float total;
    float done;   // where the count stands before the loop
    int steps;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
    {"a level's objects", true, 0.9f, 10000, 0, 10000},
    {"after other steps, past the total", true, 0.9f, 3001, 500, 2600},
    {"scale above one", true, 3.0f, 777, 0, 777},
    {"tiny scale: looks far apart", true, 1e-6f, 5000, 0, 5000},
    {"no shown value", false, 0.9f, 100, 0, 150},
    {"total not whole: a Step each", true, 0.9f, 1000.5f, 0, 1001},
    {"NaN scale", true, nan, 300, 0, 300},
    {"nothing counted", true, 0.9f, 0, 0, 3},
    {"past what a float counts", true, 0.9f, 3.0e7f, 16777200.0f, 40},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::atomic<float> shownPlain{0}, shownStepped{0};
    LoadProgress plain, stepped;
    for (LoadProgress* progress : {&plain, &stepped})
    {
      progress->shown = c.withShown ? (progress == &plain ? &shownPlain : &shownStepped) : nullptr;
      progress->scale = c.scale;
      progress->total = c.total;
      progress->done = c.done;
    }
    {
      LoadProgressStepper stepper(&stepped);
      for (int i = 0; i < c.steps; ++i)
      {
        plain.Step();
        stepper.Step();
        ASSERT_EQ(shownStepped.load(), shownPlain.load()) << "step " << i;
      }
    }
    EXPECT_EQ(stepped.done, plain.done);
    EXPECT_EQ(stepped.total, plain.total);
    EXPECT_TRUE(stepped.nextLook == plain.nextLook || (stepped.nextLook != stepped.nextLook && plain.nextLook != plain.nextLook));
  }
  // Without a progress nothing is touched.
  LoadProgressStepper none(nullptr);
  for (int i = 0; i < 10; ++i)
    none.Step();
  none.Flush();
}
}

// The progress a batch load shows.
#include <gtest/gtest.h>
#include <algorithm>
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
      // The first step shows 1 * 0.9 / 2 = 0.45. Against the grown total of 20 even step 4 is
      // worth only 4 * 0.9 / 20 = 0.18, so the shown value has to hold at 0.45.
      if (i == 1)
        progress.total = c.grownTotal;
      progress.Step();
      EXPECT_GE(shown.load(), previous) << "step " << i;
      // With scale 3 and total 2 the first step alone would come to 1.5, so the cap at 1 is what
      // this case relies on.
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
      // The exact share after i steps is i * 0.9 / total. The bar may trail it by one kShownStep,
      // and the factor 1.01 leaves room for float rounding.
      ASSERT_GT(shown.load(), float(i) * 0.9f / total - LoadProgress::kShownStep * 1.01f) << "step " << i;
    }
    // The final step has to reach the full scale even when its own increment is finer than a
    // visible step.
    EXPECT_FLOAT_EQ(shown.load(), 0.9f);
  }
}
}

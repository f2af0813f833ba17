/*
 * Checks that shader messages are kept sorted by line and then text, with repeats dropped, and
 * that warnings alone don't count as errors.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/ShaderErrors.h"

TEST(ShaderErrors, EntriesAreOrderedByLineThenTextAndKeptOnce)
{
  ShaderErrors errors;
  errors.Add(EngineString("b"), 3, false, -1);
  errors.Add(EngineString("a"), 3, true, -1);
  errors.Add(EngineString("z"), 1, false, -1);
  // Repeats the first entry exactly, so four calls leave three entries.
  errors.Add(EngineString("b"), 3, false, -1);
  ASSERT_EQ(errors.GetEntries().size(), 3u);
  EXPECT_EQ(errors.GetEntries()[0].message, "z");
  EXPECT_EQ(errors.GetEntries()[1].message, "a");
  EXPECT_EQ(errors.GetEntries()[2].message, "b");
}

TEST(ShaderErrors, WarningsAreNotErrors)
{
  ShaderErrors errors;
  errors.Add(EngineString("just a warning"), 1, true, -1);
  EXPECT_FALSE(errors.HasErrors());
  errors.Add(EngineString("an error"), 2, false, -1);
  EXPECT_TRUE(errors.HasErrors());
  errors.ClearForParse();
  EXPECT_TRUE(errors.GetEntries().empty());
}

/*
 * Checks the message list that a shader parse fills, and two name lookups used for shader text,
 * tags and channels. Tag IDs live in a registry shared by the whole process, so the tag test
 * registers names of its own.
 */
#include <gtest/gtest.h>
#include "Runtime/Shaders/ShaderChannelIndex.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderTags.h"

TEST(ShaderErrors, EntriesAreOrderedByLineThenTextAndKeptOnce)
{
  ShaderErrors errors;
  errors.Add(EngineString("b"), 3, false, -1);
  errors.Add(EngineString("a"), 3, true, -1);
  errors.Add(EngineString("z"), 1, false, -1);
  // Same text, line and kind as the first Add, so four calls leave three entries.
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

TEST(ShaderTags, TextsAreMatchedWithoutRegardToCase)
{
  const int queue = GetShaderTagID("ShaderTagsTestQueue");
  EXPECT_EQ(GetShaderTagID("SHADERTAGSTESTQUEUE"), queue);
  EXPECT_EQ(GetShaderTagName(queue), "ShaderTagsTestQueue") << "the text as first registered";
  const int other = GetShaderTagID("ShaderTagsTestOther");
  // IDs are handed out in sequence, so nothing may register a new tag between the two calls.
  EXPECT_EQ(other, queue + 1);
  EXPECT_EQ(GetShaderTagName(other + 1000), "<unknown tag>");
}

TEST(ShaderChannels, NamesInAnyCaseGiveTheSourceChannel)
{
  struct Case { const char* name; int index; };
  // A digit counts only where it is listed: "TexCoord1" is 4, but "texcoord0" is unknown.
  const Case cases[] = {{"vertex", 0}, {"Normal", 1}, {"COLOR", 2}, {"texcoord", 3}, {"TexCoord1", 4},
                        {"tangent", 5}, {"tangent0", -1}, {"texcoord0", -1}, {"", -1}, {nullptr, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(GetShaderChannelIndex(c.name), c.index) << (c.name ? c.name : "(null)");
}

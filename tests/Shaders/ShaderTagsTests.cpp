/*
 * Checks two name lookups that ignore case: tag texts get an ID when first seen, channel names map
 * to a fixed index.
 */
#include <gtest/gtest.h>
#include "Runtime/Shaders/ShaderChannelIndex.h"
#include "Runtime/Shaders/ShaderTags.h"

TEST(ShaderTags, TextsAreMatchedWithoutRegardToCase)
{
  const int queue = GetShaderTagID("ShaderTagsTestQueue");
  EXPECT_EQ(GetShaderTagID("SHADERTAGSTESTQUEUE"), queue);
  EXPECT_EQ(GetShaderTagName(queue), "ShaderTagsTestQueue") << "the text as first registered";
  const int other = GetShaderTagID("ShaderTagsTestOther");
  // The next new text gets the next ID, so these names must not be registered elsewhere.
  EXPECT_EQ(other, queue + 1);
  EXPECT_EQ(GetShaderTagName(other + 1000), "<unknown tag>");
}

// Texcoord alone is 3 and TexCoord1 is 4, but a suffix 0 makes the name unknown; empty and null
// give -1 as well.
TEST(ShaderChannels, NamesInAnyCaseGiveTheSourceChannel)
{
  struct Case { const char* name; int index; };
  const Case cases[] = {{"vertex", 0}, {"Normal", 1}, {"COLOR", 2}, {"texcoord", 3}, {"TexCoord1", 4},
                        {"tangent", 5}, {"tangent0", -1}, {"texcoord0", -1}, {"", -1}, {nullptr, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(GetShaderChannelIndex(c.name), c.index) << (c.name ? c.name : "(null)");
}

/*
 * Checks printf-style formatting into an engine string, including its memory label.
 */
#include <gtest/gtest.h>
#include "Runtime/Utilities/FormatToString.h"

TEST(FormatToString, FormatsUnderTheSTLLabel)
{
  EngineString s = FormatToString("%s%d.assets", "sharedassets", 3);
  EXPECT_EQ(s, "sharedassets3.assets");
  EXPECT_EQ(s.get_allocator().GetLabel(), kMemSTL);
}

TEST(FormatToString, LongOutputIsCutAtTheBuffer)
{
  std::string big(20000, 'x');
  EngineString s = FormatToString("%s", big.c_str());
  // 10239 characters plus the terminator fill 10240 bytes.
  EXPECT_EQ(s.size(), 10239u);
  EXPECT_EQ(FormatToString("%s", "").size(), 0u);
}

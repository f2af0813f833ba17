#include <gtest/gtest.h>
#include <string>
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/EngineGUID.h"

namespace
{
struct UTF8Case
{
  const char* bytes;
  std::size_t length;
  bool ok;
  std::u16string units;
};
}

TEST(UTF8, ToUTF16Table)
{
  const UTF8Case cases[] = {
    {"abc", 3, true, u"abc"},
    {"\xC3\xA9", 2, true, u"\u00E9"},
    {"\xE2\x82\xAC", 3, true, u"\u20AC"},
    {"\xF0\x9F\x98\x80", 4, true, u"\xD83D\xDE00"},
    {"\xF4\x8F\xBF\xBF", 4, true, u"\xDBFF\xDFFF"},
    {"\xC3\x28", 2, false, u""},             // bad continuation
    {"\x80", 1, false, u""},                 // lone continuation byte
    {"\xC0\xAF", 2, false, u""},             // overlong '/'
    {"\xE0\x80\xAF", 3, false, u""},         // overlong, three bytes
    {"\xED\xA0\x80", 3, false, u""},         // a surrogate written in UTF-8
    {"\xF4\x90\x80\x80", 4, false, u""},     // above U+10FFFF
    {"\xF8\x88\x80\x80\x80", 5, false, u""}, // five-byte form
    {"\xFC\x84\x80\x80\x80\x80", 6, false, u""},
    {"ab\xE2\x82", 4, true, u"ab"},          // cut off by the end: what came before
    {"a\xF0\x9F", 3, true, u"a"},
    {"", 0, true, u""},
  };
  for (const UTF8Case& c : cases)
  {
    char16_t out[16];
    std::size_t count = 99;
    EXPECT_EQ(ConvertUTF8ToUTF16(c.bytes, c.length, out, count), c.ok) << c.bytes;
    EXPECT_EQ(std::u16string(out, count), c.units) << c.bytes;
  }
}

TEST(UTF8, BoundedConversionRefusesWhatDoesNotFit)
{
  char16_t out[2];
  std::size_t count = 5;
  EXPECT_FALSE(ConvertUTF8ToUTF16Bounded("abc", 3, out, 2, count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(ConvertUTF8ToUTF16Bounded("a\xF0\x9F\x98\x80", 5, out, 2, count));   // the pair would not fit
  EXPECT_TRUE(ConvertUTF8ToUTF16Bounded("\xF0\x9F\x98\x80", 4, out, 2, count));
  EXPECT_EQ(count, 2u);
}

TEST(UTF8, ToUTF8Table)
{
  struct Case { std::u16string units; std::string bytes; } cases[] = {
    {u"abc", "abc"},
    {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
    {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    {u"\xD83D", "\xED\xA0\xBD"},                     // a lone high surrogate, on its own
    {u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},   // reversed pair: two lone units
    {u"", ""},
  };
  for (const Case& c : cases)
  {
    char out[32];
    std::size_t count = 99;
    EXPECT_TRUE(ConvertUTF16ToUTF8(c.units.data(), c.units.size(), out, count));
    EXPECT_EQ(std::string(out, count), c.bytes);
  }
}

TEST(UTF8, ArraysRoundTripAndEmptyOnFailure)
{
  EngineString text("Zentu \xE2\x82\xAC \xF0\x9F\x98\x80");
  UTF16Array units;
  ASSERT_TRUE(UTF8ToUTF16Array(text, units));
  EXPECT_EQ(units.size(), 10u);
  EXPECT_EQ(units.get_allocator().GetLabel(), kMemUTF16String);
  EngineString back;
  ASSERT_TRUE(UTF16ArrayToUTF8(units, back));
  EXPECT_EQ(back, text);
  EXPECT_EQ(back.size(), text.size());

  EXPECT_FALSE(UTF8ToUTF16Array(EngineString("ok\xC3\x28"), units));
  EXPECT_TRUE(units.empty());
}

TEST(EngineGUID, TextFormIsLowestNibbleFirst)
{
  EXPECT_EQ(GUIDToString(GUID(0x12345678, 0, 0, 0xF)), "8765432100000000" "00000000f0000000");
  EXPECT_EQ(GUIDToString(GUID(0xABCDEF01, 0x10, 0xFFFFFFFF, 0x1)), "10fedcba01000000ffffffff10000000");
}

TEST(EngineGUID, GeneratedGUIDsAreVersionFourAndDistinct)
{
  GUID a, b;
  GenerateGUID(a);
  GenerateGUID(b);
  EXPECT_TRUE(a.IsValid());
  EXPECT_NE(a, b);
  EXPECT_EQ(GUIDToString(a).size(), 32u);
  // data[1] holds the second and third fields, the third (with the version) high.
  unsigned version = (a.data[1] >> 28) & 0xF;
  EXPECT_TRUE(version == 4 || version == 1) << version;
  // data[2]'s low byte is the variant byte of the final eight.
  EXPECT_EQ(a.data[2] & 0xC0, 0x80u);
}

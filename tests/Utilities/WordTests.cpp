/*
 * Pins down the engine's text helpers mostly through tables: each row pairs an input with its
 * expected result, and a loop runs the helper on it and streams the text into the failure message.
 * The tests share no state, so they can run in any order. Where a helper also reports through a
 * pointer, the variable starts with a value that the right answer never has, so a call that
 * forgets to write it fails.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Utilities/Word.h"

TEST(Word, CaseFoldingTouchesOnlyASCIILetters)
{
  // The inputs sit on the edges of the letter ranges: '@' and '[' are the neighbours of 'A' and
  // 'Z', '`' and '{' those of 'a' and 'z'. An off-by-one range check would change one of them.
  EXPECT_EQ(ToLowerASCII('A'), 'a');
  EXPECT_EQ(ToLowerASCII('Z'), 'z');
  EXPECT_EQ(ToLowerASCII('@'), '@');
  EXPECT_EQ(ToLowerASCII('['), '[');
  EXPECT_EQ(ToLowerASCII((char)0xC9), (char)0xC9);
  EXPECT_EQ(ToUpperASCII('a'), 'A');
  EXPECT_EQ(ToUpperASCII('`'), '`');
  EXPECT_EQ(ToUpperASCII('{'), '{');
}

TEST(Word, CompareIgnoringCaseTable)
{
  struct Case { const char* a; const char* b; int sign; } cases[] = {
    {"ABC", "abd", -1}, {"Abc", "aBC", 0}, {"", "", 0}, {"abc", "ab", 1}, {"ab", "abc", -1},
    {"[", "a", -1},                 // '[' is not folded: 0x5B < 0x61
    {"\xC9", "a", -1},              // bytes compare signed
    {"-BatchMode", "-batchmode", 0},
  };
  for (const Case& c : cases)
  {
    int r = CompareIgnoringCase(c.a, c.b);
    // Only the sign counts in the table, so any positive or negative result is reduced to 1 or -1
    // first.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  // Here the exact value matters: the difference of the first unequal characters after folding to
  // lower case, 'c' - 'd' = -1.
  EXPECT_EQ(CompareIgnoringCase("ABC", "abd"), 'c' - 'd');
}

TEST(Word, StartsWithIntegerAndConcat)
{
  EXPECT_TRUE(TextStartsWith("mainData", "main"));
  EXPECT_TRUE(TextStartsWith("x", ""));
  EXPECT_FALSE(TextStartsWith("ma", "main"));
  EXPECT_EQ(IntegerToText(-42), "-42");
  EXPECT_EQ(IntegerToText(2147483647), "2147483647");
  EngineString joined = ConcatTexts("sharedassets", EngineString("0.assets"));
  EXPECT_EQ(joined, "sharedassets0.assets");
  EXPECT_EQ(joined.get_allocator().GetLabel(), kMemSTL);
}

TEST(Word, NumbersTable)
{
  struct Case { const char* text; bool numeric; } cases[] = {
    {"-1.5", true}, {"1,5", true}, {"1.5.2", false}, {"+-1", false}, {"1/2", false}, {".", false},
    {"", false}, {"12", true}, {"+3", true}, {"-", false}, {"1-", false}, {"1.", true}, {".5", true},
    {"1e5", false}, {" 1", false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(IsNumericText(c.text), c.numeric) << c.text;
    EXPECT_EQ(IsNumericText(EngineString(c.text)), c.numeric) << c.text;
  }
  // The explicit length keeps the zero byte and the 'x' inside the string. A check that stopped at
  // the zero would see just "1" and accept it.
  EXPECT_FALSE(IsNumericText(EngineString("1\0x", 3)));
  EXPECT_EQ(ParseDecimalInt("-17abc"), -17);
  EXPECT_EQ(ParseDecimalInt("x"), 0);
  // Values out of range stop at the limits of int instead of wrapping.
  EXPECT_EQ(ParseDecimalInt("99999999999"), 2147483647);
  EXPECT_EQ(ParseDecimalInt("-99999999999"), -2147483647 - 1);
}

TEST(Word, ParseSimpleFloatTable)
{
  struct Case { const char* text; double value; int consumed; } cases[] = {
    {"1.25", 1.25, 4}, {"-0.5x", -0.5, 4}, {"+3", 3.0, 2}, {"7.", 7.0, 2}, {"1e3", 1.0, 1},
    {"abc", 0.0, 0}, {"12.125;", 12.125, 6},
  };
  for (const Case& c : cases)
  {
    int consumed = -1;
    EXPECT_FLOAT_EQ(ParseSimpleFloat(c.text, &consumed), (float)c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  EXPECT_FLOAT_EQ(ParseSimpleFloat("2.5"), 2.5f);
}

TEST(Word, VersionTextToNumberTable)
{
  // Each decimal digit takes a hex digit: "12.0.1b3" gives 12, 0, 1, then 6 for b, then build 003.
  // The letter digit is 2 for d, 4 for a, 6 for b, 8 for f and r, and 0 for an unknown letter.
  // Missing parts count as 0 with letter digit 8, and a build keeps its first three digits.
  struct Case { const char* text; unsigned packed; } cases[] = {
    {"3.5.1f2", 0x03518002u}, {"3.5.0a1", 0x03504001u}, {"3.2.0", 0x03208000u}, {"", 0u},
    {"12.0.1b3", 0x12016003u}, {"4.0.0d7", 0x04002007u}, {"3.5.1R2", 0x03518002u}, {"3.5.1x2", 0x03510002u},
    {"3", 0x03008000u}, {"3.", 0x03008000u}, {"3.5.", 0x03508000u}, {"3.5.1f123", 0x03518123u},
    {"3.5.1f1234", 0x03518123u}, {"3f1", 0x03008001u},
  };
  for (const Case& c : cases)
    EXPECT_EQ((unsigned)VersionTextToNumber(c.text), c.packed) << c.text;
  // Ordering: d < a < b < f = r, then build.
  EXPECT_LT(VersionTextToNumber("3.5.0d1"), VersionTextToNumber("3.5.0a1"));
  EXPECT_LT(VersionTextToNumber("3.5.0b9"), VersionTextToNumber("3.5.0f1"));
  EXPECT_EQ(VersionTextToNumber("3.5.0f1"), VersionTextToNumber("3.5.0r1"));
}

TEST(Word, ReplaceTrimSplit)
{
  EngineString text("aaa");
  // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end.
  ReplaceAllInString(text, EngineString("a"), EngineString("aa"));
  EXPECT_EQ(text, "aaaaaa");
  text = "x.y.z";
  // The search starts at index 2, so the dot at index 1 stays and the one at index 3 is replaced.
  ReplaceAllInString(text, EngineString("."), EngineString("/"), 2);
  EXPECT_EQ(text, "x.y/z");
  text = "abc";
  ReplaceAllInString(text, EngineString(), EngineString("q"));
  EXPECT_EQ(text, "abc");
  ReplaceAllInString(text, EngineString("abc"), EngineString());
  EXPECT_EQ(text, "");

  EXPECT_EQ(TrimCharacters(EngineString("  \tname \n"), " \t\n"), "name");
  EXPECT_EQ(TrimCharacters(EngineString("    "), " "), "");
  EXPECT_EQ(TrimCharacters(EngineString("a b"), " "), "a b");

  const char* list = ",a,,bc,";
  EngineStringList pieces = SplitText(list, 7, ',');
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], "a");
  EXPECT_EQ(pieces[1], "bc");
  EXPECT_EQ(SplitText("abc,d", 3, ',').size(), 1u);   // the length bounds the text
  EXPECT_TRUE(SplitText("", 0, ',').empty());
}

TEST(Word, FindLineAfterTable)
{
  // The result is the index where the next non-empty line starts: 12 characters plus "\r\n" give
  // 14, and a run of line ends is skipped whole. It is -1 when the needle is missing or no text
  // follows its line.
  struct Case { const char* text; const char* needle; int position; } cases[] = {
    {"#version 110\r\nvoid main", "#version", 14},
    {"a\nb", "a", 2},
    {"x\n\n\ny", "x", 4},
    {"abc", "zz", -1},
    {"abc", "b", -1},
    {"abc\r\n", "b", -1},
    {"ab\ncd\nef", "cd", 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindLineAfter(EngineString(c.text), c.needle), c.position) << c.text;
}

TEST(Word, ArrayElementZeroNameTable)
{
  // Either a "[0]" suffix after a non-empty name or an array size above 1 is enough for a yes;
  // endsWithZero reports the suffix alone.
  struct Case { const char* name; int arraySize; bool answer; bool endsWithZero; } cases[] = {
    {"lights[0]", 1, true, true}, {"lights", 4, true, false}, {"lights", 1, false, false},
    {"[0]", 1, false, false}, {"a[0]", 0, true, true}, {"a[1]", 1, false, false},
  };
  for (const Case& c : cases)
  {
    bool ends = !c.endsWithZero;
    EXPECT_EQ(IsArrayElementZeroName(c.name, std::strlen(c.name), c.arraySize, &ends), c.answer) << c.name;
    EXPECT_EQ(ends, c.endsWithZero) << c.name;
  }
  EXPECT_TRUE(IsArrayElementZeroName("x", 1, 2, nullptr));
}

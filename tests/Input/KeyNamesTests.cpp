// The key-name table: names to codes and back, and what is not in it.
#include <gtest/gtest.h>
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/FormatToString.h"

namespace
{
// Checks the key-name table in both directions, names to codes and codes back to names, and then
// the two script lookups that add an error text to it. The fixture builds the tables before each
// test, so the tests depend on InitializeKeyNameTables being repeatable within one process. An
// unknown name gives code 0 and a code without a name gives an empty string, which is why 0 can't
// be a usable key.
class KeyNamesTest : public testing::Test
{
protected:
  void SetUp() override { InitializeKeyNameTables(); }
};

TEST_F(KeyNamesTest, NamesGiveTheirCodes)
{
  struct Case { const char* name; int code; };
  const Case cases[] = {
    {"space", 32}, {"joystick button 0", 330}, {"mouse 6", 329}, {"[+]", 270}, {"backspace", 8},
    {"\"", 34}, {"0", 48}, {"@", 64}, {"[", 91}, {"`", 96}, {"a", 97}, {"z", 122}, {"delete", 127},
    {"world 0", 160}, {"world 95", 255}, {"[0]", 256}, {"[9]", 265}, {"enter", 271}, {"equals", 272},
    {"up", 273}, {"page down", 281}, {"f1", 282}, {"f15", 296}, {"numlock", 300}, {"left ctrl", 306},
    {"undo", 322}, {"mouse 0", 323}, {"joystick button 19", 349},
    {"Space", 0}, {" space", 0}, {"", 0}, {"%", 0}, {"A", 0}, {"f16", 0}, {"mouse 7", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyNameToKeyCode(c.name), c.code) << '"' << c.name << '"';

  // Numbered joysticks follow the unnumbered one in blocks of 20: joystick 1 starts at 350, so
  // joystick 11 button 19 is 350 + 10 * 20 + 19 = 569. Joysticks 0 and 12 fall outside and give 0.
  EXPECT_EQ(KeyNameToKeyCode(FormatToString("joystick %d button %d", 1, 0)), 350);
  EXPECT_EQ(KeyNameToKeyCode(FormatToString("joystick %d button %d", 11, 19)), 569);
  EXPECT_EQ(KeyNameToKeyCode(FormatToString("joystick %d button %d", 12, 0)), 0);
  EXPECT_EQ(KeyNameToKeyCode(FormatToString("joystick %d button %d", 0, 0)), 0);
}

TEST_F(KeyNamesTest, EveryNamedCodeRoundTripsAndUnnamedOnesAreEmpty)
{
  // Without this count an empty table would pass, since the loop skips every code that has no
  // name.
  int named = 0;
  for (int code = 0; code < kKeyCodeCount; ++code)
  {
    EngineString name = KeyCodeToName(code);
    if (name.empty())
      continue;
    ++named;
    EXPECT_EQ(KeyNameToKeyCode(name), code) << name;
  }
  EXPECT_EQ(named, 478);
  const int unnamed[] = {0, 7, 10, 11, 14, 18, 20, 26, 28, 31, 37, 65, 90, 123, 126, 128, 159, 297, 299, 570};
  for (int code : unnamed)
    EXPECT_EQ(KeyCodeToName(code), "") << code;
  EXPECT_EQ(KeyCodeToName(274), "down");
}

TEST_F(KeyNamesTest, BuildingTwiceChangesNothing)
{
  // SetUp has already built the tables, so this is the second build.
  InitializeKeyNameTables();
  EXPECT_EQ(GetKeyNameCount(), 478);
  EXPECT_EQ(KeyNameToKeyCode("left shift"), 304);
}
}

namespace
{
TEST_F(KeyNamesTest, ScriptLookupsReportUnknownNamesAndInvalidCodes)
{
  int code = -1;
  EngineString error;
  EXPECT_TRUE(ScriptKeyCodeFromName(MakeEngineString("left alt"), code, error));
  EXPECT_EQ(code, 308);
  EXPECT_EQ(error, "");
  // Lookup is case-sensitive, and a failed one overwrites the 308 left in code.
  EXPECT_FALSE(ScriptKeyCodeFromName(MakeEngineString("Left Alt"), code, error));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(error, "Input Key named: Left Alt is unknown");

  struct Case { int code; bool valid; const char* error; };
  // Code 0 is refused silently; only codes outside the range produce a message.
  const Case cases[] = {{1, true, ""}, {569, true, ""}, {0, false, ""}, {570, false, "Invalid KeyCode enum."},
                        {-1, false, "Invalid KeyCode enum."}};
  for (const Case& c : cases)
  {
    EngineString message;
    EXPECT_EQ(IsScriptKeyCodeValid(c.code, message), c.valid) << c.code;
    EXPECT_EQ(message, c.error) << c.code;
  }
}
}

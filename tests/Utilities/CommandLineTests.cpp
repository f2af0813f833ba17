/*
 * Tests option lookup on a command line that is held in global state. The fixture stores an
 * argument list for each case and clears it afterwards, so no test sees another's options.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Utilities/CommandLine.h"

namespace
{
class CommandLine : public ::testing::Test
{
protected:
  void Store(std::vector<const char*> arguments)
  {
    // Kept in a member so that the pointer array lives at least as long as the test uses the
    // stored command line.
    m_Arguments = std::move(arguments);
    StoreCommandLine((int)m_Arguments.size(), m_Arguments.data());
  }
  void TearDown() override { StoreCommandLine(0, nullptr); }
  std::vector<const char*> m_Arguments;
};

// Converts to std::string so that a whole result can be compared with a table row.
std::vector<std::string> Values(const char* name)
{
  std::vector<std::string> out;
  for (const EngineString& v : GetCommandLineOptionValues(name))
    out.push_back(v.c_str());
  return out;
}
}

TEST_F(CommandLine, BatchModeIgnoresCase)
{
  Store({"C:/Game/player.exe", "-BatchMode"});
  EXPECT_TRUE(IsBatchMode());
  EXPECT_TRUE(HasCommandLineOption("batchmode"));
  EXPECT_TRUE(HasCommandLineOption("BATCHMODE"));
  EXPECT_FALSE(IsInteractiveRun());
  // The whole option name has to match; a prefix is not enough.
  EXPECT_FALSE(HasCommandLineOption("batch"));
}

TEST_F(CommandLine, InteractiveUnlessBatchOrAutomated)
{
  Store({"player"});
  EXPECT_FALSE(IsBatchMode());
  EXPECT_TRUE(IsInteractiveRun());
  Store({"player", "-automated"});
  EXPECT_FALSE(IsBatchMode());
  EXPECT_FALSE(IsInteractiveRun());
}

TEST_F(CommandLine, ValuesTable)
{
  // Values are the arguments after the option up to the next one that starts with '-'. In the
  // "-offset" row "-0.5" ends the list, so the "3" after it is not a value either.
  struct Case { std::vector<const char*> arguments; const char* option; std::vector<std::string> values; } cases[] = {
    {{"p", "-logfile", "a b.txt", "-nolog"}, "logfile", {"a b.txt"}},
    {{"p", "-logfile", "a b.txt", "-nolog"}, "nolog", {}},
    {{"p", "-adapter"}, "adapter", {}},
    {{"p", "-logfile", "-x"}, "logfile", {}},
    {{"p", "-v", "1", "2", "-v", "3"}, "v", {"1", "2"}},             // only the first occurrence
    {{"p", "-missing"}, "other", {}},
    {{"p", "-adapter", "-1"}, "adapter", {}},                        // "-1" starts with '-': no value
    {{"p", "-offset", "+2", "-0.5", "3"}, "offset", {"+2"}},
    {{"p", "-ADAPTER", "2"}, "adapter", {"2"}},
  };
  for (const Case& c : cases)
  {
    Store(c.arguments);
    EXPECT_EQ(Values(c.option), c.values) << c.option;
    // The single-value form gives the first value, or an empty string when there is none.
    EXPECT_EQ(GetCommandLineOptionValue(c.option), c.values.empty() ? "" : c.values[0].c_str()) << c.option;
  }
}

TEST_F(CommandLine, ProgramPathCountsAndNothingStoredIsHarmless)
{
  // The first argument is searched like the others, even though it is normally the program's path.
  Store({"-popupwindow"});
  EXPECT_TRUE(HasCommandLineOption("popupwindow"));
  StoreCommandLine(0, nullptr);
  EXPECT_FALSE(HasCommandLineOption("popupwindow"));
  EXPECT_TRUE(GetCommandLineOptionValues("x").empty());
  EXPECT_EQ(GetCommandLineOptionValue("x"), "");
}

/*
 * Checks how start-up options are read from the command line into global shell state, and how the
 * path of the program becomes a single-instance name.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "PlatformDependent/WinPlayer/EarlyCommandLine.h"
#include "PlatformDependent/WinPlayer/FatalError.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "PlatformDependent/WinPlayer/SingleInstance.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// Parsing writes globals that outlive a test, so each test ends by clearing them; otherwise batch
// mode from one would still hold in the next.
struct EarlyOptionsFixture : ::testing::Test
{
  void TearDown() override
  {
    StoreCommandLine(0, nullptr);
    ResetShellStateForTesting();
    SetSilentCrashes(false);
  }
};
}

TEST_F(EarlyOptionsFixture, OptionsIgnoreCaseAndTakeTheNextArgumentAsValue)
{
  const char* arguments[] = {"/games/Game", "-BatchMode", "-ADAPTER", "2", "-No-Dialogs", "-PopupWindow"};
  EXPECT_TRUE(ParseEarlyCommandLine(6, arguments));
  EXPECT_TRUE(gBatchMode);
  EXPECT_EQ(gAdapterIndex, 2);
  EXPECT_TRUE(IsSilentCrashes());
  EXPECT_TRUE(gPopupWindow);
  EXPECT_EQ(gSingleInstance, nullptr);
}

// The argument after -adapter is no number, so the index is 0. An option must match whole:
// -batchmodex does not set batch mode.
TEST_F(EarlyOptionsFixture, AnAdapterWithoutAValueIsZeroAndNothingElseIsSet)
{
  const char* arguments[] = {"/games/Game", "-adapter", "-batchmodex"};
  EXPECT_TRUE(ParseEarlyCommandLine(3, arguments));
  EXPECT_EQ(gAdapterIndex, 0);
  EXPECT_FALSE(gBatchMode);
  EXPECT_FALSE(IsSilentCrashes());
}

// Letters and digits stay. The 40-byte /home path loses its first 10 bytes, so its name starts in
// the middle of "player".
TEST(SingleInstanceName, LastThirtyBytesWithEveryOtherByteADash)
{
  struct Case { const char* path; const char* name; };
  const Case cases[] = {
    {"C:\\Games\\My Game\\MyGame.exe", "C--Games-My-Game-MyGame-exe"},
    {"./Game", "--Game"},
    {"/home/player/very/long/folder/names/Game", "er-very-long-folder-names-Game"},
    {"/opt/games/a-rather-long-name/Game_x86_64", "a-rather-long-name-Game-x86-64"},
    {"/x/\xC3\xA9t\xC3\xA9", "-x---t--"},   // each byte of a multi-byte character
    {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeSingleInstanceName(c.path), c.name) << c.path;
}

// Runs of the built player on fixture games whose scripts quit, refuse a quit and
// keep preferences (scripts from tests/Player/Scripts).
#include "Player/PlayerRunSupport.h"

namespace
{
bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}
}

TEST_F(PlayerRunTest, PreferencesAScriptWroteAreReadAgainByTheNextRun)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("PrefsCounter"));
  EXPECT_EQ(Run({"-batchmode"}, 20.0, "first"), 0) << Errors("first");
  std::string first = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(first, "PrefsCounter: run 1, float -1.0, text [none], float of an int -2.0")) << first;
  EXPECT_EQ(Run({"-batchmode"}, 20.0, "second"), 0) << Errors("second");
  std::string second = ReadText(data / "output_log.txt");
  // An int read as a float is no float: the default.
  EXPECT_TRUE(Contains(second, "PrefsCounter: run 2, float 0.5, text [kept], float of an int -2.0")) << second;
}

TEST_F(PlayerRunTest, AScriptLoadsTheNextLevelByIndex)
{
  std::filesystem::path data = MakeDataFolder(
    "level 0\n"
    "manager PlayerSettings\n"
    "  usePlayerLog = 1\n"
    "manager InputManager\n"
    "manager RenderManager\n"
    "manager BuildSettings\n"
    "  levels = Assets/First.zentu, Assets/Second.zentu\n"
    "manager QualitySettings\n"
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "object Loader\n"
    "  scripts = LoadSecondLevelByIndex\n"
    "level 1\n"
    "object Reporter\n"
    "  position = 4 5 6\n"
    "  scripts = ReportLevelAndQuit\n");
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "LoadSecondLevelByIndex: from level 0 of 2, unknown name gives null")) << log;
  EXPECT_TRUE(Contains(log, "ReportLevelAndQuit: level 1 'Second', Reporter at (4.0, 5.0, 6.0)")) << log;
}

// The script keeps its object and holds the background load's activation; the level
// changes only once it lets go, and the object is still there afterwards.
TEST_F(PlayerRunTest, AnObjectAScriptKeepsSurvivesAHeldBackgroundLevelLoad)
{
  std::filesystem::path data = MakeDataFolder(
    "level 0\n"
    "manager PlayerSettings\n"
    "  usePlayerLog = 1\n"
    "manager InputManager\n"
    "manager RenderManager\n"
    "manager BuildSettings\n"
    "  levels = Assets/First.zentu, Assets/Second.zentu\n"
    "manager QualitySettings\n"
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "object Keeper\n"
    "  scripts = KeepAcrossLevels\n"
    "object LevelZeroOnly\n"
    "level 1\n"
    "object Reporter\n"
    "  scripts = ReportKeptAndQuit\n");
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "KeepAcrossLevels: activation allowed False")) << log;
  EXPECT_TRUE(Contains(log, "KeepAcrossLevels: held in level 0, done False, progress 0.9")) << log;
  EXPECT_TRUE(Contains(log, "KeepAcrossLevels: Keeper survived into level 1 'Second'")) << log;
  EXPECT_TRUE(Contains(log, "ReportKeptAndQuit: level 1, kept Keeper")) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}

TEST_F(PlayerRunTest, AScriptThatQuitsEndsTheBatchModeRunWithOnApplicationQuitAndExitCodeZero)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("QuitAfterFrames"));
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  std::size_t quitting = log.find("QuitAfterFrames: quitting");
  ASSERT_NE(quitting, std::string::npos) << log;
  EXPECT_NE(log.find("QuitAfterFrames: OnApplicationQuit", quitting), std::string::npos) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}

TEST_F(PlayerRunTest, ACloseThatTheScriptCancelsKeepsTheGameRunningUntilTheNextClose)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("CancelQuitOnce"));
  std::filesystem::path log = data / "output_log.txt";
  int pid = Start({"-batchmode"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(log), "CancelQuitOnce: running"); }, 20.0)) << ReadText(log) << Errors();
  ASSERT_TRUE(SignalChildProcess(pid, 0));
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(log), "CancelQuitOnce: cancelled"); }, 10.0)) << ReadText(log) << Errors();
  EXPECT_EQ(WaitForChildProcess(pid, 0.5), -1) << "the cancelled close left it running";
  ASSERT_TRUE(SignalChildProcess(pid, 0));
  EXPECT_EQ(WaitForChildProcess(pid, 10), 0) << Errors();
  std::string text = ReadText(log);
  EXPECT_NE(text.find("CancelQuitOnce: accepted", text.find("CancelQuitOnce: cancelled")), std::string::npos) << text;
}

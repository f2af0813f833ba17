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

TEST_F(PlayerRunTest, AScriptThatQuitsEndsTheBatchModeRunWithExitCodeZero)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("QuitAfterFrames"));
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "QuitAfterFrames: quitting")) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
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

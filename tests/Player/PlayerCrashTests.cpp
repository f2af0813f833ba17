/*
 * Runs the built player on a small game whose script crashes inside a native plug-in, then checks
 * what the dying process leaves behind. The fixture prepares the game folder, the inherited Run
 * starts the player and waits for it, and the tests read back the exit code, the console text and
 * the files of the one crash folder. The first test follows a logged crash down to the minidump's
 * contents; the second repeats it with the message and the log turned off.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "Player/PlayerRunSupport.h"
#include "Support/MinidumpReader.h"

namespace
{
bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

class PlayerCrashTest : public PlayerRunTest
{
protected:
  // A game whose script calls the crashing plug-in from Start.
  void MakeCrashingGame()
  {
    // MakeDataFolder comes first because it creates the Game_Data folder that Plugins goes into.
    std::filesystem::path data = MakeDataFolder(ScriptedGame("CrashInPlugin"));
    std::filesystem::create_directories(data / "Plugins");
    std::filesystem::copy_file(std::filesystem::path(ENGINE_TEST_PLUGIN_DIR) / "CrashPlugin.dll", data / "Plugins" / "CrashPlugin.dll");
  }
  // Looks only at the direct children of root, whose names must start with "Crash_". Iteration
  // order is unspecified, so callers check that there is exactly one folder before taking the
  // first.
  std::vector<std::filesystem::path> CrashFolders() const
  {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(root))
      if (entry.path().filename().string().rfind("Crash_", 0) == 0)
        folders.push_back(entry.path());
    return folders;
  }
};

TEST_F(PlayerCrashTest, ANullWriteInAPluginWritesTheReportBesideTheGameAndEndsNonZero)
{
  MakeCrashingGame();
  int code = Run({"-batchmode", "-logfile", (root / "player.log").string()}, 60.0);
  // With SIGSEGV as 11 this is 139, the shell's convention for a process ended by that signal.
  EXPECT_EQ(code, 128 + SIGSEGV) << Output() << Errors();
  // Standard error goes into the log file by then.
  std::string console = ReadText(root / "player.log");
  EXPECT_TRUE(Contains(console, "Oops!\nThe game crashed.\nThe crash report folder named \"Crash_"));
  // The player's filter and its crash callback say so on the console, once each.
  std::size_t filter = console.find("Crash!!!\n");
  ASSERT_NE(filter, std::string::npos) << console;
  // Searching from the filter's position also checks the order: the callback's line must come
  // after it.
  EXPECT_NE(console.find("**** Crash! ****\n", filter), std::string::npos) << console;
  EXPECT_EQ(console.find("Crash!!!\n", filter + 1), std::string::npos);

  std::vector<std::filesystem::path> folders = CrashFolders();
  ASSERT_EQ(folders.size(), 1u) << Errors();
  std::filesystem::path folder = folders[0];
  for (const char* file : {"report.ini", "error.log", "crash.dmp", "output_log.txt"})
    EXPECT_TRUE(std::filesystem::exists(folder / file)) << file;
  EXPECT_TRUE(Contains(ReadText(folder / "output_log.txt"), "CrashInPlugin: crashing"));

  std::string ini = ReadText(folder / "report.ini");
  std::string ascii;   // the UTF-16 text's low bytes (the paths here are ASCII)
  // Starts at 2 to step over the byte order mark; the bytes FF FE 41 00 70 00 give "Ap".
  for (size_t i = 2; i + 1 < ini.size(); i += 2)
    ascii += ini[i];
  EXPECT_TRUE(Contains(ascii, "AppName=Zentu Player\r\n")) << ascii;
  EXPECT_TRUE(std::regex_search(ascii, std::regex("Info=Zentu 3\\.5\\.1f2_[0-9a-f]{12}\r\n"))) << ascii;
  EXPECT_TRUE(Contains(ascii, "File02=" + folder.string() + "/crash.dmp|Error dump\r\n")) << ascii;
  EXPECT_TRUE(Contains(ascii, "File03=" + (root / "player.log").string() + "|Output log file\r\n")) << ascii;

  std::string log = ReadText(folder / "error.log");
  EXPECT_TRUE(Contains(log, "CrashPlugin.dll caused an Access Violation (0xc0000005)")) << log.substr(0, 600);
  EXPECT_TRUE(Contains(log, "Write to location 0000000000000000 caused an access violation."));
  EXPECT_TRUE(Contains(log, "/Game_Data/Plugins/CrashPlugin.dll\r\nImage Base: 0x"));

  Minidump dump;
  std::string error;
  ASSERT_TRUE(MinidumpReader(ReadText(folder / "crash.dmp")).Read(dump, error)) << error;
  EXPECT_EQ(dump.exceptionCode, 0xC0000005u);
  ASSERT_EQ(dump.threads.size(), 1u);
  auto plugin = std::find_if(dump.modules.begin(), dump.modules.end(),
                             [](const MinidumpModule& m) { return m.name.ends_with("/CrashPlugin.dll"); });
  // Stops here if no module matched, since the next line dereferences the iterator.
  ASSERT_NE(plugin, dump.modules.end());
  // The range is half-open: base + size is already outside the module.
  EXPECT_TRUE(dump.exceptionAddress >= plugin->base && dump.exceptionAddress < plugin->base + plugin->size);
}

TEST_F(PlayerCrashTest, SilentCrashesWriteTheReportWithoutTheMessage)
{
  MakeCrashingGame();
  EXPECT_EQ(Run({"-batchmode", "-silent-crashes", "-nolog"}, 60.0), 128 + SIGSEGV);
  // Without a log file, the message would be looked for on standard error.
  EXPECT_FALSE(Contains(Errors(), "Oops!")) << Errors();
  std::vector<std::filesystem::path> folders = CrashFolders();
  ASSERT_EQ(folders.size(), 1u);
  std::string ini = ReadText(folders[0] / "report.ini");
  std::string ascii;
  for (size_t i = 2; i + 1 < ini.size(); i += 2)
    ascii += ini[i];
  EXPECT_TRUE(Contains(ascii, "File02=")) << ascii;
  EXPECT_FALSE(Contains(ascii, "File03=")) << "no log file with -nolog: " << ascii;
  EXPECT_FALSE(std::filesystem::exists(folders[0] / "output_log.txt"));
}
}

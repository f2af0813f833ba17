#include "Player/PlayerRunSupport.h"
#include "Platform/WinAPI/ConsoleStreams.h"
#include "PlatformDependent/WinPlayer/PlayerPrefsFileStore.h"
#include "Support/XvfbDisplay.h"

namespace
{
bool TestGameIdentity(EngineString& company, EngineString& product)
{
  company = "Test Company";
  product = "Test Game";
  return true;
}

// The preferences of the fixture's game, read and written as the player does, in the
// test's own config folder.
class GamePrefs
{
public:
  explicit GamePrefs(const std::filesystem::path& config)
  {
    const char* old = GetEnvironmentValue("XDG_CONFIG_HOME");
    m_HadConfig = old != nullptr;
    m_SavedConfig = old != nullptr ? old : "";
    SetEnvironmentValue("XDG_CONFIG_HOME", config.string().c_str());
  }
  ~GamePrefs() { SetEnvironmentValue("XDG_CONFIG_HOME", m_HadConfig ? m_SavedConfig.c_str() : nullptr); }
  void Set(const char* key, int value) { m_Store.SetInt(MakeEngineString(key), value); }
  int Get(const char* key)
  {
    int value = -1;
    m_Store.GetInt(MakeEngineString(key), value);
    return value;
  }

private:
  PlayerPrefsFileStore m_Store{TestGameIdentity};
  bool m_HadConfig = false;
  std::string m_SavedConfig;
};

class PlayerWindowTest : public PlayerRunTest
{
protected:
  void SetUp() override
  {
    PlayerRunTest::SetUp();
    std::string reason;
    display = GetTestXDisplay(reason);
    if (display.empty())
      GTEST_SKIP() << reason;
    extraEnvironment = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"};
    MakeDataFolder(WindowGame(1024, 768, 0));
  }

  // The configuration dialog only with a modifier held (none is, on the test display):
  // the player settings' screen is the one the window asks for.
  static std::string WindowGame(int width, int height, int fullscreen)
  {
    std::string game = kSmallGame;
    std::string settings = "  displayResolutionDialog = 2\n  defaultScreenWidth = " + std::to_string(width) +
                           "\n  defaultScreenHeight = " + std::to_string(height) +
                           "\n  defaultIsFullScreen = " + std::to_string(fullscreen) + "\n";
    game.insert(game.find("manager InputManager"), settings);
    return game;
  }

  // The data folder's game replaced (its runtime stays).
  void RewriteGame(const std::string& description)
  {
    GameDescription game;
    std::string error;
    ASSERT_TRUE(ParseGameDescription(description, game, error)) << error;
    ASSERT_TRUE(WriteGameData(game, (root / "Game_Data").string(), error)) << error;
  }

  std::string Log() const { return ReadText(root / "Game_Data" / "output_log.txt"); }

  // Runs until the first frames have passed, then closes it as a session would.
  void RunAndClose(const std::vector<std::string>& options, const char* startedLine)
  {
    int pid = Start(options);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilReadyForSignals(pid));
    ASSERT_TRUE(WaitUntil([&] { return Log().find(startedLine) != std::string::npos; }, 20.0)) << Log() << Errors();
    ASSERT_EQ(-1, WaitForChildProcess(pid, 0.3)) << "it runs frames until closed: " << Errors();
    SignalChildProcess(pid, 0);
    EXPECT_EQ(0, WaitForChildProcess(pid, 20)) << Errors();
  }

  std::string display;
};
}

TEST_F(PlayerWindowTest, WithoutTheDialogTheWindowTakesTheSettingsResolutionAndStoresWhatItGot)
{
  struct Case
  {
    int width, height, fullscreen;
    int storedWidth, storedHeight, storedFullscreen;
  };
  // The test display is 1280x1024 with that one mode: a full-screen request of another
  // size takes it; a window as wide as the screen gets 95% of it.
  const Case cases[] = {
    {1400, 900, 0, 1216, 900, 0},
    {640, 480, 1, 1280, 1024, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " fs=" + std::to_string(c.fullscreen));
    RewriteGame(WindowGame(c.width, c.height, c.fullscreen));
    // What an earlier run stored gives way to the settings when no dialog shows.
    GamePrefs prefs(root / "config");
    prefs.Set("Screenmanager Resolution Width", 320);
    prefs.Set("Screenmanager Resolution Height", 200);
    prefs.Set("Screenmanager Is Fullscreen mode", 1 - c.fullscreen);
    RunAndClose({}, "desktop: 1280x1024");
    std::string log = Log();
    EXPECT_EQ(std::string::npos, log.find("No display could be opened")) << log;
    EXPECT_EQ(c.storedWidth, prefs.Get("Screenmanager Resolution Width"));
    EXPECT_EQ(c.storedHeight, prefs.Get("Screenmanager Resolution Height"));
    EXPECT_EQ(c.storedFullscreen, prefs.Get("Screenmanager Is Fullscreen mode"));
  }
}

TEST_F(PlayerWindowTest, BatchModeOpensNoDisplayEvenWhenOneExists)
{
  // A game that always asks with its dialog: batch mode never shows it (the run would
  // wait for a user) and leaves the stored screen alone.
  RewriteGame(kSmallGame);
  GamePrefs prefs(root / "config");
  prefs.Set("Screenmanager Resolution Width", 800);
  RunAndClose({"-batchmode"}, "Initialize engine version");
  std::string log = Log();
  EXPECT_EQ(std::string::npos, log.find("desktop:")) << log;
  EXPECT_EQ(800, prefs.Get("Screenmanager Resolution Width"));
  EXPECT_EQ(-1, prefs.Get("Screenmanager Resolution Height")) << "batch mode stores no size";
}

TEST_F(PlayerWindowTest, AClosedConfigurationDialogEndsTheRunBeforeTheGame)
{
  // The dialog always shows; the session's close while it waits is its Quit.
  RewriteGame(kSmallGame);
  GamePrefs prefs(root / "config");
  int pid = Start({});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntilReadyForSignals(pid));
  ASSERT_TRUE(WaitUntil([&] { return Log().find("<I> Initializing") != std::string::npos; }, 20.0)) << Log() << Errors();
  ASSERT_EQ(-1, WaitForChildProcess(pid, 0.5)) << "the dialog waits for the user: " << Errors();
  SignalChildProcess(pid, 0);
  EXPECT_EQ(0, WaitForChildProcess(pid, 20)) << Errors();
  EXPECT_EQ(-1, prefs.Get("Screenmanager Resolution Width")) << "neither the dialog nor a window stored a size";
  EXPECT_EQ(-1, prefs.Get("Screenmanager Is Fullscreen mode"));
}

TEST_F(PlayerWindowTest, WithAWindowThePlayerDrawsThroughOpenGLAndBatchModeKeepsTheNullDevice)
{
  RunAndClose({}, "desktop: 1280x1024");
  std::string log = Log();
  const size_t fallback = log.find("D3D9 initialization failed, trying OpenGL\n");
  ASSERT_NE(fallback, std::string::npos) << log;
  const size_t summary = log.find("OpenGL:\n    Version:  OpenGL ", fallback);
  EXPECT_NE(summary, std::string::npos) << log;
  EXPECT_NE(log.find("    VRAM:     ", summary), std::string::npos) << log;
  EXPECT_NE(log.find("    WGL extensions: ", summary), std::string::npos) << log;
  EXPECT_EQ(log.find("NullGfxDevice:"), std::string::npos) << log;

  RunAndClose({"-batchmode"}, "Initialize engine version");
  log = Log();
  EXPECT_NE(log.find("NullGfxDevice:"), std::string::npos) << log;
  EXPECT_EQ(log.find("trying OpenGL"), std::string::npos) << log;
}

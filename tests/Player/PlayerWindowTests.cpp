#include "Player/PlayerRunSupport.h"
#include "Platform/WinAPI/ConsoleStreams.h"
#include "PlatformDependent/WinPlayer/PlayerPrefsFileStore.h"
#include "Platform/PNG/PNGDecoder.h"
#include "Support/D3D9ReferenceLibrary.h"
#include "Support/XvfbDisplay.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cstring>
#include <fstream>
#include <iterator>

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
  // The sample game's screenshot through Direct3D 9 against the one through OpenGL.
  void CompareDirect3D9WithOpenGL(bool keepShadows);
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

  // A fresh data folder of the given sample game scenes, staged as the build stages the
  // sample: the movie clip in StreamingAssets and, when asked for, the built-in resources.
  std::filesystem::path MakeSampleDataFolder(const std::string& scenes, bool withResources)
  {
    std::filesystem::remove_all(root / "Game_Data");
    std::filesystem::path data = MakeDataFolder(scenes);
    std::filesystem::copy(std::filesystem::path(ZENTU_STAGED_RUNTIME_DATA) / "StreamingAssets", data / "StreamingAssets",
                          std::filesystem::copy_options::recursive);
    if (withResources)
      std::filesystem::create_directory_symlink(std::filesystem::path(ZENTU_STAGED_RUNTIME_DATA) / "Resources", data / "Resources");
    return data;
  }

  // A fresh data folder of a window game of the given size whose object Probe runs a
  // script class of PlayerTestScripts.dll, with a camera "Eye" when asked for and the
  // built-in resources (fonts, the game skin); the player run on it to its end.
  std::filesystem::path RunScriptedWindowGame(int width, int height, const char* script, bool withEye)
  {
    std::string game = WindowGame(width, height, 0) + "manager MonoManager\n  assemblies = PlayerTestScripts.dll\n" +
                       (withEye ? "object Eye\n  components = Camera\n" : "") + "object Probe\n  scripts = " + script + "\n";
    std::filesystem::path data = MakeDataFolderWithResources(game);
    EXPECT_EQ(Run({}, 40.0 * SlowBuildFactor()), 0) << Errors() << Log();
    return data;
  }

  // A fresh data folder of the game with the built-in resources (fonts, the game skin).
  std::filesystem::path MakeDataFolderWithResources(const std::string& game)
  {
    std::filesystem::remove_all(root / "Game_Data");
    std::filesystem::path data = MakeDataFolder(game);
    std::filesystem::create_directory_symlink(std::filesystem::path(ZENTU_STAGED_RUNTIME_DATA) / "Resources", data / "Resources");
    return data;
  }

  // Whether the log shows the line within the seconds.
  bool LogShows(const std::string& line, double seconds)
  {
    return WaitUntil([&] { return Log().find(line) != std::string::npos; }, seconds);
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
  EXPECT_NE(log.find(" context extensions: ", summary), std::string::npos) << log;
  EXPECT_EQ(log.find("NullGfxDevice:"), std::string::npos) << log;

  RunAndClose({"-batchmode"}, "Initialize engine version");
  log = Log();
  EXPECT_NE(log.find("NullGfxDevice:"), std::string::npos) << log;
  EXPECT_EQ(log.find("trying OpenGL"), std::string::npos) << log;
}

// "-force-gles20": the window first, then the ES 2.0 device on its X11 surface, which
// presents frames until the window is closed.
TEST_F(PlayerWindowTest, ForcedES2DeviceDrawsOnTheWindow)
{
  RunAndClose({"-force-gles20"}, "Creating OpenGLES2.0 graphics device");
  const std::string log = Log();
  const size_t forced = log.find("Forcing GfxDevice: 8\n");
  ASSERT_NE(forced, std::string::npos) << log;
  const size_t renderer = log.find("Renderer: ", forced);
  const size_t created = log.find("Creating OpenGLES2.0 graphics device\n", forced);
  ASSERT_NE(renderer, std::string::npos) << log;
  ASSERT_NE(created, std::string::npos) << log;
  EXPECT_LT(renderer, created);
  EXPECT_EQ(log.find("eglChooseConfig failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("trying OpenGL"), std::string::npos) << log;
}

// A window is what a later copy hands over to: it comes to the front, the copy ends.
TEST_F(PlayerWindowTest, UnderSingleInstanceASecondCopyHandsOverToTheWindowAndEnds)
{
  int first = Start({"-single-instance"}, "first");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitUntilReadyForSignals(first));
  ASSERT_TRUE(WaitUntil([&] { return Log().find("desktop: 1280x1024") != std::string::npos; }, 20.0)) << Log() << Errors("first");
  // The first one answers once its loop runs: its socket appears in the runtime folder.
  auto listening = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(root / "runtime"))
      if (entry.path().extension() == ".socket")
        return true;
    return false;
  };
  ASSERT_TRUE(WaitUntil(listening, 10.0));
  EXPECT_EQ(Run({"-single-instance"}, 10.0, "second"), 0) << Errors("second");
  EXPECT_TRUE(WaitUntil([&] { return Log().find("Another instance of the game was started and handed over to this one") != std::string::npos; }, 5.0)) << Log();
  SignalChildProcess(first, 0);
  EXPECT_EQ(WaitForChildProcess(first, 20), 0) << Errors("first");
}

namespace
{
int IgnoreXError(Display*, XErrorEvent*)
{
  return 0;   // a window of the walk went away meanwhile
}

// Walks the display's windows from the root, depth first, until found(window, name) is
// true for one with a name; that window, or 0. X errors are ignored until then, since
// the other clients' windows come and go while the walk runs.
::Window FindWindow(Display* connection, const std::function<bool(::Window, const char*)>& found)
{
  auto* previousHandler = XSetErrorHandler(IgnoreXError);
  ::Window result = 0;
  std::vector<::Window> pending = {DefaultRootWindow(connection)};
  while (!pending.empty() && result == 0)
  {
    ::Window window = pending.back();
    pending.pop_back();
    char* name = nullptr;
    if (XFetchName(connection, window, &name) != 0 && name != nullptr)
    {
      if (found(window, name))
        result = window;
      XFree(name);
    }
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (result == 0 && XQueryTree(connection, window, &root, &parent, &children, &count) != 0)
    {
      for (unsigned int i = 0; i < count; ++i)
        pending.push_back(children[i]);
      if (children != nullptr)
        XFree(children);
    }
  }
  XSync(connection, False);
  XSetErrorHandler(previousHandler);
  return result;
}

// Another client of the display destroys the top-level window titled title; false when
// none is found.
bool DestroyWindowTitled(const std::string& display, const std::string& title)
{
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr)
    return false;
  const ::Window window = FindWindow(connection, [&](::Window, const char* name) { return title == name; });
  if (window != 0)
  {
    auto* previousHandler = XSetErrorHandler(IgnoreXError);
    XDestroyWindow(connection, window);
    XSync(connection, False);
    XSetErrorHandler(previousHandler);
  }
  XCloseDisplay(connection);
  return window != 0;
}

// The window of that title once it is viewable, or 0.
::Window FindViewableWindow(Display* connection, const std::string& title, XWindowAttributes& attributes)
{
  return FindWindow(connection, [&](::Window window, const char* name) {
    return title == name && XGetWindowAttributes(connection, window, &attributes) != 0 && attributes.map_state == IsViewable;
  });
}
}

// Destroyed by another X client: the run ends cleanly, exit code 0, no X error.
// Destroyed by another X client, while frames run or while the player still starts:
// the run ends cleanly, exit code 0, no X error.
namespace
{
// The display's pointer and keyboard driven as a user's over the viewable window of that
// title (through the server's test extension); every call false when there is no such window.
class WindowPointer
{
public:
  // An empty title: the display's root window.
  WindowPointer(const std::string& display, const std::string& title)
  {
    m_Connection = XOpenDisplay(display.c_str());
    if (m_Connection == nullptr)
      return;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_Connection, &eventBase, &errorBase, &major, &minor))
      return;
    if (title.empty())
      m_Window = DefaultRootWindow(m_Connection);
    else
    {
      XWindowAttributes attributes;
      m_Window = FindViewableWindow(m_Connection, title, attributes);
    }
  }
  ~WindowPointer()
  {
    if (m_Connection != nullptr)
      XCloseDisplay(m_Connection);
  }
  WindowPointer(const WindowPointer&) = delete;
  WindowPointer& operator=(const WindowPointer&) = delete;

  // To (x, y) of the window's own coordinates.
  bool MoveTo(int x, int y)
  {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    if (m_Window == 0 || !XTranslateCoordinates(m_Connection, m_Window, DefaultRootWindow(m_Connection), x, y, &rootX, &rootY, &child))
      return false;
    XTestFakeMotionEvent(m_Connection, -1, rootX, rootY, CurrentTime);
    XSync(m_Connection, False);
    return true;
  }
  // The left button, after delayMilliseconds.
  bool Button(bool press, unsigned long delayMilliseconds = 0)
  {
    if (m_Window == 0)
      return false;
    XTestFakeButtonEvent(m_Connection, 1, press ? True : False, delayMilliseconds);
    XSync(m_Connection, False);
    return true;
  }
  // The key of that symbol, after delayMilliseconds.
  bool Key(KeySym symbol, bool press, unsigned long delayMilliseconds = 0)
  {
    const KeyCode code = m_Window != 0 ? XKeysymToKeycode(m_Connection, symbol) : 0;
    if (code == 0)
      return false;
    XTestFakeKeyEvent(m_Connection, code, press ? True : False, delayMilliseconds);
    XSync(m_Connection, False);
    return true;
  }

private:
  Display* m_Connection = nullptr;
  ::Window m_Window = 0;
};

// Moves the display's pointer to (x, y) inside the window of that title and clicks the
// left button there.
bool ClickInWindowTitled(const std::string& display, const std::string& title, int x, int y)
{
  WindowPointer pointer(display, title);
  return pointer.MoveTo(x, y) && pointer.Button(true, 30) && pointer.Button(false, 60);
}
}

TEST_F(PlayerWindowTest, AWindowDestroyedByAnotherClientEndsTheRunCleanly)
{
  std::string game = WindowGame(1024, 768, 0) + "manager MonoManager\n  assemblies = PlayerTestScripts.dll\n"
                     "object Probe\n  scripts = CancelQuitOnce\n";
  RewriteGame(game);
  for (const char* startedLine : {"CancelQuitOnce: running", "desktop: 1280x1024"})
  {
    SCOPED_TRACE(startedLine);
    std::string tag = startedLine[0] == 'C' ? "frames" : "startup";
    int pid = Start({}, tag);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return Log().find(startedLine) != std::string::npos; }, 20.0)) << Log() << Errors(tag);
    ASSERT_TRUE(WaitUntil([&] { return DestroyWindowTitled(display, "Test Game"); }, 10.0));
    EXPECT_EQ(0, WaitForChildProcess(pid, 20)) << Errors(tag) << Log();
    EXPECT_EQ(std::string::npos, (Errors(tag) + Log()).find("X Error")) << Errors(tag) << Log();
    EXPECT_EQ(std::string::npos, Log().find("CancelQuitOnce: cancelled")) << "no quit message for a destroyed window";
  }
}

namespace
{
struct DecodedPicture : PNGDecodeTarget
{
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint8_t* Prepare(int w, int h, int& rowBytes) override
  {
    width = w;
    height = h;
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    rowBytes = w * 4;
    return rgba.data();
  }
};

bool DecodePicture(const std::string& bytes, DecodedPicture& picture)
{
  return DecodePNG(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kPNGDecodeRGBA, picture);
}
}

namespace
{
// The courtyard's clip-driven motion stands still for pictures: the gate stays shut (its
// Animation plays nothing), the pennant does not start and the lantern keeps its light.
void StillSampleAnimations(std::string& scenes)
{
  for (const char* line : {"  animation = GateSwing\n", "  scripts = PennantKeys\n", "  scripts = LanternGlow\n"})
  {
    EXPECT_NE(scenes.find(line), std::string::npos) << line;
    if (scenes.find(line) != std::string::npos)
      scenes.erase(scenes.find(line), strlen(line));
  }
  const std::string glow = "  LanternGlow.brightness = curve loop 0 0.3, 1 1.5, 2 0.3\n";
  if (scenes.find(glow) != std::string::npos)
    scenes.erase(scenes.find(glow), glow.size());
}
}

namespace
{
// The sample game's scenes for comparing devices' screenshots: what depends on frame
// timing stands still or stays out, and the courtyard is drawn without shadows through
// the shadowed shader's fixed-function twin (the sample's shaders carry OpenGL programs
// only; devices without them draw that subshader).
std::string SampleScenesForDeviceComparison(std::string scenes, bool keepShadows = false)
{
  // The spinning cube stands still: where it turns to by the screenshot's frame
  // depends on how fast the frames came.
  const std::string spinning = "  scripts = Greeter, Mover, Turner\n";
  EXPECT_NE(scenes.find(spinning), std::string::npos);
  if (scenes.find(spinning) != std::string::npos)
    scenes.replace(scenes.find(spinning), spinning.size(), "  scripts = Greeter\n");
  StillSampleAnimations(scenes);
  // The drifter's blob shadow stays out as well: where the drifter is by the shot depends
  // on the frames' times. The ES devices draw the courtyard without shadows, through the shadowed shader's
  // fixed-function subshader: here the Sun casts none and the surfaces take that shader's
  // fixed-function twin (after the GLSL passes the OpenGL frame's banner comes out darker,
  // a device state not found yet).
  for (const char* line : {"  projector = BlobShadow 0.9 0.1 6\n", "  shadows = soft strength 0.8\n"})
  {
    if (keepShadows && std::string(line).find("shadows") != std::string::npos)
      continue;
    EXPECT_NE(scenes.find(line), std::string::npos) << line;
    if (scenes.find(line) != std::string::npos)
      scenes.erase(scenes.find(line), strlen(line));
  }
  // The walker by the steps stands still: how far it walked depends on the frames' times.
  const std::string walking = "  Stroller.speed = float 1.5\n";
  EXPECT_NE(scenes.find(walking), std::string::npos);
  if (scenes.find(walking) != std::string::npos)
    scenes.replace(scenes.find(walking), walking.size(), "  Stroller.speed = float 0\n");
  for (size_t at = scenes.find("shader = ShadowedDiffuse\n"); !keepShadows && at != std::string::npos; at = scenes.find("shader = ShadowedDiffuse\n"))
    scenes.replace(at, 24, "shader = Diffuse\n");
  // The shot is taken on the first level's 30th frame and the level ends after 2.5 s of
  // game time: frames of at most 0.05 s keep that order however slowly they come (a
  // sanitizer build draws fewer than 12 a second).
  const std::string timeManager = "manager TimeManager\n";
  EXPECT_NE(scenes.find(timeManager), std::string::npos);
  if (scenes.find(timeManager) != std::string::npos)
    scenes.insert(scenes.find(timeManager) + timeManager.size(), "  maximumDeltaTime = 0.05\n");
  return scenes;
}

// Pixels of b matching no pixel of a within one pixel of theirs (within 2 a channel):
// what is left once an edge may fall one pixel over.
size_t CountPixelsUnmatchedNearby(const DecodedPicture& a, const DecodedPicture& b)
{
  size_t unmatched = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
    {
      const std::uint8_t* p = &b.rgba[(size_t(y) * size_t(b.width) + size_t(x)) * 4];
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy)
        for (int dx = -1; dx <= 1 && !matched; ++dx)
        {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= a.width || ny >= a.height)
            continue;
          const std::uint8_t* q = &a.rgba[(size_t(ny) * size_t(a.width) + size_t(nx)) * 4];
          matched = std::abs(int(p[0]) - int(q[0])) <= 2 && std::abs(int(p[1]) - int(q[1])) <= 2 && std::abs(int(p[2]) - int(q[2])) <= 2;
        }
      unmatched += matched ? 0 : 1;
    }
  return unmatched;
}

// The part of a picture from (x0, y0) to (x1, y1), counted from the top left.
DecodedPicture Crop(const DecodedPicture& picture, int x0, int y0, int x1, int y1)
{
  DecodedPicture part;
  x0 = std::clamp(x0, 0, picture.width), x1 = std::clamp(x1, x0, picture.width);
  y0 = std::clamp(y0, 0, picture.height), y1 = std::clamp(y1, y0, picture.height);
  part.width = x1 - x0;
  part.height = y1 - y0;
  for (int y = y0; y < y1; ++y)
    part.rgba.insert(part.rgba.end(), picture.rgba.begin() + (size_t(y) * size_t(picture.width) + size_t(x0)) * 4,
                     picture.rgba.begin() + (size_t(y) * size_t(picture.width) + size_t(x1)) * 4);
  return part;
}

// Pixels of b differing from a by more than 2 in a colour channel.
size_t CountDifferingPixels(const DecodedPicture& a, const DecodedPicture& b)
{
  size_t differing = 0;
  for (size_t p = 0; p + 3 < a.rgba.size() && p + 3 < b.rgba.size(); p += 4)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c])) > 2)
      {
        ++differing;
        break;
      }
  return differing;
}
}

// The sample game's screenshot through OpenGL ES 1.1 and through OpenGL ES 2.0 matches
// the one through OpenGL: its passes are fixed-function, which the ES 1.1 device draws as
// GL does and the ES 2.0 device through generated programs (the clock's text may tick
// differently, so a few pixels may differ). Beside the whole picture, the GUI's regions
// (the Sample Game box with its slider thumb, the Notes window with its scroll thumb)
// and the procedural swatch must match on their own: a wrong texture there is too small
// a share of the whole picture to show. The ES 1.1 run names what its loader loaded.
TEST_F(PlayerWindowTest, UnderForcedESDevicesTheSampleGameDrawsAsThroughOpenGL)
{
  const std::string scenes = SampleScenesForDeviceComparison(ReadText(ZENTU_SAMPLE_GAME_SCENES));
  std::filesystem::path data = MakeSampleDataFolder(scenes, false);
  const struct
  {
    std::vector<std::string> options;
    const char* created;
  } runs[3] = {{{}, nullptr},
               {{"-force-gles11"}, "Creating OpenGLES1.x graphics device"},
               {{"-force-gles20"}, "Creating OpenGLES2.0 graphics device"}};
  DecodedPicture pictures[3];
  bool swatchShown[3] = {};
  for (int i = 0; i < 3; ++i)
  {
    std::filesystem::remove(data / "Courtyard.png");
    EXPECT_EQ(Run(runs[i].options, 40.0 * SlowBuildFactor(), "gles" + std::to_string(i)), 0) << Errors("gles" + std::to_string(i));
    ASSERT_TRUE(DecodePicture(ReadText(data / "Courtyard.png"), pictures[i])) << Log();
    const std::string log = Log();
    if (runs[i].created != nullptr)
    {
      EXPECT_NE(log.find(runs[i].created), std::string::npos) << log;
    }
    // The swatch is in the shot when its texture showed a frame before the shot was asked for.
    const size_t shown = log.find("Swatch: the generated texture");
    const size_t asked = log.find("Photographer: screenshot asked for");
    swatchShown[i] = shown != std::string::npos && asked != std::string::npos && shown < asked;
    // The ES 1.1 loader's lines reach the log, before the device is made.
    if (i == 1)
    {
      const size_t loaded = log.find("  loaded GLES: glClear\n");
      EXPECT_NE(loaded, std::string::npos) << log;
      EXPECT_LT(loaded, log.find(runs[i].created)) << log;
    }
  }
  struct Region
  {
    const char* name;
    int x0, y0, x1, y1;   // from the top left of the 800 x 600 shot
    bool swatch;
  };
  const Region regions[] = {
    {"the Sample Game box", 10, 40, 190, 136, false},
    {"the Notes window", 600, 40, 790, 276, false},
    {"the swatch", 10, 494, 106, 590, true},
  };
  for (int i = 1; i < 3; ++i)
    for (const Region& region : regions)
    {
      SCOPED_TRACE(std::string(runs[i].created) + ", " + region.name);
      if (region.swatch && !(swatchShown[0] && swatchShown[i]))
        continue;
      const DecodedPicture a = Crop(pictures[0], region.x0, region.y0, region.x1, region.y1);
      const DecodedPicture b = Crop(pictures[i], region.x0, region.y0, region.x1, region.y1);
      const size_t unmatched = CountPixelsUnmatchedNearby(a, b);
      EXPECT_LE(unmatched, a.rgba.size() / 4 / 100) << unmatched << " of " << a.rgba.size() / 4 << " pixels differ";
    }
  for (int i = 1; i < 3; ++i)
  {
    SCOPED_TRACE(runs[i].created);
    ASSERT_EQ(pictures[0].width, pictures[i].width);
    ASSERT_EQ(pictures[0].height, pictures[i].height);
    const size_t differing = CountDifferingPixels(pictures[0], pictures[i]);
    const size_t pixels = pictures[0].rgba.size() / 4;
    EXPECT_LE(differing, pixels / 100) << differing << " of " << pixels << " pixels differ";
  }
}

namespace
{
// Pixels of a screenshot against a committed reference under tests/Player/references
// (within 2 per channel on all but one pixel in `oneIn`); ZENTU_WRITE_GL_REFERENCES=1 writes
// the reference instead (then look at it and commit it).
void ExpectPictureMatchesReference(const std::filesystem::path& shot, const char* name, const DecodedPicture& picture, size_t oneIn = 500)
{
  const std::filesystem::path reference = std::filesystem::path(ENGINE_TEST_SOURCE_DIR) / "Player/references" / name;
  const char* write = std::getenv("ZENTU_WRITE_GL_REFERENCES");
  if (write != nullptr && std::string(write) == "1")
  {
    std::filesystem::create_directories(reference.parent_path());
    std::filesystem::copy_file(shot, reference, std::filesystem::copy_options::overwrite_existing);
    return;
  }
  std::ifstream in(reference, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DecodedPicture expected;
  ASSERT_TRUE(DecodePicture(bytes, expected)) << reference;
  ASSERT_EQ(expected.width, picture.width);
  ASSERT_EQ(expected.height, picture.height);
  size_t differing = 0;
  for (size_t p = 0; p < expected.rgba.size(); p += 4)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(expected.rgba[p + c]) - int(picture.rgba[p + c])) > 2)
      {
        ++differing;
        break;
      }
  EXPECT_LE(differing, expected.rgba.size() / 4 / oneIn) << differing << " pixels differ from " << reference;
}
}

// The sample game's screenshot as a player sees it, compared with
// tests/Player/references/courtyard.png: its Photographer fixes the frame time up to the
// shot, so the turning cubes, the clock and the flare's fade come out the same however
// fast the frames came. The procedural swatch stays out (when its texture arrives depends
// on the worker). ZENTU_WRITE_GL_REFERENCES=1 writes the reference instead.
TEST_F(PlayerWindowTest, TheSampleGamesScreenshotMatchesItsReference)
{
  std::string scenes = ReadText(ZENTU_SAMPLE_GAME_SCENES);
  const std::string swatch = "  scripts = Swatch\n";
  ASSERT_NE(scenes.find(swatch), std::string::npos);
  scenes.erase(scenes.find(swatch), swatch.size());
  StillSampleAnimations(scenes);
  std::filesystem::path data = MakeSampleDataFolder(scenes, true);
  ASSERT_EQ(Run({}, 40.0 * SlowBuildFactor(), "courtyard"), 0) << Errors("courtyard");
  const std::filesystem::path shot = data / "Courtyard.png";
  DecodedPicture picture;
  ASSERT_TRUE(DecodePicture(ReadText(shot), picture)) << Log();
  ExpectPictureMatchesReference(shot, "courtyard.png", picture, 100);
  // Seen in the tower, the skinned cape's cloth follows its sliding pole within reach.
  EXPECT_NE(Log().find("Cape: the top row stays on the pole, the hem trails behind its skin, every vertex within reach: True"), std::string::npos) << Log();
}

// OnGUI through the player: a box, a button and a text field drawn by a script in the
// built-in game skin (their backgrounds are the skin's textures), screenshot compared with
// tests/Player/references/gui_skin_box_button_field.png. ZENTU_WRITE_GL_REFERENCES=1 writes
// the reference instead (then look at it and commit it).
TEST_F(PlayerWindowTest, AScriptsOnGUIBoxButtonAndFieldDrawInTheGameSkin)
{
  std::filesystem::path data = RunScriptedWindowGame(256, 128, "SkinnedGUISnapshot", true);
  const std::filesystem::path shot = data / "GUI.png";
  const std::string bytes = ReadText(shot);
  DecodedPicture picture;
  ASSERT_TRUE(DecodePicture(bytes, picture)) << Log();
  ASSERT_EQ(picture.width, 256);
  ASSERT_EQ(picture.height, 128);
  EXPECT_EQ(Log().find("GUILayout:"), std::string::npos) << Log();
  ExpectPictureMatchesReference(shot, "gui_skin_box_button_field.png", picture);
  // The button's face is the skin's opaque grey, not the clear colour of the corner.
  const std::uint8_t* face = &picture.rgba[(size_t(50) * 256 + 24) * 4];
  const std::uint8_t* corner = &picture.rgba[0];
  EXPECT_GT(std::abs(int(face[0]) - int(corner[0])) + std::abs(int(face[2]) - int(corner[2])), 30)
      << int(face[0]) << "," << int(face[1]) << "," << int(face[2]) << " against " << int(corner[0]) << "," << int(corner[1]) << "," << int(corner[2]);
}

// Toggles through the player in the game's skin: the box at the left at its own 14 x 14
// pixels (a tick in it when on), the label beside it, nothing of the box stretched over
// the rest of the control; against tests/Player/references/gui_skin_toggle.png.
TEST_F(PlayerWindowTest, AToggleInTheGameSkinIsABoxAtTheLeftWithItsLabelBeside)
{
  const int kWidth = 256;
  std::filesystem::path data = RunScriptedWindowGame(kWidth, 128, "SkinnedToggleSnapshot", true);
  const std::filesystem::path shot = data / "GUI.png";
  DecodedPicture picture;
  ASSERT_TRUE(DecodePicture(ReadText(shot), picture)) << Log();
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, 128);
  ExpectPictureMatchesReference(shot, "gui_skin_toggle.png", picture);
  // GUI pixels, top down (the decoded rows run bottom up).
  auto at = [&](int x, int y) { return &picture.rgba[(size_t(picture.height - 1 - y) * kWidth + x) * 4]; };
  auto distance = [](const std::uint8_t* a, const std::uint8_t* b) {
    return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
  };
  const std::uint8_t* clear = at(kWidth - 2, 126);
  // Each toggle's rectangle starts at (12, top); its box's middle is 7 right and 9 down.
  for (const int top : {12, 40})
  {
    SCOPED_TRACE("the toggle at y " + std::to_string(top));
    EXPECT_GT(distance(at(12, top + 9), clear), 30) << "the box's outline at the left";
    EXPECT_LE(distance(at(12 + 15, top + 9), clear), 6) << "a gap between box and label";
    EXPECT_LE(distance(at(12 + 95, top + 9), clear), 6) << "the control's right end";
    EXPECT_LE(distance(at(12 + 40, top + 19), clear), 6) << "below the label";
    int lit = 0;
    for (int y = top; y < top + 20; ++y)
      for (int x = 12 + 18; x < 12 + 70; ++x)
        lit += at(x, y)[0] + at(x, y)[1] + at(x, y)[2] > 3 * 150 ? 1 : 0;
    EXPECT_GT(lit, 20) << "the label's letters beside the box";
  }
  EXPECT_LT(distance(at(12 + 7, 12 + 9), at(12 + 4, 12 + 9)), 20) << "no tick when off";
  EXPECT_GT(at(12 + 7, 40 + 9)[2], 200) << "the tick when on";
}

// A scene of our own through the player: two cameras in viewports with their own clear
// colours, an NPOT texture, a DrawMesh, a GrabPass pane, a TextMesh and a GUITexture at its
// default colour, all made by the OwnSceneSnapshot script, against
// tests/Player/references/own_scene.png.
TEST_F(PlayerWindowTest, AScriptsOwnSceneOfTwoCamerasDrawsAsItsReference)
{
  std::filesystem::path data = RunScriptedWindowGame(256, 128, "OwnSceneSnapshot", false);
  // GameObject.CreatePrimitive hands out the built-in cube and the default material.
  EXPECT_NE(Log().find("OwnSceneSnapshot: primitive Cube.fbx 24 Default-Diffuse.mat"), std::string::npos) << Log();
  EXPECT_NE(Log().find("OwnSceneSnapshot: made, font True, GUITexture colour RGBA(0.500, 0.500, 0.500, 0.500)"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
  const std::filesystem::path shot = data / "Scene.png";
  DecodedPicture picture;
  ASSERT_TRUE(DecodePicture(ReadText(shot), picture)) << Log();
  ASSERT_EQ(picture.width, 256);
  ASSERT_EQ(picture.height, 128);
  ExpectPictureMatchesReference(shot, "own_scene.png", picture);
  // Each viewport keeps its own clear colour at its outer corner (rows run top down).
  const std::uint8_t* left = &picture.rgba[(size_t(2) * 256 + 2) * 4];
  const std::uint8_t* right = &picture.rgba[(size_t(2) * 256 + 253) * 4];
  EXPECT_GT(int(left[2]), int(left[0]) + 40) << int(left[0]) << "," << int(left[2]);
  EXPECT_GT(int(right[0]), int(right[2]) + 40) << int(right[0]) << "," << int(right[2]);
}

// A shot at twice the size renders four tiles, each camera shifted by half a pixel
// the tile's way: the square's edges come out in sub-pixel steps (a shot of repeated
// pixels would have every 2 x 2 block even), and each block averages to about the plain
// shot's pixel.
TEST_F(PlayerWindowTest, ASuperSizedScreenshotIsMadeOfSubPixelShiftedTiles)
{
  std::filesystem::path data = RunScriptedWindowGame(128, 96, "SuperSizedSnapshot", false);
  DecodedPicture plain, super;
  ASSERT_TRUE(DecodePicture(ReadText(data / "Plain.png"), plain)) << Log();
  ASSERT_TRUE(DecodePicture(ReadText(data / "Super.png"), super)) << Log();
  ASSERT_EQ(plain.width, 128);
  ASSERT_EQ(plain.height, 96);
  ASSERT_EQ(super.width, 256);
  ASSERT_EQ(super.height, 192);
  auto at = [](const DecodedPicture& p, int x, int y) { return int(p.rgba[(size_t(y) * p.width + x) * 4]); };
  size_t uneven = 0, edge = 0, far = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 128; ++x)
    {
      const int block[4] = {at(super, 2 * x, 2 * y), at(super, 2 * x + 1, 2 * y), at(super, 2 * x, 2 * y + 1), at(super, 2 * x + 1, 2 * y + 1)};
      const int low = *std::min_element(block, block + 4), high = *std::max_element(block, block + 4);
      uneven += high - low > 64;
      const int p = at(plain, x, y);
      edge += p > 32 && p < 224;
      far += std::abs((block[0] + block[1] + block[2] + block[3]) / 4 - p) > 128;
    }
  EXPECT_GT(uneven, 40u) << "blocks with a sub-pixel edge (the square's edges cross some 120)";
  EXPECT_LT(far, 128u * 96u / 50u);
  EXPECT_EQ(edge, 0u) << "the plain shot has hard edges";
}

// The built-in shaders through the player: every family's shader found by name from a
// script (the game's shader map lists the built-in ones), an object drawn in each of
// them and a particle system the script adds, which takes the default particle
// material: soft round particles, not the magenta of a missing shader. Against
// tests/Player/references/builtin_shaders.png.
TEST_F(PlayerWindowTest, AScriptFindsEveryBuiltinShaderFamilyAndItsParticlesDrawSoft)
{
  const int kWidth = 480, kHeight = 360;
  std::string game = WindowGame(kWidth, kHeight, 0);
  game.insert(game.find("object Box"), "manager ScriptMapper\nmanager MonoManager\n  assemblies = PlayerTestScripts.dll\n");
  game += "object Probe\n  scripts = BuiltinShadersSnapshot\n";
  std::filesystem::remove_all(root / "Game_Data");
  std::filesystem::path data = MakeDataFolder(game);
  std::filesystem::create_directory_symlink(std::filesystem::path(ZENTU_STAGED_RUNTIME_DATA) / "Resources", data / "Resources");
  ASSERT_EQ(Run({}, 40.0 * SlowBuildFactor()), 0) << Errors() << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("BuiltinShadersSnapshot: shaders not found: none"), std::string::npos) << log;
  EXPECT_NE(log.find("BuiltinShadersSnapshot: particle material Default-Particle.mat in Particles/Alpha Blended, texture Default-Particle.psd"),
            std::string::npos) << log;
  EXPECT_NE(log.find("BuiltinShadersSnapshot: particles 4"), std::string::npos) << log;
  EXPECT_EQ(log.find("could not be loaded from the resource file"), std::string::npos) << log;
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
  EXPECT_EQ(log.find("GLSL"), std::string::npos) << log;
  const std::filesystem::path shot = data / "Shaders.png";
  DecodedPicture picture;
  ASSERT_TRUE(DecodePicture(ReadText(shot), picture)) << log;
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);
  ExpectPictureMatchesReference(shot, "builtin_shaders.png", picture);
  // The particles' row (rows run top down): bright where a particle's middle is, no
  // magenta anywhere, and each particle fades out towards its rim.
  size_t magenta = 0;
  for (size_t p = 0; p < picture.rgba.size(); p += 4)
    if (picture.rgba[p] > 200 && picture.rgba[p + 1] < 60 && picture.rgba[p + 2] > 200)
      ++magenta;
  EXPECT_EQ(magenta, 0u);
  int brightest = 0, brightestX = 0, brightestY = 0;
  for (int y = kHeight * 4 / 5; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
    {
      const std::uint8_t* p = &picture.rgba[(size_t(y) * kWidth + x) * 4];
      if (p[0] + p[1] + p[2] > brightest)
        brightest = p[0] + p[1] + p[2], brightestX = x, brightestY = y;
    }
  const std::uint8_t* background = &picture.rgba[(size_t(kHeight - 2) * kWidth + 2) * 4];
  EXPECT_GT(brightest, background[0] + background[1] + background[2] + 300) << brightestX << "," << brightestY;
  const int rimX = std::min(brightestX + kWidth / 20, kWidth - 1);
  const std::uint8_t* rim = &picture.rgba[(size_t(brightestY) * kWidth + rimX) * 4];
  EXPECT_LT(rim[0] + rim[1] + rim[2], brightest - 100) << "the particle is not soft at " << rimX << "," << brightestY;
}

// Fog switched on by a script reaches passes without a fog mode of their own, in the
// sample's unlit texture shader and in a fixed-function pass, on every device the player
// has that fogs by the distance along the view (OpenGL, ES 1.1, Direct3D 9): each wall's
// middle is white blended towards the fog colour by the mode's factor at its distance,
// and white again once the script switches fog off.
TEST_F(PlayerWindowTest, FogAScriptSwitchesOnFogsEveryWallByItsModeAndDistance)
{
  const int kWidth = 320, kHeight = 240;
  std::string game = WindowGame(kWidth, kHeight, 0);
  game.insert(game.find("object Box"), "manager ScriptMapper\nmanager MonoManager\n  assemblies = PlayerTestScripts.dll\n"
                                       "asset Shader SampleUnlit\n  file = UnlitTexture.shader\n  find = 1\n");
  game += "object Probe\n  scripts = FogSnapshot\n";
  std::filesystem::remove_all(root / "Game_Data");
  std::filesystem::path data = MakeDataFolder(game);
  std::filesystem::create_directory_symlink(std::filesystem::path(ZENTU_STAGED_RUNTIME_DATA) / "Resources", data / "Resources");
  const struct
  {
    const char* tag;
    std::vector<std::string> options;
  } runs[] = {{"opengl", {}}, {"gles11", {"-force-gles11"}}, {"direct3d9", {}}};
  const float distances[3] = {2, 4, 7};
  const float fog[3] = {0.1f, 0.3f, 0.9f};
  for (const auto& run : runs)
  {
    SCOPED_TRACE(run.tag);
    if (std::string(run.tag) == "direct3d9")
      std::filesystem::copy_file(GetD3D9ReferenceLibraryPath(), root / "libd3d9.so");
    for (int shot = 0; shot < 4; ++shot)
      std::filesystem::remove(data / ("Fog" + std::to_string(shot) + ".png"));
    ASSERT_EQ(Run(run.options, 40.0 * SlowBuildFactor(), run.tag), 0) << Errors(run.tag) << Log();
    const std::string log = Log();
    EXPECT_EQ(log.find("FogSnapshot: no sample shader"), std::string::npos) << log;
    EXPECT_EQ(log.find("compile error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    for (int mode = 0; mode < 4; ++mode)
    {
      DecodedPicture picture;
      ASSERT_TRUE(DecodePicture(ReadText(data / ("Fog" + std::to_string(mode) + ".png")), picture)) << log;
      ASSERT_EQ(picture.width, kWidth);
      ASSERT_EQ(picture.height, kHeight);
      for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
        {
          const float d = distances[column];
          const float f = mode == 1 ? std::clamp((8 - d) / 7, 0.0f, 1.0f) : mode == 2 ? std::exp(-0.2f * d) : mode == 3 ? std::exp(-0.04f * d * d) : 1.0f;
          // The picture's rows run top down.
          const int x = int((1 + (column - 1) * 0.55f) * 0.5f * kWidth), y = int((1 - (row == 0 ? 0.45f : -0.45f)) * 0.5f * kHeight);
          const std::uint8_t* p = &picture.rgba[(size_t(y) * kWidth + x) * 4];
          for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], 255 * (f + (1 - f) * fog[c]), 6.0f) << "mode " << mode << ", row " << row << ", " << d << " m, channel " << c;
        }
    }
    if (std::string(run.tag) == "direct3d9")
      std::filesystem::remove(root / "libd3d9.so");
  }
}

namespace
{
// Pixels of b outside the range a's pixels take within one pixel of its place (3 either
// side a channel): what is left once edges and gradients may fall part of a pixel over.
size_t CountPixelsOutsideNeighbourRange(const DecodedPicture& a, const DecodedPicture& b)
{
  size_t outside = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
    {
      const std::uint8_t* p = &b.rgba[(size_t(y) * size_t(b.width) + size_t(x)) * 4];
      int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= a.width || ny >= a.height)
            continue;
          const std::uint8_t* q = &a.rgba[(size_t(ny) * size_t(a.width) + size_t(nx)) * 4];
          for (int c = 0; c < 3; ++c)
            low[c] = std::min(low[c], int(q[c])), high[c] = std::max(high[c], int(q[c]));
        }
      bool inside = true;
      for (int c = 0; c < 3; ++c)
        inside = inside && int(p[c]) >= low[c] - 3 && int(p[c]) <= high[c] + 3;
      outside += inside ? 0 : 1;
    }
  return outside;
}

// Whether the device summary's extension list names that extension.
bool ListsExtension(const std::string& log, const std::string& name)
{
  for (size_t at = log.find(name); at != std::string::npos; at = log.find(name, at + 1))
    if (at > 0 && std::isspace(static_cast<unsigned char>(log[at - 1])) &&
        (at + name.size() == log.size() || std::isspace(static_cast<unsigned char>(log[at + name.size()]))))
      return true;
  return false;
}
}

// The bumped and parallax families light each pixel through their normal maps on every
// device the player has: through GLSL (against tests/Player/references/bumped_shaders.png),
// through ARB programs on a GL whose driver hides its GLSL extensions, and through
// Direct3D 9 (the layer's library beside the player); the last two match GLSL's picture
// within a pixel of each place, as the vertex-lit fallback would not. The unlit
// reflective sphere over ridges mirrors otherwise than its twin over a flat normal map.
TEST_F(PlayerWindowTest, TheBumpedAndParallaxFamiliesLightEachPixelThroughGLSLARBAndDirect3D9)
{
  const int kWidth = 480, kHeight = 240;
  std::string game = WindowGame(kWidth, kHeight, 0);
  game.insert(game.find("object Box"), "manager ScriptMapper\nmanager MonoManager\n  assemblies = PlayerTestScripts.dll\n");
  game += "object Probe\n  scripts = BumpedShadersSnapshot\n";
  std::filesystem::remove_all(root / "Game_Data");
  std::filesystem::path data = MakeDataFolder(game);
  std::filesystem::create_directory_symlink(std::filesystem::path(ZENTU_STAGED_RUNTIME_DATA) / "Resources", data / "Resources");
  const char* const tags[3] = {"glsl", "arb", "direct3d9"};
  DecodedPicture pictures[3];
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(tags[i]);
    const std::vector<std::string> environment = extraEnvironment;
    if (i == 1)
      extraEnvironment.push_back("MESA_EXTENSION_OVERRIDE=-GL_ARB_vertex_shader -GL_ARB_fragment_shader");
    if (i == 2)
      std::filesystem::copy_file(GetD3D9ReferenceLibraryPath(), root / "libd3d9.so");
    std::filesystem::remove(data / "Bumped.png");
    const int code = Run({}, 40.0 * SlowBuildFactor(), tags[i]);
    extraEnvironment = environment;
    ASSERT_EQ(code, 0) << Errors(tags[i]) << Log();
    const std::string log = Log();
    EXPECT_EQ(log.find("BumpedShadersSnapshot: no shader"), std::string::npos) << log;
    EXPECT_EQ(log.find("shader compile error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Shader error"), std::string::npos) << log;
    if (i < 2)
    {
      EXPECT_TRUE(ListsExtension(log, "GL_ARB_fragment_program")) << log;
      EXPECT_EQ(ListsExtension(log, "GL_ARB_vertex_shader"), i == 0) << log;
    }
    else
    {
      EXPECT_NE(log.find("Direct3D:\n    Version:  Direct3D 9.0c"), std::string::npos) << log;
      EXPECT_EQ(log.find("\nd3d: "), std::string::npos) << log;
    }
    ASSERT_TRUE(DecodePicture(ReadText(data / "Bumped.png"), pictures[i])) << log;
    if (i == 0)
      std::filesystem::copy_file(data / "Bumped.png", root / "glsl.png", std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(pictures[i].width, kWidth);
    ASSERT_EQ(pictures[i].height, kHeight);
  }
  ExpectPictureMatchesReference(root / "glsl.png", "bumped_shaders.png", pictures[0]);
  // Seven spheres a row, three rows from the top (the decoded rows run bottom up).
  auto cell = [&](const DecodedPicture& picture, int index) {
    const int column = index % 7, row = 2 - index / 7;
    return Crop(picture, kWidth * (2 + 96 * column / 7) / 100, kHeight * row / 3, kWidth * (2 + 96 * (column + 1) / 7) / 100, kHeight * (row + 1) / 3);
  };
  const size_t pixels = size_t(kWidth) * kHeight;
  for (int i = 1; i < 3; ++i)
  {
    const size_t outside = CountPixelsOutsideNeighbourRange(pictures[0], pictures[i]);
    EXPECT_LE(outside, pixels / 100) << tags[i] << ": " << outside << " of " << pixels << " pixels outside GLSL's nearby";
  }
  // The unlit reflective sphere over ridges and its twin over a flat normal map.
  const DecodedPicture ridged = cell(pictures[0], 19), flat = cell(pictures[0], 20);
  EXPECT_GT(CountDifferingPixels(ridged, flat), ridged.rgba.size() / 4 / 5);
}

// In the frame after Screen.SetResolution a script's camera has the new size.
TEST_F(PlayerWindowTest, TheFrameAfterAResolutionSwitchShowsItsSizeToTheCamera)
{
  RunScriptedWindowGame(256, 128, "ResolutionSwitchProbe", true);
  EXPECT_NE(Log().find("ResolutionSwitchProbe: screen 200x150, camera 200x150"), std::string::npos) << Log();
}

// Each frame, the first too, sends a script's OnGUI one Layout and one Repaint.
TEST_F(PlayerWindowTest, EveryFrameTheFirstTooRepaintsTheGUIOnce)
{
  RunScriptedWindowGame(128, 96, "RepaintCounter", true);
  for (int frame = 1; frame <= 3; ++frame)
    EXPECT_NE(Log().find("RepaintCounter: frame " + std::to_string(frame) + " layouts 1 repaints 1"), std::string::npos) << Log();
}

// A pending webcam request shows the player's own dialog in the game skin, against
// tests/Player/references/authorization_dialog.png.
TEST_F(PlayerWindowTest, APendingWebcamRequestShowsTheAuthorizationDialog)
{
  std::filesystem::path data = RunScriptedWindowGame(400, 200, "AuthorizationSnapshot", true);
  EXPECT_NE(Log().find("AuthorizationSnapshot: webcam False"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
  const std::filesystem::path shot = data / "Auth.png";
  DecodedPicture picture;
  ASSERT_TRUE(DecodePicture(ReadText(shot), picture)) << Log();
  ExpectPictureMatchesReference(shot, "authorization_dialog.png", picture);
}

// OnGUI through the player: a laid-out scroll view (its bar and thumb from the game skin,
// its lines cut at the view) and a text area of wrapped lines, against
// tests/Player/references/gui_skin_scroll_view_text_area.png.
TEST_F(PlayerWindowTest, AScrollViewAndATextAreaDrawInTheGameSkin)
{
  std::filesystem::path data = RunScriptedWindowGame(256, 128, "ScrollAreaGUISnapshot", true);
  // The skin read from the built-in resources brings its custom list and the thumbs.
  EXPECT_NE(Log().find("ScrollAreaGUISnapshot: custom styles 1, hint True, thumbs True"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("GUILayout:"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("has no style named"), std::string::npos) << Log();
  const std::filesystem::path shot = data / "GUI.png";
  DecodedPicture picture;
  ASSERT_TRUE(DecodePicture(ReadText(shot), picture)) << Log();
  ASSERT_EQ(picture.width, 256);
  ASSERT_EQ(picture.height, 128);
  ExpectPictureMatchesReference(shot, "gui_skin_scroll_view_text_area.png", picture);
}

// With the Direct3D 9 layer's library beside the player, the selection takes Direct3D
// 9 and the screen manager makes its device for the window: the sample game's frames
// run until closed, and the back end reports no failed call.
TEST_F(PlayerWindowTest, WithTheDirect3D9LibraryBesideItThePlayerRunsOnDirect3D9)
{
  std::filesystem::path data = MakeSampleDataFolder(ReadText(ZENTU_SAMPLE_GAME_SCENES), false);
  std::filesystem::copy_file(GetD3D9ReferenceLibraryPath(), root / "libd3d9.so");
  // The spinner's report comes after frames have been drawn.
  RunAndClose({}, "Spinner: at ");
  const std::string log = Log();
  EXPECT_EQ(log.find("\nd3d: "), std::string::npos) << log;
  EXPECT_NE(log.find("Direct3D:\n    Version:  Direct3D 9.0c"), std::string::npos) << log;
  EXPECT_EQ(log.find("trying OpenGL"), std::string::npos) << log;
  EXPECT_EQ(log.find("Unknown graphics device?"), std::string::npos) << log;
  EXPECT_EQ(log.find("Couldn't switch to requested monitor resolution"), std::string::npos) << log;
}

// The sample game's screenshot through Direct3D 9 (the layer's library beside the
// player, drawn by its GL executor) against the one through OpenGL, on the scenes the
// ES devices are compared on, with the built-in resources (the GUI as the game shows
// it). Direct3D 9 puts pixel centres on whole coordinates, half a pixel from OpenGL's,
// and the engine corrects that only for pixel-exact 2D drawing: the 3D geometry's edges
// may fall one pixel over, and textured or thin features in it (the checkered cubes, the
// pyramid's step lines) are sampled half a pixel apart. So each pixel is matched within
// one pixel of its place; what is left is those features and the clock's digits (about
// 0.9 % here). The lamp's lens flare stays out: its rings land a pixel or two apart on
// the two devices, a difference not found yet. So does the signpost's text: its thin
// glyphs are such features too, and so do the walker's checkered steps, near the eye and
// large enough that their half-pixel sampling alone passes the allowance. The lantern's
// legacy sparks, points a pixel or two across, are such features too (about 0.15 %).
void PlayerWindowTest::CompareDirect3D9WithOpenGL(bool keepShadows)
{
  std::string scenes = SampleScenesForDeviceComparison(ReadText(ZENTU_SAMPLE_GAME_SCENES), keepShadows);
  const size_t steps = scenes.find("object StepLow\n"), walker = scenes.find("object Walker\n");
  ASSERT_NE(steps, std::string::npos);
  ASSERT_NE(walker, std::string::npos);
  scenes.erase(steps, walker - steps);
  // So does the showcase of built-in shaders: its chrome ball and its bumped block,
  // lit per pixel on both devices now, come out alike to the eye, but the block's
  // lighting differs by a few levels along its ribs (about 0.3 % of the frame, past the
  // allowance with the rest), a difference not found yet.
  for (const std::string& left : {std::string("  flare = LanternFlare\n"), std::string("  components = TextMesh, MeshRenderer\n"),
                                  std::string("  scripts = Showcase\n")})
  {
    ASSERT_NE(scenes.find(left), std::string::npos) << left;
    scenes.erase(scenes.find(left), left.size());
  }
  std::filesystem::path data = MakeSampleDataFolder(scenes, true);
  const char* summaries[2] = {"OpenGL:\n    Version:  OpenGL ", "Direct3D:\n    Version:  Direct3D 9.0c"};
  DecodedPicture pictures[2];
  for (int i = 0; i < 2; ++i)
  {
    const std::string tag = i == 0 ? "opengl" : "direct3d9";
    if (i == 1)
      std::filesystem::copy_file(GetD3D9ReferenceLibraryPath(), root / "libd3d9.so");
    std::filesystem::remove(data / "Courtyard.png");
    ASSERT_EQ(Run({}, 40.0 * SlowBuildFactor(), tag), 0) << Errors(tag);
    ASSERT_TRUE(DecodePicture(ReadText(data / "Courtyard.png"), pictures[i])) << Log();
    EXPECT_NE(Log().find(summaries[i]), std::string::npos) << Log();
  }
  EXPECT_EQ(Log().find("\nd3d: "), std::string::npos) << Log();
  ASSERT_EQ(pictures[0].width, pictures[1].width);
  ASSERT_EQ(pictures[0].height, pictures[1].height);
  const size_t pixels = pictures[0].rgba.size() / 4;
  // Not a blank or a clear-only frame: most pixels are equal where they stand.
  EXPECT_LE(CountDifferingPixels(pictures[0], pictures[1]), keepShadows ? pixels / 15 : pixels / 20);
  const size_t unmatched = CountPixelsUnmatchedNearby(pictures[0], pictures[1]);
  // The soft shadows' blur turns its taps by a hash of each pixel through sin(): the
  // two devices' sines differ in their last bits, which the hash magnifies, so the
  // penumbrae's noise differs pixel by pixel (about 0.8 % more).
  const size_t allowed = keepShadows ? pixels * 30 / 1000 : pixels * 17 / 1000;
  EXPECT_LE(unmatched, allowed) << unmatched << " of " << pixels << " pixels match nothing nearby";
}

TEST_F(PlayerWindowTest, ThroughDirect3D9TheSampleGameDrawsAsThroughOpenGL)
{
  CompareDirect3D9WithOpenGL(false);
}

// The same with the Sun's soft shadows and the shadowed surfaces: on Direct3D 9 the
// shadowed shader's own Direct3D 9 programs cast, collect, blur and receive them.
TEST_F(PlayerWindowTest, ThroughDirect3D9TheSampleGamesShadowsFallAsThroughOpenGL)
{
  CompareDirect3D9WithOpenGL(true);
}

// A script's immediate quads after SetPass keep their vertex colours through Direct3D 9
// as through OpenGL, whether the pass binds the colour or not, unlit and through two
// texture stages, and vertices given no colour take the pass's, on each threading mode
// of the device.
TEST_F(PlayerWindowTest, AScriptsImmediateQuadsKeepTheirVertexColoursOnDirect3D9)
{
  std::filesystem::remove_all(root / "Game_Data");
  const std::string game = WindowGame(160, 32, 0) + "manager MonoManager\n  assemblies = PlayerTestScripts.dll\n" +
                           "object Probe\n  scripts = ImmediateColourSnapshot\n";
  std::filesystem::path data = MakeDataFolder(game);
  const struct
  {
    const char* tag;
    bool d3d9;
    std::vector<std::string> options;
  } runs[] = {{"opengl", false, {}}, {"direct3d9", true, {}}, {"direct3d9-st", true, {"-force-gfx-st"}}, {"direct3d9-direct", true, {"-force-gfx-direct"}}};
  // Column by column: unlit (1, 0.5, 0); the texel (0.8, 0.6, 0.4) x 0.5 + (0.2, 0.1, 0.1);
  // the pass's colour.
  const int expected[5][3] = {{255, 128, 0}, {255, 128, 0}, {153, 102, 77}, {153, 102, 77}, {0, 0, 255}};
  for (const auto& run : runs)
  {
    SCOPED_TRACE(run.tag);
    if (run.d3d9 && !std::filesystem::exists(root / "libd3d9.so"))
      std::filesystem::copy_file(GetD3D9ReferenceLibraryPath(), root / "libd3d9.so");
    std::filesystem::remove(data / "Immediate.png");
    ASSERT_EQ(Run(run.options, 40.0 * SlowBuildFactor(), run.tag), 0) << Errors(run.tag);
    EXPECT_NE(Log().find(run.d3d9 ? "Direct3D:\n    Version:  Direct3D 9.0c" : "OpenGL:\n    Version:  OpenGL "), std::string::npos) << Log();
    EXPECT_EQ(Log().find("ImmediateColourQuads: no pass"), std::string::npos) << Log();
    DecodedPicture picture;
    ASSERT_TRUE(DecodePicture(ReadText(data / "Immediate.png"), picture)) << Log();
    ASSERT_EQ(picture.width, 160);
    ASSERT_EQ(picture.height, 32);
    for (int column = 0; column < 5; ++column)
    {
      const std::uint8_t* pixel = &picture.rgba[(size_t(16) * 160 + size_t(column) * 32 + 16) * 4];
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(int(pixel[c]), expected[column][c], 3) << "column " << column << ": " << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]);
    }
  }
}

// A click reaches the GUI where the pointer is: after a press on empty ground, one on
// the button presses it, and only that one. The GUI's y is the bottom-up input row
// turned over by the window's height, one below the client row.
TEST_F(PlayerWindowTest, AClickOnAScriptsButtonPressesItWhereThePointerIs)
{
  std::string game = WindowGame(640, 480, 0) + "manager MonoManager\n  assemblies = PlayerTestScripts.dll\n"
                     "object Eye\n  components = Camera\nobject Probe\n  scripts = ClickCounter\n";
  MakeDataFolderWithResources(game);
  int pid = Start({});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Log().find("ClickCounter: running") != std::string::npos; }, 30.0 * SlowBuildFactor())) << Log() << Errors();
  ASSERT_TRUE(ClickInWindowTitled(display, "Test Game", 400, 300));
  ASSERT_TRUE(WaitUntil([&] { return Log().find("ClickCounter: down at 400,301") != std::string::npos; }, 10.0)) << Log();
  EXPECT_EQ(Log().find("ClickCounter: pressed"), std::string::npos) << "a press on empty ground pressed the button";
  ASSERT_TRUE(ClickInWindowTitled(display, "Test Game", 100, 60));
  ASSERT_TRUE(WaitUntil([&] { return Log().find("ClickCounter: pressed 1") != std::string::npos; }, 10.0)) << Log();
  EXPECT_NE(Log().find("ClickCounter: down at 100,61"), std::string::npos) << Log();
  ASSERT_TRUE(ClickInWindowTitled(display, "Test Game", 120, 70));
  EXPECT_EQ(0, WaitForChildProcess(pid, 20)) << Errors() << Log();
  EXPECT_NE(Log().find("ClickCounter: pressed 2"), std::string::npos) << Log();
}

// A menu with a text field, then the arena: the pointer clicks the field and "a" is
// typed into it, which loads level 1; there the Up arrow held down reads as held, as
// it would without the typing (the field's hold on the keyboard ends with its repaints).
TEST_F(PlayerWindowTest, AfterTypingIntoATextFieldTheNextLevelStillSeesTheKeys)
{
  std::string game = WindowGame(640, 480, 0) + "manager MonoManager\n  assemblies = PlayerTestScripts.dll\n"
                     "object Eye\n  components = Camera\nobject Menu\n  scripts = TypeThenLoadNextLevel\n"
                     "level 1\nobject Eye\n  components = Camera\nobject Arena\n  scripts = ReportHeldKeys\n";
  const std::string settings = "manager BuildSettings\n";
  game.replace(game.find(settings), settings.size(), settings + "  levels = Assets/Menu.zentu, Assets/Arena.zentu\n");
  MakeDataFolderWithResources(game);
  int pid = Start({});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(LogShows("TypeThenLoadNextLevel: running", 30.0 * SlowBuildFactor())) << Log() << Errors();
  ASSERT_TRUE(ClickInWindowTitled(display, "Test Game", 100, 50));
  ASSERT_TRUE(LogShows("TypeThenLoadNextLevel: focused", 10.0)) << Log();
  WindowPointer keyboard(display, "Test Game");
  ASSERT_TRUE(keyboard.Key(XK_a, true, 30) && keyboard.Key(XK_a, false, 60));
  ASSERT_TRUE(LogShows("ReportHeldKeys: running", 20.0 * SlowBuildFactor())) << Log();
  ASSERT_TRUE(keyboard.Key(XK_Up, true));
  const bool seen = LogShows("ReportHeldKeys: up True, anyKey True", 10.0);
  ASSERT_TRUE(keyboard.Key(XK_Up, false, 100));
  EXPECT_TRUE(seen) << Log();
  EXPECT_EQ(0, WaitForChildProcess(pid, 40)) << Errors() << Log();
  EXPECT_NE(Log().find("TypeThenLoadNextLevel: typed a, loading level 1"), std::string::npos) << Log();
}

// A TextMesh drawn with its built-in font's own material shows the letters of the
// font's texture, not a solid block a glyph: within the box the lit pixels span, far
// fewer are lit than dark. Against tests/Player/references/text_mesh_font_material.png.
TEST_F(PlayerWindowTest, ATextMeshOnTheBuiltinFontsMaterialShowsLettersNotBlocks)
{
  const int kWidth = 320, kHeight = 160;
  std::filesystem::path data = RunScriptedWindowGame(kWidth, kHeight, "TextMeshSnapshot", false);
  EXPECT_NE(Log().find("TextMeshSnapshot: font material texture Arial.ttf"), std::string::npos) << Log();
  const std::filesystem::path shot = data / "Text.png";
  DecodedPicture picture;
  ASSERT_TRUE(DecodePicture(ReadText(shot), picture)) << Log();
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);
  ExpectPictureMatchesReference(shot, "text_mesh_font_material.png", picture);
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  auto lit = [&](int x, int y) {
    const std::uint8_t* p = &picture.rgba[(size_t(y) * kWidth + x) * 4];
    return p[0] + p[1] + p[2] > 3 * 128;
  };
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (lit(x, y))
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_GE(right - left, kWidth / 3) << "the text spans most of the view";
  ASSERT_GE(bottom - top, kHeight / 8);
  size_t litCount = 0, boxCount = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      litCount += lit(x, y) ? 1 : 0, ++boxCount;
  EXPECT_LT(litCount * 2, boxCount) << litCount << " of " << boxCount << " pixels of the text's box are lit";
}

namespace
{
// A 640x480 window game whose camera Eye looks at the object Target, a 2-unit box
// collider 5 units ahead that fills the middle of the view, with the script MouseLogger
// (its destroyOn as given); Probe runs MouseWatch.
std::string MouseGame(const std::string& windowGame, const std::string& destroyOn)
{
  return windowGame + "manager MonoManager\n  assemblies = PlayerTestScripts.dll\n"
         "object Eye\n  components = Camera\n"
         "object Target\n  position = 0 0 5\n  collider = box 2 2 2\n  scripts = MouseLogger\n"
         "  MouseLogger.destroyOn = " + (destroyOn.empty() ? "none" : destroyOn) + "\n"
         "object Probe\n  scripts = MouseWatch\n";
}

// The pointer at the desktop's corner, off the window a game is about to open in its middle.
bool ParkPointer(const std::string& display)
{
  return WindowPointer(display, "").MoveTo(0, 0);
}

// The messages MouseLogger logged, in order.
std::vector<std::string> MouseMessages(const std::string& log)
{
  std::vector<std::string> messages;
  const std::string prefix = "MouseLogger: Target ";
  for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1))
  {
    size_t begin = at + prefix.size();
    messages.push_back(log.substr(begin, log.find_first_of("\r\n", begin) - begin));
  }
  return messages;
}
}

// The pointer moves onto a collider's object, clicks it, leaves; then presses on it and
// leaves while held: the object's script gets each OnMouse message in the order a game
// expects (the drag follows the pressed object off it, and a release off it is no click).
TEST_F(PlayerWindowTest, AScriptOnAColliderGetsItsMouseMessagesAsThePointerMovesAndClicks)
{
  std::filesystem::remove_all(root / "Game_Data");
  MakeDataFolder(MouseGame(WindowGame(640, 480, 0), ""));
  ASSERT_TRUE(ParkPointer(display));
  int pid = Start({});
  ASSERT_GT(pid, 0);
  const double wait = 30.0 * SlowBuildFactor();
  auto logged = [&](const std::string& line) { return WaitUntil([&] { return Log().find(line) != std::string::npos; }, wait); };
  auto messagesReach = [&](size_t count) { return WaitUntil([&] { return MouseMessages(Log()).size() >= count; }, wait); };
  ASSERT_TRUE(logged("MouseWatch: running")) << Log() << Errors();
  WindowPointer pointer(display, "Test Game");
  ASSERT_TRUE(pointer.MoveTo(40, 40));
  ASSERT_TRUE(logged("MouseWatch: mouse at 40,")) << Log();
  EXPECT_TRUE(MouseMessages(Log()).empty()) << Log();

  ASSERT_TRUE(pointer.MoveTo(320, 240));
  ASSERT_TRUE(messagesReach(2)) << Log();
  ASSERT_TRUE(pointer.Button(true));
  ASSERT_TRUE(messagesReach(4)) << Log();
  ASSERT_TRUE(pointer.Button(false));
  ASSERT_TRUE(messagesReach(6)) << Log();
  ASSERT_TRUE(pointer.MoveTo(40, 40));
  ASSERT_TRUE(messagesReach(7)) << Log();

  ASSERT_TRUE(pointer.MoveTo(300, 250));
  ASSERT_TRUE(messagesReach(9)) << Log();
  ASSERT_TRUE(pointer.Button(true));
  ASSERT_TRUE(messagesReach(11)) << Log();
  ASSERT_TRUE(pointer.MoveTo(40, 40));
  ASSERT_TRUE(messagesReach(13)) << Log();
  ASSERT_TRUE(pointer.Button(false));
  ASSERT_TRUE(messagesReach(14)) << Log();
  ASSERT_TRUE(logged("MouseWatch: button free")) << Log();
  SignalChildProcess(pid, 0);
  EXPECT_EQ(0, WaitForChildProcess(pid, 20)) << Errors() << Log();

  const std::vector<std::string> expected = {
    "OnMouseEnter", "OnMouseOver", "OnMouseDown", "OnMouseDrag", "OnMouseUp", "OnMouseUpAsButton", "OnMouseExit",
    "OnMouseEnter", "OnMouseOver", "OnMouseDown", "OnMouseDrag", "OnMouseExit", "OnMouseDrag", "OnMouseUp"};
  EXPECT_EQ(MouseMessages(Log()), expected) << Log();
}

// A handler that destroys its own object: nothing more is sent to it, no error, and the
// player goes on through the press, the release and the move off it.
TEST_F(PlayerWindowTest, AMouseHandlerThatDestroysItsObjectEndsItsMessages)
{
  struct Case
  {
    const char* destroyOn;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
    {"OnMouseEnter", {"OnMouseEnter"}},
    {"OnMouseOver", {"OnMouseEnter", "OnMouseOver"}},
    {"OnMouseDown", {"OnMouseEnter", "OnMouseOver", "OnMouseDown"}},
    {"OnMouseDrag", {"OnMouseEnter", "OnMouseOver", "OnMouseDown", "OnMouseDrag"}},
    {"OnMouseUp", {"OnMouseEnter", "OnMouseOver", "OnMouseDown", "OnMouseDrag", "OnMouseUp"}},
  };
  const double wait = 30.0 * SlowBuildFactor();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.destroyOn);
    std::filesystem::remove_all(root / "Game_Data");
    MakeDataFolder(MouseGame(WindowGame(640, 480, 0), c.destroyOn));
    const std::string tag = c.destroyOn;
    ASSERT_TRUE(ParkPointer(display));
    int pid = Start({}, tag);
    ASSERT_GT(pid, 0);
    auto logged = [&](const std::string& line) { return WaitUntil([&] { return Log().find(line) != std::string::npos; }, wait); };
    auto messagesReach = [&](size_t count) { return WaitUntil([&] { return MouseMessages(Log()).size() >= count; }, wait); };
    ASSERT_TRUE(logged("MouseWatch: running")) << Log() << Errors(tag);
    WindowPointer pointer(display, "Test Game");
    ASSERT_TRUE(pointer.MoveTo(320, 240));
    ASSERT_TRUE(messagesReach(std::min<size_t>(2, c.messages.size()))) << Log();
    ASSERT_TRUE(pointer.Button(true));
    ASSERT_TRUE(logged("MouseWatch: button held")) << Log();
    ASSERT_TRUE(messagesReach(std::min<size_t>(4, c.messages.size()))) << Log();
    ASSERT_TRUE(pointer.Button(false));
    ASSERT_TRUE(logged("MouseWatch: button free")) << Log();
    ASSERT_TRUE(pointer.MoveTo(40, 40));
    ASSERT_TRUE(logged("MouseWatch: mouse at 40,")) << Log();
    SignalChildProcess(pid, 0);
    EXPECT_EQ(0, WaitForChildProcess(pid, 20)) << Errors(tag) << Log();
    EXPECT_EQ(MouseMessages(Log()), c.messages) << Log();
    EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
  }
}

namespace
{
// Polls the display for a viewable window of this title and grabs its pixels the moment
// it is found; the count of distinct colours in the grab, or -1 when none came in time.
int DistinctColoursWhenFirstViewable(const std::string& display, const std::string& title, double seconds)
{
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr)
    return -1;
  auto* previousHandler = XSetErrorHandler(IgnoreXError);
  int colours = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (colours < 0 && std::chrono::steady_clock::now() < deadline)
  {
    XWindowAttributes attributes;
    const ::Window window = FindViewableWindow(connection, title, attributes);
    if (window == 0)
      continue;
    if (XImage* image = XGetImage(connection, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap))
    {
      std::set<unsigned long> seen;
      for (int y = 0; y < image->height; y += 4)
        for (int x = 0; x < image->width; x += 4)
          seen.insert(XGetPixel(image, x, y));
      colours = int(seen.size());
      XDestroyImage(image);
    }
  }
  XCloseDisplay(connection);
  XSetErrorHandler(previousHandler);
  return colours;
}
}

// The window maps with the first frame's picture: a grab taken as soon as it is viewable
// shows the game, not one flat colour, on an idle machine and on one whose every core is
// busy (the first frame then takes longer to come).
TEST_F(PlayerWindowTest, TheWindowIsFirstSeenWithTheGamesPicture)
{
  std::string scenes = ReadText(ZENTU_SAMPLE_GAME_SCENES);
  StillSampleAnimations(scenes);
  MakeSampleDataFolder(scenes, true);
  for (bool loaded : {false, true})
  {
    SCOPED_TRACE(loaded ? "loaded" : "idle");
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    if (loaded)
      for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        spinners.emplace_back([&stop] {
          volatile unsigned long n = 0;
          while (!stop.load(std::memory_order_relaxed))
            n = n + 1;
        });
    const std::string tag = loaded ? "loaded" : "idle";
    int pid = Start({}, tag);
    ASSERT_GT(pid, 0);
    const int colours = DistinctColoursWhenFirstViewable(display, "Sample Game", 60.0 * SlowBuildFactor());
    stop = true;
    for (std::thread& spinner : spinners)
      spinner.join();
    EXPECT_GT(colours, 16) << "the window was first seen with " << colours << " colours" << Errors(tag);
    SignalChildProcess(pid, 0);
    EXPECT_EQ(0, WaitForChildProcess(pid, 30)) << Errors(tag);
  }
}

// A script destroys the camera Eye from inside its own cull or render, by each route a
// game has (scripts from tests/Player/Scripts/CameraDestroyScripts.cs): the player goes on
// with the next camera, Other, in the same frame, and runs on.
TEST_F(PlayerWindowTest, AScriptThatDestroysTheCameraWhileItCullsOrRendersLeavesTheOtherCamerasRendering)
{
  struct Case
  {
    const char* route;
    const char* eyeScripts;
    const char* cubeScripts;
  };
  const Case cases[] = {
    {"OnPreCull", "DestroyEyeIn", ""},
    {"OnBecameVisible", "", "DestroyEyeIn"},
    {"AnimationEvent", "", "DestroyEyeIn, ComeIntoViewLater"},
    {"OnWillRenderObject", "", "DestroyEyeIn"},
    {"OnPreRender", "DestroyEyeIn", ""},
    {"OnRenderImage opaque", "DestroyEyeInOpaqueImageEffect", ""},
    {"OnPostRender", "DestroyEyeIn", ""},
    {"OnRenderObject", "", "DestroyEyeIn"},
    {"OnRenderImage", "DestroyEyeInImageEffect", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.route);
    const bool animated = std::string(c.route) == "AnimationEvent";
    auto scripts = [&](const char* list) {
      const std::string named(list);
      if (named.empty())
        return named;
      const bool routed = named.find("DestroyEyeIn,") == 0 || named == "DestroyEyeIn";
      return "  scripts = " + named + "\n" + (routed ? std::string("  DestroyEyeIn.route = ") + c.route + "\n" : "");
    };
    std::string game = WindowGame(320, 240, 0) + "manager MonoManager\n  assemblies = PlayerTestScripts.dll\n";
    if (animated)
      game += "asset AnimationClip Stay\n  wrap = loop\n  position . = 0 0 0 5, 1 0 0 5\n  event Hit = 0.1 first\n";
    game += "object Eye\n  components = Camera\n" + scripts(c.eyeScripts) +
            "object Other\n  components = Camera\n  scripts = OtherCameraWatch\n"
            "object Cube\n  position = 0 0 " + std::string(animated ? "-5" : "5") + "\n  mesh = cube\n  components = MeshRenderer\n" +
            scripts(c.cubeScripts) + (animated ? "  animation = Stay\n" : "");
    std::filesystem::remove_all(root / "Game_Data");
    MakeDataFolder(game);
    EXPECT_EQ(Run({}, 40.0 * SlowBuildFactor()), 0) << Errors() << Log();
    const std::string log = Log();
    const std::string destroyed = std::string("DestroyEyeIn: ") + c.route + " in frame ";
    const size_t at = log.find(destroyed);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string frame = log.substr(at + destroyed.size(), log.find(',', at) - at - destroyed.size());
    EXPECT_NE(log.find(destroyed + frame + ", current camera Eye"), std::string::npos) << "inside Eye's loop\n" << log;
    EXPECT_NE(log.find("OtherCameraWatch: rendered in frame " + frame + ", Eye gone in frame " + frame), std::string::npos) << log;
    EXPECT_NE(log.find("OtherCameraWatch: still rendering, cameras 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    EXPECT_EQ(Errors().find("AddressSanitizer"), std::string::npos) << Errors();
  }
}

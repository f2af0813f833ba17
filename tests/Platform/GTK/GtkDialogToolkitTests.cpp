/*
 * Runs the player's configuration dialog with real GTK windows on the test X display and judges it
 * from a picture. A GTK timer is armed before the dialog starts. While the dialog is up, the timer
 * callback finds its window by title, saves a PNG of it and closes it, which the selector must
 * report as not played. The test then loads the PNG and checks its size, its number of colours and
 * its dark pixels. Timer and test share one state struct on the test's stack, and the toolkit is
 * kept for the whole process.
 */
#include "Input/InputTestSupport.h"
#include "Platform/GTK/GtkDialogToolkit.h"
#include "PlatformDependent/WinPlayer/ScreenSelector.h"
#include "Runtime/BaseClasses/GlobalManagerTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Support/GlobalStateGuard.h"
#include "Support/XvfbDisplay.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace
{
// GTK connects once per process: the toolkit is made on first use on the test display.
DialogToolkit* TestToolkit(std::string& reason)
{
  static std::unique_ptr<DialogToolkit> toolkit;
  static std::string failure;
  // Set before the attempt, so a failed start is not repeated: later callers get null again, with
  // the stored reason.
  static bool tried = false;
  if (!tried)
  {
    tried = true;
    std::string display = GetTestXDisplay(failure);
    if (!display.empty())
    {
      const char* previous = std::getenv("DISPLAY");
      // Copied because the setenv below may invalidate the pointer getenv gave. The pointer's null
      // test is used again later, so that a variable that was unset is unset again and not left as
      // an empty string.
      std::string saved = previous != nullptr ? previous : "";
      setenv("DISPLAY", display.c_str(), 1);
      // A user locale GTK would take for the whole process if it were let.
      const char* previousLocale = std::getenv("LC_ALL");
      std::string savedLocale = previousLocale != nullptr ? previousLocale : "";
      setenv("LC_ALL", "C.UTF-8", 1);
      toolkit = CreateGtkDialogToolkit(failure);
      if (previousLocale != nullptr)
        setenv("LC_ALL", savedLocale.c_str(), 1);
      else
        unsetenv("LC_ALL");
      if (previous != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
      else
        unsetenv("DISPLAY");
    }
  }
  reason = failure;
  // The static pointer keeps ownership; callers only borrow the toolkit.
  return toolkit.get();
}

class FixedScreen : public ScreenManager
{
public:
  std::vector<Resolution> GetResolutions() override { return {{1280, 1024, 60}, {1024, 768, 60}, {768, 1024, 60}}; }
};

// The title must match in full and the window must be mapped, so a dialog that is built but not
// yet shown does not count. If several match, the last in the list wins; null means none.
GtkWindow* FindShownWindow(const char* title)
{
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next)
  {
    GtkWindow* window = GTK_WINDOW(item->data);
    const char* text = gtk_window_get_title(window);
    if (text != nullptr && std::string(text) == title && gtk_widget_get_mapped(GTK_WIDGET(window)))
      found = window;
  }
  // Only the list belongs to the caller. GTK adds no references to the windows in it, so they must
  // not be unreferenced here.
  g_list_free(windows);
  return found;
}

struct ShotState
{
  std::string path;
  int turns = 0;
  bool saved = false;
};

// Waits until the dialog has been drawn a while, saves what the display shows of it
// and closes it with its close box.
gboolean TakeShot(gpointer data)
{
  ShotState& state = *static_cast<ShotState*>(data);
  GtkWindow* window = FindShownWindow("Test Game Configuration");
  // The null test comes first, so turns counts only the ticks that found the window. At 50 ms a
  // tick the picture is taken on the fifth, some 200 ms after the window was first seen.
  if (window == nullptr || ++state.turns < 5)
    return state.turns < 200 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  GdkPixbuf* picture =
      gdk_pixbuf_get_from_window(surface, 0, 0, gdk_window_get_width(surface), gdk_window_get_height(surface));
  if (picture != nullptr)
  {
    // The first nullptr declines the error details; the second ends the variable list of PNG
    // options and must stay.
    state.saved = gdk_pixbuf_save(picture, state.path.c_str(), "png", nullptr, nullptr) != FALSE;
    g_object_unref(picture);
  }
  // Closes even when no picture could be had, so the dialog still ends; saved stays false and the
  // test fails at its assertion.
  gtk_window_close(window);
  return G_SOURCE_REMOVE;
}

TEST(GtkDialogToolkit, TheConfigurationDialogShowsItsControlsOnADisplay)
{
  std::string reason;
  DialogToolkit* toolkit = TestToolkit(reason);
  if (toolkit == nullptr)
    GTEST_SKIP() << reason;
  // The test installs its own screen manager in a global place and releases it at the end, so it
  // must not start while another one is there.
  if (GetScreenManagerPtr() != nullptr)
    GTEST_SKIP() << "another test left its screen installed";
  InitializeKeyNameTables();
  ScopedManager<PlayerSettings> settings;
  ScopedManager<InputManager> input;
  ScopedManager<QualitySettings> quality;
  // The slots are declared after the managers they point to, so they are destroyed first, while
  // the managers still exist.
  ScopedManagerSlot settingsSlot(kPlayerSettingsManager, settings.get());
  ScopedManagerSlot inputSlot(kInputManager, input.get());
  ScopedManagerSlot qualitySlot(kQualitySettingsManager, quality.get());
  // The window title is built from this name: "Test Game" gives the "Test Game Configuration" that
  // TakeShot searches for. Change both together.
  settings->productName = "Test Game";
  settings->displayResolutionDialog = 1;
  input->GetAxes().clear();
  InputAxis horizontal{EngineString("Horizontal")};
  horizontal.SetKeys(KeyNameToKeyCode("left"), KeyNameToKeyCode("right"), KeyNameToKeyCode("a"), KeyNameToKeyCode("d"));
  input->GetAxes().push_back(horizontal);
  InitScreenManager(new FixedScreen());

  ShotState state;
  state.path = (std::filesystem::path(ENGINE_TEST_PLUGIN_DIR).parent_path() / "screen_selector.png").string();
  // A picture left by an earlier run must not pass for this one's.
  std::filesystem::remove(state.path);
  guint timer = g_timeout_add(50, TakeShot, &state);
  ScreenSelectorSetup setup;
  setup.toolkit = toolkit;
  setup.dataFolder = "/nonexistent";
  bool played = RunScreenSelector(setup);
  if (state.turns < 200 && !state.saved)
    g_source_remove(timer);
  ReleaseScreenManager();

  EXPECT_FALSE(played) << "the close box is Quit";
  // In the "C" numeric locale the decimal sign is a point; another locale would change how printf
  // and strtod treat numbers in the whole process.
  EXPECT_STREQ("C", setlocale(LC_NUMERIC, nullptr)) << "the toolkit leaves the locale alone";
  ASSERT_TRUE(state.saved) << state.path;
  GdkPixbuf* shot = gdk_pixbuf_new_from_file(state.path.c_str(), nullptr);
  ASSERT_NE(nullptr, shot);
  EXPECT_GE(gdk_pixbuf_get_width(shot), 600);
  EXPECT_GE(gdk_pixbuf_get_height(shot), 480);
  // Not blank: the controls' frames, texts and the theme's shading give many colours,
  // and there is dark text on the light background.
  std::set<unsigned> colours;
  int dark = 0;
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x)
    {
      // Rows may be padded, so y steps by the row stride and not by width times channels. A pixel
      // may have three or four channels; only the first three are read.
      const guchar* p = pixels + y * stride + x * channels;
      colours.insert(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
      if (p[0] < 80 && p[1] < 80 && p[2] < 80)
        ++dark;
    }
  g_object_unref(shot);
  EXPECT_GE(colours.size(), 16u);
  EXPECT_GT(dark, 200);
}
}

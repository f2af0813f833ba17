/*
 * Runs the screen selector dialog on a scripted headless toolkit and checks what it shows, what it
 * stores in the preferences and what it changes in the input axes. The fixture puts a map-backed
 * preference store, its own managers and a fixed resolution list in place. A test first seeds
 * prefs, settings or screen, then queues events and actions on the toolkit, and only then calls
 * RunScreenSelector, which works through the queue in order. Checks on the controls are queued
 * too, since they need the dialog that the run creates. After the run, the return value tells Play
 * (true) from Quit (false).
 */
#include "Input/InputTestSupport.h"
#include "Platform/Dialog/HeadlessDialogToolkit.h"
#include "PlatformDependent/WinPlayer/InputBindingPrefs.h"
#include "PlatformDependent/WinPlayer/ScreenSelector.h"
#include "Runtime/BaseClasses/GlobalManagerTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Support/GlobalStateGuard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// Events and queries address a control by its number alone, so these have to equal the ids the
// selector gives its controls and its two tab pages.
enum
{
  kPlay = 1,
  kQuit = 2,
  kBanner = 1001,
  kWindowed = 1009,
  kResolutions = 1010,
  kQuality = 1011,
  kTabs = 1016,
  kBindings = 1017,
  kPrompt = 1018,
  kGraphicsPage = 107,
  kInputPage = 108
};

// Keeps integers and strings in separate maps that a test can fill before the run and read after
// it. A missing key gives false and leaves the caller's value untouched, so the selector falls
// back to its own default.
class PrefsStore : public PlayerPrefsStore
{
public:
  bool GetInt(const EngineString& key, int& value) override
  {
    auto found = ints.find(key.c_str());
    if (found == ints.end())
      return false;
    value = found->second;
    return true;
  }
  void SetInt(const EngineString& key, int value) override { ints[key.c_str()] = value; }
  bool GetString(const EngineString& key, EngineString& value) override
  {
    auto found = strings.find(key.c_str());
    if (found == strings.end())
      return false;
    value = found->second.c_str();
    return true;
  }
  bool TrySetString(const EngineString& key, const EngineString& value) override
  {
    strings[key.c_str()] = value.c_str();
    return true;
  }
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;
};

// Lists the resolutions the test set, so that results do not depend on the display of the machine.
class FixedScreen : public ScreenManager
{
public:
  std::vector<Resolution> GetResolutions() override { return resolutions; }
  std::vector<Resolution> resolutions;
};

DialogEvent Command(int id)
{
  DialogEvent event;
  event.kind = kDialogEventCommand;
  event.control = id;
  return event;
}

// Rows count the lines of the binding list, not the axes: 0 is Horizontal (+), 1 Horizontal (-), 2
// Fire1 and 3 Steer. Column 0 holds the name, 1 the primary and 2 the secondary binding.
DialogEvent DoubleClick(int row, int column)
{
  DialogEvent event;
  event.kind = kDialogEventListDoubleClick;
  event.control = kBindings;
  event.row = row;
  event.column = column;
  return event;
}

DialogEvent Key(int virtualKey)
{
  DialogEvent event;
  event.kind = kDialogEventKeyDown;
  event.virtualKey = virtualKey;
  return event;
}

// The negative key comes before the positive one. A key of 0 means none, and both alternative keys
// start that way, so the Secondary cells begin empty.
InputAxis MakeAxis(const char* name, int type, int negative, int positive)
{
  InputAxis axis{EngineString(name)};
  axis.SetType(type);
  axis.SetKeys(negative, positive, 0, 0);
  return axis;
}

class ScreenSelectorTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // This check comes before any global is touched. GoogleTest still runs TearDown after a skip,
    // and m_OwnScreen is then false, so TearDown leaves the other test's screen alone.
    if (GetScreenManagerPtr() != nullptr)
      GTEST_SKIP() << "another test left its screen installed";
    // The key name tables have to be filled before the KeyNameToKeyCode calls further down.
    InitializeKeyNameTables();
    m_SavedStore = PlayerPrefs::GetStore();
    PlayerPrefs::SetStore(&prefs);
    // The slots put the fixture's managers in the global table. They are held by pointer so that
    // they can start here and end in TearDown, while the managers they refer to still exist.
    m_Slots.emplace_back(new ScopedManagerSlot(kPlayerSettingsManager, settings.get()));
    m_Slots.emplace_back(new ScopedManagerSlot(kInputManager, input.get()));
    m_Slots.emplace_back(new ScopedManagerSlot(kQualitySettingsManager, quality.get()));
    // The pointer is kept so that a test can still change the list after the screen is installed;
    // TearDown calls ReleaseScreenManager for it.
    screen = new FixedScreen();
    // Tests select by position: 0 is 1360 x 768 and 1 is 1280 x 720.
    screen->resolutions = {{1360, 768, 60}, {1280, 720, 60}};
    InitScreenManager(screen);
    m_OwnScreen = true;

    settings->productName = "Test Game";
    settings->displayResolutionDialog = 1;
    // Starting from no axes makes the indices known: Horizontal 0, Fire1 1, Mouse X 2, Steer 3.
    // List rows differ, as Horizontal takes two and Mouse X none; Steer is 3 in both counts only
    // because these cancel out.
    input->GetAxes().clear();
    input->GetAxes().push_back(MakeAxis("Horizontal", kAxisButton, KeyNameToKeyCode("left"), KeyNameToKeyCode("right")));
    input->GetAxes().push_back(MakeAxis("Fire1", kAxisButton, 0, KeyNameToKeyCode("left ctrl")));
    input->GetAxes().push_back(MakeAxis("Mouse X", kAxisMouseMovement, 0, 0));
    InputAxis stick = MakeAxis("Steer", kAxisJoystick, 0, 0);
    stick.SetJoystickNumber(1);
    stick.SetAxis(0);
    input->GetAxes().push_back(stick);
    setup.toolkit = &toolkit;
    setup.dataFolder = "/data";
  }
  void TearDown() override
  {
    if (!m_OwnScreen)
      return;
    ReleaseScreenManager();
    m_Slots.clear();
    PlayerPrefs::SetStore(m_SavedStore);
  }

  // The selector creates its dialog before any prompt, so the front one is the selector. Call this
  // from a queued action, when that dialog exists.
  HeadlessDialogWindow& Dialog() { return *toolkit.GetDialogs().front(); }
  // Looks at the dialog while it runs.
  void Inspect(std::function<void(HeadlessDialogWindow&)> check)
  {
    // The check is copied into the action, because the action runs later, inside
    // RunScreenSelector, when the caller's argument is gone.
    toolkit.PushAction([this, check] { check(Dialog()); });
  }

  PrefsStore prefs;
  ScopedManager<PlayerSettings> settings;
  ScopedManager<InputManager> input;
  ScopedManager<QualitySettings> quality;
  FixedScreen* screen = nullptr;
  HeadlessDialogToolkit toolkit;
  ScreenSelectorSetup setup;

private:
  std::vector<std::unique_ptr<ScopedManagerSlot>> m_Slots;
  PlayerPrefsStore* m_SavedStore = nullptr;
  // Becomes true only once SetUp has installed its screen, and tells TearDown whether there is
  // anything to undo.
  bool m_OwnScreen = false;
};

// The stored 1366 x 768 is not in the list. 1360 x 768 is 6 off in width, while 1280 x 720 is 86
// off in width and 48 in height, so row 0 is selected and Play replaces 1366 with 1360.
TEST_F(ScreenSelectorTest, StoredSizeSelectsTheClosestResolutionAndPlayWritesIt)
{
  prefs.ints["Screenmanager Resolution Width"] = 1366;
  prefs.ints["Screenmanager Resolution Height"] = 768;
  prefs.ints["Screenmanager Is Fullscreen mode"] = 0;
  Inspect([](HeadlessDialogWindow& dialog) {
    EXPECT_EQ("Test Game Configuration", dialog.GetTitle());
    ASSERT_EQ(2, dialog.GetItemCount(kResolutions));
    EXPECT_EQ("1360 x 768", dialog.GetItemText(kResolutions, 0));
    EXPECT_EQ(0, dialog.GetSelection(kResolutions));
    EXPECT_TRUE(dialog.IsChecked(kWindowed)) << "stored windowed mode";
    EXPECT_TRUE(dialog.IsCentered());
  });
  toolkit.PushEvent(Command(kPlay));

  EXPECT_TRUE(RunScreenSelector(setup));
  EXPECT_EQ(1360, prefs.ints["Screenmanager Resolution Width"]);
  EXPECT_EQ(768, prefs.ints["Screenmanager Resolution Height"]);
  EXPECT_EQ(0, prefs.ints["Screenmanager Is Fullscreen mode"]);
  // No quality was stored, so Play writes the level that is current.
  EXPECT_EQ(quality->GetCurrentIndex(), prefs.ints["ZentuGraphicsQuality"]);
}

// With no stored mode, the player settings decide the windowed box. The rows chosen during the
// run, 1280 x 720 and level 1, are what Play stores.
TEST_F(ScreenSelectorTest, PlayWritesTheChosenQualityAndFullScreen)
{
  settings->defaultIsFullScreen = true;
  Inspect([](HeadlessDialogWindow& dialog) {
    EXPECT_FALSE(dialog.IsChecked(kWindowed)) << "full screen by default";
    dialog.SetSelection(kResolutions, 1);
    dialog.SetSelection(kQuality, 1);
  });
  toolkit.PushEvent(Command(kPlay));
  EXPECT_TRUE(RunScreenSelector(setup));
  EXPECT_EQ(1280, prefs.ints["Screenmanager Resolution Width"]);
  EXPECT_EQ(1, prefs.ints["ZentuGraphicsQuality"]);
  EXPECT_EQ(1, prefs.ints["Screenmanager Is Fullscreen mode"]);
}

// Play still succeeds with an empty list, but there is no size to store: the old width 1366 stays
// and no height appears. The stored level 99 selects nothing and is replaced by the current level.
TEST_F(ScreenSelectorTest, NoResolutionsLeavesTheListUnselectedAndWritesNoSize)
{
  screen->resolutions.clear();
  prefs.ints["Screenmanager Resolution Width"] = 1366;
  prefs.ints["ZentuGraphicsQuality"] = 99;   // no such level
  Inspect([](HeadlessDialogWindow& dialog) {
    EXPECT_EQ(-1, dialog.GetSelection(kResolutions));
    EXPECT_EQ(-1, dialog.GetSelection(kQuality));
  });
  toolkit.PushEvent(Command(kPlay));
  EXPECT_TRUE(RunScreenSelector(setup));
  EXPECT_EQ(1366, prefs.ints["Screenmanager Resolution Width"]);
  // Absence is tested with count, because operator[] would itself create the key with the value 0.
  EXPECT_EQ(0u, prefs.ints.count("Screenmanager Resolution Height"));
  EXPECT_EQ(quality->GetCurrentIndex(), prefs.ints["ZentuGraphicsQuality"]) << "an invalid level gives the current";
}

// A binding is stored as soon as its prompt is answered, whereas the screen choice waits for Play.
// Quit therefore keeps the new key but drops the selected row 1.
TEST_F(ScreenSelectorTest, QuitAfterAnEditKeepsTheBindingButNotTheScreenChoice)
{
  prefs.ints["Screenmanager Resolution Width"] = 1366;
  toolkit.PushAction([] {});
  Inspect([](HeadlessDialogWindow& dialog) { dialog.SetSelection(kResolutions, 1); });
  toolkit.PushEvent(DoubleClick(0, 1));   // Horizontal (+), primary
  toolkit.PushAction([] {});              // the prompt's first turn
  toolkit.PushEvent(Key('D'));
  // The prompt has ended by this step, so the queue is feeding the selector again.
  Inspect([](HeadlessDialogWindow& dialog) {
    EXPECT_EQ("d", dialog.GetCell(kBindings, 0, 1));
    EXPECT_TRUE(dialog.IsEnabled()) << "enabled again after the prompt";
  });
  toolkit.PushEvent(Command(kQuit));

  EXPECT_FALSE(RunScreenSelector(setup));
  EXPECT_EQ(1366, prefs.ints["Screenmanager Resolution Width"]);
  EXPECT_EQ(0u, prefs.ints.count("Screenmanager Resolution Height"));
  EXPECT_EQ("d", prefs.strings["__Input Key PosHorizontal"]);
  // The negative key is written as well, although only the positive one was edited.
  EXPECT_EQ("left", prefs.strings["__Input Key NegHorizontal"]);
  EXPECT_EQ("", prefs.strings["__Input Key Alt PosHorizontal"]);
  EXPECT_EQ(KeyNameToKeyCode("d"), input->GetAxisAt(0).GetPositiveKey());
  EXPECT_TRUE(input->GetKeyUp(KeyNameToKeyCode("d"))) << "the answering key is not left held";
  // The first title is the selector's own, the second the prompt's.
  ASSERT_EQ(2u, toolkit.GetCreatedTitles().size());
  EXPECT_EQ("Input Configuration", toolkit.GetCreatedTitles()[1]);
}

// Closing ends like Quit: the result is false and no width is stored.
TEST_F(ScreenSelectorTest, ClosingTheDialogIsQuit)
{
  EXPECT_FALSE(RunScreenSelector(setup)) << "an empty script closes the dialog";
  EXPECT_EQ(0u, prefs.ints.count("Screenmanager Resolution Width"));
}

// Shared between the queued action that sets it and the closeRequested callback that reads it. The
// test resets it before and after, so that no request leaks into another run.
bool g_CloseRequested = false;

// The first tick finds no request and the dialog goes on. The action then raises the flag, and the
// second tick ends the run with false. The queued Play stays unread, which is the one step left;
// had the request been ignored, Play would have returned true.
TEST_F(ScreenSelectorTest, ACloseRequestToTheProcessWhileTheDialogWaitsIsQuit)
{
  g_CloseRequested = false;
  setup.closeRequested = [] { return g_CloseRequested; };
  DialogEvent tick;
  tick.kind = kDialogEventTick;
  toolkit.PushEvent(tick);
  toolkit.PushAction([] { g_CloseRequested = true; });
  toolkit.PushEvent(tick);
  toolkit.PushEvent(Command(kPlay));
  EXPECT_FALSE(RunScreenSelector(setup));
  EXPECT_EQ(1u, toolkit.GetStepsLeft()) << "it ended at the second tick";
  EXPECT_EQ(0u, prefs.ints.count("Screenmanager Resolution Width"));
  g_CloseRequested = false;
}

// Escape has to remain bindable, so a key prompt takes it as its answer: key code 27, stored as
// "escape". A joystick axis prompt waits for a movement instead, so there escape cancels, leaving
// joystick 1 in place and storing nothing.
TEST_F(ScreenSelectorTest, EscapeIsAKeyForAKeyBindingAndCancelsAJoystickAxis)
{
  toolkit.PushEvent(DoubleClick(1, 2));   // Horizontal (-), secondary
  toolkit.PushAction([] {});
  toolkit.PushEvent(Key(27));
  toolkit.PushEvent(DoubleClick(3, 1));   // Steer, joystick axis
  toolkit.PushAction([] {});
  toolkit.PushEvent(Key(27));
  toolkit.PushEvent(Command(kPlay));
  EXPECT_TRUE(RunScreenSelector(setup));
  EXPECT_EQ(27, input->GetAxisAt(0).GetAltNegativeKey());
  EXPECT_EQ("escape", prefs.strings["__Input Key Alt NegHorizontal"]);
  EXPECT_EQ(1, input->GetAxisAt(3).GetJoystickNumber());
  EXPECT_EQ(0u, prefs.strings.count("__Input Joystick Number Steer"));
}

// The prompt compares positions with those of its first turn, so a stick that rests off centre
// does not bind itself.
TEST_F(ScreenSelectorTest, AMovedJoystickAxisRebindsTheAxis)
{
  toolkit.PushEvent(DoubleClick(3, 1));
  toolkit.PushAction([this] { input->SetJoystickPosition(2, 1, 0.1f); });   // the baseline
  toolkit.PushAction([this] {
    // Joystick 2 axis 3 moves by 0.9 and wins over the 0.5 of joystick 1 axis 0; the negative
    // direction counts as much as the positive.
    input->SetJoystickPosition(1, 0, 0.5f);
    input->SetJoystickPosition(2, 3, -0.9f);
    input->SetJoystickPosition(2, 1, 0.2f);   // 0.1 from its baseline: not moved
  });
  Inspect([](HeadlessDialogWindow& dialog) { EXPECT_EQ("Joystick 2 axis 3", dialog.GetCell(kBindings, 3, 1)); });
  toolkit.PushEvent(Command(kPlay));
  EXPECT_TRUE(RunScreenSelector(setup));
  EXPECT_EQ(2, input->GetAxisAt(3).GetJoystickNumber());
  EXPECT_EQ(3, input->GetAxisAt(3).GetAxis());
  EXPECT_EQ("2", prefs.strings["__Input Joystick Number Steer"]);
  EXPECT_EQ("3", prefs.strings["__Input Joystick Axis Steer"]);
  // Puts every position used above back to 0 so that no stick stays moved. Here row is the
  // joystick number.
  for (int row : {1, 2})
    for (int axis : {0, 1, 3})
      input->SetJoystickPosition(row, axis, 0.0f);
}

// A joystick axis has a single binding, so its secondary cell has nothing to edit, and column 0 is
// only the name. The one title counted is the selector's own.
TEST_F(ScreenSelectorTest, SecondaryColumnOfAJoystickAxisAndTheControlColumnDoNothing)
{
  toolkit.PushEvent(DoubleClick(3, 2));
  toolkit.PushEvent(DoubleClick(0, 0));
  toolkit.PushEvent(Command(kPlay));
  EXPECT_TRUE(RunScreenSelector(setup));
  EXPECT_EQ(1u, toolkit.GetCreatedTitles().size()) << "no prompt was opened";
}

TEST_F(ScreenSelectorTest, AFailedPromptChangesNothing)
{
  // The failure is switched on from inside the run, after the selector's dialog exists; set before
  // the run, it would stop the selector itself rather than the prompt.
  toolkit.PushAction([this] { toolkit.SetCreateFails(true); });
  toolkit.PushEvent(DoubleClick(0, 1));
  toolkit.PushEvent(Command(kPlay));
  EXPECT_TRUE(RunScreenSelector(setup));
  EXPECT_EQ(KeyNameToKeyCode("right"), input->GetAxisAt(0).GetPositiveKey());
  EXPECT_EQ(0u, prefs.strings.size());
}

// Horizontal has keys on both sides and gets two rows marked (+) and (-). Fire1 has no negative
// key and gets one unmarked row, Steer gets one for its axis, and Mouse X gets none, which makes
// four.
TEST_F(ScreenSelectorTest, TheInputListHasARowPerSideAndSkipsMouseAxes)
{
  Inspect([](HeadlessDialogWindow& dialog) {
    EXPECT_EQ((std::vector<std::string>{"Control", "Primary", "Secondary"}), dialog.GetColumnTitles(kBindings));
    ASSERT_EQ(4, dialog.GetRowCount(kBindings));
    const char* expected[4][3] = {{"Horizontal (+)", "right", ""},
                                  {"Horizontal (-)", "left", ""},
                                  {"Fire1", "left ctrl", ""},
                                  {"Steer", "Joystick 1 axis 0", ""}};
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 3; ++column)
        EXPECT_EQ(expected[row][column], dialog.GetCell(kBindings, row, column)) << row << "," << column;
    EXPECT_EQ(kInputPage, dialog.GetParent(kBindings));
  });
  toolkit.PushEvent(Command(kQuit));
  RunScreenSelector(setup);
}

// Exactly one page shows at a time, the graphics page at first; the change event for index 1 swaps
// them.
TEST_F(ScreenSelectorTest, TabsSwitchThePages)
{
  Inspect([](HeadlessDialogWindow& dialog) {
    EXPECT_EQ(2, dialog.GetTabCount(kTabs));
    EXPECT_TRUE(dialog.IsVisible(kGraphicsPage));
    EXPECT_FALSE(dialog.IsVisible(kInputPage));
  });
  DialogEvent tab;
  tab.kind = kDialogEventTabChanged;
  tab.control = kTabs;
  tab.index = 1;
  toolkit.PushEvent(tab);
  Inspect([](HeadlessDialogWindow& dialog) {
    EXPECT_FALSE(dialog.IsVisible(kGraphicsPage));
    EXPECT_TRUE(dialog.IsVisible(kInputPage));
  });
  toolkit.PushEvent(Command(kQuit));
  RunScreenSelector(setup);
}

// The banner control is 582 x 200 at 18, 18. A 400 x 100 picture leaves 182 and 100 spare, so it
// sits at x 18 + 91 = 109 and y 18 + 50 = 68. Without a picture file the control keeps its full
// width and shows no text.
TEST_F(ScreenSelectorTest, ASmallerBannerIsCentredInItsControlAndAMissingOneLeavesNone)
{
  toolkit.AddImageFile("/data/ScreenSelector.bmp", 400, 100);
  Inspect([](HeadlessDialogWindow& dialog) {
    DialogRect rect = dialog.GetRect(kBanner);
    EXPECT_EQ(400, rect.width);
    EXPECT_EQ(18 + (582 - 400) / 2, rect.x);
    EXPECT_EQ(100, rect.height);
    EXPECT_EQ(18 + (200 - 100) / 2, rect.y);
  });
  toolkit.PushEvent(Command(kQuit));
  RunScreenSelector(setup);

  setup.dataFolder = "/elsewhere";
  Inspect([](HeadlessDialogWindow& dialog) {
    EXPECT_EQ("", dialog.GetText(kBanner));
    EXPECT_EQ(582, dialog.GetRect(kBanner).width);
  });
  toolkit.PushEvent(Command(kQuit));
  RunScreenSelector(setup);
}

// One setting with the modifier key held or not, and whether a dialog is expected. Setting 1 shows
// it either way, 2 only while the key is held, and 0 and 3 not even then.
struct ShowCase
{
  int setting;
  bool modifierHeld;
  bool shown;
};

TEST_F(ScreenSelectorTest, TheSettingDecidesWhetherTheDialogShows)
{
  const ShowCase cases[] = {{1, false, true}, {1, true, true}, {2, false, false},
                            {2, true, true},  {0, true, false}, {3, true, false}};
  for (const ShowCase& c : cases)
  {
    // A new toolkit for each case keeps the title count and any unread Play from carrying over to
    // the next.
    HeadlessDialogToolkit local;
    setup.toolkit = &local;
    local.SetModifierKeyHeld(c.modifierHeld);
    local.PushEvent(Command(kPlay));
    settings->displayResolutionDialog = c.setting;
    settings->defaultScreenWidth = 800;
    settings->defaultScreenHeight = 600;
    settings->defaultIsFullScreen = false;
    // Seeded again on each pass because the run before overwrote it. A shown dialog turns 1366 x
    // 768 into the closest entry, 1360 x 768; a hidden one stores the default 800 x 600.
    prefs.ints["Screenmanager Resolution Width"] = 1366;
    prefs.ints["Screenmanager Resolution Height"] = 768;
    EXPECT_TRUE(RunScreenSelector(setup));
    EXPECT_EQ(c.shown ? 1u : 0u, local.GetCreatedTitles().size()) << c.setting << " " << c.modifierHeld;
    // Not shown: the defaults replace what an earlier run stored.
    EXPECT_EQ(c.shown ? 1360 : 800, prefs.ints["Screenmanager Resolution Width"]) << c.setting;
    EXPECT_EQ(c.shown ? 768 : 600, prefs.ints["Screenmanager Resolution Height"]) << c.setting;
    EXPECT_EQ(0, prefs.ints["Screenmanager Is Fullscreen mode"]) << c.setting;
  }
}

// This differs from a dialog the setting hides: the game still starts, but the stored 1366 is
// neither matched to the list nor replaced by the defaults.
TEST_F(ScreenSelectorTest, WithoutAToolkitTheStoredChoiceStays)
{
  setup.toolkit = nullptr;
  prefs.ints["Screenmanager Resolution Width"] = 1366;
  EXPECT_TRUE(RunScreenSelector(setup));
  EXPECT_EQ(1366, prefs.ints["Screenmanager Resolution Width"]);
}

// Only a height greater than the width counts as rotated, so the square 800 x 800 gets no suffix.
TEST(ScreenSelectorText, ResolutionEntries)
{
  EXPECT_EQ("768 x 1024 (rotated)", std::string(FormatResolutionEntry(768, 1024).c_str()));
  EXPECT_EQ("1024 x 768", std::string(FormatResolutionEntry(1024, 768).c_str()));
  EXPECT_EQ("800 x 800", std::string(FormatResolutionEntry(800, 800).c_str()));
}
}

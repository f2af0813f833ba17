/*
 * Lets the player choose resolution, window mode, quality and input bindings in a modal dialog
 * before the game goes on. RunScreenSelector decides whether the dialog appears; if it is not
 * wanted, the default settings are written to PlayerPrefs instead. Otherwise ScreenSelectorDialog
 * fills its controls from PlayerPrefs and the managers, then reacts to events until Play or Quit
 * ends the modal loop. Play stores the screen and quality choices, whereas a changed binding is
 * applied and stored as soon as it is captured. The result is false only when the player quits.
 */
#include "PlatformDependent/WinPlayer/ScreenSelector.h"

#include "Platform/Dialog/DialogToolkit.h"
#include "PlatformDependent/WinPlayer/InputBindingCapture.h"
#include "PlatformDependent/WinPlayer/InputBindingPrefs.h"
#include "PlatformDependent/WinPlayer/TabPages.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerPrefs.h"

#include <cstdio>
#include <vector>

namespace
{
enum
{
  kResultPlay = 1,
  kResultQuit = 2
};

// Controls of the dialog and its pages.
enum
{
  kPlayButton = 1,
  kQuitButton = 2,
  kBannerFrame = 900,
  kResolutionLabel = 901,
  kQualityLabel = 902,
  kInputHint = 903,
  kBannerImage = 1001,
  kWindowedCheck = 1009,
  kResolutionCombo = 1010,
  kQualityCombo = 1011,
  kTabControl = 1016,
  kBindingList = 1017,
  kGraphicsPage = 107,
  kInputPage = 108
};

// ScreenManagerWin::SetResolution writes the same three names after a switch, so the size last
// used is preselected here; a name changed in one place must change in the other.
const char kWidthKey[] = "Screenmanager Resolution Width";
const char kHeightKey[] = "Screenmanager Resolution Height";
const char kFullscreenKey[] = "Screenmanager Is Fullscreen mode";
// Holds the index of the level, not its name, so reordering the levels changes what a stored value
// selects.
const char kQualityKey[] = "ZentuGraphicsQuality";

DialogRect Units(int x, int y, int width, int height)
{
  return DialogUnitsToPixels({x, y, width, height});
}

void BuildGraphicsPage(DialogWindow& dialog, int panel)
{
  dialog.AddControl(kResolutionLabel, kDialogLabel, panel, Units(7, 9, 56, 8), "Screen resolution");
  dialog.AddControl(kResolutionCombo, kDialogComboBox, panel, Units(73, 7, 84, 14), "");
  dialog.AddControl(kWindowedCheck, kDialogCheckBox, panel, Units(169, 7, 49, 10), "Windowed");
  dialog.AddControl(kQualityLabel, kDialogLabel, panel, Units(7, 26, 52, 8), "Graphics quality");
  dialog.AddControl(kQualityCombo, kDialogComboBox, panel, Units(73, 25, 84, 14), "");
}

void BuildInputPage(DialogWindow& dialog, int panel)
{
  dialog.AddControl(kInputHint, kDialogLabel, panel, Units(0, 71, 108, 8), "Double-click an entry to change it");
  dialog.AddControl(kBindingList, kDialogListView, panel, Units(0, 0, 281, 69), "");
}

const char* const kTabTitles[] = {"Graphics", "Input"};
// The sizes are worked out during static initialisation, so DialogUnitsToPixels must not need
// anything the program sets up later. Keep the pages in the order of kTabTitles.
const TabPageTemplate kPageTemplates[] = {
    {kGraphicsPage, Units(0, 0, 227, 46).width, Units(0, 0, 227, 46).height, BuildGraphicsPage},
    {kInputPage, Units(0, 0, 283, 79).width, Units(0, 0, 283, 79).height, BuildInputPage},
    {0, 0, 0, nullptr}};

int CurrentQualityLevel()
{
  QualitySettings* quality = GetQualitySettings();
  return quality != nullptr ? quality->GetCurrentIndex() : 0;
}

// Holds references to the setup, dialog and settings, which must outlive it. Init has to run
// before the modal loop, since the event handlers rely on the controls and lists it fills.
class ScreenSelectorDialog : public DialogEventHandler
{
public:
  ScreenSelectorDialog(const ScreenSelectorSetup& setup, DialogWindow& dialog, PlayerSettings& settings)
      : m_Setup(setup), m_Dialog(dialog), m_Settings(settings)
  {
  }

  void Init(const std::vector<Resolution>& resolutions)
  {
    m_Resolutions = resolutions;
    m_Dialog.AddControl(kPlayButton, kDialogDefaultButton, 0, Units(193, 228, 50, 14), "Play!");
    m_Dialog.AddControl(kQuitButton, kDialogButton, 0, Units(252, 228, 50, 14), "Quit");
    m_Dialog.AddControl(kBannerFrame, kDialogGroupBox, 0, Units(7, 3, 295, 108), "");
    m_Dialog.AddControl(kBannerImage, kDialogImage, 0, Units(9, 9, 291, 100), "");
    m_Dialog.AddControl(kTabControl, kDialogTabControl, 0, Units(7, 115, 295, 106), "");
    // Comes before the Fill calls below, which write to the combo boxes and the list that the page
    // builders add.
    m_Tabs.Create(m_Dialog, kTabControl, kTabTitles, kPageTemplates, 0);
    m_Dialog.CenterOnOwner();
    m_Dialog.BringToFront();
    LoadBanner();
    m_Dialog.SetTitle((m_Settings.GetProductName() + " Configuration").c_str());

    int fullscreen = PlayerPrefs::GetInt(MakeEngineString(kFullscreenKey), m_Settings.GetDefaultIsFullScreen() ? 1 : 0);
    FillResolutionList();
    FillQualityList();
    // The box says "Windowed", the opposite of the stored flag: a stored 1 leaves it unchecked.
    // Play turns it round again.
    m_Dialog.SetChecked(kWindowedCheck, fullscreen == 0);
    if (m_Setup.startInput != nullptr)
      m_Setup.startInput();
    FillInputBindingList();
  }

  void OnDialogEvent(const DialogEvent& event) override
  {
    switch (event.kind)
    {
    case kDialogEventTabChanged: m_Tabs.OnNotify(event); break;
    case kDialogEventListDoubleClick:
      // Column 0 holds the control's name and cannot be edited; column 1 is the primary binding
      // and column 2 the secondary.
      if (event.control == kBindingList && event.column != 0)
        EditInputBinding(event.row, event.column == 2);
      break;
    case kDialogEventCommand:
      if (event.control == kPlayButton)
        Play();
      else if (event.control == kQuitButton)
        Quit();
      break;
    case kDialogEventClose: Quit(); break;
    case kDialogEventTick:
      // A request to close from outside is polled on ticks while the dialog is up, and counts as
      // Quit.
      if (m_Setup.closeRequested != nullptr && m_Setup.closeRequested())
        Quit();
      break;
    default: break;
    }
  }

private:
  void LoadBanner()
  {
    int width = 0;
    int height = 0;
    EngineString path = JoinPath(m_Setup.dataFolder, "ScreenSelector.bmp");
    if (!m_Dialog.SetImageFile(kBannerImage, path.c_str(), width, height))
      return;
    // A smaller picture keeps its size, centred where the control was.
    DialogRect rect = m_Dialog.GetRect(kBannerImage);
    // Each direction is handled alone: a 300-pixel picture in a 400-pixel control moves x by 50
    // and narrows it to 300, while a larger picture leaves the control's size unchanged.
    if (rect.width > width)
    {
      rect.x += (rect.width - width) / 2;
      rect.width = width;
    }
    if (rect.height > height)
    {
      rect.y += (rect.height - height) / 2;
      rect.height = height;
    }
    m_Dialog.SetRect(kBannerImage, rect);
  }

  void FillResolutionList()
  {
    // Items go in list order, because Play uses the selected index directly on m_Resolutions.
    for (const Resolution& resolution : m_Resolutions)
      m_Dialog.AddItem(kResolutionCombo, FormatResolutionEntry(resolution.width, resolution.height).c_str());
    int width = PlayerPrefs::GetInt(MakeEngineString(kWidthKey), m_Settings.GetDefaultScreenWidth());
    int height = PlayerPrefs::GetInt(MakeEngineString(kHeightKey), m_Settings.GetDefaultScreenHeight());
    ScreenManager* screen = GetScreenManagerPtr();
    std::vector<Resolution> fresh = screen != nullptr ? screen->GetResolutions() : std::vector<Resolution>();
    // The index refers to the fresh list. If it lies past the end of the shown one, nothing is
    // selected, and Play stores a size only for an index within its list.
    int closest = ScreenManager::FindClosestResolution(fresh, width, height);
    // The fresh list is the shown one unless the modes changed meanwhile.
    m_Dialog.SetSelection(kResolutionCombo, closest < int(m_Resolutions.size()) ? closest : -1);
  }

  void FillQualityList()
  {
    QualitySettings* quality = GetQualitySettings();
    if (quality == nullptr)
      return;
    for (const EngineString& name : quality->GetLevelNames())
      m_Dialog.AddItem(kQualityCombo, name.c_str());
    // Item positions equal level indices, so the stored level serves as the selection; without
    // one, the current level is used.
    m_Dialog.SetSelection(kQualityCombo, PlayerPrefs::GetInt(MakeEngineString(kQualityKey), CurrentQualityLevel()));
  }

  void FillInputBindingList()
  {
    // Three equal columns: a list 440 pixels wide gives (440 - 20) / 3 = 140 each.
    int width = (m_Dialog.GetRect(kBindingList).width - 20) / 3;
    m_Dialog.AddColumn(kBindingList, "Control", width);
    m_Dialog.AddColumn(kBindingList, "Primary", width);
    m_Dialog.AddColumn(kBindingList, "Secondary", width);
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
      return;
    int rows = CountBindingEntries(*input);
    m_Dialog.SetRowCount(kBindingList, rows);
    // The row number is also the binding entry's index, and EditInputBinding looks the entry up by
    // it again, so rows must not be sorted or packed. An entry that cannot be read leaves its row
    // blank.
    for (int row = 0; row < rows; ++row)
    {
      int axisIndex = 0;
      bool negative = false;
      if (!GetBindingEntry(*input, row, axisIndex, negative))
        continue;
      EngineString control, primary, secondary;
      GetBindingCells(input->GetAxisAt(axisIndex), negative, control, primary, secondary);
      m_Dialog.SetCell(kBindingList, row, 0, control.c_str());
      m_Dialog.SetCell(kBindingList, row, 1, primary.c_str());
      m_Dialog.SetCell(kBindingList, row, 2, secondary.c_str());
    }
  }

  // Waits for a new key or joystick axis, puts it into the input manager's axis, then updates the
  // cell and the preferences. Axes that are neither buttons nor joystick axes are left alone, and
  // a joystick axis has no secondary binding to edit.
  void EditInputBinding(int row, bool secondary)
  {
    InputManager* input = GetInputManagerPtr();
    int axisIndex = 0;
    bool negative = false;
    if (input == nullptr || m_Setup.toolkit == nullptr || !GetBindingEntry(*input, row, axisIndex, negative))
      return;
    InputAxis& axis = input->GetAxisAt(axisIndex);
    const bool joystickAxis = axis.GetType() == kAxisJoystick;
    if (axis.GetType() != kAxisButton && !joystickAxis)
      return;
    if (joystickAxis && secondary)
      return;

    EngineString display = axis.GetButtonDisplayName(negative);
    EngineString prompt = joystickAxis ? "Move the joystick axis for:\r\n" + display + " or press escape"
                                       : "Press a button or key for:\r\n" + display;
    InputBindingCapture capture(*m_Setup.toolkit, m_Dialog, *input, m_Setup.pollInput);
    BindingCaptureResult result;
    // A capture that fails or finds nothing leaves the axis, the cell and the preferences as they
    // were.
    if (!capture.Run(prompt, joystickAxis, result) || !result.found)
      return;

    if (joystickAxis)
    {
      axis.SetJoystickNumber(result.joystick);
      axis.SetAxis(result.axis);
      m_Dialog.SetCell(kBindingList, row, 1, FormatJoystickBinding(result.joystick, result.axis).c_str());
      WriteJoystickBindingPrefs(axis);
      return;
    }
    // SetKeys takes all four keys, so they are copied, one is replaced through the reference and
    // all are put back. For a negative entry's secondary column only altNegative changes. Mind the
    // argument order: negative comes before positive.
    int positive = axis.GetPositiveKey(), negativeKey = axis.GetNegativeKey();
    int altPositive = axis.GetAltPositiveKey(), altNegative = axis.GetAltNegativeKey();
    int& cell = secondary ? (negative ? altNegative : altPositive) : (negative ? negativeKey : positive);
    cell = result.keyCode;
    axis.SetKeys(negativeKey, positive, altNegative, altPositive);
    m_Dialog.SetCell(kBindingList, row, secondary ? 2 : 1, GetBindingButtonName(result.keyCode).c_str());
    WriteKeyBindingPrefs(axis);
  }

  void Play()
  {
    int resolution = m_Dialog.GetSelection(kResolutionCombo);
    if (resolution >= 0 && resolution < int(m_Resolutions.size()))
    {
      PlayerPrefs::SetInt(MakeEngineString(kWidthKey), m_Resolutions[size_t(resolution)].width);
      PlayerPrefs::SetInt(MakeEngineString(kHeightKey), m_Resolutions[size_t(resolution)].height);
    }
    if (QualitySettings* quality = GetQualitySettings())
    {
      int level = m_Dialog.GetSelection(kQualityCombo);
      // With no valid selection the current level is stored, so the preference never gets an index
      // outside the list.
      if (level < 0 || level >= int(quality->GetLevels().size()))
        level = quality->GetCurrentIndex();
      PlayerPrefs::SetInt(MakeEngineString(kQualityKey), level);
    }
    PlayerPrefs::SetInt(MakeEngineString(kFullscreenKey), m_Dialog.IsChecked(kWindowedCheck) ? 0 : 1);
    // The pages go first, while the dialog that holds them is still in its modal loop.
    m_Tabs.Destroy();
    m_Dialog.EndModal(kResultPlay);
  }

  // Stores nothing, but bindings already changed in this dialog stay stored.
  void Quit()
  {
    m_Tabs.Destroy();
    m_Dialog.EndModal(kResultQuit);
  }

  const ScreenSelectorSetup& m_Setup;
  DialogWindow& m_Dialog;
  PlayerSettings& m_Settings;
  std::vector<Resolution> m_Resolutions;
  TabPages m_Tabs;
};
}

// Marks sizes taller than wide: 600 by 800 gives "600 x 800 (rotated)", while 800 by 600 and
// square sizes get no mark.
EngineString FormatResolutionEntry(int width, int height)
{
  char text[100];
  std::snprintf(text, sizeof(text), "%i x %i%s", width, height, width < height ? " (rotated)" : "");
  return EngineString(text);
}

bool ShouldShowScreenSelector(DialogToolkit* toolkit)
{
  PlayerSettings* settings = GetPlayerSettings();
  if (settings == nullptr)
    return false;
  switch (settings->GetDisplayResolutionDialog())
  {
  case 1: return true;
  // Without a toolkit the key cannot be asked about. Answering true sends RunScreenSelector to its
  // no-toolkit branch, which keeps the stored settings rather than writing the defaults over them.
  case 2: return toolkit == nullptr || toolkit->IsModifierKeyHeld();
  default: return false;
  }
}

bool RunScreenSelector(const ScreenSelectorSetup& setup)
{
  PlayerSettings* settings = GetPlayerSettings();
  if (settings == nullptr)
    return true;
  if (!ShouldShowScreenSelector(setup.toolkit))
  {
    // Replaces whatever an earlier run stored, so a start without the dialog uses the default size
    // and mode.
    PlayerPrefs::SetInt(MakeEngineString(kWidthKey), settings->GetDefaultScreenWidth());
    PlayerPrefs::SetInt(MakeEngineString(kHeightKey), settings->GetDefaultScreenHeight());
    PlayerPrefs::SetInt(MakeEngineString(kFullscreenKey), settings->GetDefaultIsFullScreen() ? 1 : 0);
    PlayerPrefs::SetInt(MakeEngineString(kQualityKey), CurrentQualityLevel());
    return true;
  }
  if (setup.toolkit == nullptr)
  {
    ConsolePrintf("The configuration dialog cannot be shown (no dialog toolkit): the stored settings are used\n");
    return true;
  }

  // Loaded before the dialog is filled, so that the list shows the player's own bindings.
  if (InputManager* input = GetInputManagerPtr())
    LoadInputBindingPrefs(*input);
  ScreenManager* screen = GetScreenManagerPtr();
  std::vector<Resolution> resolutions = screen != nullptr ? screen->GetResolutions() : std::vector<Resolution>();

  std::unique_ptr<DialogWindow> dialog =
      setup.toolkit->CreateDialog("ScreenSel", Units(0, 0, 309, 0).width, Units(0, 0, 0, 250).height, nullptr);
  if (dialog == nullptr)
  {
    ConsolePrintf("The configuration dialog could not be made: the stored settings are used\n");
    return true;
  }
  // Declared after the dialog and therefore destroyed before it, so its references stay valid to
  // the end.
  ScreenSelectorDialog selector(setup, *dialog, *settings);
  selector.Init(resolutions);
  // Any result other than kResultQuit lets the game go on.
  return dialog->RunModal(selector) != kResultQuit;
}

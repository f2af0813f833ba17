#pragma once
// The engine-shaped dialog interface the player shell's configuration dialogs are
// drawn through: a dialog window holding controls by id (buttons, frames, a picture,
// a tab strip, panels as pages, labels, drop-down lists, check boxes and a list of
// rows with columns), run modally or shown modeless, and the events the user makes
// with them. Implementations: HeadlessDialogToolkit beside this file (tests: events
// scripted, every control a record) and Platform/GTK (a real display).
//
// Positions and sizes are pixels relative to the control's parent (the dialog or a
// panel). Everything runs on the main thread.

#include <memory>
#include <string>

struct DialogRect
{
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Dialog layouts are written in dialog units (a quarter of the font's average width
// across, an eighth of its height down); this is their size in pixels here.
DialogRect DialogUnitsToPixels(const DialogRect& units);

enum DialogControlKind
{
  kDialogButton,
  kDialogDefaultButton,   // the one Enter presses
  kDialogGroupBox,        // a frame
  kDialogImage,           // a picture, centred in the control
  kDialogTabControl,      // a strip of tabs over a framed area
  kDialogPanel,           // holds controls of its own; shown and hidden as a whole
  kDialogLabel,
  kDialogComboBox,        // a drop-down list of texts
  kDialogCheckBox,
  kDialogListView         // rows of texts in columns, one row selected at a time
};

enum DialogEventKind
{
  kDialogEventNone,
  kDialogEventCommand,           // a button was pressed: control
  kDialogEventClose,             // the close box or Escape
  kDialogEventTabChanged,        // control, index: the tab now selected
  kDialogEventListDoubleClick,   // control, row, column
  kDialogEventKeyDown,           // virtualKey (the Windows virtual-key number)
  kDialogEventKeyUp,
  kDialogEventMouseDown,         // button: 0 left, 1 right, 2 middle
  kDialogEventMouseUp,
  kDialogEventTick               // about ten times a second while a modal dialog runs
};

struct DialogEvent
{
  DialogEventKind kind = kDialogEventNone;
  int control = 0;
  int index = 0;
  int row = 0;
  int column = 0;
  int virtualKey = 0;
  int button = 0;
};

class DialogEventHandler
{
public:
  virtual ~DialogEventHandler() = default;
  virtual void OnDialogEvent(const DialogEvent& event) = 0;
};

class DialogWindow
{
public:
  virtual ~DialogWindow() = default;

  virtual void SetTitle(const std::string& utf8) = 0;
  virtual std::string GetTitle() const = 0;
  // parent 0 is the dialog itself, else a panel's id. False when the id is taken or
  // the parent is not a panel.
  virtual bool AddControl(int id, DialogControlKind kind, int parent, const DialogRect& rect,
                          const std::string& text) = 0;
  virtual bool HasControl(int id) const = 0;
  virtual void SetRect(int id, const DialogRect& rect) = 0;
  virtual DialogRect GetRect(int id) const = 0;
  virtual void SetVisible(int id, bool visible) = 0;
  virtual bool IsVisible(int id) const = 0;
  virtual void SetText(int id, const std::string& utf8) = 0;
  virtual std::string GetText(int id) const = 0;

  // A picture from a file; false (nothing shown) when it cannot be read. Its natural
  // size comes back.
  virtual bool SetImageFile(int id, const std::string& path, int& width, int& height) = 0;

  // Tabs: appended in order; the selection is reported with kDialogEventTabChanged only
  // when the user changes it.
  virtual void AddTab(int id, const std::string& title) = 0;
  virtual int GetTabCount(int id) const = 0;
  virtual void SelectTab(int id, int index) = 0;
  virtual int GetSelectedTab(int id) const = 0;
  // Where a tab's own label sits, relative to the tab control.
  virtual DialogRect GetTabItemRect(int id, int index) const = 0;

  // Drop-down lists: -1 selects nothing.
  virtual void AddItem(int id, const std::string& utf8) = 0;
  virtual int GetItemCount(int id) const = 0;
  virtual std::string GetItemText(int id, int index) const = 0;
  virtual void SetSelection(int id, int index) = 0;
  virtual int GetSelection(int id) const = 0;

  virtual void SetChecked(int id, bool checked) = 0;
  virtual bool IsChecked(int id) const = 0;

  // List views.
  virtual void AddColumn(int id, const std::string& title, int width) = 0;
  virtual void SetRowCount(int id, int rows) = 0;
  virtual int GetRowCount(int id) const = 0;
  virtual void SetCell(int id, int row, int column, const std::string& utf8) = 0;
  virtual std::string GetCell(int id, int row, int column) const = 0;

  // Input to the whole dialog on or off (a dialog waiting on another one).
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  // Centred on its owner, or on the screen without one.
  virtual void CenterOnOwner() = 0;
  virtual void BringToFront() = 0;

  // Modal: shows the dialog and hands its events to handler until EndModal; returns
  // the result given there.
  virtual int RunModal(DialogEventHandler& handler) = 0;
  virtual void EndModal(int result) = 0;
  // Modeless: shown now; its events go to handler while the toolkit pumps.
  virtual void ShowModeless(DialogEventHandler& handler) = 0;
};

class DialogToolkit
{
public:
  virtual ~DialogToolkit() = default;

  virtual const char* GetName() const = 0;
  // Null on failure. owner (may be null) is the dialog this one stays above.
  virtual std::unique_ptr<DialogWindow> CreateDialog(const std::string& title, int width, int height,
                                                     DialogWindow* owner) = 0;
  // Hands waiting events to the modeless dialogs' handlers, waiting at most waitMs for
  // the first one.
  virtual void PumpEvents(int waitMs) = 0;
  // Whether Shift, Ctrl or Alt is held at this moment.
  virtual bool IsModifierKeyHeld() = 0;
};

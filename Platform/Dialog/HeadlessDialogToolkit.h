#pragma once
// Dialogs as records for tests: every control keeps what was set on it, and the user
// is a script of steps (events, or actions that look at the dialogs or change the
// world between events). A modal run and each pump take one step: an event goes to
// the dialog shown last that still exists. An empty script acts as a user closing
// that dialog, so a run always ends.

#include "Platform/Dialog/DialogToolkit.h"

#include <deque>
#include <functional>
#include <map>
#include <vector>

class HeadlessDialogToolkit;

class HeadlessDialogWindow : public DialogWindow
{
public:
  HeadlessDialogWindow(HeadlessDialogToolkit& toolkit, const std::string& title, int width, int height,
                       DialogWindow* owner);
  ~HeadlessDialogWindow() override;

  void SetTitle(const std::string& utf8) override { m_Title = utf8; }
  std::string GetTitle() const override { return m_Title; }
  bool AddControl(int id, DialogControlKind kind, int parent, const DialogRect& rect, const std::string& text) override;
  bool HasControl(int id) const override { return m_Controls.count(id) != 0; }
  void SetRect(int id, const DialogRect& rect) override;
  DialogRect GetRect(int id) const override;
  void SetVisible(int id, bool visible) override;
  bool IsVisible(int id) const override;
  void SetText(int id, const std::string& utf8) override;
  std::string GetText(int id) const override;
  bool SetImageFile(int id, const std::string& path, int& width, int& height) override;
  void AddTab(int id, const std::string& title) override;
  int GetTabCount(int id) const override;
  void SelectTab(int id, int index) override;
  int GetSelectedTab(int id) const override;
  DialogRect GetTabItemRect(int id, int index) const override;
  void AddItem(int id, const std::string& utf8) override;
  int GetItemCount(int id) const override;
  std::string GetItemText(int id, int index) const override;
  void SetSelection(int id, int index) override;
  int GetSelection(int id) const override;
  void SetChecked(int id, bool checked) override;
  bool IsChecked(int id) const override;
  void AddColumn(int id, const std::string& title, int width) override;
  void SetRowCount(int id, int rows) override;
  int GetRowCount(int id) const override;
  void SetCell(int id, int row, int column, const std::string& utf8) override;
  std::string GetCell(int id, int row, int column) const override;
  void SetEnabled(bool enabled) override { m_Enabled = enabled; }
  bool IsEnabled() const override { return m_Enabled; }
  void CenterOnOwner() override { m_Centered = true; }
  void BringToFront() override {}
  int RunModal(DialogEventHandler& handler) override;
  void EndModal(int result) override;
  void ShowModeless(DialogEventHandler& handler) override;

  // For the tests.
  std::vector<std::string> GetColumnTitles(int id) const;
  DialogControlKind GetKind(int id) const;
  int GetParent(int id) const;
  bool IsCentered() const { return m_Centered; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  DialogWindow* GetOwner() const { return m_Owner; }
  DialogEventHandler* GetHandler() const { return m_Handler; }

private:
  struct Control
  {
    DialogControlKind kind = kDialogLabel;
    int parent = 0;
    DialogRect rect;
    std::string text;
    bool visible = true;
    std::vector<std::string> items;   // combo entries or tab titles
    int selection = -1;
    bool checked = false;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
  };
  Control* Find(int id);
  const Control* Find(int id) const;

  HeadlessDialogToolkit& m_Toolkit;
  std::string m_Title;
  int m_Width;
  int m_Height;
  DialogWindow* m_Owner;
  std::map<int, Control> m_Controls;
  DialogEventHandler* m_Handler = nullptr;
  bool m_Enabled = true;
  bool m_Centered = false;
  bool m_Ended = false;
  int m_Result = 0;
};

class HeadlessDialogToolkit : public DialogToolkit
{
public:
  const char* GetName() const override { return "headless"; }
  std::unique_ptr<DialogWindow> CreateDialog(const std::string& title, int width, int height,
                                             DialogWindow* owner) override;
  void PumpEvents(int waitMs) override;
  bool IsModifierKeyHeld() override { return m_ModifierHeld; }

  // The script.
  void PushEvent(const DialogEvent& event) { m_Steps.push_back(Step{event, nullptr}); }
  void PushAction(std::function<void()> action) { m_Steps.push_back(Step{DialogEvent(), std::move(action)}); }
  size_t GetStepsLeft() const { return m_Steps.size(); }

  void SetModifierKeyHeld(bool held) { m_ModifierHeld = held; }
  // The next dialogs cannot be made.
  void SetCreateFails(bool fails) { m_CreateFails = fails; }
  // Picture files that read, with their natural size; any other path fails.
  void AddImageFile(const std::string& path, int width, int height) { m_Images[path] = {width, height}; }
  bool GetImageSize(const std::string& path, int& width, int& height) const;

  // Live dialogs, oldest first; the titles of every dialog ever made.
  const std::vector<HeadlessDialogWindow*>& GetDialogs() const { return m_Dialogs; }
  HeadlessDialogWindow* GetTopDialog() const { return m_Dialogs.empty() ? nullptr : m_Dialogs.back(); }
  const std::vector<std::string>& GetCreatedTitles() const { return m_CreatedTitles; }
  int GetPumpCount() const { return m_PumpCount; }

  // From the dialogs.
  void Unregister(HeadlessDialogWindow* dialog);
  // One step for the top dialog; false when the script was empty (a close was sent).
  bool RunStep();

private:
  struct Step
  {
    DialogEvent event;
    std::function<void()> action;
  };
  std::deque<Step> m_Steps;
  std::vector<HeadlessDialogWindow*> m_Dialogs;
  std::vector<std::string> m_CreatedTitles;
  std::map<std::string, std::pair<int, int>> m_Images;
  bool m_ModifierHeld = false;
  bool m_CreateFails = false;
  int m_PumpCount = 0;
};

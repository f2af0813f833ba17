/*
 * Keeps each dialog as plain records and plays a scripted user against it, so dialog code runs
 * without a display. Windows hold their controls in a map by id and register with the toolkit,
 * whose list of live dialogs decides who gets the next event: the newest one. Modal runs and pumps
 * both draw on the one script queue through RunStep, which passes an event to the target's handler
 * or runs an action. A handler may open another dialog and run it modally; that inner run then
 * takes the following steps until it ends.
 */
#include "Platform/Dialog/HeadlessDialogToolkit.h"

#include <algorithm>

HeadlessDialogWindow::HeadlessDialogWindow(HeadlessDialogToolkit& toolkit, const std::string& title, int width,
                                           int height, DialogWindow* owner)
    : m_Toolkit(toolkit), m_Title(title), m_Width(width), m_Height(height), m_Owner(owner)
{
}

// The toolkit holds only a raw pointer to this window, so it must be taken off the list here or
// GetTopDialog would return a dead dialog. The toolkit therefore has to outlive its windows.
HeadlessDialogWindow::~HeadlessDialogWindow()
{
  m_Toolkit.Unregister(this);
}

HeadlessDialogWindow::Control* HeadlessDialogWindow::Find(int id)
{
  auto it = m_Controls.find(id);
  return it == m_Controls.end() ? nullptr : &it->second;
}

const HeadlessDialogWindow::Control* HeadlessDialogWindow::Find(int id) const
{
  auto it = m_Controls.find(id);
  return it == m_Controls.end() ? nullptr : &it->second;
}

bool HeadlessDialogWindow::AddControl(int id, DialogControlKind kind, int parent, const DialogRect& rect,
                                      const std::string& text)
{
  if (m_Controls.count(id) != 0)
    return false;
  // Parent 0 is the dialog itself and needs no lookup. Any other parent must already be there, so
  // a panel is added before the controls on it.
  if (parent != 0)
  {
    const Control* owner = Find(parent);
    if (owner == nullptr || owner->kind != kDialogPanel)
      return false;
  }
  Control control;
  control.kind = kind;
  control.parent = parent;
  control.rect = rect;
  control.text = text;
  m_Controls[id] = control;
  return true;
}

void HeadlessDialogWindow::SetRect(int id, const DialogRect& rect)
{
  if (Control* control = Find(id))
    control->rect = rect;
}

DialogRect HeadlessDialogWindow::GetRect(int id) const
{
  const Control* control = Find(id);
  return control != nullptr ? control->rect : DialogRect();
}

void HeadlessDialogWindow::SetVisible(int id, bool visible)
{
  if (Control* control = Find(id))
    control->visible = visible;
}

bool HeadlessDialogWindow::IsVisible(int id) const
{
  const Control* control = Find(id);
  return control != nullptr && control->visible;
}

void HeadlessDialogWindow::SetText(int id, const std::string& utf8)
{
  if (Control* control = Find(id))
    control->text = utf8;
}

std::string HeadlessDialogWindow::GetText(int id) const
{
  const Control* control = Find(id);
  return control != nullptr ? control->text : std::string();
}

// The path is kept as the control's text, so GetText tells which picture was set. On failure the
// old text, width and height stay as they were.
bool HeadlessDialogWindow::SetImageFile(int id, const std::string& path, int& width, int& height)
{
  Control* control = Find(id);
  if (control == nullptr || !m_Toolkit.GetImageSize(path, width, height))
    return false;
  control->text = path;
  return true;
}

// Tabs share items and selection with the drop-down entries. Adding one selects nothing: the
// selection stays -1 until SelectTab.
void HeadlessDialogWindow::AddTab(int id, const std::string& title)
{
  if (Control* control = Find(id))
    control->items.push_back(title);
}

int HeadlessDialogWindow::GetTabCount(int id) const
{
  const Control* control = Find(id);
  return control != nullptr ? int(control->items.size()) : 0;
}

void HeadlessDialogWindow::SelectTab(int id, int index)
{
  if (Control* control = Find(id))
    control->selection = index;
}

int HeadlessDialogWindow::GetSelectedTab(int id) const
{
  const Control* control = Find(id);
  return control != nullptr ? control->selection : -1;
}

DialogRect HeadlessDialogWindow::GetTabItemRect(int id, int index) const
{
  // Tabs of 60 x 20 in a row along the top, 2 pixels in.
  (void)id;
  DialogRect rect;
  // Index 2 starts at 2 + 2 * 60 = 122.
  rect.x = 2 + index * 60;
  rect.y = 2;
  rect.width = 60;
  rect.height = 20;
  return rect;
}

void HeadlessDialogWindow::AddItem(int id, const std::string& utf8)
{
  if (Control* control = Find(id))
    control->items.push_back(utf8);
}

int HeadlessDialogWindow::GetItemCount(int id) const
{
  const Control* control = Find(id);
  return control != nullptr ? int(control->items.size()) : 0;
}

std::string HeadlessDialogWindow::GetItemText(int id, int index) const
{
  const Control* control = Find(id);
  if (control == nullptr || index < 0 || index >= int(control->items.size()))
    return std::string();
  return control->items[size_t(index)];
}

void HeadlessDialogWindow::SetSelection(int id, int index)
{
  Control* control = Find(id);
  if (control == nullptr)
    return;
  // An index outside the list clears the selection: with three items, 3 becomes -1.
  control->selection = index >= 0 && index < int(control->items.size()) ? index : -1;
}

int HeadlessDialogWindow::GetSelection(int id) const
{
  const Control* control = Find(id);
  return control != nullptr ? control->selection : -1;
}

void HeadlessDialogWindow::SetChecked(int id, bool checked)
{
  if (Control* control = Find(id))
    control->checked = checked;
}

bool HeadlessDialogWindow::IsChecked(int id) const
{
  const Control* control = Find(id);
  return control != nullptr && control->checked;
}

void HeadlessDialogWindow::AddColumn(int id, const std::string& title, int width)
{
  (void)width;
  if (Control* control = Find(id))
    control->columns.push_back(title);
}

void HeadlessDialogWindow::SetRowCount(int id, int rows)
{
  // Rows that remain keep their cells, new ones start without any, and a negative count empties
  // the list.
  if (Control* control = Find(id))
    control->rows.resize(size_t(std::max(rows, 0)));
}

int HeadlessDialogWindow::GetRowCount(int id) const
{
  const Control* control = Find(id);
  return control != nullptr ? int(control->rows.size()) : 0;
}

void HeadlessDialogWindow::SetCell(int id, int row, int column, const std::string& utf8)
{
  Control* control = Find(id);
  if (control == nullptr || row < 0 || row >= int(control->rows.size()) || column < 0)
    return;
  std::vector<std::string>& cells = control->rows[size_t(row)];
  // A row grows to the column written, whatever columns were added: writing column 2 of an empty
  // row makes three cells, the first two blank. Rows, by contrast, must exist already.
  if (int(cells.size()) <= column)
    cells.resize(size_t(column) + 1);
  cells[size_t(column)] = utf8;
}

std::string HeadlessDialogWindow::GetCell(int id, int row, int column) const
{
  const Control* control = Find(id);
  if (control == nullptr || row < 0 || row >= int(control->rows.size()) || column < 0)
    return std::string();
  const std::vector<std::string>& cells = control->rows[size_t(row)];
  return column < int(cells.size()) ? cells[size_t(column)] : std::string();
}

// Loops on script steps until EndModal is called, from the handler or from an action. m_Ended is
// reset first, so an EndModal made before the run doesn't count.
int HeadlessDialogWindow::RunModal(DialogEventHandler& handler)
{
  m_Handler = &handler;
  m_Ended = false;
  while (!m_Ended)
  {
    // A handler that ignores the close of an empty script would spin: end it.
    if (!m_Toolkit.RunStep() && !m_Ended && m_Toolkit.GetTopDialog() == this)
      EndModal(-1);
  }
  // Events that reach this dialog after the run find no handler and are dropped.
  m_Handler = nullptr;
  return m_Result;
}

// Only sets the flag and the result; RunModal returns once the current step has finished.
void HeadlessDialogWindow::EndModal(int result)
{
  m_Ended = true;
  m_Result = result;
}

void HeadlessDialogWindow::ShowModeless(DialogEventHandler& handler)
{
  m_Handler = &handler;
}

std::vector<std::string> HeadlessDialogWindow::GetColumnTitles(int id) const
{
  const Control* control = Find(id);
  return control != nullptr ? control->columns : std::vector<std::string>();
}

// An unknown id also gives kDialogLabel; HasControl tells the two apart.
DialogControlKind HeadlessDialogWindow::GetKind(int id) const
{
  const Control* control = Find(id);
  return control != nullptr ? control->kind : kDialogLabel;
}

// -1 means no such control, as 0 already stands for the dialog itself.
int HeadlessDialogWindow::GetParent(int id) const
{
  const Control* control = Find(id);
  return control != nullptr ? control->parent : -1;
}

std::unique_ptr<DialogWindow> HeadlessDialogToolkit::CreateDialog(const std::string& title, int width, int height,
                                                                  DialogWindow* owner)
{
  if (m_CreateFails)
    return nullptr;
  auto dialog = std::make_unique<HeadlessDialogWindow>(*this, title, width, height, owner);
  // The caller owns the dialog; the list only observes it. It becomes the top dialog here, before
  // it is shown, so an event step taken before it has a handler is used up without effect.
  m_Dialogs.push_back(dialog.get());
  m_CreatedTitles.push_back(title);
  return dialog;
}

// Takes one step without waiting; with an empty script this sends the top dialog a close.
void HeadlessDialogToolkit::PumpEvents(int waitMs)
{
  (void)waitMs;
  ++m_PumpCount;
  RunStep();
}

bool HeadlessDialogToolkit::GetImageSize(const std::string& path, int& width, int& height) const
{
  auto it = m_Images.find(path);
  if (it == m_Images.end())
    return false;
  width = it->second.first;
  height = it->second.second;
  return true;
}

void HeadlessDialogToolkit::Unregister(HeadlessDialogWindow* dialog)
{
  m_Dialogs.erase(std::remove(m_Dialogs.begin(), m_Dialogs.end(), dialog), m_Dialogs.end());
}

bool HeadlessDialogToolkit::RunStep()
{
  HeadlessDialogWindow* target = GetTopDialog();
  if (m_Steps.empty())
  {
    if (target != nullptr && target->GetHandler() != nullptr)
    {
      DialogEvent close;
      close.kind = kDialogEventClose;
      target->GetHandler()->OnDialogEvent(close);
    }
    return false;
  }
  // The step leaves the queue before it runs, because it may push more steps or start a nested
  // modal run, which must go on with the next step and not repeat this one.
  Step step = std::move(m_Steps.front());
  m_Steps.pop_front();
  if (step.action)
    step.action();
  else if (target != nullptr && target->GetHandler() != nullptr)
  {
    // A click on a tab selects it before the dialog hears of it.
    if (step.event.kind == kDialogEventTabChanged)
      target->SelectTab(step.event.control, step.event.index);
    target->GetHandler()->OnDialogEvent(step.event);
  }
  // True means a step was used up, even if no handler was there to receive it.
  return true;
}

/*
 * Builds dialogs out of GTK 3 widgets and turns their signals into DialogEvent values for one
 * handler per dialog. The toolkit makes a window, the caller fills it with controls under its own
 * ids, and then the window is run modally or shown modelessly. Signal callbacks receive the dialog
 * as user data and learn the control from an id attached to the widget. A modal dialog runs GTK's
 * main loop itself until EndModal is called, while a modeless one gets its events when the caller
 * pumps them. Panels must be added before the controls inside them, and list columns before the
 * first row count.
 */
#include "Platform/GTK/GtkDialogToolkit.h"

#include <gtk/gtk.h>

#include <map>
#include <vector>

namespace
{
// Windows virtual-key numbers of the keys a prompt may be answered with.
int KeyvalToVirtualKey(guint keyval)
{
  // Both cases of a letter give the same number, as the virtual keys are numbered by the capital:
  // 'q' and 'Q' both give 0x51.
  guint lower = gdk_keyval_to_lower(keyval);
  if (lower >= GDK_KEY_a && lower <= GDK_KEY_z)
    return int('A' + (lower - GDK_KEY_a));
  // Digits and function keys run consecutively on both sides, so an offset is enough: F5 is 4 past
  // F1 and gives 0x74.
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
    return int('0' + (keyval - GDK_KEY_0));
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F15)
    return int(0x70 + (keyval - GDK_KEY_F1));
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
    return int(0x60 + (keyval - GDK_KEY_KP_0));
  // Left and right modifiers share one number, as do the two Enter keys. A key not listed gives 0,
  // which OnKey takes as nothing to report.
  switch (keyval)
  {
  case GDK_KEY_BackSpace: return 0x08;
  case GDK_KEY_Tab: return 0x09;
  case GDK_KEY_Return: case GDK_KEY_KP_Enter: return 0x0D;
  case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: return 0x10;
  case GDK_KEY_Control_L: case GDK_KEY_Control_R: return 0x11;
  case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: return 0x12;
  case GDK_KEY_Pause: return 0x13;
  case GDK_KEY_Caps_Lock: return 0x14;
  case GDK_KEY_Escape: return 0x1B;
  case GDK_KEY_space: return 0x20;
  case GDK_KEY_Page_Up: return 0x21;
  case GDK_KEY_Page_Down: return 0x22;
  case GDK_KEY_End: return 0x23;
  case GDK_KEY_Home: return 0x24;
  case GDK_KEY_Left: return 0x25;
  case GDK_KEY_Up: return 0x26;
  case GDK_KEY_Right: return 0x27;
  case GDK_KEY_Down: return 0x28;
  case GDK_KEY_Insert: return 0x2D;
  case GDK_KEY_Delete: return 0x2E;
  case GDK_KEY_KP_Multiply: return 0x6A;
  case GDK_KEY_KP_Add: return 0x6B;
  case GDK_KEY_KP_Subtract: return 0x6D;
  case GDK_KEY_KP_Decimal: return 0x6E;
  case GDK_KEY_KP_Divide: return 0x6F;
  case GDK_KEY_minus: return 0xBD;
  case GDK_KEY_equal: return 0xBB;
  case GDK_KEY_comma: return 0xBC;
  case GDK_KEY_period: return 0xBE;
  case GDK_KEY_slash: return 0xBF;
  case GDK_KEY_semicolon: return 0xBA;
  case GDK_KEY_apostrophe: return 0xDE;
  case GDK_KEY_bracketleft: return 0xDB;
  case GDK_KEY_bracketright: return 0xDD;
  case GDK_KEY_backslash: return 0xDC;
  case GDK_KEY_grave: return 0xC0;
  default: return 0;
  }
}

// Labels take "\n" for a line break.
std::string LabelText(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  // Dropping the carriage returns turns "a\r\nb" into "a\nb", one break instead of a break and a
  // stray character.
  for (char c : text)
    if (c != '\r')
      out += c;
  return out;
}

class GtkDialogWindowImpl;

// Keeps no list of its dialogs: each one belongs to the caller that receives it. CreateDialog is
// defined further down because it needs the complete dialog class.
class GtkToolkitImpl : public DialogToolkit
{
public:
  const char* GetName() const override { return "gtk"; }
  std::unique_ptr<DialogWindow> CreateDialog(const std::string& title, int width, int height,
                                             DialogWindow* owner) override;
  void PumpEvents(int waitMs) override;
  bool IsModifierKeyHeld() override
  {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr)
      return false;
    // Asks the keymap for the present state, so it works outside any event. Shift, Control and Alt
    // (MOD1) count; Caps Lock and Num Lock do not.
    guint state = gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(display));
    return (state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0;
  }
};

// One top-level window with its controls. The callbacks hold a raw pointer to this object, so it
// must stay at one address and outlive the widgets, which the destructor sees to by destroying the
// window first.
class GtkDialogWindowImpl : public DialogWindow
{
public:
  GtkDialogWindowImpl(const std::string& title, int width, int height, GtkDialogWindowImpl* owner)
  {
    m_Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Takes a reference of our own beside the one GTK keeps for top-level windows, so that
    // m_Window stays a valid object until the destructor drops it.
    g_object_ref_sink(m_Window);
    gtk_window_set_title(GTK_WINDOW(m_Window), title.c_str());
    gtk_window_set_type_hint(GTK_WINDOW(m_Window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(GTK_WINDOW(m_Window), FALSE);
    // CenterOnOwner later asks for this transient parent to decide where the window goes.
    if (owner != nullptr)
      gtk_window_set_transient_for(GTK_WINDOW(m_Window), GTK_WINDOW(owner->m_Window));
    m_Root = gtk_fixed_new();
    // The window is not resizable and so takes its size from its content: this request is what
    // makes the client area width by height.
    gtk_widget_set_size_request(m_Root, width, height);
    gtk_container_add(GTK_CONTAINER(m_Window), m_Root);
    // GDK delivers only the event kinds a window has asked for; without the button masks, clicks
    // on the dialog's background would not reach OnButton.
    gtk_widget_add_events(m_Window, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_BUTTON_PRESS_MASK |
                                        GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(m_Window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_Window, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_Window, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_Window, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(m_Window, "button-release-event", G_CALLBACK(OnButton), this);
  }

  ~GtkDialogWindowImpl() override
  {
    // Cleared first, since destroying the widgets can still emit signals and the handler must not
    // hear from a dialog that is going away.
    m_Handler = nullptr;
    gtk_widget_destroy(m_Window);
    g_object_unref(m_Window);
    // The tree view drops its own reference to the model when it is destroyed; this one was kept
    // from creating the store.
    for (auto& entry : m_Controls)
      if (entry.second.store != nullptr)
        g_object_unref(entry.second.store);
  }

  GtkWidget* GetWindowWidget() const { return m_Window; }

  void SetTitle(const std::string& utf8) override { gtk_window_set_title(GTK_WINDOW(m_Window), utf8.c_str()); }
  std::string GetTitle() const override
  {
    const char* title = gtk_window_get_title(GTK_WINDOW(m_Window));
    // A null title must not reach the std::string constructor.
    return title != nullptr ? title : "";
  }

  // Makes the widget for a control, places it and files it under its id. Returns false, before any
  // widget is made, when the id is taken or the parent is not an existing panel. Parent 0 is the
  // dialog itself, so it cannot serve as the id of a panel that has children.
  bool AddControl(int id, DialogControlKind kind, int parent, const DialogRect& rect, const std::string& text) override
  {
    if (m_Controls.count(id) != 0)
      return false;
    GtkWidget* container = m_Root;
    if (parent != 0)
    {
      auto found = m_Controls.find(parent);
      if (found == m_Controls.end() || found->second.kind != kDialogPanel)
        return false;
      // From here on rect counts from the panel's corner, not the dialog's.
      container = found->second.inner;
    }
    Control control;
    control.kind = kind;
    control.rect = rect;
    switch (kind)
    {
    case kDialogButton:
    case kDialogDefaultButton:
      // Push buttons report each click through OnClicked. Combo boxes and check boxes have no
      // signal connected, so their state has to be read with GetSelection and IsChecked.
      control.outer = gtk_button_new_with_label(text.c_str());
      g_signal_connect(control.outer, "clicked", G_CALLBACK(OnClicked), this);
      break;
    case kDialogGroupBox: control.outer = gtk_frame_new(text.empty() ? nullptr : text.c_str()); break;
    case kDialogImage: control.outer = gtk_image_new(); break;
    case kDialogTabControl:
      control.outer = gtk_notebook_new();
      g_signal_connect(control.outer, "switch-page", G_CALLBACK(OnSwitchPage), this);
      break;
    case kDialogPanel: control.outer = gtk_fixed_new(); break;
    case kDialogLabel:
      control.outer = gtk_label_new(LabelText(text).c_str());
      // GTK centres label text by default; 0 puts it at the left edge of the rectangle.
      gtk_label_set_xalign(GTK_LABEL(control.outer), 0.0f);
      break;
    case kDialogComboBox: control.outer = gtk_combo_box_text_new(); break;
    case kDialogCheckBox: control.outer = gtk_check_button_new_with_label(text.c_str()); break;
    case kDialogListView:
      // The one kind with two widgets: the scrolled window is placed, sized and hidden, while the
      // tree view inside it takes the columns, the model and the activation signal.
      control.outer = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(control.outer), GTK_SHADOW_IN);
      control.inner = gtk_tree_view_new();
      gtk_tree_view_set_headers_clickable(GTK_TREE_VIEW(control.inner), FALSE);
      gtk_container_add(GTK_CONTAINER(control.outer), control.inner);
      g_signal_connect(control.inner, "row-activated", G_CALLBACK(OnRowActivated), this);
      break;
    }
    // For the other kinds both pointers name the same widget, so later code can use either without
    // asking for the kind.
    if (control.inner == nullptr)
      control.inner = control.outer;
    // Both widgets carry the id because signals come from either: "clicked" from the outer one,
    // "row-activated" from the inner one. ControlId reads it back.
    g_object_set_data(G_OBJECT(control.outer), "dialog-control-id", GINT_TO_POINTER(id));
    g_object_set_data(G_OBJECT(control.inner), "dialog-control-id", GINT_TO_POINTER(id));
    // GTK treats a size request as a minimum, so a widget that needs more room comes out larger
    // than rect.
    gtk_widget_set_size_request(control.outer, rect.width, rect.height);
    gtk_fixed_put(GTK_FIXED(container), control.outer, rect.x, rect.y);
    control.container = container;
    if (kind == kDialogDefaultButton)
    {
      // The order matters: GTK refuses a default widget that has not been marked as able to be
      // one. Enter then presses it in a modal dialog, where OnKey lets the key through.
      gtk_widget_set_can_default(control.outer, TRUE);
      gtk_window_set_default(GTK_WINDOW(m_Window), control.outer);
    }
    // The map stores a copy, made last when every field is set. Its entries do not move when
    // others are added, so pointers from Find stay valid.
    m_Controls[id] = control;
    return true;
  }

  bool HasControl(int id) const override { return m_Controls.count(id) != 0; }

  // An unknown id is ignored, as in the other setters. The control stays in the container it was
  // added to, so the position remains relative to that.
  void SetRect(int id, const DialogRect& rect) override
  {
    if (Control* control = Find(id))
    {
      control->rect = rect;
      gtk_widget_set_size_request(control->outer, rect.width, rect.height);
      gtk_fixed_move(GTK_FIXED(control->container), control->outer, rect.x, rect.y);
    }
  }
  DialogRect GetRect(int id) const override
  {
    // Answers with the rectangle that was asked for, not with what GTK allocated, so it is valid
    // before the dialog is shown. An unknown id gives a default rectangle.
    const Control* control = Find(id);
    return control != nullptr ? control->rect : DialogRect();
  }
  void SetVisible(int id, bool visible) override
  {
    if (Control* control = Find(id))
    {
      // The flag is kept beside the widget's own state because Show makes every widget visible and
      // then needs the flags to hide some again.
      control->visible = visible;
      gtk_widget_set_visible(control->outer, visible);
    }
  }
  bool IsVisible(int id) const override
  {
    // Tells the control's own flag only: a control in a hidden panel, or in a dialog not yet
    // shown, still answers true.
    const Control* control = Find(id);
    return control != nullptr && control->visible;
  }
  void SetText(int id, const std::string& utf8) override
  {
    Control* control = Find(id);
    if (control == nullptr)
      return;
    // A GTK check button is also a GtkButton, so the second branch serves push buttons and check
    // boxes alike. Other kinds are left as they are.
    if (control->kind == kDialogLabel)
      gtk_label_set_text(GTK_LABEL(control->outer), LabelText(utf8).c_str());
    else if (GTK_IS_BUTTON(control->outer))
      gtk_button_set_label(GTK_BUTTON(control->outer), utf8.c_str());
  }
  std::string GetText(int id) const override
  {
    const Control* control = Find(id);
    if (control == nullptr)
      return std::string();
    // This is the text after LabelText, so carriage returns given to SetText do not come back.
    if (control->kind == kDialogLabel)
      return gtk_label_get_text(GTK_LABEL(control->outer));
    if (GTK_IS_BUTTON(control->outer))
    {
      const char* label = gtk_button_get_label(GTK_BUTTON(control->outer));
      return label != nullptr ? label : "";
    }
    return std::string();
  }

  // Loads a picture at its natural size and reports that size. Width and height are written only
  // on success; an unreadable file leaves them and the present picture alone.
  bool SetImageFile(int id, const std::string& path, int& width, int& height) override
  {
    Control* control = Find(id);
    if (control == nullptr || control->kind != kDialogImage)
      return false;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    if (picture == nullptr)
      return false;
    width = gdk_pixbuf_get_width(picture);
    height = gdk_pixbuf_get_height(picture);
    gtk_image_set_from_pixbuf(GTK_IMAGE(control->outer), picture);
    // The image widget holds its own reference to the picture, so ours is dropped here.
    g_object_unref(picture);
    return true;
  }

  void AddTab(int id, const std::string& title) override
  {
    Control* control = Find(id);
    if (control == nullptr || control->kind != kDialogTabControl)
      return;
    // The notebook draws the strip and the frame; the pages are panels laid over it.
    GtkWidget* empty = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // Appending the first page makes the notebook switch to it and emit "switch-page". The flag
    // silences OnSwitchPage, so adding tabs neither reports a change nor sets the selection, which
    // stays -1 until SelectTab or the user chooses.
    m_ChangingTabs = true;
    gtk_notebook_append_page(GTK_NOTEBOOK(control->outer), empty, gtk_label_new(title.c_str()));
    m_ChangingTabs = false;
    // A notebook refuses to switch to a page whose child is hidden, so the page is shown now for
    // SelectTab to work before the dialog appears.
    gtk_widget_show_all(empty);
  }
  int GetTabCount(int id) const override
  {
    const Control* control = Find(id);
    return control != nullptr && control->kind == kDialogTabControl
               ? gtk_notebook_get_n_pages(GTK_NOTEBOOK(control->outer))
               : 0;
  }
  void SelectTab(int id, int index) override
  {
    Control* control = Find(id);
    if (control == nullptr || control->kind != kDialogTabControl)
      return;
    // Recorded here because the flag below keeps OnSwitchPage from doing so. Only changes made by
    // the user are reported to the handler.
    control->selection = index;
    m_ChangingTabs = true;
    gtk_notebook_set_current_page(GTK_NOTEBOOK(control->outer), index);
    m_ChangingTabs = false;
  }
  int GetSelectedTab(int id) const override
  {
    const Control* control = Find(id);
    // No check of the kind is needed: controls other than tab controls keep the initial -1.
    return control != nullptr ? control->selection : -1;
  }
  DialogRect GetTabItemRect(int id, int index) const override
  {
    // Before the dialog is shown nothing is allocated: the strip's height is the
    // label's natural height with the theme's tab padding.
    DialogRect rect;
    const Control* control = Find(id);
    if (control == nullptr || control->kind != kDialogTabControl)
      return rect;
    // Without such a page the label is null and the natural sizes stay 0, which leaves just the
    // padding, 24 by 18.
    GtkWidget* page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(control->outer), index);
    GtkWidget* label = page != nullptr ? gtk_notebook_get_tab_label(GTK_NOTEBOOK(control->outer), page) : nullptr;
    int minimum = 0, natural = 0, minimumWidth = 0, naturalWidth = 0;
    if (label != nullptr)
    {
      gtk_widget_get_preferred_height(label, &minimum, &natural);
      gtk_widget_get_preferred_width(label, &minimumWidth, &naturalWidth);
    }
    // The corner is the same for every index, so the result tells how large a tab is, not where it
    // lies along the strip. A label 17 high and 40 wide gives 64 by 35.
    rect.x = 2;
    rect.y = 2;
    rect.width = naturalWidth + 24;
    rect.height = natural + 18;
    return rect;
  }

  void AddItem(int id, const std::string& utf8) override
  {
    Control* control = Find(id);
    if (control == nullptr || control->kind != kDialogComboBox)
      return;
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(control->outer), utf8.c_str());
    // The texts are kept a second time so that count and text can be answered from here. Both
    // lists are only appended to, so an index means the same item in each.
    control->items.push_back(utf8);
  }
  int GetItemCount(int id) const override
  {
    const Control* control = Find(id);
    return control != nullptr ? int(control->items.size()) : 0;
  }
  std::string GetItemText(int id, int index) const override
  {
    const Control* control = Find(id);
    if (control == nullptr || index < 0 || index >= int(control->items.size()))
      return std::string();
    return control->items[size_t(index)];
  }
  void SetSelection(int id, int index) override
  {
    Control* control = Find(id);
    if (control == nullptr || control->kind != kDialogComboBox)
      return;
    // An index outside the list becomes -1, which clears the choice: with three items, 3 selects
    // nothing.
    gtk_combo_box_set_active(GTK_COMBO_BOX(control->outer),
                             index >= 0 && index < int(control->items.size()) ? index : -1);
  }
  int GetSelection(int id) const override
  {
    const Control* control = Find(id);
    if (control == nullptr || control->kind != kDialogComboBox)
      return -1;
    return gtk_combo_box_get_active(GTK_COMBO_BOX(control->outer));
  }

  void SetChecked(int id, bool checked) override
  {
    Control* control = Find(id);
    if (control != nullptr && control->kind == kDialogCheckBox)
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control->outer), checked);
  }
  bool IsChecked(int id) const override
  {
    const Control* control = Find(id);
    return control != nullptr && control->kind == kDialogCheckBox &&
           gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(control->outer));
  }

  // Columns must all be added before the first SetRowCount. The store's column types are fixed
  // when it is made, so later calls are ignored.
  void AddColumn(int id, const std::string& title, int width) override
  {
    Control* control = Find(id);
    if (control == nullptr || control->kind != kDialogListView || control->store != nullptr)
      return;
    int index = int(control->columns.size());
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    // Binds the renderer's "text" property to the model column of the same number, which is why
    // the position in columns doubles as the model column in SetCell and GetCell.
    GtkTreeViewColumn* column =
        gtk_tree_view_column_new_with_attributes(title.c_str(), renderer, "text", index, nullptr);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(column, width);
    gtk_tree_view_append_column(GTK_TREE_VIEW(control->inner), column);
    // Borrowed: the tree view owns the column. The pointer serves to find the index again in
    // OnRowActivated.
    control->columns.push_back(column);
  }
  void SetRowCount(int id, int rows) override
  {
    Control* control = Find(id);
    if (control == nullptr || control->kind != kDialogListView)
      return;
    if (control->store == nullptr)
    {
      // A list store needs at least one column, so a list without any gets one string column that
      // no cell call can reach.
      std::vector<GType> types(control->columns.empty() ? 1 : control->columns.size(), G_TYPE_STRING);
      control->store = gtk_list_store_newv(gint(types.size()), types.data());
      gtk_tree_view_set_model(GTK_TREE_VIEW(control->inner), GTK_TREE_MODEL(control->store));
    }
    // Starts afresh on every call, even for the same count: all cell texts are lost and have to be
    // set again. With rows 0 the list is just emptied.
    gtk_list_store_clear(control->store);
    for (int i = 0; i < rows; ++i)
    {
      GtkTreeIter iter;
      gtk_list_store_append(control->store, &iter);
    }
  }
  int GetRowCount(int id) const override
  {
    const Control* control = Find(id);
    if (control == nullptr || control->store == nullptr)
      return 0;
    // A null parent counts the top-level rows, which in a list store are all of them.
    return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(control->store), nullptr);
  }
  void SetCell(int id, int row, int column, const std::string& utf8) override
  {
    Control* control = Find(id);
    GtkTreeIter iter;
    // The store must exist, so SetRowCount comes first. The lookup of the row also does the range
    // check: it fails for a row past the end and the cell is skipped.
    if (control == nullptr || control->store == nullptr || column < 0 || column >= int(control->columns.size()) ||
        !gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(control->store), &iter, nullptr, row))
      return;
    // The list of column and value pairs ends with -1; the store makes its own copy of the text.
    gtk_list_store_set(control->store, &iter, column, utf8.c_str(), -1);
  }
  std::string GetCell(int id, int row, int column) const override
  {
    const Control* control = Find(id);
    GtkTreeIter iter;
    if (control == nullptr || control->store == nullptr || column < 0 || column >= int(control->columns.size()) ||
        !gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(control->store), &iter, nullptr, row))
      return std::string();
    gchar* text = nullptr;
    // Hands out a newly allocated copy that has to be freed, or null for a cell that was never
    // set, which is returned as an empty string.
    gtk_tree_model_get(GTK_TREE_MODEL(control->store), &iter, column, &text, -1);
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
  }

  // Greys out the content and not the window, so the key and close events of the window still
  // arrive while the dialog is disabled.
  void SetEnabled(bool enabled) override { gtk_widget_set_sensitive(m_Root, enabled); }
  bool IsEnabled() const override { return gtk_widget_get_sensitive(m_Root); }
  void CenterOnOwner() override
  {
    gtk_window_set_position(GTK_WINDOW(m_Window), gtk_window_get_transient_for(GTK_WINDOW(m_Window)) != nullptr
                                                      ? GTK_WIN_POS_CENTER_ON_PARENT
                                                      : GTK_WIN_POS_CENTER);
  }
  // Only leaves a mark that Show acts on, so it has to be called before RunModal or ShowModeless.
  // The mark is not cleared afterwards.
  void BringToFront() override { m_Present = true; }

  // Shows the dialog and handles events until a handler calls EndModal, then hides it and returns
  // that result. The window is hidden, not destroyed, so its controls can still be read and it can
  // be run again.
  int RunModal(DialogEventHandler& handler) override
  {
    m_Handler = &handler;
    m_Modal = true;
    // Reset before the loop, so an EndModal from an earlier run does not end this one at once.
    m_Ended = false;
    Show();
    // Sends the handler a tick about every 100 ms. The timer holds a pointer to this dialog and is
    // removed as soon as the loop ends.
    guint ticks = g_timeout_add(100, OnTick, this);
    // Each turn sleeps until there is something to do. EndModal only sets the flag, so the
    // callback that called it finishes before the loop is left.
    while (!m_Ended)
      gtk_main_iteration_do(TRUE);
    g_source_remove(ticks);
    gtk_widget_hide(m_Window);
    m_Handler = nullptr;
    m_Modal = false;
    return m_Result;
  }
  void EndModal(int result) override
  {
    m_Ended = true;
    m_Result = result;
  }
  // Returns at once. Events arrive while the caller runs PumpEvents, and the handler must stay
  // alive as long as the dialog may send to it. No ticks are sent in this mode.
  void ShowModeless(DialogEventHandler& handler) override
  {
    m_Handler = &handler;
    Show();
  }

private:
  // The state kept for one control. Widgets and columns are borrowed from the window's widget
  // tree; the store is a reference of our own.
  struct Control
  {
    DialogControlKind kind = kDialogLabel;
    GtkWidget* outer = nullptr;
    GtkWidget* inner = nullptr;
    GtkWidget* container = nullptr;
    DialogRect rect;
    bool visible = true;
    // The chosen tab of a tab control; a combo box keeps its choice in the widget.
    int selection = -1;
    std::vector<std::string> items;
    std::vector<GtkTreeViewColumn*> columns;
    // Null until the first SetRowCount, which also marks the point where columns are fixed.
    GtkListStore* store = nullptr;
  };

  Control* Find(int id)
  {
    auto it = m_Controls.find(id);
    return it == m_Controls.end() ? nullptr : &it->second;
  }
  const Control* Find(int id) const
  {
    auto it = m_Controls.find(id);
    return it == m_Controls.end() ? nullptr : &it->second;
  }

  void Show()
  {
    gtk_widget_show_all(m_Window);
    // Hidden panels stay hidden whatever show_all did.
    for (auto& entry : m_Controls)
      gtk_widget_set_visible(entry.second.outer, entry.second.visible);
    // Has to follow show_all, since only a shown window can be raised.
    if (m_Present)
      gtk_window_present(GTK_WINDOW(m_Window));
  }

  // Every event passes through here. Without a handler, before showing, after a modal run or
  // during destruction, it is dropped.
  void Send(const DialogEvent& event)
  {
    if (m_Handler != nullptr)
      m_Handler->OnDialogEvent(event);
  }

  static int ControlId(gpointer widget)
  {
    // A widget without the id gives 0.
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "dialog-control-id"));
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self)
  {
    DialogEvent event;
    event.kind = kDialogEventClose;
    static_cast<GtkDialogWindowImpl*>(self)->Send(event);
    return TRUE;   // the owner decides; the window stays until it is destroyed
  }

  static gboolean OnTick(gpointer self)
  {
    DialogEvent event;
    event.kind = kDialogEventTick;
    static_cast<GtkDialogWindowImpl*>(self)->Send(event);
    return G_SOURCE_CONTINUE;
  }

  // Works in two ways. In a modal dialog Escape becomes a close event and other keys go on to the
  // focused control. In a modeless one every key is kept from the controls, and those with a
  // virtual-key number are sent as down or up events.
  static gboolean OnKey(GtkWidget*, GdkEventKey* key, gpointer self)
  {
    GtkDialogWindowImpl* dialog = static_cast<GtkDialogWindowImpl*>(self);
    DialogEvent event;
    if (dialog->m_Modal)
    {
      // A modal dialog's keys work its controls; Escape leaves it.
      if (key->type == GDK_KEY_PRESS && key->keyval == GDK_KEY_Escape)
      {
        event.kind = kDialogEventClose;
        dialog->Send(event);
        return TRUE;
      }
      return FALSE;
    }
    event.kind = key->type == GDK_KEY_PRESS ? kDialogEventKeyDown : kDialogEventKeyUp;
    event.virtualKey = KeyvalToVirtualKey(key->keyval);
    if (event.virtualKey != 0)
      dialog->Send(event);
    // Also returned for keys without a number, so that no key works a control in a modeless
    // dialog.
    return TRUE;
  }

  // Only modeless dialogs report the mouse. GDK adds separate double and triple click events to
  // the plain presses; they are passed over so that each press counts once.
  static gboolean OnButton(GtkWidget*, GdkEventButton* button, gpointer self)
  {
    GtkDialogWindowImpl* dialog = static_cast<GtkDialogWindowImpl*>(self);
    if (dialog->m_Modal || (button->type != GDK_BUTTON_PRESS && button->type != GDK_BUTTON_RELEASE))
      return FALSE;
    DialogEvent event;
    // The event numbers buttons from 0 as left, right, middle; further ones are moved down by one,
    // so X button 8 becomes 7.
    event.kind = button->type == GDK_BUTTON_PRESS ? kDialogEventMouseDown : kDialogEventMouseUp;
    // X numbers the middle button 2 and the right one 3.
    event.button = button->button == 1 ? 0 : button->button == 3 ? 1 : button->button == 2 ? 2 : int(button->button) - 1;
    dialog->Send(event);
    return TRUE;
  }

  static void OnClicked(GtkButton* button, gpointer self)
  {
    DialogEvent event;
    event.kind = kDialogEventCommand;
    event.control = ControlId(button);
    static_cast<GtkDialogWindowImpl*>(self)->Send(event);
  }

  // GTK emits this for switches made by the user and by code alike; m_ChangingTabs tells them
  // apart. The selection is stored before sending, so the handler already reads the new tab from
  // GetSelectedTab.
  static void OnSwitchPage(GtkNotebook* notebook, GtkWidget*, guint page, gpointer self)
  {
    GtkDialogWindowImpl* dialog = static_cast<GtkDialogWindowImpl*>(self);
    int id = ControlId(notebook);
    Control* control = dialog->Find(id);
    if (control == nullptr || dialog->m_ChangingTabs)
      return;
    control->selection = int(page);
    DialogEvent event;
    event.kind = kDialogEventTabChanged;
    event.control = id;
    event.index = int(page);
    dialog->Send(event);
  }

  // Reached by a double click and also by activating a row from the keyboard.
  static void OnRowActivated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column, gpointer self)
  {
    GtkDialogWindowImpl* dialog = static_cast<GtkDialogWindowImpl*>(self);
    int id = ControlId(view);
    Control* control = dialog->Find(id);
    if (control == nullptr)
      return;
    DialogEvent event;
    event.kind = kDialogEventListDoubleClick;
    event.control = id;
    // The list is flat, so the first index of the path is the row.
    gint* indices = gtk_tree_path_get_indices(path);
    event.row = indices != nullptr ? indices[0] : 0;
    event.column = 0;
    // GTK names the column by pointer, so its number is searched for; without a match it stays 0.
    for (size_t i = 0; i < control->columns.size(); ++i)
      if (control->columns[i] == column)
        event.column = int(i);
    dialog->Send(event);
  }

  GtkWidget* m_Window = nullptr;
  GtkWidget* m_Root = nullptr;
  std::map<int, Control> m_Controls;
  // Not owned. RunModal clears it when it returns; ShowModeless leaves it set.
  DialogEventHandler* m_Handler = nullptr;
  bool m_Modal = false;
  bool m_Ended = false;
  bool m_Present = false;
  bool m_ChangingTabs = false;
  int m_Result = 0;
};

std::unique_ptr<DialogWindow> GtkToolkitImpl::CreateDialog(const std::string& title, int width, int height,
                                                           DialogWindow* owner)
{
  // The owner, when given, must be a dialog made by this toolkit, because the cast is not checked.
  return std::make_unique<GtkDialogWindowImpl>(title, width, height, static_cast<GtkDialogWindowImpl*>(owner));
}

// Ends the wait in PumpEvents. Returning G_SOURCE_REMOVE makes GLib drop the timer by itself.
gboolean WakeUp(gpointer fired)
{
  *static_cast<bool*>(fired) = true;
  return G_SOURCE_REMOVE;
}

// Handles everything that is waiting. Only if there was nothing, and waitMs is above 0, does it
// sleep for up to that time and then handle what came in.
void GtkToolkitImpl::PumpEvents(int waitMs)
{
  bool handled = false;
  while (gtk_events_pending())
  {
    gtk_main_iteration_do(FALSE);
    handled = true;
  }
  if (handled || waitMs <= 0)
    return;
  // Sleeps in the main context until an event or the timeout.
  bool fired = false;
  // The timer writes to a local variable, so it must not outlive this call. If an event ended the
  // sleep first it is removed below; once it has fired it is already gone and must not be removed
  // again.
  guint timer = g_timeout_add(guint(waitMs), WakeUp, &fired);
  gtk_main_iteration_do(TRUE);
  if (!fired)
    g_source_remove(timer);
  while (gtk_events_pending())
    gtk_main_iteration_do(FALSE);
}
}

std::unique_ptr<DialogToolkit> CreateGtkDialogToolkit(std::string& error)
{
  // The process keeps the C locale: GTK would switch it to the user's, and engine code
  // reads and writes numbers with '.' as the decimal point.
  gtk_disable_setlocale();
  // Unlike gtk_init, this returns on failure instead of ending the process, so the caller can go
  // on without GTK.
  if (!gtk_init_check(nullptr, nullptr))
  {
    error = "GTK could not open the display";
    return nullptr;
  }
  return std::make_unique<GtkToolkitImpl>();
}

// The dialog must be one of this toolkit's, as the cast is not checked.
bool SaveGtkDialogScreenshot(DialogWindow& dialog, const std::string& path)
{
  GtkWidget* widget = static_cast<GtkDialogWindowImpl&>(dialog).GetWindowWidget();
  // Null until the widget has been realized, which happens when it is first shown. After a modal
  // run the window exists but is hidden, so visibility is tested as well.
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr || !gtk_widget_get_visible(widget))
    return false;
  GdkPixbuf* picture =
      gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
  if (picture == nullptr)
    return false;
  bool saved = gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr) != FALSE;
  g_object_unref(picture);
  return saved;
}

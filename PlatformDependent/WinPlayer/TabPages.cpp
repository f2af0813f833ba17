/*
 * Lays out the pages of a tab control and keeps at most one of them visible. Create adds a tab and
 * a hidden panel per template and shows the initial one; OnNotify then swaps panels as the
 * selection changes. The dialog is only borrowed, so Destroy, which still calls into it, must run
 * while it exists.
 */
#include "PlatformDependent/WinPlayer/TabPages.h"

DialogRect ComputeTabDisplayArea(const DialogRect& tabControl, const DialogRect& firstTab, int style)
{
  DialogRect area = tabControl;
  const bool bottom = (style & kTabsBottom) != 0;
  const bool vertical = (style & kTabsVertical) != 0;
  if (!vertical)
  {
    // A 400x300 control at (10, 10) with a 60x20 first tab on top gives an area at (14, 36) of
    // 388x264.
    area.x += 4;
    area.y += bottom ? 6 : firstTab.height + 6;
    area.height -= firstTab.height + 16;
    area.width -= 12;
  }
  else
  {
    // Here the bottom flag means tabs on the right: the strip lies beyond the area, so x moves by
    // the 4 pixel frame alone.
    area.x += bottom ? 4 : firstTab.width + 4;
    area.y += 6;
    area.height -= 12;
    area.width -= firstTab.width + 12;
  }
  return area;
}

DialogRect PlaceTabPage(const DialogRect& area, int pageWidth, int pageHeight)
{
  DialogRect page;
  page.x = area.x + (pageWidth < area.width ? (area.width - pageWidth) / 2 : 0);
  page.y = area.y + (pageHeight < area.height ? (area.height - pageHeight) / 2 : 0);
  page.width = pageWidth;
  page.height = pageHeight;
  return page;
}

void TabPages::Create(DialogWindow& dialog, int tabControl, const char* const* titles,
                      const TabPageTemplate* templates, int initialIndex, int style)
{
  m_Dialog = &dialog;
  m_TabControl = tabControl;
  m_PageCount = 0;
  m_CurrentIndex = -1;
  m_CurrentPage = 0;
  const int capacity = int(sizeof(m_Pages) / sizeof(m_Pages[0]));
  // Stops at the zero panel id or at the eighth page, whichever comes first; later templates get
  // no tab.
  while (templates != nullptr && templates[m_PageCount].panelId != 0 && m_PageCount < capacity)
    ++m_PageCount;

  for (int i = 0; i < m_PageCount; ++i)
  {
    const TabPageTemplate& page = templates[i];
    dialog.AddTab(tabControl, titles[i]);
    // Placed once the first tab exists: its size gives the strip's.
    DialogRect area = ComputeTabDisplayArea(dialog.GetRect(tabControl), dialog.GetTabItemRect(tabControl, 0), style);
    DialogRect rect = PlaceTabPage(area, page.width, page.height);
    dialog.AddControl(page.panelId, kDialogPanel, 0, rect, std::string());
    // All pages share the same area, so each stays hidden until its tab is selected.
    dialog.SetVisible(page.panelId, false);
    if (page.build != nullptr)
      page.build(dialog, page.panelId);
    m_Pages[i] = page.panelId;
  }
  // No pages, or an index outside them: nothing is selected or shown.
  if (initialIndex < 0 || initialIndex >= m_PageCount)
    return;
  dialog.SelectTab(tabControl, initialIndex);
  dialog.SetVisible(m_Pages[initialIndex], true);
  m_CurrentIndex = initialIndex;
  m_CurrentPage = m_Pages[initialIndex];
}

int TabPages::OnNotify(const DialogEvent& event)
{
  if (m_Dialog == nullptr || event.kind != kDialogEventTabChanged || event.control != m_TabControl)
    return 0;
  int index = m_Dialog->GetSelectedTab(m_TabControl);
  if (index < 0 || index >= m_PageCount)
    return 0;
  // Hiding comes before showing, so an event for the tab already selected still leaves its page
  // visible.
  if (m_CurrentPage != 0)
    m_Dialog->SetVisible(m_CurrentPage, false);
  m_Dialog->SetVisible(m_Pages[index], true);
  m_CurrentIndex = index;
  m_CurrentPage = m_Pages[index];
  return 1;
}

int TabPages::GetPage(int index) const
{
  return index >= 0 && index < m_PageCount ? m_Pages[index] : 0;
}

int TabPages::GetPageItem(int index, int controlId) const
{
  if (GetPage(index) == 0 || m_Dialog == nullptr || !m_Dialog->HasControl(controlId))
    return 0;
  return controlId;
}

void TabPages::Destroy()
{
  if (m_Dialog != nullptr)
    for (int i = 0; i < m_PageCount; ++i)
      m_Dialog->SetVisible(m_Pages[i], false);
  // With the count at 0, GetPage gives 0 for every index, so the ids left in m_Pages are out of
  // reach.
  m_PageCount = 0;
  m_CurrentIndex = -1;
  m_CurrentPage = 0;
  m_Dialog = nullptr;
}

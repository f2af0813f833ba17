#pragma once
// Pages of a dialog's tab control: each page is a panel of the dialog built from a
// template, placed inside the tab control's display area and shown while its tab is
// selected. The owner dialog hands its tab events to OnNotify and calls Destroy
// before it ends. Main thread only.

#include "Platform/Dialog/DialogToolkit.h"

enum TabControlStyle
{
  kTabsTop = 0,
  kTabsBottom = 1,
  kTabsVertical = 2   // tabs on the left; with kTabsBottom on the right
};

// The area pages go in: the tab control's rectangle (in its parent) less the tab
// strip and the frame, given the first tab's rectangle.
DialogRect ComputeTabDisplayArea(const DialogRect& tabControl, const DialogRect& firstTab, int style);
// A page keeps its size; one smaller than the area is centred in it (integer halves),
// a larger one starts at the area's top-left corner.
DialogRect PlaceTabPage(const DialogRect& area, int pageWidth, int pageHeight);

struct TabPageTemplate
{
  int panelId;    // 0 ends a template list
  int width;      // the page's size in pixels
  int height;
  // Adds the page's controls to its panel.
  void (*build)(DialogWindow& dialog, int panelId);
};

class TabPages
{
public:
  TabPages() = default;
  TabPages(const TabPages&) = delete;
  TabPages& operator=(const TabPages&) = delete;

  // titles has one entry per template; templates ends with a zero panel id. An initial
  // index outside the pages shows none of them.
  void Create(DialogWindow& dialog, int tabControl, const char* const* titles, const TabPageTemplate* templates,
              int initialIndex, int style = kTabsTop);
  // 1 when the event was a selection change of this tab control and was handled, else 0.
  int OnNotify(const DialogEvent& event);
  // The page's panel id, 0 when there is no such page.
  int GetPage(int index) const;
  // The control of that page, 0 when the page or the control is missing.
  int GetPageItem(int index, int controlId) const;
  // Hides the pages and forgets them.
  void Destroy();

  int GetPageCount() const { return m_PageCount; }
  int GetCurrentIndex() const { return m_CurrentIndex; }
  int GetCurrentPage() const { return m_CurrentPage; }

private:
  DialogWindow* m_Dialog = nullptr;
  int m_TabControl = 0;
  int m_CurrentPage = 0;
  int m_CurrentIndex = -1;
  int m_Pages[8] = {};
  int m_PageCount = 0;
};

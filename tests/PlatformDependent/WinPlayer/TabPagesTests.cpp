/*
 * Checks the geometry of tab pages as plain calculations, then a whole set of pages on a headless
 * dialog. Create builds a panel per template and shows the selected one, OnNotify switches panels
 * when the tab control reports a change, and Destroy hides them again.
 */
#include "Platform/Dialog/HeadlessDialogToolkit.h"
#include "PlatformDependent/WinPlayer/TabPages.h"

#include <gtest/gtest.h>

namespace
{
struct AreaCase
{
  int style;
  DialogRect expected;
};

TEST(TabPages, DisplayAreaPerTabPlacement)
{
  const DialogRect control{10, 20, 300, 200};
  const DialogRect firstTab{2, 2, 60, 24};
  // With tabs on top, the tab height 24 and the margins give y 50 and a size of 288 x 160.
  // Vertical tabs take their width 60 from the width instead, giving 228 x 188. Adding kTabsBottom
  // keeps the size and only moves the origin back to 14, 26.
  const AreaCase cases[] = {
      {kTabsTop, {14, 20 + 24 + 6, 288, 200 - 24 - 16}},
      {kTabsBottom, {14, 26, 288, 200 - 24 - 16}},
      {kTabsVertical, {10 + 60 + 4, 26, 300 - 60 - 12, 188}},
      {kTabsVertical | kTabsBottom, {14, 26, 300 - 60 - 12, 188}},
  };
  for (const AreaCase& c : cases)
  {
    DialogRect area = ComputeTabDisplayArea(control, firstTab, c.style);
    EXPECT_EQ(c.expected.x, area.x) << c.style;
    EXPECT_EQ(c.expected.y, area.y) << c.style;
    EXPECT_EQ(c.expected.width, area.width) << c.style;
    EXPECT_EQ(c.expected.height, area.height) << c.style;
  }
}

// The spare room is 101 - 50 = 51 across and 51 - 20 = 31 down, so the halves are 25 and 15. A
// page larger than the area keeps its full size and gets no negative offset.
TEST(TabPages, ASmallerPageIsCentredAndALargerOneStartsAtTheCorner)
{
  const DialogRect area{10, 20, 101, 51};
  DialogRect small = PlaceTabPage(area, 50, 20);
  EXPECT_EQ(10 + 25, small.x);   // integer halves of the spare room
  EXPECT_EQ(20 + 15, small.y);
  EXPECT_EQ(50, small.width);
  DialogRect large = PlaceTabPage(area, 200, 80);
  EXPECT_EQ(10, large.x);
  EXPECT_EQ(20, large.y);
  EXPECT_EQ(200, large.width);
  EXPECT_EQ(80, large.height);
}

int g_Built = 0;
// The label's id is the panel's plus one, which gives 101 and 201, so each page has an item that
// GetPageItem can be asked for.
void CountBuild(DialogWindow& dialog, int panel)
{
  ++g_Built;
  dialog.AddControl(panel + 1, kDialogLabel, panel, {0, 0, 10, 10}, "on the page");
}

TEST(TabPages, PagesFollowTheSelectedTab)
{
  HeadlessDialogToolkit toolkit;
  std::unique_ptr<DialogWindow> dialog = toolkit.CreateDialog("d", 400, 300, nullptr);
  dialog->AddControl(5, kDialogTabControl, 0, {0, 0, 300, 200}, "");
  const char* titles[] = {"One", "Two"};
  // Each entry holds the panel id, width, height and builder. The zero entry ends the array, so
  // two pages are built and two titles are enough.
  const TabPageTemplate templates[] = {{100, 50, 50, CountBuild}, {200, 400, 400, CountBuild}, {0, 0, 0, nullptr}};
  g_Built = 0;
  TabPages pages;
  pages.Create(*dialog, 5, titles, templates, 1);
  EXPECT_EQ(2, g_Built);
  EXPECT_EQ(2, dialog->GetTabCount(5));
  EXPECT_EQ(1, dialog->GetSelectedTab(5));
  EXPECT_FALSE(dialog->IsVisible(100));
  EXPECT_TRUE(dialog->IsVisible(200));
  EXPECT_EQ(201, pages.GetPageItem(1, 201));
  // Index 2 is past the last page and gives 0 rather than an item.
  EXPECT_EQ(0, pages.GetPageItem(2, 201));
  // The headless first tab is 20 high: the area starts at 4, 26.
  EXPECT_EQ(4 + (288 - 50) / 2, dialog->GetRect(100).x);
  EXPECT_EQ(4, dialog->GetRect(200).x) << "a larger page starts at the corner";

  DialogEvent other;
  other.kind = kDialogEventCommand;
  EXPECT_EQ(0, pages.OnNotify(other));
  // The control moves first and the event follows, so the tab is already selected when OnNotify
  // switches the pages.
  dialog->SelectTab(5, 0);
  DialogEvent change;
  change.kind = kDialogEventTabChanged;
  change.control = 5;
  EXPECT_EQ(1, pages.OnNotify(change));
  EXPECT_TRUE(dialog->IsVisible(100));
  EXPECT_FALSE(dialog->IsVisible(200));
  EXPECT_EQ(0, pages.GetCurrentIndex());
  pages.Destroy();
  EXPECT_FALSE(dialog->IsVisible(100));
  EXPECT_EQ(0, pages.GetPage(0));
}

// An array holding only the end entry is valid, and the titles may then be null. The requested
// index 0 becomes -1, and a tab change is left unhandled because there is no page to show.
TEST(TabPages, NoTemplatesMakeNoPagesAndSelectNothing)
{
  HeadlessDialogToolkit toolkit;
  std::unique_ptr<DialogWindow> dialog = toolkit.CreateDialog("d", 400, 300, nullptr);
  dialog->AddControl(5, kDialogTabControl, 0, {0, 0, 300, 200}, "");
  const TabPageTemplate none[] = {{0, 0, 0, nullptr}};
  TabPages pages;
  pages.Create(*dialog, 5, nullptr, none, 0);
  EXPECT_EQ(0, pages.GetPageCount());
  EXPECT_EQ(-1, pages.GetCurrentIndex());
  EXPECT_EQ(-1, dialog->GetSelectedTab(5));
  DialogEvent change;
  change.kind = kDialogEventTabChanged;
  change.control = 5;
  EXPECT_EQ(0, pages.OnNotify(change));
}
}

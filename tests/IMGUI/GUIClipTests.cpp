// Nested GUI areas: cutting at the parent, event coordinates in the innermost area,
// balance errors, the clip texture matrix and control ids from hints.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/IMGUI/GUIClip.h"
#include "tests/Support/LogCapture.h"

namespace
{
InputEvent At(float x, float y, int type = InputEvent::kMouseDown)
{
  InputEvent e;
  e.type = type;
  e.mousePosition = Vector2f(x, y);
  return e;
}

TEST(GUIClip, ChildCutAtTheParentKeepsItsContentInPlace)
{
  GUIClipState clip;
  InputEvent e = At(120, 120);
  clip.Begin(e, e.type);
  clip.Push(e, e.type, Rectf(100, 100, 200, 100), Vector2f(0, 0), Vector2f(0, 0), false);
  // The child would span x from 80 to 130. The parent begins at 100, so 20 are cut off, the width
  // falls to 30 and the cut goes into the scroll offset as -20.
  clip.Push(e, e.type, Rectf(-20, 10, 50, 30), Vector2f(0, 0), Vector2f(0, 0), false);
  const GUIClipEntry& child = clip.GetStack().back();
  EXPECT_EQ(child.absoluteRect, Rectf(100, 110, 30, 30));
  EXPECT_EQ(child.scrollOffset.x, -20);
  // A local point keeps its screen place: local (20, 0) was at 100 + (-20) + 20.
  EXPECT_EQ(clip.UnclipPoint(Vector2f(20, 0)).x, 100);
  EXPECT_EQ(e.mousePosition.x, 40);   // 120 seen from the uncut child's origin at 80
  EXPECT_EQ(e.mousePosition.y, 10);
  EXPECT_TRUE(clip.GetEnabled());
}

TEST(GUIClip, ChildWhollyOutsideItsParentHasNoSize)
{
  GUIClipState clip;
  InputEvent e = At(0, 0);
  clip.Begin(e, e.type);
  clip.Push(e, e.type, Rectf(100, 100, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
  // The child would start at (180, 300), past the parent's far corner at (150, 150). The cut must
  // stop at size 0 and not turn negative, and an area without size disables the clip.
  clip.Push(e, e.type, Rectf(80, 200, 40, 40), Vector2f(0, 0), Vector2f(0, 0), false);
  const Rectf& r = clip.GetStack().back().absoluteRect;
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
  EXPECT_FALSE(clip.GetEnabled());
}

TEST(GUIClip, DeltaIsLocalExceptForTheWheel)
{
  GUIClipState clip;
  Matrix4x4f scale;
  scale.MakeScale(Vector3f(2, 2, 1));
  // A drag delta is a distance on screen and shrinks with the matrix, while a wheel delta is an
  // amount of scrolling and must pass through unchanged. The mouse position is converted for both
  // types.
  for (int type : {int(InputEvent::kMouseDrag), int(InputEvent::kScrollWheel)})
  {
    InputEvent e = At(100, 100, type);
    e.delta = Vector2f(10, 4);
    clip.Begin(e, type);
    clip.SetMatrix(e, type, scale);
    if (type == InputEvent::kScrollWheel)
      EXPECT_EQ(e.delta.x, 10);
    else
      EXPECT_EQ(e.delta.x, 5);   // a 10 pixel move is 5 local units at scale 2
    EXPECT_EQ(e.mousePosition.x, 50);
  }
}

TEST(GUIClip, UnbalancedUseIsReportedAndLeavesTheStackUsable)
{
  GUIClipState clip;
  InputEvent e = At(0, 0);
  {
    LogCapture log;
    clip.Push(e, e.type, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(log.Count("GUIClip pushing empty stack not allowed."), 1u);
    EXPECT_TRUE(clip.GetStack().empty());
  }
  clip.Begin(e, e.type);
  {
    LogCapture log;
    // Begin puts one base entry on the stack. Pop must not take it, because it belongs to End.
    clip.Pop(e, e.type);
    EXPECT_EQ(log.Count("Invalid GUIClip stack popping"), 1u);
    EXPECT_EQ(clip.GetStack().size(), 1u);
  }
  clip.Push(e, e.type, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
  clip.Push(e, e.type, Rectf(0, 0, 5, 5), Vector2f(0, 0), Vector2f(0, 0), false);
  {
    LogCapture log;
    // The stack holds three entries here. Each End removes one: the kUsed event does so without
    // complaint, the repaint reports the entry left over, the next End takes the base, and the
    // last finds the stack empty.
    clip.End(InputEvent::kUsed);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(clip.GetStack().size(), 2u);
    clip.End(InputEvent::kRepaint);
    EXPECT_EQ(log.Count("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced (type:7)"), 1u);
    EXPECT_EQ(clip.GetStack().size(), 1u);
  }
  {
    LogCapture log;
    clip.End(InputEvent::kRepaint);
    EXPECT_EQ(log.Text(), "");
    clip.End(InputEvent::kKeyDown);
    EXPECT_EQ(log.Count("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced (type:4)"), 1u);
  }
}

TEST(GUIClip, SingularMatrixIsRefused)
{
  GUIClipState clip;
  InputEvent e = At(0, 0);
  clip.Begin(e, e.type);
  Matrix4x4f flat;
  // Scale 0 on z makes the determinant 0. Such a matrix cannot bring the mouse position back into
  // local space, so the previous one, here the identity, stays in place.
  flat.MakeScale(Vector3f(1, 1, 0));
  LogCapture log;
  clip.SetMatrix(e, e.type, flat);
  EXPECT_EQ(log.Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?"), 1u);
  EXPECT_TRUE(clip.GetMatrix().IsIdentity());
}

TEST(GUIClip, RectsUseTheAreaScrollToUnclipAndTheGlobalScrollToClip)
{
  GUIClipState clip;
  InputEvent e = At(0, 0);
  clip.Begin(e, e.type);
  clip.Push(e, e.type, Rectf(10, 10, 100, 100), Vector2f(-5, 0), Vector2f(0, 0), false);
  clip.Push(e, e.type, Rectf(0, 0, 50, 50), Vector2f(-3, 0), Vector2f(0, 0), false);
  // The inner rect was cut by 5 at the parent: its scroll is -8, the global one -13.
  EXPECT_EQ(clip.UnclipRect(Rectf(0, 0, 1, 1)).x, 2);
  EXPECT_EQ(clip.ClipRect(Rectf(0, 0, 1, 1)).x, 3);
  EXPECT_EQ(clip.GetVisibleRect(), Rectf(8, 0, 45, 50));   // cut by 5 on the left
}

TEST(GUIClip, ClipTextureMatrixMapsTheRectOntoTheOpaqueInside)
{
  Matrix4x4f m = MakeGUIClipTextureMatrix(Rectf(10, 20, 100, 50));
  // The corners are the rect's minimum and its maximum, (10 + 100, 20 + 50). They must land one
  // sixteenth inside the texture's edges, so on x a width of 100 covers 14/16.
  Vector3f low = m.MultiplyPoint3(Vector3f(10, 20, 0)), high = m.MultiplyPoint3(Vector3f(110, 70, 0));
  EXPECT_FLOAT_EQ(low.x, 1.0f / 16);
  EXPECT_FLOAT_EQ(low.y, 1.0f / 16);
  EXPECT_FLOAT_EQ(high.x, 15.0f / 16);
  EXPECT_FLOAT_EQ(high.y, 15.0f / 16);
  // A rect of zero width divides by zero and yields an infinite scale instead of an error, so
  // callers have to expect that.
  EXPECT_TRUE(std::isinf(MakeGUIClipTextureMatrix(Rectf(0, 0, 0, 5))(0, 0)));
}

TEST(IDList, SameHintsAfterAResetGiveTheSameIdsAndANewHintTakesTheNext)
{
  IDList list;
  int a = list.CalculateNextFromHintList(7), b = list.CalculateNextFromHintList(8);
  list.ResetIdx();
  EXPECT_EQ(list.CalculateNextFromHintList(7), a);
  int fresh = list.CalculateNextFromHintList(99);
  EXPECT_EQ(fresh, GetGUIState().nextControlID - 1);
  // The list is now 7, 8, 99. The unknown hint was added at the end and the index moved past it,
  // skipping 8. The older entries survive, so 7 and 8 find their ids again after the next reset.
  EXPECT_EQ(list.GetIndex(), 3);
  list.ResetIdx();
  EXPECT_EQ(list.CalculateNextFromHintList(7), a);
  EXPECT_EQ(list.CalculateNextFromHintList(8), b);
  list.ResetIdx();
  // The index stops on b's own entry, position 1, and not behind it.
  list.SkipToControlID(b);
  EXPECT_EQ(list.GetIndex(), 1);
}
}

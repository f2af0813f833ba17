// What the GUI manager keeps of the input events handed to it, and the frame step that
// takes them.
#include <gtest/gtest.h>
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/Utilities/TimerStart.h"

namespace
{
InputEvent Event(int type, int button = 0)
{
  InputEvent e;
  e.type = type;
  e.button = button;
  return e;
}

TEST(GUIManagerQueue, MovesAreCurrentOnlyIgnoredAreDroppedButtonsAreTracked)
{
  GUIManager gui;
  gui.QueueInputEvent(Event(InputEvent::kMouseMove));
  // An ignored event does not become the current one either: the move before it is still current
  // below.
  gui.QueueInputEvent(Event(InputEvent::kIgnore));
  EXPECT_TRUE(gui.GetQueuedEvents().empty());
  EXPECT_EQ(gui.GetCurrentEvent().type, InputEvent::kMouseMove);

  gui.QueueInputEvent(Event(InputEvent::kMouseDown, 1));
  gui.QueueInputEvent(Event(InputEvent::kMouseDown, 0));
  // One bit per button: button 1 gives 2 and button 0 gives 1, together 3. Releasing button 1
  // leaves 1.
  EXPECT_EQ(gui.GetPressedButtons(), 3);
  gui.QueueInputEvent(Event(InputEvent::kMouseUp, 1));
  EXPECT_EQ(gui.GetPressedButtons(), 1);
  gui.QueueInputEvent(Event(InputEvent::kKeyDown));
  // Two presses, one release and the key down; the move and the ignored event do not count.
  ASSERT_EQ(gui.GetQueuedEvents().size(), 4u);
  EXPECT_EQ(gui.GetCurrentEvent().type, InputEvent::kKeyDown);
  EXPECT_GT(gui.GetLastInputTime(), 0.0);
}

TEST(GUIManagerQueue, OnlyPressesAndClickReleasesMoveTheLastInputTime)
{
  GUIManager gui;
  gui.StampInputTime();
  EXPECT_EQ(gui.GetLastInputTime(), 0.0);   // a stamp with no press since changes nothing
  gui.QueueInputEvent(Event(InputEvent::kKeyDown));
  gui.StampInputTime();
  double pressed = gui.GetLastInputTime();
  EXPECT_GT(pressed, 0.0);
  // Waits until the clock has passed the recorded time. Otherwise a stamp taken for the move or
  // the key up could equal pressed and go unnoticed, and the final check could fail on a coarse
  // clock.
  while (GetSecondsSinceTimerStart() <= pressed)
  {
  }
  gui.QueueInputEvent(Event(InputEvent::kMouseMove));
  gui.QueueInputEvent(Event(InputEvent::kKeyUp));
  gui.StampInputTime();
  EXPECT_EQ(gui.GetLastInputTime(), pressed);
  gui.QueueInputEvent(Event(InputEvent::kMouseUp));
  EXPECT_GT(gui.GetLastInputTime(), pressed);   // asked for before any stamp
}

TEST(GUIManagerQueue, TheFrameStepTakesTheQueueWhileTheManagerExists)
{
  // Starting and cleaning up the manager changes the global hook table, so a copy is put back at
  // the end. The checks in between are EXPECTs, which let the test reach that line even when one
  // fails.
  PlayerLoopHooks saved = GetPlayerLoopHooks();
  InitGUIManager();
  GetGUIManagerPtr()->QueueInputEvent(Event(InputEvent::kKeyDown));
  // No behaviour is registered here, and the step must still empty the queue.
  RunPlayerLoopStep(kStepGUIDispatchQueuedEvents);
  EXPECT_TRUE(GetGUIManagerPtr()->GetQueuedEvents().empty());
  // A level load empties the text layout cache through the hook the start-up installs.
  EXPECT_EQ(GetLevelLoadHooks().clearTextMeshCache, &TextMeshGenerator2::ClearCache);
  CleanupGUIManager();
  EXPECT_EQ(GetGUIManagerPtr(), nullptr);
  // Cleanup takes the hooks out again, so a later frame step cannot call into a manager that is
  // gone.
  EXPECT_EQ(GetPlayerLoopHooks().steps[kStepGUIDispatchQueuedEvents], nullptr);
  EXPECT_EQ(GetLevelLoadHooks().clearTextMeshCache, nullptr);
  GetPlayerLoopHooks() = saved;
}
}

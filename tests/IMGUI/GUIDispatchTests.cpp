// The order in which the GUI manager hands events to the GUI behaviours and the
// in-game windows, against a host that records every call.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "Runtime/IMGUI/GUIManager.h"

namespace
{
// Scripted answers for one behaviour id. RecordingHost reads these fields whenever the manager
// calls it, so a test can change them between events.
struct FakeBehaviour
{
  int depth = 0;
  bool layout = true;
  bool usesInput = false;       // uses every input event it sees
  bool takesKeyboard = false;   // claims keyboard control in its Layout call
};

// Records "id:type" per OnGUI call ("W" marks the windows' slot inside a call),
// "windows:type" for the windows' own pass and the managed library calls.
class RecordingHost : public GUIDispatchHost
{
public:
  // Layout calls report their depth back through this pointer, so it must be set before the first
  // event is sent.
  GUIManager* gui = nullptr;
  std::map<int, FakeBehaviour> behaviours;
  std::set<int> dead;
  std::vector<std::string> calls;
  int dialog = 0;
  bool locked = false;
  bool windowsUse = false;
  // One entry per ProcessGUIEvent call and none for DoWindows, so its indices do not match those
  // of calls. Send and Repaint leave it alone, so a test that needs a fresh list clears it itself.
  std::vector<Vector2f> positions;
  // Runs after the call is recorded and before its result is returned, so a test can queue events
  // or remove scripts in the middle of a walk.
  std::function<void(int, InputEvent&)> onCall;

  int GetAuthorizationDialog() override { return dialog; }
  bool IsCursorLocked() override { return locked; }
  bool IsAlive(int id) override { return behaviours.count(id) != 0 && dead.count(id) == 0; }
  // Looking up an unknown id here adds a default entry, after which IsAlive answers true for it.
  bool UsesGUILayout(int id) override { return behaviours[id].layout; }
  bool ProcessGUIEvent(int id, InputEvent& event, bool, bool, bool doWindows, int) override
  {
    const FakeBehaviour& b = behaviours[id];
    calls.push_back(std::to_string(id) + ":" + std::to_string(event.type) + (doWindows ? "W" : ""));
    positions.push_back(event.mousePosition);
    if (event.type == InputEvent::kLayout)
    {
      // The depth is reported only here, so the manager learns it during Layout and can order the
      // input or repaint walk that follows.
      gui->SetDepth(b.depth);
      if (b.takesKeyboard)
        gui->SetHasKeyboardControl(false);
    }
    if (onCall)
      onCall(id, event);
    // Layout and Repaint are never reported as used, so usesInput stops only input walks.
    return b.usesInput && event.type != InputEvent::kLayout && event.type != InputEvent::kRepaint;
  }
  bool DoWindows(const InputEvent& event) override
  {
    calls.push_back("windows:" + std::to_string(event.type));
    return windowsUse && event.type != InputEvent::kLayout && event.type != InputEvent::kRepaint;
  }
  void BeginTabControlSearch() override { calls.push_back("beginTab"); }
  void EndTabControlSearch(int direction) override { calls.push_back("endTab" + std::to_string(direction)); }
  void SetKeyboardControl(int id) override { calls.push_back("keyboardControl" + std::to_string(id)); }
};

class GUIDispatch : public ::testing::Test
{
protected:
  GUIManager gui;
  RecordingHost host;
  void SetUp() override
  {
    host.gui = &gui;
    gui.SetHost(&host);
  }
  void Add(int id, int depth, bool layout = true)
  {
    host.behaviours[id].depth = depth;
    host.behaviours[id].layout = layout;
    gui.AddGUIScript(id);
  }
  // Passes one event through the queue and returns only the calls made while it was sent. The
  // fixed pointer (3, 4) lets a test recognise this event in positions.
  std::vector<std::string> Send(int type, int character = 0, int modifiers = 0)
  {
    host.calls.clear();
    InputEvent e;
    e.type = type;
    e.character = static_cast<char16_t>(character);
    e.modifiers = modifiers;
    e.mousePosition = Vector2f(3, 4);
    gui.QueueInputEvent(e);
    gui.SendQueuedEvents();
    return host.calls;
  }
  std::vector<std::string> Repaint()
  {
    host.calls.clear();
    gui.SendRepaintEvent();
    return host.calls;
  }
  using Calls = std::vector<std::string>;
};

TEST_F(GUIDispatch, DepthsZeroAndFiveWithWindows)
{
  Add(1, 5);
  Add(2, 0);
  // Type 8 is Layout, 4 key down and 7 repaint. Layout runs in the order of adding, and its last
  // call carries the windows' slot. Input then goes front to back: 2 at depth 0, the windows, then
  // 1 at depth 5.
  EXPECT_EQ(Send(InputEvent::kKeyDown), (Calls{"windows:8", "1:8", "2:8W", "2:4", "windows:4", "1:4W"}));
  // Repaint walks the other way, so the front is drawn last: the windows and 1 at depth 5 come
  // before 2 at depth 0. The slot stays with the backmost behaviour.
  EXPECT_EQ(Repaint(), (Calls{"windows:8", "1:8", "2:8W", "windows:7", "1:7W", "2:7"}));
}

TEST_F(GUIDispatch, AllAtMinusOneGetInputBeforeTheWindowsExceptTheBackmost)
{
  Add(1, -1);
  Add(2, -1);
  Add(3, -1);
  Calls input = Send(InputEvent::kKeyDown);
  // The first four calls are the Layout pass (windows, 1, 2, 3). At equal depths the order of
  // adding decides: 3, added last, counts as backmost and takes the windows' slot, and repaint
  // runs 3, 2, 1.
  EXPECT_EQ(Calls(input.begin() + 4, input.end()), (Calls{"1:4", "2:4", "windows:4", "3:4W"}));
  Calls repaint = Repaint();
  EXPECT_EQ(Calls(repaint.begin() + 4, repaint.end()), (Calls{"windows:7", "3:7W", "2:7", "1:7"}));
}

TEST_F(GUIDispatch, BehaviourWithoutLayoutSeesTheIncomingTypeFirstAndNoLayout)
{
  Add(1, 0);
  Add(2, 3, false);
  // 2 gets the mouse up (type 1) before anything else although its depth 3 lies behind 1, and the
  // Layout pass and the walk after it hold only 1.
  EXPECT_EQ(Send(InputEvent::kMouseUp), (Calls{"2:1", "windows:8", "1:8W", "windows:1", "1:1W"}));
}

TEST_F(GUIDispatch, UsedEventStopsTheWalkAndTheTabSearch)
{
  Add(1, 0);
  Add(2, 1);
  host.behaviours[1].usesInput = true;
  // Character 9 opens the tab search. 1 uses the key, so neither 2:4 nor an endTab call follows.
  EXPECT_EQ(Send(InputEvent::kKeyDown, 9), (Calls{"beginTab", "windows:8", "1:8", "2:8W", "1:4"}));
  host.behaviours[1].usesInput = false;
  Calls shiftTab = Send(InputEvent::kKeyDown, 9, InputEvent::kShift);
  EXPECT_EQ(shiftTab.back(), "endTab-1");
  // The direction follows the shift modifier, not the character: 25 without shift ends with 1,
  // where 9 with shift gave -1.
  EXPECT_EQ(Send(InputEvent::kKeyDown, 25).back(), "endTab1");
}

TEST_F(GUIDispatch, WindowsThatUseAnEventStopItBeforeLaterBehaviours)
{
  Add(1, 0);
  Add(2, 4);
  host.windowsUse = true;
  // 1 at depth 0 comes before the windows and leaves the event unused. The windows use it, so 2 at
  // depth 4 gets only its Layout call.
  EXPECT_EQ(Send(InputEvent::kMouseDown), (Calls{"windows:8", "1:8", "2:8W", "1:0", "windows:0"}));
  EXPECT_TRUE(gui.GetMouseUsed());
}

TEST_F(GUIDispatch, UnusedMouseDownClearsKeyboardControlAndMouseUsedAccumulates)
{
  Add(1, 0);
  Calls down = Send(InputEvent::kMouseDown);
  // No one used the press, so the dispatch ends by setting keyboard control to 0.
  EXPECT_EQ(down.back(), "keyboardControl0");
  EXPECT_FALSE(gui.GetMouseUsed());
  host.behaviours[1].usesInput = true;
  Calls used = Send(InputEvent::kMouseDown);
  EXPECT_NE(used.back(), "keyboardControl0");
  EXPECT_TRUE(gui.GetMouseUsed());
  Send(InputEvent::kMouseUp);
  gui.SetMouseUsed(false);   // outside the repaint: no effect
  EXPECT_TRUE(gui.GetMouseUsed());
  Repaint();
  EXPECT_FALSE(gui.GetMouseUsed());
}

TEST_F(GUIDispatch, KeyboardFocusOfADestroyedScriptGoesToTheFrontmost)
{
  Add(1, 3);
  Add(2, 1);
  Add(3, 2);
  gui.SetKeyboardScriptInstanceID(3);
  Repaint();
  EXPECT_EQ(gui.GetKeyboardScriptInstanceID(), 3);
  // 3 stays registered and only IsAlive changes. The focus moves to 2, whose depth 1 is the lowest
  // among those alive.
  host.dead.insert(3);
  Repaint();
  EXPECT_EQ(gui.GetKeyboardScriptInstanceID(), 2);
  gui.SetKeyboardScriptInstanceID(77);   // not among this event's behaviours
  Repaint();
  EXPECT_EQ(gui.GetKeyboardScriptInstanceID(), 2);
}

TEST_F(GUIDispatch, PendingAuthorisationGivesEventsOnlyToItsDialog)
{
  Add(1, 0);
  Add(2, 0, false);
  // 9 is never added to the manager. This line creates its entry in the host, which makes
  // IsAlive(9) true.
  host.behaviours[9].depth = 0;
  host.dialog = 9;
  EXPECT_EQ(Send(InputEvent::kKeyDown), (Calls{"windows:8", "9:8W", "windows:4", "9:4W"}));
  EXPECT_EQ(Repaint(), (Calls{"windows:8", "9:8W", "windows:7", "9:7W"}));
}

TEST_F(GUIDispatch, LockedCursorMovesThePointerOutOfReachAndMovesAreNotQueued)
{
  Add(1, 0);
  InputEvent move;
  move.type = InputEvent::kMouseMove;
  move.mousePosition = Vector2f(40, 50);
  gui.QueueInputEvent(move);
  EXPECT_TRUE(gui.GetQueuedEvents().empty());
  host.positions.clear();
  // The move was not queued, yet its position is kept and the repaint carries it.
  Repaint();
  EXPECT_EQ(host.positions.back().x, 40);
  host.locked = true;
  host.positions.clear();
  Send(InputEvent::kMouseDown);
  // Send asked for (3, 4), but with the cursor locked both the Layout and the mouse down call see
  // x at -10000.
  for (const Vector2f& p : host.positions)
    EXPECT_EQ(p.x, -10000) << p.y;
}

TEST_F(GUIDispatch, EventsQueuedDuringDispatchArriveInTheSameCallAndKeepTheirOwnData)
{
  Add(1, 0);
  bool queued = false;
  host.onCall = [&](int, InputEvent& event) {
    // Each queued key up brings a Layout call of its own. Without the flag each of those would
    // queue 100 more, and the queue would never run dry.
    if (event.type == InputEvent::kLayout && !queued)
    {
      queued = true;
      // Enough to make any contiguous queue move its storage under the running event.
      for (int i = 0; i < 100; ++i)
      {
        InputEvent more;
        more.type = InputEvent::kKeyUp;
        more.mousePosition = Vector2f(float(i), 0);
        gui.QueueInputEvent(more);
      }
    }
  };
  Calls calls = Send(InputEvent::kKeyDown);
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 4), (Calls{"windows:8", "1:8W", "windows:4", "1:4W"}));
  // Index 0 belongs to the Layout call, and the windows' pass adds no position.
  EXPECT_EQ(host.positions[1].x, 3);   // the key down itself, not a key up written over it
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "1:5W"), 100);
  EXPECT_TRUE(gui.GetQueuedEvents().empty());
}

TEST_F(GUIDispatch, ABehaviourThatLeavesDuringTheWalkIsNotCalledAgain)
{
  Add(1, 0, false);
  Add(2, 0, false);
  Add(3, 0);
  host.onCall = [&](int id, InputEvent&) {
    if (id == 1)
      gui.RemoveGUIScript(2);
  };
  // 1 and 2 skip Layout and so come first. 1 removes 2 during its own call, and the walk then
  // passes over 2.
  EXPECT_EQ(Send(InputEvent::kKeyUp), (Calls{"1:5", "windows:8", "3:8W", "windows:5", "3:5W"}));
  EXPECT_EQ(gui.GetGUIScripts(), (std::vector<int>{1, 3}));
}

TEST_F(GUIDispatch, NothingIsCalledWithoutBehaviours)
{
  // Without behaviours even the windows' pass and the reset of keyboard control are left out.
  EXPECT_TRUE(Send(InputEvent::kMouseDown).empty());
  EXPECT_TRUE(Repaint().empty());
  EXPECT_FALSE(gui.GetMouseUsed());
}
}

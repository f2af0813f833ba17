// OnGUI of a script behaviour: Start first, the GUI library's begin and end around
// it, whether the event was used, and the GUI library's own exit.
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/ScriptGUIHost.h"

namespace
{
  // Sets the type and nothing else, so a test built on it must not depend on the mouse position or
  // click count. The click test below makes its own events for that.
  InputEvent MakeEvent(int type)
  {
    InputEvent event;
    event.type = type;
    return event;
  }
  // GUIProbe prints type 7 as Repaint and type 8 as Layout in the traces.
  const int kRepaint = 7, kLayout = 8;
}

class ScriptGUITest : public ScriptBehaviourTest
{
protected:
  // Asks the script side for its current nesting. The -1 for a call that returned nothing cannot
  // be mistaken for the balanced 0 that the tests expect.
  int Depth()
  {
    MonoObject* depth = InvokeStatic("GUIProbe", "Depth", nullptr);
    return depth != nullptr ? *static_cast<int*>(BoxedValueAddress(depth)) : -1;
  }
};

TEST_F(ScriptGUITest, OnGUIRunsBetweenBeginAndEndAndGetsStartFirst)
{
  // Never activated: Start comes from the first OnGUI.
  gameObject = NewGameObject("Inactive");
  gameObject->SetActiveFlagInternal(false);
  MonoBehaviour* behaviour = AddScriptTo(gameObject, "GUIProbe");
  EXPECT_FALSE(behaviour->ProcessGUIEvent(MakeEvent(kLayout), true, true, false, 0));
  // Depth 1 is seen from inside OnGUI and Depth() gives 0 afterwards. Together they show that the
  // begin ran before the handler and the end after it.
  EXPECT_EQ(Take(), "Start OnGUI Layout depth 1 owner True id 1");
  EXPECT_EQ(Depth(), 0);
  // The behaviour keeps its control-ID list; each event counts from the start again.
  EXPECT_FALSE(behaviour->ProcessGUIEvent(MakeEvent(kRepaint), true, true, false, 0));
  // No second Start in the trace: the layout event already ran it.
  EXPECT_EQ(Take(), "OnGUI Repaint depth 1 owner True id 1");
}

TEST_F(ScriptGUITest, AUsedEventIsReportedAsUsed)
{
  // Mode 1 is set once, yet the mouse up after the used mouse down comes back false. The result
  // belongs to a single event and is not carried over.
  MonoBehaviour* behaviour = AddScript("GUIProbe");
  int use = 1;
  CallScript(behaviour, "SetMode", {&use});
  // Empties the trace, so the comparison below holds just what the two events write. Start is
  // still in it, which shows that adding the script did not run Start.
  Take();
  EXPECT_TRUE(behaviour->ProcessGUIEvent(MakeEvent(InputEvent::kMouseDown), true, true, false, 0));
  EXPECT_FALSE(behaviour->ProcessGUIEvent(MakeEvent(InputEvent::kMouseUp), true, true, false, 0));
  EXPECT_EQ(Take(), "Start OnGUI MouseDown depth 1 owner True id 1 OnGUI MouseUp depth 1 owner True id 1");
}

TEST_F(ScriptGUITest, ExitGUIIsSilentAndOtherExceptionsAreLogged)
{
  MonoBehaviour* behaviour = AddScript("GUIProbe");
  LogCapture capture;
  // Mode 2 leaves OnGUI through the GUI library's exit, mode 3 throws an
  // InvalidOperationException. Both must still reach the end call, or the next event would begin
  // one level too deep.
  int exit = 2, fail = 3;
  CallScript(behaviour, "SetMode", {&exit});
  EXPECT_FALSE(behaviour->ProcessGUIEvent(MakeEvent(InputEvent::kMouseDown), true, true, false, 0));
  EXPECT_EQ(capture.Count("Exception"), 0u) << capture.Text();
  EXPECT_EQ(Depth(), 0);
  CallScript(behaviour, "SetMode", {&fail});
  EXPECT_FALSE(behaviour->ProcessGUIEvent(MakeEvent(InputEvent::kMouseDown), true, true, false, 0));
  EXPECT_EQ(capture.Count("InvalidOperationException: broken GUI"), 1u) << capture.Text();
  EXPECT_EQ(Depth(), 0);
}

TEST_F(ScriptGUITest, ScriptsWithoutABoundOnGUIAreNotCalled)
{
  // The capture has to exist before the script is added, because the signature error is logged
  // during the adding and not at the first event.
  LogCapture capture;
  MonoBehaviour* withParameter = AddScript("GUIWithParameter");
  EXPECT_EQ(capture.Count("Script error: OnGUI() can not take parameters."), 1u) << capture.Text();
  EXPECT_FALSE(withParameter->ProcessGUIEvent(MakeEvent(kRepaint), true, true, false, 0));
  EXPECT_FALSE(AddScript("StartOnlyProbe")->ProcessGUIEvent(MakeEvent(kRepaint), true, true, false, 0));
  EXPECT_EQ(Take(), "");
}

TEST_F(ScriptGUITest, TheGUIManagerHandsQueuedEventsAndTheRepaintToOnGUI)
{
  // A copy of global state. It is written back at the end, since later tests would otherwise run
  // with the steps installed here.
  PlayerLoopHooks savedSteps = GetPlayerLoopHooks();
  InitGUIManagerWithScripts();
  MonoBehaviour* behaviour = AddScript("GUIProbe");
  Take();
  GUIManager& gui = *GetGUIManagerPtr();
  // The list holds instance IDs, not pointers, and enabling the behaviour was enough to join it.
  EXPECT_EQ(gui.GetGUIScripts(), std::vector<int>{behaviour->GetInstanceID()});
  gui.QueueInputEvent(MakeEvent(InputEvent::kMouseDown));
  gui.SendQueuedEvents();
  gui.SendRepaintEvent();
  // A layout pass goes before each dispatched event, so one press and one repaint give four OnGUI
  // calls: Layout, MouseDown, Layout, Repaint.
  EXPECT_EQ(Take(), "Start OnGUI Layout depth 1 owner True id 1 OnGUI MouseDown depth 1 owner True id 1 "
                    "OnGUI Layout depth 1 owner True id 1 OnGUI Repaint depth 1 owner True id 1");
  behaviour->SetEnabled(false);
  EXPECT_TRUE(gui.GetGUIScripts().empty());
  CleanupGUIManager();
  GetPlayerLoopHooks() = savedSteps;
}

// A click queued as the window layer queues it (a press, a release, each dispatched
// after a layout pass, a repaint between frames) presses the button once.
TEST_F(ScriptGUITest, AClickThroughTheGUIManagerPressesTheButton)
{
  PlayerLoopHooks savedSteps = GetPlayerLoopHooks();
  InitGUIManagerWithScripts();
  MonoBehaviour* behaviour = AddScript("GUIControlsProbe");
  GUIManager& gui = *GetGUIManagerPtr();
  auto Mouse = [](int type, float x, float y) {
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.clickCount = 1;
    return event;
  };
  gui.SendRepaintEvent();
  gui.QueueInputEvent(Mouse(InputEvent::kMouseDown, 30, 50));
  gui.SendQueuedEvents();
  gui.SendRepaintEvent();
  gui.QueueInputEvent(Mouse(InputEvent::kMouseUp, 30, 50));
  gui.SendQueuedEvents();
  gui.SendRepaintEvent();
  // Copies into a std::string because the converted text is a temporary that ends with the
  // statement.
  auto State = [&] { return std::string(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(CallScript(behaviour, "State"))).c_str()); };
  // The number counts presses: 1 after this click and 2 after the next one.
  EXPECT_EQ(State(), "1 ab");
  // Both in one frame's queue.
  gui.QueueInputEvent(Mouse(InputEvent::kMouseDown, 31, 51));
  // Press and release wait in the queue together. Both must be dispatched in order; keeping just
  // the latest event would lose the click.
  gui.QueueInputEvent(Mouse(InputEvent::kMouseUp, 31, 51));
  gui.SendQueuedEvents();
  gui.SendRepaintEvent();
  EXPECT_EQ(State(), "2 ab");
  CleanupGUIManager();
  GetPlayerLoopHooks() = savedSteps;
}

// The GUI node joins after OnEnable: a behaviour enabled from another's OnEnable draws
// first; one that disables itself there is never listed.
TEST_F(ScriptGUITest, TheGUIListIsJoinedAfterOnEnable)
{
  PlayerLoopHooks savedSteps = GetPlayerLoopHooks();
  InitGUIManagerWithScripts();
  GUIManager& gui = *GetGUIManagerPtr();

  GameObject* pair = NewGameObject("Pair");
  // The object stays inactive while the scripts are added, so nothing wakes before Activate. The
  // first behaviour is also switched off, which leaves the enabler's OnEnable to switch it on.
  pair->SetActiveFlagInternal(false);
  MonoBehaviour* enabled = AddScriptTo(pair, "GUIEnabledProbe");
  enabled->SetEnabled(false);
  MonoBehaviour* enabler = AddScriptTo(pair, "GUIEnablerProbe");
  pair->Activate();
  // The enabler's OnEnable is still running when the other behaviour joins, so the enabler comes
  // second. Joining before OnEnable would reverse the two.
  EXPECT_EQ(gui.GetGUIScripts(), (std::vector<int>{enabled->GetInstanceID(), enabler->GetInstanceID()}));

  AddScriptTo(NewGameObject("Disables"), "GUIDisablesItselfProbe");
  // Still the two from the pair.
  EXPECT_EQ(gui.GetGUIScripts().size(), 2u);
  CleanupGUIManager();
  GetPlayerLoopHooks() = savedSteps;
}

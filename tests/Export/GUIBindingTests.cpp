// The immediate-mode GUI bindings seen from C# (tests/Mono/Scripts/GUIBindingScripts.cs):
// styles against their native records, control-id hints, events held inline, the clip
// stack's end, and OnGUI controls driven by synthetic events.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "Mono/ScriptBehaviourFixture.h"
#include "Input/InputTestSupport.h"
#include "Support/GlobalStateGuard.h"
#include "Runtime/Export/GUISettingsBindings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Mono/ScriptGUIHost.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Mono/GUIScriptLayouts.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Text/Font.h"

namespace
{
// Drives the immediate-mode GUI in two ways: probes that return a text from C#, and synthetic
// InputEvents sent to a behaviour's OnGUI, after which the script's State or Places is read. The
// fixture sets up the clip state, and Make records native objects so that TearDown can delete
// them. Most control tests first install TableFont, whose equal letter widths make positions
// countable by hand. Laid-out controls need a Layout event before the events that use their
// places. Clicks, drags and keys act on state kept between events, so the order of the steps
// within a test matters.
class GUIBindingTest : public ScriptBehaviourTest
{
protected:
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    InitGUIClipState();
  }
  void TearDown() override
  {
    // The default font is a static pointer to a font in made, so it is cleared before that font is
    // deleted; the cached text meshes go next for the same reason.
    GUIStyle::SetDefaultFont(nullptr);
    TextMeshGenerator2::ClearCache();
    CleanupGUIClipState();
    // Repaints make the GUI's materials and clip texture: they go with the test.
    CleanupGUIMaterials();
    CleanupDefaultShader();
    // Deleted in the reverse order of their making, so that an object goes before the earlier ones
    // it may refer to.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      DeleteObject(*it);
    made.clear();
    ScriptBehaviourTest::TearDown();
  }
  template <class T>
  T* Make()
  {
    T* object = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Gives the bare object its default values; recording it in made then hands its deletion to
    // TearDown, so tests do not delete it themselves.
    object->Reset();
    made.push_back(object);
    return object;
  }
  // Every letter 5 wide, line height 10.
  Font* TableFont()
  {
    Font* font = Make<Font>();
    font->SetGrid(false, 16, 16);
    font->SetLineSpacing(10.0f);
    // Covers the printable ASCII characters, 32 to 126. Test strings should stay within these, as
    // the table holds no record for others.
    for (int c = 32; c < 127; ++c)
    {
      CharacterInfo record;
      record.index = c;
      record.vert = Rectf(0.0f, 0.0f, 5.0f, -1.0f);
      record.uv = Rectf(0.0f, 0.0f, 0.5f, 0.5f);
      record.width = 5.0f;
      font->GetCharacterRects().push_back(record);
    }
    // The table is complete before Awake runs, so the font wakes as one that was loaded with its
    // characters.
    font->Awake(kAwakeDidLoad);
    return font;
  }
  std::string Probe(const char* name) { return ProbeText(InvokeStatic("GUIBindingProbe", name, nullptr)); }
  // Follows the native pointer kept in the managed style's fields. The reference owns nothing and
  // is good only as long as the style keeps its record.
  const GUIStyle& RecordOf(MonoObject* style) { return *static_cast<const GUIStyle*>(ScriptFields<ScriptStyleData>(style).record); }
  InputEvent MouseEvent(int type, float x, float y)
  {
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
  }

  std::vector<Object*> made;
};
}

TEST_F(GUIBindingTest, TheManagedLayoutsMatchWhatNativeCodeReads)
{
  std::vector<std::string> problems = CheckGUIScriptLayouts();
  // front() is evaluated only when the check fails, since the macro builds its message in the
  // failing branch; with an empty list it is never called.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(GUIBindingTest, AStyleRecordHoldsEveryFieldTheManagedStyleWasGiven)
{
  Texture2D* texture = Make<Texture2D>();
  Font* font = Make<Font>();
  void* arguments[] = {GetOrCreateScriptWrapper(texture), GetOrCreateScriptWrapper(font)};
  MonoObject* style = InvokeStatic("GUIBindingProbe", "DistinctStyle", arguments);
  ASSERT_NE(style, nullptr);
  const GUIStyle& record = RecordOf(style);
  // The order of this array is the numbering the script used: state i has colours computed from i.
  // State 3, focused, must read 0.3, 0.53, 0.7 and 0.4, and it alone has the texture as
  // background. Values that differ from state to state make swapped fields show.
  const GUIStyleState* states[8] = {&record.normal, &record.hover, &record.active, &record.focused,
                                    &record.onNormal, &record.onHover, &record.onActive, &record.onFocused};
  for (int i = 0; i < 8; ++i)
  {
    EXPECT_FLOAT_EQ(states[i]->textColor.r, i * 0.1f) << i;
    EXPECT_FLOAT_EQ(states[i]->textColor.g, 0.5f + i * 0.01f) << i;
    EXPECT_FLOAT_EQ(states[i]->textColor.b, 1.0f - i * 0.1f) << i;
    EXPECT_FLOAT_EQ(states[i]->textColor.a, 0.25f + i * 0.05f) << i;
    EXPECT_EQ(states[i]->background, i == 3 ? texture->GetInstanceID() : 0) << i;
  }
  // The sixteen offsets count up from 1: border 1 to 4, padding 5 to 8, margin 9 to 12, overflow
  // 13 to 16, each in the order left, right, top, bottom. The content offset then carries on at
  // 17, up to the font size at 23.
  const RectOffset* offsets[4] = {&record.border, &record.padding, &record.margin, &record.overflow};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(offsets[i]->left, 4 * i + 1) << i;
    EXPECT_EQ(offsets[i]->right, 4 * i + 2) << i;
    EXPECT_EQ(offsets[i]->top, 4 * i + 3) << i;
    EXPECT_EQ(offsets[i]->bottom, 4 * i + 4) << i;
  }
  EXPECT_EQ(record.font, font->GetInstanceID());
  EXPECT_EQ(record.imagePosition, 1);
  EXPECT_EQ(record.alignment, 8);
  EXPECT_TRUE(record.wordWrap);
  EXPECT_EQ(record.textClipping, 1);
  EXPECT_EQ(record.contentOffset, Vector2f(17, 18));
  EXPECT_EQ(record.clipOffset, Vector2f(19, 20));
  EXPECT_EQ(record.fixedWidth, 21.0f);
  EXPECT_EQ(record.fixedHeight, 22.0f);
  EXPECT_EQ(record.fontSize, 23);
  EXPECT_EQ(record.fontStyle, 2);

  // The second style has some of its managed parts set to null. Copying it must fill in defaults
  // for those and still copy the rest.
  MonoObject* stripped = InvokeStatic("GUIBindingProbe", "StrippedStyle", nullptr);
  ASSERT_NE(stripped, nullptr);
  const GUIStyle& bare = RecordOf(stripped);
  EXPECT_EQ(bare.font, 0) << "a null font is the default font";
  EXPECT_EQ(bare.hover.background, 0);
  EXPECT_EQ(bare.hover.textColor, ColorRGBAf(0, 0, 0, 1)) << "a null state reads as a new record's";
  EXPECT_EQ(bare.padding.left, 0);
  EXPECT_EQ(bare.padding.bottom, 0);
  EXPECT_EQ(bare.border.left, 1) << "the offsets that are there still arrive";
}

TEST_F(GUIBindingTest, AFreedStyleIsFreedOnceAndRefusesToMeasure)
{
  EXPECT_EQ(Probe("CleanupTwice"), "refused");
}

TEST_F(GUIBindingTest, StylesMeasureThroughTheirRecord)
{
  // The font has to be in place before the probe measures, because the widths expected there are
  // counted in letters of 5.
  GUIStyle::SetDefaultFont(TableFont());
  // Padding 7 wide, 11 high; 20 letters of 5; a fixed width replaces the measured one.
  EXPECT_EQ(Probe("Measure"), "7 True True 50 True");
}

TEST_F(GUIBindingTest, HintsGiveStableIDsAndANullListRaisesItsOwnMessage)
{
  EXPECT_EQ(Probe("Hints"), "True True True True|"
                            "NullReferenceException:SkipToControlID accessing GUI state from destroyed monobehaviour|"
                            "NullReferenceException:CalculateNextFromHintList accessing GUI state from destroyed monobehaviour|"
                            "NullReferenceException:ResetIDx accessing GUI state from destroyed monobehaviour");
}

TEST_F(GUIBindingTest, CursorFlashSpeedAndGizmoReads)
{
  EXPECT_EQ(Probe("Settings"), "2 1,1,1,1 True");
  // A blink time of 500 gives 2, as 1000 / 500 does. Zero and negative times must give 0, where a
  // plain division would give infinity or a negative speed.
  EXPECT_EQ(GUICursorFlashSpeedForBlinkTime(500), 2.0f);
  EXPECT_EQ(GUICursorFlashSpeedForBlinkTime(0), 0.0f) << "a caret that does not blink";
  EXPECT_EQ(GUICursorFlashSpeedForBlinkTime(-3), 0.0f);
}

TEST_F(GUIBindingTest, EventsCopyTheirDataAndOwnTheirCommandNames)
{
  EXPECT_EQ(Probe("Events"), "KeyDown q Backspace (3.0, 4.0) Copy Paste []");
}

TEST_F(GUIBindingTest, EndingAUsedEventPopsWithoutComplaint)
{
  LogCapture log;
  // The group left open is popped; the pass's own area stays.
  EXPECT_EQ(Probe("ClipEnd"), "(x:10, y:20, width:100, height:50) (11.0, 22.0) (x:-10000, y:-10000, width:40000, height:40000)");
  EXPECT_EQ(log.Text(), "");
  // The native stack is checked as well as the rectangles the script saw: one entry, the pass's
  // own area, must be left.
  EXPECT_EQ(GetGUIClipStatePtr()->GetStack().size(), 1u);
}

TEST_F(GUIBindingTest, ASyntheticClickPressesTheButtonOnceAndTypingReachesTheField)
{
  GUIStyle::SetDefaultFont(TableFont());
  MonoBehaviour* behaviour = AddScript("GUIControlsProbe");
  // Returns whether the GUI used the event. The remaining arguments stay the same for every event
  // of the test, so the steps below differ only in the event.
  auto Send = [&](const InputEvent& event) { return behaviour->ProcessGUIEvent(event, true, true, false, 0); };
  auto State = [&]() { return ProbeText(CallScript(behaviour, "State")); };
  InputEvent layout;
  layout.type = InputEvent::kLayout;
  // The behaviour also has laid-out controls, whose places come from this pass, so it goes ahead
  // of the mouse events.
  Send(layout);
  EXPECT_TRUE(Send(MouseEvent(InputEvent::kMouseDown, 30, 50))) << "the button takes the press";
  // State gives the press count and the field's text. The press alone does not count yet; the
  // count becomes 1 on release.
  EXPECT_EQ(State(), "0 ab");
  EXPECT_TRUE(Send(MouseEvent(InputEvent::kMouseUp, 31, 51)));
  EXPECT_EQ(State(), "1 ab");
  EXPECT_FALSE(Send(MouseEvent(InputEvent::kMouseUp, 31, 51))) << "a release without a press is nobody's";
  EXPECT_EQ(State(), "1 ab");
  // A press inside that ends outside is no click.
  EXPECT_TRUE(Send(MouseEvent(InputEvent::kMouseDown, 30, 50)));
  // At x 150 the release is outside the button. Its return value is left unchecked; what matters
  // is that the count stays at 1.
  Send(MouseEvent(InputEvent::kMouseUp, 150, 50));
  EXPECT_EQ(State(), "1 ab");

  EXPECT_TRUE(Send(MouseEvent(InputEvent::kMouseDown, 40, 90))) << "the field takes focus";
  Send(MouseEvent(InputEvent::kMouseUp, 40, 90));
  InputEvent key;
  key.type = InputEvent::kKeyDown;
  key.character = u'c';
  EXPECT_TRUE(Send(key));
  // The event object is used again, so the letter is cleared to make this a key without text.
  // Typing c made abc, and two backspaces leave a.
  key.character = 0;
  key.keyCode = 8;   // backspace
  EXPECT_TRUE(Send(key));
  EXPECT_TRUE(Send(key));
  EXPECT_EQ(State(), "1 a");

  // The laid-out button sits under its label in the area at (300, 10).
  InputEvent repaint;
  repaint.type = InputEvent::kRepaint;
  EXPECT_FALSE(Send(repaint));
  EXPECT_TRUE(Send(MouseEvent(InputEvent::kMouseDown, 310, 45)));
  EXPECT_TRUE(Send(MouseEvent(InputEvent::kMouseUp, 310, 45)));
  // The laid-out button adds 100 to the same counter, so 1 becomes 101 and shows which of the two
  // buttons took the click.
  EXPECT_EQ(State(), "101 a");
}

TEST_F(GUIBindingTest, LaidOutControlsGetThePlacesTheLayoutEventWorkedOut)
{
  GUIStyle::SetDefaultFont(TableFont());
  MonoBehaviour* behaviour = AddScript("GUILayoutProbe");
  InputEvent layout, repaint;
  layout.type = InputEvent::kLayout;
  repaint.type = InputEvent::kRepaint;
  LogCapture log;
  // Layout first, then Repaint: the first pass records the places and the second reads them. In an
  // area 300 wide the stretching control gets 300 - 2 - 2 = 296, the 40-wide one starts at 300 - 2
  // - 40 = 258, and the two that share a row get (300 - 4 * 2) / 2 = 146 each.
  behaviour->ProcessGUIEvent(layout, true, true, false, 0);
  behaviour->ProcessGUIEvent(repaint, true, true, false, 0);
  // Letters 5 wide, lines 10 high, padding 1 and margins 2 all round. The first control
  // stretches to the area's width less its margins; in the first row a flexible space
  // pushes the 40-wide control to the right edge; after 10 pixels of space one keeps its
  // own width; two stretching controls share a row; in the second area a flexible space
  // pushes the control to the bottom.
  EXPECT_EQ(ProbeText(CallScript(behaviour, "Places")), "2,2,296,12 2,18,12,12 258,18,40,12 2,44,7,12 2,60,146,12 152,60,146,12 2,86,96,12");
  EXPECT_EQ(log.Text(), "");
}

TEST_F(GUIBindingTest, ARepaintWithoutItsLayoutEventReportsTheMismatchOnce)
{
  GUIStyle::SetDefaultFont(TableFont());
  MonoBehaviour* behaviour = AddScript("GUILayoutProbe");
  InputEvent repaint;
  repaint.type = InputEvent::kRepaint;
  LogCapture log;
  behaviour->ProcessGUIEvent(repaint, true, true, false, 0);
  // The second repaint is there for the count below: the mismatch occurs again but must not be
  // logged again.
  behaviour->ProcessGUIEvent(repaint, true, true, false, 0);
  EXPECT_EQ(log.Count("GUILayout: the Repaint event met other laid-out controls than the Layout event recorded; those controls are given no place"), 1u)
      << log.Text();
  // Controls without a recorded place all read the same 1 by 1 rectangle at the origin.
  EXPECT_EQ(ProbeText(CallScript(behaviour, "Places")), "0,0,1,1 0,0,1,1 0,0,1,1 0,0,1,1 0,0,1,1 0,0,1,1 0,0,1,1");
}

TEST_F(GUIBindingTest, AWindowTakesClicksOnItAndMovesWhileItsTitleIsDragged)
{
  // A copy of the hooks, taken before the GUI manager is set up with scripts and written back
  // after its cleanup, so later tests find the player loop as it was.
  PlayerLoopHooks savedSteps = GetPlayerLoopHooks();
  InitGUIManagerWithScripts();
  GUIStyle::SetDefaultFont(TableFont());
  MonoBehaviour* behaviour = AddScript("GUIWindowProbe");
  GUIManager& gui = *GetGUIManagerPtr();
  auto State = [&]() { return ProbeText(CallScript(behaviour, "State")); };
  // Goes through the manager's queue, not straight to the behaviour, because the manager decides
  // whether a window or the behaviour beneath gets the event. The queue is sent at once, so State
  // can be read after each step.
  auto Mouse = [&](int type, float x, float y) {
    gui.QueueInputEvent(MouseEvent(type, x, y));
    gui.SendQueuedEvents();
  };
  // The window is first drawn here; the clicks below rely on it being there. State begins with the
  // window's position, then the presses of its button and of the behaviour's.
  gui.SendRepaintEvent();
  EXPECT_EQ(State(), "100,100 0 0 True");
  // The window's button, at (10, 30) inside it, lies over the behaviour's own.
  Mouse(InputEvent::kMouseDown, 125, 135);
  Mouse(InputEvent::kMouseUp, 125, 135);
  EXPECT_EQ(State(), "100,100 1 0 True");
  // A press on the window's body is the window's too.
  Mouse(InputEvent::kMouseDown, 200, 170);
  Mouse(InputEvent::kMouseUp, 200, 170);
  EXPECT_EQ(State(), "100,100 1 0 True");
  // Dragged by its title 30 right and 20 down.
  Mouse(InputEvent::kMouseDown, 150, 105);
  // The pointer moves from (150, 105) to (180, 125), and the window must move by that difference,
  // from (100, 100) to (130, 120), not jump to the pointer.
  Mouse(InputEvent::kMouseDrag, 180, 125);
  Mouse(InputEvent::kMouseUp, 180, 125);
  gui.SendRepaintEvent();
  EXPECT_EQ(State(), "130,120 1 0 True");
  // Where the window was, the behaviour's button is uncovered now.
  Mouse(InputEvent::kMouseDown, 110, 110);
  Mouse(InputEvent::kMouseUp, 110, 110);
  EXPECT_EQ(State(), "130,120 1 1 True");
  // The manager is cleaned up before the saved hooks return, so that this cleanup cannot alter
  // them afterwards.
  CleanupGUIManager();
  GetPlayerLoopHooks() = savedSteps;
}

TEST_F(GUIBindingTest, ASkinFindsItsOwnAndItsCustomStylesByNameInAnyCase)
{
  LogCapture log;
  // Built styles win over custom ones of the same name; null and unnamed entries are
  // skipped; a new list replaces the old names; GetStyle reports a miss once and gives no style.
  EXPECT_EQ(ProbeText(InvokeStatic("GUISkinProbe", "Lookups", nullptr)), "button custom:Hint/9 box vthumb null null custom:Hint/9 null custom:other none none");
  // The probe's misses must leave a single message for this name, however often it was looked up.
  EXPECT_EQ(log.Count("GUISkin 'plain' has no style named 'nothing'; the control is drawn without a style"), 1u) << log.Text();
  EXPECT_EQ(ProbeText(InvokeStatic("GUISkinProbe", "ByNameInControls", nullptr)), "True True");
  EXPECT_EQ(log.Count("has no style named 'no such style'"), 1u) << log.Text();
}

namespace
{
  // Builds a key press without a character, the counterpart of CharEvent, which has a character
  // and no key code. Commands such as backspace go through this one and typed text through the
  // other.
  InputEvent KeyEvent(int keyCode, int modifiers = 0)
  {
    InputEvent event;
    event.type = InputEvent::kKeyDown;
    event.keyCode = std::uint16_t(keyCode);
    event.modifiers = modifiers;
    return event;
  }
  InputEvent CharEvent(char16_t c)
  {
    InputEvent event;
    event.type = InputEvent::kKeyDown;
    event.character = c;
    return event;
  }
  // A positive dy scrolls down. In the scroll tests one line moves the view by 20, so 3 lines make
  // 60.
  InputEvent WheelEvent(float x, float y, float dy)
  {
    InputEvent event;
    event.type = InputEvent::kScrollWheel;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(0, dy);
    return event;
  }
  // One step of a scripted session: the event, whether the GUI must use it, and the state expected
  // afterwards. Steps build on each other, so adding or removing one changes the expected state of
  // those that follow.
  struct GUIStep
  {
    InputEvent event;
    bool used;
    const char* state;
    const char* why;
  };
}

// In the expected states a slash stands for a newline in the area's text, and the bar separates
// that text from the field's; the cursor itself is not shown. Where it stands is proved by the
// next edit: after up, typing x turns ab into axb, so the cursor was behind the a.
TEST_F(GUIBindingTest, ATextAreaEditsLinesAtItsCursorAndAFieldStaysOnOneLine)
{
  GUIStyle::SetDefaultFont(TableFont());
  MonoBehaviour* behaviour = AddScript("GUITextAreaProbe");
  const int kUp = 273, kDown = 274, kRight = 275, kLeft = 276, kHome = 278, kEnd = 279, kBackspace = 8;
  const int kA = 97, kC = 99, kV = 118;
  const int kShift = InputEvent::kShift, kControl = InputEvent::kControl;
  // Letters 5 wide, lines 10 high; the area's text starts at (13, 12), the field's at (13, 82).
  const GUIStep steps[] = {
      {MouseEvent(InputEvent::kMouseDown, 100, 15), true, "ab|", "a click after the text puts the cursor at its end"},
      {MouseEvent(InputEvent::kMouseUp, 100, 15), true, "ab|", ""},
      {CharEvent(u'\n'), true, "ab/|", "return starts a line"},
      {CharEvent(u'c'), true, "ab/c|", ""},
      {KeyEvent(kBackspace), true, "ab/|", "backspace at the end"},
      {CharEvent(u'c'), true, "ab/c|", "the cursor stayed at the end"},
      {KeyEvent(kUp), true, "ab/c|", "up keeps the cursor's x: after the a"},
      {CharEvent(u'x'), true, "axb/c|", ""},
      {KeyEvent(kEnd), true, "axb/c|", "end stops before the line's newline"},
      {CharEvent(u'y'), true, "axby/c|", ""},
      {KeyEvent(kDown), true, "axby/c|", "down on a shorter line ends at its end"},
      {CharEvent(u'z'), true, "axby/cz|", ""},
      {KeyEvent(kHome, kShift), true, "axby/cz|", "shift and home select to the line's start"},
      {KeyEvent(kBackspace), true, "axby/|", "backspace takes the selection"},
      {KeyEvent(kA, kControl), true, "axby/|", ""},
      {CharEvent(u'q'), true, "q|", "typing replaces everything selected"},
      {KeyEvent(kA, kControl), true, "q|", ""},
      {KeyEvent(kC, kControl), true, "q|", "copy"},
      {KeyEvent(kRight), true, "q|", "right ends the selection at its end"},
      {KeyEvent(kV, kControl), true, "qq|", "paste at the cursor"},
      {KeyEvent(kLeft), true, "qq|", ""},
      {KeyEvent(kBackspace), true, "q|", ""},
      {MouseEvent(InputEvent::kMouseDown, 50, 90), true, "q|", "the field takes focus"},
      {MouseEvent(InputEvent::kMouseUp, 50, 90), true, "q|", ""},
      {CharEvent(u'\n'), false, "q|", "a field leaves return to the game"},
      {CharEvent(u'a'), true, "q|a", ""},
      {CharEvent(u'b'), true, "q|ab", ""},
      {CharEvent(u'c'), true, "q|abc", ""},
      {CharEvent(u'd'), true, "q|abcd", ""},
      {CharEvent(u'e'), true, "q|abcd", "four at most"},
      {KeyEvent(kLeft), true, "q|abcd", ""},
      {KeyEvent(kLeft), true, "q|abcd", ""},
      {KeyEvent(kBackspace), true, "q|acd", "backspace before the cursor"},
      {CharEvent(u'x'), true, "q|axcd", ""},
  };
  ScopedManager<InputManager> input;
  // The text controls report to the InputManager in this slot. Declared after the manager, the
  // slot is released before the manager is destroyed.
  ScopedManagerSlot inputSlot(kInputManager, input.get());
  InputEvent layout;
  layout.type = InputEvent::kLayout;
  behaviour->ProcessGUIEvent(layout, true, true, false, 0);
  for (const GUIStep& step : steps)
  {
    // Both the answer and the state are checked at each step: a refused event, such as return in
    // the one-line field, must also leave the text alone.
    EXPECT_EQ(behaviour->ProcessGUIEvent(step.event, true, true, false, 0), step.used) << step.why << " (" << step.state << ")";
    EXPECT_EQ(ProbeText(CallScript(behaviour, "State")), step.state) << step.why;
  }
  // The game's keys are held back while a text control has the keyboard: the repaint
  // (whose dispatch clears the flag first) sets it again, and not once the focus is gone.
  EXPECT_TRUE(input->GetTextFieldInput()) << "set as the field took the keyboard";
  InputEvent repaint;
  repaint.type = InputEvent::kRepaint;
  // Cleared by hand, so that a true flag after the repaint can only have been set by that repaint.
  input->SetTextFieldInput(false);
  behaviour->ProcessGUIEvent(repaint, true, true, false, 0);
  EXPECT_TRUE(input->GetTextFieldInput());
  // Takes the keyboard focus away. The flag is then cleared again, and this time the same repaint
  // must leave it false.
  InvokeStatic("GUITextFocusProbe", "Drop", nullptr);
  input->SetTextFieldInput(false);
  behaviour->ProcessGUIEvent(repaint, true, true, false, 0);
  EXPECT_FALSE(input->GetTextFieldInput());
}

TEST_F(GUIBindingTest, AScrollViewMovesByWheelAndBarsAndKeepsHiddenContentFromPresses)
{
  GUIStyle::SetDefaultFont(TableFont());
  MonoBehaviour* behaviour = AddScript("GUIScrollProbe");
  // The view (10, 10, 100, 60) over 200 x 150: both bars (15 wide, 1 of margin), so 83 x 43
  // show; the vertical track is 39 long from y 12, its thumb 39 * 43 / 150; the horizontal
  // one starts at x 11. Scrolling ends at (117, 107).
  const double thumbTravel = 39.0 * 107.0 / 150.0;
  // The thumb can travel 39 * 107 / 150 = 27.82 pixels for 107 of scrolling, so a drag of 10 adds
  // 38.46 and y becomes 98.46. Paging on by the 43 that show would reach 141.46 and is held at
  // 107. Ten wheel lines up would be 200, more than the 107 there are, so y stops at 0.
  const struct
  {
    InputEvent event;
    bool used;
    double x, y;
    int presses;
    const char* why;
  } steps[] = {
      {WheelEvent(50, 30, 3), true, 0, 60, 0, "three wheel lines down"},
      {MouseEvent(InputEvent::kMouseDown, 20, 51), true, 0, 60, 0, "the scrolled-in button takes the press"},
      {MouseEvent(InputEvent::kMouseUp, 20, 51), true, 0, 60, 1, ""},
      {MouseEvent(InputEvent::kMouseDown, 100, 60), false, 0, 60, 1, "the corner hides the button beneath: nobody's press"},
      {MouseEvent(InputEvent::kMouseUp, 100, 60), false, 0, 60, 1, ""},
      {MouseEvent(InputEvent::kMouseDown, 100, 30), true, 0, 60, 1, "the vertical thumb is grabbed"},
      {MouseEvent(InputEvent::kMouseDrag, 100, 40), true, 0, 60 + 10 * 107 / thumbTravel, 1, "and dragged 10 pixels"},
      {MouseEvent(InputEvent::kMouseUp, 100, 40), true, 0, 60 + 10 * 107 / thumbTravel, 1, ""},
      {MouseEvent(InputEvent::kMouseDown, 100, 50), true, 0, 107, 1, "the track below the thumb pages down, to the end"},
      {MouseEvent(InputEvent::kMouseUp, 100, 50), true, 0, 107, 1, ""},
      {MouseEvent(InputEvent::kMouseDown, 80, 60), true, 83, 107, 1, "the horizontal track pages right by what shows"},
      {MouseEvent(InputEvent::kMouseUp, 80, 60), true, 83, 107, 1, ""},
      {WheelEvent(50, 30, -10), true, 83, 0, 1, "the wheel stops at the top"},
      {WheelEvent(150, 30, 3), false, 83, 0, 1, "a wheel beside the view is not the view's"},
  };
  InputEvent layout;
  layout.type = InputEvent::kLayout;
  behaviour->ProcessGUIEvent(layout, true, true, false, 0);
  for (const auto& step : steps)
  {
    EXPECT_EQ(behaviour->ProcessGUIEvent(step.event, true, true, false, 0), step.used) << step.why;
    double x = -1, y = -1;
    int presses = -1;
    // All three numbers have to be read before they are compared. Their starting values of -1
    // match no step.
    ASSERT_EQ(std::sscanf(ProbeText(CallScript(behaviour, "State")).c_str(), "%lf %lf %d", &x, &y, &presses), 3);
    // A tolerance is needed because the scroll position comes back as text and the dragged one is
    // not a whole number.
    EXPECT_NEAR(x, step.x, 0.01) << step.why;
    EXPECT_NEAR(y, step.y, 0.01) << step.why;
    EXPECT_EQ(presses, step.presses) << step.why;
  }
}

TEST_F(GUIBindingTest, ALaidOutScrollViewGivesItsContentTheWidthLeftBesideItsBar)
{
  GUIStyle::SetDefaultFont(TableFont());
  MonoBehaviour* behaviour = AddScript("GUILayoutScrollProbe");
  InputEvent layout, repaint;
  layout.type = InputEvent::kLayout;
  repaint.type = InputEvent::kRepaint;
  LogCapture log;
  // One frame is a Layout event and then a Repaint; State then gives the scroll position, a bar
  // and the places of the controls.
  auto Frame = [&]() {
    behaviour->ProcessGUIEvent(layout, true, true, false, 0);
    behaviour->ProcessGUIEvent(repaint, true, true, false, 0);
    return ProbeText(CallScript(behaviour, "State"));
  };
  // Five rows of 16 with their margins do not fit in 50: the vertical bar (17 with its
  // margin) narrows the content to 183, each row 179 inside its margins. The wrapped line
  // (185 wide) fitted the full 194 inside its padding, but not the 177 left beside the bar:
  // two lines, 22 high. The text area, 60 wide, wraps to two lines (20 high and 4 of
  // padding) inside its margins of 4, so the row after it starts at 50 + 4 + 24 + 4 + 2.
  const char* places = "2,2,179,12 2,18,179,12 2,34,179,12 2,50,179,12 2,66,179,12 2,82,179,22 2,84,196,12";
  // The same places are expected before and after scrolling, as they are relative to the content
  // and not to the view.
  EXPECT_EQ(Frame(), std::string("0 0 | ") + places);
  EXPECT_TRUE(behaviour->ProcessGUIEvent(WheelEvent(50, 25, 1), true, true, false, 0));
  // Only the scroll position is compared here: no new frame has run since the wheel event, and one
  // line moved the view by 20.
  EXPECT_EQ(ProbeText(CallScript(behaviour, "State")).substr(0, 4), "0 20");
  EXPECT_TRUE(behaviour->ProcessGUIEvent(WheelEvent(50, 25, 1), true, true, false, 0));
  EXPECT_TRUE(behaviour->ProcessGUIEvent(WheelEvent(50, 25, 1), true, true, false, 0));
  // Three lines would be 60, but the scroll stops at 106 - 50 = 56. The content's 106 come from
  // the wrapped row, which starts at 82 and is 22 high, plus its margin of 2.
  EXPECT_EQ(Frame(), std::string("0 56 | ") + places) << "the content is 106 high, 56 more than the view";
  // The layout and repaint passes must agree on their controls even with the bar narrowing the
  // content, so no mismatch may have been logged.
  EXPECT_EQ(log.Text(), "");
}

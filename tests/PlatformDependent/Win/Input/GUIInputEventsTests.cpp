// GUI events made from window input: types, buttons, modifiers, wheel steps, key codes
// with the function-key bit, typed characters, and what the GUI manager keeps.
#include "InputFrontSupport.h"
#include "Platform/Window/WindowEvent.h"
#include "PlatformDependent/Win/Input/GUIInputEvents.h"
#include "PlatformDependent/Win/Input/InputWindowEvents.h"
#include "Runtime/IMGUI/GUIManager.h"

namespace
{
class GUIInputEventsTest : public InputFrontFixture
{
protected:
  void SetUp() override
  {
    InputFrontFixture::SetUp();
    ResetGUIMousePosition();
    InitGUIManager();
  }
  void TearDown() override
  {
    CleanupGUIManager();
    ResetGUIMousePosition();
    ForgetHeldVirtualKeys();
    InputFrontFixture::TearDown();
  }
  static InputEvent Make(const InputMessage& m)
  {
    InputEvent e;
    MakeGUIEvent(e, m);
    return e;
  }
  static InputMessage Move(int x, int y, int held)
  {
    InputMessage m;
    m.kind = kInputMouseMove;
    m.x = x;
    m.y = y;
    m.buttonsHeld = held;
    return m;
  }
  void PointerAt(int x, int y)
  {
    bool handled = false;
    InputProcessMessage(TestWindow(), Move(x, y, 0), handled);
  }
};

TEST_F(GUIInputEventsTest, MovesAndDragsNameTheHeldButtons)
{
  struct Case
  {
    int held;
    int type, button;
  } cases[] = {
    {0, InputEvent::kMouseMove, 0},
    {kInputLeftButtonHeld, InputEvent::kMouseDrag, 0},
    {kInputLeftButtonHeld | kInputMiddleButtonHeld, InputEvent::kMouseDrag, 2},
    {kInputRightButtonHeld | kInputMiddleButtonHeld, InputEvent::kMouseDrag, 3},
  };
  int x = 10;
  for (const Case& c : cases)
  {
    PointerAt(++x, 20);
    InputEvent e = Make(Move(x, 20, c.held));
    EXPECT_EQ(e.type, c.type) << c.held;
    EXPECT_EQ(e.button, c.button) << c.held;
    EXPECT_EQ(e.pressure, 1.0f);
  }
  // Client row 20 is 459 from the bottom; the GUI counts from the top again.
  EXPECT_EQ(Make(Move(x, 20, 0)).type, InputEvent::kIgnore) << "a move to the same place";
  PointerAt(x + 5, 20);
  InputEvent e = Make(Move(x + 5, 20, 0));
  EXPECT_EQ(e.mousePosition, Vector2f(float(x + 5), 21));
  EXPECT_EQ(e.delta, Vector2f(5, 0));
}

TEST_F(GUIInputEventsTest, WheelNotchesAreThreeLinesAndLeaveTheLastPosition)
{
  PointerAt(30, 30);
  Make(Move(30, 30, 0));
  struct Case
  {
    InputMessageKind kind;
    int delta;
    Vector2f expected;
  } cases[] = {
    {kInputMouseWheel, 120, Vector2f(0, -3)},
    {kInputMouseWheel, -120, Vector2f(0, 3)},
    {kInputMouseHorizontalWheel, 120, Vector2f(3, 0)},
  };
  for (const Case& c : cases)
  {
    InputMessage m;
    m.kind = c.kind;
    m.wheelDelta = c.delta;
    InputEvent e = Make(m);
    EXPECT_EQ(e.type, InputEvent::kScrollWheel);
    EXPECT_EQ(e.delta, c.expected) << c.delta;
  }
  EXPECT_EQ(Make(Move(30, 30, 0)).type, InputEvent::kIgnore) << "the wheel did not move the last position";
}

TEST_F(GUIInputEventsTest, KeyCodesAndTheFunctionKeyBit)
{
  struct Case
  {
    int vk;
    bool extended;
    int type, keyCode;
    bool function;
  } cases[] = {
    {kVK_F1 + 4, false, InputEvent::kKeyDown, 286, true},
    {kVK_Prior, false, InputEvent::kKeyDown, 280, true},
    {kVK_Oem1, false, InputEvent::kKeyDown, 59, false},
    {kVK_Numpad0 + 3, false, InputEvent::kKeyDown, 259, false},
    {kVK_Shift, false, InputEvent::kIgnore, 0, false},
    {kVK_Return, true, InputEvent::kKeyDown, 13, false},   // no extended Return rule here
    {kVK_Control, true, InputEvent::kKeyDown, 305, true},
    {kVK_Control, false, InputEvent::kKeyDown, 306, true},
    {kVK_Back, false, InputEvent::kKeyDown, 8, true},
    {'Q', false, InputEvent::kKeyDown, 113, false},
  };
  for (const Case& c : cases)
  {
    InputEvent e = Make(Key(kInputKeyDown, c.vk, c.extended));
    EXPECT_EQ(e.type, c.type) << c.vk;
    EXPECT_EQ(e.keyCode, c.keyCode) << c.vk;
    if (c.type != InputEvent::kIgnore)
    {
      EXPECT_EQ((e.modifiers & InputEvent::kFunctionKey) != 0, c.function) << c.vk;
    }
  }
  EXPECT_EQ(Make(Key(kInputKeyUp, 'Q')).type, InputEvent::kKeyUp);
}

TEST_F(GUIInputEventsTest, TypedCharacters)
{
  struct Case
  {
    char16_t character;
    int type;
    char16_t expected;
  } cases[] = {{u'a', InputEvent::kKeyDown, u'a'}, {13, InputEvent::kKeyDown, 10}, {9, InputEvent::kKeyDown, 9},
               {8, InputEvent::kIgnore, 8}, {127, InputEvent::kIgnore, 127}, {27, InputEvent::kIgnore, 27}};
  for (const Case& c : cases)
  {
    InputMessage m;
    m.kind = kInputChar;
    m.character = c.character;
    InputEvent e = Make(m);
    EXPECT_EQ(e.type, c.type) << int(c.character);
    EXPECT_EQ(e.character, c.expected) << int(c.character);
    EXPECT_EQ(e.keyCode, 0);
  }
}

TEST_F(GUIInputEventsTest, WindowEventsReachTheGUIInOrderWithTheirModifiers)
{
  GUIManager& gui = *GetGUIManagerPtr();
  auto send = [](WindowEvent e) { return InputHandleWindowEvent(TestWindow(), e); };
  WindowEvent e;
  e.type = WindowEventType::kKeyDown;
  e.virtualKey = kVK_LShift;
  e.modifiers = kWindowModLeftShift;
  send(e);
  e.virtualKey = kVK_Capital;
  send(e);
  e.virtualKey = kVK_F1 + 4;
  send(e);
  e = WindowEvent();
  e.type = WindowEventType::kMouseButtonDown;
  e.button = kWindowMouseX1;
  send(e);   // side buttons make no GUI event
  e.button = kWindowMouseRight;
  e.clickCount = 2;
  send(e);
  EXPECT_EQ(gui.GetPressedButtons(), 2);
  e.type = WindowEventType::kMouseWheel;
  e.wheelY = 1;
  EXPECT_TRUE(send(e)) << "the wheel is taken";

  const auto& q = gui.GetQueuedEvents();
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[0].keyCode, 304);
  EXPECT_EQ(q[0].modifiers, InputEvent::kShift | InputEvent::kFunctionKey) << "VK_LSHIFT lies above 0x70";
  EXPECT_EQ(q[1].keyCode, 301);
  EXPECT_EQ(q[2].keyCode, 286);
  EXPECT_EQ(q[2].modifiers, InputEvent::kShift | InputEvent::kCapsLock | InputEvent::kFunctionKey);
  EXPECT_EQ(q[3].type, InputEvent::kMouseDown);
  EXPECT_EQ(q[3].button, 1);
  EXPECT_EQ(q[3].clickCount, 2);
  EXPECT_EQ(q[4].type, InputEvent::kScrollWheel);
  EXPECT_EQ(q[4].delta, Vector2f(0, -3));
}
}

namespace
{
// Presses read as GUI events through the window events and the frame's poll, with the
// system's pointer reporting somewhere else (as a display's cached pointer state can).
class GUIClickPositions : public GUIInputEventsTest
{
protected:
  void SetUp() override
  {
    GUIInputEventsTest::SetUp();
    InputInit(TestWindow());
    InputSetActive(true);
    TestHeadlessWindow().WarpCursor(320, 240);
  }
  void TearDown() override
  {
    TestHeadlessWindow().WarpCursor(0, 0);
    GUIInputEventsTest::TearDown();
  }
  static void Send(WindowEventType type, int x, int y)
  {
    WindowEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = kWindowMouseLeft;
    e.clickCount = 1;
    InputHandleWindowEvent(TestWindow(), e);
  }
  static void Move(int x, int y)
  {
    Send(WindowEventType::kMouseMove, x, y);
    InputPoll();   // a frame between the move and the press
  }
  // The position of the press's GUI event (the GUI counts from the top).
  Vector2f Click(int x, int y)
  {
    GetGUIManagerPtr()->ClearQueuedEvents();
    Send(WindowEventType::kMouseButtonDown, x, y);
    Send(WindowEventType::kMouseButtonUp, x, y);
    auto q = GetGUIManagerPtr()->GetQueuedEvents();
    EXPECT_EQ(q.size(), 2u);
    if (q.size() != 2)
      return Vector2f(-1, -1);
    EXPECT_EQ(q[0].type, InputEvent::kMouseDown);
    EXPECT_EQ(q[1].mousePosition, q[0].mousePosition) << "the release is where the press was";
    InputPoll();
    return q[0].mousePosition;
  }
};

TEST_F(GUIClickPositions, APressIsWhereTheWindowSaysNotWhereTheLastOneWas)
{
  Move(90, 70);
  EXPECT_EQ(Click(90, 70), Vector2f(90, 71)) << "a press after a move there";
  EXPECT_EQ(Click(500, 300), Vector2f(500, 301)) << "a press after a press elsewhere";
  for (int i = 1; i <= 4; ++i)
    Move(100 * i, 50 * i);
  EXPECT_EQ(Click(400, 200), Vector2f(400, 201)) << "a press after several moves";
  Move(30, 20);
  EXPECT_EQ(State().GetMousePosition(), Vector2f(320, 239)) << "between events the poll reads the system's pointer";
  EXPECT_EQ(Click(30, 20), Vector2f(30, 21));
}
}

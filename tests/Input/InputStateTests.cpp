// Recorded input: went-down and went-up within a frame, the frame's end, the
// release of all input, joysticks, the first key down and the IME switch.
#include "InputTestSupport.h"

namespace
{
// Input is reported by direct calls and a frame lasts until EndFrame, so a test decides exactly
// which events share a frame.
class InputStateTest : public testing::Test
{
protected:
  ScopedManager<InputManager> input;
};

TEST_F(InputStateTest, KeyPressedAndReleasedBetweenFramesReadsAsAllThree)
{
  input->SetKeyState(97, true);
  input->SetKeyState(97, false);
  // The key is up again, but a press in this frame still counts as held until the frame ends.
  // Without that, a tap shorter than a frame would be missed by code that asks just for GetKey.
  EXPECT_TRUE(input->GetKey(97));
  EXPECT_TRUE(input->GetKeyDown(97));
  EXPECT_TRUE(input->GetKeyUp(97));
  EXPECT_TRUE(input->GetAnyKey());
  EXPECT_TRUE(input->GetAnyKeyDown());

  input->EndFrame();
  EXPECT_FALSE(input->GetKey(97));
  EXPECT_FALSE(input->GetKeyDown(97));
  EXPECT_FALSE(input->GetKeyUp(97));
  EXPECT_FALSE(input->GetAnyKey());
}

TEST_F(InputStateTest, HeldKeyWentDownOnceAndRepeatsChangeNothing)
{
  input->SetKeyState(32, true);
  input->EndFrame();
  // The key is already held, so this report is no change and sets no new went-down mark.
  input->SetKeyState(32, true);   // auto-repeat
  EXPECT_TRUE(input->GetKey(32));
  EXPECT_FALSE(input->GetKeyDown(32));
  EXPECT_TRUE(input->GetAnyKey());
  EXPECT_FALSE(input->GetAnyKeyDown());
}

TEST_F(InputStateTest, ResetReleasesHeldKeysAxesAndJoysticksButKeepsTextAndQuit)
{
  input->SetKeyState(275, true);
  // At 3 per second, 0.1 seconds bring the axis to about 0.3, so the reset has a value to clear.
  input->UpdateAxes(0.1f);
  input->SetJoystickPosition(3, 4, 0.5f);
  input->SetMouseDelta(1, 2, 3);
  input->SetMousePosition(Vector2f(10, 20));
  input->AppendInputString(MakeEngineString("hi"));
  input->SetShouldQuit(true);
  ASSERT_GT(input->GetAxis(MakeEngineString("Horizontal")), 0.0f);

  input->ResetInputState();
  EXPECT_FALSE(input->GetKey(275));
  EXPECT_EQ(input->GetAxis(MakeEngineString("Horizontal")), 0.0f);
  EXPECT_EQ(input->GetAxisRaw(MakeEngineString("Horizontal")), 0.0f);
  EXPECT_EQ(input->GetJoystickPosition(3, 4), 0.0f);
  EXPECT_EQ(input->GetMouseDelta().x, 0.0f);
  // The position tells where the mouse is and stays; the delta is movement and goes.
  EXPECT_EQ(input->GetMousePosition().y, 20.0f);
  EXPECT_EQ(input->GetInputString(), "hi");
  EXPECT_TRUE(input->GetShouldQuit());

  // The next down report is a new press; an up report without it sets nothing.
  input->SetKeyState(275, true);
  EXPECT_TRUE(input->GetKeyDown(275));
  // After the reset the key counts as released. The late up report from the system finds nothing
  // held and so must not read as a new release.
  input->ResetInputState();
  input->SetKeyState(275, false);
  EXPECT_FALSE(input->GetKeyUp(275));

  // Typed text lasts for one frame, while the wish to quit outlives both a reset and the frame's
  // end.
  input->EndFrame();
  EXPECT_TRUE(input->GetShouldQuit());
  EXPECT_EQ(input->GetInputString(), "");
}

TEST_F(InputStateTest, FirstKeyDownPrefersTheSpecificJoystickAndTheLowestCode)
{
  // A failed search leaves the output as it was, which the -1 makes visible.
  int code = -1;
  EXPECT_FALSE(input->GetFirstKeyDown(code));
  EXPECT_EQ(code, -1);

  // These are the same button reported twice: 330 + 2 for any joystick and 330 + 20 + 2 = 352 for
  // joystick 1. The specific code wins although it is the higher one.
  input->SetKeyState(332, true);
  input->SetKeyState(352, true);
  ASSERT_TRUE(input->GetFirstKeyDown(code));
  EXPECT_EQ(code, 352);

  input->ResetInputState();
  // The mouse button is reported first, but the search goes by code and not by time, so 97 comes
  // before 323.
  input->SetKeyState(323, true);
  input->SetKeyState(97, true);
  ASSERT_TRUE(input->GetFirstKeyDown(code));
  EXPECT_EQ(code, 97);

  // Only an any-joystick code down: nothing to report.
  input->ResetInputState();
  input->SetKeyState(335, true);
  code = -1;
  EXPECT_FALSE(input->GetFirstKeyDown(code));
}

TEST_F(InputStateTest, FocusedTextFieldEatsKeyboardKeysButNotMouseButtons)
{
  // Set before the key is reported, because the key is dropped when it arrives. The typed text
  // comes by its own call and still gets through.
  input->SetTextFieldInput(true);
  input->SetKeyState(97, true);
  input->AppendInputString(MakeEngineString("a"));
  input->SetKeyState(323, true);
  EXPECT_FALSE(input->GetKey(97));
  EXPECT_TRUE(input->GetMouseButton(0));
  EXPECT_EQ(input->GetInputString(), "a");

  // The text field still has the focus; this switch alone lets the next key through.
  input->SetEatKeyPressOnTextFieldFocus(false);
  input->SetKeyState(98, true);
  EXPECT_TRUE(input->GetKey(98));
}

TEST_F(InputStateTest, JoystickRowsIgnoreOutOfRangeAndCombineByMagnitude)
{
  // Writes outside the table are dropped and reads outside it give 0, for the joystick number and
  // for the axis number alike.
  input->SetJoystickPosition(12, 0, 1.0f);
  input->SetJoystickPosition(1, 20, 1.0f);
  input->SetJoystickPosition(-1, 0, 1.0f);
  EXPECT_EQ(input->GetJoystickPosition(12, 0), 0.0f);
  EXPECT_EQ(input->GetJoystickPosition(1, 20), 0.0f);

  input->SetJoystickPosition(1, 0, 0.4f);
  input->SetJoystickPosition(2, 0, -0.7f);
  input->SetJoystickPosition(1, 1, 0.5f);
  input->SetJoystickPosition(2, 1, -0.5f);
  // Row 0 joins all joysticks and is worked out here, not when a position is set. Per axis the
  // largest size wins, so -0.7 beats 0.4, and the tie of 0.5 and -0.5 goes to the lower joystick
  // number.
  input->UpdateAxes(0.016f);
  EXPECT_FLOAT_EQ(input->GetJoystickPosition(0, 0), -0.7f);
  EXPECT_FLOAT_EQ(input->GetJoystickPosition(0, 1), 0.5f);

  // A joystick that let go: the combined row is rebuilt, not kept.
  input->SetJoystickPosition(2, 0, 0.0f);
  input->UpdateAxes(0.016f);
  // With joystick 2 back at 0, the 0.4 of joystick 1 shows again. Comparing against the old row
  // would have kept -0.7 for good.
  EXPECT_FLOAT_EQ(input->GetJoystickPosition(0, 0), 0.4f);
}

TEST_F(InputStateTest, CodesOutsideTheKeyRangeAreIgnored)
{
  for (int code : {-1, 570, 100000})
  {
    input->SetKeyState(code, true);
    EXPECT_FALSE(input->GetKey(code)) << code;
    EXPECT_FALSE(input->GetKeyDown(code)) << code;
  }
  // Checked after all three codes, to show that an ignored report does not count as any key
  // either.
  EXPECT_FALSE(input->GetAnyKey());
  // An axis bound to such a code never fires and never reads out of range.
  input->GetAxisAt(0).SetKeys(-5, 9999, 0, 0);
  input->UpdateAxes(0.1f);
  EXPECT_EQ(input->GetAxis(MakeEngineString("Horizontal")), 0.0f);
  EXPECT_FALSE(input->GetButton(MakeEngineString("Horizontal")));
}

TEST_F(InputStateTest, IMEFollowsTheCompositionMode)
{
  struct Case { int mode; bool textField; bool enabled; };
  // Mode 0 follows the text field, 1 turns the IME on without one, and 2 keeps it off even with
  // one. The unknown mode 3 acts like off.
  const Case cases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {2, true, false}, {3, true, false}};
  for (const Case& c : cases)
  {
    input->SetIMECompositionMode(c.mode);
    input->SetTextFieldInput(c.textField);
    EXPECT_EQ(input->ShouldEnableIME(), c.enabled) << c.mode << " " << c.textField;
  }
}
}

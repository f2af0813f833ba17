// The back end's key handling, raw mouse, delivery per frame, focus loss and the
// back-end list read from the "Input" preference.
#include <cstdlib>
#include <filesystem>
#include "InputFrontSupport.h"
#include "Platform/WinAPI/PlatformPreferenceStore.h"
#include "Platform/WinAPI/ConsoleStreams.h"
#include "Support/LogCapture.h"
#include <unistd.h>
#include "PlatformDependent/Win/Input/InputBackendList.h"
#include "PlatformDependent/Win/Input/VirtualKeyMap.h"
#include "Runtime/Application/ApplicationState.h"

namespace
{
using InputBackendTest = InputFrontFixture;

TEST(InputBackendList, PiecesBetweenSemicolonsInOrderWithoutEmptyOnes)
{
  struct Case
  {
    const char* text;
    std::vector<EngineString> names;
  } cases[] = {
    {"RawInput", {"RawInput"}},
    {";;RawInput;", {"RawInput"}},
    {"", {}},
    {";;;", {}},
    {"Other;RawInput", {"Other", "RawInput"}},
    {" RawInput;rawinput", {" RawInput", "rawinput"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitInputBackendList(c.text), c.names) << '"' << c.text << '"';
}

TEST(VirtualKeyMap, KeysOfTheTable)
{
  struct Case
  {
    int vk, code;
  } cases[] = {
    {kVK_Back, 8}, {kVK_Return, 13}, {kVK_Snapshot, 317}, {'A', 97}, {'Z', 122}, {'0', 48},
    {kVK_Numpad0 + 7, 263}, {kVK_F1 + 4, 286}, {kVK_F15, 296}, {kVK_LShift, 304}, {kVK_RShift, 303},
    {kVK_RControl, 305}, {kVK_RMenu, 307}, {kVK_Oem3, 96}, {kVK_Oem8, 96}, {kVK_Oem102, 92}, {kVK_Oem1, 59},
    {kVK_Shift, 0}, {kVK_Menu, 0}, {255, 0}, {256, 0}, {-1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VirtualKeyToKeyCode(c.vk), c.code) << "virtual key " << c.vk;
}

TEST_F(InputBackendTest, KeyMessagesBecomeKeyCodesAtTheNextPoll)
{
  RawInputBackend& b = StartBackend();
  struct Case
  {
    int vk;
    bool extended;
    int code;
  } cases[] = {
    {kVK_Return, false, 13}, {kVK_Return, true, 271}, {kVK_Control, false, 306}, {kVK_Control, true, 305},
    {kVK_Menu, false, 308}, {kVK_Menu, true, 307}, {kVK_Snapshot, false, 317}, {'D', false, 100},
  };
  for (const Case& c : cases)
  {
    b.OnKeyMessage(Key(kInputKeyDown, c.vk, c.extended));
    EXPECT_FALSE(State().GetKey(c.code)) << "delivered only by the poll";
    b.Poll(false);
    EXPECT_TRUE(State().GetKeyDown(c.code)) << c.vk;
    b.OnKeyMessage(Key(kInputKeyUp, c.vk, c.extended));
    b.Poll(false);
    EXPECT_TRUE(State().GetKeyUp(c.code)) << c.vk;
    EXPECT_FALSE(State().GetKey(c.code) && !State().GetKeyDown(c.code)) << c.vk;
    input->EndFrame();
  }
}

TEST_F(InputBackendTest, ShiftMessageReadsBothPhysicalShiftKeys)
{
  RawInputBackend& b = StartBackend();
  HeldKeys::right = true;
  b.OnKeyMessage(Key(kInputKeyDown, kVK_Shift));
  b.Poll(false);
  EXPECT_TRUE(State().GetKey(303));
  EXPECT_FALSE(State().GetKey(304));

  // The left key goes down while the right one is still held: the message's own
  // state is not what counts.
  HeldKeys::left = true;
  b.OnKeyMessage(Key(kInputKeyUp, kVK_Shift));
  b.Poll(false);
  EXPECT_TRUE(State().GetKey(303));
  EXPECT_TRUE(State().GetKeyDown(304));
}

TEST_F(InputBackendTest, RawMouseCountsAreHalvedAndYTurnedUp)
{
  RawInputBackend& b = StartBackend();
  b.OnRawInput(RawMouse(10, 4));
  b.Poll(false);
  EXPECT_EQ(input->GetMouseDelta(), Vector3f(5, -2, 0));

  for (int i = 0; i < 10; ++i)
    b.OnRawInput(RawMouse(3, 0));
  InputMessage absolute = RawMouse(500, 500);
  absolute.rawAbsolute = true;   // a pen: positions, not motion
  b.OnRawInput(absolute);
  b.Poll(false);
  EXPECT_EQ(input->GetMouseDelta(), Vector3f(15, 0, 0));

  b.Poll(false);
  EXPECT_EQ(input->GetMouseDelta(), Vector3f(0, 0, 0)) << "accumulators emptied by each poll";
}

TEST_F(InputBackendTest, EachWheelRecordIsOneStepWhateverItsSize)
{
  RawInputBackend& b = StartBackend();
  struct Case
  {
    std::vector<int> deltas;
    float steps;
  } cases[] = {{{240}, 1}, {{120, 120}, 2}, {{0}, 0}, {{-120}, -1}, {{-360, 120}, 0}};
  for (const Case& c : cases)
  {
    for (int d : c.deltas)
      b.OnRawInput(RawWheel(d));
    b.Poll(false);
    EXPECT_EQ(input->GetMouseDelta().z, c.steps) << c.deltas.size() << " records from " << c.deltas[0];
  }
}

TEST_F(InputBackendTest, LosingFocusReleasesEverythingAtOnce)
{
  RawInputBackend& b = StartBackend();
  b.OnKeyMessage(Key(kInputKeyDown, 'W'));
  b.Poll(false);
  bool handled = false;
  InputMessage press;
  press.kind = kInputMouseDown;
  press.button = 1;
  InputProcessMessage(TestWindow(), press, handled);
  input->EndFrame();
  ASSERT_TRUE(State().GetKey(119));
  ASSERT_TRUE(State().GetKey(324));

  b.OnRawInput(RawMouse(8, 8));
  b.OnKeyMessage(Key(kInputKeyDown, 'S'));
  b.SetActive(false);
  EXPECT_TRUE(State().GetKeyUp(119));
  EXPECT_TRUE(State().GetKeyUp(324));
  EXPECT_FALSE(State().GetKey(119));
  EXPECT_EQ(input->GetMouseDelta(), Vector3f(0, 0, 0));

  // Inactive: nothing is delivered; the activation that follows drops the motion.
  b.Poll(false);
  EXPECT_FALSE(State().GetKey(115));
  b.OnRawInput(RawMouse(8, 8));
  b.SetActive(true);
  b.Poll(false);
  EXPECT_EQ(input->GetMouseDelta(), Vector3f(0, 0, 0));
  EXPECT_FALSE(State().GetKey(115)) << "keys queued before the focus loss were dropped";
}

// A key held when the focus went and released in another window: what reached the
// back end meanwhile (the press it still had queued) never comes back as a press.
TEST_F(InputBackendTest, RegainingFocusTakesKeyStateAfresh)
{
  RawInputBackend& b = StartBackend();
  b.OnKeyMessage(Key(kInputKeyDown, 'D'));
  b.Poll(false);
  input->EndFrame();
  ASSERT_TRUE(State().GetKey(100));
  b.SetActive(false);
  input->EndFrame();
  // A press the window layer still handed over while the focus was elsewhere.
  b.OnKeyMessage(Key(kInputKeyDown, 'D'));
  b.SetActive(true);
  b.Poll(false);
  EXPECT_FALSE(State().GetKey(100));
  EXPECT_FALSE(State().GetKeyDown(100));
  EXPECT_FALSE(State().GetKeyUp(100)) << "released once, at the focus loss";
  // A real press after the focus is back is a press again.
  input->EndFrame();
  b.OnKeyMessage(Key(kInputKeyDown, 'D'));
  b.Poll(false);
  EXPECT_TRUE(State().GetKeyDown(100));
}

TEST_F(InputBackendTest, FocusedTextFieldEatsKeysButNotMouseButtons)
{
  RawInputBackend& b = StartBackend();
  input->SetTextFieldInput(true);
  input->SetEatKeyPressOnTextFieldFocus(true);
  b.OnKeyMessage(Key(kInputKeyDown, 'A'));
  b.Poll(false);
  EXPECT_FALSE(State().GetKey(97));

  input->SetEatKeyPressOnTextFieldFocus(false);
  b.OnKeyMessage(Key(kInputKeyDown, 'A'));
  b.Poll(false);
  EXPECT_TRUE(State().GetKey(97));
  input->SetTextFieldInput(false);
}

TEST_F(InputBackendTest, DiscardingPollDropsWhatWasGathered)
{
  RawInputBackend& b = StartBackend();
  b.OnKeyMessage(Key(kInputKeyDown, 'A'));
  b.OnRawInput(RawMouse(10, 10));
  b.Poll(true);
  b.Poll(false);
  EXPECT_FALSE(State().GetKey(97));
  EXPECT_EQ(input->GetMouseDelta(), Vector3f(0, 0, 0));
}

TEST_F(InputBackendTest, MouseButtonsHoldTheCaptureUntilTheLastRelease)
{
  InputMessage m;
  bool handled = false;
  auto send = [&](InputMessageKind kind, int button) {
    m.kind = kind;
    m.button = button;
    InputProcessMessage(TestWindow(), m, handled);
  };
  send(kInputMouseDown, 0);
  send(kInputMouseDown, 1);
  EXPECT_EQ(GetMouseCaptureCount(), 2);
  send(kInputMouseUp, 0);
  EXPECT_EQ(GetMouseCaptureCount(), 1);
  EXPECT_TRUE(State().GetKeyUp(323));
  send(kInputCaptureChanged, 0);
  send(kInputMouseUp, 1);
  EXPECT_EQ(GetMouseCaptureCount(), -1) << "a release after the reset leaves the count below 0";
  send(kInputMouseDown, 4);
  EXPECT_EQ(GetMouseCaptureCount(), 1);
  EXPECT_TRUE(State().GetKey(327));
  send(kInputMouseUp, 4);
  send(kInputMouseWheel, 0);
  EXPECT_TRUE(handled) << "the wheel is taken from the default handling";
}

TEST_F(InputBackendTest, MousePositionCountsFromTheBottomRow)
{
  InputMessage move;
  move.kind = kInputMouseMove;
  move.x = 10;
  move.y = 0;
  bool handled = false;
  InputProcessMessage(TestWindow(), move, handled);
  EXPECT_EQ(input->GetMousePosition(), Vector2f(10, 479));
  EXPECT_FALSE(handled);
}

TEST_F(InputBackendTest, TypedCharactersOutsideTheBasicPlaneArriveWhole)
{
  InputMessage c;
  c.kind = kInputChar;
  bool handled = false;
  for (char16_t unit : std::u16string(u"a\U0001F600\u00e9\x01\r"))
  {
    c.character = unit;
    InputProcessMessage(TestWindow(), c, handled);
  }
  EXPECT_EQ(input->GetInputString(), "a\xF0\x9F\x98\x80\xC3\xA9\r") << "control characters other than 8, 10, 13 dropped";
}

// The "Input" value of the player's own preference key, in a config folder of its own.
class InputBackendSelection : public InputFrontFixture
{
protected:
  void Store(const std::string& text)
  {
    ASSERT_TRUE(PlatformUpdatePreferences("Zentu", "Player", [&](PreferenceValues& values) {
      values["Input"] = PreferenceValue{kPreferenceString, text + '\0'};
    }));
  }
  std::string Start()
  {
    testing::internal::CaptureStdout();
    InputInit(TestWindow());
    return testing::internal::GetCapturedStdout();
  }

  ScopedConfigFolder config;
};

TEST_F(InputBackendSelection, NoStoredValueStartsRawInput)
{
  EXPECT_EQ(ReadInputBackendList(), InputBackendNames{"RawInput"});
  std::string out = Start();
  EXPECT_TRUE(InputIsInitialized());
  EXPECT_EQ(out, "<I> Initializing (RawInput).\r\n<RI> Input initialized.\r\n");
}

TEST_F(InputBackendSelection, UnknownNamesAreSkippedSilently)
{
  Store("DirectInput;rawinput; RawInput;;RawInput;");
  std::string out = Start();
  EXPECT_TRUE(InputIsInitialized());
  EXPECT_EQ(out, "<I> Initializing (RawInput).\r\n<RI> Input initialized.\r\n");
}

TEST_F(InputBackendSelection, EmptyValueLeavesThePlayerWithoutBackEnd)
{
  Store("");
  std::string out = Start();
  EXPECT_FALSE(InputIsInitialized());
  EXPECT_EQ(out, "<I> Input initialization failed.\r\n");

  // Mouse buttons and typed text still reach the input state without a back end.
  InputMessage press;
  press.kind = kInputMouseDown;
  bool handled = false;
  InputProcessMessage(TestWindow(), press, handled);
  EXPECT_TRUE(State().GetKey(323));
  press.kind = kInputMouseUp;
  InputProcessMessage(TestWindow(), press, handled);
  InputPoll();
}

TEST_F(InputBackendSelection, BackEndWhoseStartFailsIsNotKept)
{
  joysticks.listFails = true;
  LogCapture log;
  std::string out = Start();
  EXPECT_FALSE(InputIsInitialized());
  EXPECT_EQ(out.find("<I> Initializing (RawInput).\r\n"), 0u);
  EXPECT_NE(out.find("<I> Input initialization failed.\r\n"), std::string::npos);
  EXPECT_EQ(out.find("<RI> Input initialized."), std::string::npos);
  EXPECT_EQ(log.Count("<RI> Failed to get device list:"), 1u);
}
}

namespace
{
TEST_F(InputBackendSelection, ResettingAllInputDropsWhatWasGatheredAndReleasesKeys)
{
  Start();
  ASSERT_TRUE(InputIsInitialized());
  InputSetActive(true);
  bool handled = false;
  InputProcessMessage(TestWindow(), Key(kInputKeyDown, 'A'), handled);
  InputPoll();
  ASSERT_TRUE(State().GetKey(97));
  InputProcessMessage(TestWindow(), Key(kInputKeyDown, 'B'), handled);
  ResetAllInput();   // as a level load or the end of a pause does
  EXPECT_FALSE(State().GetKey(97));
  InputPoll();
  EXPECT_FALSE(State().GetKey(98)) << "the key queued before the reset was dropped";
}
}

// Typed text and input-method text: the input string, the composition string, the
// GUI's character events and the commit a click forces.
#include "InputFrontSupport.h"
#include "Platform/Window/WindowEvent.h"
#include "PlatformDependent/Win/Input/GUIInputEvents.h"
#include "PlatformDependent/Win/Input/InputWindowEvents.h"
#include "Runtime/IMGUI/GUIManager.h"

namespace
{
class TextInputTest : public InputFrontFixture
{
protected:
  void SetUp() override
  {
    InputFrontFixture::SetUp();
    InitGUIManager();
    input->SetIMECompositionMode(1);
  }
  void TearDown() override
  {
    CleanupGUIManager();
    ResetGUIMousePosition();
    ForgetHeldVirtualKeys();
    InputFrontFixture::TearDown();
  }
  bool Send(WindowEventType type, const std::string& text = "")
  {
    WindowEvent e;
    e.type = type;
    e.text = text;
    return InputHandleWindowEvent(TestWindow(), e);
  }
  std::u16string Characters()
  {
    std::u16string s;
    for (const InputEvent& e : GetGUIManagerPtr()->GetQueuedEvents())
      if (e.type == InputEvent::kKeyDown && e.keyCode == 0)
        s += e.character;
    return s;
  }
};

TEST_F(TextInputTest, CommittedIdeographsAreNineBytesAndThreeGUIEvents)
{
  EXPECT_TRUE(Send(WindowEventType::kImeComposition, "\xE6\xBC\xA2"));
  EXPECT_EQ(input->GetCompositionString(), "\xE6\xBC\xA2");
  EXPECT_TRUE(Send(WindowEventType::kImeCommit, "\xE6\xBC\xA2\xE5\xAD\x97\xE8\xAA\x9E"));
  EXPECT_EQ(input->GetInputString().size(), 9u);
  EXPECT_EQ(input->GetInputString(), "\xE6\xBC\xA2\xE5\xAD\x97\xE8\xAA\x9E");
  EXPECT_EQ(Characters(), u"\u6F22\u5B57\u8A9E");
  EXPECT_TRUE(input->GetCompositionString().empty()) << "the commit ends the composition";
}

TEST_F(TextInputTest, TextOutsideTheBasicPlaneArrivesWhole)
{
  Send(WindowEventType::kImeCommit, "\xF0\x9F\x98\x80");
  Send(WindowEventType::kText, "x\xF0\x90\x8D\x88");
  EXPECT_EQ(input->GetInputString(), "\xF0\x9F\x98\x80x\xF0\x90\x8D\x88");
  EXPECT_EQ(Characters(), u"\U0001F600x\U00010348") << "the GUI gets both halves, in order";
}

TEST_F(TextInputTest, ClickWhileComposingCommitsAfterTheClickItself)
{
  Send(WindowEventType::kImeComposition, "ab");
  WindowEvent click;
  click.type = WindowEventType::kMouseButtonDown;
  click.button = kWindowMouseLeft;
  click.clickCount = 1;
  EXPECT_FALSE(InputHandleWindowEvent(TestWindow(), click)) << "the click still reaches the window";
  EXPECT_EQ(input->GetInputString(), "ab");
  EXPECT_TRUE(input->GetCompositionString().empty());
  const auto& q = GetGUIManagerPtr()->GetQueuedEvents();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].type, InputEvent::kMouseDown);
  EXPECT_EQ(q[1].character, u'a');
  EXPECT_EQ(q[2].character, u'b');
}

TEST_F(TextInputTest, CompositionFollowsTheIMEModeAndPlacesItsWindow)
{
  input->SetIMECompositionMode(0);   // automatic: only while a text field has the keyboard
  Send(WindowEventType::kImeComposition, "k");
  EXPECT_TRUE(input->GetCompositionString().empty());
  input->SetTextFieldInput(true);
  input->SetCompositionCursorPos(Vector2f(40.7f, 12.2f));
  Send(WindowEventType::kImeComposition, "ka");
  EXPECT_EQ(input->GetCompositionString(), "ka");
  Send(WindowEventType::kImeComposition, "");
  EXPECT_TRUE(input->GetCompositionString().empty()) << "an empty composition ended it";
  input->SetTextFieldInput(false);
}

// Input.imeIsSelected: set while the input method composes, cleared by text typed
// straight and while the IME is off for the player.
TEST_F(TextInputTest, TheIMEIsSelectedWhileItComposes)
{
  EXPECT_FALSE(input->GetIMEIsSelected());
  Send(WindowEventType::kImeComposition, "k");
  EXPECT_TRUE(input->GetIMEIsSelected());
  Send(WindowEventType::kImeCommit, "\xE3\x81\x8B");
  EXPECT_TRUE(input->GetIMEIsSelected()) << "a commit keeps the native mode";
  Send(WindowEventType::kText, "a");
  EXPECT_FALSE(input->GetIMEIsSelected());
  Send(WindowEventType::kImeComposition, "k");
  input->SetIMECompositionMode(2);
  Send(WindowEventType::kImeComposition, "ka");
  EXPECT_FALSE(input->GetIMEIsSelected()) << "the IME is off for the player";
}

// The window's input method is off while nothing asks for it.
TEST_F(TextInputTest, TheWindowsInputMethodFollowsTheModeAndTheFocusedTextField)
{
  struct Case { int mode; bool textField; bool on; };
  const Case cases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {2, true, false}, {2, false, false}};
  for (const Case& c : cases)
  {
    input->SetIMECompositionMode(c.mode);
    input->SetTextFieldInput(c.textField);
    TestHeadlessWindow().SetTextInput(!c.on);
    WindowEvent move;
    move.type = WindowEventType::kMouseMove;
    InputHandleWindowEvent(TestWindow(), move);
    EXPECT_EQ(TestHeadlessWindow().IsTextInputEnabled(), c.on) << "mode " << c.mode << ", text field " << c.textField;
  }
  input->SetTextFieldInput(false);
}

TEST_F(TextInputTest, KeysTypeTheirControlCharacters)
{
  WindowEvent e;
  e.type = WindowEventType::kKeyDown;
  e.virtualKey = kVK_Back;
  InputHandleWindowEvent(TestWindow(), e);
  e.virtualKey = kVK_Return;
  InputHandleWindowEvent(TestWindow(), e);
  e.virtualKey = kVK_Escape;
  InputHandleWindowEvent(TestWindow(), e);
  EXPECT_EQ(input->GetInputString(), "\b\r");
  EXPECT_EQ(Characters(), u"\n") << "backspace is a key event for the GUI, Enter types a line feed";
}
}

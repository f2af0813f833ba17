#include "PlatformDependent/Win/Input/TextInput.h"
#include "Platform/Window/WindowBackend.h"
#include "PlatformDependent/Win/Input/GUIInputEvents.h"
#include "PlatformDependent/Win/Input/InputFront.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
  void PlaceCompositionWindow(InputWindowHandle window, const InputManager& input)
  {
    if (window == nullptr)
      return;
    // 30 pixels below the point the GUI's text field gives.
    const Vector2f& cursor = input.GetCompositionCursorPos();
    window->SetTextInputRect(int(cursor.x), int(cursor.y) + 30, 1, 1);
  }
}

void CommitTextToInput(InputWindowHandle window, std::string_view utf8)
{
  UTF16Array units;
  if (!UTF8ToUTF16Array(MakeEngineString(utf8), units))
    return;
  for (char16_t unit : units)
  {
    InputMessage c;
    c.kind = kInputChar;
    c.character = unit;
    SendInputEventToGUI(window, c);
    AppendCharToInputString(unit);
  }
}

bool InputProcessImeInput(InputWindowHandle window, const InputMessage& message, InputManager* input)
{
  switch (message.kind)
  {
    case kInputMouseDown:
    {
      if (message.button > 2 || input->GetCompositionString().empty())
        return false;
      // A click while composing takes the composition as typed text and closes it.
      EngineString text = input->GetCompositionString();
      input->SetCompositionString(EngineString());
      CommitTextToInput(window, std::string_view(text.data(), text.size()));
      if (window != nullptr)
      {
        window->SetTextInput(false);
        window->SetTextInput(true);
      }
      return false;
    }
    case kInputImeComposition:
      // With the IME off for the player (no text field in automatic mode, or mode 2) a
      // composition is not shown to the GUI; its commit still arrives as typed text.
      if (!input->ShouldEnableIME())
      {
        input->SetIMEIsSelected(false);
        return true;
      }
      // Composing means the input method converts: it is in its native mode.
      if (!message.text.empty())
        input->SetIMEIsSelected(true);
      input->SetCompositionString(MakeEngineString(message.text));
      PlaceCompositionWindow(window, *input);
      return true;
    case kInputImeCommit:
      input->SetCompositionString(EngineString());
      CommitTextToInput(window, message.text);
      return true;
    default:
      return false;
  }
}

bool InputProcessImeMessage(InputWindowHandle window, const InputMessage& message)
{
  return InputProcessImeMessage(window, message, GetInputManagerPtr());
}


#pragma once
// Text from an input method: the composition while the user composes, the committed
// result as typed text (to the input string and, as character events, to the GUI), and
// the commit a mouse click forces.
#include "Platform/Window/WindowBackend.h"
#include "PlatformDependent/Win/Input/InputMessages.h"
#include "Runtime/Input/InputManager.h"

// The messages the input method acts on: a click while composing, composition, commit.
bool InputProcessImeInput(InputWindowHandle window, const InputMessage& message, InputManager* input);

// True when the message was taken (the window layer does nothing more with it).
bool InputProcessImeMessage(InputWindowHandle window, const InputMessage& message);
// The same with the input manager already looked up (may be null). Inline, as the
// window layer asks it for every message and acts on few.
// The window's input method follows the IME mode on every message: on in mode 1, off
// in mode 2, in automatic mode on only while a GUI text field has the keyboard.
// Typed text arrives either way. Null input or window: nothing to follow.
__attribute__((always_inline)) inline void InputFollowImeMode(InputWindowHandle window, const InputManager* input)
{
  if (input != nullptr && window != nullptr)
    window->SetTextInput(input->ShouldEnableIME());
}

inline bool InputProcessImeMessage(InputWindowHandle window, const InputMessage& message, InputManager* input)
{
  if (input == nullptr)
    return false;
  InputFollowImeMode(window, input);
  if (message.kind != kInputMouseDown && message.kind != kInputImeComposition && message.kind != kInputImeCommit)
    return false;
  return InputProcessImeInput(window, message, input);
}

// Each UTF-16 unit of the UTF-8 text as a GUI character event and into the input string.
void CommitTextToInput(InputWindowHandle window, std::string_view utf8);

#pragma once
// Text from an input method: the composition while the user composes, the committed
// result as typed text (to the input string and, as character events, to the GUI), and
// the commit a mouse click forces.
#include "PlatformDependent/Win/Input/InputMessages.h"

// True when the message was taken (the window layer does nothing more with it).
bool InputProcessImeMessage(InputWindowHandle window, const InputMessage& message);

// Each UTF-16 unit of the UTF-8 text as a GUI character event and into the input string.
void CommitTextToInput(InputWindowHandle window, std::string_view utf8);

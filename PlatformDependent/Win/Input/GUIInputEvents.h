#pragma once
// GUI events made from the window's input messages, one message at a time, and handed
// to the GUI manager in message order.
#include "PlatformDependent/Win/Input/InputMessages.h"
#include "Runtime/IMGUI/InputEvent.h"

void MakeGUIEvent(InputEvent& event, const InputMessage& message);
void SendInputEventToGUI(InputWindowHandle window, const InputMessage& message);
// Forgets the position of the last mouse move (tests, and a new window).
void ResetGUIMousePosition();

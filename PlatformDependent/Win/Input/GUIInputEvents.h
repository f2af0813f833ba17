#pragma once
// GUI events made from the window's input messages, one message at a time, and handed
// to the GUI manager in message order.
#include "PlatformDependent/Win/Input/InputMessages.h"
#include "Runtime/IMGUI/InputEvent.h"

class InputManager;

void MakeGUIEvent(InputEvent& event, const InputMessage& message);
void SendInputEventToGUI(InputWindowHandle window, const InputMessage& message);
// The same with the input manager already looked up (may be null).
void MakeGUIEvent(InputEvent& event, const InputMessage& message, const InputManager* input);
void SendInputEventToGUI(InputWindowHandle window, const InputMessage& message, const InputManager* input);
// Forgets the position of the last mouse move (tests, and a new window).
void ResetGUIMousePosition();

#pragma once
// Window events into input: each becomes the input messages it stands for, and each
// message goes to the input front, then to the GUI translator, then (unless the front
// took it) to the text and IME handler, the order in which a window procedure hands
// them on. Main thread only.
#include "PlatformDependent/Win/Input/InputMessages.h"

struct WindowEvent;

// True when the event was taken from the window layer's default handling (the mouse
// wheel, the input method's messages).
bool InputHandleWindowEvent(InputWindowHandle window, const WindowEvent& event);

// Whether a key is held as the window's key events last reported it; the left and right
// shift, control, alt and Windows keys follow the events' modifier state.
bool IsVirtualKeyHeld(int virtualKey);
// All keys up (the window lost the focus: releases never arrive).
void ForgetHeldVirtualKeys();

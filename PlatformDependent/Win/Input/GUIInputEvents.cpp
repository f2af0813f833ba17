/*
 * Defines the shared mouse position and reusable event, plus entry points that look up the input
 * manager for the header's inline versions.
 */
#include "PlatformDependent/Win/Input/GUIInputEvents.h"

Vector2f gLastGUIMousePosition(0, 0);
InputEvent gMadeGUIEvent;

void ResetGUIMousePosition()
{
  gLastGUIMousePosition = Vector2f(0, 0);
}

void MakeGUIEvent(InputEvent& e, const InputMessage& m)
{
  MakeGUIEvent(e, m, GetInputManagerPtr());
}

void SendInputEventToGUI(InputWindowHandle window, const InputMessage& message)
{
  SendInputEventToGUI(window, message, GetInputManagerPtr());
}


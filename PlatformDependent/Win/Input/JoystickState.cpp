/*
 * Builds a joystick's resting state, with button key codes looked up by one-based name: number 0
 * asks for "joystick 1 button 0".
 */
#include "PlatformDependent/Win/Input/JoystickState.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/FormatToString.h"

JoystickState::JoystickState(int number_) : number(number_)
{
  InitializeKeyNameTables();
  for (int b = 0; b < kJoystickStateButtons; ++b)
    buttonCodes[b] = KeyNameToKeyCode(FormatToString("joystick %d button %d", number + 1, b));
  for (float& a : axes)
    a = 0.0f;
  buttonEvents.reserve(256);
}

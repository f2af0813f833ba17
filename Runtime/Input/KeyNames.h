#pragma once
// Names of keys, mouse buttons and joystick buttons, both ways. Built once, on
// the main thread, and read-only afterwards.

#include "Runtime/Utilities/EngineString.h"

// Key codes: 0 no key; 323 + b mouse button b; 330 + b button b of any joystick;
// 330 + 20 j + b button b of joystick j (1..11).
enum
{
  kKeyCodeCount = 570,
  kMouseButtonKeyCode = 323,
  kJoystickButtonKeyCode = 330,
  kJoystickButtonsPerJoystick = 20,
  kJoystickCount = 11
};

// Builds both tables unless they exist.
void InitializeKeyNameTables();
// The code of exactly that name (case-sensitive), 0 when the name is unknown.
int KeyNameToKeyCode(const EngineString& name);
int KeyNameToKeyCode(const char* name);
// The name of the code, empty when it has none.
EngineString KeyCodeToName(int code);
// Number of named codes.
int GetKeyNameCount();

// The checks of the script forms of GetKey, GetKeyDown and GetKeyUp. By name:
// false with "Input Key named: <name> is unknown" for a name that is not in the
// table. By code: 1..569 are keys, 0 is none (false, no error), anything else is
// refused with "Invalid KeyCode enum.".
bool ScriptKeyCodeFromName(const EngineString& name, int& code, EngineString& error);
bool IsScriptKeyCodeValid(int code, EngineString& error);

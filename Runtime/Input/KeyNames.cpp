/*
 * Builds a table from key code to name and its inverse, then answers lookups in both directions
 * from them. InitializeKeyNameTables enters irregular names from a list and regular runs by loops,
 * and derives the inverse last. Lookups do not build the tables, so before that call each name
 * gives 0 and each code an empty name.
 */
#include "Runtime/Input/KeyNames.h"
#include <cstring>
#include <map>
#include <string_view>
#include "Runtime/Utilities/FormatToString.h"

namespace
{
  struct KeyNameTables
  {
    std::map<int, EngineString, std::less<int>, STLAllocator<std::pair<const int, EngineString>, kMemPermanent> > names;
    std::map<EngineString, int, std::less<EngineString>, STLAllocator<std::pair<const EngineString, int>, kMemPermanent> > codes;
    bool built = false;
  };

  KeyNameTables& Tables()
  {
    // Kept to process exit: key names are looked up until the last frame.
    static KeyNameTables* s_Tables = ENGINE_NEW(KeyNameTables, kMemPermanent);
    return *s_Tables;
  }

  struct FixedName
  {
    int code;
    const char* name;
  };

  // Names that follow no pattern; the runs between them, such as 282 to 296 for f1 to f15, are
  // entered by loops.
  const FixedName kFixedNames[] = {
    {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"}, {32, "space"},
    {127, "delete"},
    {266, "[.]"}, {267, "[/]"}, {268, "[*]"}, {269, "[-]"}, {270, "[+]"}, {271, "enter"}, {272, "equals"},
    {273, "up"}, {274, "down"}, {275, "right"}, {276, "left"}, {277, "insert"}, {278, "home"}, {279, "end"},
    {280, "page up"}, {281, "page down"},
    {300, "numlock"}, {301, "caps lock"}, {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"},
    {305, "right ctrl"}, {306, "left ctrl"}, {307, "right alt"}, {308, "left alt"}, {309, "right cmd"},
    {310, "left cmd"}, {311, "left super"}, {312, "right super"}, {313, "alt gr"}, {314, "compose"},
    {315, "help"}, {316, "print screen"}, {317, "sys req"}, {318, "break"}, {319, "menu"}, {320, "power"},
    {321, "euro"}, {322, "undo"},
  };

  void Enter(KeyNameTables& t, int code, const EngineString& name)
  {
    t.names[code] = name;
  }

  void EnterCharacter(KeyNameTables& t, int code)
  {
    char c = char(code);
    // The length is passed along because a single char has no terminator.
    Enter(t, code, MakeEngineString(std::string_view(&c, 1), kMemPermanent));
  }
}

void InitializeKeyNameTables()
{
  KeyNameTables& t = Tables();
  if (t.built)
    return;
  t.built = true;

  for (const FixedName& fixed : kFixedNames)
    Enter(t, fixed.code, MakeEngineString(fixed.name, kMemPermanent));
  for (int code = 33; code <= 64; ++code)
    if (code != '%')
      EnterCharacter(t, code);
  // Runs from '[' to 'z'. Codes 65 to 90, the capital letters, get no name, so "a" is found as 97
  // and "A" is unknown.
  for (int code = 91; code <= 122; ++code)
    EnterCharacter(t, code);
  for (int n = 0; n < 96; ++n)
    Enter(t, 160 + n, FormatToString("world %d", n));
  for (int digit = 0; digit < 10; ++digit)
    Enter(t, 256 + digit, FormatToString("[%d]", digit));
  // f1 is 282, right after page down at 281.
  for (int n = 1; n <= 15; ++n)
    Enter(t, 281 + n, FormatToString("f%d", n));
  // Seven buttons fill 323 to 329, up to the first joystick code.
  for (int button = 0; button < 7; ++button)
    Enter(t, kMouseButtonKeyCode + button, FormatToString("mouse %d", button));
  // Joystick 0 stands for any joystick and has its own form of name. The last entry, joystick 11
  // button 19, is 330 + 220 + 19 = 569, the highest valid code, so raising a count here needs a
  // larger kKeyCodeCount.
  for (int joystick = 0; joystick <= kJoystickCount; ++joystick)
  {
    for (int button = 0; button < kJoystickButtonsPerJoystick; ++button)
    {
      EngineString name = joystick == 0 ? FormatToString("joystick button %d", button)
                                        : FormatToString("joystick %d button %d", joystick, button);
      Enter(t, kJoystickButtonKeyCode + kJoystickButtonsPerJoystick * joystick + button, name);
    }
  }

  // Done once the names are final. The walk goes up by code, so if two codes ever shared a name
  // the higher one would be kept.
  t.codes.clear();
  for (const auto& entry : t.names)
    t.codes[MakeEngineString(entry.second, kMemPermanent)] = entry.first;
}

int KeyNameToKeyCode(const EngineString& name)
{
  const KeyNameTables& t = Tables();
  auto it = t.codes.find(name);
  // Code 0 is not in the table, so this result cannot be mistaken for a real key.
  return it == t.codes.end() ? 0 : it->second;
}

int KeyNameToKeyCode(const char* name)
{
  // A null name is looked up as an empty one.
  return KeyNameToKeyCode(MakeEngineString(name != nullptr ? name : ""));
}

EngineString KeyCodeToName(int code)
{
  const KeyNameTables& t = Tables();
  auto it = t.names.find(code);
  return it == t.names.end() ? EngineString() : it->second;
}

int GetKeyNameCount()
{
  // 478 once built: 47 fixed names, 63 characters, 96 "world" names, 10 keypad digits, 15 function
  // keys, 7 mouse and 240 joystick buttons.
  return int(Tables().names.size());
}

bool ScriptKeyCodeFromName(const EngineString& name, int& code, EngineString& error)
{
  // Written on failure too, so the caller's code becomes 0 then. The error text is touched only on
  // failure.
  code = KeyNameToKeyCode(name);
  if (code != 0)
    return true;
  error = FormatToString("Input Key named: %s is unknown", name.c_str());
  return false;
}

bool IsScriptKeyCodeValid(int code, EngineString& error)
{
  // A range test, not a table lookup: 299 passes although it has no name.
  if (code > 0 && code < kKeyCodeCount)
    return true;
  if (code != 0)
    error = MakeEngineString("Invalid KeyCode enum.");
  return false;
}

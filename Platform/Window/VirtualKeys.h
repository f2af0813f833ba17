#pragma once
// Windows virtual-key codes as numbers: the key identities the window events carry
// (WindowEvent::virtualKey) and the input code maps to engine key codes. Letters
// and digits are their upper-case ASCII codes ('A' 65 .. 'Z' 90, '0' 48 .. '9' 57).

enum VirtualKey : int
{
  kVK_Back = 8,
  kVK_Tab = 9,
  kVK_Clear = 12,
  kVK_Return = 13,
  kVK_Shift = 16,
  kVK_Control = 17,
  kVK_Menu = 18,       // Alt
  kVK_Pause = 19,
  kVK_Capital = 20,    // Caps Lock
  kVK_Escape = 27,
  kVK_Space = 32,
  kVK_Prior = 33,      // Page Up
  kVK_Next = 34,       // Page Down
  kVK_End = 35,
  kVK_Home = 36,
  kVK_Left = 37,
  kVK_Up = 38,
  kVK_Right = 39,
  kVK_Down = 40,
  kVK_Select = 41,
  kVK_Print = 42,
  kVK_Execute = 43,
  kVK_Snapshot = 44,   // Print Screen
  kVK_Insert = 45,
  kVK_Delete = 46,
  kVK_Help = 47,
  kVK_0 = 48,
  kVK_9 = 57,
  kVK_A = 65,
  kVK_Z = 90,
  kVK_LWin = 91,
  kVK_RWin = 92,
  kVK_Apps = 93,
  kVK_Sleep = 95,
  kVK_Numpad0 = 96,
  kVK_Numpad9 = 105,
  kVK_Multiply = 106,
  kVK_Add = 107,
  kVK_Separator = 108,
  kVK_Subtract = 109,
  kVK_Decimal = 110,
  kVK_Divide = 111,
  kVK_F1 = 112,
  kVK_F12 = 123,
  kVK_F15 = 126,
  kVK_F24 = 135,
  kVK_NumLock = 144,
  kVK_Scroll = 145,
  kVK_LShift = 160,
  kVK_RShift = 161,
  kVK_LControl = 162,
  kVK_RControl = 163,
  kVK_LMenu = 164,
  kVK_RMenu = 165,
  kVK_Oem1 = 186,      // ';:' on a US keyboard
  kVK_OemPlus = 187,
  kVK_OemComma = 188,
  kVK_OemMinus = 189,
  kVK_OemPeriod = 190,
  kVK_Oem2 = 191,      // '/?'
  kVK_Oem3 = 192,      // '`~'
  kVK_Oem4 = 219,      // '[{'
  kVK_Oem5 = 220,      // '\|'
  kVK_Oem6 = 221,      // ']}'
  kVK_Oem7 = 222,      // quote
  kVK_Oem8 = 223,
  kVK_Oem102 = 226     // the extra key beside left Shift on ISO keyboards
};

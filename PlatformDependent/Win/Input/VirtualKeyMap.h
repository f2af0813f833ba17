#pragma once
// Virtual key to engine key code: the table the key handler and the GUI events share.
#include <array>
#include <cstddef>
#include "Platform/Window/VirtualKeys.h"

namespace VirtualKeyMapDetail
{
  const int kVirtualKeyTableSize = 256;
  typedef std::array<int, kVirtualKeyTableSize> KeyTable;

  constexpr KeyTable MakeKeyTable()
  {
    KeyTable t{};
    t[kVK_Back] = 8; t[kVK_Tab] = 9; t[kVK_Return] = 13;
    t[kVK_Control] = 306;
    t[kVK_Pause] = 19; t[kVK_Capital] = 301;
    t[kVK_Escape] = 27; t[kVK_Space] = 32;
    t[kVK_Prior] = 280; t[kVK_Next] = 281; t[kVK_End] = 279; t[kVK_Home] = 278;
    t[kVK_Left] = 276; t[kVK_Up] = 273; t[kVK_Right] = 275; t[kVK_Down] = 274;
    t[kVK_Snapshot] = 317;   // "sys req", not "print screen": kept for existing games' bindings
    t[kVK_Insert] = 277; t[kVK_Delete] = 127;
    for (int vk = kVK_0; vk <= kVK_9; ++vk)
      t[vk] = vk;
    for (int vk = kVK_A; vk <= kVK_Z; ++vk)
      t[vk] = vk + ('a' - 'A');
    t[kVK_LWin] = 310; t[kVK_RWin] = 309; t[kVK_Apps] = 319;
    for (int vk = kVK_Numpad0; vk <= kVK_Numpad9; ++vk)
      t[vk] = 256 + (vk - kVK_Numpad0);
    t[kVK_Multiply] = 268; t[kVK_Add] = 270; t[kVK_Subtract] = 269; t[kVK_Decimal] = 266; t[kVK_Divide] = 267;
    for (int vk = kVK_F1; vk <= kVK_F15; ++vk)
      t[vk] = 282 + (vk - kVK_F1);
    t[kVK_NumLock] = 300; t[kVK_Scroll] = 302;
    t[kVK_LShift] = 304; t[kVK_RShift] = 303;
    t[kVK_LControl] = 306; t[kVK_RControl] = 305;
    t[kVK_LMenu] = 308; t[kVK_RMenu] = 307;
    t[kVK_Oem1] = 59; t[kVK_OemPlus] = 61; t[kVK_OemComma] = 44;
    t[kVK_OemMinus] = 45; t[kVK_OemPeriod] = 46; t[kVK_Oem2] = 47;
    t[kVK_Oem3] = 96; t[kVK_Oem8] = 96;
    t[kVK_Oem4] = 91; t[kVK_Oem6] = 93; t[kVK_Oem7] = 39;
    t[kVK_Oem5] = 92; t[kVK_Oem102] = 92;
    return t;
  }

  // Constant data: the table needs no filling step at start-up.
  inline constexpr KeyTable kVirtualKeyMap = MakeKeyTable();
}

// The engine key code of a virtual key; 0 for keys without one (the bare shift and alt
// keys among them, which the key handler treats itself) and for codes of 256 and above.
// Inline: every key event looks one up, twice.
inline int VirtualKeyToKeyCode(int virtualKey)
{
  if (virtualKey < 0 || virtualKey >= VirtualKeyMapDetail::kVirtualKeyTableSize)
    return 0;
  return VirtualKeyMapDetail::kVirtualKeyMap[std::size_t(virtualKey)];
}

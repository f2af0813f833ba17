#include "PlatformDependent/Win/Input/VirtualKeyMap.h"
#include <array>
#include <cstddef>
#include "PlatformDependent/Win/Input/VirtualKeys.h"

namespace
{
  typedef std::array<int, kVirtualKeyCount> KeyTable;

  constexpr KeyTable MakeKeyTable()
  {
    KeyTable t{};
    t[kVKBack] = 8; t[kVKTab] = 9; t[kVKReturn] = 13;
    t[kVKControl] = 306;
    t[kVKPause] = 19; t[kVKCapital] = 301;
    t[kVKEscape] = 27; t[kVKSpace] = 32;
    t[kVKPrior] = 280; t[kVKNext] = 281; t[kVKEnd] = 279; t[kVKHome] = 278;
    t[kVKLeft] = 276; t[kVKUp] = 273; t[kVKRight] = 275; t[kVKDown] = 274;
    t[kVKSnapshot] = 317;   // "sys req", not "print screen": kept for existing games' bindings
    t[kVKInsert] = 277; t[kVKDelete] = 127;
    for (int vk = kVK0; vk <= kVK9; ++vk)
      t[vk] = vk;
    for (int vk = kVKA; vk <= kVKZ; ++vk)
      t[vk] = vk + ('a' - 'A');
    t[kVKLWin] = 310; t[kVKRWin] = 309; t[kVKApps] = 319;
    for (int vk = kVKNumpad0; vk <= kVKNumpad9; ++vk)
      t[vk] = 256 + (vk - kVKNumpad0);
    t[kVKMultiply] = 268; t[kVKAdd] = 270; t[kVKSubtract] = 269; t[kVKDecimal] = 266; t[kVKDivide] = 267;
    for (int vk = kVKF1; vk <= kVKF15; ++vk)
      t[vk] = 282 + (vk - kVKF1);
    t[kVKNumLock] = 300; t[kVKScroll] = 302;
    t[kVKLShift] = 304; t[kVKRShift] = 303;
    t[kVKLControl] = 306; t[kVKRControl] = 305;
    t[kVKLMenu] = 308; t[kVKRMenu] = 307;
    t[kVKOem1] = 59; t[kVKOemPlus] = 61; t[kVKOemComma] = 44;
    t[kVKOemMinus] = 45; t[kVKOemPeriod] = 46; t[kVKOem2] = 47;
    t[kVKOem3] = 96; t[kVKOem8] = 96;
    t[kVKOem4] = 91; t[kVKOem6] = 93; t[kVKOem7] = 39;
    t[kVKOem5] = 92; t[kVKOem102] = 92;
    return t;
  }

  // Constant data: the table needs no filling step at start-up.
  constexpr KeyTable kVirtualKeyMap = MakeKeyTable();
}

int VirtualKeyToKeyCode(int virtualKey)
{
  if (virtualKey < 0 || virtualKey >= kVirtualKeyCount)
    return 0;
  return kVirtualKeyMap[std::size_t(virtualKey)];
}

#pragma once
// The virtual-key codes the input front works with: the window layer reports every key
// by one of these, whatever the keyboard below it is.

enum VirtualKey
{
  kVKBack = 8, kVKTab = 9, kVKReturn = 13,
  kVKShift = 16, kVKControl = 17, kVKMenu = 18, kVKPause = 19, kVKCapital = 20,
  kVKEscape = 27, kVKSpace = 32,
  kVKPrior = 33, kVKNext = 34, kVKEnd = 35, kVKHome = 36,
  kVKLeft = 37, kVKUp = 38, kVKRight = 39, kVKDown = 40,
  kVKSnapshot = 44, kVKInsert = 45, kVKDelete = 46,
  kVK0 = 48, kVK9 = 57, kVKA = 65, kVKZ = 90,
  kVKLWin = 91, kVKRWin = 92, kVKApps = 93,
  kVKNumpad0 = 96, kVKNumpad9 = 105,
  kVKMultiply = 106, kVKAdd = 107, kVKSubtract = 109, kVKDecimal = 110, kVKDivide = 111,
  kVKF1 = 112, kVKF15 = 126,
  kVKNumLock = 144, kVKScroll = 145,
  kVKLShift = 160, kVKRShift = 161, kVKLControl = 162, kVKRControl = 163, kVKLMenu = 164, kVKRMenu = 165,
  kVKOem1 = 186, kVKOemPlus = 187, kVKOemComma = 188, kVKOemMinus = 189, kVKOemPeriod = 190, kVKOem2 = 191,
  kVKOem3 = 192, kVKOem4 = 219, kVKOem5 = 220, kVKOem6 = 221, kVKOem7 = 222, kVKOem8 = 223, kVKOem102 = 226,
  kVirtualKeyCount = 256
};

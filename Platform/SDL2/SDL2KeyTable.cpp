#include "Platform/SDL2/SDL2KeyTable.h"
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowEvent.h"

#include <SDL2/SDL.h>
static_assert(kVK_A == 0x41 && kVK_Z == 0x5A, "the header's letter range");
#include <cstdint>

namespace
{
struct KeyRow
{
  int sdlScancode;
  int virtualKey;
  int scanCode;
  bool extended;
};

// Letters and digits are computed; everything else is a row.
constexpr KeyRow kKeyRows[] = {
  {SDL_SCANCODE_RETURN, kVK_Return, 0x1C, false},
  {SDL_SCANCODE_ESCAPE, kVK_Escape, 0x01, false},
  {SDL_SCANCODE_BACKSPACE, kVK_Back, 0x0E, false},
  {SDL_SCANCODE_TAB, kVK_Tab, 0x0F, false},
  {SDL_SCANCODE_SPACE, kVK_Space, 0x39, false},
  {SDL_SCANCODE_MINUS, kVK_OemMinus, 0x0C, false},
  {SDL_SCANCODE_EQUALS, kVK_OemPlus, 0x0D, false},
  {SDL_SCANCODE_LEFTBRACKET, kVK_Oem4, 0x1A, false},
  {SDL_SCANCODE_RIGHTBRACKET, kVK_Oem6, 0x1B, false},
  {SDL_SCANCODE_BACKSLASH, kVK_Oem5, 0x2B, false},
  {SDL_SCANCODE_NONUSHASH, kVK_Oem7, 0x2B, false},
  {SDL_SCANCODE_SEMICOLON, kVK_Oem1, 0x27, false},
  {SDL_SCANCODE_APOSTROPHE, kVK_Oem7, 0x28, false},
  {SDL_SCANCODE_GRAVE, kVK_Oem3, 0x29, false},
  {SDL_SCANCODE_COMMA, kVK_OemComma, 0x33, false},
  {SDL_SCANCODE_PERIOD, kVK_OemPeriod, 0x34, false},
  {SDL_SCANCODE_SLASH, kVK_Oem2, 0x35, false},
  {SDL_SCANCODE_CAPSLOCK, kVK_Capital, 0x3A, false},
  {SDL_SCANCODE_F11, kVK_F1 + 10, 0x57, false},
  {SDL_SCANCODE_F12, kVK_F1 + 11, 0x58, false},
  {SDL_SCANCODE_PRINTSCREEN, kVK_Snapshot, 0x37, true},
  {SDL_SCANCODE_SCROLLLOCK, kVK_Scroll, 0x46, false},
  {SDL_SCANCODE_PAUSE, kVK_Pause, 0x45, false},
  {SDL_SCANCODE_INSERT, kVK_Insert, 0x52, true},
  {SDL_SCANCODE_HOME, kVK_Home, 0x47, true},
  {SDL_SCANCODE_PAGEUP, kVK_Prior, 0x49, true},
  {SDL_SCANCODE_DELETE, kVK_Delete, 0x53, true},
  {SDL_SCANCODE_END, kVK_End, 0x4F, true},
  {SDL_SCANCODE_PAGEDOWN, kVK_Next, 0x51, true},
  {SDL_SCANCODE_RIGHT, kVK_Right, 0x4D, true},
  {SDL_SCANCODE_LEFT, kVK_Left, 0x4B, true},
  {SDL_SCANCODE_DOWN, kVK_Down, 0x50, true},
  {SDL_SCANCODE_UP, kVK_Up, 0x48, true},
  {SDL_SCANCODE_NUMLOCKCLEAR, kVK_NumLock, 0x45, true},
  {SDL_SCANCODE_KP_DIVIDE, kVK_Divide, 0x35, true},
  {SDL_SCANCODE_KP_MULTIPLY, kVK_Multiply, 0x37, false},
  {SDL_SCANCODE_KP_MINUS, kVK_Subtract, 0x4A, false},
  {SDL_SCANCODE_KP_PLUS, kVK_Add, 0x4E, false},
  {SDL_SCANCODE_KP_ENTER, kVK_Return, 0x1C, true},
  {SDL_SCANCODE_KP_1, kVK_Numpad0 + 1, 0x4F, false},
  {SDL_SCANCODE_KP_2, kVK_Numpad0 + 2, 0x50, false},
  {SDL_SCANCODE_KP_3, kVK_Numpad0 + 3, 0x51, false},
  {SDL_SCANCODE_KP_4, kVK_Numpad0 + 4, 0x4B, false},
  {SDL_SCANCODE_KP_5, kVK_Numpad0 + 5, 0x4C, false},
  {SDL_SCANCODE_KP_6, kVK_Numpad0 + 6, 0x4D, false},
  {SDL_SCANCODE_KP_7, kVK_Numpad0 + 7, 0x47, false},
  {SDL_SCANCODE_KP_8, kVK_Numpad0 + 8, 0x48, false},
  {SDL_SCANCODE_KP_9, kVK_Numpad0 + 9, 0x49, false},
  {SDL_SCANCODE_KP_0, kVK_Numpad0, 0x52, false},
  {SDL_SCANCODE_KP_PERIOD, kVK_Decimal, 0x53, false},
  {SDL_SCANCODE_NONUSBACKSLASH, kVK_Oem102, 0x56, false},
  {SDL_SCANCODE_APPLICATION, kVK_Apps, 0x5D, true},
  {SDL_SCANCODE_F13, kVK_F1 + 12, 0x64, false},
  {SDL_SCANCODE_F14, kVK_F1 + 13, 0x65, false},
  {SDL_SCANCODE_F15, kVK_F1 + 14, 0x66, false},
  {SDL_SCANCODE_F16, kVK_F1 + 15, 0x67, false},
  {SDL_SCANCODE_F17, kVK_F1 + 16, 0x68, false},
  {SDL_SCANCODE_F18, kVK_F1 + 17, 0x69, false},
  {SDL_SCANCODE_F19, kVK_F1 + 18, 0x6A, false},
  {SDL_SCANCODE_F20, kVK_F1 + 19, 0x6B, false},
  {SDL_SCANCODE_F21, kVK_F1 + 20, 0x6C, false},
  {SDL_SCANCODE_F22, kVK_F1 + 21, 0x6D, false},
  {SDL_SCANCODE_F23, kVK_F1 + 22, 0x6E, false},
  {SDL_SCANCODE_F24, kVK_F1 + 23, 0x76, false},
  {SDL_SCANCODE_LCTRL, kVK_Control, 0x1D, false},
  {SDL_SCANCODE_RCTRL, kVK_Control, 0x1D, true},
  {SDL_SCANCODE_LSHIFT, kVK_Shift, 0x2A, false},
  {SDL_SCANCODE_RSHIFT, kVK_Shift, 0x36, false},
  {SDL_SCANCODE_LALT, kVK_Menu, 0x38, false},
  {SDL_SCANCODE_RALT, kVK_Menu, 0x38, true},
  {SDL_SCANCODE_LGUI, kVK_LWin, 0x5B, true},
  {SDL_SCANCODE_RGUI, kVK_RWin, 0x5C, true},
};

// Set-1 make codes of A..Z and of 1..9, 0 in SDL's order.
constexpr int kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
}

namespace
{
typedef SDL2KeyEntry KeyEntry;
static_assert(SDL_NUM_SCANCODES == kSDL2ScancodeCount);

struct KeyTable
{
  KeyEntry entries[SDL_NUM_SCANCODES];
};

constexpr KeyTable MakeKeyTable()
{
  KeyTable table{};
  for (int i = 0; i < 26; ++i)
    table.entries[SDL_SCANCODE_A + i] = {std::uint8_t(kVK_A + i), std::uint8_t(kLetterScanCodes[i]), false};
  for (int index = 0; index < 10; ++index)   // 0 for '1' .. 9 for '0'
    table.entries[SDL_SCANCODE_1 + index] = {std::uint8_t(index == 9 ? kVK_0 : kVK_0 + 1 + index), std::uint8_t(0x02 + index), false};
  for (int i = 0; i < 10; ++i)
    table.entries[SDL_SCANCODE_F1 + i] = {std::uint8_t(kVK_F1 + i), std::uint8_t(0x3B + i), false};
  // The first row of a scancode counts, as a search of the rows would find it.
  for (int r = int(sizeof(kKeyRows) / sizeof(kKeyRows[0])) - 1; r >= 0; --r)
  {
    const KeyRow& row = kKeyRows[r];
    table.entries[row.sdlScancode] = {std::uint8_t(row.virtualKey), std::uint8_t(row.scanCode), row.extended};
  }
  return table;
}

constexpr KeyTable kKeyTable = MakeKeyTable();
}

// Constant data, made at compile time.
const SDL2KeyEntry* const kSDL2KeyEntries = kKeyTable.entries;

// The header's SDL2ModifiersToWindowModifiers relies on these.
static_assert(kWindowModCapsLock == 1u << 8 && kWindowModNumLock == 1u << 9);
static_assert(KMOD_LSHIFT == 1 && KMOD_RSHIFT == 2 && kWindowModLeftShift == 1 && kWindowModRightShift == 2);
static_assert((KMOD_LCTRL >> 4) == kWindowModLeftControl && (KMOD_RCTRL >> 4) == kWindowModRightControl);
static_assert((KMOD_LALT >> 4) == kWindowModLeftAlt && (KMOD_RALT >> 4) == kWindowModRightAlt);
static_assert((KMOD_LGUI >> 4) == kWindowModLeftCommand && (KMOD_RGUI >> 4) == kWindowModRightCommand);
static_assert((KMOD_CAPS >> 5) == kWindowModCapsLock && (KMOD_NUM >> 3) == kWindowModNumLock);

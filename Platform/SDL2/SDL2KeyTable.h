#pragma once
// SDL's key identities in the terms of the window events: a Windows virtual-key code,
// the set-1 make code and the extended flag, as the same key reports them on Windows.
// Shift, Ctrl and Alt give the shared codes (16, 17, 18) with the side in the scancode
// and the extended flag, as key messages do. Pure functions; no SDL state.

#include <cstdint>

struct SDL2WindowsKey
{
  int virtualKey = 0;
  int scanCode = 0;
  bool extended = false;
};

// One entry per SDL scancode, made at compile time from the key rows and the computed
// ranges: a key event is translated with one look-up.
struct SDL2KeyEntry
{
  std::uint8_t virtualKey = 0;
  std::uint8_t scanCode = 0;
  bool extended = false;
};
constexpr int kSDL2ScancodeCount = 512;
extern const SDL2KeyEntry* const kSDL2KeyEntries;   // kSDL2ScancodeCount entries

// sdlScancode is an SDL_Scancode, sdlKeycode the SDL_Keycode the layout gives it
// (letters follow the layout, as virtual keys do). Unknown keys give all zeros.
// Inline: every key event takes it.
inline SDL2WindowsKey SDL2KeyToWindowsKey(int sdlScancode, int sdlKeycode)
{
  SDL2WindowsKey key;
  if (sdlScancode < 0 || sdlScancode >= kSDL2ScancodeCount)
    return key;
  const SDL2KeyEntry& entry = kSDL2KeyEntries[sdlScancode];
  key.virtualKey = entry.virtualKey;
  key.scanCode = entry.scanCode;
  key.extended = entry.extended;
  // A letter key's virtual key follows the layout, as on Windows (AZERTY's A sits
  // where QWERTY has Q). The scancode stays the physical position. 0x41..0x5A: the
  // virtual keys of A..Z.
  if (sdlKeycode >= 'a' && sdlKeycode <= 'z' && key.virtualKey >= 0x41 && key.virtualKey <= 0x5A)
    key.virtualKey = 0x41 + (sdlKeycode - 'a');
  return key;
}

// SDL_Keymod bits to WindowModifier bits (inline: every key and mouse event takes it).
// The side bits keep their order in both sets: shifts as they are, the control, alt
// and command pairs four places down; the two locks swap places (checked in the .cpp).
namespace SDL2KeyTableDetail
{
  constexpr uint32_t ModifierBits(uint32_t mod)
  {
    return (mod & 3u) | ((mod >> 4) & 0xFCu) | ((mod >> 5) & (1u << 8)) | ((mod >> 3) & (1u << 9));
  }
  // Each result bit comes from one SDL bit, so the two bytes are looked up apart.
  struct ModifierTables
  {
    uint16_t low[256];
    uint16_t high[256];
  };
  constexpr ModifierTables MakeModifierTables()
  {
    ModifierTables tables{};
    for (uint32_t b = 0; b < 256; ++b)
    {
      tables.low[b] = uint16_t(ModifierBits(b));
      tables.high[b] = uint16_t(ModifierBits(b << 8));
    }
    return tables;
  }
  inline constexpr ModifierTables kModifierTables = MakeModifierTables();
}

inline uint32_t SDL2ModifiersToWindowModifiers(int sdlKeymod)
{
  const uint32_t mod = uint32_t(sdlKeymod);
  return uint32_t(SDL2KeyTableDetail::kModifierTables.low[mod & 0xFFu]) | SDL2KeyTableDetail::kModifierTables.high[(mod >> 8) & 0xFFu];
}

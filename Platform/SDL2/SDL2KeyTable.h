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

// sdlScancode is an SDL_Scancode, sdlKeycode the SDL_Keycode the layout gives it
// (letters follow the layout, as virtual keys do). Unknown keys give all zeros.
SDL2WindowsKey SDL2KeyToWindowsKey(int sdlScancode, int sdlKeycode);

// SDL_Keymod bits to WindowModifier bits (inline: every key and mouse event takes it).
// The side bits keep their order in both sets: shifts as they are, the control, alt
// and command pairs four places down; the two locks swap places (checked in the .cpp).
inline uint32_t SDL2ModifiersToWindowModifiers(int sdlKeymod)
{
  const uint32_t mod = uint32_t(sdlKeymod);
  return (mod & 3u) | ((mod >> 4) & 0xFCu) | ((mod >> 5) & (1u << 8)) | ((mod >> 3) & (1u << 9));
}

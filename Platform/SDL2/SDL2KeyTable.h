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

// SDL_Keymod bits to WindowModifier bits.
uint32_t SDL2ModifiersToWindowModifiers(int sdlKeymod);

/*
 * Shows an SDL error box, but only after the environment names an X11 or Wayland display;
 * otherwise the caller gets false at once.
 */
#include "Platform/WinAPI/PlatformMessageBox.h"
#include <cstdlib>
#include <SDL2/SDL.h>

bool PlatformHasDisplay()
{
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as no display.
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

bool PlatformShowErrorMessageBox(const char* title, const char* text)
{
  if (!PlatformHasDisplay())
    return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0;
}

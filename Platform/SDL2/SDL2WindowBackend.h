#pragma once
// The window interface over SDL2's video and event subsystems (X11 or Wayland,
// whatever SDL finds). Made only when a display can be opened. SDL's own signal
// handlers are switched off (the player catches the close signals itself), the last
// window's close does not become a quit (scripts may refuse it), and full-screen
// windows are not minimised when they lose the focus (the window procedure decides).
// One at a time per process; main thread only, except PostEvent.

#include "Platform/Window/WindowBackend.h"

#include <memory>
#include <string>

// Null when SDL's video cannot start (no display), with SDL's reason in error.
std::unique_ptr<WindowBackend> CreateSDL2WindowBackend(std::string& error);

// The X11 display and window of a window of this back end (its native handle), for an
// EGL surface on it; false when the window is not on X11.
bool GetX11HandlesOfSDL2Window(uintptr_t nativeHandle, void** display, unsigned long* window);

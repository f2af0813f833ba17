#pragma once
// Stand-in for the modal error dialog: SDL2's simple message box, shown only when
// the session has a display to show it on.

// True when a display server is named in the environment (X11 or Wayland).
bool PlatformHasDisplay();
// Shows a modal error box and returns when it is closed; false when none could be shown.
bool PlatformShowErrorMessageBox(const char* title, const char* text);

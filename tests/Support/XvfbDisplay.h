#pragma once
// A private X display for tests that need a real window system: one Xvfb server per
// test process (no window manager), started on first use on a free display number and
// ended at exit. The process's DISPLAY is set only while a back end connects, so the
// rest of the suite never sees a display.

#include "Platform/Window/WindowBackend.h"

#include <memory>
#include <string>

// ":N" of the running server, or empty with the reason (no Xvfb, it did not start).
std::string GetTestXDisplay(std::string& reason);

// The SDL2 back end on the test display; null with the reason to skip.
std::unique_ptr<WindowBackend> OpenTestSDL2Backend(std::string& reason);

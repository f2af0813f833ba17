#pragma once
// The GL context interface over SDL2's OpenGL support, for the windows of the SDL2
// window back end (GLX under X11, EGL under SDL's offscreen driver). The master's
// hidden window "ZentuHiddenWindow" is made when the system is made, on the main
// thread (SDL windows are made there only); contexts may then be made and made
// current on another thread. Window contexts share with the current context at
// creation. A window's framebuffer is the one it was made with.

#include "Platform/GLContext/GLContextSystem.h"

#include <memory>
#include <string>

// Needs a running SDL2 window back end; null with SDL's reason.
std::unique_ptr<GLContextSystem> CreateSDL2GLContextSystem(std::string& error);

// Sets SDL's framebuffer attributes for the next OpenGL window: RGBA8, depth 24,
// stencil 8, double-buffered, the sample count.
void SetGLFramebufferAttributes(int samples);

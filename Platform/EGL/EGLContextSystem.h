#pragma once
// The GL context interface over EGL without a window system: Mesa's surfaceless
// platform, else the device platform; every drawable is a pbuffer (a hidden surface,
// or one of a headless window's client size). For tests, benchmarks and headless
// windows. Desktop OpenGL, compatibility profile.

#include "Platform/GLContext/GLContextSystem.h"

#include <memory>
#include <string>

// Null with the reason when no EGL display with desktop OpenGL can be started.
std::unique_ptr<GLContextSystem> CreateEGLContextSystem(std::string& error);

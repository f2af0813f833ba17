#pragma once
// The OpenGL ES 1.x and EGL headers, for their types and constants only: every
// function is reached through the GLESEntryPoints table.
#define GL_GLEXT_PROTOTYPES 1
#define EGL_NO_X11 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

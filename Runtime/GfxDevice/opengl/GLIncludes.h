#pragma once
// The OpenGL headers with every prototype declared: only their types are used (the
// entry-point table takes its pointer types from them); the functions are never
// linked, every call goes through the table.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

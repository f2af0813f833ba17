/*
 * Holds the single process-wide pointer, null at first, that the setter swaps without owning.
 */
#include "Platform/GLContext/GLContextSystem.h"

namespace
{
// Not guarded by a lock.
GLContextSystem* s_System = nullptr;
}

GLContextSystem* SetGLContextSystem(GLContextSystem* system)
{
  GLContextSystem* previous = s_System;
  s_System = system;
  return previous;
}

GLContextSystem* GetGLContextSystem()
{
  return s_System;
}

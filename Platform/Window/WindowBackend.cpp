/*
 * Holds the process-wide backend pointer; setting it returns the old one for later restoring.
 */
#include "Platform/Window/WindowBackend.h"

namespace
{
WindowBackend* g_WindowBackend = nullptr;
}

WindowBackend* SetWindowBackend(WindowBackend* backend)
{
  WindowBackend* previous = g_WindowBackend;
  g_WindowBackend = backend;
  return previous;
}

WindowBackend* GetWindowBackend()
{
  return g_WindowBackend;
}

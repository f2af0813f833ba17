#pragma once
// The engine's mouse position: pixels from the left and from the bottom row of the
// window (the screen manager's height), from client pixels counted from the top.
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Vector2.h"

// The window's height in pixels as the screen manager has it, 0 without one.
inline float InputScreenHeight()
{
  const ScreenManager* screen = GetScreenManagerPtr();
  return screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

// Inline: every mouse move takes it.
inline Vector2f ClientToInputPosition(float clientX, float clientY, float height)
{
  return Vector2f(clientX, height - clientY - 1.0f);
}

inline Vector2f ClientToInputPosition(float clientX, float clientY)
{
  return ClientToInputPosition(clientX, clientY, InputScreenHeight());
}

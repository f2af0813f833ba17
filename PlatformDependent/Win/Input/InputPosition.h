#pragma once
// The engine's mouse position: pixels from the left and from the bottom row of the
// window (the screen manager's height), from client pixels counted from the top.
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Vector2.h"

// Inline: every mouse move takes it.
inline Vector2f ClientToInputPosition(float clientX, float clientY)
{
  const ScreenManager* screen = GetScreenManagerPtr();
  float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
  return Vector2f(clientX, height - clientY - 1.0f);
}

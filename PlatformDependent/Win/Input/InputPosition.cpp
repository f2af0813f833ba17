/*
 * Flips y so that row 0 of a 600-pixel-high screen becomes 599 and row 599 becomes 0.
 */
#include "PlatformDependent/Win/Input/InputPosition.h"
#include "Runtime/Graphics/ScreenManager.h"

Vector2f ClientToInputPosition(float clientX, float clientY)
{
  const ScreenManager* screen = GetScreenManagerPtr();
  float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
  return Vector2f(clientX, height - clientY - 1.0f);
}

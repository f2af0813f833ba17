#pragma once
// The engine's mouse position: pixels from the left and from the bottom row of the
// window (the screen manager's height), from client pixels counted from the top.
#include "Runtime/Math/Vector2.h"

Vector2f ClientToInputPosition(float clientX, float clientY);

#pragma once
// Points drawn from a Rand. Every user takes the same helper so the order of draws,
// and with it a seeded sequence, is the same everywhere.

#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// min < max: min + word mod (max - min); max < min: min - word mod (min - max); equal:
// min without a draw. The spans are taken unsigned so the widest range is defined.
int RandomRange(Rand& r, int min, int max);
// z = 1 - 2 u1, angle (1 - u2) * 2 pi: a point on the unit sphere from two draws.
Vector3f RandomUnitVector(Rand& r);
// RandomUnitVector scaled by the cube root of a third draw.
Vector3f RandomPointInsideUnitSphere(Rand& r);
// Angle (1 - u1) * 2 pi, radius sqrt(1 - u2).
Vector2f RandomPointInsideUnitCircle(Rand& r);

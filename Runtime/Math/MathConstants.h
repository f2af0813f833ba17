#pragma once
// Constants computed once by start-up initialisation, before main.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

extern Matrix4x4f gIdentityMatrix;
// Positive infinity (bits 0x7F800000), alone and in every component.
extern float gInfinity;
extern Vector3f gInfinityVec;

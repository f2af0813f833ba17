#pragma once
// Spherical-harmonics lighting of the forward base pass: a light's colour as an
// object sees it, its projection into nine coefficients per channel, the seven
// shader vectors made from them, and the base pass's constants from a light block.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class AABB;
class Light;
struct ForwardLightsBlock;
struct TransformInfo;

ColorRGBAf GetLightColorForSH(const Light& light, const Vector3f& center, const AABB& localBounds, float scale);
// Adds (r, g, b) seen along the unit direction to the 27 values (coefficient c of
// channel ch at 3c + ch).
void ProjectDirectionalLightToSH(float sh[27], const Vector3f& direction, const ColorRGBAf& color);
void AddLightToSH(const TransformInfo& info, const Light& light, float sh[27], float weight);
// The seven vectors "zentu_SHAr" .. "zentu_SHC" as the device's built-in values.
void SetSHShaderConstants(const float sh[27]);
// The same values without a device (for tests and the trace).
void ComputeSHShaderConstants(const float sh[27], float out[7][4]);
void SetupForwardBaseLights(const ForwardLightsBlock& block);

#pragma once
// The random helpers of the spawn modules beyond the shared ones of
// Runtime/Math/Random: barycentric weights and points in a box.

#include "Runtime/Math/Random/RandomSampling.h"

struct BarycentricWeights
{
  float w[3];
};

// a = u1, b = u2, mirrored into the triangle when a + b > 1.
BarycentricWeights RandomBarycentricCoord(Rand& r);
// As above, then one of the three weights (chosen evenly) split onto the other two.
BarycentricWeights RandomBarycentricOnEdge(Rand& r);
// Each component uniform in [-extent, extent], drawn z, y, x.
Vector3f RandomPointInsideCube(Rand& r, const Vector3f& extents);

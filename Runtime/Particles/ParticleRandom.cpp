/*
 * Draws barycentric weights and box points from a random stream, where the order of the draws
 * decides the result.
 */
#include "Runtime/Particles/ParticleRandom.h"

BarycentricWeights RandomBarycentricCoord(Rand& r)
{
  float a = r.GetFloat(), b = r.GetFloat();
  // Draws of 0.7 and 0.6 lie outside and become 0.3 and 0.4, leaving 0.3 for the third weight.
  if (a + b > 1.0f)
  {
    a = 1.0f - a;
    b = 1.0f - b;
  }
  return {{a, b, 1.0f - a - b}};
}

BarycentricWeights RandomBarycentricOnEdge(Rand& r)
{
  BarycentricWeights b = RandomBarycentricCoord(r);
  const int k = RandomRange(r, 0, 3);
  const int o1 = (k + 1) % 3, o2 = (k + 2) % 3;
  const float half = b.w[k] * 0.5f;
  b.w[o1] += half;
  b.w[o2] += half;
  b.w[k] = 0.0f;
  return b;
}

Vector3f RandomPointInsideCube(Rand& r, const Vector3f& extents)
{
  const float z = (r.GetFloat() * 2.0f - 1.0f) * extents.z;
  const float y = (r.GetFloat() * 2.0f - 1.0f) * extents.y;
  const float x = (r.GetFloat() * 2.0f - 1.0f) * extents.x;
  return Vector3f(x, y, z);
}

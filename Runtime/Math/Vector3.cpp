/*
 * Builds orthonormal axes, moves and rotates vectors towards a target by limited steps, and
 * normalises with care for tiny lengths. Input shorter than kZeroLengthEpsilon gets a substitute
 * direction or a linear path in place of a division. PerpendicularUnitVector supplies an axis
 * where a projection or cross product would vanish, so the orthonormalising functions,
 * RotateTowards and SlerpVector3f all lean on it.
 */
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Matrix3x3.h"

Vector3f PerpendicularUnitVector(const Vector3f& n)
{
  // For unit n, one of the two sums under the roots is about 0.5 or more, and this test picks it,
  // so k stays finite. With n = (0, 0, 1), k is 1 and the result is (0, -1, 0).
  if (Abs(n.z) > 0.70710677f)
  {
    float k = 1.0f / Sqrt(n.y * n.y + n.z * n.z);
    return Vector3f(0.0f, -n.z * k, n.y * k);
  }
  float k = 1.0f / Sqrt(n.x * n.x + n.y * n.y);
  return Vector3f(-n.y * k, n.x * k, 0.0f);
}

static void NormalizeNormal(Vector3f* normal)
{
  float len = Magnitude(*normal);
  if (len > kZeroLengthEpsilon)
    *normal /= len;
  else
    *normal = Vector3f(1.0f, 0.0f, 0.0f);
}

void OrthoNormalizePair(Vector3f* normal, Vector3f* tangent)
{
  // The normal comes first and keeps its direction; the tangent gives up its part along it.
  NormalizeNormal(normal);
  *tangent -= *normal * Dot(*normal, *tangent);
  float len = Magnitude(*tangent);
  if (len < kZeroLengthEpsilon)
    *tangent = PerpendicularUnitVector(*normal);
  else
    *tangent /= len;
}

void OrthoNormalizeTriple(Vector3f* normal, Vector3f* tangent, Vector3f* binormal)
{
  NormalizeNormal(normal);
  *tangent -= *normal * Dot(*normal, *tangent);
  float len = Magnitude(*tangent);
  if (len > kZeroLengthEpsilon)
    *tangent /= len;
  else
    *tangent = PerpendicularUnitVector(*normal);

  *binormal -= *normal * Dot(*normal, *binormal) + *tangent * Dot(*tangent, *binormal);
  len = Magnitude(*binormal);
  if (len > kZeroLengthEpsilon)
    *binormal /= len;
  else
    *binormal = Cross(*normal, *tangent);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta)
{
  Vector3f delta = target - current;
  float sqrDistance = SqrMagnitude(delta);
  // Moving from the origin to (10, 0, 0) by 3 compares 100 with 9 and gives (3, 0, 0). Within
  // reach the target itself is returned, so the step doesn't overshoot.
  if (sqrDistance > maxDelta * maxDelta)
  {
    float distance = Sqrt(sqrDistance);
    if (distance > kZeroLengthEpsilon)
      return current + delta / distance * maxDelta;
    return current;
  }
  return target;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta)
{
  float currentLength = Magnitude(current);
  float targetLength = Magnitude(target);
  // Negated so that a NaN length takes this branch too.
  if (!(currentLength > kZeroLengthEpsilon && targetLength > kZeroLengthEpsilon))
    return MoveTowards(current, target, maxMagnitudeDelta);

  Vector3f c = current / currentLength;
  Vector3f t = target / targetLength;
  float d = Dot(c, t);
  if (d > 0.99999f)
    return MoveTowards(current, target, maxMagnitudeDelta);

  Vector3f axis;
  float angle;
  if (d < -0.99999f)
  {
    axis = PerpendicularUnitVector(c);
    angle = maxRadiansDelta;
  }
  else
  {
    axis = Normalize(Cross(c, t));
    float full = std::acos(d);
    angle = full < maxRadiansDelta ? full : maxRadiansDelta;
  }
  Matrix3x3f r;
  r.SetAxisAngle(axis, angle);
  return r.MultiplyVector3(c) * MoveTowards(currentLength, targetLength, maxMagnitudeDelta);
}

Vector3f SlerpVector3f(const Vector3f& a, const Vector3f& b, float t)
{
  float la = Magnitude(a);
  float lb = Magnitude(b);
  if (la < kZeroLengthEpsilon || lb < kZeroLengthEpsilon)
    return a * (1.0f - t) + b * t;

  float d = Dot(a, b) / (la * lb);
  if (d > 0.99999f)
    return a * (1.0f - t) + b * t;

  // Direction and length blend separately: (2, 0, 0) to (0, 4, 0) at t = 0.5 turns 45 degrees and
  // has length 3.
  Vector3f unitA = a / la;
  Vector3f axis;
  float angle;
  if (d < -0.99999f)
  {
    axis = PerpendicularUnitVector(unitA);
    angle = t * 3.1415927f;
  }
  else
  {
    axis = Normalize(Cross(a, b));
    angle = std::acos(d) * t;
  }
  Matrix3x3f r;
  r.SetAxisAngle(axis, angle);
  return r.MultiplyVector3(unitA) * ((1.0f - t) * la + t * lb);
}

Vector3f StableNormalize(const Vector3f& v, float& invLength)
{
  float mags[3];
  for (int i = 0; i < 3; ++i)
  {
    float a = Abs(v[i]);
    mags[i] = a < kZeroLengthEpsilon ? 0.0f : a;
  }
  int largest = 0;
  if (mags[1] > mags[largest])
    largest = 1;
  if (mags[2] > mags[largest])
    largest = 2;
  float m = mags[largest];
  if (m == 0.0f)
  {
    invLength = 0.0f;
    return Vector3f(0.0f, 1.0f, 0.0f);
  }
  // Dividing by the largest magnitude keeps the squares small. (3, 0, 4) gives m = 4, a = 0.75, b
  // = 0 and g = 0.8, hence (0.6, 0, 0.8) and invLength 0.2.
  int ia = (largest + 1) % 3;
  int ib = (largest + 2) % 3;
  float a = v[ia] / m;
  float b = v[ib] / m;
  float g = 1.0f / Sqrt(a * a + b * b + 1.0f);
  Vector3f out;
  out[largest] = v[largest] < 0.0f ? -g : g;
  out[ia] = a * g;
  out[ib] = b * g;
  invLength = g / m;
  return out;
}

Vector3f WrapEulerAngles(const Vector3f& angles)
{
  Vector3f out = angles;
  for (int i = 0; i < 3; ++i)
  {
    // 6.2831 becomes about -0.0000853, which the lower bound leaves alone, so an angle near a full
    // turn does not flip back and forth.
    if (out[i] < -0.0001f)
      out[i] += kTwoPI;
    else if (out[i] > 6.2830853f)
      out[i] -= kTwoPI;
  }
  return out;
}

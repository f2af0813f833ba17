/*
 * Gives Vector3f value semantics with componentwise operators and builds the inline helpers on one
 * another: Magnitude rests on SqrMagnitude, which rests on Dot. The short helpers are inline here,
 * while the longer ones are declared at the end and defined in the source file. NormalizeSafe
 * treats lengths up to kZeroLengthEpsilon as zero, whereas Normalize divides without a check.
 */
#pragma once
// Three-component float vector and the vector operations of the engine.

#include "Runtime/Math/MathUtility.h"

struct Vector3f
{
  float x, y, z;

  // A plain local declaration leaves x, y and z uninitialised, so assign them before reading.
  Vector3f() = default;
  constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
  // Reads three consecutive floats, so v must point to at least that many.
  explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

  // Treats x, y and z as an array, so the members must stay adjacent and in this order; i is not
  // checked and must be 0 to 2.
  float& operator[](int i) { return (&x)[i]; }
  const float& operator[](int i) const { return (&x)[i]; }
  float* GetPtr() { return &x; }
  const float* GetPtr() const { return &x; }

  Vector3f operator+(const Vector3f& o) const { return Vector3f(x + o.x, y + o.y, z + o.z); }
  Vector3f operator-(const Vector3f& o) const { return Vector3f(x - o.x, y - o.y, z - o.z); }
  Vector3f operator-() const { return Vector3f(-x, -y, -z); }
  Vector3f operator*(float s) const { return Vector3f(x * s, y * s, z * s); }
  Vector3f operator/(float s) const { return Vector3f(x / s, y / s, z / s); }
  Vector3f& operator+=(const Vector3f& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3f& operator-=(const Vector3f& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  // Exact comparison (0 and -0 compare equal, NaN never does).
  bool operator==(const Vector3f& o) const { return x == o.x && y == o.y && z == o.z; }
  // Written as the negation of ==, so a vector holding NaN differs even from itself.
  bool operator!=(const Vector3f& o) const { return !(*this == o); }

  static constexpr Vector3f zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
  static constexpr Vector3f one() { return Vector3f(1.0f, 1.0f, 1.0f); }
  static constexpr Vector3f xAxis() { return Vector3f(1.0f, 0.0f, 0.0f); }
  static constexpr Vector3f yAxis() { return Vector3f(0.0f, 1.0f, 0.0f); }
  static constexpr Vector3f zAxis() { return Vector3f(0.0f, 0.0f, 1.0f); }
  static constexpr Vector3f infinityVec() { return Vector3f(__builtin_inff(), __builtin_inff(), __builtin_inff()); }
};

inline Vector3f operator*(float s, const Vector3f& v) { return v * s; }
inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Argument order matters: Cross(xAxis, yAxis) is (0, 0, 1), and swapping the two flips the sign.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
  return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return Sqrt(SqrMagnitude(v)); }
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(Abs(v.x), Abs(v.y), Abs(v.z)); }
// A comparison with NaN is false, so b's component is taken when either side is NaN.
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
  return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
  return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
// t is not clamped; values outside 0 to 1 extrapolate.
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) { return a + (b - a) * t; }
// v must have a nonzero length; NormalizeSafe covers input that may be zero.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
// Normalised v, or the fallback when v counts as zero length.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f(0.0f, 0.0f, 0.0f))
{
  float len = Magnitude(v);
  return len > kZeroLengthEpsilon ? v / len : fallback;
}
inline bool IsFinite(const Vector3f& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = 1e-5f)
{
  // Tests the distance between the points, not each component: with epsilon 1e-5, a difference of
  // 0.8e-5 in two components makes about 1.13e-5 and fails.
  return SqrMagnitude(a - b) <= epsilon * epsilon;
}

// A unit vector perpendicular to the unit vector n.
Vector3f PerpendicularUnitVector(const Vector3f& n);
// Rewrites both vectors in place, so the pointers must be valid and refer to different vectors.
void OrthoNormalizePair(Vector3f* normal, Vector3f* tangent);
void OrthoNormalizeTriple(Vector3f* normal, Vector3f* tangent, Vector3f* binormal);
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta);
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta);
Vector3f SlerpVector3f(const Vector3f& a, const Vector3f& b, float t);
// Normalisation scaled by the largest component; (0, 1, 0) and invLength 0 for a zero vector.
Vector3f StableNormalize(const Vector3f& v, float& invLength);
// Brings each Euler angle that strayed just outside [0, 2pi) back in, once.
Vector3f WrapEulerAngles(const Vector3f& angles);

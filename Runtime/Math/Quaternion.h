/*
 * Defines the quaternion value type with its arithmetic and declares the rotation functions built
 * on it. Component arithmetic does not normalise, so callers keep unit length themselves or use
 * NormalizeQuaternionOrIdentity. In a product the right-hand rotation acts first.
 */
#pragma once
// Rotation quaternion (x, y, z, w), w the scalar part; products are Hamilton products.

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
  // The order matters: operator[] counts from x, so 0 to 2 are the vector part and 3 is w.
  float x, y, z, w;

  // Leaves the components uninitialised; use identity() for a neutral start.
  Quaternionf() = default;
  constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

  float& operator[](int i) { return (&x)[i]; }
  const float& operator[](int i) const { return (&x)[i]; }
  // Exact comparison, so q and -q differ here although they describe the same rotation.
  bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const Quaternionf& o) const { return !(*this == o); }

  Quaternionf operator+(const Quaternionf& o) const { return Quaternionf(x + o.x, y + o.y, z + o.z, w + o.w); }
  Quaternionf operator-(const Quaternionf& o) const { return Quaternionf(x - o.x, y - o.y, z - o.z, w - o.w); }
  Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
  Quaternionf operator*(float s) const { return Quaternionf(x * s, y * s, z * s, w * s); }
  Quaternionf operator/(float s) const { return Quaternionf(x / s, y / s, z / s, w / s); }

  void ToMatrix3x3(Matrix3x3f& out) const;
  void ToMatrix4x4(Matrix4x4f& out) const;

  static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

// For unit quaternions this is the cosine of half the angle between the two rotations, up to sign.
inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return Sqrt(Dot(q, q)); }
// Equals the inverse for unit quaternions and avoids the division.
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
// Works for any non-zero length: (0, 0, 0, 2) gives (0, 0, 0, 2) / 4 = (0, 0, 0, 0.5). A zero
// quaternion would divide by zero.
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q) / SqrMagnitude(q); }

void MultiplyQuaternions(Quaternionf& out, const Quaternionf& lhs, const Quaternionf& rhs);
inline Quaternionf operator*(const Quaternionf& lhs, const Quaternionf& rhs)
{
  Quaternionf out;
  MultiplyQuaternions(out, lhs, rhs);
  return out;
}
// q / length(q), or the identity when q counts as zero length.
void NormalizeQuaternionOrIdentity(Quaternionf& out, const Quaternionf& q);
// t is not clamped, and the result is normalised.
void LerpQuaternion(Quaternionf& out, const Quaternionf& from, const Quaternionf& to, float t);
// t is not clamped.
void SlerpQuaternion(Quaternionf& out, const Quaternionf& from, const Quaternionf& to, float t);
// Builds a matrix on each call; for many vectors, convert once with ToMatrix3x3.
void RotateByQuaternion(Vector3f& out, const Quaternionf& q, const Vector3f& v);
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
  Vector3f out;
  RotateByQuaternion(out, q, v);
  return out;
}
void QuaternionFromRotationMatrix(const Matrix3x3f& m, Quaternionf& out);
// Angles are in radians.
void QuaternionFromEulerRad(Quaternionf& out, const Vector3f& angles);
void QuaternionToEulerRad(Vector3f& out, const Quaternionf& q);
// false, out untouched, when view is zero length or parallel to up.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out);
// Neither vector needs unit length; if one counts as zero length, the result is the identity.
void FromToQuaternion(Quaternionf& out, const Vector3f& from, const Vector3f& to);

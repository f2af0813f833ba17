/*
 * Supplies componentwise arithmetic on four floats, with w treated like the other components in
 * sums, Dot, Magnitude and Lerp.
 */
#pragma once
// Four-component float vector; same memory shape as a quaternion.

#include "Runtime/Math/Vector3.h"

struct Vector4f
{
  float x, y, z, w;

  Vector4f() = default;
  constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
  constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}

  // Indexes the members as an array, so x, y, z, w must stay adjacent in this order and i must be
  // 0 to 3.
  float& operator[](int i) { return (&x)[i]; }
  const float& operator[](int i) const { return (&x)[i]; }

  Vector4f operator+(const Vector4f& o) const { return Vector4f(x + o.x, y + o.y, z + o.z, w + o.w); }
  Vector4f operator-(const Vector4f& o) const { return Vector4f(x - o.x, y - o.y, z - o.z, w - o.w); }
  Vector4f operator-() const { return Vector4f(-x, -y, -z, -w); }
  Vector4f operator*(float s) const { return Vector4f(x * s, y * s, z * s, w * s); }
  Vector4f operator/(float s) const { return Vector4f(x / s, y / s, z / s, w / s); }
  bool operator==(const Vector4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const Vector4f& o) const { return !(*this == o); }

  // Drops w without dividing by it, so a homogeneous point needs that division first.
  Vector3f xyz() const { return Vector3f(x, y, z); }
};

inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Magnitude(const Vector4f& v) { return Sqrt(Dot(v, v)); }
// Neither clamps t nor renormalises the result.
inline Vector4f Lerp(const Vector4f& a, const Vector4f& b, float t) { return a + (b - a) * t; }

/*
 * Implements quaternion products, interpolation and conversion to and from matrices and Euler
 * angles. Rotating a vector and extracting angles go through a 3x3 matrix, while look and from-to
 * rotations are built as matrices and converted back. The conversions to a matrix expect unit
 * length and do not normalise.
 */
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

void MultiplyQuaternions(Quaternionf& out, const Quaternionf& l, const Quaternionf& r)
{
  // The result is gathered in a local, so out may be the same object as l or r.
  Quaternionf q;
  q.x = l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y;
  q.y = l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z;
  q.z = l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x;
  q.w = l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z;
  out = q;
}

void NormalizeQuaternionOrIdentity(Quaternionf& out, const Quaternionf& q)
{
  float len = Magnitude(q);
  if (len < kZeroLengthEpsilon)
    out = Quaternionf::identity();
  else
    out = q / len;
}

void LerpQuaternion(Quaternionf& out, const Quaternionf& from, const Quaternionf& to, float t)
{
  // q and -q are the same rotation; flipping to a non-negative dot takes the shorter way round.
  Quaternionf target = Dot(from, to) < 0.0f ? -to : to;
  Quaternionf q = from + (target - from) * t;
  // Blending cuts across the arc and shortens the result: halfway between perpendicular unit
  // quaternions the length is about 0.707.
  out = q / Magnitude(q);
}

void SlerpQuaternion(Quaternionf& out, const Quaternionf& from, const Quaternionf& to, float t)
{
  float d = Dot(from, to);
  Quaternionf target = to;
  if (d < 0.0f)
  {
    target = -to;
    d = -d;
  }
  // Near 1 the sine below becomes a tiny divisor, and rounding could push d above 1, where acos is
  // undefined. The linear blend avoids both.
  if (d >= 0.95f)
  {
    LerpQuaternion(out, from, target, t);
    return;
  }
  float theta = std::acos(d);
  // For d = 0 and t = 0.5, theta is 90 degrees and both weights are sin(45) = 0.707.
  out = (from * std::sin((1.0f - t) * theta) + target * std::sin(t * theta)) / std::sin(theta);
}

void RotateByQuaternion(Vector3f& out, const Quaternionf& q, const Vector3f& v)
{
  Matrix3x3f m;
  q.ToMatrix3x3(m);
  out = m.MultiplyVector3(v);
}

// For 90 degrees about z, z and w are 0.7071, so zz and wz are 0.5, m(0, 0) is 0 and m(1, 0) is 1.
void Quaternionf::ToMatrix3x3(Matrix3x3f& m) const
{
  float xx = x * x, yy = y * y, zz = z * z;
  float xy = x * y, xz = x * z, yz = y * z;
  float wx = w * x, wy = w * y, wz = w * z;
  m(0, 0) = 1.0f - 2.0f * (yy + zz);
  m(0, 1) = 2.0f * (xy - wz);
  m(0, 2) = 2.0f * (xz + wy);
  m(1, 0) = 2.0f * (xy + wz);
  m(1, 1) = 1.0f - 2.0f * (xx + zz);
  m(1, 2) = 2.0f * (yz - wx);
  m(2, 0) = 2.0f * (xz - wy);
  m(2, 1) = 2.0f * (yz + wx);
  m(2, 2) = 1.0f - 2.0f * (xx + yy);
}

void Quaternionf::ToMatrix4x4(Matrix4x4f& out) const
{
  Matrix3x3f m;
  ToMatrix3x3(m);
  out.FromMatrix3x3(m);
}

void QuaternionFromRotationMatrix(const Matrix3x3f& m, Quaternionf& out)
{
  Quaternionf q;
  float trace = m(0, 0) + m(1, 1) + m(2, 2);
  // For a rotation the trace is 4 * w * w - 1, so a positive one means |w| > 0.5 and dividing by
  // it is accurate.
  if (trace > 0.0f)
  {
    float s = Sqrt(trace + 1.0f);
    q.w = s * 0.5f;
    s = 0.5f / s;
    q.x = (m(2, 1) - m(1, 2)) * s;
    q.y = (m(0, 2) - m(2, 0)) * s;
    q.z = (m(1, 0) - m(0, 1)) * s;
  }
  else
  {
    static const int next[3] = {1, 2, 0};
    int i = 0;
    // Otherwise the largest diagonal element picks the largest vector component as divisor. A half
    // turn about x has diagonal (1, -1, -1): i = 0, s = 2 and q.x = 1.
    if (m(1, 1) > m(0, 0))
      i = 1;
    if (m(2, 2) > m(i, i))
      i = 2;
    int j = next[i];
    int k = next[j];
    float s = Sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0f);
    q[i] = s * 0.5f;
    s = 0.5f / s;
    q.w = (m(k, j) - m(j, k)) * s;
    q[j] = (m(j, i) + m(i, j)) * s;
    q[k] = (m(k, i) + m(i, k)) * s;
  }
  out = q / Magnitude(q);
}

void QuaternionFromEulerRad(Quaternionf& out, const Vector3f& angles)
{
  Quaternionf qx(std::sin(angles.x * 0.5f), 0.0f, 0.0f, std::cos(angles.x * 0.5f));
  Quaternionf qy(0.0f, std::sin(angles.y * 0.5f), 0.0f, std::cos(angles.y * 0.5f));
  Quaternionf qz(0.0f, 0.0f, std::sin(angles.z * 0.5f), std::cos(angles.z * 0.5f));
  // The rightmost factor acts first, so the order is z, then x, then y.
  out = (qy * qx) * qz;
}

void QuaternionToEulerRad(Vector3f& out, const Quaternionf& q)
{
  Matrix3x3f m;
  q.ToMatrix3x3(m);
  EulerFromMatrix(m, out);
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out)
{
  Matrix3x3f m;
  if (!LookRotationToMatrix(view, up, &m))
    return false;
  QuaternionFromRotationMatrix(m, *out);
  return true;
}

void FromToQuaternion(Quaternionf& out, const Vector3f& from, const Vector3f& to)
{
  float fromLength = Magnitude(from);
  float toLength = Magnitude(to);
  // Without a length there is no direction, and the divisions below would fail.
  if (fromLength < kZeroLengthEpsilon || toLength < kZeroLengthEpsilon)
  {
    out = Quaternionf::identity();
    return;
  }
  Matrix3x3f m;
  m.SetFromToRotation(from / fromLength, to / toLength);
  QuaternionFromRotationMatrix(m, out);
}

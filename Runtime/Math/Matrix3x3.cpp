/*
 * Matrix arithmetic, rotation builders and Euler extraction for the 3x3 type. Most members write
 * in place and return the matrix for chaining, while inversion, LookRotationToMatrix and
 * EulerFromMatrix report through a bool. The axis-angle and from-to builders rely on unit vectors
 * and do not normalise them; LookRotationToMatrix normalises what it is given.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

Matrix3x3f& Matrix3x3f::SetIdentity()
{
  for (int i = 0; i < 9; ++i)
    m_Data[i] = 0.0f;
  m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
  return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
  for (int i = 0; i < 9; ++i)
    m_Data[i] = 0.0f;
  return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      Get(r, c) = m.Get(r, c);
  return *this;
}

Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
  for (int c = 0; c < 3; ++c)
  {
    Get(0, c) = x[c];
    Get(1, c) = y[c];
    Get(2, c) = z[c];
  }
  return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& v)
{
  SetZero();
  m_Data[0] = v.x;
  m_Data[4] = v.y;
  m_Data[8] = v.z;
  return *this;
}

Matrix3x3f operator*(const Matrix3x3f& lhs, const Matrix3x3f& rhs)
{
  Matrix3x3f out;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      out(r, c) = lhs(r, 0) * rhs(0, c) + lhs(r, 1) * rhs(1, c) + lhs(r, 2) * rhs(2, c);
  return out;
}

// The product is built in a separate local before the assignment, so other may be this matrix
// itself.
Matrix3x3f& Matrix3x3f::MultiplyInPlace(const Matrix3x3f& other)
{
  *this = *this * other;
  return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
  float t;
  // Elements 0, 4 and 8 are the diagonal and stay; the other six swap in pairs across it.
  t = m_Data[1]; m_Data[1] = m_Data[3]; m_Data[3] = t;
  t = m_Data[2]; m_Data[2] = m_Data[6]; m_Data[6] = t;
  t = m_Data[5]; m_Data[5] = m_Data[7]; m_Data[7] = t;
  return *this;
}

bool Matrix3x3f::Invert()
{
  // Inverts through a widened 4x4 copy, with the same array as input and output; the copy back
  // happens on failure too.
  Matrix4x4f wide(*this);
  bool ok = InvertGeneralMatrix(wide.m_Data, wide.m_Data);
  FromMatrix4x4(wide);
  return ok;
}

bool Matrix3x3f::InvertTranspose()
{
  bool ok = Invert();
  Transpose();
  return ok;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
  // A quarter turn about z has s = 1 and c = 0, so column 0 becomes (0, 1, 0): x turns onto y.
  float s = std::sin(angle);
  float c = std::cos(angle);
  float t = 1.0f - c;
  float x = axis.x, y = axis.y, z = axis.z;
  Get(0, 0) = t * x * x + c;
  Get(1, 1) = t * y * y + c;
  Get(2, 2) = t * z * z + c;
  Get(1, 0) = t * x * y + z * s;
  Get(0, 1) = t * x * y - z * s;
  Get(2, 0) = t * x * z - y * s;
  Get(0, 2) = t * x * z + y * s;
  Get(2, 1) = t * y * z + x * s;
  Get(1, 2) = t * y * z - x * s;
  return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
  float m[3][3];
  FromToRotationMatrix(from, to, m);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      Get(r, c) = m[r][c];
  return *this;
}

void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, float out[3][3])
{
  double e = static_cast<double>(Dot(from, to));
  // Nearly parallel vectors leave here because their cross product is close to zero and h below
  // would divide by its square.
  if (e > 0.999999)
  {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        out[r][c] = r == c ? 1.0f : 0.0f;
    return;
  }
  if (e < -0.999999)
  {
    // A half turn about any axis perpendicular to from.
    Vector3f left(0.0f, from.z, -from.y);
    // The first candidate vanishes when from lies along x, so another perpendicular is taken.
    if (static_cast<double>(from.z) * from.z + static_cast<double>(from.y) * from.y < 1e-6)
      left = Vector3f(-from.z, 0.0f, from.x);
    left = Normalize(left);
    Vector3f up = Cross(left, from);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        out[r][c] = up[r] * up[c] - from[r] * from[c] - left[r] * left[c];
    return;
  }
  Vector3f v = Cross(from, to);
  float ef = static_cast<float>(e);
  // For unit vectors Dot(v, v) is 1 - e * e, so h equals 1 / (1 + e); perpendicular vectors give
  // 1.
  float h = (1.0f - ef) / Dot(v, v);
  float hvx = h * v.x, hvz = h * v.z;
  float hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;
  out[0][0] = ef + hvx * v.x;
  out[0][1] = hvxy - v.z;
  out[0][2] = hvxz + v.y;
  out[1][0] = hvxy + v.z;
  out[1][1] = ef + h * v.y * v.y;
  out[1][2] = hvyz - v.x;
  out[2][0] = hvxz - v.y;
  out[2][1] = hvyz + v.x;
  out[2][2] = ef + hvz * v.z;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out)
{
  float viewLength = Magnitude(view);
  if (viewLength < kZeroLengthEpsilon)
    return false;
  Vector3f z = view / viewLength;
  Vector3f x = Cross(up, z);
  float xLength = Magnitude(x);
  // Too short when up is near zero or nearly parallel to view, which leaves the right axis
  // undefined.
  if (xLength < kZeroLengthEpsilon)
    return false;
  x /= xLength;
  Vector3f y = Cross(z, x);
  // y should already have unit length; the negated test also rejects NaN.
  if (!(Abs(SqrMagnitude(y) - 1.0f) < 1e-6f))
    return false;
  out->SetColumn(0, x);
  out->SetColumn(1, y);
  out->SetColumn(2, z);
  return true;
}

bool EulerFromMatrix(const Matrix3x3f& m, Vector3f& out)
{
  bool ok;
  float m12 = m(1, 2);
  // Near the poles y and z turn about the same axis and cannot be told apart. The limit 0.999 is a
  // pitch of about 87.4 degrees.
  if (m12 < 0.999f && m12 > -0.999f)
  {
    // Element (1, 2) is -sin x. The atan2 pairs below share the factor cos x, positive here, which
    // cancels.
    out.x = std::asin(-m12);
    out.y = std::atan2(m(0, 2), m(2, 2));
    out.z = std::atan2(m(1, 0), m(1, 1));
    ok = true;
  }
  else if (m12 <= -0.999f)
  {
    out.x = kHalfPI;
    // With z fixed at 0 the whole remaining turn goes to y: (0, 1) holds sin y and (0, 0) cos y.
    out.y = std::atan2(m(0, 1), m(0, 0));
    out.z = 0.0f;
    ok = false;
  }
  else
  {
    out.x = -kHalfPI;
    // At this pole (0, 1) holds -sin y, hence the negation.
    out.y = std::atan2(-m(0, 1), m(0, 0));
    out.z = 0.0f;
    ok = false;
  }
  out = WrapEulerAngles(out);
  return ok;
}

/*
 * Builds, combines, inverts and applies 4x4 float matrices. The builders overwrite the whole
 * matrix and return *this; those made from a rotation write it first and the position column after
 * it. There are two inversions: one reads only the 3x3 part and the position, the other eliminates
 * on all 16 elements. Bulk transforms run through two templates, one for packed Vector3f arrays
 * and one for byte strides, with a compile-time flag that adds or drops the translation.
 */
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <cstddef>
#include <cstring>

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
  for (int c = 0; c < 3; ++c)
  {
    for (int r = 0; r < 3; ++r)
      Get(r, c) = m.Get(r, c);
    Get(3, c) = 0.0f;
  }
  m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
  m_Data[15] = 1.0f;
  return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
  for (int i = 0; i < 16; ++i)
    m_Data[i] = 0.0f;
  return *this;
}

Matrix4x4f& Matrix4x4f::ResetToIdentity()
{
  SetZero();
  m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
  return *this;
}

Matrix4x4f& Matrix4x4f::MakeScale(const Vector3f& v)
{
  SetZero();
  m_Data[0] = v.x;
  m_Data[5] = v.y;
  m_Data[10] = v.z;
  m_Data[15] = 1.0f;
  return *this;
}

// Column 3 is left alone, so the position survives. Row 3 of the first three columns is scaled
// too, which keeps this a true matrix product even for a projective matrix.
Matrix4x4f& Matrix4x4f::ScaleColumns(const Vector3f& v)
{
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 4; ++r)
      m_Data[c * 4 + r] *= v[c];
  return *this;
}

Matrix4x4f& Matrix4x4f::MakeTranslation(const Vector3f& v)
{
  ResetToIdentity();
  SetPosition(v);
  return *this;
}

Matrix4x4f& Matrix4x4f::MakeTR(const Vector3f& position, const Quaternionf& rotation)
{
  // This conversion writes all 16 elements, including a zero position, so SetPosition has to
  // follow it.
  rotation.ToMatrix4x4(*this);
  SetPosition(position);
  return *this;
}

// A point is scaled, then rotated, then moved. With scale (2, 1, 1), no rotation and position (5,
// 0, 0), the point (1, 0, 0) becomes (7, 0, 0).
Matrix4x4f& Matrix4x4f::MakeTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
  rotation.ToMatrix4x4(*this);
  ScaleColumns(scale);
  SetPosition(position);
  return *this;
}

Matrix4x4f& Matrix4x4f::MakeInverseTR(const Vector3f& position, const Quaternionf& rotation)
{
  // Negating the vector part inverts the rotation only when the quaternion has unit length.
  Quaternionf inverse(-rotation.x, -rotation.y, -rotation.z, rotation.w);
  inverse.ToMatrix4x4(*this);
  // Undoing p' = R * p + t needs the translation -(R^-1 * t), so this must run after the inverse
  // rotation is in place.
  SetPosition(MultiplyVector3(-position));
  return *this;
}

// The axes become rows. When they are orthonormal, this is the inverse of the matrix that has them
// as columns.
Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
  for (int c = 0; c < 3; ++c)
  {
    Get(0, c) = x[c];
    Get(1, c) = y[c];
    Get(2, c) = z[c];
    Get(3, c) = 0.0f;
  }
  m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
  m_Data[15] = 1.0f;
  return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisAndPosition(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
  const Vector3f* columns[4] = {&x, &y, &z, &position};
  for (int c = 0; c < 4; ++c)
  {
    m_Data[c * 4 + 0] = columns[c]->x;
    m_Data[c * 4 + 1] = columns[c]->y;
    m_Data[c * 4 + 2] = columns[c]->z;
    // The axes get w = 0 and the position w = 1, which makes the last row (0, 0, 0, 1).
    m_Data[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
  }
  return *this;
}

// Maps the box to -1..1 on each axis, looking down -z: z = -zNear goes to -1 and z = -zFar to 1.
// For left 0 and right 10 the x scale is 0.2 and the offset -1, so x = 10 lands on 1. Opposite
// planes must differ, as their difference is a divisor.
Matrix4x4f& Matrix4x4f::MakeOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
  SetZero();
  Get(0, 0) = 2.0f / (right - left);
  Get(1, 1) = 2.0f / (top - bottom);
  Get(2, 2) = -2.0f / (zFar - zNear);
  Get(0, 3) = -(right + left) / (right - left);
  Get(1, 3) = -(top + bottom) / (top - bottom);
  Get(2, 3) = -(zFar + zNear) / (zFar - zNear);
  Get(3, 3) = 1.0f;
  return *this;
}

Matrix4x4f& Matrix4x4f::MakePerspective(float fovDegrees, float aspect, float zNear, float zFar)
{
  // Half the full angle in radians: 90 degrees gives about 0.785, whose cotangent is 1.
  float halfAngle = fovDegrees * 0.5f / 360.0f * 2.0f * 3.1415927f;
  float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
  SetPerspectiveCotan(cotangent, zNear, zFar);
  // SetPerspectiveCotan clears the matrix and uses one factor for x and y, so the aspect
  // correction must come after it.
  Get(0, 0) = cotangent / aspect;
  return *this;
}

// Row 3 makes w = -z. With zNear 1 and zFar 3 the depth terms are -2 and -3, so z = -1 gives -1 /
// 1 = -1 and z = -3 gives 3 / 3 = 1.
Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
  SetZero();
  Get(0, 0) = cotangent;
  Get(1, 1) = cotangent;
  Get(2, 2) = (zNear + zFar) / (zNear - zFar);
  Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
  Get(3, 2) = -1.0f;
  return *this;
}

Matrix4x4f& Matrix4x4f::TransposeInPlace()
{
  // Only elements above the diagonal start a swap; visiting the whole row would swap each pair
  // twice and restore the matrix.
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c)
    {
      float t = Get(r, c);
      Get(r, c) = Get(c, r);
      Get(c, r) = t;
    }
  return *this;
}

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& other)
{
  // The product may not write over its inputs, so it goes to a temporary. The result is this *
  // other, which applies other to a point first.
  Matrix4x4f temp;
  Matrix4x4fProduct(*this, other, temp);
  *this = temp;
  return *this;
}

// out must be a separate object from lhs and rhs, because its elements are written while the
// inputs are still being read.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
  for (int c = 0; c < 4; ++c)
  {
    for (int r = 0; r < 3; ++r)
    {
      float v = lhs.Get(r, 0) * rhs.Get(0, c) + lhs.Get(r, 1) * rhs.Get(1, c) + lhs.Get(r, 2) * rhs.Get(2, c);
      // Only column 3 of rhs has an implied 1 in its last row, so only there does the lhs
      // translation enter.
      if (c == 3)
        v += lhs.Get(r, 3);
      out.Get(r, c) = v;
    }
  }
  out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
  out.Get(3, 3) = 1.0f;
}

// Divides the adjugate of the 3x3 part by its determinant, then derives the translation from that
// inverse. For a uniform scale of 2 and position (4, 0, 0), det is 8, each diagonal element is 4 /
// 8 = 0.5 and the new x position is -(0.5 * 4) = -2.
bool InvertAffineMatrix(const Matrix4x4f& source, Matrix4x4f& destination)
{
  const Matrix4x4f& m = source;
  // Summing by sign keeps the cancellation in one place.
  float positive = 0.0f, negative = 0.0f, term;
  term = m(0, 0) * m(1, 1) * m(2, 2); (term >= 0.0f ? positive : negative) += term;
  term = m(1, 0) * m(2, 1) * m(0, 2); (term >= 0.0f ? positive : negative) += term;
  term = m(2, 0) * m(0, 1) * m(1, 2); (term >= 0.0f ? positive : negative) += term;
  term = -m(2, 0) * m(1, 1) * m(0, 2); (term >= 0.0f ? positive : negative) += term;
  term = -m(1, 0) * m(0, 1) * m(2, 2); (term >= 0.0f ? positive : negative) += term;
  term = -m(0, 0) * m(2, 1) * m(1, 2); (term >= 0.0f ? positive : negative) += term;
  float det = positive + negative;

  // Squaring covers both signs; the limit is |det| of about 3.2e-13. It is absolute, so a uniform
  // scale of 1e-5, with det 1e-15, is rejected too.
  if (static_cast<double>(det) * det < 1e-25)
  {
    destination.SetZero();
    return false;
  }

  float invDet = 1.0f / det;
  // Built apart from destination, so that destination may be the same object as source.
  Matrix4x4f out;
  out(0, 0) = (m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2)) * invDet;
  out(1, 0) = -(m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2)) * invDet;
  out(2, 0) = (m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1)) * invDet;
  out(0, 1) = -(m(0, 1) * m(2, 2) - m(2, 1) * m(0, 2)) * invDet;
  out(1, 1) = (m(0, 0) * m(2, 2) - m(2, 0) * m(0, 2)) * invDet;
  out(2, 1) = -(m(0, 0) * m(2, 1) - m(2, 0) * m(0, 1)) * invDet;
  out(0, 2) = (m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2)) * invDet;
  out(1, 2) = -(m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2)) * invDet;
  out(2, 2) = (m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1)) * invDet;
  Vector3f t = m.GetPosition();
  for (int r = 0; r < 3; ++r)
    out(r, 3) = -(out(r, 0) * t.x + out(r, 1) * t.y + out(r, 2) * t.z);
  out(3, 0) = out(3, 1) = out(3, 2) = 0.0f;
  out(3, 3) = 1.0f;
  destination = out;
  return true;
}

bool InvertGeneralMatrix(const float* source, float* destination)
{
  // Rows of the augmented matrix [M | I], swapped by pointer.
  float storage[4][8];
  float* rows[4];
  for (int r = 0; r < 4; ++r)
  {
    rows[r] = storage[r];
    for (int c = 0; c < 4; ++c)
    {
      // Turns the column-major source into rows. All of it is copied before destination is
      // written, which is what allows both to be one matrix.
      storage[r][c] = source[c * 4 + r];
      storage[r][4 + c] = r == c ? 1.0f : 0.0f;
    }
  }

  auto fail = [destination]() {
    for (int i = 0; i < 16; ++i)
      destination[i] = 0.0f;
    return false;
  };

  // Forward elimination with pivoting by bottom-up row swaps.
  for (int p = 0; p < 3; ++p)
  {
    // Each swap carries the larger magnitude one row up, so the largest in column p ends at row p.
    // Magnitudes 1, 3, 2 from row p down become 3, 1, 2.
    for (int r = 3; r > p; --r)
      if (std::fabs(rows[r][p]) > std::fabs(rows[r - 1][p]))
      {
        float* t = rows[r];
        rows[r] = rows[r - 1];
        rows[r - 1] = t;
      }
    // After the swaps a zero pivot means the rest of the column is zero as well, so no inverse
    // exists.
    if (rows[p][p] == 0.0f)
      return fail();
    float multipliers[4];
    for (int r = p + 1; r < 4; ++r)
      multipliers[r] = rows[r][p] / rows[p][p];
    // Column p below the pivot is not cleared, since no later step reads it.
    for (int c = p + 1; c < 8; ++c)
    {
      float s = rows[p][c];
      if (c >= 4 && s == 0.0f)
        continue;
      for (int r = p + 1; r < 4; ++r)
        rows[r][c] -= multipliers[r] * s;
    }
  }
  // The elimination loop ends at p = 2, so the last pivot is tested here before it becomes a
  // divisor.
  if (rows[3][3] == 0.0f)
    return fail();

  // Back substitution, scaling each row by its pivot.
  for (int p = 3; p >= 0; --p)
  {
    // Only the right half is updated, because the left half would just become the identity.
    // Working upwards means the row being subtracted is already final.
    float s = 1.0f / rows[p][p];
    for (int c = 4; c < 8; ++c)
      rows[p][c] *= s;
    for (int r = 0; r < p; ++r)
    {
      float m = rows[r][p];
      for (int c = 4; c < 8; ++c)
        rows[r][c] -= rows[p][c] * m;
    }
  }

  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      destination[c * 4 + r] = rows[r][4 + c];
  return true;
}

// Computed in double to reduce the rounding error left when large products cancel.
double Matrix4x4f::GetDeterminant() const
{
  double m[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m[r][c] = static_cast<double>(Get(r, c));
  // Cofactor expansion along the first row through the 2x2 minors of rows 2 and 3.
  double s0 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
  double s1 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
  double s2 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
  double s3 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
  double s4 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
  double s5 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
  double c0 = m[1][1] * s0 - m[1][2] * s1 + m[1][3] * s2;
  double c1 = m[1][0] * s0 - m[1][2] * s3 + m[1][3] * s4;
  double c2 = m[1][0] * s1 - m[1][1] * s3 + m[1][3] * s5;
  double c3 = m[1][0] * s2 - m[1][1] * s4 + m[1][2] * s5;
  return m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3;
}

// The negated comparison makes a NaN element fail. The limit is strict, so an epsilon of 0 rejects
// even an exact identity.
bool Matrix4x4f::IsIdentity(float epsilon) const
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(Get(r, c) - (r == c ? 1.0f : 0.0f)) < epsilon))
        return false;
  return true;
}

bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
      return false;
  return true;
}

// Judges by column lengths alone, so mirroring or skew between unit axes still returns 1.
// uniformScale is written only on a return of 3: with a small epsilon, lengths 2, 2, 2 give 3 and
// lengths 1, 1, 2 give 5.
int Matrix4x4f::ClassifyScale(float epsilon, float& uniformScale) const
{
  float lengths[3] = {Magnitude(GetAxisX()), Magnitude(GetAxisY()), Magnitude(GetAxisZ())};
  float minLength = lengths[0], maxLength = lengths[0];
  for (int i = 1; i < 3; ++i)
  {
    minLength = lengths[i] < minLength ? lengths[i] : minLength;
    maxLength = lengths[i] > maxLength ? lengths[i] : maxLength;
  }
  double eps = epsilon;
  if (static_cast<double>(minLength) >= 1.0 - eps && static_cast<double>(maxLength) <= 1.0 + eps)
    return 1;
  // The zero test guards the division; a collapsed axis that gets this far returns 5.
  if (minLength != 0.0f && maxLength / minLength < 1.0f + epsilon)
  {
    uniformScale = minLength;
    return 3;
  }
  return 5;
}

bool Matrix4x4f::PerspectiveTransformPoint(const Vector3f& in, Vector3f& out) const
{
  float w = m_Data[3] * in.x + m_Data[7] * in.y + m_Data[11] * in.z + m_Data[15];
  if (std::fabs(w) > 1e-7f)
  {
    float invW = 1.0f / w;
    out = MultiplyPoint3(in) * invW;
    return true;
  }
  out = Vector3f(0.0f, 0.0f, 0.0f);
  return false;
}

namespace
{
// The matrix in locals so that the loops keep it in registers.
struct AffineLocals
{
  float m00, m10, m20, m01, m11, m21, m02, m12, m22, m03, m13, m23;
  // Skips indices 3, 7, 11 and 15, so the last row is taken as (0, 0, 0, 1).
  explicit AffineLocals(const float* d)
    : m00(d[0]), m10(d[1]), m20(d[2]), m01(d[4]), m11(d[5]), m21(d[6]),
      m02(d[8]), m12(d[9]), m22(d[10]), m03(d[12]), m13(d[13]), m23(d[14]) {}
  void Point(const float* in, float* out) const
  {
    float x = in[0], y = in[1], z = in[2];
    out[0] = m00 * x + m01 * y + m02 * z + m03;
    out[1] = m10 * x + m11 * y + m12 * z + m13;
    out[2] = m20 * x + m21 * y + m22 * z + m23;
  }
  void Direction(const float* in, float* out) const
  {
    float x = in[0], y = in[1], z = in[2];
    out[0] = m00 * x + m01 * y + m02 * z;
    out[1] = m10 * x + m11 * y + m12 * z;
    out[2] = m20 * x + m21 * y + m22 * z;
  }
};

// Strides are in bytes, and only 12 bytes per element are written, so data between elements is
// kept. A count of 6 runs one block of four and two single steps; a count of 0 does nothing.
template<bool kPoint>
void TransformStrided(const AffineLocals& m, const unsigned char* in, int inStride, unsigned char* out, int outStride, int count)
{
  int i = 0;
  for (; i + 4 <= count; i += 4)
  {
    // Read all four before writing, so in-place transforms over one array work.
    float v[4][3], r[4][3];
    // memcpy asks for no float alignment, and the cast widens the offset so that index times
    // stride is not computed in int.
    for (int k = 0; k < 4; ++k)
      std::memcpy(v[k], in + static_cast<std::ptrdiff_t>(i + k) * inStride, sizeof(v[k]));
    for (int k = 0; k < 4; ++k)
    {
      if (kPoint)
        m.Point(v[k], r[k]);
      else
        m.Direction(v[k], r[k]);
    }
    for (int k = 0; k < 4; ++k)
      std::memcpy(out + static_cast<std::ptrdiff_t>(i + k) * outStride, r[k], sizeof(r[k]));
  }
  for (; i < count; ++i)
  {
    float v[3], r[3];
    std::memcpy(v, in + static_cast<std::ptrdiff_t>(i) * inStride, sizeof(v));
    if (kPoint)
      m.Point(v, r);
    else
      m.Direction(v, r);
    std::memcpy(out + static_cast<std::ptrdiff_t>(i) * outStride, r, sizeof(r));
  }
}
}

namespace
{
using MatrixDetail::Float4;

// Four packed Vector3f at a time: each result is the sum of the matrix columns scaled
// by the broadcast coordinates. All four are read before any is written (in may equal
// out), and a whole-lane store would spill into the next point, so the fourth result
// is stored as three floats.
template<bool kPoint>
void TransformPacked(const float* m, const Vector3f* inVectors, Vector3f* outVectors, int count)
{
  const float* in = reinterpret_cast<const float*>(inVectors);
  float* out = reinterpret_cast<float*>(outVectors);
  const Float4 c0 = {m[0], m[1], m[2], 0.0f};
  const Float4 c1 = {m[4], m[5], m[6], 0.0f};
  const Float4 c2 = {m[8], m[9], m[10], 0.0f};
  const Float4 c3 = kPoint ? Float4{m[12], m[13], m[14], 0.0f} : Float4{};
  int i = 0;
  for (; i + 4 <= count; i += 4, in += 12, out += 12)
  {
    Float4 r[4];
    for (int k = 0; k < 4; ++k)
    {
      const float* v = in + 3 * k;
      Float4 sum = c0 * v[0] + c1 * v[1] + c2 * v[2];
      r[k] = kPoint ? sum + c3 : sum;
    }
    // These stores must go in ascending order: each writes four floats, and the next one
    // overwrites the spilled lane, as the second replaces the out[3] left by the first.
    MatrixDetail::Store(out, r[0]);
    MatrixDetail::Store(out + 3, r[1]);
    MatrixDetail::Store(out + 6, r[2]);
    std::memcpy(out + 9, &r[3], 3 * sizeof(float));
  }
  AffineLocals locals(m);
  for (; i < count; ++i, in += 3, out += 3)
  {
    float v[3] = {in[0], in[1], in[2]};
    if (kPoint)
      locals.Point(v, out);
    else
      locals.Direction(v, out);
  }
}
}

void Matrix4x4f::TransformPoints(const Vector3f* in, Vector3f* out, int count) const
{
  TransformPacked<true>(m_Data, in, out, count);
}

void Matrix4x4f::TransformPointsStrided(const void* in, int inStride, void* out, int outStride, int count) const
{
  TransformStrided<true>(AffineLocals(m_Data), static_cast<const unsigned char*>(in), inStride,
                         static_cast<unsigned char*>(out), outStride, count);
}

void Matrix4x4f::TransformDirectionsStrided(const void* in, int inStride, void* out, int outStride, int count) const
{
  TransformStrided<false>(AffineLocals(m_Data), static_cast<const unsigned char*>(in), inStride,
                          static_cast<unsigned char*>(out), outStride, count);
}

// Translation is dropped but scale is kept, and the results are not normalised.
void TransformDirectionsByMatrix(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count)
{
  TransformPacked<false>(matrix.m_Data, in, out, count);
}

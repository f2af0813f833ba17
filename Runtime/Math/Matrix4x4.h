/*
 * Declares the column-major matrix, its element access and single-vector products, and inline SIMD
 * code for the full matrix product. Builders fill an existing matrix and return it, so calls can
 * be chained. Since points are columns, the right-hand factor of a product acts first.
 * MultiplyPoint3 and MultiplyVector3 ignore the last row, while MultiplyVector4 and
 * PerspectiveTransformPoint use it, so projective matrices need the latter two.
 */
#pragma once
// 4x4 float matrix, column-major: element (row r, column c) at index c * 4 + r;
// the translation lives at indices 12, 13, 14. Points are column vectors: p' = M * p.

#include <cstring>
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// The header only takes these types by reference, so declarations are enough and the headers need
// not include each other.
class Matrix3x3f;
struct Quaternionf;

class Matrix4x4f
{
public:
  // The sixteen floats are contiguous by column, which the bulk transforms and the four-float
  // loads rely on.
  float m_Data[16];

  // Leaves the elements uninitialised, so a builder or an assignment must fill the matrix before
  // it is read.
  Matrix4x4f() = default;
  Matrix4x4f(const Matrix4x4f& other) = default;
  // The parameter is really a pointer, so the caller must provide 16 readable floats.
  explicit Matrix4x4f(const float data[16]) { for (int i = 0; i < 16; ++i) m_Data[i] = data[i]; }
  explicit Matrix4x4f(const Matrix3x3f& m) { FromMatrix3x3(m); }
  Matrix4x4f& operator=(const Matrix4x4f& other) = default;

  // No range check is made; row and column must both be 0 to 3. Get(1, 3) is index 13, the y
  // translation.
  float& Get(int row, int column) { return m_Data[column * 4 + row]; }
  const float& Get(int row, int column) const { return m_Data[column * 4 + row]; }
  float& operator()(int row, int column) { return m_Data[column * 4 + row]; }
  const float& operator()(int row, int column) const { return m_Data[column * 4 + row]; }
  // Takes the flat storage index, 0 to 15, and not a row or column.
  float& operator[](int index) { return m_Data[index]; }
  const float& operator[](int index) const { return m_Data[index]; }
  float* GetPtr() { return m_Data; }
  const float* GetPtr() const { return m_Data; }

  // The axes are the first three columns, and their lengths are the scale factors that
  // ClassifyScale compares.
  Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
  Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
  Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
  Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
  // Leaves index 15 as it was, so the matrix must already have a valid last row.
  void SetPosition(const Vector3f& p) { m_Data[12] = p.x; m_Data[13] = p.y; m_Data[14] = p.z; }
  // A row is spread through the storage with a step of 4, whereas a column is four neighbouring
  // floats.
  Vector4f GetRow(int r) const { return Vector4f(m_Data[r], m_Data[4 + r], m_Data[8 + r], m_Data[12 + r]); }
  Vector4f GetColumn(int c) const { return Vector4f(m_Data[c * 4], m_Data[c * 4 + 1], m_Data[c * 4 + 2], m_Data[c * 4 + 3]); }

  Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
  Matrix4x4f& ResetToIdentity();
  Matrix4x4f& SetZero();
  Matrix4x4f& MakeScale(const Vector3f& v);
  // this = this * scale
  Matrix4x4f& ScaleColumns(const Vector3f& v);
  Matrix4x4f& MakeTranslation(const Vector3f& v);
  // The rotation is used as given, so it should have unit length; otherwise the 3x3 part is not a
  // pure rotation.
  Matrix4x4f& MakeTR(const Vector3f& position, const Quaternionf& rotation);
  Matrix4x4f& MakeTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
  Matrix4x4f& MakeInverseTR(const Vector3f& position, const Quaternionf& rotation);
  Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
  Matrix4x4f& SetBasisAndPosition(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
  Matrix4x4f& MakeOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
  Matrix4x4f& MakePerspective(float fovDegrees, float aspect, float zNear, float zFar);
  Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
  Matrix4x4f& TransposeInPlace();
  Matrix4x4f& MultiplyInPlace(const Matrix4x4f& other);

  double GetDeterminant() const;
  bool IsIdentity(float epsilon = 1e-5f) const;
  // 1 no scale, 3 uniform scale (uniformScale set), 5 non-uniform scale.
  int ClassifyScale(float epsilon, float& uniformScale) const;

  // Treats p as having w = 1 and does no divide by w.
  Vector3f MultiplyPoint3(const Vector3f& p) const
  {
    return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                    m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                    m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
  }
  // Treats v as having w = 0, so the translation has no effect.
  Vector3f MultiplyVector3(const Vector3f& v) const
  {
    return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                    m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                    m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
  }
  Vector4f MultiplyVector4(const Vector4f& v) const
  {
    return Vector4f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12] * v.w,
                    m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13] * v.w,
                    m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14] * v.w,
                    m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15] * v.w);
  }
  // Full projective transform; false and (0, 0, 0) when w is too small to divide by.
  bool PerspectiveTransformPoint(const Vector3f& in, Vector3f& out) const;

  // in and out may be the same array, as each group is read before it is written.
  void TransformPoints(const Vector3f* in, Vector3f* out, int count) const;
  // Strides count bytes from the start of one element to the start of the next, so positions
  // inside larger vertex records can be processed.
  void TransformPointsStrided(const void* in, int inStride, void* out, int outStride, int count) const;
  void TransformDirectionsStrided(const void* in, int inStride, void* out, int outStride, int count) const;

  static Matrix4x4f Identity() { Matrix4x4f m; m.ResetToIdentity(); return m; }
};

namespace MatrixDetail
{
// A GCC and Clang vector extension: arithmetic works on four floats at once, and a scalar operand
// is broadcast to all lanes.
typedef float Float4 __attribute__((vector_size(16)));
// Copying through memcpy allows addresses that are not 16-byte aligned, which matters because
// m_Data has only float alignment.
inline Float4 Load(const float* p) { Float4 v; std::memcpy(&v, p, sizeof(v)); return v; }
// Writes 16 bytes every time, so the target needs room for four floats.
inline void Store(float* p, Float4 v) { std::memcpy(p, &v, sizeof(v)); }
// Repeats one lane across the vector; the lane must be a compile-time constant for the shuffle.
template<int kLane> inline Float4 Splat(Float4 v) { return __builtin_shufflevector(v, v, kLane, kLane, kLane, kLane); }
// Computes M * r for one column r, with c0 to c3 as the columns of M.
inline Float4 Column(Float4 c0, Float4 c1, Float4 c2, Float4 c3, Float4 r)
{
  return (c0 * Splat<0>(r) + c1 * Splat<1>(r)) + (c2 * Splat<2>(r) + c3 * Splat<3>(r));
}
}

// out = lhs * rhs; out must not alias an input. Each out column is the sum of the lhs
// columns scaled by the rhs column's elements, four lanes at a time; inline because it
// is a handful of instructions that callers run in loops.
inline void Matrix4x4fProduct(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
  using namespace MatrixDetail;
  const Float4 c0 = Load(lhs.m_Data), c1 = Load(lhs.m_Data + 4), c2 = Load(lhs.m_Data + 8), c3 = Load(lhs.m_Data + 12);
  const Float4 r0 = Load(rhs.m_Data), r1 = Load(rhs.m_Data + 4), r2 = Load(rhs.m_Data + 8), r3 = Load(rhs.m_Data + 12);
  // Each out column depends on all of lhs but on just one rhs column: r0 gives elements 0 to 3, r1
  // gives 4 to 7.
  Store(out.m_Data, Column(c0, c1, c2, c3, r0));
  Store(out.m_Data + 4, Column(c0, c1, c2, c3, r1));
  Store(out.m_Data + 8, Column(c0, c1, c2, c3, r2));
  Store(out.m_Data + 12, Column(c0, c1, c2, c3, r3));
}
inline Matrix4x4f operator*(const Matrix4x4f& lhs, const Matrix4x4f& rhs)
{
  // A fresh local meets the rule that the output may not alias an input, so m = m * n works.
  Matrix4x4f out;
  Matrix4x4fProduct(lhs, rhs, out);
  return out;
}
// Affine product: both last rows are taken as (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
// Inverse of an affine matrix; false (destination all zeros) when nearly singular.
bool InvertAffineMatrix(const Matrix4x4f& source, Matrix4x4f& destination);
// Gauss-Jordan inverse; source and destination may be the same matrix.
bool InvertGeneralMatrix(const float* source, float* destination);
inline bool InvertGeneralMatrix(const Matrix4x4f& source, Matrix4x4f& destination)
{
  return InvertGeneralMatrix(source.m_Data, destination.m_Data);
}
// The tolerance is absolute and applies to each element, so large translations are held to the
// same limit as the axes. NaN never matches.
bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);
void TransformDirectionsByMatrix(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count);

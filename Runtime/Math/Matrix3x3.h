#pragma once
// 3x3 float matrix, column-major: element (row r, column c) at index c * 3 + r.

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
  float m_Data[9];

  Matrix3x3f() = default;
  explicit Matrix3x3f(const Matrix4x4f& m) { FromMatrix4x4(m); }

  float& Get(int row, int column) { return m_Data[column * 3 + row]; }
  const float& Get(int row, int column) const { return m_Data[column * 3 + row]; }
  float& operator()(int row, int column) { return m_Data[column * 3 + row]; }
  const float& operator()(int row, int column) const { return m_Data[column * 3 + row]; }
  float* GetPtr() { return m_Data; }
  const float* GetPtr() const { return m_Data; }

  Vector3f GetColumn(int c) const { return Vector3f(m_Data + c * 3); }
  void SetColumn(int c, const Vector3f& v) { m_Data[c * 3] = v.x; m_Data[c * 3 + 1] = v.y; m_Data[c * 3 + 2] = v.z; }

  Matrix3x3f& SetIdentity();
  Matrix3x3f& SetZero();
  Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
  // Rows 0, 1, 2 become x, y, z.
  Matrix3x3f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
  Matrix3x3f& SetScale(const Vector3f& v);
  // this = this * other
  Matrix3x3f& MultiplyInPlace(const Matrix3x3f& other);
  Matrix3x3f& Transpose();
  // A singular matrix becomes all zeros; the result says whether it was invertible.
  bool Invert();
  // The normal matrix: transpose of the inverse.
  bool InvertTranspose();
  // Rotation of angle radians about the unit axis.
  Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
  // Rotation taking the unit vector from onto the unit vector to.
  Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

  Vector3f MultiplyVector3(const Vector3f& v) const
  {
    return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                    m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                    m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
  }
  Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }

  static Matrix3x3f Identity() { Matrix3x3f m; m.SetIdentity(); return m; }
};

Matrix3x3f operator*(const Matrix3x3f& lhs, const Matrix3x3f& rhs);

// Writes the rotation taking the unit vector from onto the unit vector to; out is (row, column).
void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, float out[3][3]);
// Columns right, up, forward looking along view; false (out untouched) when no frame exists.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);
// Euler angles (R = Ry * Rx * Rz) of a rotation; false at the poles (z is set to 0 there).
bool EulerFromMatrix(const Matrix3x3f& m, Vector3f& out);

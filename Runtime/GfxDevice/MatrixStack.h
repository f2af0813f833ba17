#pragma once
// A stack of up to 16 matrices, the identity at the bottom. Pushing past the top
// and popping the bottom are refused.

#include "Runtime/Math/Matrix4x4.h"

class MatrixStack
{
public:
  enum { kMaxDepth = 16 };

  MatrixStack();

  void Reset();   // depth 1, identity
  // Copies the top one level up; false (nothing changes) at the maximum depth.
  bool Push();
  // False (nothing changes) when only the bottom is left.
  bool Pop();
  void SetMatrix(const Matrix4x4f& matrix) { m_Matrices[m_Depth - 1] = matrix; }
  void MultiplyMatrix(const Matrix4x4f& matrix);   // top = top * matrix
  const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
  int GetDepth() const { return m_Depth; }

private:
  Matrix4x4f m_Matrices[kMaxDepth];
  int m_Depth;
};

#pragma once
// A stack of up to 16 matrices, the identity at the bottom. Pushing onto a full stack
// and popping the bottom log an error and change nothing.

#include "Runtime/Math/Matrix4x4.h"

class MatrixStack
{
public:
  enum { kMaxDepth = 16 };

  MatrixStack();

  void Reset();   // depth 1, identity
  // Puts matrix on top; false (logged, nothing changes) at the maximum depth.
  bool Push(const Matrix4x4f& matrix);
  // Copies the top one level up; the same refusal.
  bool Push();
  // False (logged, nothing changes) when only the bottom is left.
  bool Pop();
  void SetMatrix(const Matrix4x4f& matrix) { m_Matrices[m_Depth - 1] = matrix; }
  void MultiplyMatrix(const Matrix4x4f& matrix);   // top = top * matrix
  const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
  Matrix4x4f& GetTop() { return m_Matrices[m_Depth - 1]; }
  int GetDepth() const { return m_Depth; }

private:
  Matrix4x4f m_Matrices[kMaxDepth];
  int m_Depth;
};

// The script's PushMatrix and PopMatrix over the current device: the view, world and
// projection matrices go onto three process-wide stacks and the pushed ones come back
// in the order view, world (setting the view resets the world), projection.
void PushDeviceMatrices();
void PopDeviceMatrices();
MatrixStack& GetDeviceViewMatrixStack();
MatrixStack& GetDeviceWorldMatrixStack();
MatrixStack& GetDeviceProjectionMatrixStack();

#include "Runtime/GfxDevice/MatrixStack.h"

MatrixStack::MatrixStack()
{
  Reset();
}

void MatrixStack::Reset()
{
  m_Depth = 1;
  m_Matrices[0].ResetToIdentity();
}

bool MatrixStack::Push()
{
  if (m_Depth >= kMaxDepth)
    return false;
  m_Matrices[m_Depth] = m_Matrices[m_Depth - 1];
  ++m_Depth;
  return true;
}

bool MatrixStack::Pop()
{
  if (m_Depth <= 1)
    return false;
  --m_Depth;
  return true;
}

void MatrixStack::MultiplyMatrix(const Matrix4x4f& matrix)
{
  m_Matrices[m_Depth - 1] = m_Matrices[m_Depth - 1] * matrix;
}

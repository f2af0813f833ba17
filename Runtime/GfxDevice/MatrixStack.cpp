/*
 * Holds matrices in a fixed array whose top sits at depth minus 1. Reset gives depth 1, and the
 * limits in Push and Pop keep the depth from 1 to 16, so the top can be read without a check. A
 * device push copies the current view, world and projection onto one stack each, and a device pop
 * writes those copies back. The three stacks are function statics shared by their callers, so
 * pushes and pops have to be paired.
 */
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void LogStackError(const char* message, int line)
{
  WriteLogEntry(message, 0, __FILE__, line, kLogModeError | kLogModeFatal);
}
}

MatrixStack::MatrixStack()
{
  Reset();
}

void MatrixStack::Reset()
{
  m_Depth = 1;
  m_Matrices[0].ResetToIdentity();
}

bool MatrixStack::Push(const Matrix4x4f& matrix)
{
  if (m_Depth >= kMaxDepth)
  {
    LogStackError("Matrix stack full depth reached", __LINE__);
    return false;
  }
  m_Matrices[m_Depth] = matrix;
  ++m_Depth;
  return true;
}

bool MatrixStack::Push()
{
  // The argument refers to the current top, one slot below the one written, so source and target
  // do not overlap.
  return Push(m_Matrices[m_Depth - 1]);
}

bool MatrixStack::Pop()
{
  if (m_Depth <= 1)
  {
    LogStackError("Matrix stack empty", __LINE__);
    return false;
  }
  --m_Depth;
  return true;
}

void MatrixStack::MultiplyMatrix(const Matrix4x4f& matrix)
{
  m_Matrices[m_Depth - 1] = m_Matrices[m_Depth - 1] * matrix;
}

MatrixStack& GetDeviceViewMatrixStack()
{
  static MatrixStack s_Stack;
  return s_Stack;
}

MatrixStack& GetDeviceWorldMatrixStack()
{
  static MatrixStack s_Stack;
  return s_Stack;
}

MatrixStack& GetDeviceProjectionMatrixStack()
{
  static MatrixStack s_Stack;
  return s_Stack;
}

void PushDeviceMatrices()
{
  GfxDevice& device = GetGfxDevice();
  GetDeviceViewMatrixStack().Push(device.GetViewMatrix());
  GetDeviceWorldMatrixStack().Push(device.GetWorldMatrix());
  GetDeviceProjectionMatrixStack().Push(device.GetProjectionMatrix());
}

void PopDeviceMatrices()
{
  // The pushed matrices are the tops: they are read before the pop. A pop with
  // nothing pushed logs and leaves the device as it is.
  MatrixStack& view = GetDeviceViewMatrixStack();
  MatrixStack& world = GetDeviceWorldMatrixStack();
  MatrixStack& projection = GetDeviceProjectionMatrixStack();
  if (view.GetDepth() <= 1 || world.GetDepth() <= 1 || projection.GetDepth() <= 1)
  {
    world.Pop();
    view.Pop();
    projection.Pop();
    return;
  }
  // Held by value, because GetTop hands out references into the arrays and a later push would
  // overwrite those slots.
  const Matrix4x4f viewMatrix = view.GetTop(), worldMatrix = world.GetTop(), projectionMatrix = projection.GetTop();
  world.Pop();
  view.Pop();
  projection.Pop();
  GfxDevice& device = GetGfxDevice();
  device.SetViewMatrix(viewMatrix);
  device.SetWorldMatrix(worldMatrix);
  device.SetProjectionMatrix(projectionMatrix, false);
}

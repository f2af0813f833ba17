#pragma once
#include "Runtime/Math/Matrix4x4.h"

// The matrix that takes a module's vectors into the simulation space: identity (false)
// when both are the same space; the inverse of localToWorld for a world-space module on
// a local simulation; localToWorld for a local module on a world simulation.
inline bool GetSpaceConversion(Matrix4x4f& out, bool simulateInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld)
{
  if (simulateInWorld == moduleInWorld)
  {
    out = Matrix4x4f::Identity();
    return false;
  }
  if (moduleInWorld)
  {
    if (!InvertAffineMatrix(localToWorld, out))
      out = Matrix4x4f::Identity();
    return true;
  }
  out = localToWorld;
  return true;
}

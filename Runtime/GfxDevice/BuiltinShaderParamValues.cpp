/*
 * Clears the vectors and matrices first, then overwrites vector slots 4 to 7 for the lights.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
  for (Vector4f& v : m_Vectors)
    v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
  for (Matrix4x4f& m : m_Matrices)
    m.SetZero();
  for (int i = 0; i < 4; ++i)
    m_Vectors[kBuiltinVectorLightPosition0 + i] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
}

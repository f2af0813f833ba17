#pragma once
// The values of the built-in shader parameters, held by the device and indexed by
// the low bits of a built-in property id.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/GfxDevice/TexEnv.h"

class BuiltinShaderParamValues
{
public:
  // All zero but the light positions, which start at (1, 0, 0, 0).
  BuiltinShaderParamValues();

  const Vector4f& GetVectorParam(int index) const { return m_Vectors[index]; }
  const Matrix4x4f& GetMatrixParam(int index) const { return m_Matrices[index]; }
  const TexEnv& GetTexEnvParam(int index) const { return m_TexEnvs[index]; }
  TexEnv& GetWritableTexEnvParam(int index) { return m_TexEnvs[index]; }

  void SetVectorParam(int index, const Vector4f& value) { m_Vectors[index] = value; }
  void SetMatrixParam(int index, const Matrix4x4f& value) { m_Matrices[index] = value; }

private:
  Vector4f m_Vectors[kBuiltinVectorParamCount];
  Matrix4x4f m_Matrices[kBuiltinMatrixParamCount];
  TexEnv m_TexEnvs[kBuiltinTexEnvParamCount];
};

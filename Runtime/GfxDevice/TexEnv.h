#pragma once
// A texture property as a pass binds it: which texture, how it is sampled and the
// texture matrix; and the 80-byte record the device applies per stage.

#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

struct TexEnvDeviceData
{
  TextureID textureID;
  int32_t nameID;        // the property id (or the stage unit, as the caller fills it)
  float mipBias;
  uint32_t flags;        // bits 0-3 dimension, 4-7 texgen, bit 8 identity matrix
  Matrix4x4f matrix;

  int GetDimension() const { return int(flags & 15); }
  int GetTexGen() const { return int((flags >> 4) & 15); }
  bool IsIdentityMatrix() const { return (flags & 0x100) != 0; }
};
static_assert(sizeof(TexEnvDeviceData) == 80);

class PropertySheet;

class TexEnv
{
public:
  TexEnv() { m_Matrix.ResetToIdentity(); }

  void SetTexture(TextureID id, int dimension) { m_TextureID = id; m_Dimension = dimension; }
  void SetTexGen(int texGen) { m_TexGen = texGen; }
  void SetMipBias(float bias) { m_MipBias = bias; }
  void SetMatrix(const Matrix4x4f& matrix) { m_Matrix = matrix; m_IdentityMatrix = matrix.IsIdentity(); }

  TextureID GetTextureID() const { return m_TextureID; }
  int GetDimension() const { return m_Dimension; }
  int GetTexGen() const { return m_TexGen; }
  const Matrix4x4f& GetMatrix() const { return m_Matrix; }
  bool IsIdentityMatrix() const { return m_IdentityMatrix; }

  // The record for one stage; bits of flags above 7 other than the identity bit
  // are kept from out.
  void PrepareDeviceData(int nameID, const PropertySheet* sheet, TexEnvDeviceData& out) const;

  int matrixPropertyID = -1;   // the texture-matrix property, -1 none

private:
  TextureID m_TextureID = 0;
  int m_Dimension = kTexDim2D;
  int m_TexGen = kTexGenDisabled;
  float m_MipBias = 0.0f;
  Matrix4x4f m_Matrix;
  bool m_IdentityMatrix = true;
};

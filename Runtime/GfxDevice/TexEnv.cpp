#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/PropertySheet.h"

void TexEnv::PrepareDeviceData(int nameID, const PropertySheet* sheet, TexEnvDeviceData& out) const
{
  out.textureID = m_TextureID;
  out.nameID = nameID;
  out.mipBias = m_MipBias;
  Matrix4x4f matrix = m_Matrix;
  bool identity = m_IdentityMatrix;
  if (matrixPropertyID != -1 && sheet != nullptr)
  {
    matrix = sheet->GetMatrix(matrixPropertyID);
    identity = matrix.IsIdentity();
  }
  out.flags = (out.flags & ~0x1FFu) | uint32_t(m_Dimension & 15) | (uint32_t(m_TexGen & 15) << 4) | (identity ? 0x100u : 0u);
  out.matrix = matrix;
}

#pragma once
// How a texture is sampled (filter, anisotropy, mip bias, wrap), and the
// process-wide anisotropy limits every texture's anisotropy is clamped to. The
// mip bias goes to the texture environments, never to the device.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializeTraits.h"


struct GLTextureSettings
{
  int m_FilterMode = kTexFilterBilinear;
  int m_Aniso = 1;
  float m_MipBias = 0.0f;
  int m_WrapMode = kTexWrapRepeat;

  void Reset() { *this = GLTextureSettings(); }
  // The anisotropy the device is sent: 1 without filtering or aniso, else
  // clamped to the process-wide limits.
  int GetDeviceAnisotropy() const;
  void Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const;

  static const char* GetTypeString() { return "GLTextureSettings"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
  }

  bool operator==(const GLTextureSettings& o) const
  {
    return m_FilterMode == o.m_FilterMode && m_Aniso == o.m_Aniso && m_MipBias == o.m_MipBias && m_WrapMode == o.m_WrapMode;
  }
};

// Stored as given; a minimum below 1 or a maximum above 16 is logged, not clamped.
void SetTextureAnisoLimits(int minAniso, int maxAniso);
void GetTextureAnisoLimits(int& minAniso, int& maxAniso);

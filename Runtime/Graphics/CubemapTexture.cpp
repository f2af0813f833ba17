/*
 * Checks the shape of a cube map and hands its six faces to the device in one call. InitTexture
 * refuses sizes that are not square powers of two before it calls the base class, and
 * IsStoredShapeValid applies the same rule to fields that are already filled in. UploadTexture
 * leaves m_IsUploaded as it was when one of its checks fails.
 */
#include "Runtime/Graphics/CubemapTexture.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(Cubemap, nullptr, nullptr)

bool Cubemap::InitTexture(int width, int height, int format, int flags, int)
{
  if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))
  {
    ErrorStringWithInstanceID("Texture has non-power of two size", GetInstanceID());
    return false;
  }
  if (width != height)
  {
    ErrorStringWithInstanceID("Cubemap faces must be square", GetInstanceID());
    return false;
  }
  // The face count is fixed here; the caller's own image count is ignored.
  return Texture2D::InitTexture(width, width, format, flags, 6);
}

bool Cubemap::IsStoredShapeValid() const
{
  return m_ImageCount == 6 && m_Width == m_Height && IsPowerOfTwoSize(m_Width);
}

void Cubemap::UploadTexture(bool newTexture)
{
  if (!gGraphicsCaps.hasCubeMaps || !HasGfxDevice())
    return;
  if (m_ImageData == nullptr)
  {
    ErrorStringWithInstanceID("No Texture memory available to upload", GetInstanceID());
    return;
  }
  if (GetDeviceWidth() != GetDeviceHeight() || m_ImageCount != 6)
  {
    // Six faces of the device size are read from the data: anything else would read past it.
    ErrorStringWithInstanceID("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
    return;
  }
  GetGfxDevice().UploadTextureCube(m_TexID, m_ImageData, m_CompleteImageSize * 6, m_CompleteImageSize, GetDeviceWidth(), m_TextureFormat,
                                   GetDeviceMipCount(), (newTexture || !m_IsUploaded) ? 1 : 0, GetActiveTextureColorSpace());
  // Set before ApplySettings, so that call finds clamp whatever mode was stored.
  m_TextureSettings.m_WrapMode = kTexWrapClamp;
  ApplySettings();
  m_IsUploaded = true;
}

/*
 * Keeps the sides of a volume texture to powers of two, both on creation and when a stored shape
 * is checked, and sends all slices to the graphics device in one call.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(Texture3D, nullptr, nullptr)

bool Texture3D::InitTexture(int width, int height, int format, int flags, int depth)
{
  if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height) || !IsPowerOfTwoSize(depth))
  {
    ErrorStringWithInstanceID("Texture has non-power of two size", GetInstanceID());
    return false;
  }
  return Texture2D::InitTexture(width, height, format, flags, depth);
}

bool Texture3D::IsStoredShapeValid() const
{
  // The device reads device-size slices: the stored size must already be one.
  return IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height) && IsPowerOfTwoSize(m_ImageCount);
}

void Texture3D::UploadTexture(bool newTexture)
{
  if (!HasGfxDevice())
    return;
  if (m_ImageData == nullptr)
  {
    ErrorStringWithInstanceID("No Texture memory available to upload", GetInstanceID());
    return;
  }
  // The depth counts towards the mip levels too: 16 x 16 x 64 gives 7 levels, not 5.
  int mipCount = m_MipMap ? CalculateMipMapCount(GetDeviceWidth(), GetDeviceHeight(), m_ImageCount) : 1;
  // The last argument is 1 for the first upload even when newTexture is false, as m_IsUploaded is
  // set only after this call.
  GetGfxDevice().UploadTexture3D(m_TexID, m_ImageData, m_CompleteImageSize * m_ImageCount, GetDeviceWidth(), GetDeviceHeight(), m_ImageCount,
                                 m_TextureFormat, mipCount, (newTexture || !m_IsUploaded) ? 1 : 0);
  ApplySettings();
  m_IsUploaded = true;
}

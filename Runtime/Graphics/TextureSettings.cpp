/*
 * Stores the process-wide anisotropy limits and applies them when a texture's sampling settings
 * are sent to the device, so changed limits reach a texture at its next Apply.
 */
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Main thread only, like every texture setting.
  int gUserMinAniso = 1;
  int gUserMaxAniso = 16;
}

void SetTextureAnisoLimits(int minAniso, int maxAniso)
{
  gUserMinAniso = minAniso;
  gUserMaxAniso = maxAniso;
  if (minAniso < 1)
    ErrorString("gUserMinAniso < 1");
  if (maxAniso > 16)
    ErrorString("gUserMaxAniso > 16");
}

void GetTextureAnisoLimits(int& minAniso, int& maxAniso)
{
  minAniso = gUserMinAniso;
  maxAniso = gUserMaxAniso;
}

int GLTextureSettings::GetDeviceAnisotropy() const
{
  if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
    return 1;
  // The minimum is tested first and wins if the limits cross. A minimum of 4 raises 1 to 4, but an
  // anisotropy of 0 has already returned 1.
  if (m_Aniso < gUserMinAniso)
    return gUserMinAniso;
  return m_Aniso < gUserMaxAniso ? m_Aniso : gUserMaxAniso;
}

void GLTextureSettings::Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const
{
  if (!HasGfxDevice())
    return;
  GetGfxDevice().SetTextureParams(texture, dimension, m_FilterMode, m_WrapMode, GetDeviceAnisotropy(), hasMipMap, colorSpace);
}

/*
 * Keeps a texture's sampling settings and device id in step with the graphics device. The setters
 * store a changed value and call the virtual ApplySettings, which sends the settings to the device
 * and the mip bias to the linked texture environments. Process-wide changes walk the textures: a
 * new anisotropic mode re-applies settings, while a new texture limit or a device reset goes
 * through ReuploadTextureIDs and the virtual ReuploadToDevice. Class start-up installs the hook
 * for the reset case.
 */
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ObjectLists.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/GfxDevice/TexEnv.h"

IMPLEMENT_ABSTRACT_ENGINE_CLASS(Texture, &Texture::InitializeClass, &Texture::CleanupClass)

namespace
{
  constinit ServiceSlot<void()> s_ProceduralRefresh;
  int s_AnisoMode = kTexAnisoPerTexture;
  int s_MasterTextureLimit = 0;

  void ReuploadTextureIDs(bool sorted)
  {
    // Ids are collected instead of pointers and looked up one by one, so an object that goes away
    // during an earlier re-upload is not reached through a stale pointer.
    InstanceIDList ids;
    Object::FindAllDerivedObjects(Texture::kClassID, &ids, sorted);
    for (int id : ids)
    {
      Object* object = FindObjectByInstanceID(id);
      if (object == nullptr)
        object = LoadObjectByInstanceID(id);
      if (object != nullptr)
        static_cast<Texture*>(object)->ReuploadToDevice();
    }
    // Procedural textures hold no pixels: their materials generate them again.
    if (void (*refresh)() = s_ProceduralRefresh.Get())
      refresh();
  }
}

TextureID CreateTextureIDFromDevice()
{
  return HasGfxDevice() ? GetGfxDevice().CreateTextureID() : 0;
}

Texture::Texture(MemoryLabel label, CreationKind kind) : NamedObject(label, kind)
{
  m_TexID = CreateTextureIDFromDevice();
}

// Unlinking goes one way: ForgetTextureObject must not call RemoveTexEnvUser, whose erase would
// invalidate the loop over m_TexEnvUsers.
Texture::~Texture()
{
  if (HasGfxDevice())
    GetGfxDevice().FreeTextureID(m_TexID);
  // The environments outlive their texture: they must not unlink from it later.
  for (TexEnv* user : m_TexEnvUsers)
    user->ForgetTextureObject();
  m_TexEnvUsers.clear();
}

void Texture::InitializeClass()
{
  SetGfxTextureReuploadHook(&Texture::ReuploadAllTextures);
}

void Texture::CleanupClass()
{
  SetGfxTextureReuploadHook(nullptr);
}

void Texture::Reset()
{
  Super::Reset();
  // The sampling settings are not touched here; Texture2D::Reset resets them itself.
  m_LightmapFormat = 0;
  m_ColorSpace = 0;
}

void Texture::CheckConsistency()
{
  Super::CheckConsistency();
  // Values outside the range go to its nearest end: a filter mode of 7 becomes 2, a wrap mode of
  // -1 becomes 0.
  m_TextureSettings.m_FilterMode = std::clamp(m_TextureSettings.m_FilterMode, 0, 2);
  m_TextureSettings.m_WrapMode = std::clamp(m_TextureSettings.m_WrapMode, 0, 1);
}

ProceduralRefreshFunction SetProceduralMaterialRefresh(ProceduralRefreshFunction refresh) { return s_ProceduralRefresh.Install(refresh); }

bool IsLinearColorSpaceActive()
{
  return GetActiveColorSpace() == 1;
}

int Texture::GetActiveTextureColorSpace() const
{
  return IsLinearColorSpaceActive() ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
  m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
  NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
  if (m_TextureSettings.m_FilterMode == mode)
    return;
  m_TextureSettings.m_FilterMode = mode;
  ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
  if (m_TextureSettings.m_Aniso == level)
    return;
  m_TextureSettings.m_Aniso = level;
  ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
  if (m_TextureSettings.m_WrapMode == mode)
    return;
  m_TextureSettings.m_WrapMode = mode;
  ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
  if (m_TextureSettings.m_MipBias == bias)
    return;
  m_TextureSettings.m_MipBias = bias;
  ApplySettings();
}

void Texture::SetLightmapFormat(int format)
{
  if (m_LightmapFormat == format)
    return;
  m_LightmapFormat = format;
  ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
  if (m_ColorSpace == colorSpace)
    return;
  m_ColorSpace = colorSpace;
  ApplySettings();
}

void Texture::AddTexEnvUser(TexEnv* user)
{
  // A second add of the same user is ignored, so one RemoveTexEnvUser unlinks it completely.
  if (user != nullptr && std::find(m_TexEnvUsers.begin(), m_TexEnvUsers.end(), user) == m_TexEnvUsers.end())
    m_TexEnvUsers.push_back(user);
}

void Texture::RemoveTexEnvUser(TexEnv* user)
{
  auto it = std::find(m_TexEnvUsers.begin(), m_TexEnvUsers.end(), user);
  if (it != m_TexEnvUsers.end())
    m_TexEnvUsers.erase(it);
}

void Texture::NotifyMipBiasChanged()
{
  for (TexEnv* user : m_TexEnvUsers)
    user->SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScaleChanged()
{
  for (TexEnv* user : m_TexEnvUsers)
    user->SetUVScale(m_UVScaleX, m_UVScaleY);
}

void Texture::SetAnisotropicFilteringMode(int mode)
{
  if (mode == s_AnisoMode)
    return;
  // The limits change first, then every loaded texture sends its settings again. The setters could
  // not do this, as they return early when a texture's own level is unchanged.
  s_AnisoMode = mode;
  if (mode == kTexAnisoDisabled)
    SetTextureAnisoLimits(1, 1);
  else if (mode == kTexAnisoForceEnabled)
    SetTextureAnisoLimits(9, 16);
  else
    SetTextureAnisoLimits(1, 16);
  ObjectList textures;
  FindObjectsOfClass(kClassID, &textures, false);
  for (Object* texture : textures)
    static_cast<Texture*>(texture)->ApplySettings();
}

int Texture::GetAnisotropicFilteringMode()
{
  return s_AnisoMode;
}

void Texture::SetMasterTextureLimit(int limit, bool reload)
{
  if (limit == s_MasterTextureLimit)
    return;
  // Stored before re-uploading, because Texture2D::UploadTexture reads it back through
  // GetMasterTextureLimit. Without reload, the new limit reaches a texture only at its next
  // upload.
  s_MasterTextureLimit = limit;
  if (reload)
    ReuploadTextureIDs(false);
}

int Texture::GetMasterTextureLimit()
{
  return s_MasterTextureLimit;
}

void Texture::ReuploadAllTextures()
{
  ReuploadTextureIDs(true);
}

// Adds no fields of its own. Texture2D::Transfer handles the settings, lightmap format and colour
// space after its size fields, so adding them here would put them in the stream twice.
template<class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture)

/*
 * Copies what a texture environment needs out of a Texture, puts it on a property sheet, and
 * supplies the callbacks that add an environment to its texture's users and remove it again.
 */
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/Texture.h"

namespace
{
// The static_cast is right only if the void pointer began as a Texture*, as textureObject does in
// GetTexEnvTextureInfo; a derived class pointer could carry another address.
const TexEnvTextureLinks kLinks = {
  [](void* texture, TexEnv* env) { static_cast<Texture*>(texture)->AddTexEnvUser(env); },
  [](void* texture, TexEnv* env) { static_cast<Texture*>(texture)->RemoveTexEnvUser(env); },
};
}

TexEnvTextureInfo GetTexEnvTextureInfo(Texture& texture)
{
  TexEnvTextureInfo info;
  info.textureID = texture.GetUnscaledTextureID();
  info.dimension = texture.GetDimension();
  info.texelSizeX = texture.GetTexelSizeX();
  info.texelSizeY = texture.GetTexelSizeY();
  info.deviceWidth = texture.GetDeviceWidth();
  info.deviceHeight = texture.GetDeviceHeight();
  info.uvScaleX = texture.GetUVScaleX();
  info.uvScaleY = texture.GetUVScaleY();
  info.mipBias = texture.GetMipMapBias();
  info.textureObject = &texture;
  return info;
}

TexEnv* SetSheetTexture(PropertySheet& sheet, int propertyID, Texture* texture)
{
  if (texture == nullptr)
    return sheet.SetTexture(propertyID, nullptr);
  const TexEnvTextureInfo info = GetTexEnvTextureInfo(*texture);
  return sheet.SetTexture(propertyID, &info);
}

void InstallTexEnvTextureLinks() { SetTexEnvTextureLinks(&kLinks); }
void UninstallTexEnvTextureLinks() { SetTexEnvTextureLinks(nullptr); }

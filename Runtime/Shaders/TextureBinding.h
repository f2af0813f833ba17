#pragma once
// Texture objects on property sheets: what a sheet takes of a texture, and the links
// that keep an environment in its texture's list of users.

class PropertySheet;
class TexEnv;
class Texture;
struct TexEnvTextureInfo;

// The texture's device id (its resampled copy for a texture that is not a power of
// two), dimension, texel size, device size, UV scale and mip bias.
TexEnvTextureInfo GetTexEnvTextureInfo(Texture& texture);
// PropertySheet::SetTexture with a texture object (null clears the slot).
TexEnv* SetSheetTexture(PropertySheet& sheet, int propertyID, Texture* texture);

// Installed by InitShaderRuntime, removed by CleanupShaderRuntime.
void InstallTexEnvTextureLinks();
void UninstallTexEnvTextureLinks();

#pragma once
// Textures the engine computes at graphics start instead of loading: plain
// colours shaders name as defaults, a grey ramp, the halo falloff, the light
// attenuation lookup, a random rotation pattern, a dither mask volume and one
// default texture per dimension. They are hidden objects bound to the device's
// built-in texture properties; made once, forgotten at class cleanup (engine
// shutdown destroys the objects themselves).

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture2D;

// Does nothing without a device or when the set exists.
void InitializeBuiltinTextures();
// Forgets the kept IDs so that a later start makes a new set.
void CleanupBuiltinTextures();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinHaloTexture();
Texture2D* GetBuiltinAttenuationTexture();
TextureID GetBuiltinBlackTextureID();
// Dimension 2, 3, 4 or 5 (any); 0 when none was made.
TextureID GetDefaultTextureID(int dimension);

// 1 / (1 + 25 x), faded linearly to 0 between 0.64 and 1.
float ComputeLightAttenuation(float distanceSqr);

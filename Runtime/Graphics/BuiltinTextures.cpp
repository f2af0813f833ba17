/*
 * Creates the small textures that the engine supplies itself, fills them by formula and publishes
 * most of them by name as builtin shader parameters. InitializeBuiltinTextures does the work once
 * a device exists, and repeated calls do nothing until CleanupBuiltinTextures has run. The shared
 * state keeps instance IDs, from which the getters look the objects up at each call, and device
 * texture IDs for the per-dimension defaults. Cleanup forgets all of these but carries the random
 * generator on.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include <cmath>
#include <cstring>
#include <string>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
  struct BuiltinTextureState
  {
    bool made = false;
    // Instance IDs, where 0 means not made.
    int white = 0, black = 0, halo = 0, attenuation = 0, ditherMask = 0;
    // Device texture IDs indexed by texture dimension; 0 where there is no default.
    TextureID defaults[6] = {0, 0, 0, 0, 0, 0};
    // The rotation pattern's generator keeps its state for the process.
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;
  };
  BuiltinTextureState s_State;

  template<class T>
  T* FindKept(int instanceID)
  {
    if (instanceID == 0)
      return nullptr;
    // An object no longer in memory is loaded by its ID. The cast is unchecked, so T must be the
    // class the ID was stored for.
    Object* object = FindObjectByInstanceID(instanceID);
    if (object == nullptr)
      object = LoadObjectByInstanceID(instanceID);
    return static_cast<T*>(object);
  }

  uint8_t Round255(float v)
  {
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    // Adding a half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp before it keeps the
    // result within a byte.
    return uint8_t(int(v * 255.0f + 0.5f));
  }

  template<class T>
  T* MakeHidden(int classID)
  {
    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
      return nullptr;
    object->Reset();
    object->Awake(kAwakeInstantiateOrCreate);
    object->SetHideFlags(kHideRemovedComponent);
    T* texture = static_cast<T*>(object);
    texture->GetSettings().m_Aniso = 0;
    return texture;
  }

  // Each texel of image 0, row by row, x fastest.
  template<class Fn>
  void FillRGBA(Texture2D& texture, Fn texel)
  {
    // The four-byte step suits RGBA32 alone; the Alpha8 textures in this file are filled by their
    // own loops.
    uint8_t* data = texture.GetRawImageData(0);
    int w = texture.GetDataWidth(), h = texture.GetDataHeight();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        texel(x, y, w, h, data + (size_t(y) * w + x) * 4);
  }

  Texture2D* MakeColorTexture(int size, const uint8_t rgba[4], bool mips)
  {
    Texture2D* texture = MakeHidden<Texture2D>(Texture2D::kClassID);
    // The result is null only if the object could not be created. If its storage fails, the
    // texture comes back unfilled.
    if (texture == nullptr || !texture->InitTexture(size, size, kTexFormatRGBA32, mips ? kTexInitMipMap : 0, 1))
      return texture;
    FillRGBA(*texture, [&](int, int, int, int, uint8_t* p) { std::memcpy(p, rgba, 4); });
    // Only level 0 has been filled so far, so a texture with mips has the smaller levels built
    // before the upload.
    if (mips)
      texture->RebuildMipsAndUpload();
    else
      texture->UploadWithoutRebuild();
    return texture;
  }

  void Bind(const char* name, Texture* texture)
  {
    int index = 0;
    // A name that is not a builtin parameter is skipped, as is a null texture, so callers can pass
    // on a failed creation unchecked.
    if (texture == nullptr || !FindBuiltinTexEnvParam(name, &index))
      return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.GetWritableTexEnvParam(index).SetTexture(texture->GetUnscaledTextureID(), texture->GetDimension());
    int vector = 0;
    // For "white" this looks for "white_TexelSize" and fills it when such a vector exists.
    std::string texelSize = std::string(name) + "_TexelSize";
    if (FindBuiltinVectorParam(texelSize.c_str(), &vector))
      values.SetVectorParam(vector, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDeviceWidth()),
                                             float(texture->GetDeviceHeight())));
  }

  uint32_t NextRandom()
  {
    // A xorshift generator: the words move down one place and the new one mixes the oldest with
    // the newest. The four words must not all be zero, or every result would be zero.
    BuiltinTextureState& s = s_State;
    uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
  }

  void MakeDitherMask()
  {
    // The thresholds 0 to 7 occur once each. The 9s are above every slice number in the loop, so
    // those cells stay dark in the lower eight slices.
    static const int kThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    Texture3D* texture = MakeHidden<Texture3D>(Texture3D::kClassID);
    if (texture == nullptr)
      return;
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    texture->ApplySettings();
    if (!texture->InitTexture(4, 4, kTexFormatAlpha8, 0, 16))
      return;
    uint8_t* data = texture->GetRawImageData(0);
    // Slice i lights the cells whose threshold is below i, and slice 15 - i is its exact
    // complement. Slice 3 thus has 3 of 16 cells lit and slice 12 has 13; slice 0 is empty and
    // slice 15 full.
    for (int i = 0; i < 8; ++i)
      for (int cell = 0; cell < 16; ++cell)
      {
        data[i * 16 + cell] = kThresholds[cell] < i ? 255 : 0;
        data[(15 - i) * 16 + cell] = kThresholds[cell] >= i ? 255 : 0;
      }
    texture->UploadWithoutRebuild();
    s_State.ditherMask = texture->GetInstanceID();
    Bind("_DitherMaskLOD", texture);
  }
}

float ComputeLightAttenuation(float distanceSqr)
{
  // Takes the squared distance relative to the light's range: 0 gives 1, and 0.04, a fifth of the
  // range, gives 1 / 2.
  float a = 1.0f / (1.0f + 25.0f * distanceSqr);
  const float kFadeStart = 0.64f;
  if (distanceSqr > kFadeStart)
    a *= distanceSqr >= 1.0f ? 0.0f : (1.0f - distanceSqr) / (1.0f - kFadeStart);
  return a;
}

void InitializeBuiltinTextures()
{
  if (s_State.made || !HasGfxDevice())
    return;
  // Set before anything is made, so a texture that fails is not tried again until after a cleanup.
  s_State.made = true;

  // The bump colour is a flat normal: x and y near the middle, z at full scale. Black has alpha 0
  // as well.
  static const uint8_t kBump[4] = {127, 127, 255, 127}, kWhite[4] = {255, 255, 255, 255}, kBlack[4] = {0, 0, 0, 0};
  static const uint8_t kRed[4] = {255, 0, 0, 0}, kGrey[4] = {127, 127, 127, 127}, kMid[4] = {128, 128, 128, 128};

  Bind("bump", MakeColorTexture(4, kBump, false));
  Texture2D* white = MakeColorTexture(4, kWhite, false);
  s_State.white = white != nullptr ? white->GetInstanceID() : 0;
  Bind("white", white);
  Texture2D* black = MakeColorTexture(4, kBlack, false);
  s_State.black = black != nullptr ? black->GetInstanceID() : 0;
  for (const char* name : {"black", "lightmap", "zentu_Lightmap", "zentu_LightmapInd", "zentu_LightmapThird"})
    Bind(name, black);

  if (Texture2D* rotation = MakeHidden<Texture2D>(Texture2D::kClassID); rotation != nullptr && rotation->InitTexture(16, 16, kTexFormatRGBA32, 0, 1))
  {
    FillRGBA(*rotation, [](int, int, int, int, uint8_t* p) {
      // The low 23 bits times about 2^-23 give a fraction from 0 up to 1, then scaled to a full
      // turn in radians.
      float angle = float(NextRandom() & 0x7FFFFF) * 1.192093e-7f * 6.2831855f;
      float c = std::cos(angle), s = std::sin(angle);
      // The texel is the 2x2 rotation matrix (c, -s, s, c) moved from -1..1 to 0..1; a shader has
      // to undo that. Angle 0 is stored as 255, 128, 128, 255.
      p[0] = Round255(0.5f + 0.5f * c);
      p[1] = Round255(0.5f - 0.5f * s);
      p[2] = Round255(0.5f + 0.5f * s);
      p[3] = Round255(0.5f + 0.5f * c);
    });
    rotation->UploadWithoutRebuild();
    Bind("zentu_RandomRotation16", rotation);
  }

  Bind("red", MakeColorTexture(4, kRed, true));
  Texture2D* grey = MakeColorTexture(4, kGrey, false);
  Bind("gray", grey);
  Bind("grey", grey);

  if (Texture2D* ramp = MakeHidden<Texture2D>(Texture2D::kClassID); ramp != nullptr && ramp->InitTexture(256, 2, kTexFormatRGBA32, 0, 1))
  {
    // Column x holds the value x in all four channels, so the 256 columns cover each byte value
    // once.
    FillRGBA(*ramp, [](int x, int, int, int, uint8_t* p) { std::memset(p, x, 4); });
    ramp->UploadWithoutRebuild();
    ramp->SetWrapMode(kTexWrapClamp);
    Bind("grayscaleRamp", ramp);
    Bind("greyscaleRamp", ramp);
  }

  if (Texture2D* halo = MakeHidden<Texture2D>(Texture2D::kClassID); halo != nullptr && halo->InitTexture(64, 64, kTexFormatAlpha8, 0, 1))
  {
    uint8_t* data = halo->GetRawImageData(0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
      {
        float dx = (x - 32) / 32.0f, dy = (y - 32) / 32.0f;
        // The cap keeps corners at 0, where the squared distance reaches 2 and the value would
        // turn negative. Texel (48, 32) has d = 0.25 and stores 191; the centre (32, 32) stores
        // 255.
        float d = std::min(dx * dx + dy * dy, 1.0f);
        data[y * 64 + x] = uint8_t(int((1.0f - d) * 255.0f + 0.5f));
      }
    halo->UploadWithoutRebuild();
    halo->GetSettings().m_WrapMode = kTexWrapClamp;
    halo->ApplySettings();
    s_State.halo = halo->GetInstanceID();
  }

  // The format tables of the capability record are indexed by valid formats only.
  bool alpha16 = int(kTexFormatAlpha16) < int(GraphicsCaps::kTextureFormatFlags) && gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16];
  // Sixteen bits are preferred since the tail of the curve is small: the last texel is 7 of 65535,
  // but 0 in eight bits.
  int attenuationFormat = alpha16 ? kTexFormatAlpha16 : kTexFormatAlpha8;
  if (Texture2D* attenuation = MakeHidden<Texture2D>(Texture2D::kClassID);
      attenuation != nullptr && attenuation->InitTexture(1024, 1, attenuationFormat, 0, 1))
  {
    uint8_t* data = attenuation->GetRawImageData(0);
    for (int x = 0; x < 1024; ++x)
    {
      // The table is indexed by squared distance, so a lookup needs no square root. Clamping below
      // makes anything past the range read the last texel.
      float a = ComputeLightAttenuation(x / 1024.0f);
      if (alpha16)
      {
        uint16_t v = uint16_t(int(a * 65535.0f + 0.5f));
        // Low byte first, the little-endian layout of a 16-bit texel.
        data[x * 2] = uint8_t(v);
        data[x * 2 + 1] = uint8_t(v >> 8);
      }
      else
        data[x] = uint8_t(int(a * 255.0f + 0.5f));
    }
    attenuation->UploadWithoutRebuild();
    attenuation->GetSettings().m_WrapMode = kTexWrapClamp;
    attenuation->ApplySettings();
    s_State.attenuation = attenuation->GetInstanceID();
  }

  Texture2D* default2D = MakeColorTexture(16, kMid, false);
  if (gGraphicsCaps.hasVolumeTextures)
  {
    if (Texture3D* volume = MakeHidden<Texture3D>(Texture3D::kClassID); volume != nullptr && volume->InitTexture(1, 1, kTexFormatRGBA32, 0, 1))
    {
      std::memcpy(volume->GetRawImageData(0), kMid, 4);
      volume->UploadWithoutRebuild();
      s_State.defaults[kTexDim3D] = volume->GetUnscaledTextureID();
    }
  }
  if (gGraphicsCaps.hasCubeMaps)
  {
    if (Cubemap* cube = MakeHidden<Cubemap>(Cubemap::kClassID); cube != nullptr && cube->InitTexture(1, 1, kTexFormatRGBA32, 0))
    {
      // All six faces need the colour, since each has its own image data.
      for (int face = 0; face < 6; ++face)
        std::memcpy(cube->GetRawImageData(face), kMid, 4);
      cube->GetSettings().m_WrapMode = kTexWrapClamp;
      cube->UploadWithoutRebuild();
      s_State.defaults[kTexDimCUBE] = cube->GetUnscaledTextureID();
    }
  }
  if (gGraphicsCaps.hasVolumeTextures)
    MakeDitherMask();
  if (default2D != nullptr)
  {
    // The 2D texture also serves the "any" dimension. Dimensions without a texture keep 0, and the
    // loop below passes that on.
    s_State.defaults[kTexDim2D] = default2D->GetUnscaledTextureID();
    s_State.defaults[kTexDimAny] = default2D->GetUnscaledTextureID();
  }
  // Texture environments without a texture bind these.
  for (int dimension = 0; dimension < 6; ++dimension)
    SetTexEnvDefaultTextureID(dimension, s_State.defaults[dimension]);
}

void CleanupBuiltinTextures()
{
  BuiltinTextureState fresh;
  // The generator's words are carried over, so textures made after a cleanup continue the random
  // sequence instead of repeating it.
  fresh.x = s_State.x;
  fresh.y = s_State.y;
  fresh.z = s_State.z;
  fresh.w = s_State.w;
  s_State = fresh;
  // Clears the defaults in the texture environments too, so that they stop referring to the
  // forgotten IDs.
  for (int dimension = 0; dimension < 6; ++dimension)
    SetTexEnvDefaultTextureID(dimension, 0);
}

Texture2D* GetBuiltinWhiteTexture() { return FindKept<Texture2D>(s_State.white); }
Texture2D* GetBuiltinBlackTexture() { return FindKept<Texture2D>(s_State.black); }
Texture2D* GetBuiltinHaloTexture() { return FindKept<Texture2D>(s_State.halo); }
Texture2D* GetBuiltinAttenuationTexture() { return FindKept<Texture2D>(s_State.attenuation); }

TextureID GetBuiltinBlackTextureID()
{
  Texture2D* black = GetBuiltinBlackTexture();
  return black != nullptr ? black->GetUnscaledTextureID() : 0;
}

TextureID GetDefaultTextureID(int dimension)
{
  // A dimension outside the table gives 0, the same answer as one without a default.
  return dimension >= 0 && dimension < 6 ? s_State.defaults[dimension] : 0;
}

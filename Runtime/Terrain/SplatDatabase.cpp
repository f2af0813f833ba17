/*
 * Keeps the weights of a terrain's splat layers in alpha textures, four layers to a texture in the
 * order r, g, b, a, and bakes the layers' own textures by those weights into one base map. Callers
 * see the weights as one array with a pixel's layers side by side. Painting weights only marks the
 * base map dirty, for RecalculateBasemapIfDirty to bake later; changing the prototypes or a
 * resolution bakes at once. Everything counts layers through GetDepth or the same cap, so texture
 * k holds layers 4k to 4k + 3.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The lower bound keeps the bake's divisions by the resolution valid; the upper one keeps its
// 16.16 positions in the weight map within 32 bits (2048 * 65536 = 2^27).
int ResolutionClamp(int r) { return std::clamp(r, 16, 2048); }

Texture2D* Resolve(const PPtr<Texture2D>& p)
{
  return p.GetInstanceID() != 0 ? p.Get() : nullptr;
}
}

SplatDatabase::SplatDatabase(TerrainData* owner)
  : m_BaseMap(nullptr), m_BaseMapID(0), m_TerrainData(owner), m_AlphamapResolution(512), m_BaseMapResolution(512), m_BaseMapDirty(true)
{
}

SplatDatabase::~SplatDatabase()
{
  // The engine's shutdown may have destroyed it already.
  if (m_BaseMap != nullptr && FindObjectByInstanceID(m_BaseMapID) == m_BaseMap)
    DeleteObject(m_BaseMap);
}

// Prototypes past the cap stay stored in m_Splats but get no weights and no part in the base map.
int SplatDatabase::GetDepth() const
{
  return std::min(int(m_Splats.size()), kMaxSplatLayers);
}

int SplatDatabaseOwnerID(TerrainData* data) { return data != nullptr ? data->GetInstanceID() : 0; }

void SplatDatabase::Init(int awakeReason)
{
  // After a load no textures are created here, so a missing one stays missing and reads as weight
  // 0.
  if ((awakeReason & kAwakeDidLoad) == 0)
  {
    // Rounded up: 5 layers need 2 textures. The list only grows here; SetSplatPrototypes is what
    // shrinks it.
    const int needed = (GetDepth() + 3) / 4;
    if (int(m_AlphaTextures.size()) < needed)
      m_AlphaTextures.resize(size_t(needed));
    for (int k = 0; k < needed; ++k)
      if (Resolve(m_AlphaTextures[size_t(k)]) == nullptr)
      {
        // Red in the first texture is layer 0, so new ground is fully covered by the first layer
        // and the others weigh nothing.
        Texture2D* t = CreateAlphaTexture(k == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
        m_AlphaTextures[size_t(k)] = PPtr<Texture2D>(t);
      }
  }
  m_BaseMapDirty = true;
}

// Null, with an error logged, for an index past the list or a reference that no longer resolves.
// Readers then report weight 0 and the writer skips those four layers.
Texture2D* SplatDatabase::AlphaTextureOrSay(int k) const
{
  Texture2D* t = k < int(m_AlphaTextures.size()) ? Resolve(m_AlphaTextures[size_t(k)]) : nullptr;
  if (t == nullptr)
    ErrorStringWithInstanceID(FormatToString("splatdatabase alphamap %d is null", k).c_str(), SplatDatabaseOwnerID(m_TerrainData));
  return t;
}

void SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* out) const
{
  const int layers = GetDepth();
  std::vector<ColorRGBAf> buffer(size_t(width) * size_t(height));
  for (int k = 0; k * 4 < layers; ++k)
  {
    const int n = std::min(layers - 4 * k, 4);
    Texture2D* t = AlphaTextureOrSay(k);
    const bool read = t != nullptr && t->GetPixels(x, y, width, height, 0, buffer.data(), 0);
    // The array's stride is the layer count, not 4: with 6 layers, layer 5 of pixel 10 comes from
    // the second texture's g and lands at 10 * 6 + 5 = 65. The channel index relies on r, g, b and
    // a lying in a row.
    for (size_t p = 0; p < buffer.size(); ++p)
      for (int l = 0; l < n; ++l)
        out[p * size_t(layers) + size_t(4 * k + l)] = read ? (&buffer[p].r)[l] : 0.0f;
  }
}

// The input has the layout GetAlphamaps returns. Weights are stored as given, without being made
// to sum to 1.
void SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* in)
{
  const int layers = GetDepth();
  std::vector<ColorRGBAf> buffer(size_t(width) * size_t(height));
  for (int k = 0; k * 4 < layers; ++k)
  {
    const int n = std::min(layers - 4 * k, 4);
    for (size_t p = 0; p < buffer.size(); ++p)
    {
      // Channels without a layer are written as 0: with 6 layers, b and a of the second texture.
      buffer[p] = ColorRGBAf(0, 0, 0, 0);
      for (int l = 0; l < n; ++l)
        (&buffer[p].r)[l] = in[p * size_t(layers) + size_t(4 * k + l)];
    }
    Texture2D* t = AlphaTextureOrSay(k);
    if (t == nullptr)
      continue;
    t->SetPixels(x, y, width, height, int(buffer.size()), buffer.data(), 0, 0);
    t->RebuildMipsAndUpload();
  }
  m_BaseMapDirty = true;
}

// Drops all painted weights, even when the resolution stays the same: the textures are refilled
// with layer 0 everywhere.
void SplatDatabase::SetAlphamapResolution(int resolution)
{
  m_AlphamapResolution = ResolutionClamp(resolution);
  for (size_t k = 0; k < m_AlphaTextures.size(); ++k)
    if (Texture2D* t = Resolve(m_AlphaTextures[k]))
    {
      t->Resize(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
      FillTextureWithColor(t, k == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
    }
  RecalculateBasemap(true);
}

Texture2D* SplatDatabase::GetAlphamapTexture(int index) const
{
  if (index < 0 || index >= int(m_AlphaTextures.size()))
    return nullptr;
  return Resolve(m_AlphaTextures[size_t(index)]);
}

// Weights belong to a layer's index, not to its prototype: reordering the prototypes leaves the
// painted weights where they were. Going from 9 layers to 8 deletes the third texture and its
// weights.
void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes)
{
  const size_t needed = (std::min(prototypes.size(), size_t(kMaxSplatLayers)) + 3) / 4;
  while (m_AlphaTextures.size() < needed)
  {
    Texture2D* t = CreateAlphaTexture(m_AlphaTextures.empty() ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
    m_AlphaTextures.push_back(PPtr<Texture2D>(t));
  }
  for (size_t k = needed; k < m_AlphaTextures.size(); ++k)
    if (Texture2D* t = Resolve(m_AlphaTextures[k]))
      DeleteObject(t);
  m_AlphaTextures.resize(needed);
  m_Splats = prototypes;
  RecalculateBasemap(true);
}

// out must hold resolution * resolution * layers bytes. A texture of another size than the
// alphamap resolution counts as unreadable and gives zeros, since its pixels would not line up
// with the array.
void SplatDatabase::GetRawAlphamaps(UInt8* out) const
{
  const int layers = GetDepth();
  const size_t pixels = size_t(m_AlphamapResolution) * size_t(m_AlphamapResolution);
  std::vector<ColorRGBA32> buffer(pixels);
  for (int k = 0; k * 4 < layers; ++k)
  {
    const int n = std::min(layers - 4 * k, 4);
    Texture2D* t = AlphaTextureOrSay(k);
    const bool read = t != nullptr && t->GetDataWidth() == m_AlphamapResolution && t->GetDataHeight() == m_AlphamapResolution &&
                      t->GetPixels32(0, buffer.data(), int(pixels));
    for (size_t p = 0; p < pixels; ++p)
    {
      const UInt8 bytes[4] = {buffer[p].r, buffer[p].g, buffer[p].b, buffer[p].a};
      for (int l = 0; l < n; ++l)
        out[p * size_t(layers) + size_t(4 * k + l)] = read ? bytes[l] : 0;
    }
  }
}

Texture2D* SplatDatabase::CreateAlphaTexture(const ColorRGBAf& fill)
{
  Texture2D* t = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemTerrain, kCreateObjectDefault));
  t->Reset();
  t->Awake(kAwakeNoReason);
  // FillTextureWithColor accepts this format alone, so the two must change together.
  t->Resize(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
  // Without clamping, filtering at one border would mix in weights from the opposite one.
  t->SetWrapMode(kTexWrapClamp);
  FillTextureWithColor(t, fill);
  t->SetName(FormatToString("SplatAlpha %u", unsigned(m_AlphaTextures.size())).c_str());
  return t;
}

void FillTextureWithColor(Texture2D* texture, const ColorRGBAf& color)
{
  uint8_t* data = texture != nullptr && texture->GetTextureFormat() == kTexFormatARGB32 ? texture->GetRawImageData(0) : nullptr;
  if (data == nullptr)
  {
    ErrorString("Unable to retrieve image reference");
    return;
  }
  const ColorRGBA32 c(color);
  const size_t pixels = size_t(texture->GetDataWidth()) * size_t(texture->GetDataHeight());
  for (size_t p = 0; p < pixels; ++p)
  {
    // The bytes lie in the order a, r, g, b. Only the top mip is written here, so the smaller ones
    // must be rebuilt afterwards.
    data[p * 4 + 0] = c.a;
    data[p * 4 + 1] = c.r;
    data[p * 4 + 2] = c.g;
    data[p * 4 + 3] = c.b;
  }
  texture->RebuildMipsAndUpload();
}

// ---------------------------------------------------------------- base map

namespace
{
// A layer's read position during the bake, in 16.16 fixed point: the high bits are the texel, the
// low 16 the fraction. The AND with a mask repeats the texture, exactly so for power-of-two sizes:
// at width 64, 63.5 + 1 wraps to 0.5. The defaults keep every read on texel 0, which suits a
// one-pixel layer.
struct LayerWalker
{
  std::vector<ColorRGBA32> pixels;
  int width = 1;
  uint32_t xMask = 0, yMask = 0, xStep = 0, yStep = 0, xPos = 0, yPos = 0, xStart = 0, rowStart = 0;

  uint32_t Texel(uint32_t index) const
  {
    const ColorRGBA32& c = pixels[index];
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
  }
};
}

// Prepares one walker per layer, blends the layers pixel by pixel and rebuilds the mips. With
// upload false the dirty flag is still cleared, so the caller must follow with UploadBasemap.
void SplatDatabase::RecalculateBasemap(bool upload)
{
  const int R = m_BaseMapResolution;
  if (m_BaseMap == nullptr)
  {
    m_BaseMap = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemTerrain, kCreateObjectDefault));
    m_BaseMap->Reset();
    m_BaseMapID = m_BaseMap->GetInstanceID();
    m_BaseMap->InitTexture(R, R, kTexFormatRGBA32, kTexInitMipMap, 1);
  }
  else if (m_BaseMap->GetDataWidth() != R || m_BaseMap->GetDataHeight() != R || m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 || !m_BaseMap->HasMipMap())
    m_BaseMap->Resize(R, R, kTexFormatRGBA32, true);
  const int L = GetDepth();
  const int A = m_AlphamapResolution;
  const Vector3f size = m_TerrainData != nullptr ? m_TerrainData->GetHeightmap().GetSize() : Vector3f(1, 1, 1);
  std::vector<LayerWalker> walkers(static_cast<size_t>(L));
  int colorSpace = 0;
  for (int i = 0; i < L; ++i)
  {
    LayerWalker& w = walkers[size_t(i)];
    const SplatPrototype& splat = m_Splats[size_t(i)];
    Texture2D* texture = Resolve(splat.texture);
    if (texture == nullptr)
    {
      ErrorStringWithInstanceID(FormatToString("Terrain splat %d is null.", i).c_str(), SplatDatabaseOwnerID(m_TerrainData));
      // A missing texture counts as plain white and keeps its weight, so the other layers' shares
      // don't change.
      w.pixels.assign(1, ColorRGBA32(255, 255, 255, 255));
      continue;
    }
    if (texture->GetStoredColorSpace() != 0)
      colorSpace = 1;
    const int w0 = texture->GetDataWidth(), h0 = texture->GetDataHeight();
    // Tiles across the terrain, and the offset in tiles: size 1000 with tile size 10 gives 100
    // tiles, and an offset of 5 is half a tile.
    const float tilesX = size.x / splat.tileSize.x, tilesZ = size.z / splat.tileSize.y;
    const float offX = splat.tileOffset.x / size.x * tilesX, offZ = splat.tileOffset.y / size.z * tilesZ;
    const int px = std::max(1, int(float(R) / tilesX)), pz = std::max(1, int(float(R) / tilesZ));
    // Source texels per base map pixel. A 256 x 256 texture tiled 100 times over 512 pixels has 5
    // pixels a tile, so 65536 / 25 = 2621. A mip level divides that by four, hence half the base-2
    // logarithm: 5.68, so mip 5 with 8 x 8 texels.
    const int q = int((int64_t(w0) * h0) / (int64_t(pz) * px));
    int mip = q > 0 ? int(std::log(double(q)) / 0.6931471805599453 * 0.5) : 0;
    mip = std::clamp(mip, 0, std::max(0, texture->GetMipmapCount() - 1));
    const int minimum = GetTextureFormatMinimumMipSize(texture->GetTextureFormat());
    // Small mips of some formats still decode to a minimum size, and the buffer must have room for
    // it.
    const int width = std::max(w0 >> mip, minimum), height = std::max(h0 >> mip, minimum);
    w.pixels.assign(size_t(width) * size_t(height), ColorRGBA32(0, 0, 0, 0));
    if (!texture->GetPixels32(mip, w.pixels.data(), int(w.pixels.size())))
    {
      std::fill(w.pixels.begin(), w.pixels.end(), ColorRGBA32(0, 0, 0, 0));
      ErrorString("Failed to get pixels of splat texture");
    }
    w.width = width;
    w.xMask = uint32_t(width) * 65536u - 1;
    w.yMask = uint32_t(height) * 65536u - 1;
    // Texels per base map pixel: 8 * 100 / 512 = 1.5625, stored as 102400.
    w.xStep = uint32_t(float(width) * tilesX / float(R) * 65536.0f);
    w.yStep = uint32_t(float(height) * tilesZ / float(R) * 65536.0f);
    // Through a signed 64-bit integer, because converting a negative float straight to unsigned is
    // undefined. The negative offset wraps, and the mask then brings it into the tile.
    w.xStart = uint32_t(int64_t(float(width) * offX * 65536.0f));
    // Half a step in, to sample the middle of the pixel. yPos runs on through all rows, while xPos
    // starts again from xStart in each.
    w.yPos = (w.yStep / 2 + uint32_t(int64_t(float(height) * offZ * 65536.0f))) & w.yMask;
  }
  m_BaseMap->SetStoredColorSpaceNoApply(colorSpace);
  uint8_t* out = m_BaseMap->GetRawImageData(0);
  if (out != nullptr)
  {
    // A layer whose alpha map cannot be read weighs nothing everywhere: it is left out of
    // the sums, so that stored layers without their maps cost no work.
    std::vector<int> weighed;
    for (int i = 0; i < L; ++i)
    {
      const Texture2D* t = size_t(i / 4) < m_AlphaTextures.size() ? Resolve(m_AlphaTextures[size_t(i / 4)]) : nullptr;
      // The same size test as in GetRawAlphamaps, which would fill these layers with zeros.
      if (t != nullptr && t->GetDataWidth() == A && t->GetDataHeight() == A)
        weighed.push_back(i);
    }
    if (L == 0)
      std::fill(out, out + size_t(R) * size_t(R) * 4, uint8_t(255));
    else if (weighed.empty())
    {
      // GetRawAlphamaps, which normally reports null maps, is not reached on this path, so they
      // are reported here.
      for (int k = 0; k * 4 < L; ++k)
        AlphaTextureOrSay(k);
      std::fill(out, out + size_t(R) * size_t(R) * 4, uint8_t(0));
    }
    else
    {
      std::vector<UInt8> weights(size_t(A) * size_t(A) * size_t(L));
      GetRawAlphamaps(weights.data());
      // The step through the weight map, read without interpolation: 512 weights over 1024 pixels
      // give 32768, so two pixels in a row share a weight. Rounding down keeps the last position
      // inside the map.
      const uint32_t f = uint32_t((int64_t(A) * 65536) / R);
      for (int r = 0; r < R; ++r)
      {
        const uint32_t ay = uint32_t(r) * f;
        for (LayerWalker& w : walkers)
        {
          w.xPos = (w.xStep / 2 + w.xStart) & w.xMask;
          w.rowStart = (w.yPos >> 16) * uint32_t(w.width);
        }
        for (int c = 0; c < R; ++c)
        {
          const uint32_t ax = uint32_t(c) * f;
          const size_t texel = (size_t(ay >> 16) * size_t(A) + size_t(ax >> 16)) * size_t(L);
          uint32_t sum = 0;
          for (int i : weighed)
          {
            LayerWalker& w = walkers[size_t(i)];
            const uint32_t a = weights[texel + size_t(i)];
            const uint32_t t = w.Texel((w.xPos >> 16) + w.rowStart);
            // Red and blue are scaled in one multiplication: a product of two bytes fits in 16
            // bits, so red's cannot reach blue's. Green is scaled apart and masked in place. The
            // division is by 256, so 200 at weight 128 gives 100 and 255 at weight 255 gives 254.
            const uint32_t part = ((((t & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu) | ((((t >> 8) & 0xFFu) * a) & 0xFF00u);
            // Weights past 255 in total would carry into the next channel: saturate instead.
            const uint32_t r8 = std::min(255u, (sum & 0xFFu) + (part & 0xFFu));
            const uint32_t g8 = std::min(255u, ((sum >> 8) & 0xFFu) + ((part >> 8) & 0xFFu));
            const uint32_t b8 = std::min(255u, ((sum >> 16) & 0xFFu) + ((part >> 16) & 0xFFu));
            sum = r8 | g8 << 8 | b8 << 16;
            // Only weighed layers advance, since no other walker is read in this loop.
            w.xPos = (w.xPos + w.xStep) & w.xMask;
          }
          uint8_t* p = out + (size_t(r) * size_t(R) + size_t(c)) * 4;
          p[0] = uint8_t(sum);
          p[1] = uint8_t(sum >> 8);
          p[2] = uint8_t(sum >> 16);
          p[3] = 0;
        }
        for (LayerWalker& w : walkers)
          w.yPos = (w.yPos + w.yStep) & w.yMask;
      }
    }
  }
  m_BaseMap->RebuildMipMaps();
  if (upload)
    FinishBasemap();
  m_BaseMapDirty = false;
}

void SplatDatabase::FinishBasemap()
{
  // The hide flag doubles as the mark that the one-time setup is done, so the wrap mode is set
  // just on the first pass.
  if (m_BaseMap->GetHideFlags() != kHideRemovedComponent)
  {
    m_BaseMap->SetHideFlags(kHideRemovedComponent);
    m_BaseMap->SetWrapMode(kTexWrapClamp);
  }
  m_BaseMap->Awake(kAwakeNoReason);
}

// True when it baked, false when the map was already up to date.
bool SplatDatabase::RecalculateBasemapIfDirty()
{
  if (!m_BaseMapDirty)
    return false;
  RecalculateBasemap(true);
  return true;
}

// Does nothing before the first bake, when there is no base map yet.
void SplatDatabase::UploadBasemap()
{
  if (m_BaseMap != nullptr)
    FinishBasemap();
}

// Stored values bypass the setters' clamping: a stored 0 becomes 16 here, before a bake divides by
// it. The textures themselves are not resized.
void SplatDatabase::ClampResolutionsAfterRead()
{
  m_AlphamapResolution = ResolutionClamp(m_AlphamapResolution);
  m_BaseMapResolution = ResolutionClamp(m_BaseMapResolution);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
  m_BaseMapResolution = ResolutionClamp(resolution);
  // The bake compares the existing map's size with the new resolution and resizes it there.
  RecalculateBasemap(true);
}

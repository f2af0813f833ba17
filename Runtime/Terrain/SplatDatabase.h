#pragma once
// A terrain's painted ground: the splat prototypes (texture, tiling) and the alpha maps
// holding four layer weights per texel (red, green, blue, alpha of ARGB32 textures),
// and the base map: the layers pre-blended on the CPU for distant terrain.

#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Serialize/SerializeMacros.h"

class TerrainData;
class Texture2D;

// More layers than the splat materials' 32 passes of 4 are not used.
constexpr int kMaxSplatLayers = 128;

struct SplatPrototype
{
  PPtr<Texture2D> texture;
  Vector2f tileSize = Vector2f(15, 15);
  Vector2f tileOffset = Vector2f(0, 0);

  static const char* GetTypeString() { return "SplatPrototype"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TRANSFER(texture);
    TRANSFER(tileSize);
    TRANSFER(tileOffset);
  }
};

class SplatDatabase
{
public:
  explicit SplatDatabase(TerrainData* owner);
  ~SplatDatabase();
  SplatDatabase(const SplatDatabase&) = delete;
  SplatDatabase& operator=(const SplatDatabase&) = delete;

  static const char* GetTypeString() { return "SplatDatabase"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TRANSFER(m_Splats);
    TRANSFER(m_AlphaTextures);
    TRANSFER(m_AlphamapResolution);
    TRANSFER(m_BaseMapResolution);
    if constexpr (TransferFunction::kIsReading)
      ClampResolutionsAfterRead();
  }

  void Init(int awakeReason);
  // The layer count, at most kMaxSplatLayers.
  int GetDepth() const;
  void GetAlphamaps(int x, int y, int width, int height, float* out) const;
  void SetAlphamaps(int x, int y, int width, int height, const float* in);
  void SetAlphamapResolution(int resolution);
  int GetAlphamapResolution() const { return m_AlphamapResolution; }
  // Only the stored value, no texture touched: tools writing a terrain asset.
  void SetAlphamapResolutionField(int resolution) { m_AlphamapResolution = resolution; }
  Texture2D* GetAlphamapTexture(int index) const;
  int GetAlphamapTextureCount() const { return int(m_AlphaTextures.size()); }
  void SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes);
  const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
  void GetRawAlphamaps(UInt8* out) const;
  Texture2D* CreateAlphaTexture(const ColorRGBAf& fill);

  // The base map.
  void SetBaseMapResolution(int resolution);
  int GetBaseMapResolution() const { return m_BaseMapResolution; }
  void RecalculateBasemap(bool upload);
  bool RecalculateBasemapIfDirty();
  void UploadBasemap();
  Texture2D* GetBasemap() const { return m_BaseMap; }
  void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }
  bool IsBasemapDirty() const { return m_BaseMapDirty; }

  std::vector<SplatPrototype> m_Splats;
  std::vector<PPtr<Texture2D>> m_AlphaTextures;

private:
  // The setters' ranges: a stored 0 would divide the base map by zero.
  void ClampResolutionsAfterRead();
  void FinishBasemap();
  // The alpha map k, or null with the error said.
  Texture2D* AlphaTextureOrSay(int k) const;
  Texture2D* m_BaseMap;
  int m_BaseMapID;
  TerrainData* m_TerrainData;
  int m_AlphamapResolution;
  int m_BaseMapResolution;
  bool m_BaseMapDirty;
};

// Every pixel of mip 0 the colour, then the mips rebuilt and uploaded.
void FillTextureWithColor(Texture2D* texture, const ColorRGBAf& color);

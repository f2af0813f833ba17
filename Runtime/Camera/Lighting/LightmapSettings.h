#pragma once
// The level's baked lighting (manager slot 21): the lightmap list renderers index by
// their lightmap index, the lightmaps mode and the light probes; a table of device
// texture IDs rebuilt from the list, from which the loops bind one renderer's maps.
// Main thread only.

#include <vector>
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeMacros.h"

class Texture2D;

struct LightmapData
{
  PPtr<Texture2D> m_Lightmap;
  PPtr<Texture2D> m_IndirectLightmap;
  PPtr<Texture2D> m_ThirdLightmap;   // not stored; always none today
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
  static const char* GetTypeString() { return "LightmapData"; }
};

class LightmapSettings : public LevelGameManager
{
  DECLARE_ENGINE_CLASS(LightmapSettings, LevelGameManager, 157)
  DECLARE_OBJECT_SERIALIZE()
public:
  enum { kMaxLightmaps = 254 };

  LightmapSettings(MemoryLabel label, CreationKind kind);
  ~LightmapSettings() override;
  static void InitializeClass();
  static void CleanupClass();

  void Reset() override;
  void Awake(AwakeReason reason) override;

  const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
  void SetLightmaps(const std::vector<LightmapData>& lightmaps);
  // Appends up to the 254 entries 0..253 (254 and 255 mean "no lightmap").
  void AppendLightmaps(const std::vector<LightmapData>& incoming);
  int GetLightmapsMode() const { return m_LightmapsMode; }
  void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
  int GetBakedColorSpace() const { return m_BakedColorSpace; }
  bool GetUseDualLightmapsInForward() const { return m_UseDualLightmapsInForward; }
  void SetUseDualLightmapsInForward(bool v) { m_UseDualLightmapsInForward = v; }
  bool IsDualLightmapsInForward() const { return m_LightmapsMode == 1 && m_UseDualLightmapsInForward; }
  int GetLightProbesInstanceID() const { return m_LightProbes.GetInstanceID(); }
  // The level's light probes (an object of class LightProbes), or none for null.
  void SetLightProbes(Object* probes) { m_LightProbes = PPtr<Object>(probes); }

  // Whether the renderer's index names a row with a first lightmap.
  bool HasLightmap(int lightmapIndex) const;
  // Keywords and the built-in lightmap textures, vector and (with setMatrix) matrix.
  bool SetupLightmapForRenderer(int lightmapIndex, const Vector4f& tilingOffset, bool setMatrix) const;
  const std::vector<TextureID>& GetTextureTable() const { return m_Table; }

private:
  void RebuildTextureTable();

  PPtr<Object> m_LightProbes;
  std::vector<LightmapData> m_Lightmaps;
  int m_LightmapsMode;
  int m_BakedColorSpace;
  bool m_UseDualLightmapsInForward;
  std::vector<TextureID> m_Table;   // three IDs per entry
};

LightmapSettings* GetLightmapSettingsPtr();
// Without a scene's settings: LIGHTMAP_OFF and DIRLIGHTMAP_OFF.
void SetNoLightmapKeywords();

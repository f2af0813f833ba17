#pragma once
// The game's quality levels and the current one (manager slot 13). The level
// comes from the player preference "ZentuGraphicsQuality" at awake; its texture
// and LOD values are pushed into those systems, the rest is read where needed.

#include <vector>
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/EngineString.h"

struct QualitySetting
{
  EngineString name;
  int pixelLightCount = 0;
  int shadows = 0;
  int shadowResolution = 0;
  int shadowProjection = 0;
  int shadowCascades = 1;
  float shadowDistance = 0;
  int blendWeights = 1;
  int textureQuality = 0;
  int anisotropicTextures = 0;
  int antiAliasing = 0;
  int vSyncCount = 0;
  bool softParticles = false;
  bool softVegetation = false;
  float lodBias = 1;
  int maximumLODLevel = 0;

  static const char* GetTypeString() { return "QualitySetting"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Where the current level's values are applied: the texture system, the LOD group
// manager and the screen manager, installed by LODGroup's class initialisation
// with that manager. An empty entry is skipped.
struct QualitySettingsTargets
{
  void (*setAnisotropicFilteringMode)(int mode) = nullptr;
  void (*setMasterTextureLimit)(int limit, bool reloadTextures) = nullptr;
  // Both null while there is no LOD group manager.
  void (*setLODBias)(float bias) = nullptr;
  void (*setMaximumLODLevel)(int level) = nullptr;
  // Asks the screen manager for its current resolution again (the device then
  // reads vSyncCount and antiAliasing).
  void (*reapplyCurrentResolution)() = nullptr;
};
// Null removes them. The caller keeps the record alive while installed.
void SetQualitySettingsTargets(const QualitySettingsTargets* targets);

class QualitySettings : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(QualitySettings, GlobalGameManager, 47)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::vector<QualitySetting, STLAllocator<QualitySetting, kMemDefault> > Levels;
  typedef std::vector<EngineString, STLAllocator<EngineString, kMemDefault> > Names;

  QualitySettings(MemoryLabel label, CreationKind kind);

  void Reset() override;
  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;

  void SetCurrentLevel(int level, bool applyExpensiveChanges);
  void ApplySettings(int previousLevel, bool applyExpensiveChanges);
  int GetCurrentIndex() const { return m_CurrentQuality; }
  const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
  Names GetLevelNames() const;
  Levels& GetLevels() { return m_QualitySettings; }
  int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
  void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

  // Script setters of the current level's values.
  void IncreaseLevel(bool applyExpensiveChanges) { SetCurrentLevel(m_CurrentQuality + 1, applyExpensiveChanges); }
  void DecreaseLevel(bool applyExpensiveChanges) { SetCurrentLevel(m_CurrentQuality - 1, applyExpensiveChanges); }
  void SetPixelLightCount(int count);
  void SetShadowProjection(int projection);
  void SetShadowCascades(int cascades);
  void SetShadowDistance(float distance);
  void SetSoftVegetation(bool soft);
  void SetVSyncCount(int count);
  void SetAntiAliasing(int samples);
  void SetLODBias(float bias);
  void SetMaximumLODLevel(int level);
  void SetBlendWeights(int weights);

private:
  QualitySetting& Current() { return m_QualitySettings[size_t(m_CurrentQuality)]; }
  int ClampLevel(int level) const;
  void ApplyCheapSettings();

  Levels m_QualitySettings;
  int m_StrippedMaximumLODLevel;
  int m_CurrentQuality;
};

// The six built-in levels, "Fastest" to "Fantastic".
QualitySettings::Levels GetDefaultQualityLevels();

// The manager of slot 13, or null before it is loaded.
QualitySettings* GetQualitySettings();
// The current level's shadow distance (0 without quality settings).
float GetQualityShadowDistance();

extern const char* const kGraphicsQualityPreference;   // "ZentuGraphicsQuality"

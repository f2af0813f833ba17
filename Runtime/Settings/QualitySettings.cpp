#include "Runtime/Settings/QualitySettings.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/PlayerPrefs.h"

IMPLEMENT_ENGINE_CLASS(QualitySettings, nullptr, nullptr)

const char* const kGraphicsQualityPreference = "ZentuGraphicsQuality";

namespace
{
  const QualitySettingsTargets* g_Targets = nullptr;

  const char* const kLevelNames[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
  const int kDefaultLevel = 3;

  // 1, 2 or 4.
  int ClampToOneTwoFour(int value)
  {
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
  }

  int ClampAntiAliasing(int value)
  {
    if (value <= 1)
      return 0;
    if (value <= 3)
      return 2;
    if (value <= 7)
      return 4;
    return 8;
  }

  void ClampLevel(QualitySetting& q)
  {
    q.pixelLightCount = std::max(q.pixelLightCount, 0);
    q.shadows = std::clamp(q.shadows, 0, 2);
    q.shadowResolution = std::clamp(q.shadowResolution, 0, 3);
    q.shadowProjection = std::clamp(q.shadowProjection, 0, 1);
    q.shadowCascades = ClampToOneTwoFour(q.shadowCascades);
    q.antiAliasing = ClampAntiAliasing(q.antiAliasing);
    // Written so that not-a-number becomes 0 as well.
    if (!(q.shadowDistance >= 0))
      q.shadowDistance = 0;
    q.blendWeights = ClampToOneTwoFour(q.blendWeights);
    q.textureQuality = std::clamp(q.textureQuality, 0, 3);
    q.anisotropicTextures = std::clamp(q.anisotropicTextures, 0, 3);
    q.vSyncCount = std::clamp(q.vSyncCount, 0, 2);
    if (!(q.lodBias > 0))
      q.lodBias = 0;
    q.maximumLODLevel = std::clamp(q.maximumLODLevel, 0, 7);
  }

  QualitySetting MakeLevel(const char* name, int pixelLights, int shadows, int shadowResolution, int shadowProjection,
                           int cascades, float shadowDistance, int blendWeights, int textureQuality, int aniso,
                           int antiAliasing, int vSync, bool softParticles, bool softVegetation, float lodBias,
                           int maximumLOD)
  {
    QualitySetting q;
    q.name = MakeEngineString(name);
    q.pixelLightCount = pixelLights;
    q.shadows = shadows;
    q.shadowResolution = shadowResolution;
    q.shadowProjection = shadowProjection;
    q.shadowCascades = cascades;
    q.shadowDistance = shadowDistance;
    q.blendWeights = blendWeights;
    q.textureQuality = textureQuality;
    q.anisotropicTextures = aniso;
    q.antiAliasing = antiAliasing;
    q.vSyncCount = vSync;
    q.softParticles = softParticles;
    q.softVegetation = softVegetation;
    q.lodBias = lodBias;
    q.maximumLODLevel = maximumLOD;
    return q;
  }

  void ReapplyCurrentResolution()
  {
    if (g_Targets != nullptr && g_Targets->reapplyCurrentResolution != nullptr)
      g_Targets->reapplyCurrentResolution();
  }
}

void SetQualitySettingsTargets(const QualitySettingsTargets* targets)
{
  g_Targets = targets;
}

QualitySettings::Levels GetDefaultQualityLevels()
{
  QualitySettings::Levels levels;
  levels.push_back(MakeLevel("Fastest", 0, 0, 0, 1, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3f, 0));
  levels.push_back(MakeLevel("Fast", 0, 0, 0, 1, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4f, 0));
  levels.push_back(MakeLevel("Simple", 1, 1, 0, 1, 1, 20, 2, 0, 1, 0, 0, false, false, 0.7f, 0));
  levels.push_back(MakeLevel("Good", 2, 2, 1, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0f, 0));
  levels.push_back(MakeLevel("Beautiful", 3, 2, 2, 1, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5f, 0));
  levels.push_back(MakeLevel("Fantastic", 4, 2, 2, 1, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0f, 0));
  return levels;
}

QualitySettings::QualitySettings(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind)
  , m_StrippedMaximumLODLevel(0)
  , m_CurrentQuality(kDefaultLevel)
{
  m_QualitySettings = GetDefaultQualityLevels();
}

void QualitySettings::Reset()
{
  m_QualitySettings = GetDefaultQualityLevels();
  m_CurrentQuality = kDefaultLevel;
}

int QualitySettings::ClampLevel(int level) const
{
  int highest = int(m_QualitySettings.size()) - 1;
  return std::clamp(level, 0, std::max(highest, 0));
}

void QualitySettings::CheckConsistency()
{
  if (m_QualitySettings.empty())
    m_QualitySettings.push_back(GetDefaultQualityLevels()[kDefaultLevel]);
  for (QualitySetting& level : m_QualitySettings)
    ::ClampLevel(level);
  m_CurrentQuality = ClampLevel(m_CurrentQuality);
}

void QualitySettings::ApplyCheapSettings()
{
  const QualitySetting& q = GetCurrent();
  if (g_Targets == nullptr)
    return;
  if (g_Targets->setAnisotropicFilteringMode != nullptr)
    g_Targets->setAnisotropicFilteringMode(q.anisotropicTextures);
  if (g_Targets->setMasterTextureLimit != nullptr)
    g_Targets->setMasterTextureLimit(q.textureQuality, true);
  if (g_Targets->setLODBias != nullptr)
    g_Targets->setLODBias(q.lodBias);
  if (g_Targets->setMaximumLODLevel != nullptr)
    g_Targets->setMaximumLODLevel(std::max(q.maximumLODLevel, m_StrippedMaximumLODLevel));
}

void QualitySettings::Awake(AwakeReason)
{
  CheckConsistency();
  m_CurrentQuality = ClampLevel(PlayerPrefs::GetInt(MakeEngineString(kGraphicsQualityPreference), m_CurrentQuality));
  ApplyCheapSettings();
}

void QualitySettings::SetCurrentLevel(int level, bool applyExpensiveChanges)
{
  CheckConsistency();
  int previous = m_CurrentQuality;
  m_CurrentQuality = ClampLevel(level);
  PlayerPrefs::SetInt(MakeEngineString(kGraphicsQualityPreference), m_CurrentQuality);
  ApplySettings(previous, applyExpensiveChanges);
}

void QualitySettings::ApplySettings(int previousLevel, bool applyExpensiveChanges)
{
  ApplyCheapSettings();
  if (!applyExpensiveChanges || previousLevel < 0 || size_t(previousLevel) >= m_QualitySettings.size())
    return;
  const QualitySetting& previous = m_QualitySettings[size_t(previousLevel)];
  const QualitySetting& current = GetCurrent();
  if (previous.antiAliasing != current.antiAliasing || previous.vSyncCount != current.vSyncCount)
    ReapplyCurrentResolution();
}

QualitySettings::Names QualitySettings::GetLevelNames() const
{
  Names names;
  for (const QualitySetting& level : m_QualitySettings)
    names.push_back(level.name);
  return names;
}

void QualitySettings::SetPixelLightCount(int count)
{
  Current().pixelLightCount = std::max(count, 0);
}

void QualitySettings::SetShadowProjection(int projection)
{
  Current().shadowProjection = std::clamp(projection, 0, 1);
}

void QualitySettings::SetShadowCascades(int cascades)
{
  Current().shadowCascades = ClampToOneTwoFour(cascades);
}

void QualitySettings::SetShadowDistance(float distance)
{
  Current().shadowDistance = distance >= 0 ? distance : 0;
}

void QualitySettings::SetSoftVegetation(bool soft)
{
  Current().softVegetation = soft;
}

void QualitySettings::SetVSyncCount(int count)
{
  if (Current().vSyncCount == count)
    return;
  Current().vSyncCount = count;
  CheckConsistency();
  ReapplyCurrentResolution();
}

void QualitySettings::SetAntiAliasing(int samples)
{
  if (Current().antiAliasing == samples)
    return;
  Current().antiAliasing = samples;
  CheckConsistency();
  ReapplyCurrentResolution();
}

void QualitySettings::SetLODBias(float bias)
{
  if (Current().lodBias == bias)
    return;
  Current().lodBias = bias;
  CheckConsistency();
  ApplyCheapSettings();
}

void QualitySettings::SetMaximumLODLevel(int level)
{
  if (Current().maximumLODLevel == level)
    return;
  Current().maximumLODLevel = level;
  CheckConsistency();
  ApplyCheapSettings();
}

void QualitySettings::SetBlendWeights(int weights)
{
  if (Current().blendWeights == weights)
    return;
  Current().blendWeights = weights;
  CheckConsistency();
  ApplyCheapSettings();
}

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
  transfer.DeclareVersion(2);
  transfer.Transfer(name, "name", kEditorDisplaysCharacterMap);
  transfer.Transfer(pixelLightCount, "pixelLightCount", kEditorDisplaysCharacterMap);
  transfer.Transfer(shadows, "shadows", kEditorDisplaysCharacterMap);
  transfer.Transfer(shadowResolution, "shadowResolution", kEditorDisplaysCharacterMap);
  transfer.Transfer(shadowProjection, "shadowProjection", kEditorDisplaysCharacterMap);
  transfer.Transfer(shadowCascades, "shadowCascades", kEditorDisplaysCharacterMap);
  transfer.Transfer(shadowDistance, "shadowDistance", kEditorDisplaysCharacterMap);
  transfer.Transfer(blendWeights, "blendWeights", kEditorDisplaysCharacterMap);
  transfer.Transfer(textureQuality, "textureQuality", kEditorDisplaysCharacterMap);
  transfer.Transfer(anisotropicTextures, "anisotropicTextures", kEditorDisplaysCharacterMap);
  transfer.Transfer(antiAliasing, "antiAliasing", kEditorDisplaysCharacterMap);
  transfer.Transfer(softParticles, "softParticles", kEditorDisplaysCharacterMap);
  transfer.Transfer(softVegetation, "softVegetation", kEditorDisplaysCharacterMap | kHideInEditorMask);
  transfer.AlignTo4();
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    if (transfer.IsStoredVersion(1))
    {
      bool syncToVBL = false;
      transfer.Transfer(syncToVBL, "syncToVBL");
      vSyncCount = syncToVBL ? 1 : 0;
    }
  }
  transfer.Transfer(vSyncCount, "vSyncCount", kEditorDisplaysCharacterMap);
  transfer.Transfer(lodBias, "lodBias", kEditorDisplaysCharacterMap);
  transfer.Transfer(maximumLODLevel, "maximumLODLevel", kEditorDisplaysCharacterMap);
  transfer.AlignTo4();
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  transfer.DeclareVersion(5);
  transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kEditorDisplaysCharacterMap);
  transfer.Transfer(m_QualitySettings, "m_QualitySettings", kEditorDisplaysCharacterMap);

  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    if (transfer.IsStoredVersionAtMost(4))
    {
      int standalone = 3, web = 0, mobile = 0, editor = 0;
      transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
      transfer.Transfer(web, "m_DefaultPelluxQuality");
      transfer.Transfer(mobile, "m_DefaultMobileQuality");
      transfer.Transfer(editor, "m_EditorQuality");
      m_CurrentQuality = standalone;
      if (m_QualitySettings.size() == 6)
        for (int i = 0; i < 6; ++i)
          m_QualitySettings[size_t(i)].name = MakeEngineString(kLevelNames[i]);
    }
    if (transfer.IsStoredVersionAtMost(3))
    {
      Levels levels = GetDefaultQualityLevels();
      bool beforeProjection = transfer.IsStoredVersionAtMost(2);
      for (int i = 0; i < 6; ++i)
      {
        transfer.Transfer(levels[size_t(i)], kLevelNames[i]);
        if (beforeProjection)
          levels[size_t(i)].shadowProjection = 0;
      }
      m_QualitySettings = levels;
    }
  }
  transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

QualitySettings* GetQualitySettings()
{
  Object* manager = GetManagerBySlot(kQualitySettingsManager);
  if (manager == nullptr || manager->GetClassID() != QualitySettings::kClassID)
    return nullptr;
  return static_cast<QualitySettings*>(manager);
}

float GetQualityShadowDistance()
{
  const QualitySettings* settings = GetQualitySettings();
  return settings != nullptr ? settings->GetCurrent().shadowDistance : 0.0f;
}

// Script access to the quality levels (ZentuEngine.QualitySettings): the current
// level's index and fields. Without the manager reads are 0 and writes are dropped;
// with no levels at all reads give a new level's defaults and writes are dropped.
#include <algorithm>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
  // Exposes quality levels to scripts, mostly through two templates. ReadCurrent takes a pointer
  // to a QualitySetting field and reads it directly from the current level, while WriteCurrent
  // takes a pointer to a QualitySettings setter, so writes go through the manager. Each template
  // argument yields a separate function whose address can be registered. Level switching and names
  // also use the manager, but queued frames live in the graphics device and the desired colour
  // space in the player settings. Each call fetches its manager again, so no pointer is kept
  // between calls.
  template<class Value, Value QualitySetting::*Field>
  Value ReadCurrent()
  {
    QualitySettings* quality = GetQualitySettings();
    // Value() is value-initialised, which gives 0, 0.0f or false depending on the field's type.
    if (quality == nullptr)
      return Value();
    // With an empty list there is no level for GetCurrent to return, so this test must come first.
    // The field is read from a temporary QualitySetting and returned by value, so nothing refers
    // to the temporary afterwards.
    if (quality->GetLevels().empty())
      return QualitySetting().*Field;
    return quality->GetCurrent().*Field;
  }

  // Value must be the setter's exact parameter type, because the member pointer is a template
  // argument and its signature has to match.
  template<class Value, void (QualitySettings::*Write)(Value)>
  void WriteCurrent(Value value)
  {
    QualitySettings* quality = GetQualitySettings();
    // The null test comes first so that short-circuiting keeps GetLevels from being called on a
    // missing manager.
    if (quality != nullptr && !quality->GetLevels().empty())
      (quality->*Write)(value);
  }

  // The value belongs to the device and not to a quality level, so it is independent of the
  // empty-list rule in ReadCurrent. Without a device the answer is 0.
  int GetMaxQueuedFrames() { return HasGfxDevice() ? GetGfxDevice().GetMaxBufferedFrames() : 0; }
  void SetMaxQueuedFrames(int frames)
  {
    // Values outside -1 to 10 are pulled to the nearer end: 15 becomes 10, -5 becomes -1, and 3
    // passes unchanged. Without a device the request is dropped and not remembered for later.
    if (HasGfxDevice())
      GetGfxDevice().SetMaxBufferedFrames(std::clamp(frames, -1, 10));
  }
  int GetDesiredColorSpace()
  {
    PlayerSettings* settings = GetPlayerSettings();
    // A result of 0 can also mean that there are no player settings.
    return settings != nullptr ? settings->GetDesiredColorSpace() : 0;
  }
  int GetActiveColorSpaceCall() { return GetActiveColorSpace(); }

  MonoArray* GetNames()
  {
    // Without a manager the list stays empty and the script array is built from that empty list,
    // so this function has no separate null return.
    EngineStringList names;
    if (QualitySettings* quality = GetQualitySettings())
      for (const EngineString& name : quality->GetLevelNames())
        names.push_back(name);
    return CreateMonoStringArray(names);
  }

  int GetQualityLevel()
  {
    QualitySettings* quality = GetQualitySettings();
    // Only a missing manager is handled here; with an empty level list the manager's own index is
    // returned. A missing manager reads the same as index 0.
    return quality != nullptr ? quality->GetCurrentIndex() : 0;
  }
  // The index is passed on unchecked, so the treatment of an out-of-range index is decided by the
  // manager.
  void SetQualityLevel(int index, bool applyExpensiveChanges)
  {
    if (QualitySettings* quality = GetQualitySettings())
      quality->SetCurrentLevel(index, applyExpensiveChanges);
  }
  // A property setter carries just one value, so the second argument is fixed: setting
  // currentLevel to 2 acts as SetQualityLevel(2, true).
  void SetCurrentLevel(int index) { SetQualityLevel(index, true); }
  void IncreaseLevel(bool applyExpensiveChanges)
  {
    // No end-of-list test is made here or in DecreaseLevel; stepping past the last or first level
    // is left to the manager.
    if (QualitySettings* quality = GetQualitySettings())
      quality->IncreaseLevel(applyExpensiveChanges);
  }
  void DecreaseLevel(bool applyExpensiveChanges)
  {
    if (QualitySettings* quality = GetQualitySettings())
      quality->DecreaseLevel(applyExpensiveChanges);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_names", &GetNames);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::GetQualityLevel", &GetQualityLevel);
// The property and the GetQualityLevel method share one function, so they cannot disagree.
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_currentLevel", &GetQualityLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::SetQualityLevel", &SetQualityLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_currentLevel", &SetCurrentLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::IncreaseLevel", &IncreaseLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::DecreaseLevel", &DecreaseLevel);
// The outer parentheses are required: the preprocessor would otherwise split the macro argument at
// the comma between the template arguments. The first template argument must be the exact type of
// the field.
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_pixelLightCount", (&ReadCurrent<int, &QualitySetting::pixelLightCount>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_pixelLightCount", (&WriteCurrent<int, &QualitySettings::SetPixelLightCount>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_shadowProjection", (&ReadCurrent<int, &QualitySetting::shadowProjection>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_shadowProjection", (&WriteCurrent<int, &QualitySettings::SetShadowProjection>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_shadowCascades", (&ReadCurrent<int, &QualitySetting::shadowCascades>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_shadowCascades", (&WriteCurrent<int, &QualitySettings::SetShadowCascades>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_shadowDistance", (&ReadCurrent<float, &QualitySetting::shadowDistance>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_shadowDistance", (&WriteCurrent<float, &QualitySettings::SetShadowDistance>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_blendWeights", (&ReadCurrent<int, &QualitySetting::blendWeights>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_blendWeights", (&WriteCurrent<int, &QualitySettings::SetBlendWeights>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_lodBias", (&ReadCurrent<float, &QualitySetting::lodBias>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_lodBias", (&WriteCurrent<float, &QualitySettings::SetLODBias>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_maximumLODLevel", (&ReadCurrent<int, &QualitySetting::maximumLODLevel>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_maximumLODLevel", (&WriteCurrent<int, &QualitySettings::SetMaximumLODLevel>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_softVegetation", (&ReadCurrent<bool, &QualitySetting::softVegetation>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_softVegetation", (&WriteCurrent<bool, &QualitySettings::SetSoftVegetation>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_vSyncCount", (&ReadCurrent<int, &QualitySetting::vSyncCount>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_vSyncCount", (&WriteCurrent<int, &QualitySettings::SetVSyncCount>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_antiAliasing", (&ReadCurrent<int, &QualitySetting::antiAliasing>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_antiAliasing", (&WriteCurrent<int, &QualitySettings::SetAntiAliasing>));
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_maxQueuedFrames", &GetMaxQueuedFrames);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_maxQueuedFrames", &SetMaxQueuedFrames);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_desiredColorSpace", &GetDesiredColorSpace);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_activeColorSpace", &GetActiveColorSpaceCall);

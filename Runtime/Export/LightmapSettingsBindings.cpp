// Script access to the level's baked lighting (ZentuEngine.LightmapSettings): the
// lightmap table as LightmapData objects (far and near map) and its mode. Without the
// level's settings reads give an empty table or 0 and writes are dropped.
#include <vector>
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Export/GraphicsBindingConversions.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Finds the script's LightmapData class on each call. Without a mono manager it gives null, and
  // both users below then stop early.
  MonoClass* LightmapDataClass()
  {
    MonoManager* manager = GetMonoManager();
    return manager != nullptr ? manager->GetEngineMonoClass("LightmapData", true) : nullptr;
  }

  // Builds a fresh array with one script object per lightmap record. Null comes back only if the
  // class or the array cannot be had; a level without settings gives an empty array.
  MonoArray* GetLightmaps()
  {
    MonoClass* klass = LightmapDataClass();
    if (klass == nullptr)
      return nullptr;
    LightmapSettings* settings = GetLightmapSettingsPtr();
    // A count of 0 for missing settings also guards the loop, which dereferences settings without
    // testing it again.
    const size_t count = settings != nullptr ? settings->GetLightmaps().size() : 0;
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, count);
    if (array == nullptr)
      return nullptr;
    // The fields are found by name, so these strings must follow the script class. If one is not
    // found, that map is skipped and the other is still filled.
    MonoClassField* far = gMono.mono_class_get_field_from_name(klass, "m_Far");
    MonoClassField* near = gMono.mono_class_get_field_from_name(klass, "m_Near");
    for (size_t i = 0; i < count; ++i)
    {
      const LightmapData& record = settings->GetLightmaps()[i];
      // mono_object_new does not run a constructor, so a field not set below stays null.
      MonoObject* data = gMono.mono_object_new(gMono.mono_domain_get(), klass);
      // For a reference field, mono_field_set_value takes the object pointer itself, not the
      // address of a variable holding it.
      if (far != nullptr)
        gMono.mono_field_set_value(data, far, ScriptWrapperOfInstanceID(record.m_Lightmap.GetInstanceID()));
      if (near != nullptr)
        gMono.mono_field_set_value(data, near, ScriptWrapperOfInstanceID(record.m_IndirectLightmap.GetInstanceID()));
      GetMonoArrayElements<MonoObject*>(array)[i] = data;
    }
    return array;
  }

  Texture2D* TextureField(MonoObject* data, MonoClassField* field)
  {
    // Reading is the other way round: the address of the local is passed. It starts as null, so a
    // missing field resolves as no texture.
    MonoObject* wrapper = nullptr;
    if (field != nullptr)
      gMono.mono_field_get_value(data, field, &wrapper);
    return ResolveScriptObject<Texture2D>(wrapper);
  }

  // Validates the whole array before changing anything: a null array or one null element raises
  // while the old table is still in place. These checks run even when there are no settings to
  // write to.
  void SetLightmaps(MonoArray* lightmaps)
  {
    const int count = GetMonoArrayLengthOrZero(lightmaps);
    if (lightmaps == nullptr)
      RaiseNullReferenceExceptionFormat("(null)");
    for (int i = 0; i < count; ++i)
      if (GetMonoArrayElements<MonoObject*>(lightmaps)[i] == nullptr)
        RaiseNullReferenceExceptionFormat("(null)");
    LightmapSettings* settings = GetLightmapSettingsPtr();
    MonoClass* klass = LightmapDataClass();
    if (settings == nullptr || klass == nullptr)
      return;
    MonoClassField* far = gMono.mono_class_get_field_from_name(klass, "m_Far");
    MonoClassField* near = gMono.mono_class_get_field_from_name(klass, "m_Near");
    // The records are complete before the old table is cleared, so the textures are all resolved
    // by then.
    std::vector<LightmapData> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
      MonoObject* data = GetMonoArrayElements<MonoObject*>(lightmaps)[i];
      records[size_t(i)].m_Lightmap = TextureField(data, far);
      records[size_t(i)].m_IndirectLightmap = TextureField(data, near);
    }
    // Through the append so that a table past the limit is cut and reported.
    settings->SetLightmaps({});
    // The table was emptied first because this adds to what is there: 3 old records and 2 new ones
    // would otherwise make 5.
    settings->AppendLightmaps(records);
  }

  // The functions from here on take no self; the level's settings are looked up on each call.
  int GetLightmapsMode()
  {
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
  }
  void SetLightmapsMode(int mode)
  {
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
      settings->SetLightmapsMode(mode);
  }
  int GetBakedColorSpace()
  {
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetBakedColorSpace() : 0;
  }
  // The baked colour space is the baker's to say: scripts cannot change it.
  void SetBakedColorSpace(int) {}

  // Loaded when the level's probes are not in memory yet; another class reads as null.
  MonoObject* GetLightProbesCall()
  {
    // This helper has its own name because a second parameterless GetLightProbes in this namespace
    // would make the call ambiguous.
    LightProbes* probes = GetLightProbes();
    return probes != nullptr ? GetOrCreateScriptWrapper(probes) : nullptr;
  }
  // Null takes the level's probes away.
  void SetLightProbesCall(MonoObject* probes)
  {
    // The probes are resolved without raising, so null reaches the settings as null.
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
      settings->SetLightProbes(ResolveScriptObject<LightProbes>(probes));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.LightmapSettings::get_lightmaps", &GetLightmaps);
REGISTER_INTERNAL_CALL("ZentuEngine.LightmapSettings::set_lightmaps", &SetLightmaps);
REGISTER_INTERNAL_CALL("ZentuEngine.LightmapSettings::get_lightmapsMode", &GetLightmapsMode);
REGISTER_INTERNAL_CALL("ZentuEngine.LightmapSettings::set_lightmapsMode", &SetLightmapsMode);
REGISTER_INTERNAL_CALL("ZentuEngine.LightmapSettings::get_bakedColorSpace", &GetBakedColorSpace);
// Registered although it does nothing, so the script's setter still finds a native function to
// call.
REGISTER_INTERNAL_CALL("ZentuEngine.LightmapSettings::set_bakedColorSpace", &SetBakedColorSpace);
REGISTER_INTERNAL_CALL("ZentuEngine.LightmapSettings::get_lightProbes", &GetLightProbesCall);
REGISTER_INTERNAL_CALL("ZentuEngine.LightmapSettings::set_lightProbes", &SetLightProbesCall);

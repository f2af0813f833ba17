// The script side of ProceduralMaterial: input descriptions, getters and setters
// (which queue until the next generation), the cache, rebuilds, the generation at
// load time and the process-wide processor usage.
#include <cstring>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/SubstanceSystem.h"

namespace
{
  // Connects the script class to the native ProceduralMaterial and the shared SubstanceSystem.
  // Calls on a material resolve its wrapper through Self and look inputs up by name; booleans,
  // floats and vectors all travel to SetInput as four floats, with unused components set to zero.
  // Float4 carries both vectors and colours across the boundary, so its four floats must stay in
  // this order and without padding. Calls that concern the whole process go to the SubstanceSystem
  // instead, and they cope with its absence.
  struct Float4
  {
    float x, y, z, w;
  };

  // Resolves the wrapper by hand: a missing native object and one of an unrelated class both raise
  // the managed NullReferenceException. The class check is what makes the static_cast below valid;
  // derived classes pass it too.
  ProceduralMaterial& Self(MonoObject* self)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), ProceduralMaterial::kClassID))
      RaiseNullReferenceException();
    return *static_cast<ProceduralMaterial*>(object);
  }

  // Looks the managed field up by name and skips it silently when the class has none. The value
  // follows Mono's convention: for a value type field it is the address of the data, for a
  // reference field such as a string or array it is the object pointer itself.
  void SetField(MonoObject* object, MonoClass* klass, const char* name, void* value)
  {
    if (MonoClassField* field = gMono.mono_class_get_field_from_name(klass, name))
      gMono.mono_field_set_value(object, field, value);
  }

  // Builds one managed description for each input, in the order of the input list. A material
  // without inputs gives an empty array, while null means that the description class or the array
  // could not be obtained.
  MonoArray* GetDescriptionsCall(MonoObject* self)
  {
    ProceduralMaterial& material = Self(self);
    MonoClass* klass = GetCommonScriptingClasses().proceduralPropertyDescription;
    if (klass == nullptr)
      return nullptr;
    // Held until the return, because the inputs are read by reference throughout the loop and the
    // list must not change between sizing the array and filling it.
    Mutex::AutoLock lock(GetSubstanceInputLock());
    std::vector<SubstanceInput>& inputs = material.GetInputs();
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, inputs.size());
    if (array == nullptr)
      return nullptr;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
      const SubstanceInput& input = inputs[i];
      MonoObject* d = gMono.mono_object_new(gMono.mono_domain_get(), klass);
      SetField(d, klass, "name", CreateMonoStringFromEngineString(input.name));
      SetField(d, klass, "group", CreateMonoStringFromEngineString(input.group));
      // Copied into an int so that the address passed on points to four bytes, the size of the
      // managed enum field.
      int type = input.type;
      SetField(d, klass, "type", &type);
      // A managed bool field takes one byte, hence uint8_t. The comparison turns the masked flag
      // into exactly 0 or 1.
      uint8_t hasRange = (input.flags & kSubstanceInputClamp) != 0;
      SetField(d, klass, "hasRange", &hasRange);
      // Local float copies give SetField addresses of the right type, whatever the members of the
      // input are declared as.
      float minimum = input.minimum, maximum = input.maximum, step = input.step;
      SetField(d, klass, "minimum", &minimum);
      SetField(d, klass, "maximum", &maximum);
      SetField(d, klass, "step", &step);
      // Only the texts of the enum items are handed out; their position in this list follows the
      // order of enumValues. An input without enum items gets an empty list.
      EngineStringList options;
      for (const SubstanceEnumItem& item : input.enumValues)
        options.push_back(item.text);
      SetField(d, klass, "enumOptions", CreateMonoStringArray(options));
      // Stored by the same index as the input, after its fields have been set.
      GetMonoArrayElements<MonoObject*>(array)[i] = d;
    }
    return array;
  }

  EngineString Name(MonoString* name) { return MonoStringToEngineString(name); }

  bool HasCall(MonoObject* self, MonoString* name) { return Self(self).HasInput(Name(name)); }
  bool GetBooleanCall(MonoObject* self, MonoString* name) { return Self(self).GetInputBoolean(Name(name)); }
  // The flag arrives as one byte, and any nonzero value counts as true: both 1 and 2 send {1, 0,
  // 0, 0}, and 0 sends four zeros.
  void SetBooleanCall(MonoObject* self, MonoString* name, uint8_t value)
  {
    const float v[4] = {value != 0 ? 1.0f : 0.0f, 0, 0, 0};
    Self(self).SetInput(Name(name), v);
  }
  float GetFloatCall(MonoObject* self, MonoString* name) { return Self(self).GetInputFloat(Name(name)); }
  // The number goes into the first component and the rest are zero, so 0.5 is sent as {0.5, 0, 0,
  // 0}.
  void SetFloatCall(MonoObject* self, MonoString* name, float value)
  {
    const float v[4] = {value, 0, 0, 0};
    Self(self).SetInput(Name(name), v);
  }
  // Also serves the colour getter, so the four components are x, y, z, w for a vector and r, g, b,
  // a for a colour.
  void GetVectorCall(MonoObject* self, MonoString* name, Float4* value)
  {
    float v[4];
    Self(self).GetInputVector(Name(name), v);
    *value = {v[0], v[1], v[2], v[3]};
  }
  void SetVectorCall(MonoObject* self, MonoString* name, const Float4* value)
  {
    const float v[4] = {value->x, value->y, value->z, value->w};
    Self(self).SetInput(Name(name), v);
  }
  int GetEnumCall(MonoObject* self, MonoString* name) { return Self(self).GetInputEnum(Name(name)); }
  void SetEnumCall(MonoObject* self, MonoString* name, int index) { Self(self).SetInputEnum(Name(name), index); }
  MonoObject* GetTextureCall(MonoObject* self, MonoString* name) { return GetOrCreateScriptWrapper(Self(self).GetInputTexture(Name(name))); }
  // Sets a texture input. The material is resolved first, so an invalid one raises before the
  // texture is looked at.
  void SetTextureCall(MonoObject* self, MonoString* name, MonoObject* texture)
  {
    ProceduralMaterial& material = Self(self);
    Object* object = texture != nullptr ? GetNativeObjectOfWrapper(texture) : nullptr;
    // The dynamic_cast gives null for an object that is not a Texture2D, so a texture of another
    // kind has the same effect as passing null.
    material.SetInputTexture(Name(name), dynamic_cast<Texture2D*>(object));
  }
  bool IsCachedCall(MonoObject* self, MonoString* name) { return Self(self).IsInputCached(Name(name)); }
  void CacheCall(MonoObject* self, MonoString* name, uint8_t value) { Self(self).CacheInput(Name(name), value != 0); }
  void ClearCacheCall(MonoObject* self) { Self(self).ClearCache(); }
  int GetCacheSizeCall(MonoObject* self) { return Self(self).GetCacheSize(); }
  void SetCacheSizeCall(MonoObject* self, int size) { Self(self).SetCacheSize(size); }
  int GetAnimationUpdateRateCall(MonoObject* self) { return Self(self).GetAnimationUpdateRate(); }
  void SetAnimationUpdateRateCall(MonoObject* self, int rate) { Self(self).SetAnimationUpdateRate(rate); }
  void RebuildCall(MonoObject* self) { Self(self).RebuildTextures(); }
  void RebuildImmediatelyCall(MonoObject* self) { Self(self).RebuildTexturesImmediately(); }
  // The material is resolved before the system is looked up, so an invalid wrapper raises even
  // when there is no system. Without a system nothing can be processing, and the answer is false.
  bool GetIsProcessingCall(MonoObject* self)
  {
    ProceduralMaterial& material = Self(self);
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsProcessing(&material);
  }
  // Takes no material: it stops rebuilds for the whole system, and does nothing when there is
  // none.
  void StopRebuildsCall()
  {
    if (SubstanceSystem* system = GetSubstanceSystem())
      system->StopRebuilds();
  }
  // The stored flag has the negative sense, so a clear bit reads as true. An animated material
  // reads as true whatever that bit says.
  bool GetIsLoadTimeGeneratedCall(MonoObject* self)
  {
    const unsigned flags = Self(self).GetSubstanceFlags();
    return (flags & kProceduralAnimated) != 0 || (flags & kProceduralNotLoadTimeGenerated) == 0;
  }
  // Inverts the value to match the negative flag: true clears the bit and false sets it. The
  // animated flag is left alone, so an animated material still reads as true after being set to
  // false.
  void SetIsLoadTimeGeneratedCall(MonoObject* self, uint8_t value) { Self(self).EnableFlag(kProceduralNotLoadTimeGenerated, value == 0); }
  bool GetIsSupportedCall() { return true; }
  // The setting belongs to the system; without one, the getter answers 1 and the setter drops the
  // value.
  int GetProcessorUsageCall()
  {
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr ? system->GetProcessorUsage() : 1;
  }
  void SetProcessorUsageCall(int usage)
  {
    if (SubstanceSystem* system = GetSubstanceSystem())
      system->SetProcessorUsage(usage);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::GetProceduralPropertyDescriptions", &GetDescriptionsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::HasProceduralProperty", &HasCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::GetProceduralBoolean", &GetBooleanCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::SetProceduralBoolean", &SetBooleanCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::GetProceduralFloat", &GetFloatCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::SetProceduralFloat", &SetFloatCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::INTERNAL_CALL_GetProceduralVector", &GetVectorCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralVector", &SetVectorCall);
// Colours share the vector functions, since both are four floats in a row; a change to
// GetVectorCall or SetVectorCall therefore affects both kinds of property.
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::INTERNAL_CALL_GetProceduralColor", &GetVectorCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralColor", &SetVectorCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::GetProceduralEnum", &GetEnumCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::SetProceduralEnum", &SetEnumCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::GetProceduralTexture", &GetTextureCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::SetProceduralTexture", &SetTextureCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::IsProceduralPropertyCached", &IsCachedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::CacheProceduralProperty", &CacheCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::ClearCache", &ClearCacheCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::get_cacheSize", &GetCacheSizeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::set_cacheSize", &SetCacheSizeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::get_animationUpdateRate", &GetAnimationUpdateRateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::set_animationUpdateRate", &SetAnimationUpdateRateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::RebuildTextures", &RebuildCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::RebuildTexturesImmediately", &RebuildImmediatelyCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::get_isProcessing", &GetIsProcessingCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::StopRebuilds", &StopRebuildsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::get_isLoadTimeGenerated", &GetIsLoadTimeGeneratedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::set_isLoadTimeGenerated", &SetIsLoadTimeGeneratedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::get_isSupported", &GetIsSupportedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::get_substanceProcessorUsage", &GetProcessorUsageCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ProceduralMaterial::set_substanceProcessorUsage", &SetProcessorUsageCall);

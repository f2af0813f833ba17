// Script access to lights (ZentuEngine.Light). The setters go through the light's own
// so that its derived drawing state and its place in the light list stay current.
#include <vector>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Export/GraphicsBindingConversions.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
  // Resolves on every call, so a light destroyed between two calls is caught at the next one
  // instead of being reached through an old pointer.
  Light& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Light>(self); }

  int GetType(MonoObject* self) { return Self(self).GetType(); }
  void SetType(MonoObject* self, int v) { Self(self).SetType(v); }
  void GetColor(MonoObject* self, ColorRGBAf* out) { *out = Self(self).GetColor(); }
  void SetColor(MonoObject* self, const ColorRGBAf* v) { Self(self).SetColor(*v); }
  float GetIntensity(MonoObject* self) { return Self(self).GetIntensity(); }
  void SetIntensity(MonoObject* self, float v) { Self(self).SetIntensity(v); }
  int GetShadows(MonoObject* self) { return Self(self).GetShadows(); }
  void SetShadows(MonoObject* self, int v) { Self(self).SetShadows(v); }
  // The four shadow values are read straight out of the light's shadow settings, but written
  // through a setter for each. Writing into the settings struct here would bypass the light's own
  // handling of the change.
  float GetShadowStrength(MonoObject* self) { return Self(self).GetShadowSettings().m_Strength; }
  void SetShadowStrength(MonoObject* self, float v) { Self(self).SetShadowStrength(v); }
  float GetShadowBias(MonoObject* self) { return Self(self).GetShadowSettings().m_Bias; }
  void SetShadowBias(MonoObject* self, float v) { Self(self).SetShadowBias(v); }
  float GetShadowSoftness(MonoObject* self) { return Self(self).GetShadowSettings().m_Softness; }
  void SetShadowSoftness(MonoObject* self, float v) { Self(self).SetShadowSoftness(v); }
  float GetShadowSoftnessFade(MonoObject* self) { return Self(self).GetShadowSettings().m_SoftnessFade; }
  void SetShadowSoftnessFade(MonoObject* self, float v) { Self(self).SetShadowSoftnessFade(v); }
  float GetRange(MonoObject* self) { return Self(self).GetRange(); }
  void SetRange(MonoObject* self, float v) { Self(self).SetRange(v); }
  float GetSpotAngle(MonoObject* self) { return Self(self).GetSpotAngle(); }
  void SetSpotAngle(MonoObject* self, float v) { Self(self).SetSpotAngle(v); }
  int GetRenderMode(MonoObject* self) { return Self(self).GetRenderMode(); }
  void SetRenderMode(MonoObject* self, int v) { Self(self).SetRenderMode(v); }
  // The mask holds one bit per layer and crosses to script as a signed int. The casts keep the bit
  // pattern, so a mask with all 32 bits set reads as -1 and writing -1 sets all 32 again.
  int GetCullingMask(MonoObject* self) { return int(Self(self).GetCullingMask()); }
  void SetCullingMask(MonoObject* self, int v) { Self(self).SetCullingMask(UInt32(v)); }

  // Like the flare below, the cookie is fetched by instance ID and turned into its script wrapper.
  MonoObject* GetCookie(MonoObject* self) { return ScriptWrapperOfInstanceID(Self(self).GetCookieInstanceID()); }
  void SetCookie(MonoObject* self, MonoObject* cookie)
  {
    // The light is resolved first so that a bad self raises before the cookie is looked at. The
    // cookie itself may be null, as its resolver does not raise.
    Light& light = Self(self);
    light.SetCookie(ResolveScriptObject<Texture>(cookie));
  }

  MonoObject* GetFlare(MonoObject* self) { return ScriptWrapperOfInstanceID(Self(self).GetFlareInstanceID()); }
  void SetFlare(MonoObject* self, MonoObject* flare)
  {
    Light& light = Self(self);
    light.SetFlare(ResolveScriptObject<Flare>(flare));
  }

  // Three cases: without a settings object the answer is 0; with settings but no levels it is the
  // count of a default-built QualitySetting; otherwise it is the current level's. The empty test
  // has to precede GetCurrent, since an empty list has no level to return.
  int GetPixelLightCount()
  {
    QualitySettings* quality = GetQualitySettings();
    if (quality == nullptr)
      return 0;
    return quality->GetLevels().empty() ? QualitySetting().pixelLightCount : quality->GetCurrent().pixelLightCount;
  }
  // Writes need an existing level to land in. In the two cases where the getter falls back, the
  // value is dropped without an error, and a later read still gives the fallback.
  void SetPixelLightCount(int count)
  {
    QualitySettings* quality = GetQualitySettings();
    if (quality != nullptr && !quality->GetLevels().empty())
      quality->SetPixelLightCount(count);
  }

  // Returns the lights whose type equals the one asked for and whose culling mask includes the
  // layer, in the order of the manager's list. Without a manager the ID list stays empty.
  MonoArray* GetLights(int type, int layer)
  {
    std::vector<int> ids;
    // Shifting a 32-bit value by 32 or more is undefined, so the layer is wrapped into 0 to 31
    // first. Layer 3 gives the bit 8; layer 35 wraps to 3 and gives the same bit.
    const UInt32 bit = 1u << (layer & 31);
    if (LightManager* manager = GetLightManagerPtr())
      for (Light* light : manager->GetLights())
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
          ids.push_back(light->GetInstanceID());
    // The walk gathers plain IDs, and wrappers are made only after it ends, so no managed object
    // is created while the light list is being iterated. The class ID tells the helper which kind
    // of array to build.
    return CreateScriptWrapperArrayFromInstanceIDs(ids, ClassID::Light);
  }
}

// Each string must match the script side's declaration, and each function's parameters must match
// its signature; the registration takes a bare address.
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_type", &GetType);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_type", &SetType);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::INTERNAL_get_color", &GetColor);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::INTERNAL_set_color", &SetColor);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_intensity", &GetIntensity);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_intensity", &SetIntensity);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_shadows", &GetShadows);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_shadows", &SetShadows);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_shadowStrength", &GetShadowStrength);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_shadowStrength", &SetShadowStrength);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_shadowBias", &GetShadowBias);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_shadowBias", &SetShadowBias);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_shadowSoftness", &GetShadowSoftness);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_shadowSoftness", &SetShadowSoftness);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_shadowSoftnessFade", &GetShadowSoftnessFade);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_shadowSoftnessFade", &SetShadowSoftnessFade);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_range", &GetRange);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_range", &SetRange);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_spotAngle", &GetSpotAngle);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_spotAngle", &SetSpotAngle);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_cookie", &GetCookie);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_cookie", &SetCookie);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_flare", &GetFlare);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_flare", &SetFlare);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_renderMode", &GetRenderMode);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_renderMode", &SetRenderMode);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_cullingMask", &GetCullingMask);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_cullingMask", &SetCullingMask);
// These last three take no self, so they serve static members. The pixel light count is exposed on
// Light although it lives in the quality settings.
REGISTER_INTERNAL_CALL("ZentuEngine.Light::get_pixelLightCount", &GetPixelLightCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::set_pixelLightCount", &SetPixelLightCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Light::GetLights", &GetLights);

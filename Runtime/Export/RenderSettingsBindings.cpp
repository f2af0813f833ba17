// Script access to the loaded level's render settings (ZentuEngine.RenderSettings):
// fog, ambient light, halo and flare strength and the skybox. The fog and ambient
// setters reach the device at once, so the next draw sees them. Without the level's
// settings reads give 0 and writes are dropped.
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Shaders/Material.h"

namespace
{
  // Generates most of the script accessors from four templates, each taking a pointer to a
  // RenderSettings member function. Get and Set carry scalars by value, while GetColor and
  // SetColor carry colours by pointer. The skybox has its own pair because it must be converted
  // between a script object and a material. The settings are looked up on each call and never
  // stored, so a replaced settings object is picked up by the next access.
  template<class Value, Value (RenderSettings::*Read)() const>
  Value Get()
  {
    RenderSettings* settings = GetRenderSettingsPtr();
    // Value() makes the fallback fit the type: false for fog, 0 for the fog mode and 0.0f for
    // densities and distances.
    return settings != nullptr ? (settings->*Read)() : Value();
  }
  // The Write pointer must match Value exactly, so setters that take a constant reference, as the
  // colour ones do, need SetColor instead.
  template<class Value, void (RenderSettings::*Write)(Value)>
  void Set(Value value)
  {
    if (RenderSettings* settings = GetRenderSettingsPtr())
      (settings->*Write)(value);
  }
  // Colour getters return a constant reference, which does not fit the signature Get expects. The
  // output is written on both paths, so the caller's colour is never left unset; the fallback has
  // alpha 0 as well, and is not opaque black.
  template<const ColorRGBAf& (RenderSettings::*Read)() const>
  void GetColor(ColorRGBAf* out)
  {
    RenderSettings* settings = GetRenderSettingsPtr();
    *out = settings != nullptr ? (settings->*Read)() : ColorRGBAf(0, 0, 0, 0);
  }
  template<void (RenderSettings::*Write)(const ColorRGBAf&)>
  void SetColor(const ColorRGBAf* value)
  {
    // The colour is read through the pointer only once the settings are known to exist.
    if (RenderSettings* settings = GetRenderSettingsPtr())
      (settings->*Write)(*value);
  }

  MonoObject* GetSkybox()
  {
    RenderSettings* settings = GetRenderSettingsPtr();
    // The material is handed out through its script wrapper, which is created if there is none
    // yet. A script sees null when there are no settings.
    return settings != nullptr ? GetOrCreateScriptWrapper(settings->GetSkyboxMaterial()) : nullptr;
  }
  void SetSkybox(MonoObject* material)
  {
    // The material is resolved without raising and the result is passed on untested, so a null
    // from the script reaches SetSkyboxMaterial as a null pointer.
    if (RenderSettings* settings = GetRenderSettingsPtr())
      settings->SetSkyboxMaterial(ResolveScriptObject<Material>(material));
  }
}

// The outer parentheses keep the comma between the template arguments from splitting the macro
// argument. The listed type must be the getter's exact return type, and the getter must be const.
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::get_fog", (&Get<bool, &RenderSettings::GetUseFog>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::set_fog", (&Set<bool, &RenderSettings::SetUseFog>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::get_fogMode", (&Get<int, &RenderSettings::GetFogMode>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::set_fogMode", (&Set<int, &RenderSettings::SetFogMode>));
// The INTERNAL_ entries in this list are the colour ones, whose functions take a pointer to the
// script's colour.
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::INTERNAL_get_fogColor", (&GetColor<&RenderSettings::GetFogColor>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::INTERNAL_set_fogColor", (&SetColor<&RenderSettings::SetFogColor>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::get_fogDensity", (&Get<float, &RenderSettings::GetFogDensity>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::set_fogDensity", (&Set<float, &RenderSettings::SetFogDensity>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::get_fogStartDistance", (&Get<float, &RenderSettings::GetLinearFogStart>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::set_fogStartDistance", (&Set<float, &RenderSettings::SetLinearFogStart>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::get_fogEndDistance", (&Get<float, &RenderSettings::GetLinearFogEnd>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::set_fogEndDistance", (&Set<float, &RenderSettings::SetLinearFogEnd>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::INTERNAL_get_ambientLight", (&GetColor<&RenderSettings::GetAmbientLight>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::INTERNAL_set_ambientLight", (&SetColor<&RenderSettings::SetAmbientLight>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::get_haloStrength", (&Get<float, &RenderSettings::GetHaloStrength>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::set_haloStrength", (&Set<float, &RenderSettings::SetHaloStrength>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::get_flareStrength", (&Get<float, &RenderSettings::GetFlareStrength>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::set_flareStrength", (&Set<float, &RenderSettings::SetFlareStrength>));
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::get_skybox", &GetSkybox);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderSettings::set_skybox", &SetSkybox);

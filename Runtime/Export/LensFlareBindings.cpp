// Script access to lens flares (ZentuEngine.LensFlare): the setters refresh the
// component's slot in the flare manager.
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Flares/LensFlare.h"
#include "Runtime/Export/GraphicsBindingConversions.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Shared by the accessors below, which dereference the result without a test of their own.
  LensFlare& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<LensFlare>(self); }

  // The component reports its flare as an instance ID, and the script wrapper is looked up from
  // that.
  MonoObject* GetFlare(MonoObject* self) { return ScriptWrapperOfInstanceID(Self(self).GetFlareInstanceID()); }
  void SetFlare(MonoObject* self, MonoObject* flare)
  {
    // The component is resolved before the flare, so a bad self raises first. The flare goes
    // through the resolver that does not raise, which lets a script assign null to clear it.
    LensFlare& lensFlare = Self(self);
    lensFlare.SetFlare(ResolveScriptObject<Flare>(flare));
  }
  float GetBrightness(MonoObject* self) { return Self(self).GetBrightness(); }
  void SetBrightness(MonoObject* self, float v) { Self(self).SetBrightness(v); }
  void GetColor(MonoObject* self, ColorRGBAf* out) { *out = Self(self).GetColor(); }
  void SetColor(MonoObject* self, const ColorRGBAf* v) { Self(self).SetColor(*v); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.LensFlare::get_flare", &GetFlare);
REGISTER_INTERNAL_CALL("ZentuEngine.LensFlare::set_flare", &SetFlare);
REGISTER_INTERNAL_CALL("ZentuEngine.LensFlare::get_brightness", &GetBrightness);
REGISTER_INTERNAL_CALL("ZentuEngine.LensFlare::set_brightness", &SetBrightness);
// Colours travel by pointer, hence the INTERNAL_ names; brightness is a plain float.
REGISTER_INTERNAL_CALL("ZentuEngine.LensFlare::INTERNAL_get_color", &GetColor);
REGISTER_INTERNAL_CALL("ZentuEngine.LensFlare::INTERNAL_set_color", &SetColor);

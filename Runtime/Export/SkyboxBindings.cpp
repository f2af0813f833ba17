// Script access to a camera's own sky material (ZentuEngine.Skybox).
#include "Runtime/Camera/Lighting/Skybox.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Shaders/Material.h"

namespace
{
  // Forwards a script's reads and writes of the sky material to the native Skybox; both calls go
  // through Self, which raises when the script object has no native one behind it.
  Skybox& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Skybox>(self); }

  MonoObject* GetMaterial(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetMaterial()); }
  void SetMaterial(MonoObject* self, MonoObject* material)
  {
    Skybox& skybox = Self(self);
    // Uses the resolver that does not raise, so a missing material can arrive here as null.
    skybox.SetMaterial(ResolveScriptObject<Material>(material));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Skybox::get_material", &GetMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Skybox::set_material", &SetMaterial);

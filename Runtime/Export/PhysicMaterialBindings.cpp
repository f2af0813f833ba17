// Script access to physic materials (ZentuEngine.PhysicMaterial): made from scripts
// with a run-time instance ID, read and written through the material's own setters.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Lets scripts create a physic material and then read and change it. Create is the entry point:
  // it builds the native object and binds it to the managed wrapper, and from then on each
  // accessor finds that object again through Self, which raises a managed exception if the wrapper
  // has no usable native object. Values then pass through the material's own getters and setters,
  // never straight to its members.
  PhysicMaterial& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<PhysicMaterial>(self); }

  // Runs for a managed object that has no native material yet, which is why it does not go through
  // Self. The steps build the object completely before the wrapper is tied to it.
  void Create(MonoObject* self, MonoString* name)
  {
    // A null name is accepted and becomes an empty one, so the string conversion never sees null.
    EngineString text = name != nullptr ? MonoStringToEngineString(name) : EngineString();
    // The creation function is generic and returns a base type; the cast holds because the class
    // asked for is PhysicMaterial itself.
    PhysicMaterial* material = static_cast<PhysicMaterial*>(CreateObjectOfClass(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    // Reset gives the new object its default values, and it comes before Awake so that Awake runs
    // on initialised members.
    material->Reset();
    material->Awake(kAwakeNoReason);
    material->SetName(text.c_str());
    // Binding comes last, so that the accessors can only reach a material that is already reset,
    // awake and named.
    BindScriptWrapper(self, material);
  }

  float GetDynamicFriction(MonoObject* self) { return Self(self).GetDynamicFriction(); }
  void SetDynamicFriction(MonoObject* self, float v) { Self(self).SetDynamicFriction(v); }
  float GetStaticFriction(MonoObject* self) { return Self(self).GetStaticFriction(); }
  void SetStaticFriction(MonoObject* self, float v) { Self(self).SetStaticFriction(v); }
  float GetBounciness(MonoObject* self) { return Self(self).GetBounciness(); }
  void SetBounciness(MonoObject* self, float v) { Self(self).SetBounciness(v); }
  // Vectors cross by pointer: the getter fills the caller's variable, and the setter reads from
  // it.
  void GetFrictionDirection2(MonoObject* self, Vector3f* out) { *out = Self(self).GetFrictionDirection2(); }
  void SetFrictionDirection2(MonoObject* self, const Vector3f* v) { Self(self).SetFrictionDirection2(*v); }
  float GetDynamicFriction2(MonoObject* self) { return Self(self).GetDynamicFriction2(); }
  void SetDynamicFriction2(MonoObject* self, float v) { Self(self).SetDynamicFriction2(v); }
  float GetStaticFriction2(MonoObject* self) { return Self(self).GetStaticFriction2(); }
  void SetStaticFriction2(MonoObject* self, float v) { Self(self).SetStaticFriction2(v); }
  // The combine modes travel as plain ints in both directions; any check on the number is left to
  // the material's setter.
  int GetFrictionCombine(MonoObject* self) { return Self(self).GetFrictionCombine(); }
  void SetFrictionCombine(MonoObject* self, int v) { Self(self).SetFrictionCombine(v); }
  int GetBounceCombine(MonoObject* self) { return Self(self).GetBounceCombine(); }
  void SetBounceCombine(MonoObject* self, int v) { Self(self).SetBounceCombine(v); }
}

// The constructor helper is registered under its own managed name, unlike the properties below,
// which follow the get_ and set_ pattern.
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::Internal_CreateDynamicsMaterial", &Create);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::get_dynamicFriction", &GetDynamicFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::set_dynamicFriction", &SetDynamicFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::get_staticFriction", &GetStaticFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::set_staticFriction", &SetStaticFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::get_bounciness", &GetBounciness);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::set_bounciness", &SetBounciness);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::INTERNAL_get_frictionDirection2", &GetFrictionDirection2);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::INTERNAL_set_frictionDirection2", &SetFrictionDirection2);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::get_dynamicFriction2", &GetDynamicFriction2);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::set_dynamicFriction2", &SetDynamicFriction2);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::get_staticFriction2", &GetStaticFriction2);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::set_staticFriction2", &SetStaticFriction2);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::get_frictionCombine", &GetFrictionCombine);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::set_frictionCombine", &SetFrictionCombine);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::get_bounceCombine", &GetBounceCombine);
REGISTER_INTERNAL_CALL("ZentuEngine.PhysicMaterial::set_bounceCombine", &SetBounceCombine);

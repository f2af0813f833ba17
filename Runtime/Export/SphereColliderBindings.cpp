// Script access to sphere colliders (ZentuEngine.SphereCollider).
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Forwards center and radius between a script object and its native SphereCollider, with Self
  // raising first if there is no native collider.
  SphereCollider& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<SphereCollider>(self); }

  // The vector crosses by address: this getter fills the script's storage, and SetCenter reads
  // from it.
  void GetCenter(MonoObject* self, Vector3f* out) { *out = Self(self).GetCenter(); }
  void SetCenter(MonoObject* self, const Vector3f* v) { Self(self).SetCenter(*v); }
  float GetRadius(MonoObject* self) { return Self(self).GetRadius(); }
  // Passed on as given; no clamping happens at this level.
  void SetRadius(MonoObject* self, float v) { Self(self).SetRadius(v); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.SphereCollider::INTERNAL_get_center", &GetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.SphereCollider::INTERNAL_set_center", &SetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.SphereCollider::get_radius", &GetRadius);
REGISTER_INTERNAL_CALL("ZentuEngine.SphereCollider::set_radius", &SetRadius);

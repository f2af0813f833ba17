// Script access to capsule colliders (ZentuEngine.CapsuleCollider).
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Resolves the wrapper to a native capsule collider and relies on the resolve call raising for
  // an invalid object, since the result is dereferenced at once. The unnamed namespace keeps Self,
  // GetRadius and the like private, so other binding sources can reuse the names.
  CapsuleCollider& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<CapsuleCollider>(self); }

  // The vector is copied to the caller's address, so editing it in a script changes nothing until
  // it goes back through SetCenter.
  void GetCenter(MonoObject* self, Vector3f* out) { *out = Self(self).GetCenter(); }
  void SetCenter(MonoObject* self, const Vector3f* v) { Self(self).SetCenter(*v); }
  float GetRadius(MonoObject* self) { return Self(self).GetRadius(); }
  void SetRadius(MonoObject* self, float v) { Self(self).SetRadius(v); }
  float GetHeight(MonoObject* self) { return Self(self).GetHeight(); }
  void SetHeight(MonoObject* self, float v) { Self(self).SetHeight(v); }
  // Crosses as a plain int, with no range applied here.
  int GetDirection(MonoObject* self) { return Self(self).GetDirection(); }
  void SetDirection(MonoObject* self, int v) { Self(self).SetDirection(v); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.CapsuleCollider::INTERNAL_get_center", &GetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.CapsuleCollider::INTERNAL_set_center", &SetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.CapsuleCollider::get_radius", &GetRadius);
REGISTER_INTERNAL_CALL("ZentuEngine.CapsuleCollider::set_radius", &SetRadius);
REGISTER_INTERNAL_CALL("ZentuEngine.CapsuleCollider::get_height", &GetHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.CapsuleCollider::set_height", &SetHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.CapsuleCollider::get_direction", &GetDirection);
REGISTER_INTERNAL_CALL("ZentuEngine.CapsuleCollider::set_direction", &SetDirection);

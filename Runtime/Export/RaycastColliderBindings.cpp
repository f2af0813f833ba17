// Script access to raycast colliders (ZentuEngine.RaycastCollider).
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Forwards the script's centre and length properties to the native collider, which Self resolves
  // afresh on each call and dereferences without a null test, relying on the resolve call not to
  // return for an unusable object.
  RaycastCollider& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<RaycastCollider>(self); }

  // The vector travels through a pointer in both directions, while the length below is passed by
  // value.
  void GetCenter(MonoObject* self, Vector3f* out) { *out = Self(self).GetCenter(); }
  void SetCenter(MonoObject* self, const Vector3f* v) { Self(self).SetCenter(*v); }
  float GetLength(MonoObject* self) { return Self(self).GetLength(); }
  void SetLength(MonoObject* self, float v) { Self(self).SetLength(v); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.RaycastCollider::INTERNAL_get_center", &GetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.RaycastCollider::INTERNAL_set_center", &SetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.RaycastCollider::get_length", &GetLength);
REGISTER_INTERNAL_CALL("ZentuEngine.RaycastCollider::set_length", &SetLength);

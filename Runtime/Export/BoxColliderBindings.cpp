// Script access to box colliders (ZentuEngine.BoxCollider).
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  BoxCollider& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<BoxCollider>(self); }

  void GetCenter(MonoObject* self, Vector3f* out) { *out = Self(self).GetCenter(); }
  void SetCenter(MonoObject* self, const Vector3f* v) { Self(self).SetCenter(*v); }
  void GetSize(MonoObject* self, Vector3f* out) { *out = Self(self).GetSize(); }
  void SetSize(MonoObject* self, const Vector3f* v) { Self(self).SetSize(*v); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.BoxCollider::INTERNAL_get_center", &GetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.BoxCollider::INTERNAL_set_center", &SetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.BoxCollider::INTERNAL_get_size", &GetSize);
REGISTER_INTERNAL_CALL("ZentuEngine.BoxCollider::INTERNAL_set_size", &SetSize);

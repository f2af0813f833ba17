// Script access to constant forces (ZentuEngine.ConstantForce): the four vectors.
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Resolves the managed object for every read and write of the four vectors. Getters copy a
  // vector out through a pointer and setters copy one in, so a script never holds a reference to
  // the native field.
  ConstantForce& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<ConstantForce>(self); }

  void GetForce(MonoObject* self, Vector3f* out) { *out = Self(self).m_Force; }
  // The setters assign the field directly, with no method call that could wake a body or validate
  // the vector. The new value takes effect only when something next reads the field.
  void SetForce(MonoObject* self, const Vector3f* v) { Self(self).m_Force = *v; }
  // Stored apart from the plain force: writing one leaves the other unchanged, and the torque pair
  // works likewise.
  void GetRelativeForce(MonoObject* self, Vector3f* out) { *out = Self(self).m_RelativeForce; }
  void SetRelativeForce(MonoObject* self, const Vector3f* v) { Self(self).m_RelativeForce = *v; }
  void GetTorque(MonoObject* self, Vector3f* out) { *out = Self(self).m_Torque; }
  void SetTorque(MonoObject* self, const Vector3f* v) { Self(self).m_Torque = *v; }
  void GetRelativeTorque(MonoObject* self, Vector3f* out) { *out = Self(self).m_RelativeTorque; }
  void SetRelativeTorque(MonoObject* self, const Vector3f* v) { Self(self).m_RelativeTorque = *v; }
}

REGISTER_INTERNAL_CALL("ZentuEngine.ConstantForce::INTERNAL_get_force", &GetForce);
REGISTER_INTERNAL_CALL("ZentuEngine.ConstantForce::INTERNAL_set_force", &SetForce);
REGISTER_INTERNAL_CALL("ZentuEngine.ConstantForce::INTERNAL_get_relativeForce", &GetRelativeForce);
REGISTER_INTERNAL_CALL("ZentuEngine.ConstantForce::INTERNAL_set_relativeForce", &SetRelativeForce);
REGISTER_INTERNAL_CALL("ZentuEngine.ConstantForce::INTERNAL_get_torque", &GetTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.ConstantForce::INTERNAL_set_torque", &SetTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.ConstantForce::INTERNAL_get_relativeTorque", &GetRelativeTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.ConstantForce::INTERNAL_set_relativeTorque", &SetRelativeTorque);

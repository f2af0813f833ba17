// Script access to every joint kind (ZentuEngine.Joint): the connected body, the frame
// setters of the kind (virtual), the break limits.
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Serves the properties shared by all joint kinds. Self resolves the managed object as a Joint
  // and raises if it is missing, and the call then goes to the native joint. Vectors are copied
  // through addresses, break limits pass by value, and the connected body is held as a reference
  // by instance ID.
  Joint& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Joint>(self); }

  void GetAxis(MonoObject* self, Vector3f* out) { *out = Self(self).GetAxis(); }
  void SetAxis(MonoObject* self, const Vector3f* v) { Self(self).SetAxis(*v); }
  void GetAnchor(MonoObject* self, Vector3f* out) { *out = Self(self).GetAnchor(); }
  void SetAnchor(MonoObject* self, const Vector3f* v) { Self(self).SetAnchor(*v); }
  float GetBreakForce(MonoObject* self) { return Self(self).GetBreakForce(); }
  void SetBreakForce(MonoObject* self, float v) { Self(self).SetBreakForce(v); }
  float GetBreakTorque(MonoObject* self) { return Self(self).GetBreakTorque(); }
  void SetBreakTorque(MonoObject* self, float v) { Self(self).SetBreakTorque(v); }
  MonoObject* GetConnectedBody(MonoObject* self)
  {
    // A PPtr holds an instance ID, so having one does not mean the body exists.
    PPtr<Rigidbody> body = Self(self).GetConnectedBody();
    // An ID of 0 means no body is connected, so the lookup is skipped and null goes to the wrapper
    // call.
    return GetOrCreateScriptWrapper(body.GetInstanceID() != 0 ? static_cast<Object*>(body.Get()) : nullptr);
  }
  void SetConnectedBody(MonoObject* self, MonoObject* body)
  {
    // Resolving the joint first makes a missing joint raise before the body's ID is read.
    Joint& joint = Self(self);
    // Only the ID is stored, so the Rigidbody is not resolved here.
    joint.SetConnectedBody(PPtr<Rigidbody>::FromInstanceID(GetWrapperInstanceID(body)));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Joint::INTERNAL_get_axis", &GetAxis);
REGISTER_INTERNAL_CALL("ZentuEngine.Joint::INTERNAL_set_axis", &SetAxis);
REGISTER_INTERNAL_CALL("ZentuEngine.Joint::INTERNAL_get_anchor", &GetAnchor);
REGISTER_INTERNAL_CALL("ZentuEngine.Joint::INTERNAL_set_anchor", &SetAnchor);
REGISTER_INTERNAL_CALL("ZentuEngine.Joint::get_breakForce", &GetBreakForce);
REGISTER_INTERNAL_CALL("ZentuEngine.Joint::set_breakForce", &SetBreakForce);
REGISTER_INTERNAL_CALL("ZentuEngine.Joint::get_breakTorque", &GetBreakTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.Joint::set_breakTorque", &SetBreakTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.Joint::get_connectedBody", &GetConnectedBody);
REGISTER_INTERNAL_CALL("ZentuEngine.Joint::set_connectedBody", &SetConnectedBody);

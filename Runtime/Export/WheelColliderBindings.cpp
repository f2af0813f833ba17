// Script access to wheel colliders (ZentuEngine.WheelCollider); the ground hit in the
// managed record's layout.
#include "Runtime/Dynamics/WheelCollider.h"
#include <cstddef>
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Finds the native collider behind a script object. The result is dereferenced at once, so the
  // handlers below count on the resolve raising when there is no collider.
  WheelCollider& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<WheelCollider>(self); }

  // Structs cross by pointer and plain floats by value. The getter writes straight into the
  // script's memory, so Vector3f must have the same layout on both sides.
  void GetCenter(MonoObject* self, Vector3f* out) { *out = Self(self).GetCenter(); }
  void SetCenter(MonoObject* self, const Vector3f* v) { Self(self).SetCenter(*v); }
  float GetRadius(MonoObject* self) { return Self(self).GetRadius(); }
  // Like the other setters here, this hands the value on unchanged; any limit has to come from the
  // collider itself.
  void SetRadius(MonoObject* self, float v) { Self(self).SetRadius(v); }
  float GetSuspensionDistance(MonoObject* self) { return Self(self).GetSuspensionDistance(); }
  void SetSuspensionDistance(MonoObject* self, float v) { Self(self).SetSuspensionDistance(v); }
  void GetSuspensionSpring(MonoObject* self, JointSpring* out) { *out = Self(self).GetSuspensionSpring(); }
  // The spring is replaced as a whole; there is no call to set one of its fields alone.
  void SetSuspensionSpring(MonoObject* self, const JointSpring* v) { Self(self).SetSuspensionSpring(*v); }
  float GetMass(MonoObject* self) { return Self(self).GetMass(); }
  void SetMass(MonoObject* self, float v) { Self(self).SetMass(v); }
  void GetForwardFriction(MonoObject* self, WheelFrictionCurve* out) { *out = Self(self).GetForwardFriction(); }
  // Replaces the whole curve. To change one value, script has to read the curve, edit its copy and
  // set it back.
  void SetForwardFriction(MonoObject* self, const WheelFrictionCurve* v) { Self(self).SetForwardFriction(*v); }
  void GetSidewaysFriction(MonoObject* self, WheelFrictionCurve* out) { *out = Self(self).GetSidewaysFriction(); }
  void SetSidewaysFriction(MonoObject* self, const WheelFrictionCurve* v) { Self(self).SetSidewaysFriction(*v); }
  float GetMotorTorque(MonoObject* self) { return Self(self).GetMotorTorque(); }
  void SetMotorTorque(MonoObject* self, float v) { Self(self).SetMotorTorque(v); }
  float GetBrakeTorque(MonoObject* self) { return Self(self).GetBrakeTorque(); }
  void SetBrakeTorque(MonoObject* self, float v) { Self(self).SetBrakeTorque(v); }
  float GetSteerAngle(MonoObject* self) { return Self(self).GetSteerAngle(); }
  void SetSteerAngle(MonoObject* self, float v) { Self(self).SetSteerAngle(v); }
  // The grounded state and the rpm can only be read: no setter is registered for either.
  bool GetIsGrounded(MonoObject* self) { return Self(self).GetIsGrounded(); }
  float GetRpm(MonoObject* self) { return Self(self).GetRpm(); }
  // The managed hit record, field for field. GetGroundHit writes into the script's own memory
  // through this type, so order and sizes must follow the managed struct exactly.
  struct ScriptWheelHit
  {
    // Four vectors of 12 bytes each, at offsets 0, 12, 24 and 36.
    Vector3f point, normal, forwardDirection, sidewaysDirection;
    // These follow at offsets 48, 52 and 56.
    float force, forwardSlip, sidewaysSlip;
    // Holds bytes 60 to 63, so the reference after it starts at 64. GetGroundHit leaves it
    // unwritten.
    UInt32 unused;
    // A reference to the managed wrapper, not the native collider.
    MonoObject* collider;
  };
  // Stops the build if a change above moves the reference. It does not notice two fields of equal
  // size trading places, so their order still has to be checked by hand.
  static_assert(offsetof(ScriptWheelHit, collider) == 64);
  // Without contact the script's record stays as it was.
  bool GetGroundHit(MonoObject* self, ScriptWheelHit* out)
  {
    // The hit is first taken into a native struct, so the script's record is touched only once
    // contact is certain.
    WheelGroundHit hit;
    if (!Self(self).GetGroundHit(hit))
      return false;
    // Copied field by field because the two structs differ: the native hit names a native
    // collider, the record a managed object.
    out->point = hit.point;
    out->normal = hit.normal;
    out->forwardDirection = hit.forwardDirection;
    out->sidewaysDirection = hit.sidewaysDirection;
    out->force = hit.force;
    out->forwardSlip = hit.forwardSlip;
    out->sidewaysSlip = hit.sidewaysSlip;
    // Script can only hold managed objects, so the collider that was hit is passed as its wrapper,
    // which is made now if it does not exist yet.
    out->collider = GetOrCreateScriptWrapper(hit.collider);
    return true;
  }
}

// Names starting with INTERNAL_ belong to properties whose struct value crosses by pointer; those
// with plain get_ or set_ pass a float or bool by value. Name and handler signature must be
// changed together with the managed declaration.
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::INTERNAL_get_center", &GetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::INTERNAL_set_center", &SetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::get_radius", &GetRadius);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::set_radius", &SetRadius);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::get_suspensionDistance", &GetSuspensionDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::set_suspensionDistance", &SetSuspensionDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::INTERNAL_get_suspensionSpring", &GetSuspensionSpring);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::INTERNAL_set_suspensionSpring", &SetSuspensionSpring);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::get_mass", &GetMass);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::set_mass", &SetMass);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::INTERNAL_get_forwardFriction", &GetForwardFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::INTERNAL_set_forwardFriction", &SetForwardFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::INTERNAL_get_sidewaysFriction", &GetSidewaysFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::INTERNAL_set_sidewaysFriction", &SetSidewaysFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::get_motorTorque", &GetMotorTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::set_motorTorque", &SetMotorTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::get_brakeTorque", &GetBrakeTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::set_brakeTorque", &SetBrakeTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::get_steerAngle", &GetSteerAngle);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::set_steerAngle", &SetSteerAngle);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::get_isGrounded", &GetIsGrounded);
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::get_rpm", &GetRpm);
// Returns the bool and fills the record through its pointer, so script must look at the result
// before using the record.
REGISTER_INTERNAL_CALL("ZentuEngine.WheelCollider::GetGroundHit", &GetGroundHit);

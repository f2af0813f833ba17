// Script access to character joints (ZentuEngine.CharacterJoint).
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Gives the accessors below their native joint. An invalid wrapper has to raise inside the
  // resolve call, because the reference is formed without a null test and a setter would otherwise
  // write through a null pointer.
  CharacterJoint& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<CharacterJoint>(self); }

  // All properties of this class are structs, so none is returned by value: the getters fill an
  // address from the caller and the setters read one.
  void GetSwingAxis(MonoObject* self, Vector3f* out) { *out = Self(self).GetSwingAxis(); }
  void SetSwingAxis(MonoObject* self, const Vector3f* v) { Self(self).SetSwingAxis(*v); }
  // The limit is copied as one whole SoftJointLimit, so the managed struct must have the same
  // fields in the same order. A script that wants to change one field has to read the struct, edit
  // its copy and assign it back; the setter replaces the entire limit.
  void GetLowTwistLimit(MonoObject* self, SoftJointLimit* out) { *out = Self(self).GetLowTwistLimit(); }
  void SetLowTwistLimit(MonoObject* self, const SoftJointLimit* v) { Self(self).SetLowTwistLimit(*v); }
  void GetHighTwistLimit(MonoObject* self, SoftJointLimit* out) { *out = Self(self).GetHighTwistLimit(); }
  void SetHighTwistLimit(MonoObject* self, const SoftJointLimit* v) { Self(self).SetHighTwistLimit(*v); }
  void GetSwing1Limit(MonoObject* self, SoftJointLimit* out) { *out = Self(self).GetSwing1Limit(); }
  void SetSwing1Limit(MonoObject* self, const SoftJointLimit* v) { Self(self).SetSwing1Limit(*v); }
  void GetSwing2Limit(MonoObject* self, SoftJointLimit* out) { *out = Self(self).GetSwing2Limit(); }
  void SetSwing2Limit(MonoObject* self, const SoftJointLimit* v) { Self(self).SetSwing2Limit(*v); }
  // A quaternion crosses by address like the other structs and is handed on exactly as received,
  // with no normalising on this side.
  void GetTargetRotation(MonoObject* self, Quaternionf* out) { *out = Self(self).GetTargetRotation(); }
  void SetTargetRotation(MonoObject* self, const Quaternionf* v) { Self(self).SetTargetRotation(*v); }
  void GetTargetAngularVelocity(MonoObject* self, Vector3f* out) { *out = Self(self).GetTargetAngularVelocity(); }
  void SetTargetAngularVelocity(MonoObject* self, const Vector3f* v) { Self(self).SetTargetAngularVelocity(*v); }
  // Follows the same rule as the limits: the drive is read and replaced as a unit, and the layout
  // of JointDrive must agree on both sides.
  void GetRotationDrive(MonoObject* self, JointDrive* out) { *out = Self(self).GetRotationDrive(); }
  void SetRotationDrive(MonoObject* self, const JointDrive* v) { Self(self).SetRotationDrive(*v); }
}

// Each property is registered as a getter and setter pair. Since several pairs share one
// signature, as the four limits do, a swapped function would still compile, so string and function
// need to be compared by eye.
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_get_swingAxis", &GetSwingAxis);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_set_swingAxis", &SetSwingAxis);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_get_lowTwistLimit", &GetLowTwistLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_set_lowTwistLimit", &SetLowTwistLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_get_highTwistLimit", &GetHighTwistLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_set_highTwistLimit", &SetHighTwistLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_get_swing1Limit", &GetSwing1Limit);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_set_swing1Limit", &SetSwing1Limit);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_get_swing2Limit", &GetSwing2Limit);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_set_swing2Limit", &SetSwing2Limit);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_get_targetRotation", &GetTargetRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_set_targetRotation", &SetTargetRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_get_targetAngularVelocity", &GetTargetAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_set_targetAngularVelocity", &SetTargetAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_get_rotationDrive", &GetRotationDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterJoint::INTERNAL_set_rotationDrive", &SetRotationDrive);

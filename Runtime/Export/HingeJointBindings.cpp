// Script access to hinge joints (ZentuEngine.HingeJoint).
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Forwards HingeJoint properties from scripts to the native joint. Each call resolves the
  // managed object through Self, which raises for a null or destroyed joint, so the accessors need
  // no check of their own and nothing is cached between calls.
  HingeJoint& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<HingeJoint>(self); }

  // Motor, limits and spring cross by address and are copied whole. To change one field a script
  // has to get the struct, edit it and set it back.
  void GetMotor(MonoObject* self, JointMotor* out) { *out = Self(self).GetMotor(); }
  void SetMotor(MonoObject* self, const JointMotor* v) { Self(self).SetMotor(*v); }
  void GetLimits(MonoObject* self, JointLimits* out) { *out = Self(self).GetLimits(); }
  void SetLimits(MonoObject* self, const JointLimits* v) { Self(self).SetLimits(*v); }
  void GetSpring(MonoObject* self, JointSpring* out) { *out = Self(self).GetSpring(); }
  void SetSpring(MonoObject* self, const JointSpring* v) { Self(self).SetSpring(*v); }
  // The use flags travel apart from the structs: SetMotor makes no call to SetUseMotor, so a
  // script sets both.
  bool GetUseMotor(MonoObject* self) { return Self(self).GetUseMotor(); }
  void SetUseMotor(MonoObject* self, bool v) { Self(self).SetUseMotor(v); }
  bool GetUseLimits(MonoObject* self) { return Self(self).GetUseLimits(); }
  void SetUseLimits(MonoObject* self, bool v) { Self(self).SetUseLimits(v); }
  bool GetUseSpring(MonoObject* self) { return Self(self).GetUseSpring(); }
  void SetUseSpring(MonoObject* self, bool v) { Self(self).SetUseSpring(v); }
  // Velocity and angle are readings of the joint and have no setters.
  float GetVelocity(MonoObject* self) { return Self(self).GetVelocity(); }
  float GetAngle(MonoObject* self) { return Self(self).GetAngle(); }
}

// The struct accessors are registered under INTERNAL_ names, while the plain bool and float ones
// use the property accessor names directly.
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::INTERNAL_get_motor", &GetMotor);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::INTERNAL_set_motor", &SetMotor);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::INTERNAL_get_limits", &GetLimits);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::INTERNAL_set_limits", &SetLimits);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::INTERNAL_get_spring", &GetSpring);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::INTERNAL_set_spring", &SetSpring);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::get_useMotor", &GetUseMotor);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::set_useMotor", &SetUseMotor);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::get_useLimits", &GetUseLimits);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::set_useLimits", &SetUseLimits);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::get_useSpring", &GetUseSpring);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::set_useSpring", &SetUseSpring);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::get_velocity", &GetVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.HingeJoint::get_angle", &GetAngle);

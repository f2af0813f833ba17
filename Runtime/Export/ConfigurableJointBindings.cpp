// Script access to configurable joints (ZentuEngine.ConfigurableJoint); getters read the stored fields.
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Every getter and setter below starts here, turning the managed object into the native joint.
  // Getters copy a value out of the joint, while setters go through a method of the joint and
  // never assign a field directly. The pointer is dereferenced untested, so this relies on the
  // resolver raising instead of returning null.
  ConfigurableJoint& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<ConfigurableJoint>(self); }

  // The one getter that goes through an accessor method; the others read a public member of the
  // joint.
  void GetSecondaryAxis(MonoObject* self, Vector3f* out) { *out = Self(self).GetSecondaryAxis(); }
  void SetSecondaryAxis(MonoObject* self, const Vector3f* v) { Self(self).SetSecondaryAxis(*v); }
  // Motion settings cross to the script as plain integers; nothing here maps or names the values.
  int GetXMotion(MonoObject* self) { return Self(self).m_XMotion; }
  // SetMotion receives the field to change together with the new value, so one routine serves all
  // six motions. Both Self calls resolve the same managed object, so the field belongs to the
  // joint that the method runs on. Assigning the field directly would bypass whatever else
  // SetMotion does.
  void SetXMotion(MonoObject* self, int v) { Self(self).SetMotion(Self(self).m_XMotion, v); }
  int GetYMotion(MonoObject* self) { return Self(self).m_YMotion; }
  // Only the field argument tells this setter from its neighbours. Passing m_XMotion here by
  // mistake would compile and change the wrong axis.
  void SetYMotion(MonoObject* self, int v) { Self(self).SetMotion(Self(self).m_YMotion, v); }
  int GetZMotion(MonoObject* self) { return Self(self).m_ZMotion; }
  void SetZMotion(MonoObject* self, int v) { Self(self).SetMotion(Self(self).m_ZMotion, v); }
  int GetAngularXMotion(MonoObject* self) { return Self(self).m_AngularXMotion; }
  // The angular motions share SetMotion with the linear ones, so a change to that routine affects
  // both kinds.
  void SetAngularXMotion(MonoObject* self, int v) { Self(self).SetMotion(Self(self).m_AngularXMotion, v); }
  int GetAngularYMotion(MonoObject* self) { return Self(self).m_AngularYMotion; }
  void SetAngularYMotion(MonoObject* self, int v) { Self(self).SetMotion(Self(self).m_AngularYMotion, v); }
  int GetAngularZMotion(MonoObject* self) { return Self(self).m_AngularZMotion; }
  void SetAngularZMotion(MonoObject* self, int v) { Self(self).SetMotion(Self(self).m_AngularZMotion, v); }
  // Copies the whole struct, so the script holds a snapshot. Changing a member of it leaves the
  // joint alone until the struct is written back through the setter.
  void GetLinearLimit(MonoObject* self, SoftJointLimit* out) { *out = Self(self).m_LinearLimit; }
  // SetLimit follows the same scheme as SetMotion: the target field and the replacement struct go
  // in together. It serves five limits: linear, low and high angular X, angular Y and angular Z.
  void SetLinearLimit(MonoObject* self, const SoftJointLimit* v) { Self(self).SetLimit(Self(self).m_LinearLimit, *v); }
  void GetLowAngularXLimit(MonoObject* self, SoftJointLimit* out) { *out = Self(self).m_LowAngularXLimit; }
  // Rotation about X has separate low and high limits, each written on its own. Nothing here
  // compares the two, so a script can set them in either order.
  void SetLowAngularXLimit(MonoObject* self, const SoftJointLimit* v) { Self(self).SetLimit(Self(self).m_LowAngularXLimit, *v); }
  void GetHighAngularXLimit(MonoObject* self, SoftJointLimit* out) { *out = Self(self).m_HighAngularXLimit; }
  void SetHighAngularXLimit(MonoObject* self, const SoftJointLimit* v) { Self(self).SetLimit(Self(self).m_HighAngularXLimit, *v); }
  void GetAngularYLimit(MonoObject* self, SoftJointLimit* out) { *out = Self(self).m_AngularYLimit; }
  // Y has a single limit struct, as has Z, in contrast to the low and high pair for X.
  void SetAngularYLimit(MonoObject* self, const SoftJointLimit* v) { Self(self).SetLimit(Self(self).m_AngularYLimit, *v); }
  void GetAngularZLimit(MonoObject* self, SoftJointLimit* out) { *out = Self(self).m_AngularZLimit; }
  void SetAngularZLimit(MonoObject* self, const SoftJointLimit* v) { Self(self).SetLimit(Self(self).m_AngularZLimit, *v); }
  void GetTargetPosition(MonoObject* self, Vector3f* out) { *out = Self(self).m_TargetPosition; }
  // The targets have a dedicated method each, since no two of them share a routine the way
  // motions, limits and drives do.
  void SetTargetPosition(MonoObject* self, const Vector3f* v) { Self(self).SetTargetPosition(*v); }
  void GetTargetVelocity(MonoObject* self, Vector3f* out) { *out = Self(self).m_TargetVelocity; }
  void SetTargetVelocity(MonoObject* self, const Vector3f* v) { Self(self).SetTargetVelocity(*v); }
  void GetXDrive(MonoObject* self, JointDrive* out) { *out = Self(self).m_XDrive; }
  // SetDrive replaces the whole drive. To change one member, a script must read the drive, edit
  // its copy and write it back, or the other members are overwritten with whatever the new struct
  // holds.
  void SetXDrive(MonoObject* self, const JointDrive* v) { Self(self).SetDrive(Self(self).m_XDrive, *v); }
  void GetYDrive(MonoObject* self, JointDrive* out) { *out = Self(self).m_YDrive; }
  void SetYDrive(MonoObject* self, const JointDrive* v) { Self(self).SetDrive(Self(self).m_YDrive, *v); }
  void GetZDrive(MonoObject* self, JointDrive* out) { *out = Self(self).m_ZDrive; }
  void SetZDrive(MonoObject* self, const JointDrive* v) { Self(self).SetDrive(Self(self).m_ZDrive, *v); }
  void GetTargetRotation(MonoObject* self, Quaternionf* out) { *out = Self(self).m_TargetRotation; }
  // The quaternion is passed on exactly as the script gave it; no normalising is done at this
  // level.
  void SetTargetRotation(MonoObject* self, const Quaternionf* v) { Self(self).SetTargetRotation(*v); }
  void GetTargetAngularVelocity(MonoObject* self, Vector3f* out) { *out = Self(self).m_TargetAngularVelocity; }
  void SetTargetAngularVelocity(MonoObject* self, const Vector3f* v) { Self(self).SetTargetAngularVelocity(*v); }
  int GetRotationDriveMode(MonoObject* self) { return Self(self).m_RotationDriveMode; }
  // The integer is forwarded without a range check, so any handling of unknown modes belongs to
  // the joint's own method.
  void SetRotationDriveMode(MonoObject* self, int v) { Self(self).SetRotationDriveMode(v); }
  void GetAngularXDrive(MonoObject* self, JointDrive* out) { *out = Self(self).m_AngularXDrive; }
  // Angular drives use the same SetDrive as the linear ones, which brings the fields it serves to
  // six.
  void SetAngularXDrive(MonoObject* self, const JointDrive* v) { Self(self).SetDrive(Self(self).m_AngularXDrive, *v); }
  void GetAngularYZDrive(MonoObject* self, JointDrive* out) { *out = Self(self).m_AngularYZDrive; }
  // Y and Z share this one drive, so a write affects both axes and there is no way to set them
  // apart here.
  void SetAngularYZDrive(MonoObject* self, const JointDrive* v) { Self(self).SetDrive(Self(self).m_AngularYZDrive, *v); }
  void GetSlerpDrive(MonoObject* self, JointDrive* out) { *out = Self(self).m_SlerpDrive; }
  // Stored separately from the X and YZ drives. No drive accessor looks at the rotation drive
  // mode, so each drive can be read or written whichever mode is set.
  void SetSlerpDrive(MonoObject* self, const JointDrive* v) { Self(self).SetDrive(Self(self).m_SlerpDrive, *v); }
  int GetProjectionMode(MonoObject* self) { return Self(self).m_ProjectionMode; }
  void SetProjectionMode(MonoObject* self, int v) { Self(self).SetProjectionMode(v); }
  float GetProjectionDistance(MonoObject* self) { return Self(self).m_ProjectionDistance; }
  // Distance and angle are forwarded as given, independently of the projection mode, so a script
  // may set them before or after the mode.
  void SetProjectionDistance(MonoObject* self, float v) { Self(self).SetProjectionDistance(v); }
  float GetProjectionAngle(MonoObject* self) { return Self(self).m_ProjectionAngle; }
  void SetProjectionAngle(MonoObject* self, float v) { Self(self).SetProjectionAngle(v); }
  bool GetConfiguredInWorldSpace(MonoObject* self) { return Self(self).m_ConfiguredInWorldSpace; }
  // The flag goes through a method, like the other settings, and no axis or target is converted
  // here when it changes.
  void SetConfiguredInWorldSpace(MonoObject* self, bool v) { Self(self).SetConfiguredInWorldSpace(v); }
  bool GetSwapBodies(MonoObject* self) { return Self(self).m_SwapBodies; }
  void SetSwapBodies(MonoObject* self, bool v) { Self(self).SetSwapBodies(v); }
}

// Names with the INTERNAL_ prefix carry structs by pointer, in both directions; the plain get_ and
// set_ names pass integers, floats and bools by value. A new property has to follow the form that
// matches its type.
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_secondaryAxis", &GetSecondaryAxis);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_secondaryAxis", &SetSecondaryAxis);
// The managed side finds the function by this text, so the compiler cannot notice a misspelt name
// or one paired with the wrong axis.
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_xMotion", &GetXMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_xMotion", &SetXMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_yMotion", &GetYMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_yMotion", &SetYMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_zMotion", &GetZMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_zMotion", &SetZMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_angularXMotion", &GetAngularXMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_angularXMotion", &SetAngularXMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_angularYMotion", &GetAngularYMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_angularYMotion", &SetAngularYMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_angularZMotion", &GetAngularZMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_angularZMotion", &SetAngularZMotion);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_linearLimit", &GetLinearLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_linearLimit", &SetLinearLimit);
// Low and high are registered as separate properties; swapping the two functions would compile and
// silently exchange the limits.
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_lowAngularXLimit", &GetLowAngularXLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_lowAngularXLimit", &SetLowAngularXLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_highAngularXLimit", &GetHighAngularXLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_highAngularXLimit", &SetHighAngularXLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_angularYLimit", &GetAngularYLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_angularYLimit", &SetAngularYLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_angularZLimit", &GetAngularZLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_angularZLimit", &SetAngularZLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_targetPosition", &GetTargetPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_targetPosition", &SetTargetPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_targetVelocity", &GetTargetVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_targetVelocity", &SetTargetVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_xDrive", &GetXDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_xDrive", &SetXDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_yDrive", &GetYDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_yDrive", &SetYDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_zDrive", &GetZDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_zDrive", &SetZDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_targetRotation", &GetTargetRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_targetRotation", &SetTargetRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_targetAngularVelocity", &GetTargetAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_targetAngularVelocity", &SetTargetAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_rotationDriveMode", &GetRotationDriveMode);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_rotationDriveMode", &SetRotationDriveMode);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_angularXDrive", &GetAngularXDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_angularXDrive", &SetAngularXDrive);
// One property covers both axes, matching the single stored drive.
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_angularYZDrive", &GetAngularYZDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_angularYZDrive", &SetAngularYZDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_get_slerpDrive", &GetSlerpDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::INTERNAL_set_slerpDrive", &SetSlerpDrive);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_projectionMode", &GetProjectionMode);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_projectionMode", &SetProjectionMode);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_projectionDistance", &GetProjectionDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_projectionDistance", &SetProjectionDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_projectionAngle", &GetProjectionAngle);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_projectionAngle", &SetProjectionAngle);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_configuredInWorldSpace", &GetConfiguredInWorldSpace);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_configuredInWorldSpace", &SetConfiguredInWorldSpace);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::get_swapBodies", &GetSwapBodies);
REGISTER_INTERNAL_CALL("ZentuEngine.ConfigurableJoint::set_swapBodies", &SetSwapBodies);

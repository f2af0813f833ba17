// Script access to rigid bodies (ZentuEngine.Rigidbody): thin calls into the body and
// its actor. The sweeps answer false or an empty array for a direction of length 1e-5
// or less before they look at self.
#include <vector>
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/PhysicsScripting.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Raises when no rigid body stands behind the wrapper, which is why the result can be
  // dereferenced at once and the calls below contain no null tests.
  Rigidbody& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Rigidbody>(self); }

  // Vectors and rotations are mostly exchanged through addresses supplied by the caller. They are
  // dereferenced directly, so they must be valid. When Self raises, the output is left unwritten.
  void GetVelocity(MonoObject* self, Vector3f* out) { *out = Self(self).GetVelocity(); }
  void SetVelocity(MonoObject* self, const Vector3f* v) { Self(self).SetVelocity(*v); }
  void GetAngularVelocity(MonoObject* self, Vector3f* out) { *out = Self(self).GetAngularVelocity(); }
  void SetAngularVelocity(MonoObject* self, const Vector3f* v) { Self(self).SetAngularVelocity(*v); }
  // Scalars cross by value. No range is enforced at this level, so whatever the script assigns
  // reaches the body's setter unchanged.
  float GetDrag(MonoObject* self) { return Self(self).GetDrag(); }
  void SetDrag(MonoObject* self, float v) { Self(self).SetDrag(v); }
  float GetAngularDrag(MonoObject* self) { return Self(self).GetAngularDrag(); }
  void SetAngularDrag(MonoObject* self, float v) { Self(self).SetAngularDrag(v); }
  float GetMass(MonoObject* self) { return Self(self).GetMass(); }
  void SetMass(MonoObject* self, float v) { Self(self).SetMass(v); }
  // Has no matching getter among these calls.
  void SetDensity(MonoObject* self, float v) { Self(self).SetDensity(v); }
  bool GetUseGravity(MonoObject* self) { return Self(self).GetUseGravity(); }
  void SetUseGravity(MonoObject* self, bool v) { Self(self).SetUseGravity(v); }
  bool GetIsKinematic(MonoObject* self) { return Self(self).GetIsKinematic(); }
  void SetIsKinematic(MonoObject* self, bool v) { Self(self).SetIsKinematic(v); }
  bool GetFreezeRotation(MonoObject* self) { return Self(self).GetFreezeRotation(); }
  void SetFreezeRotation(MonoObject* self, bool v) { Self(self).SetFreezeRotation(v); }
  // Constraints, like the collision detection mode and the interpolation further down, cross as
  // plain ints and are handed on without being checked here.
  int GetConstraints(MonoObject* self) { return Self(self).GetConstraints(); }
  void SetConstraints(MonoObject* self, int v) { Self(self).SetConstraints(v); }
  int GetCollisionDetectionMode(MonoObject* self) { return Self(self).GetCollisionDetectionMode(); }
  void SetCollisionDetectionMode(MonoObject* self, int v) { Self(self).SetCollisionDetectionMode(v); }
  // The force and torque calls take the vector by address and the mode as an int, both passed
  // through unchanged. The mode picks how the body applies the vector, so its numbers must agree
  // between script and native side.
  void AddForce(MonoObject* self, const Vector3f* f, int mode) { Self(self).AddForce(*f, mode); }
  // A separate native call from AddForce: the vector is not rotated here, so the body itself has
  // to deal with the relative frame.
  void AddRelativeForce(MonoObject* self, const Vector3f* f, int mode) { Self(self).AddRelativeForce(*f, mode); }
  void AddTorque(MonoObject* self, const Vector3f* t, int mode) { Self(self).AddTorque(*t, mode); }
  void AddRelativeTorque(MonoObject* self, const Vector3f* t, int mode) { Self(self).AddRelativeTorque(*t, mode); }
  // Two vectors of the same type follow each other, force first and then position. Swapping them
  // would still compile.
  void AddForceAtPosition(MonoObject* self, const Vector3f* f, const Vector3f* p, int mode) { Self(self).AddForceAtPosition(*f, *p, mode); }
  // Here the force is a scalar and the point is the vector, in contrast to the calls above. Radius
  // and upwards are neighbouring floats, so their order matters as well.
  void AddExplosionForce(MonoObject* self, float force, const Vector3f* p, float radius, float upwards, int mode) { Self(self).AddExplosionForce(force, *p, radius, upwards, mode); }
  // Returns the vector by value, unlike the getters that write to an address, so the managed
  // declaration must use the same form.
  Vector3f ClosestPointOnBounds(MonoObject* self, const Vector3f* p)
  {
    Vector3f closest;
    // The native call also reports a distance. It needs somewhere to go, but scripts receive only
    // the point.
    float distance = 0;
    Self(self).ClosestPointOnBounds(*p, closest, distance);
    return closest;
  }
  // Takes the same kind of argument as GetPointVelocity but calls a different method of the body.
  // No conversion between the two frames happens here, so they cannot be exchanged.
  Vector3f GetRelativePointVelocity(MonoObject* self, const Vector3f* p) { return Self(self).GetRelativePointVelocity(*p); }
  Vector3f GetPointVelocity(MonoObject* self, const Vector3f* p) { return Self(self).GetPointVelocity(*p); }
  void GetCenterOfMass(MonoObject* self, Vector3f* out) { *out = Self(self).GetCenterOfMass(); }
  void SetCenterOfMass(MonoObject* self, const Vector3f* v) { Self(self).SetCenterOfMass(*v); }
  // Read-only, whereas the centre of mass above can also be set.
  void GetWorldCenterOfMass(MonoObject* self, Vector3f* out) { *out = Self(self).GetWorldCenterOfMass(); }
  // The inertia tensor is exposed in two parts, this rotation and the vector below, each with its
  // own getter and setter. Setting one makes no call for the other.
  void GetInertiaTensorRotation(MonoObject* self, Quaternionf* out) { *out = Self(self).GetInertiaTensorRotation(); }
  void SetInertiaTensorRotation(MonoObject* self, const Quaternionf* v) { Self(self).SetInertiaTensorRotation(*v); }
  void GetInertiaTensor(MonoObject* self, Vector3f* out) { *out = Self(self).GetInertiaTensor(); }
  void SetInertiaTensor(MonoObject* self, const Vector3f* v) { Self(self).SetInertiaTensor(*v); }
  bool GetDetectCollisions(MonoObject* self) { return Self(self).GetDetectCollisions(); }
  void SetDetectCollisions(MonoObject* self, bool v) { Self(self).SetDetectCollisions(v); }
  bool GetUseConeFriction(MonoObject* self) { return Self(self).GetUseConeFriction(); }
  void SetUseConeFriction(MonoObject* self, bool v) { Self(self).SetUseConeFriction(v); }
  // Reads the position from the body, not from a Transform.
  void GetPosition(MonoObject* self, Vector3f* out) { *out = Self(self).GetPosition(); }
  void SetPosition(MonoObject* self, const Vector3f* v) { Self(self).SetPosition(*v); }
  void GetRotation(MonoObject* self, Quaternionf* out) { *out = Self(self).GetRotation(); }
  void SetRotation(MonoObject* self, const Quaternionf* v) { Self(self).SetRotation(*v); }
  // Kept apart from SetPosition: the two reach different methods of the body, and so do
  // MoveRotation and SetRotation. Registering one in place of the other would compile, as their
  // signatures are the same.
  void MovePosition(MonoObject* self, const Vector3f* v) { Self(self).MovePosition(*v); }
  void MoveRotation(MonoObject* self, const Quaternionf* v) { Self(self).MoveRotation(*v); }
  int GetInterpolation(MonoObject* self) { return Self(self).GetInterpolation(); }
  void SetInterpolation(MonoObject* self, int v) { Self(self).SetInterpolation(v); }
  // Sleep and WakeUp are requests to the body, and IsSleeping asks it for its state. Nothing about
  // sleeping is remembered here.
  void Sleep(MonoObject* self) { Self(self).Sleep(); }
  bool IsSleeping(MonoObject* self) { return Self(self).IsSleeping(); }
  void WakeUp(MonoObject* self) { Self(self).WakeUp(); }
  int GetSolverIterationCount(MonoObject* self) { return Self(self).GetSolverIterationCount(); }
  void SetSolverIterationCount(MonoObject* self, int v) { Self(self).SetSolverIterationCount(v); }
  // The linear and the angular sleep limits are separate values, and setting one does not touch
  // the other.
  float GetSleepVelocity(MonoObject* self) { return Self(self).GetSleepVelocity(); }
  void SetSleepVelocity(MonoObject* self, float v) { Self(self).SetSleepVelocity(v); }
  float GetSleepAngularVelocity(MonoObject* self) { return Self(self).GetSleepAngularVelocity(); }
  void SetSleepAngularVelocity(MonoObject* self, float v) { Self(self).SetSleepAngularVelocity(v); }
  float GetMaxAngularVelocity(MonoObject* self) { return Self(self).GetMaxAngularVelocity(); }
  void SetMaxAngularVelocity(MonoObject* self, float v) { Self(self).SetMaxAngularVelocity(v); }

  // Writes a full hit only on success. The return value tells the script whether the other fields
  // of the hit mean anything.
  bool SweepTest(MonoObject* self, const Vector3f* direction, ScriptRaycastHit* hit, float distance)
  {
    // Cleared before any return, so a failed sweep always leaves a null collider. The remaining
    // fields keep what the caller had in them.
    hit->collider = nullptr;
    float length = Magnitude(*direction);
    // Keeps the division below away from zero. A direction of (0, 0, 0) has length 0 and stops
    // here.
    if (length <= 1e-5f)
      return false;
    // Only the direction is normalised; the distance is used as given and does not scale with the
    // vector's length. A direction of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    Vector3f unit = *direction / length;
    RaycastHit found;
    // The first use of self, so a dead body raises only when the direction was usable. A sweep
    // that meets nothing returns false with the collider still null.
    if (!Self(self).SweepTest(unit, distance, found))
      return false;
    *hit = ToScriptHit(found);
    return true;
  }

  // The variant of SweepTest that reports all hits the body returns, with the same treatment of
  // the direction.
  MonoArray* SweepTestAll(MonoObject* self, const Vector3f* direction, float distance)
  {
    float length = Magnitude(*direction);
    // Hands back a converted empty list instead of null, so a script can loop over the result
    // without a special case.
    if (length <= 1e-5f)
      return RaycastHitsToScriptArray(std::vector<RaycastHit>());
    Vector3f unit = *direction / length;
    std::vector<RaycastHit> hits = Self(self).SweepTestAll(unit, distance);
    // The hits are converted in the order the body returned them; no sorting takes place here.
    return RaycastHitsToScriptArray(hits);
  }
}

// The prefixes follow a pattern: INTERNAL_get_ and INTERNAL_set_ for vectors and rotations passed
// by address, plain get_ and set_ for scalars, INTERNAL_CALL_ for methods. A new entry has to
// match its managed declaration exactly.
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_get_velocity", &GetVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_set_velocity", &SetVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_get_angularVelocity", &GetAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_set_angularVelocity", &SetAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_drag", &GetDrag);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_drag", &SetDrag);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_angularDrag", &GetAngularDrag);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_angularDrag", &SetAngularDrag);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_mass", &GetMass);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_mass", &SetMass);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_SetDensity", &SetDensity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_useGravity", &GetUseGravity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_useGravity", &SetUseGravity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_isKinematic", &GetIsKinematic);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_isKinematic", &SetIsKinematic);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_freezeRotation", &GetFreezeRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_freezeRotation", &SetFreezeRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_constraints", &GetConstraints);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_constraints", &SetConstraints);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_collisionDetectionMode", &GetCollisionDetectionMode);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_collisionDetectionMode", &SetCollisionDetectionMode);
// The force and torque entries share one signature, so a function paired with the wrong string
// would not be caught by the compiler.
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_AddForce", &AddForce);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce", &AddRelativeForce);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_AddTorque", &AddTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque", &AddRelativeTorque);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition", &AddForceAtPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce", &AddExplosionForce);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_ClosestPointOnBounds", &ClosestPointOnBounds);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_GetRelativePointVelocity", &GetRelativePointVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_GetPointVelocity", &GetPointVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_get_centerOfMass", &GetCenterOfMass);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_set_centerOfMass", &SetCenterOfMass);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_get_worldCenterOfMass", &GetWorldCenterOfMass);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_get_inertiaTensorRotation", &GetInertiaTensorRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_set_inertiaTensorRotation", &SetInertiaTensorRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_get_inertiaTensor", &GetInertiaTensor);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_set_inertiaTensor", &SetInertiaTensor);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_detectCollisions", &GetDetectCollisions);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_detectCollisions", &SetDetectCollisions);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_useConeFriction", &GetUseConeFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_useConeFriction", &SetUseConeFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_get_position", &GetPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_set_position", &SetPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_get_rotation", &GetRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_set_rotation", &SetRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_MovePosition", &MovePosition);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_MoveRotation", &MoveRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_interpolation", &GetInterpolation);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_interpolation", &SetInterpolation);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_Sleep", &Sleep);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_IsSleeping", &IsSleeping);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_WakeUp", &WakeUp);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_solverIterationCount", &GetSolverIterationCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_solverIterationCount", &SetSolverIterationCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_sleepVelocity", &GetSleepVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_sleepVelocity", &SetSleepVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_sleepAngularVelocity", &GetSleepAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_sleepAngularVelocity", &SetSleepAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::get_maxAngularVelocity", &GetMaxAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::set_maxAngularVelocity", &SetMaxAngularVelocity);
// The hit is filled through an address, so ScriptRaycastHit must have the same layout as the
// managed structure.
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_SweepTest", &SweepTest);
REGISTER_INTERNAL_CALL("ZentuEngine.Rigidbody::INTERNAL_CALL_SweepTestAll", &SweepTestAll);

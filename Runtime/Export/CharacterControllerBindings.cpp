// Script access to character controllers (ZentuEngine.CharacterController).
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // All the bindings below resolve their controller here before doing anything else, so an invalid
  // object raises and neither moves nor changes a setting. The resolve call must not return null,
  // because its result is dereferenced directly.
  CharacterController& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<CharacterController>(self); }

  // The two movement calls read their vector by address and differ in their result: SimpleMove
  // answers with a bool, Move with an int. The managed declarations must keep that difference, as
  // the native value is returned without conversion.
  bool SimpleMove(MonoObject* self, const Vector3f* speed) { return Self(self).SimpleMove(*speed); }
  int Move(MonoObject* self, const Vector3f* motion) { return Self(self).Move(*motion); }
  // The grounded state, the velocity and the collision flags have getters only. A script can read
  // them but has no binding here to write them.
  bool GetIsGrounded(MonoObject* self) { return Self(self).GetIsGrounded(); }
  void GetVelocity(MonoObject* self, Vector3f* out) { *out = Self(self).GetVelocity(); }
  int GetCollisionFlags(MonoObject* self) { return Self(self).GetCollisionFlags(); }
  float GetRadius(MonoObject* self) { return Self(self).GetRadius(); }
  void SetRadius(MonoObject* self, float v) { Self(self).SetRadius(v); }
  float GetHeight(MonoObject* self) { return Self(self).GetHeight(); }
  void SetHeight(MonoObject* self, float v) { Self(self).SetHeight(v); }
  // Fills the caller's vector with a copy. To move the centre along one axis, a script reads the
  // vector, changes that component and passes the whole vector to SetCenter.
  void GetCenter(MonoObject* self, Vector3f* out) { *out = Self(self).GetCenter(); }
  void SetCenter(MonoObject* self, const Vector3f* v) { Self(self).SetCenter(*v); }
  float GetSlopeLimit(MonoObject* self) { return Self(self).GetSlopeLimit(); }
  void SetSlopeLimit(MonoObject* self, float v) { Self(self).SetSlopeLimit(v); }
  float GetStepOffset(MonoObject* self) { return Self(self).GetStepOffset(); }
  void SetStepOffset(MonoObject* self, float v) { Self(self).SetStepOffset(v); }
  bool GetDetectCollisions(MonoObject* self) { return Self(self).GetDetectCollisions(); }
  void SetDetectCollisions(MonoObject* self, bool v) { Self(self).SetDetectCollisions(v); }
}

// Calls and properties with a vector use the INTERNAL_ names because the vector crosses by
// address. Those with only scalars, such as get_radius, keep the plain accessor name.
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::INTERNAL_CALL_SimpleMove", &SimpleMove);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::INTERNAL_CALL_Move", &Move);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::get_isGrounded", &GetIsGrounded);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::INTERNAL_get_velocity", &GetVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::get_collisionFlags", &GetCollisionFlags);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::get_radius", &GetRadius);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::set_radius", &SetRadius);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::get_height", &GetHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::set_height", &SetHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::INTERNAL_get_center", &GetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::INTERNAL_set_center", &SetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::get_slopeLimit", &GetSlopeLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::set_slopeLimit", &SetSlopeLimit);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::get_stepOffset", &GetStepOffset);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::set_stepOffset", &SetStepOffset);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::get_detectCollisions", &GetDetectCollisions);
REGISTER_INTERNAL_CALL("ZentuEngine.CharacterController::set_detectCollisions", &SetDetectCollisions);

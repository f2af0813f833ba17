// Script access to interactive cloth (ZentuEngine.InteractiveCloth).
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Gives scripts access to an InteractiveCloth. Each call resolves the managed object through
  // Self, which raises if the cloth is null or destroyed, and then forwards to the native method.
  // Numbers pass straight through, vectors come by address, and the mesh and colliders are
  // translated between managed and native objects on the way. No state is kept here, so the native
  // cloth alone decides how values are limited and when they take effect.
  InteractiveCloth& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<InteractiveCloth>(self); }

  // Returns the script object of the native mesh, creating it if there is none yet. The setter
  // works differently: it passes an instance ID and does not resolve the mesh.
  MonoObject* GetMesh(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetMesh()); }
  // The instance ID the managed Mesh holds (0 for null).
  void SetMesh(MonoObject* self, MonoObject* mesh) { Self(self).SetMesh(mesh != nullptr ? GetWrapperInstanceID(mesh) : 0); }
  float GetFriction(MonoObject* self) { return Self(self).GetFriction(); }
  // This setter and the other float setters below do no clamping or checking of their own, so
  // negative or extreme values reach the cloth as given.
  void SetFriction(MonoObject* self, float v) { Self(self).SetFriction(v); }
  float GetDensity(MonoObject* self) { return Self(self).GetDensity(); }
  void SetDensity(MonoObject* self, float v) { Self(self).SetDensity(v); }
  float GetPressure(MonoObject* self) { return Self(self).GetPressure(); }
  void SetPressure(MonoObject* self, float v) { Self(self).SetPressure(v); }
  float GetCollisionResponse(MonoObject* self) { return Self(self).GetCollisionResponse(); }
  void SetCollisionResponse(MonoObject* self, float v) { Self(self).SetCollisionResponse(v); }
  float GetTearFactor(MonoObject* self) { return Self(self).GetTearFactor(); }
  void SetTearFactor(MonoObject* self, float v) { Self(self).SetTearFactor(v); }
  float GetAttachmentTearFactor(MonoObject* self) { return Self(self).GetAttachmentTearFactor(); }
  void SetAttachmentTearFactor(MonoObject* self, float v) { Self(self).SetAttachmentTearFactor(v); }
  float GetAttachmentResponse(MonoObject* self) { return Self(self).GetAttachmentResponse(); }
  void SetAttachmentResponse(MonoObject* self, float v) { Self(self).SetAttachmentResponse(v); }
  // Read-only for scripts: no setter is registered for the torn state.
  bool GetIsTeared(MonoObject* self) { return Self(self).GetIsTeared(); }
  // The force mode arrives as a plain int and is forwarded unchecked, as is the radius.
  void AddForceAtPosition(MonoObject* self, const Vector3f* force, const Vector3f* position, float radius, int mode)
  {
    Self(self).AddForceAtPosition(*force, *position, radius, mode);
  }
  void AttachToCollider(MonoObject* self, MonoObject* collider, bool tearable, bool twoWayInteraction)
  {
    // Resolved in a statement of its own so that a missing cloth raises before the collider is
    // looked up. Within a single call expression that order would depend on the language version.
    InteractiveCloth& cloth = Self(self);
    // The collider is resolved without raising, so a null or destroyed one reaches the cloth as a
    // null pointer.
    cloth.AttachToCollider(ResolveScriptObject<Collider>(collider), tearable, twoWayInteraction);
  }
  void DetachFromCollider(MonoObject* self, MonoObject* collider)
  {
    // Keeps the order used in AttachToCollider: the cloth first, then the collider, which may
    // again be null.
    InteractiveCloth& cloth = Self(self);
    cloth.DetachFromCollider(ResolveScriptObject<Collider>(collider));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::get_mesh", &GetMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::set_mesh", &SetMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::get_friction", &GetFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::set_friction", &SetFriction);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::get_density", &GetDensity);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::set_density", &SetDensity);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::get_pressure", &GetPressure);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::set_pressure", &SetPressure);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::get_collisionResponse", &GetCollisionResponse);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::set_collisionResponse", &SetCollisionResponse);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::get_tearFactor", &GetTearFactor);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::set_tearFactor", &SetTearFactor);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::get_attachmentTearFactor", &GetAttachmentTearFactor);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::set_attachmentTearFactor", &SetAttachmentTearFactor);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::get_attachmentResponse", &GetAttachmentResponse);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::set_attachmentResponse", &SetAttachmentResponse);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::get_isTeared", &GetIsTeared);
// Registered under an INTERNAL_CALL_ name, unlike the two collider calls, which take no vectors by
// address.
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::INTERNAL_CALL_AddForceAtPosition", &AddForceAtPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::AttachToCollider", &AttachToCollider);
REGISTER_INTERNAL_CALL("ZentuEngine.InteractiveCloth::DetachFromCollider", &DetachFromCollider);

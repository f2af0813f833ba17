// Script access to colliders (ZentuEngine.Collider): enabled state, trigger flag,
// materials (the collider's own " (Instance)" copy or the shared one), bounds and the
// collider's own ray test.
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsScripting.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Each call resolves its managed collider through here and then forwards to the native object,
  // so nothing native is cached between calls. The result is dereferenced untested, which relies
  // on the resolver raising for an object it cannot resolve.
  Collider& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Collider>(self); }

  bool GetEnabled(MonoObject* self) { return Self(self).GetEnabled(); }
  void SetEnabled(MonoObject* self, bool v) { Self(self).SetEnabled(v); }
  MonoObject* GetAttachedRigidbody(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetAttachedRigidbody()); }
  bool GetIsTrigger(MonoObject* self) { return Self(self).GetIsTrigger(); }
  void SetIsTrigger(MonoObject* self, bool v) { Self(self).SetIsTrigger(v); }
  MonoObject* GetMaterial(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetMaterial()); }
  MonoObject* GetSharedMaterial(MonoObject* self)
  {
    // Instance ID 0 means no material is assigned; that case skips the pointer lookup and hands
    // null to the wrapper helper.
    PPtr<PhysicMaterial> material = Self(self).GetSharedMaterial();
    return GetOrCreateScriptWrapper(material.GetInstanceID() != 0 ? material.Get() : nullptr);
  }
  void SetSharedMaterial(MonoObject* self, MonoObject* material)
  {
    // The collider is resolved first, so a bad self raises before the material argument is looked
    // at.
    Collider& collider = Self(self);
    collider.SetSharedMaterial(PPtr<PhysicMaterial>(ResolveScriptObject<PhysicMaterial>(material)));
  }
  Vector3f ClosestPointOnBounds(MonoObject* self, const Vector3f* p)
  {
    Vector3f closest;
    // The engine call also reports a distance, which is dropped here; the script receives only the
    // point.
    float distance = 0;
    Self(self).ClosestPointOnBounds(*p, closest, distance);
    return closest;
  }
  void GetBounds(MonoObject* self, AABB* out) { *out = Self(self).GetBounds(); }
  bool RaycastCall(MonoObject* self, const Ray* ray, ScriptRaycastHit* hit, float distance)
  {
    // Cleared before self is resolved, so a miss leaves a null collider while the other fields
    // keep the caller's values.
    hit->collider = nullptr;
    Collider& collider = Self(self);
    RaycastHit found;
    if (!collider.Raycast(*ray, distance, found))
      return false;
    *hit = ToScriptHit(found);
    // Must follow the conversion, which overwrites the whole struct. Only this collider was
    // tested, so the hit can only belong to self.
    hit->collider = self;
    return true;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Collider::get_enabled", &GetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::set_enabled", &SetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::get_attachedRigidbody", &GetAttachedRigidbody);
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::get_isTrigger", &GetIsTrigger);
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::set_isTrigger", &SetIsTrigger);
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::get_material", &GetMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::get_sharedMaterial", &GetSharedMaterial);
// Both material setters share one function, so writing material makes no copy here, although the
// two getters differ.
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::set_material", &SetSharedMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::set_sharedMaterial", &SetSharedMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds", &ClosestPointOnBounds);
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::INTERNAL_get_bounds", &GetBounds);
REGISTER_INTERNAL_CALL("ZentuEngine.Collider::INTERNAL_CALL_Internal_Raycast", &RaycastCall);

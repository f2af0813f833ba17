// Script access to mesh colliders (ZentuEngine.MeshCollider).
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Lets scripts read and write a mesh collider's properties by finding the native collider behind
  // the wrapper and forwarding the call. Self dereferences the lookup result with no check of its
  // own, so the lookup has to raise when there is no collider. Flags pass straight through, while
  // the mesh crosses as a script object and is turned to or from an instance ID.
  MeshCollider& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<MeshCollider>(self); }

  bool GetConvex(MonoObject* self) { return Self(self).GetConvex(); }
  void SetConvex(MonoObject* self, bool v) { Self(self).SetConvex(v); }
  bool GetSmoothSphereCollisions(MonoObject* self) { return Self(self).GetSmoothSphereCollisions(); }
  void SetSmoothSphereCollisions(MonoObject* self, bool v) { Self(self).SetSmoothSphereCollisions(v); }
  MonoObject* GetSharedMesh(MonoObject* self)
  {
    PPtr<Mesh> mesh = Self(self).GetSharedMesh();
    // Instance ID 0 means no mesh is set, so Get is skipped and the wrapper call receives null.
    return GetOrCreateScriptWrapper(mesh.GetInstanceID() != 0 ? static_cast<Object*>(mesh.Get()) : nullptr);
  }
  // The argument's instance ID as it stands: the collider resolves it itself.
  void SetSharedMesh(MonoObject* self, MonoObject* mesh)
  {
    // A statement of its own, so an unusable self raises before the mesh argument is looked at.
    MeshCollider& collider = Self(self);
    collider.SetSharedMesh(PPtr<Mesh>::FromInstanceID(GetWrapperInstanceID(mesh)));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.MeshCollider::get_convex", &GetConvex);
REGISTER_INTERNAL_CALL("ZentuEngine.MeshCollider::set_convex", &SetConvex);
REGISTER_INTERNAL_CALL("ZentuEngine.MeshCollider::get_smoothSphereCollisions", &GetSmoothSphereCollisions);
REGISTER_INTERNAL_CALL("ZentuEngine.MeshCollider::set_smoothSphereCollisions", &SetSmoothSphereCollisions);
REGISTER_INTERNAL_CALL("ZentuEngine.MeshCollider::get_sharedMesh", &GetSharedMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.MeshCollider::set_sharedMesh", &SetSharedMesh);

// Script access to mesh filters (ZentuEngine.MeshFilter): the shared mesh, and the
// filter's own copy that a script may edit without touching the asset.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  MeshFilter& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<MeshFilter>(self); }

  MonoObject* GetMesh(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetOwnedMesh()); }
  void SetMesh(MonoObject* self, MonoObject* mesh)
  {
    Mesh* native = ResolveScriptObject<Mesh>(mesh);
    Self(self).SetSharedMesh(PPtr<Mesh>(native));
  }
  MonoObject* GetSharedMesh(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(dynamic_instanceID_cast<Mesh>(Self(self).GetSharedMesh().GetInstanceID()));
  }
  // The wrapper's ID as it stands, resolved only when the mesh is drawn.
  void SetSharedMesh(MonoObject* self, MonoObject* mesh)
  {
    MeshFilter& filter = Self(self);
    filter.SetSharedMesh(PPtr<Mesh>::FromInstanceID(GetWrapperInstanceID(mesh)));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.MeshFilter::get_mesh", &GetMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.MeshFilter::set_mesh", &SetMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.MeshFilter::get_sharedMesh", &GetSharedMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.MeshFilter::set_sharedMesh", &SetSharedMesh);

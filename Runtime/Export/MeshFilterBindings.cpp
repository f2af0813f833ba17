// Script access to MeshFilter (ZentuEngine.MeshFilter): the shared mesh and the
// filter's own copy.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Gives scripts a mesh filter's meshes, with Self finding the native filter again on each call.
  // The two getters differ in which mesh they wrap, but both script setters lead to SetSharedMesh.
  MeshFilter& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<MeshFilter>(self); }

  MonoObject* GetMesh(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetOwnedMesh()); }
  MonoObject* GetSharedMesh(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetSharedMesh().Get()); }
  void SetSharedMesh(MonoObject* self, MonoObject* mesh)
  {
    MeshFilter& filter = Self(self);
    // This lookup is the variant without OrRaise, unlike the one in Self, so a null mesh is handed
    // on as the new value.
    filter.SetSharedMesh(PPtr<Mesh>(ResolveScriptObject<Mesh>(mesh)));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.MeshFilter::get_mesh", &GetMesh);
// Assigning mesh therefore does the same as assigning sharedMesh.
REGISTER_INTERNAL_CALL("ZentuEngine.MeshFilter::set_mesh", &SetSharedMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.MeshFilter::get_sharedMesh", &GetSharedMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.MeshFilter::set_sharedMesh", &SetSharedMesh);

// Script access to SkinnedMeshRenderer (ZentuEngine.SkinnedMeshRenderer): bones,
// quality, mesh, the off-screen update and the local bounds.
#include <vector>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Raises for a missing renderer; in the setters this happens before the other argument is looked
  // at.
  SkinnedMeshRenderer& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<SkinnedMeshRenderer>(self); }

  // Bones that no longer exist read as null.
  MonoArray* GetBones(MonoObject* self)
  {
    SkinnedMeshRenderer& renderer = Self(self);
    std::vector<Object*, STLAllocator<Object*> > bones;
    // A missing bone is pushed as null, not skipped, so that the others keep their index: with the
    // second of three bones destroyed, scripts get {first, null, third}.
    for (const PPtr<Transform>& bone : renderer.GetBones())
      bones.push_back(bone.Get());
    MonoManager* manager = GetMonoManager();
    // The class of Transform makes the result an array of that type, even when it has no elements
    // or only nulls.
    return CreateScriptWrapperArray(bones, manager != nullptr ? manager->GetMonoClassForClassID(ClassID::Transform) : nullptr);
  }
  // Null elements become instance ID 0.
  void SetBones(MonoObject* self, MonoArray* bones)
  {
    SkinnedMeshRenderer& renderer = Self(self);
    // A null array counts as length 0, so it sets an empty bone list, just as an empty array does.
    const int count = GetMonoArrayLengthOrZero(bones);
    // Starting from zeros gives each element a place of its own: if the second of three does not
    // resolve, the list is {id, 0, id} and the third bone stays at index 2.
    std::vector<int> ids(size_t(count), 0);
    // Null only when count is 0, in which case the loop never reads it.
    MonoObject* const* elements = count > 0 ? GetMonoArrayElements<MonoObject*>(bones) : nullptr;
    for (int i = 0; i < count; ++i)
      if (Transform* t = ResolveScriptObject<Transform>(elements[i]))
        ids[size_t(i)] = t->GetInstanceID();
    // The renderer is handed the whole list at once, after the elements are resolved, so it never
    // sees a half-filled one.
    renderer.SetBones(ids);
  }
  int GetQuality(MonoObject* self) { return Self(self).GetQuality(); }
  void SetQuality(MonoObject* self, int quality) { Self(self).SetQuality(quality); }
  // The stored reference is resolved on each call, and the script gets the mesh's wrapper, made
  // here if there is none yet.
  MonoObject* GetSharedMesh(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetSharedMesh().Get()); }
  void SetSharedMesh(MonoObject* self, MonoObject* mesh)
  {
    SkinnedMeshRenderer& renderer = Self(self);
    // Unlike self, the mesh may be missing: this resolve does not raise, and a null goes on to
    // SetMesh, so assigning null is allowed.
    renderer.SetMesh(ResolveScriptObject<Mesh>(mesh));
  }
  bool GetUpdateWhenOffscreen(MonoObject* self) { return Self(self).GetUpdateWhenOffscreen(); }
  void SetUpdateWhenOffscreen(MonoObject* self, bool value) { Self(self).SetUpdateWhenOffscreen(value); }
  // Bounds cross as a pointer to an AABB in both directions, so the managed struct must have the
  // same layout. The getter copies the box out; changing that copy needs a call to SetLocalBounds
  // to take effect.
  void GetLocalBounds(MonoObject* self, AABB* out) { *out = Self(self).GetLocalAABB(); }
  void SetLocalBounds(MonoObject* self, const AABB* value) { Self(self).SetLocalAABB(*value); }
}

// These names must match the managed declarations letter for letter, including the INTERNAL_
// prefix of the two bounds calls, which take their box by pointer.
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedMeshRenderer::get_bones", &GetBones);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedMeshRenderer::set_bones", &SetBones);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedMeshRenderer::get_quality", &GetQuality);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedMeshRenderer::set_quality", &SetQuality);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedMeshRenderer::get_sharedMesh", &GetSharedMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedMeshRenderer::set_sharedMesh", &SetSharedMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedMeshRenderer::get_updateWhenOffscreen", &GetUpdateWhenOffscreen);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedMeshRenderer::set_updateWhenOffscreen", &SetUpdateWhenOffscreen);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds", &GetLocalBounds);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds", &SetLocalBounds);

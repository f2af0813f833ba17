// Script access to computed paths (ZentuEngine.NavMeshPath): the managed object owns
// one native record from its constructor to DestroyNavMeshPath.
#include <vector>
#include "Runtime/Export/NavMeshPathSupport.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Creates, frees and reads the native path record behind a managed NavMeshPath. Construct gives
  // the object a fresh record and Destroy releases it, while GetStatus and CalculateCorners go
  // through NativePathOrRaise, so using a destroyed path raises instead of touching freed memory.
  // Corners are computed anew on each call and returned as a managed array.
  void Construct(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    ScriptNavMeshPathFields& fields = NavMeshPathFields(self);
    // A new managed object starts with zeroed fields, so this frees nothing the first time; a
    // repeated constructor call releases the earlier record here.
    delete fields.native;
    fields.native = new NavMeshPath();
    fields.corners = nullptr;
  }
  void Destroy(MonoObject* self)
  {
    if (self == nullptr)
      return;
    // Cleared, so a second call (or a call after the finalizer) frees nothing twice.
    ScriptNavMeshPathFields& fields = NavMeshPathFields(self);
    delete fields.native;
    fields.native = nullptr;
  }
  int GetStatus(MonoObject* self) { return NativePathOrRaise(self).status; }
  MonoArray* CalculateCorners(MonoObject* self)
  {
    const NavMeshPath& path = NativePathOrRaise(self);
    MonoClass* vector3 = GetCommonScriptingClasses().vector3;
    NavMesh* navMesh = GetSceneNavMesh();
    int count = 0;
    std::vector<Vector3f> corners;
    if (navMesh != nullptr && path.polygonCount > 0 && path.polygonCount <= kNavMeshPathMaxPolygons)
    {
      // The buffer has two slots more than the path has polygons: 3 polygons give room for 5
      // corners, and the same figure is passed as the limit.
      corners.resize(size_t(path.polygonCount + 2));
      count = navMesh->CalculatePathCorners(path, corners.data(), path.polygonCount + 2);
    }
    // With no mesh or an unusable polygon count, count is still 0 and the script gets an empty
    // array, not null.
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), vector3, std::uintptr_t(count));
    if (count > 0)
      std::copy(corners.begin(), corners.begin() + count, GetMonoArrayElements<Vector3f>(array));
    return array;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.NavMeshPath::.ctor", &Construct);
REGISTER_INTERNAL_CALL("ZentuEngine.NavMeshPath::DestroyNavMeshPath", &Destroy);
REGISTER_INTERNAL_CALL("ZentuEngine.NavMeshPath::get_status", &GetStatus);
REGISTER_INTERNAL_CALL("ZentuEngine.NavMeshPath::CalculateCornersInternal", &CalculateCorners);

#pragma once
// The managed NavMeshPath's fields (its native record, then the corner cache) and
// the lookup every binding taking a path shares.
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/NavMesh/NavMesh.h"

struct ScriptNavMeshPathFields
{
  NavMeshPath* native;
  MonoObject* corners;
};

inline ScriptNavMeshPathFields& NavMeshPathFields(MonoObject* path)
{
  return *static_cast<ScriptNavMeshPathFields*>(BoxedValueAddress(path));
}

// A null path, or one whose record is gone, raises NullReferenceException "(null)".
inline NavMeshPath& NativePathOrRaise(MonoObject* path)
{
  NavMeshPath* native = path != nullptr ? NavMeshPathFields(path).native : nullptr;
  if (native == nullptr)
    RaiseNullReferenceExceptionFormat("%s", "(null)");
  return *native;
}

// For a binding that rewrites the path: the managed corner cache goes with the old one.
inline NavMeshPath& WritablePathOrRaise(MonoObject* path)
{
  NavMeshPath& native = NativePathOrRaise(path);
  NavMeshPathFields(path).corners = nullptr;
  return native;
}

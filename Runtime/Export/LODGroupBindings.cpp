// Script access to LOD groups (ZentuEngine.LODGroup): the reference point, the size and
// the level count; setters refresh the group's registration with the LOD manager.
#include "Runtime/Camera/Culling/LODGroup.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  LODGroup& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<LODGroup>(self); }

  void GetLocalReferencePoint(MonoObject* self, Vector3f* out) { *out = Self(self).GetLocalReferencePoint(); }
  void SetLocalReferencePoint(MonoObject* self, const Vector3f* value) { Self(self).SetLocalReferencePoint(*value); }
  float GetSize(MonoObject* self) { return Self(self).GetSize(); }
  void SetSize(MonoObject* self, float value) { Self(self).SetSize(value); }
  int GetLODCount(MonoObject* self) { return Self(self).GetLODCount(); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.LODGroup::INTERNAL_get_localReferencePoint", &GetLocalReferencePoint);
REGISTER_INTERNAL_CALL("ZentuEngine.LODGroup::INTERNAL_set_localReferencePoint", &SetLocalReferencePoint);
REGISTER_INTERNAL_CALL("ZentuEngine.LODGroup::get_size", &GetSize);
REGISTER_INTERNAL_CALL("ZentuEngine.LODGroup::set_size", &SetSize);
REGISTER_INTERNAL_CALL("ZentuEngine.LODGroup::get_lodCount", &GetLODCount);

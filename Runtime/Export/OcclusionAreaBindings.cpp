// Script access to occlusion areas (ZentuEngine.OcclusionArea): the box's centre and size.
#include "Runtime/Camera/OcclusionData/OcclusionPortal.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Each accessor resolves the managed wrapper to its native OcclusionArea through Self and
  // forwards to it, so a wrapper that cannot be resolved raises a managed exception before
  // anything is read or written; vectors cross by pointer, the getters filling the caller's
  // Vector3f and the setters reading from it.
  OcclusionArea& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<OcclusionArea>(self); }

  void GetCenter(MonoObject* self, Vector3f* out) { *out = Self(self).GetCenter(); }
  void SetCenter(MonoObject* self, const Vector3f* value) { Self(self).SetCenter(*value); }
  void GetSize(MonoObject* self, Vector3f* out) { *out = Self(self).GetSize(); }
  void SetSize(MonoObject* self, const Vector3f* value) { Self(self).SetSize(*value); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.OcclusionArea::INTERNAL_get_center", &GetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.OcclusionArea::INTERNAL_set_center", &SetCenter);
REGISTER_INTERNAL_CALL("ZentuEngine.OcclusionArea::INTERNAL_get_size", &GetSize);
REGISTER_INTERNAL_CALL("ZentuEngine.OcclusionArea::INTERNAL_set_size", &SetSize);

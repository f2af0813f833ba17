// Script access to occlusion portals (ZentuEngine.OcclusionPortal): opening and
// closing, which a bound portal's bit in the culling scene follows.
#include "Runtime/Camera/OcclusionData/OcclusionPortal.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  OcclusionPortal& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<OcclusionPortal>(self); }

  bool GetOpen(MonoObject* self) { return Self(self).GetOpen(); }
  void SetOpen(MonoObject* self, bool open) { Self(self).SetOpen(open); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.OcclusionPortal::get_open", &GetOpen);
REGISTER_INTERNAL_CALL("ZentuEngine.OcclusionPortal::set_open", &SetOpen);

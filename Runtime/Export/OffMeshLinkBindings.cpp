// Script access to off-mesh links (ZentuEngine.OffMeshLink): activated, occupied and
// the cost override.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/NavMesh/OffMeshLink.h"

namespace
{
  // Each accessor turns the managed wrapper into its native OffMeshLink through Self, which raises
  // a managed exception when that fails, and then forwards a single value to or from the link's
  // own getter or setter; nothing is cached between calls.
  OffMeshLink& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<OffMeshLink>(self); }

  bool GetActivated(MonoObject* self) { return Self(self).GetActivated(); }
  void SetActivated(MonoObject* self, bool v) { Self(self).SetActivated(v); }
  // Occupied has no setter registered, so scripts can read this state but not change it.
  bool GetOccupied(MonoObject* self) { return Self(self).GetOccupied(); }
  float GetCostOverride(MonoObject* self) { return Self(self).GetCostOverride(); }
  void SetCostOverride(MonoObject* self, float v) { Self(self).SetCostOverride(v); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.OffMeshLink::get_activated", &GetActivated);
REGISTER_INTERNAL_CALL("ZentuEngine.OffMeshLink::set_activated", &SetActivated);
REGISTER_INTERNAL_CALL("ZentuEngine.OffMeshLink::get_occupied", &GetOccupied);
REGISTER_INTERNAL_CALL("ZentuEngine.OffMeshLink::get_costOverride", &GetCostOverride);
REGISTER_INTERNAL_CALL("ZentuEngine.OffMeshLink::set_costOverride", &SetCostOverride);

// Script access to light probe groups (ZentuEngine.LightProbeGroup): the player keeps
// no positions, so scripts read an empty list and their writes are dropped.
#include "Runtime/Export/GraphicsBindingConversions.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  MonoArray* GetProbePositions(MonoObject* self)
  {
    ResolveScriptObjectOrRaise<LightProbeGroup>(self);
    return CreateMonoVector3Array(nullptr, 0, GetCommonScriptingClasses().vector3);
  }
  void SetProbePositions(MonoObject*, MonoArray*) {}
}

REGISTER_INTERNAL_CALL("ZentuEngine.LightProbeGroup::get_probePositions", &GetProbePositions);
REGISTER_INTERNAL_CALL("ZentuEngine.LightProbeGroup::set_probePositions", &SetProbePositions);

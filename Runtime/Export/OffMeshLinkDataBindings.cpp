// Script access to the link an agent stands on (ZentuEngine.OffMeshLinkData): its
// owning component from the owner's instance ID.
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/NavMesh/OffMeshLink.h"

namespace
{
  MonoObject* GetOffMeshLink(int instanceID)
  {
    OffMeshLink* link = dynamic_instanceID_cast<OffMeshLink>(instanceID);
    return link != nullptr ? GetOrCreateScriptWrapper(link) : nullptr;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.OffMeshLinkData::GetOffMeshLinkInternal", &GetOffMeshLink);

// Script access to view ids (ZentuEngine.NetworkViewID): owner, mine, text.
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
  bool IsMine(const NetworkViewID* id)
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->WasViewIDAllocatedByMe(*id);
  }
  void GetOwner(const NetworkViewID* id, int* player)
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    *player = manager != nullptr ? manager->FindViewIDOwner(*id) : -1;
  }
  MonoString* GetString(const NetworkViewID* id) { return CreateMonoStringFromEngineString(id->ToString()); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine", &IsMine);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner", &GetOwner);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString", &GetString);

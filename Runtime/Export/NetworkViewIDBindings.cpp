// Script access to view ids (ZentuEngine.NetworkViewID): the unassigned id, owner, mine,
// text and equality.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
  // Passes view ids between script and engine by address. Ownership questions go to the network
  // manager, while text and equality need only the id itself.
  void GetUnassigned(NetworkViewID* value) { *value = NetworkViewID::Unassigned(); }
  bool IsMine(const NetworkViewID* id)
  {
    // Without a manager the test stops at the null check, so no id counts as mine.
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->WasViewIDAllocatedByMe(*id);
  }
  // The owner is written on both paths, with -1 when there is no manager.
  void GetOwner(const NetworkViewID* id, int* player)
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    *player = manager != nullptr ? manager->FindViewIDOwner(*id) : -1;
  }
  MonoString* GetString(const NetworkViewID* id) { return CreateMonoStringFromEngineString(id->ToString()); }
  // Compares the ids' values, not the addresses, so two separate copies of one id are equal.
  bool Compare(const NetworkViewID* lhs, const NetworkViewID* rhs) { return *lhs == *rhs; }
}

REGISTER_INTERNAL_CALL("ZentuEngine.NetworkViewID::INTERNAL_get_unassigned", &GetUnassigned);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine", &IsMine);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner", &GetOwner);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString", &GetString);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare", &Compare);

// The script struct NetworkPlayer: a player's addresses, ports and GUID, and this
// machine's own (its player index is registered with Network's).
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"

namespace
{
  // Answers address, port and GUID queries by asking the network manager, looked up afresh where
  // it is needed. Functions that take a player number pass it on unchecked, and the others
  // describe the local machine. Each manager query has its own fallback, so a script gets a value
  // even when networking is absent.
  MonoString* GetIPAddressCall(int player)
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    return CreateMonoStringFromEngineString(manager != nullptr ? manager->GetPlayerIPAddress(player) : EngineString());
  }
  // The fallback of 0 is shared by the external and local port getters.
  int GetPortCall(int player)
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerPort(player) : 0;
  }
  MonoString* GetExternalIPCall()
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    // Without a manager the script gets this fixed word, whereas a player's address falls back to
    // an empty string.
    return CreateMonoStringFromEngineString(manager != nullptr ? manager->GetExternalIP() : EngineString("UNASSIGNED_SYSTEM_ADDRESS"));
  }
  int GetExternalPortCall()
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetExternalPort() : 0;
  }
  // Needs no manager, so it works before networking is started.
  MonoString* GetLocalIPCall()
  {
    // The route towards a public address picks the interface; nothing is sent.
    return CreateMonoStringFromEngineString(GetLocalIP("192.0.2.1"));
  }
  int GetLocalPortCall()
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetLocalPort() : 0;
  }
  MonoString* GetGUIDCall(int player)
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    // GUIDs travel as text. The "0" fallback is itself a number that ConnectToGuidCall can parse,
    // giving GUID 0.
    return CreateMonoStringFromEngineString(manager != nullptr ? manager->GetPlayerGUID(player) : EngineString("0"));
  }
  MonoString* GetLocalGUIDCall()
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    // Uses the same fallback as a player's GUID, so the two texts compare equal when there is no
    // manager.
    return CreateMonoStringFromEngineString(manager != nullptr ? manager->GetLocalGUID() : EngineString("0"));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.NetworkPlayer::Internal_GetIPAddress", &GetIPAddressCall);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkPlayer::Internal_GetPort", &GetPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkPlayer::Internal_GetExternalIP", &GetExternalIPCall);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkPlayer::Internal_GetExternalPort", &GetExternalPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkPlayer::Internal_GetLocalIP", &GetLocalIPCall);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkPlayer::Internal_GetLocalPort", &GetLocalPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkPlayer::Internal_GetGUID", &GetGUIDCall);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkPlayer::Internal_GetLocalGUID", &GetLocalGUIDCall);

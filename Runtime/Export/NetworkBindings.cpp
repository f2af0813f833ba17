// Script access to the network manager (ZentuEngine.Network): the server and the
// connect, the roles, the send rate, Instantiate, Destroy, the RPC buffer and view ids.
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
  NetworkManager* Manager() { return GetNetworkManagerPtr(); }

  int InitializeServer(int connections, int port, bool useNat)
  {
    NetworkManager* manager = Manager();
    return manager != nullptr ? manager->InitializeServer(connections, port, useNat) : -2;
  }
  int ConnectToSingleIP(MonoString* address, int remotePort, int localPort, MonoString* password)
  {
    NetworkManager* manager = Manager();
    if (manager == nullptr)
      return -2;
    const EngineString host = ConvertMonoStringToUTF8(address);
    const EngineString secret = ConvertMonoStringToUTF8(password);
    return manager->Connect(host.c_str(), remotePort, localPort, secret.c_str());
  }
  void Disconnect(int timeout)
  {
    if (NetworkManager* manager = Manager())
      manager->Disconnect(timeout, true);
  }
  bool IsClient() { return Manager() != nullptr && Manager()->IsClient(); }
  bool IsServer() { return Manager() != nullptr && Manager()->IsServer(); }
  float GetSendRate() { return Manager() != nullptr ? Manager()->GetSendRate() : 0.0f; }
  void SetSendRate(float rate)
  {
    if (NetworkManager* manager = Manager())
      manager->SetSendRate(rate);
  }
  int GetPlayer() { return Manager() != nullptr ? Manager()->GetPlayerNumber() : -1; }
  void AllocateViewID(NetworkViewID* out) { *out = Manager() != nullptr ? Manager()->AllocateViewID() : NetworkViewID(); }
  MonoObject* Instantiate(MonoObject* prefab, const Vector3f* position, const Quaternionf* rotation, int group)
  {
    Object* source = ResolveScriptObjectOrRaise<Object>(prefab);
    NetworkManager* manager = Manager();
    return manager != nullptr ? GetOrCreateScriptWrapper(manager->Instantiate(source, *position, *rotation, group)) : nullptr;
  }
  void Destroy(const NetworkViewID* id)
  {
    if (NetworkManager* manager = Manager())
      manager->DestroyViewID(*id);
  }
  void DestroyPlayerObjects(int player)
  {
    if (NetworkManager* manager = Manager())
      manager->DestroyPlayerObjects(player);
  }
  void RemoveRPCs(int player, const NetworkViewID* id, std::uint32_t mask)
  {
    if (NetworkManager* manager = Manager())
      manager->RemoveRPCs(player, *id, mask);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Network::InitializeServer", &InitializeServer);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_ConnectToSingleIP", &ConnectToSingleIP);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Disconnect", &Disconnect);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_isClient", &IsClient);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_isServer", &IsServer);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_sendRate", &GetSendRate);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_sendRate", &SetSendRate);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_GetPlayer", &GetPlayer);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_AllocateViewID", &AllocateViewID);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::INTERNAL_CALL_Instantiate", &Instantiate);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::INTERNAL_CALL_Destroy", &Destroy);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::DestroyPlayerObjects", &DestroyPlayerObjects);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::INTERNAL_CALL_Internal_RemoveRPCs", &RemoveRPCs);

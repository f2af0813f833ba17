// The script class Network: hosting, connecting, the players, groups, time and the
// services' settings, Instantiate, Destroy, the RPC buffer and view ids, on the
// network manager (slot 15). Without a manager reads give the neutral value and
// writes are dropped.
#include <cstdlib>
#include <vector>
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"

namespace
{
  // Forwards script calls to the current network manager through two helpers. WithManager runs a
  // callable on the manager and returns its result, or the given fallback when there is none;
  // OnManager runs one only for its effect. Bindings that take managed strings or arrays convert
  // them to engine types first, then pass a lambda that makes the manager call, and results are
  // turned back into managed objects where needed. The manager is looked up again for each
  // forwarded call, so no pointer to it is kept here. The registrations at the end tie the
  // functions to their managed names.
  template<class T, class F> T WithManager(T fallback, F&& use)
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    // T is deduced from the fallback unless the caller names it, so -2 makes the helper return int
    // and 0.0f makes it return float. The fallback is built before the lookup, even when a manager
    // exists and it goes unused.
    return manager != nullptr ? use(*manager) : fallback;
  }
  // The caller gets no sign that a write was dropped. A setter called before the manager exists
  // has no effect later either, as nothing is queued for replay.
  template<class F> void OnManager(F&& use)
  {
    if (NetworkManager* manager = GetNetworkManagerPtr())
      use(*manager);
  }

  int InitializeServerCall(int connections, int listenPort, bool useNat)
  {
    // The script sees -2 when there is no manager; otherwise the manager's own result is passed on
    // unchanged. The connect and connection test calls use the same fallback.
    return WithManager(-2, [&](NetworkManager& m) { return m.InitializeServer(connections, listenPort, useNat); });
  }
  // Makes the same manager call with useNat fixed to false: a script passing 32 and 25000 ends in
  // InitializeServer(32, 25000, false).
  int InitializeServerDeprecatedCall(int connections, int listenPort)
  {
    return WithManager(-2, [&](NetworkManager& m) { return m.InitializeServer(connections, listenPort, false); });
  }
  MonoString* GetIncomingPasswordCall()
  {
    return CreateMonoStringFromEngineString(WithManager(EngineString(), [](NetworkManager& m) { return m.GetIncomingPassword(); }));
  }
  void SetIncomingPasswordCall(MonoString* password)
  {
    // A null managed string converts to empty text, so passing null sets an empty password rather
    // than raising.
    EngineString text = MonoStringToEngineString(password);
    OnManager([&](NetworkManager& m) { m.SetIncomingPassword(text); });
  }
  int GetLogLevelCall() { return WithManager(0, [](NetworkManager& m) { return m.GetDebugLevel(); }); }
  void SetLogLevelCall(int level) { OnManager([&](NetworkManager& m) { m.SetDebugLevel(level); }); }
  void InitializeSecurityCall() { OnManager([](NetworkManager& m) { m.InitializeSecurity(); }); }

  int ConnectToSingleIPCall(MonoString* address, int remotePort, int localPort, MonoString* password)
  {
    EngineString host = MonoStringToEngineString(address);
    EngineString secret = MonoStringToEngineString(password);
    // Both c_str pointers belong to locals of this function and die when it returns, so Connect
    // has to copy whatever it wants to keep.
    return WithManager(-2, [&](NetworkManager& m) { return m.Connect(host.c_str(), remotePort, localPort, secret.c_str()); });
  }
  int ConnectToGuidCall(MonoString* guidText, MonoString* password)
  {
    EngineString text = MonoStringToEngineString(guidText);
    EngineString secret = MonoStringToEngineString(password);
    // A text that is not a decimal number names GUID 0.
    char* end = nullptr;
    TransportGUID guid;
    // Parsing stops at the first character that is not a digit, so "42" and "42x" both give 42. A
    // number too large for the type gives the type's maximum value.
    guid.g = std::strtoull(text.c_str(), &end, 10);
    // If end has not moved, no digits were read, as with "abc".
    if (end == text.c_str())
      guid.g = 0;
    // The middle argument is fixed at 0, since this entry point receives no port from the script.
    return WithManager(-2, [&](NetworkManager& m) { return m.ConnectToGuid(guid, 0, secret.c_str()); });
  }
  int ConnectToIPsCall(MonoArray* addresses, int remotePort, int localPort, MonoString* password)
  {
    std::vector<EngineString> list;
    // A null array counts as length zero. The loop is then skipped and the manager receives an
    // empty list, so the outcome for no addresses is decided in ConnectToAddresses.
    const int count = GetMonoArrayLengthOrZero(addresses);
    // The list keeps the script's order, and duplicates are passed on as they are.
    for (int i = 0; i < count; ++i)
      list.push_back(MonoStringToEngineString(GetMonoArrayElements<MonoString*>(addresses)[i]));
    EngineString secret = MonoStringToEngineString(password);
    return WithManager(-2, [&](NetworkManager& m) { return m.ConnectToAddresses(list, remotePort, localPort, secret.c_str()); });
  }
  // The script chooses only the timeout; the second argument is fixed to true.
  void DisconnectCall(int timeout) { OnManager([&](NetworkManager& m) { m.Disconnect(timeout, true); }); }
  void CloseConnectionCall(int player, bool notify) { OnManager([&](NetworkManager& m) { m.CloseConnection(player, notify); }); }

  // Builds a managed NetworkPlayer array from the manager's player numbers. Null comes back only
  // when the element class or the array cannot be obtained; a missing network manager gives an
  // empty array instead.
  MonoArray* GetConnectionsCall()
  {
    MonoManager* mono = GetMonoManagerPtr();
    // The element class is needed to create the array, so this is settled first and the network
    // manager is not asked for players when the class is missing.
    MonoClass* klass = mono != nullptr ? mono->GetEngineMonoClass("NetworkPlayer") : nullptr;
    if (klass == nullptr)
      return nullptr;
    // Array length, loop bound and values are taken from this one local vector, so they agree with
    // each other whatever the manager does afterwards.
    const std::vector<int> players = WithManager(std::vector<int>(), [](NetworkManager& m) { return m.GetPlayerNumbers(); });
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, players.size());
    if (array == nullptr)
      return nullptr;
    // Elements are written as plain ints, which relies on the managed NetworkPlayer struct holding
    // exactly one int. For players 1 and 3 the array has two elements, and element 1 receives 3.
    // Adding a field to the managed struct would change the element size and put these writes in
    // the wrong places.
    for (std::size_t i = 0; i < players.size(); ++i)
      GetMonoArrayElements<int>(array)[i] = players[i];
    return array;
  }
  int GetPlayerCall() { return WithManager(-1, [](NetworkManager& m) { return m.GetPlayerNumber(); }); }
  int GetPingCall(int player) { return WithManager(-1, [&](NetworkManager& m) { return m.GetPlayerPing(player); }); }
  bool GetIsClientCall() { return WithManager(false, [](NetworkManager& m) { return m.IsClient(); }); }
  bool GetIsServerCall() { return WithManager(false, [](NetworkManager& m) { return m.IsServer(); }); }
  int GetPeerTypeCall() { return WithManager(0, [](NetworkManager& m) { return m.GetPeerType(); }); }
  void SetLevelPrefixCall(int prefix) { OnManager([&](NetworkManager& m) { m.SetLevelPrefix(prefix); }); }
  float GetSendRateCall() { return WithManager(0.0f, [](NetworkManager& m) { return m.GetSendRate(); }); }
  void SetSendRateCall(float rate) { OnManager([&](NetworkManager& m) { m.SetSendRate(rate); }); }
  bool GetIsMessageQueueRunningCall() { return WithManager(false, [](NetworkManager& m) { return m.GetMessageQueueRunning(); }); }
  void SetIsMessageQueueRunningCall(bool running) { OnManager([&](NetworkManager& m) { m.SetMessageQueueRunning(running); }); }
  // Player comes before group here and in SetSendingSpecificCall. Both are ints, so swapping them
  // would compile without complaint.
  void SetReceivingEnabledCall(int player, int group, bool enabled) { OnManager([&](NetworkManager& m) { m.SetReceivingEnabled(player, group, enabled); }); }
  // Takes no player, unlike the specific variant below, which goes to SetSendingEnabled for one
  // player and group.
  void SetSendingGlobalCall(int group, bool enabled) { OnManager([&](NetworkManager& m) { m.SetSendingGlobal(group, enabled); }); }
  void SetSendingSpecificCall(int player, int group, bool enabled) { OnManager([&](NetworkManager& m) { m.SetSendingEnabled(player, group, enabled); }); }
  // The time is returned through the pointer, and it is written on both paths: without a manager
  // the script reads 0.0, not an unset value.
  void GetTimeCall(double* time) { *time = WithManager(0.0, [](NetworkManager& m) { return m.GetTime(); }); }
  int GetMinimumAllocatableViewIDsCall() { return WithManager(0, [](NetworkManager& m) { return m.GetMinimumAllocatableViewIDs(); }); }
  void SetMinimumAllocatableViewIDsCall(int count) { OnManager([&](NetworkManager& m) { m.SetMinimumAllocatableViewIDs(count); }); }
  bool GetUseNatCall() { return WithManager(false, [](NetworkManager& m) { return m.GetUseNat(); }); }
  void SetUseNatCall(bool useNat) { OnManager([&](NetworkManager& m) { m.SetUseNat(useNat); }); }

  // Shared by the facilitator, tester and proxy address getters, so their text is formatted alike.
  // The temporary string lives until the end of the full expression, long enough for the managed
  // string to be made from it.
  MonoString* AddressText(const TransportAddress& address) { return CreateMonoString(address.ToString(false).c_str()); }

  MonoString* GetNatFacilitatorIPCall()
  {
    // The fallback address is formatted just like a real one, so without a manager the script
    // still receives the text ToString gives for it, not null.
    return AddressText(WithManager(TransportAddress{0, 0, 0xFFFF}, [](NetworkManager& m) { return m.GetFacilitatorAddress(true); }));
  }
  void SetNatFacilitatorIPCall(MonoString* text)
  {
    EngineString value = MonoStringToEngineString(text);
    OnManager([&](NetworkManager& m) {
      // Starting from the current address lets the parts that the parser does not write keep their
      // values. This read passes false, while the two facilitator getters pass true, so the
      // starting point is not necessarily what a script would read.
      TransportAddress address = m.GetFacilitatorAddress(false);
      // Text that fails to parse leaves the stored address as it was, and the script gets no
      // error.
      if (ParseAddressText(value.c_str(), address))
        m.SetFacilitatorAddress(address);
    });
  }
  int GetNatFacilitatorPortCall() { return WithManager(0, [](NetworkManager& m) { return int(m.GetFacilitatorAddress(true).port); }); }
  void SetNatFacilitatorPortCall(int port)
  {
    OnManager([&](NetworkManager& m) {
      TransportAddress address = m.GetFacilitatorAddress(false);
      // Only the port is replaced; the rest of the address goes back as read. The cast keeps the
      // low 16 bits, so 80 stays 80 but 65537 is stored as 1, and a script has to keep its value
      // within 0 to 65535.
      address.port = std::uint16_t(port);
      m.SetFacilitatorAddress(address);
    });
  }
  // Differs from the NAT variant below only in the first argument, false here and true there;
  // force is passed through in both.
  int TestConnectionCall(bool force) { return WithManager(-2, [&](NetworkManager& m) { return m.TestConnection(false, force); }); }
  int TestConnectionNATCall(bool force) { return WithManager(-2, [&](NetworkManager& m) { return m.TestConnection(true, force); }); }
  MonoString* GetConnectionTesterIPCall()
  {
    return AddressText(WithManager(TransportAddress{0, 0, 0xFFFF}, [](NetworkManager& m) { return m.GetConnectionTesterAddress(); }));
  }
  void SetConnectionTesterIPCall(MonoString* text)
  {
    EngineString value = MonoStringToEngineString(text);
    OnManager([&](NetworkManager& m) {
      // Works like the facilitator setter, but this accessor takes no flag, so the getter and both
      // setters start from the same address.
      TransportAddress address = m.GetConnectionTesterAddress();
      if (ParseAddressText(value.c_str(), address))
        m.SetConnectionTesterAddress(address);
    });
  }
  int GetConnectionTesterPortCall() { return WithManager(0, [](NetworkManager& m) { return int(m.GetConnectionTesterAddress().port); }); }
  void SetConnectionTesterPortCall(int port)
  {
    // The whole address is read and stored again because the manager is given the tester's host
    // and port as one value. The port is cut to 16 bits as for the facilitator.
    OnManager([&](NetworkManager& m) {
      TransportAddress address = m.GetConnectionTesterAddress();
      address.port = std::uint16_t(port);
      m.SetConnectionTesterAddress(address);
    });
  }
  // Asks a free function rather than the manager, so the answer does not depend on a manager being
  // present.
  bool HavePublicAddressCall() { return HavePublicAddress(); }
  int GetMaxConnectionsCall() { return WithManager(0, [](NetworkManager& m) { return m.GetMaxConnections(); }); }
  void SetMaxConnectionsCall(int count) { OnManager([&](NetworkManager& m) { m.SetMaxConnections(count); }); }
  MonoString* GetProxyIPCall()
  {
    return AddressText(WithManager(TransportAddress{0, 0, 0xFFFF}, [](NetworkManager& m) { return m.GetProxyAddress(); }));
  }
  void SetProxyIPCall(MonoString* text)
  {
    EngineString value = MonoStringToEngineString(text);
    OnManager([&](NetworkManager& m) {
      // The proxy address follows the same read, parse and store order, so a failed parse changes
      // nothing.
      TransportAddress address = m.GetProxyAddress();
      if (ParseAddressText(value.c_str(), address))
        m.SetProxyAddress(address);
    });
  }
  // The proxy port has its own accessors and stays an int in this layer. Unlike the facilitator
  // and tester ports, it is neither taken from the address nor cut to 16 bits here.
  int GetProxyPortCall() { return WithManager(0, [](NetworkManager& m) { return m.GetProxyPort(); }); }
  void SetProxyPortCall(int port) { OnManager([&](NetworkManager& m) { m.SetProxyPort(port); }); }
  bool GetUseProxyCall() { return WithManager(false, [](NetworkManager& m) { return m.GetUseProxy(); }); }
  void SetUseProxyCall(bool useProxy) { OnManager([&](NetworkManager& m) { m.SetUseProxy(useProxy); }); }
  MonoString* GetProxyPasswordCall()
  {
    return CreateMonoStringFromEngineString(WithManager(EngineString(), [](NetworkManager& m) { return m.GetProxyPassword(); }));
  }
  void SetProxyPasswordCall(MonoString* password)
  {
    EngineString text = MonoStringToEngineString(password);
    OnManager([&](NetworkManager& m) { m.SetProxyPassword(text); });
  }

  // Without a manager a default constructed id is stored, so the output is assigned on both paths.
  void AllocateViewIDCall(NetworkViewID* out) { *out = WithManager(NetworkViewID(), [](NetworkManager& m) { return m.AllocateViewID(); }); }
  MonoObject* InstantiateCall(MonoObject* prefab, const Vector3f* position, const Quaternionf* rotation, int group)
  {
    // Resolved before the manager is looked up, so an unusable prefab raises even when there is no
    // manager to instantiate it.
    Object* source = ResolveScriptObjectOrRaise<Object>(prefab);
    // The type is spelled out because a bare nullptr fallback would be deduced as std::nullptr_t.
    // Position and rotation are dereferenced only inside the lambda, once a manager is known to
    // exist.
    return WithManager<MonoObject*>(nullptr, [&](NetworkManager& m) { return GetOrCreateScriptWrapper(m.Instantiate(source, *position, *rotation, group)); });
  }
  // The id arrives by address and is read only if there is a manager.
  void DestroyCall(const NetworkViewID* id) { OnManager([&](NetworkManager& m) { m.DestroyViewID(*id); }); }
  void DestroyPlayerObjectsCall(int player) { OnManager([&](NetworkManager& m) { m.DestroyPlayerObjects(player); }); }
  void RemoveRPCsCall(int player, const NetworkViewID* id, std::uint32_t mask) { OnManager([&](NetworkManager& m) { m.RemoveRPCs(player, *id, mask); }); }
}

// The text is the managed method's namespace, class and name. Renaming the C++ function is
// harmless, but the text and the parameter list have to stay in step with the managed declaration.
REGISTER_INTERNAL_CALL("ZentuEngine.Network::InitializeServer", &InitializeServerCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_InitializeServerDeprecated", &InitializeServerDeprecatedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_incomingPassword", &GetIncomingPasswordCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_incomingPassword", &SetIncomingPasswordCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_logLevel", &GetLogLevelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_logLevel", &SetLogLevelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::InitializeSecurity", &InitializeSecurityCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_ConnectToSingleIP", &ConnectToSingleIPCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_ConnectToGuid", &ConnectToGuidCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_ConnectToIPs", &ConnectToIPsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Disconnect", &DisconnectCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::CloseConnection", &CloseConnectionCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_connections", &GetConnectionsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_GetPlayer", &GetPlayerCall);
// Average and last ping are bound to the same function, so a script gets the manager's single ping
// figure under either name.
REGISTER_INTERNAL_CALL("ZentuEngine.Network::GetAveragePing", &GetPingCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::GetLastPing", &GetPingCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_isClient", &GetIsClientCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_isServer", &GetIsServerCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_peerType", &GetPeerTypeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::SetLevelPrefix", &SetLevelPrefixCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_sendRate", &GetSendRateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_sendRate", &SetSendRateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_isMessageQueueRunning", &GetIsMessageQueueRunningCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_isMessageQueueRunning", &SetIsMessageQueueRunningCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::SetReceivingEnabled", &SetReceivingEnabledCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_SetSendingGlobal", &SetSendingGlobalCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_SetSendingSpecific", &SetSendingSpecificCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_GetTime", &GetTimeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_minimumAllocatableViewIDs", &GetMinimumAllocatableViewIDsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_minimumAllocatableViewIDs", &SetMinimumAllocatableViewIDsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_useNat", &GetUseNatCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_useNat", &SetUseNatCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_natFacilitatorIP", &GetNatFacilitatorIPCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_natFacilitatorIP", &SetNatFacilitatorIPCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_natFacilitatorPort", &GetNatFacilitatorPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_natFacilitatorPort", &SetNatFacilitatorPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::TestConnection", &TestConnectionCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::TestConnectionNAT", &TestConnectionNATCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_connectionTesterIP", &GetConnectionTesterIPCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_connectionTesterIP", &SetConnectionTesterIPCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_connectionTesterPort", &GetConnectionTesterPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_connectionTesterPort", &SetConnectionTesterPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::HavePublicAddress", &HavePublicAddressCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_maxConnections", &GetMaxConnectionsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_maxConnections", &SetMaxConnectionsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_proxyIP", &GetProxyIPCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_proxyIP", &SetProxyIPCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_proxyPort", &GetProxyPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_proxyPort", &SetProxyPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_useProxy", &GetUseProxyCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_useProxy", &SetUseProxyCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::get_proxyPassword", &GetProxyPasswordCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::set_proxyPassword", &SetProxyPasswordCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::Internal_AllocateViewID", &AllocateViewIDCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::INTERNAL_CALL_Instantiate", &InstantiateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::INTERNAL_CALL_Destroy", &DestroyCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::DestroyPlayerObjects", &DestroyPlayerObjectsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Network::INTERNAL_CALL_Internal_RemoveRPCs", &RemoveRPCsCall);
// Registered here for another managed class because it shares GetPlayerCall, which keeps a
// NetworkPlayer's idea of the local index equal to Network's. Both give -1 without a manager.
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkPlayer::Internal_GetPlayerIndex", &GetPlayerCall);

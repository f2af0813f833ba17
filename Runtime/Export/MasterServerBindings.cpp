// The script class MasterServer on the master server interface (slot 16): hosting a
// game's entry, the host lists, the address and update settings.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkUtility.h"

namespace
{
  // Without an interface a fixed fallback address is formatted instead, so this path also hands
  // the script a string built the same way.
  MonoString* GetIPAddressCall()
  {
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    TransportAddress address = master != nullptr ? master->GetMasterServerAddress() : TransportAddress{0, 0, 0xFFFF};
    // The temporary string from ToString lives until the end of this statement, which keeps the
    // c_str pointer valid while the managed string is created.
    return CreateMonoString(address.ToString(false).c_str());
  }
  void SetIPAddressCall(MonoString* text)
  {
    EngineString value = MonoStringToEngineString(text);
    // With no interface the text is dropped silently. The setters in this group all behave so: the
    // script gets no error and a later read returns the fallback value.
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
      master->SetMasterServerAddressText(value.c_str());
  }
  int GetPortCall()
  {
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    return master != nullptr ? master->GetPort() : 0;
  }
  void SetPortCall(int port)
  {
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
      master->SetPort(port);
  }
  void RequestHostListCall(MonoString* gameType)
  {
    EngineString type = MonoStringToEngineString(gameType);
    // This only starts the query. The hosts are fetched separately through PollHostListCall, which
    // returns whatever the interface holds at that moment.
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
      master->QueryHostList(type);
  }
  // The value follows the convention of mono_field_set_value: for a value-type field it is the
  // address of the data, for a reference field it is the object pointer itself. That is why the
  // callers pass &port but a bare string. A field name the class lacks is skipped silently,
  // leaving that field at its default, so renaming a managed field must be matched here.
  void SetField(MonoObject* object, MonoClass* klass, const char* name, void* value)
  {
    if (MonoClassField* field = gMono.mono_class_get_field_from_name(klass, name))
      gMono.mono_field_set_value(object, field, value);
  }
  MonoArray* PollHostListCall()
  {
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    MonoClass* klass = GetCommonScriptingClasses().hostData;
    // Without the managed HostData class no array can be typed, so null is returned even when
    // hosts are known.
    if (klass == nullptr)
      return nullptr;
    // The conditional yields a separate vector, so the loop below works on its own copy and the
    // array length cannot drift from the list. With no interface it is empty, and the script
    // receives an array of length 0 rather than null.
    const std::vector<HostData> hosts = master != nullptr ? master->GetHostList() : std::vector<HostData>();
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, hosts.size());
    if (array == nullptr)
      return nullptr;
    for (std::size_t i = 0; i < hosts.size(); ++i)
    {
      const HostData& host = hosts[i];
      MonoObject* record = gMono.mono_object_new(gMono.mono_domain_get(), klass);
      // A record that could not be created leaves its slot null while the array keeps its full
      // length, so a script can meet a null entry among valid ones.
      if (record == nullptr)
        continue;
      // mono_field_set_value copies as many bytes as the managed field is wide, so the values are
      // first widened to int locals whose addresses cover a four-byte field. Passing the address
      // of a narrower native member could read past it.
      int useNat = host.useNat, players = host.connectedPlayers, limit = host.playerLimit, port = host.port;
      int password = host.passwordProtected ? 1 : 0;
      // A host can carry several addresses. They are gathered into the list type that
      // CreateMonoStringArray takes, and a host with none gives an empty list.
      EngineStringList addresses(host.IP.begin(), host.IP.end());
      SetField(record, klass, "m_Nat", &useNat);
      SetField(record, klass, "m_GameType", CreateMonoStringFromEngineString(host.gameType));
      SetField(record, klass, "m_GameName", CreateMonoStringFromEngineString(host.gameName));
      SetField(record, klass, "m_ConnectedPlayers", &players);
      SetField(record, klass, "m_PlayerLimit", &limit);
      SetField(record, klass, "m_IP", CreateMonoStringArray(addresses));
      SetField(record, klass, "m_Port", &port);
      SetField(record, klass, "m_PasswordProtected", &password);
      SetField(record, klass, "m_Comment", CreateMonoStringFromEngineString(host.comment));
      SetField(record, klass, "m_GUID", CreateMonoStringFromEngineString(host.guid));
      // The record is stored only after its fields are set, and at the host's own index, so the
      // array keeps the order of the list.
      GetMonoArrayElements<MonoObject*>(array)[i] = record;
    }
    return array;
  }
  void RegisterHostCall(MonoString* gameType, MonoString* gameName, MonoString* comment)
  {
    // All three strings are converted before the interface is looked up. If there is no interface
    // they are discarded and nothing is registered.
    EngineString type = MonoStringToEngineString(gameType);
    EngineString name = MonoStringToEngineString(gameName);
    EngineString text = MonoStringToEngineString(comment);
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
      master->RegisterHost(type, name, text);
  }
  void UnregisterHostCall()
  {
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
      master->UnregisterHost();
  }
  void ClearHostListCall()
  {
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
      master->ClearHostList();
  }
  int GetUpdateRateCall()
  {
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    // A rate of 0 is also the answer when no interface exists, so a script cannot tell the two
    // cases apart.
    return master != nullptr ? master->GetUpdateRate() : 0;
  }
  void SetUpdateRateCall(int seconds)
  {
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
      master->SetUpdateRate(seconds);
  }
  bool GetDedicatedServerCall()
  {
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    // The null test comes first and short-circuits, so a missing interface reads as not dedicated.
    return master != nullptr && master->GetDedicatedServer();
  }
  void SetDedicatedServerCall(bool dedicated)
  {
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
      master->SetDedicatedServer(dedicated);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::get_ipAddress", &GetIPAddressCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::set_ipAddress", &SetIPAddressCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::get_port", &GetPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::set_port", &SetPortCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::RequestHostList", &RequestHostListCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::PollHostList", &PollHostListCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::RegisterHost", &RegisterHostCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::UnregisterHost", &UnregisterHostCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::ClearHostList", &ClearHostListCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::get_updateRate", &GetUpdateRateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::set_updateRate", &SetUpdateRateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::get_dedicatedServer", &GetDedicatedServerCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MasterServer::set_dedicatedServer", &SetDedicatedServerCall);

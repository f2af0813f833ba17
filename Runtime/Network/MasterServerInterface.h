#pragma once
// The master server's client (class 155, slot 16): registers this server's host row
// over the network manager's peer and keeps it current, asks for the hosts of a
// game type over a peer of its own, and tells every active GameObject what came of
// it (OnMasterServerEvent, OnFailedToConnectToMasterServer,
// OnDisconnectedFromMasterServer). The player loop runs its update after the network
// manager's; the quit resets it. Main thread only.

#include <ctime>
#include <memory>
#include <vector>
#include "Platform/Transport/DatabaseMessages.h"
#include "Platform/Transport/TransportPeer.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Network/HostData.h"
#include "Runtime/Serialize/SerializeMacros.h"

class NetworkManager;

class MasterServerInterface : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(MasterServerInterface, GlobalGameManager, 155)
  DECLARE_OBJECT_SERIALIZE()
public:
  MasterServerInterface(MemoryLabel label, CreationKind kind);
  ~MasterServerInterface() override;

  static void InitializeClass();
  static void CleanupClass();

  void NetworkUpdate();
  void DisconnectOnQuit();

  void RegisterHost(const EngineString& gameType, const EngineString& gameName, const EngineString& comment);
  void UnregisterHost();
  void QueryHostList(const EngineString& gameType);
  void ClearHostList() { m_HostList.clear(); }
  std::vector<HostData> GetHostList() const { return m_HostList; }
  void ProcessPacket(const TransportPacket& packet);
  void ShutdownQueryPeer();

  const TransportAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
  // A dotted address, "localhost", a host name, any with ":port". False when it names nothing.
  bool SetMasterServerAddressText(const char* text);
  void SetMasterServerAddress(const TransportAddress& address) { m_MasterServerAddress = address; }
  int GetPort() const { return m_MasterServerAddress.port; }
  void SetPort(int port) { m_MasterServerAddress.port = std::uint16_t(port); }
  int GetUpdateRate() const { return m_UpdateRate; }
  void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
  bool GetDedicatedServer() const { return m_DedicatedServer; }
  void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }

  int GetRowID() const { return m_RowID; }
  bool IsRegistered() const { return m_Registered; }
  bool IsRegistrationPending() const { return m_PendingRegistration; }
  bool IsQueryPending() const { return m_PendingQuery; }
  TransportPeer& GetQueryPeer() { return *m_Peer; }
  const std::vector<DatabaseCellUpdate>& GetHostCells() const { return m_HostCells; }
  // The wall clock in seconds (tests replace it; null: the C run time's).
  void SetWallClock(std::time_t (*clock)()) { m_WallClock = clock; }
  // The local addresses the address cell holds (tests replace the machine's).
  void SetLocalAddressQuery(int (*query)(char out[10][16])) { m_LocalAddressQuery = query; }

private:
  void ConnectQueryPeer();
  void ConnectHostPeer();
  bool EnsureHostConnection();
  bool UpdateHostCells(const EngineString& gameName, const EngineString& comment);
  bool RefreshHostCells() { return UpdateHostCells(m_GameName, m_Comment); }
  void SendHostUpdate();
  void RequeryHostList() { QueryHostList(EngineString(m_GameType)); }
  void ResolveMasterServer();
  void ReceiveHostList(const TransportPacket& packet);
  void Redirect(const TransportPacket& packet);
  std::time_t Now() const;

  std::unique_ptr<TransportPeer> m_Peer;
  DatabaseClient m_QueryClient;
  std::unique_ptr<DatabaseClient> m_UpdateClient;
  bool m_PendingRegistration = false;
  bool m_PendingQuery = false;
  EngineString m_GameType, m_GameName, m_Comment;
  std::vector<HostData> m_HostList;
  int m_RowID = -1;
  bool m_Registered = false;
  std::time_t m_LastUpdateTime = 0;
  TransportAddress m_MasterServerAddress;
  DatabaseProtocolVersion m_ProtocolVersion{{2, 0, 0}};
  int m_UpdateRate = 10;
  std::vector<DatabaseCellUpdate> m_HostCells;
  bool m_DedicatedServer = false;
  std::time_t m_LastQueryTime = 0;
  std::time_t (*m_WallClock)() = nullptr;
  int (*m_LocalAddressQuery)(char out[10][16]) = nullptr;
};

MasterServerInterface* GetMasterServerInterfacePtr();

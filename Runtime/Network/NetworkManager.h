#pragma once
// The network manager (class 149, slot 15): one transport peer, the local role
// (server, client or none), the connected players, the view id allocator and the
// project's settings (send rate, debug level). The player loop runs its per-frame
// update (packets dispatched, the connection handshake, connects and
// disconnections turned into script messages) and a quit that went through closes
// its connections. Main thread only.
//
// NAT punch-through, the connection tester and the proxy relay are in
// NetworkManagerRelay.cpp. Not built yet: network views and state synchronisation,
// the engine's RPCs and their buffer, Instantiate.

#include <deque>
#include <memory>
#include <vector>
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/TransportPeer.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Network/ViewIDBatchAllocator.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Threads/Thread.h"

class ConnectionTester;
class NatPunchthroughClient;
class PingObject;

enum PeerRole { kPeerDisconnected = 0, kPeerServer = 1, kPeerClient = 2 };

struct ConnectedPlayer
{
  int playerNumber = -1;
  int initIndex = 0;
  TransportAddress address;
  std::uint32_t receiveGroups = 0xFFFFFFFFu;
  std::uint32_t sendGroups = 0xFFFFFFFFu;
  bool leaving = false;
  bool relayed = false;
  std::string guid;
};

class NetworkManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(NetworkManager, GlobalGameManager, 149)
  DECLARE_OBJECT_SERIALIZE()
public:
  NetworkManager(MemoryLabel label, CreationKind kind);
  ~NetworkManager() override;

  static void InitializeClass();
  static void CleanupClass();

  // The frame's step and the quit's.
  void NetworkUpdate();
  void DisconnectOnQuit();

  // 0, or -2 when the peer cannot start.
  int InitializeServer(int connections, int listenPort, bool useNat);
  // 0, -2 (peer did not start) or -3 (the transport refused the connect).
  int Connect(const char* address, int remotePort, int listenPort, const char* password);
  // One address: as Connect; none: -4; several: pings them all, the first pong wins.
  int ConnectToAddresses(const std::vector<EngineString>& addresses, int remotePort, int listenPort, const char* password);
  int ConnectToServer(const char* address, int remotePort, const char* password);
  void Disconnect(int timeoutMs, bool resetParameters);

  // Handles one packet as the update does (the fuzz target and tests call it).
  void HandlePacket(const TransportPacket& packet);

  int GetDebugLevel() const { return m_DebugLevel; }
  void SetDebugLevel(int level) { m_DebugLevel = level; }
  int GetPeerType() const { return m_Role; }
  bool IsServer() const { return m_Role == kPeerServer; }
  bool IsClient() const { return m_Role == kPeerClient; }
  int GetPlayerNumber() const { return m_OwnPlayer; }

  // Groups outside 0..31 are refused with an error.
  void SetSendingGlobal(int group, bool enabled);
  bool IsSendingGroupEnabled(int group) const;
  void SetSendingEnabled(int player, int group, bool enabled);
  void SetReceivingEnabled(int player, int group, bool enabled);
  std::uint32_t GetGlobalSendMask() const { return m_SendMask; }

  int GetConnectionCount() const { return int(m_Players.size()); }
  std::vector<int> GetPlayerNumbers() const;
  const ConnectedPlayer* GetPlayerAddress(int player) const;
  int FindPlayerIndexByAddress(const TransportAddress& address) const;
  EngineString GetPlayerIPAddress(int player) const;
  int GetPlayerPort(int player) const;
  EngineString GetPlayerGUID(int player) const;
  EngineString GetLocalGUID() const;
  int GetLocalPort() const;
  int GetPlayerPing(int player) const;
  std::uint64_t GetTimeMilliseconds() const { return m_Peer->GetTime(); }
  double GetTime() const { return double(m_Peer->GetTime()) / 1000.0; }
  void CloseConnection(int player, bool sendNotification);
  void InitializeSecurity();
  void SetIncomingPassword(const EngineString& password);
  EngineString GetIncomingPassword() const;
  bool HasIncomingPassword() const { return m_Peer->HasIncomingPassword(); }
  // -1 means the number of connected players.
  void SetMaxConnections(int count);
  int GetMaxConnections() const { return m_MaxConnections; }

  int GetMinimumAllocatableViewIDs() const { return m_MinimumViewIDs; }
  // At least 1: the batch count of a new client divides by it.
  void SetMinimumAllocatableViewIDs(int count);
  float GetSendRate() const { return m_SendRate; }
  void SetSendRate(float rate) { m_SendRate = rate; }
  bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
  void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
  int GetLevelPrefix() const { return m_LevelPrefix; }
  void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }

  int FindViewIDOwner(const NetworkViewID& id) const { return m_Allocator.FindOwner(id); }
  bool WasViewIDAllocatedByMe(const NetworkViewID& id) const { return m_Allocator.FindOwner(id) == m_OwnPlayer; }
  ViewIDBatchAllocator& GetViewIDAllocator() { return m_Allocator; }
  TransportAddress GetOwnAddress() const { return m_Peer->GetInternalID(); }
  TransportAddress GetServerAddress() const { return m_ServerAddress; }
  TransportAddress GetPlayerTransportAddress(int player) const;
  std::vector<ConnectedPlayer> GetConnectedPlayers() const { return m_Players; }
  TransportPeer& GetPeer() { return *m_Peer; }

  // Runs the ping at once when the ping thread is idle, otherwise after the pings
  // before it (the frame starts the next one); the manager holds a reference meanwhile.
  void QueuePing(PingObject* ping);
  // Waits for the running ping (each ends within its 1000 ms echo).
  void JoinPingThread();
  std::size_t GetQueuedPingCount() const { return m_PingQueue.size(); }

  // The clock of the peer and of the address-list wait (null: the steady clock).
  void SetClock(TransportClock clock);
  TransportClock GetClock() const { return m_Clock; }

  // NAT punch-through: the plug-in is attached exactly while use NAT is on.
  bool GetUseNat() const { return m_UseNat; }
  void SetUseNat(bool useNat);
  // With resolve, the default facilitator host is looked up while the address is unset.
  TransportAddress GetFacilitatorAddress(bool resolve);
  void SetFacilitatorAddress(const TransportAddress& address) { m_FacilitatorAddress = address; }
  // 0, or -2 when the peer cannot start or the facilitator cannot be reached.
  int ConnectToGuid(const TransportGUID& guid, int listenPort, const char* password);
  void ChangeFacilitator(const TransportAddress& address);
  void SetOldMasterServerAddress(const TransportAddress& address) { m_OldMasterServerAddress = address; }
  TransportGUID GetNatTargetGUID() const { return m_NatTargetGUID; }

  // The connection tester: the cached result, a new test when forced or none cached.
  int TestConnection(bool forceNATTest, bool forceNewTest);
  void SetConnectionTesterAddress(const TransportAddress& address);
  TransportAddress GetConnectionTesterAddress() const { return m_ConnectionTesterAddress; }
  ConnectionTester* GetConnectionTester() { return m_ConnectionTester.get(); }
  // Whether this machine has a public address (tests replace the machine's answer).
  void SetPublicAddressQuery(bool (*query)()) { m_PublicAddressQuery = query; }
  bool QueryPublicAddress() const;

  // The proxy relay.
  bool GetUseProxy() const { return m_UseProxy; }
  void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
  TransportAddress GetProxyAddress() const { return m_ProxyAddress; }
  void SetProxyAddress(const TransportAddress& address) { m_ProxyAddress = address; }
  int GetProxyPort() const { return m_ProxyAddress.port; }
  void SetProxyPort(int port) { m_ProxyAddress.port = std::uint16_t(port); }
  EngineString GetProxyPassword() const { return m_ProxyPassword; }
  void SetProxyPassword(const EngineString& password) { m_ProxyPassword = password; }
  int GetRelayPort() const { return m_RelayPort; }

  EngineString GetExternalIP() const;
  int GetExternalPort() const;

private:
  void DispatchPacket(int id);
  void HandleConnectionAccepted();
  // relayed: the client's own address behind the proxy (null: the packet's sender).
  void AcceptClient(const TransportAddress* relayed = nullptr);
  void ApplyServerInit();
  void HandlePong();
  void HandleDisconnection(int id);
  void RouteStateMessage(const TransportAddress& sender);
  void DropPlayer(const TransportAddress& address);
  void HandleServerLost(int id);
  int AllocateInitIndex();
  void FailToConnect(int code);
  bool GroupInRange(int group) const;
  std::uint64_t NowMs() const;
  // NetworkManagerRelay.cpp: the facilitator's, the proxy's and the tester's sides.
  void HandleNatMessage(int id);
  void HandleProxyMessage(int id);
  bool HandleServiceConnectionAccepted();
  bool HandleServiceDisconnection(int id);
  void StartNatPunchthrough();
  void ConnectToFacilitator(const char* failure);
  void ConnectToProxy();
  void SendProxiedClientInit();
  void ResetServiceSettings();
  bool IsFacilitator(const TransportAddress& address) const;
  bool IsProxy(const TransportAddress& address) const;
  bool IsConnectionTester(const TransportAddress& address) const;

  bool m_MessageQueueRunning = true;
  float m_SendRate = 15.0f;
  float m_LastStateSendTime = -1.0f;
  int m_Role = kPeerDisconnected;
  int m_OwnPlayer = -1;
  int m_HighestPlayer = 0;
  int m_MinimumViewIDs = 100;
  std::unique_ptr<TransportPeer> m_Peer;
  const TransportPacket* m_Packet = nullptr;
  int m_LevelPrefix = 0;
  BitStream m_Stream;
  TransportAddress m_ServerAddress;
  EngineString m_ConnectPassword;
  std::vector<ConnectedPlayer> m_Players;
  int m_DebugLevel = 0;
  ViewIDBatchAllocator m_Allocator;
  std::uint32_t m_SendMask = 0;
  bool m_WaitingForPong = false;
  std::uint64_t m_PongWaitStart = 0;
  std::vector<TransportAddress> m_Pinged;
  bool m_Connecting = false;
  std::vector<bool> m_UsedInitIndices;
  int m_MaxConnections = 0;
  bool m_SecurityOn = false;
  TransportClock m_Clock = nullptr;
  bool m_UseNat = false;
  std::unique_ptr<NatPunchthroughClient> m_NatClient;
  TransportAddress m_FacilitatorAddress;
  TransportAddress m_OldFacilitatorAddress;
  TransportAddress m_OldMasterServerAddress;
  TransportGUID m_NatTargetGUID;
  bool m_NatConnectPending = false;
  std::unique_ptr<ConnectionTester> m_ConnectionTester;
  TransportAddress m_ConnectionTesterAddress;
  int m_ConnectionTestResult = -1;
  bool (*m_PublicAddressQuery)() = nullptr;
  bool m_UseProxy = false;
  TransportAddress m_ProxyAddress;
  EngineString m_ProxyPassword;
  int m_RelayPort = 0;
  Thread m_PingThread;
  std::deque<PingObject*> m_PingQueue;
  void StartPing(PingObject* ping);
};

NetworkManager* GetNetworkManagerPtr();

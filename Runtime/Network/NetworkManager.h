#pragma once
// The network manager (class 149, slot 15): one transport peer, the local role
// (server, client or none), the connected players, the view id allocator and the
// project's settings (send rate, debug level). The player loop runs its per-frame
// update (packets dispatched, the connection handshake, connects and
// disconnections turned into script messages) and a quit that went through closes
// its connections. Main thread only.
//
// It also keeps the network views (all of them, and the synchronised and
// unsynchronised lists of the enabled ones), sends their state at the send rate,
// routes remote procedure calls between peers, buffers the calls late joiners get,
// hands out view id batches and carries Network.Instantiate and Network.Destroy
// (NetworkManagerViews.cpp). NAT punch-through, the connection tester and the proxy
// relay are in NetworkManagerRelay.cpp.

#include <deque>
#include <map>
#include <memory>
#include <vector>
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/TransportPeer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/EngineGUID.h"
#include "Runtime/Utilities/IntrusiveList.h"
#include "Runtime/Network/NetworkLogLimiter.h"
#include "Runtime/Network/RPCBufferAccounts.h"
#include "Runtime/Network/ViewIDBatchAllocator.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Threads/Thread.h"

class NetworkView;
class ConnectionTester;
class NatPunchthroughClient;
class PingObject;

// The asset GUID that names a prefab on the wire, in its stored form.
struct NetworkPrefabGUID : GUID
{
  NetworkPrefabGUID() = default;
  NetworkPrefabGUID(const GUID& guid) : GUID(guid) {}
  static const char* GetTypeString() { return "GUID"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(data[0], "data[0]");
    transfer.Transfer(data[1], "data[1]");
    transfer.Transfer(data[2], "data[2]");
    transfer.Transfer(data[3], "data[3]");
  }
  bool operator<(const NetworkPrefabGUID& o) const
  {
    for (int i = 0; i < 4; ++i)
      if (data[i] != o.data[i])
        return data[i] < o.data[i];
    return false;
  }
};

struct BufferedRPC
{
  std::string name;
  NetworkViewID viewID;
  int sender = -1;
  int group = 0;
  std::vector<std::uint8_t> parameters;
  std::size_t bitCount = 0;
  std::uint64_t serial = 0;   // rising in buffer order: a late joiner's place in it
};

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
  const std::vector<ConnectedPlayer>& GetPlayers() const { return m_Players; }
  // What a view's state send reuses: the message and the recipients of each kind
  // (copies: a script's serializer may close a connection meanwhile).
  struct StateRecipient
  {
    TransportAddress address;
    bool relayed = false;
  };
  struct StateScratch
  {
    BitStream stream;
    BitStream relay;
    std::vector<StateRecipient> updates;
    std::vector<StateRecipient> initials;
    std::vector<int> views;
  };
  StateScratch& GetStateScratch() { return m_StateScratch; }
  TransportPeer& GetPeer() { return *m_Peer; }
  // A state message to one player: behind the relay header through the proxy for a
  // relayed one, straight to it otherwise.
  bool SendStateMessage(const BitStream& message, const StateRecipient& recipient, TransportReliability reliability, BitStream& relay);
  // Whether this peer's own messages to its server go through the proxy.
  bool IsProxiedClient() const { return m_UseProxy && m_Role == kPeerClient; }

  // Runs the ping at once when the ping thread is idle, otherwise after the pings
  // before it (the frame starts the next one); the manager holds a reference meanwhile.
  void QueuePing(PingObject* ping);
  // Waits for the running ping (each ends within its 1000 ms echo).
  void JoinPingThread();
  std::size_t GetQueuedPingCount() const { return m_PingQueue.size(); }

  // The clock of the peer, of the address-list wait and of the state send rate
  // (null: the steady clock).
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

  void Awake(AwakeReason reason) override;

  // Network views.
  void AddToSynchronisedViews(IntrusiveListNode& node) { m_SyncViews.PushBack(node); }
  void AddToUnsynchronisedViews(IntrusiveListNode& node) { m_NonSyncViews.PushBack(node); }
  void AddToAllViews(IntrusiveListNode& node) { m_AllViews.PushBack(node); }
  // The enabled view of that id, else null with an error.
  NetworkView* FindNetworkView(const NetworkViewID& id) const;
  // Any live view of that id (enabled or not), else null; quiet.
  NetworkView* FindAnyViewWithID(const NetworkViewID& id, const NetworkView* except = nullptr) const;
  const IntrusiveList& GetSynchronisedViews() const { return m_SyncViews; }
  const IntrusiveList& GetAllViews() const { return m_AllViews; }
  const std::vector<bool>& GetUsedInitIndices() const { return m_UsedInitIndices; }
  // The state messages of one periodic step (the frame runs it at the send rate).
  void SendStateUpdates();
  int FindInitIndex(int player) const;

  // Remote procedure calls (mode bits 0-1: 0 server, 1 others, 2 all, 3 one player; bit 2 buffered).
  void SendRPC(const char* name, int mode, const BitStream& parameters, const NetworkViewID& viewID, int group);
  void SendRPCToPlayer(const char* name, const ConnectedPlayer& player, const BitStream& parameters, int group);
  void BroadcastRPC(const char* name, const BitStream* parameters, const TransportAddress& excluded, const std::uint64_t* timestamp, int group);
  void RelayRPC(const char* name, int mode, const NetworkViewID& viewID, int group, std::uint64_t timestamp, const TransportAddress& sender, const BitStream& parameters);
  void RelayRPCToPlayer(const char* name, const BitStream& parameters, int player);
  void BufferRPC(const char* name, int senderPlayer, const NetworkViewID& viewID, int group, const BitStream& parameters);
  void SendBufferedRPCs(const ConnectedPlayer& player);
  // player -1: any; an unassigned view id: any.
  void RemoveRPCs(int player, const NetworkViewID& viewID, std::uint32_t groupMask);
  const std::vector<BufferedRPC>& GetBufferedRPCs() const { return m_RPCBuffer; }
  // What one player may keep in the buffer, and the view id batches it may ask for.
  static constexpr std::size_t kMaxBufferedBytesPerPlayer = 1u << 20;
  static constexpr std::size_t kMaxBufferedEntriesPerPlayer = 16384;
  // A late joiner is sent this many buffered calls a frame; a larger buffer follows over the
  // next frames, in order.
  static constexpr std::size_t kBufferedSendsPerFrame = 1024;
  const RPCBufferAccounts& GetRPCBufferAccounts() const { return m_RPCBufferAccounts; }
  std::size_t GetPendingBufferedSends() const { return m_PendingBufferSends.size(); }
  static constexpr int kMaxBatchRequestsPerPlayer = 1024;

  // View ids, Network.Instantiate and Network.Destroy.
  NetworkViewID AllocateViewID();
  Object* Instantiate(Object* prefab, const Vector3f& position, const Quaternionf& rotation, int group);
  Object* InstantiateFromStream(BitStream& stream, const TransportAddress& sender, std::uint64_t timestamp);
  void DestroyViewID(const NetworkViewID& id);
  void DestroyPlayerObjects(int player);
  // A prefab known to Network.Instantiate under its asset GUID.
  void AddPrefab(const GUID& guid, GameObject* prefab);
  // On (the default): the server takes Instantiate, Destroy and state of a view only
  // from the player that owns its ids, a client only from its server. Off: anyone's.
  void SetAuthorityChecks(bool on) { m_AuthorityChecks = on; }
  bool GetAuthorityChecks() const { return m_AuthorityChecks; }
  // The owner of a view id: the allocator's, the server for scene ids.
  int FindViewOwner(const NetworkViewID& id) const;

  // The manager behind a transport RPC handler's parameters.
  static NetworkManager* FromRPC(const TransportRPCParameters& parameters) { return static_cast<NetworkManager*>(parameters.userData); }
  // The engine's own calls ("__RPCNetworkInstantiate" and the others), which no script takes.
  static bool IsInternalRPCName(const char* name);
  // A name and its handler on this manager's peer.
  void RegisterRPCName(const char* name, TransportRPCHandler handler);
  // The script RPC names reported since this peer registered the last ones
  // (ScriptRPCNames): a call by any other name is refused by the peer.
  void RegisterScriptRPCNames();
  void ReceiveScriptRPC(TransportRPCParameters& parameters);
  void HandleInstantiateRPC(TransportRPCParameters& parameters);
  void HandleDestroyRPC(TransportRPCParameters& parameters);
  void HandleRequestViewIDBatch(TransportRPCParameters& parameters);
  void HandleReceiveViewIDBatch(TransportRPCParameters& parameters);

  // While a remote peer's packet is handled, whether an error it causes is written now
  // (NetworkLogError, and the arriving calls' errors); the held ones are summed up
  // once a second. True at any other time.
  bool AllowPeerLog(const char* text) const;

private:
  void RegisterInternalRPCs();
  void HandleRemoveRPCsMessage(const TransportAddress& sender);
  bool CallRPC(const char* name, const BitStream* parameters, const TransportAddress& target, const std::uint64_t* timestamp);
  // Through the proxy behind 134 for a relayed player, directly otherwise.
  bool CallRPCToPlayer(const char* name, const BitStream* parameters, const ConnectedPlayer& player, const std::uint64_t* timestamp);
  // A client's call to its server: behind 133 through the proxy when it uses one.
  bool CallRPCToServer(const char* name, const BitStream* parameters, const std::uint64_t* timestamp);
  bool SenderOwnsIDs(const TransportAddress& sender, const std::vector<NetworkViewID>& ids) const;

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
  void WriteLogSummaries();
  // NetworkManagerRelay.cpp: the facilitator's, the proxy's and the tester's sides.
  void HandleNatMessage(int id);
  void HandleProxyMessage(int id);
  void HandleProxiedClientMessage(int id);
  void ChallengeRelayedClient(const TransportAddress& client, std::int32_t protocol);
  bool ForgetPasswordChallenge(const TransportAddress& client);
  void CheckPasswordAnswer(const TransportAddress& client, const std::uint8_t* digest, std::size_t size);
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
  std::size_t m_ScriptRPCNamesRegistered = 0;
  const TransportPacket* m_Packet = nullptr;
  // The remote peer whose packet is being handled (a relayed client's own address).
  bool m_LogFromPeer = false;
  TransportAddress m_LogSender;
  mutable NetworkLogLimiter m_LogLimiter;
  int m_LevelPrefix = 0;
  BitStream m_Stream;
  StateScratch m_StateScratch;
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
  struct PasswordChallenge
  {
    TransportAddress client;
    std::uint64_t nonce = 0;
    std::int32_t protocol = 0;
    bool answered = false;
  };
  std::vector<PasswordChallenge> m_PasswordChallenges;
  // Proxied addresses whose messages were dropped for want of the password (logged once each).
  std::vector<TransportAddress> m_RefusedRelayedClients;
  Thread m_PingThread;
  std::deque<PingObject*> m_PingQueue;
  void StartPing(PingObject* ping);

  IntrusiveList m_SyncViews;
  IntrusiveList m_NonSyncViews;
  IntrusiveList m_AllViews;
  std::vector<BufferedRPC> m_RPCBuffer;
  RPCBufferAccounts m_RPCBufferAccounts{kMaxBufferedBytesPerPlayer, kMaxBufferedEntriesPerPlayer};
  std::uint64_t m_NextRPCSerial = 1;
  struct PendingBufferSend
  {
    TransportAddress address;
    std::uint64_t nextSerial = 0;
  };
  std::vector<PendingBufferSend> m_PendingBufferSends;
  // Sends the frame's share of each late joiner's buffer; a joiner no longer connected is dropped.
  void SendPendingBufferedRPCs();
  // The buffered calls from the first at or past serial, at most count; the next serial.
  std::uint64_t SendBufferedRange(const TransportAddress& address, std::uint64_t serial, std::size_t count);
  std::map<NetworkPrefabGUID, PPtr<GameObject>> m_AssetToPrefab;
  std::map<int, NetworkPrefabGUID> m_PrefabToAsset;
  std::map<int, int> m_BatchRequests;   // player number -> batches asked for
  std::uint64_t m_LastStateSendMs = 0;
  bool m_StateSentOnce = false;
  bool m_AuthorityChecks = true;
};

NetworkManager* GetNetworkManagerPtr();

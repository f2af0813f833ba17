/*
 * Runs one peer of a networked game as a server or a client. Each frame NetworkUpdate drains the
 * transport, and HandlePacket and DispatchPacket pass each packet to the handler for its id, which
 * reads it through the shared m_Stream and m_Packet. A client moves from Connect to an accepted
 * connection, sends a hello and becomes a client only when the server's initialisation arrives;
 * the server answers the hello in AcceptClient. m_Role, m_Connecting and m_Players decide which
 * messages are obeyed, and Disconnect returns them all to their starting state.
 */
#include "Runtime/Network/NetworkManager.h"
#include <chrono>
#include <cstring>
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/NetworkLog.h"
#include "Platform/Transport/NatPunchthroughClient.h"
#include "Platform/Transport/ServiceMessages.h"
#include "Platform/Transport/TransportTable.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/PingObject.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/FormatToString.h"

IMPLEMENT_ENGINE_CLASS(NetworkManager, &NetworkManager::InitializeClass, &NetworkManager::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

namespace
{
  constexpr int kProtocolVersion = 1;
  constexpr std::uint8_t kMsgStateUpdate = 127;
  constexpr std::uint8_t kMsgStateInitial = 128;
  constexpr std::uint8_t kMsgServerInit = 129;
  constexpr std::uint8_t kMsgRemoveRPCs = 130;
  constexpr std::uint8_t kMsgClientInit = 131;
  constexpr std::uint64_t kPongWaitMs = 5000;

  // The hook is a plain function installed for the class, so the manager is looked up on each call
  // and may be absent.
  void NetworkFrameStep()
  {
    if (NetworkManager* manager = GetNetworkManagerPtr())
      manager->NetworkUpdate();
  }

  void NetworkQuit()
  {
    if (NetworkManager* manager = GetNetworkManagerPtr())
      manager->DisconnectOnQuit();
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
      master->DisconnectOnQuit();
  }

  void* RunPing(void* ping)
  {
    Ping(static_cast<PingObject*>(ping));
    return nullptr;
  }

  // The group must be 0 to 31, since a shift of a 32-bit value by 32 or more is undefined. The
  // setters check it with GroupInRange first.
  void SetGroupBit(std::uint32_t& mask, int group, bool enabled)
  {
    if (enabled)
      mask |= 1u << group;
    else
      mask &= ~(1u << group);
  }

  std::uint64_t SteadyMs()
  {
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
}

NetworkManager* GetNetworkManagerPtr()
{
  return dynamic_pptr_cast<NetworkManager>(GetManagerBySlotIfPresent(kNetworkManager));
}

void NetworkManager::InitializeClass()
{
  SetPlayerLoopStep(kStepNetworkUpdate, &NetworkFrameStep);
  GetApplicationHooks().disconnectNetworkOnQuit = &NetworkQuit;
}

// Each hook is cleared only while it still points at this code, so a hook that something else has
// installed since is left in place.
void NetworkManager::CleanupClass()
{
  if (GetApplicationHooks().disconnectNetworkOnQuit == &NetworkQuit)
    GetApplicationHooks().disconnectNetworkOnQuit = nullptr;
  if (GetPlayerLoopHooks().steps[kStepNetworkUpdate] == &NetworkFrameStep)
    SetPlayerLoopStep(kStepNetworkUpdate, nullptr);
}

NetworkManager::NetworkManager(MemoryLabel label, CreationKind kind) : GlobalGameManager(label, kind), m_Peer(std::make_unique<TransportPeer>())
{
  m_Peer->SetOccasionalPing(true);
  RegisterInternalRPCs();
  // Uses m_Peer, which the initialiser list has already built, and brings the session fields to
  // the same disconnected state that a later disconnect leaves.
  Disconnect(0, true);
  m_FacilitatorAddress = TransportAddress{0, 50005, 0xFFFF};
  m_ConnectionTesterAddress = TransportAddress{0, 10737, 0xFFFF};
  m_ProxyAddress = TransportAddress{0, 10746, 0xFFFF};
}

// The running ping is joined before the queue is emptied. Pings still queued never reached the
// thread, so the reference QueuePing took for each is given back here.
NetworkManager::~NetworkManager()
{
  m_ConnectionTester.reset();
  m_Peer.reset();
  JoinPingThread();
  for (PingObject* ping : m_PingQueue)
    ping->Release();
  m_PingQueue.clear();
}

// A thread that has finished still has a handle, which must be joined before the next start. The
// caller hands over a reference to the ping; when the thread cannot start, nobody else would give
// it back, so it is released here.
void NetworkManager::StartPing(PingObject* ping)
{
  if (m_PingThread.HasHandle())
    m_PingThread.JoinAndClose();
  if (!m_PingThread.Start(&RunPing, ping))
    ping->Release();
}

// The reference taken here keeps the ping alive while it waits or runs. One ping runs at a time;
// NetworkUpdate starts the next one from the front of the queue, at most one a frame.
void NetworkManager::QueuePing(PingObject* ping)
{
  if (ping == nullptr)
    return;
  ping->Retain();
  if (m_PingThread.IsRunning())
    m_PingQueue.push_back(ping);
  else
    StartPing(ping);
}

void NetworkManager::JoinPingThread()
{
  if (m_PingThread.HasHandle())
    m_PingThread.JoinAndClose();
}

template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_DebugLevel);
  // The stored name is spelt with a small r, unlike the field, so TRANSFER does not fit here.
  // Changing the spelling would stop saved values from being found.
  transfer.Transfer(m_SendRate, "m_Sendrate");
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    // The references are visited on copies: a map's entries stay as they are.
    for (const auto& entry : m_AssetToPrefab)
    {
      PPtr<GameObject> copy = entry.second;
      transfer.Transfer(copy, "second");
    }
    return;
  }
  TRANSFER(m_AssetToPrefab);
}

// The clock is given to the peer when it is built, so a new clock means a new peer. The session on
// the old peer is closed first, and what the constructor set up (occasional pings, RPC
// registration) is repeated on the new one, with the NAT plugin attached again if it is in use.
void NetworkManager::SetClock(TransportClock clock)
{
  m_Clock = clock;
  Disconnect(0, true);
  m_Peer = std::make_unique<TransportPeer>(clock);
  m_Peer->SetOccasionalPing(true);
  RegisterInternalRPCs();
  if (m_UseNat && m_NatClient != nullptr)
    m_Peer->AttachPlugin(m_NatClient.get());
  m_ConnectionTester.reset();
}

// Without an installed clock this is the steady clock, so a change of the system's date or time
// does not disturb the timeouts and the send rate.
std::uint64_t NetworkManager::NowMs() const
{
  return m_Clock != nullptr ? m_Clock() : SteadyMs();
}

// Ends whatever session there is and may be called in any state; the constructor, SetClock and
// both ways of starting a session go through it. With resetParameters false the security layer and
// the incoming password survive, which InitializeServer needs because they are set before the
// server starts.
void NetworkManager::Disconnect(int timeoutMs, bool resetParameters)
{
  if (MasterServerInterface* master = GetMasterServerInterfacePtr())
  {
    master->UnregisterHost();
    master->ShutdownQueryPeer();
  }
  m_Peer->Shutdown(std::uint32_t(timeoutMs < 0 ? 0 : timeoutMs));
  if (m_Role == kPeerServer || m_Role == kPeerClient)
  {
    // The role changes before the message goes out, so a script that calls Disconnect from its
    // handler does not cause a second notification. The player list is still filled at that moment
    // and is cleared only below.
    m_Role = kPeerDisconnected;
    SendToAllGameObjects(kDisconnectedFromServer, kMsgDisconnectionNotification);
  }
  if (resetParameters)
  {
    m_Peer->DisableSecurity();
    m_Peer->SetIncomingPassword(nullptr, 0);
  }
  m_Players.clear();
  m_Role = kPeerDisconnected;
  m_MessageQueueRunning = true;
  m_SendMask = 0;
  m_LevelPrefix = 0;
  m_ServerAddress = kUnassignedTransportAddress;
  m_ConnectPassword.clear();
  m_HighestPlayer = 0;
  m_OwnPlayer = -1;
  m_LastStateSendTime = -1.0f;
  m_WaitingForPong = false;
  m_Pinged.clear();
  m_Connecting = false;
  m_UsedInitIndices.clear();
  m_BatchRequests.clear();
  m_PendingBufferSends.clear();
  m_StateSentOnce = false;
  // The views outlive the session. Initial-state marks and owners left over from this one would be
  // taken as valid for the players of the next.
  for (IntrusiveListNode* node = m_AllViews.First(); node != m_AllViews.End(); node = node->GetNext())
    node->GetData<NetworkView>()->ClearInitialStateAndOwner();
  m_NatConnectPending = false;
  m_RelayPort = 0;
  m_PasswordChallenges.clear();
  m_RefusedRelayedClients.clear();
  m_LogLimiter.Clear();
}

// Does nothing unless the application is really quitting. The ping thread is joined last, so
// quitting waits for a ping that is still running.
void NetworkManager::DisconnectOnQuit()
{
  if (!GetShouldQuit())
    return;
  Disconnect(100, true);
  SetMinimumAllocatableViewIDs(100);
  m_MaxConnections = 0;
  ResetServiceSettings();
  JoinPingThread();
}

// Returns 0 when the server is running and -2 when the port is out of range, the connection count
// is negative or the transport cannot start. On failure the role stays disconnected, as Disconnect
// has just set it.
int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
  Disconnect(200, false);
  m_MaxConnections = connections;
  SetUseNat(useNat);
  // With 32 connections the transport gets 34 slots, while the limit below admits 32 incoming
  // ones. The two spare slots leave room for links the server opens itself, such as the one to the
  // facilitator.
  if (connections < 0 || listenPort < 0 || listenPort > 65535 || !m_Peer->Startup(connections + 2, std::uint16_t(listenPort)))
  {
    ErrorString("Failed to initialize network interface. Is the listen port already in use?");
    return -2;
  }
  m_Peer->SetMaximumIncomingConnections(connections);
  m_OwnPlayer = 0;
  m_HighestPlayer = 0;
  m_SendMask = 0xFFFFFFFFu;
  m_Allocator.Clear(50, m_MinimumViewIDs, 0, -1);
  // The server hands itself a batch of view ids directly, where clients receive theirs in the
  // initialisation message from AcceptClient.
  m_Allocator.FeedAvailableBatchOnServer(m_Allocator.AllocateBatch(0));
  m_Role = kPeerServer;
  NetworkLogInfo("Running as server. Player ID is 0.");
  if (m_UseNat && !m_Peer->IsConnected(GetFacilitatorAddress(true)))
    ConnectToFacilitator("Failed to connect to NAT facilitator\n");
  // Behind the proxy the server is initialised when the proxy answers.
  if (m_UseProxy)
    ConnectToProxy();
  else
    SendToAllGameObjects(kServerInitialized, 0);
  return 0;
}

// Starts from a clean session with room for two connections. A result of 0 means only that the
// request was sent: success arrives later as kConnectedToServer, and failure as kFailedToConnect.
int NetworkManager::Connect(const char* address, int remotePort, int listenPort, const char* password)
{
  Disconnect(200, true);
  if (listenPort < 0 || listenPort > 65535 || !m_Peer->Startup(2, std::uint16_t(listenPort)))
  {
    ErrorString("Failed to initialize network connection before connecting.");
    return -2;
  }
  return ConnectToServer(address, remotePort, password);
}

// Expects the transport to be started already, by Connect or by ConnectToAddresses before its
// pings. Returns 0 once a request is sent, -2 when the proxy request fails and -3 when the direct
// one does.
int NetworkManager::ConnectToServer(const char* address, int remotePort, const char* password)
{
  const std::size_t length = password != nullptr ? std::strlen(password) : 0;
  SetUseNat(false);
  if (m_UseProxy)
  {
    ResolveAddress(m_ProxyAddress, nullptr, nullptr, "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.");
    TransportAddress server;
    // The request goes to the proxy with the proxy's own password. The game server's address and
    // password are only kept, in m_ServerAddress and m_ConnectPassword, for use once the proxy has
    // accepted.
    if (remotePort < 0 || remotePort > 65535 || address == nullptr || !server.SetAddressText(address) ||
        !m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.empty() ? nullptr : m_ProxyPassword.c_str(),
                         m_ProxyPassword.size()))
    {
      ErrorString(FormatToString("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
      return -2;
    }
    NetworkLogInfo(FormatToString("Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str()));
    server.port = std::uint16_t(remotePort);
    m_ServerAddress = server;
    if (length > 0)
      m_ConnectPassword = password;
    m_Connecting = true;
    NetworkLogInfo("Running as client. No player ID set yet.");
    return 0;
  }
  if (remotePort < 0 || remotePort > 65535 || !m_Peer->Connect(address, std::uint16_t(remotePort), length > 0 ? password : nullptr, length))
  {
    ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
    return -3;
  }
  // HandleConnectionAccepted and ApplyServerInit both refuse their message without this flag, so
  // it is set only after a request has really gone out.
  m_Connecting = true;
  NetworkLogInfo("Running as client. No player ID set yet.");
  return 0;
}

// A single address is connected to at once. Several are all pinged, and the first one in m_Pinged
// to answer is connected to from HandlePong. Returns -4 for an empty list and -2 when the
// transport cannot start.
int NetworkManager::ConnectToAddresses(const std::vector<EngineString>& addresses, int remotePort, int listenPort, const char* password)
{
  if (addresses.size() == 1)
    return Connect(addresses[0].c_str(), remotePort, listenPort, password);
  if (addresses.empty())
  {
    ErrorString("Empty host IP list given in Connect\n");
    return -4;
  }
  // Kept because the connection is made later, in HandlePong, when the caller's pointer may no
  // longer be valid.
  if (password != nullptr && *password != 0)
    m_ConnectPassword = password;
  for (const EngineString& address : addresses)
  {
    if (address.empty())
      continue;
    // The transport is started at the first address that is not empty; the later ones find it
    // active and use it too.
    if (!m_Peer->IsActive() && (listenPort < 0 || listenPort > 65535 || !m_Peer->Startup(2, std::uint16_t(listenPort))))
    {
      ErrorString("Failed to initialize network connection before connecting.");
      return -2;
    }
    TransportAddress pinged;
    if (pinged.SetAddressText(address.c_str()) && remotePort >= 0 && remotePort <= 65535)
    {
      pinged.port = std::uint16_t(remotePort);
      m_Pinged.push_back(pinged);
    }
    m_Peer->Ping(address.c_str(), std::uint16_t(remotePort));
    m_WaitingForPong = true;
    // Set again for each address, so the five seconds run from the last ping sent.
    m_PongWaitStart = NowMs();
  }
  return 0;
}

// One frame of networking, in a fixed order: the timeout of the ping wait, the connection test,
// the next queued ping, buffered sends to late joiners, incoming packets, log summaries and
// finally outgoing state.
void NetworkManager::NetworkUpdate()
{
  std::unique_ptr<TransportPacket> packet;
  if (m_MessageQueueRunning)
    packet = m_Peer->Receive();
  // The wait is judged before this frame's packets are handled. A pong handled after it has run
  // out finds m_WaitingForPong false and starts no connection.
  if (m_WaitingForPong && NowMs() - m_PongWaitStart > kPongWaitMs)
  {
    m_WaitingForPong = false;
    m_Pinged.clear();
    NetworkLogError("Unable to connect internally to NAT target(s), no response.");
    FailToConnect(-5);
  }
  if (m_ConnectionTester != nullptr)
    m_ConnectionTestResult = m_ConnectionTester->Update();
  if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
  {
    PingObject* next = m_PingQueue.front();
    m_PingQueue.pop_front();
    StartPing(next);
  }
  // Late joiners' buffers go on before this frame's packets: a share of a buffer a
  // frame, the first with the acceptance.
  if (!m_PendingBufferSends.empty())
    SendPendingBufferedRPCs();
  MasterServerInterface* master = GetMasterServerInterfacePtr();
  while (packet != nullptr)
  {
    // An address of 0 means that no master server address is known yet, so nothing can be matched
    // to it. The master server's packets skip HandlePacket and leave m_Packet and the log sender
    // untouched.
    if (master != nullptr && master->GetMasterServerAddress().address != 0 && packet->sender == master->GetMasterServerAddress())
      master->ProcessPacket(*packet);
    else
      HandlePacket(*packet);
    packet.reset();
    // The flag is read again for each packet because a handler can stop the queue. The packets not
    // yet taken then stay in the transport until it runs again.
    if (m_MessageQueueRunning)
      packet = m_Peer->Receive();
  }
  m_Packet = nullptr;
  WriteLogSummaries();
  if (!m_Peer->IsActive() || m_Players.empty() || m_SendRate <= 0.0f)
    return;
  const std::uint64_t now = NowMs();
  // The first update of a session goes out at once. After that, at a rate of 15 the gap must
  // exceed 66.7 ms, so with whole milliseconds 66 is too early and 67 sends. Sends happen only in
  // a frame, so a slow frame rate lowers the real rate.
  if (!m_StateSentOnce || double(now - m_LastStateSendMs) > 1000.0 / double(m_SendRate))
  {
    m_StateSentOnce = true;
    m_LastStateSendMs = now;
    SendStateUpdates();
  }
}

// m_Packet, m_LogFromPeer and m_LogSender hold only while the packet is dispatched. Errors logged
// in that time are charged to the sender, and those logged outside it are not limited.
void NetworkManager::HandlePacket(const TransportPacket& packet)
{
  if (packet.data.empty())
    return;
  m_Packet = &packet;
  m_LogFromPeer = true;
  m_LogSender = packet.sender;
  int id = packet.data[0];
  // A stamped packet has the timestamp id in byte 0, eight bytes of time and the real id in byte
  // 9, so it needs at least ten bytes. A shorter one keeps the timestamp id and ends as an
  // unhandled message.
  if (id == kMsgTimestamp && packet.data.size() > 9)
    id = packet.data[9];
  DispatchPacket(id);
  m_LogFromPeer = false;
  m_Packet = nullptr;
}

bool NetworkManager::AllowPeerLog(const char* text) const
{
  return !m_LogFromPeer || m_LogLimiter.Allow(m_LogSender, text, NowMs());
}

void NetworkManager::WriteLogSummaries()
{
  for (const std::string& line : m_LogLimiter.TakeSummaries(NowMs()))
    LogString(line);
}

// The code goes to the scripts as it is: -5 when no pinged address answered in time, and 15 to 23
// for the refusals in DispatchPacket. Clearing m_Connecting first makes a late acceptance or
// initialisation count as unexpected.
void NetworkManager::FailToConnect(int code)
{
  m_Connecting = false;
  SendToAllGameObjects(kFailedToConnect, code);
}

// Chooses the handler by the id HandlePacket worked out, which for a stamped packet is not the
// first byte. Handlers that parse through m_Stream therefore get the whole packet from its start
// and step over the id themselves, except for the client's hello.
void NetworkManager::DispatchPacket(int id)
{
  const TransportAddress sender = m_Packet->sender;
  const std::string senderText = sender.ToString();
  switch (id)
  {
    case kMsgUnconnectedPing:
      return;
    case kMsgRPC:
    {
      // Names reported on the loading thread since the last call.
      RegisterScriptRPCNames();
      const std::string error = m_Peer->HandleRPCPacket(*m_Packet);
      if (!error.empty())
        NetworkLogError(error.c_str());
      return;
    }
    case kMsgConnectionRequestAccepted:
      HandleConnectionAccepted();
      return;
    case kMsgConnectionAttemptFailed:
      ErrorString(FormatToString("The connection request to %s failed. Are you sure the server can be connected to?", senderText.c_str()));
      FailToConnect(15);
      return;
    case kMsgAlreadyConnected:
      NetworkLogError(FormatToString("Failed to connect to %s because this system is already connected. This can occur when the network connection is disconnected too quickly for the remote system to receive the disconnect notification, for example when using Network.Disconnect(0).", senderText.c_str()));
      FailToConnect(16);
      return;
    case kMsgNewIncomingConnection:
      if (IsConnectionTester(sender))
      {
        if (m_ConnectionTester != nullptr)
        {
          m_ConnectionTestResult = 2;
          m_ConnectionTester->FinishTest(2);
        }
      }
      else if (m_Role == kPeerServer)
        NetworkLogInfo(FormatToString("New connection established (%s)", senderText.c_str()));
      else
      {
        // A peer that is not a server has no use for an incoming connection, so it is closed with
        // a notification instead of holding a slot.
        m_Peer->CloseConnection(sender, true);
        NetworkLogError("New incoming connection but not a server.");
      }
      return;
    case kMsgNoFreeIncomingConnections:
      ErrorString("The system we attempted to connect to is not accepting new connections.");
      FailToConnect(18);
      return;
    case kMsgDisconnectionNotification:
    case kMsgConnectionLost:
      // Links to services are offered to their own handler first. Only a loss it does not claim is
      // treated as the loss of a player or of the server.
      if (!HandleServiceDisconnection(id))
        HandleDisconnection(id);
      return;
    case kMsgRSAPublicKeyMismatch:
      ErrorString("We preset an RSA public key which does not match what the system we connected to is using.");
      FailToConnect(21);
      return;
    case kMsgConnectionBanned:
      ErrorString("We are banned from the system we attempted to connect to.");
      FailToConnect(22);
      return;
    case kMsgInvalidPassword:
      ErrorString(IsProxy(sender) ? "The proxy server is using a password and has refused our connection because we did not set it correctly."
                                  : "The remote system is using a password and has refused our connection because we did not set the correct password.");
      FailToConnect(23);
      return;
    case kMsgModifiedPacket:
      ErrorString("A packet has been tampered with in transit.");
      return;
    case kMsgPong:
      HandlePong();
      return;
    case kMsgStateUpdate:
    case kMsgStateInitial:
      m_Stream.SetData(m_Packet->data.data(), m_Packet->data.size());
      RouteStateMessage(sender);
      return;
    case kMsgServerInit:
      ApplyServerInit();
      return;
    case kMsgRemoveRPCs:
      m_Stream.SetData(m_Packet->data.data(), m_Packet->data.size());
      HandleRemoveRPCsMessage(sender);
      return;
    case kMsgClientInit:
      m_Stream.SetData(m_Packet->data.data(), m_Packet->data.size());
      // AcceptClient starts reading at the protocol version, so the id byte is skipped here.
      m_Stream.IgnoreBytes(1);
      AcceptClient();
      return;
    case kMsgNatTargetNotConnected:
    case kMsgNatConnectionToTargetLost:
    case kMsgNatPunchthroughFailed:
    case kMsgNatPunchthroughSucceeded:
      HandleNatMessage(id);
      return;
    case kMsgProxyRelayed:
    case kMsgProxyRegister:
      HandleProxyMessage(id);
      return;
    case kMsgProxyPasswordChallenge:
    case kMsgProxyPasswordRefused:
      HandleProxiedClientMessage(id);
      return;
    default:
      NetworkLogError(FormatToString("Unhandled message %d from %s", int(m_Packet->data[0]), senderText.c_str()));
      return;
  }
}

// Sends the hello that asks the server for a player number. The role stays disconnected here;
// ApplyServerInit changes it when the answer comes.
void NetworkManager::HandleConnectionAccepted()
{
  const TransportAddress sender = m_Packet->sender;
  if (HandleServiceConnectionAccepted())
    return;
  // Only the connect this client started leads to its hello.
  if (m_Role != kPeerDisconnected || !m_Connecting)
  {
    NetworkLogError(FormatToString("Unexpected connection acceptance from %s; ignored.", sender.ToString().c_str()));
    return;
  }
  m_Stream.Reset();
  m_Stream.Write<std::uint8_t>(kMsgClientInit);
  m_Stream.Write<std::int32_t>(kProtocolVersion);
  // Must be set before the answer arrives, because on a direct connection ApplyServerInit accepts
  // it only from this address.
  m_ServerAddress = sender;
  if (!m_Peer->Send(m_Stream, kPriorityHigh, kReliableOrdered, 0, sender, false))
    ErrorString("Failed to send client init to server.");
  NetworkLogInfo(FormatToString("Connected to %s\n", sender.ToString().c_str()));
}

// Returns the lowest free index. With slots 0 and 2 in use it gives 1 and counts as reused; with 0
// and 1 in use and no gap it appends 2. Player numbers keep growing during a session, while these
// indices stay small enough to serve as per-view slots.
int NetworkManager::AllocateInitIndex()
{
  std::size_t index = 0;
  while (index < m_UsedInitIndices.size() && m_UsedInitIndices[index])
    ++index;
  const bool reused = index < m_UsedInitIndices.size();
  if (reused)
    m_UsedInitIndices[index] = true;
  else
    m_UsedInitIndices.push_back(true);
  // A new player of a reused index starts with an initial state, in every view's scope.
  for (IntrusiveListNode* node = m_AllViews.First(); node != m_AllViews.End(); node = node->GetNext())
  {
    NetworkView* view = node->GetData<NetworkView>();
    if (reused)
      view->SetInitialStateSent(unsigned(index), false);
    view->SetScope(unsigned(index), true);
  }
  return int(index);
}

// Makes a player of the sender of a hello, or of the client at the relayed address when the proxy
// passed it on. m_Stream must stand at the protocol version and m_Packet must be set. The reply
// goes to the packet's sender in both cases; for a relayed client a header in front names the
// client it is meant for.
void NetworkManager::AcceptClient(const TransportAddress* relayed)
{
  const TransportAddress sender = relayed != nullptr ? *relayed : m_Packet->sender;
  if (m_Role != kPeerServer)
  {
    NetworkLogError(FormatToString("Client initialisation from %s ignored: this peer is not a server.", sender.ToString().c_str()));
    return;
  }
  // One player per connection, however often the hello is repeated.
  if (FindPlayerIndexByAddress(sender) != -1)
  {
    NetworkLogError(FormatToString("Repeated client initialisation from %s ignored.", sender.ToString().c_str()));
    return;
  }
  std::int32_t version = 0;
  if (!m_Stream.Read(version))
  {
    NetworkLogError(FormatToString("Malformed client initialisation from %s dropped.", sender.ToString().c_str()));
    return;
  }
  NetworkLogFull(FormatToString("Network protocol version %d connected", int(version)));
  // Numbers are not given out again within a session. The server is 0, so the first client is 1.
  const int player = ++m_HighestPlayer;
  ConnectedPlayer record;
  record.playerNumber = player;
  record.initIndex = AllocateInitIndex();
  record.address = sender;
  record.guid = m_Packet->guid.ToString();
  record.relayed = relayed != nullptr;
  m_Players.push_back(record);
  if (relayed != nullptr)
    NetworkLogInfo(FormatToString("Registering new proxied client %s", sender.ToString().c_str()));

  // The hello has been read by now, so the same stream is reused for the answer. From
  // kMsgServerInit on, the order and widths of the fields must match what ApplyServerInit reads.
  m_Stream.Reset();
  if (relayed != nullptr)
  {
    m_Stream.Write<std::uint8_t>(kMsgProxyToClient);
    WriteTransportAddress(sender, m_Stream);
  }
  m_Stream.Write<std::uint8_t>(kMsgServerInit);
  m_Stream.Write<std::int32_t>(1);
  m_Stream.Write<std::int32_t>(m_OwnPlayer);
  m_Stream.Write<std::int32_t>(player);
  const int batchSize = m_Allocator.GetBatchSize();
  m_Stream.Write<std::int32_t>(batchSize);
  const std::uint32_t minimum = std::uint32_t(m_MinimumViewIDs < 1 ? 1 : m_MinimumViewIDs);
  // Rounds up to whole batches. With a batch size of 50, a minimum of 100 gives 99 / 50 + 1 = 2
  // batches and a minimum of 101 gives 3. The minimum is at least 1, so the subtraction cannot
  // wrap.
  const std::uint32_t count = (minimum - 1) / std::uint32_t(batchSize) + 1;
  std::vector<std::int32_t> batches;
  for (std::uint32_t i = 0; i < count; ++i)
  {
    const int batch = m_Allocator.AllocateBatch(player);
    // When the allocator has no more batches the client gets fewer. The count is written after
    // this loop, so it matches the batches that follow it.
    if (batch < 0)
      break;
    batches.push_back(batch);
  }
  m_Stream.Write<std::int32_t>(std::int32_t(batches.size()));
  for (std::int32_t batch : batches)
    m_Stream.Write<std::int32_t>(batch);
  NetworkLogFull(FormatToString("Allocated %d batches of size %d for player %d", int(batches.size()), batchSize, player));
  if (m_Peer->Send(m_Stream, kPriorityHigh, kReliableOrdered, 0, m_Packet->sender, false))
    NetworkLogInfo(FormatToString("Sent initalization to player %d", player));
  else
    ErrorString("Failed to send initialization message to new client");
  // Comes after the initialisation message, which tells the client who it is before any buffered
  // call reaches it. The scripts hear of the player last, when the record exists and both sends
  // have been made.
  SendBufferedRPCs(record);
  SendToAllGameObjects(kPlayerConnected, player);
}

// Turns a connecting peer into a client from the server's answer: own number, view id batches and
// a record for the server. All the leading fields are read and checked before any member other
// than the stream changes, so a malformed message leaves the peer still connecting.
void NetworkManager::ApplyServerInit()
{
  const TransportAddress sender = m_Packet->sender;
  // Only the server this client is connecting to (behind the proxy: the proxy)
  // may initialise it, and only once.
  const TransportAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
  if (m_Role != kPeerDisconnected || !m_Connecting || sender != expected)
  {
    NetworkLogError(FormatToString("Server initialisation from %s ignored.", sender.ToString().c_str()));
    return;
  }
  m_Stream.SetData(m_Packet->data.data(), m_Packet->data.size());
  std::int32_t ignored = 0, server = 0, own = 0, batchSize = 0, count = 0;
  // Each batch takes 32 bits, so a count of 3 needs at least 96 unread bits. This keeps a huge
  // count from driving the loop below and means the reads in that loop have data behind them.
  if (!m_Stream.IgnoreBytes(1) || !m_Stream.Read(ignored) || !m_Stream.Read(server) || !m_Stream.Read(own) || !m_Stream.Read(batchSize) ||
      !m_Stream.Read(count) || count < 0 || std::size_t(count) > m_Stream.GetNumberOfUnreadBits() / 32 || batchSize < 1)
  {
    NetworkLogError(FormatToString("Malformed server initialisation from %s dropped.", sender.ToString().c_str()));
    return;
  }
  m_OwnPlayer = own;
  m_Allocator.Clear(batchSize, m_MinimumViewIDs, server, own);
  for (std::int32_t i = 0; i < count; ++i)
  {
    std::int32_t batch = 0;
    m_Stream.Read(batch);
    if (!m_Allocator.FeedAvailableBatch(batch))
      NetworkLogError(FormatToString("View id batch %d from the server is out of range; ignored.", int(batch)));
  }
  ConnectedPlayer record;
  record.playerNumber = server;
  // The server is stored as a player so that its packets can be traced to its number. Behind the
  // proxy this address is the proxy's, since that is where the packets come from.
  record.address = sender;
  m_Players.push_back(record);
  m_Role = kPeerClient;
  m_Connecting = false;
  m_SendMask = 0xFFFFFFFFu;
  if (m_UseProxy)
    m_ServerAddress = m_ProxyAddress;
  SendToAllGameObjects(kConnectedToServer);
  NetworkLogInfo(FormatToString("Set player ID to %d\n", own));
}

void NetworkManager::HandlePong()
{
  const TransportAddress sender = m_Packet->sender;
  LogString(FormatToString("Received pong from %s", sender.ToString().c_str()));
  if (!m_WaitingForPong)
    return;
  // Only an address this peer pinged ends the wait.
  bool pinged = false;
  for (const TransportAddress& address : m_Pinged)
    pinged = pinged || address == sender;
  if (!pinged)
    return;
  // The wait ends before the connection is tried, so pongs from the other addresses start no
  // second one.
  m_WaitingForPong = false;
  m_Pinged.clear();
  // A copy, because ConnectToServer may assign m_ConnectPassword from the pointer it is given,
  // which must not point into that same string.
  const EngineString password = m_ConnectPassword;
  ConnectToServer(sender.ToString(false).c_str(), sender.port, password.c_str());
}

// On a server the loss concerns one player and the session goes on. On any other peer it is taken
// as the loss of the server.
void NetworkManager::HandleDisconnection(int id)
{
  const TransportAddress sender = m_Packet->sender;
  if (m_Role == kPeerServer)
  {
    NetworkLogInfo(FormatToString("A client has disconnected from this server. Player ID %d, IP %s", FindPlayerIndexByAddress(sender), sender.ToString().c_str()));
    DropPlayer(sender);
    return;
  }
  LogString("The server has disconnected from the client. Most likely the server has shut down.");
  HandleServerLost(id);
}

// Tells the scripts first and removes the record afterwards, so that a handler can still ask for
// the player's address or GUID. The leaving flag marks the record in the meantime.
void NetworkManager::DropPlayer(const TransportAddress& address)
{
  auto find = [this, &address]() {
    for (std::size_t i = 0; i < m_Players.size(); ++i)
      if (m_Players[i].address == address)
        return int(i);
    return -1;
  };
  int index = find();
  if (index < 0 || m_Players[std::size_t(index)].playerNumber == -1)
  {
    ErrorString("A client which was not in the connected player list disconnected. ???");
    return;
  }
  m_Players[std::size_t(index)].leaving = true;
  SendToAllGameObjects(kPlayerDisconnected, m_Players[std::size_t(index)].playerNumber);
  // The script may have disconnected or dropped players meanwhile.
  index = find();
  if (index < 0)
    return;
  const int initIndex = m_Players[std::size_t(index)].initIndex;
  // Frees the index for AllocateInitIndex. The range check covers a record without an index and a
  // table that has been cleared meanwhile.
  if (initIndex >= 0 && std::size_t(initIndex) < m_UsedInitIndices.size())
    m_UsedInitIndices[std::size_t(initIndex)] = false;
  m_Players.erase(m_Players.begin() + index);
}

// The scripts are told while the role and the player list still describe the lost session; both
// are reset afterwards. Unlike Disconnect, this does not shut the transport down.
void NetworkManager::HandleServerLost(int id)
{
  m_Connecting = false;
  SendToAllGameObjects(kDisconnectedFromServer, id);
  m_Role = kPeerDisconnected;
  m_Players.clear();
}

// Reads an optional timestamp id with its 64-bit time, then the message id and the view id, and
// passes the rest to the view. Each check in between drops the whole update, so a view receives
// state only from a known player whose group is enabled.
void NetworkManager::RouteStateMessage(const TransportAddress& sender)
{
  std::uint8_t id = 0;
  if (!m_Stream.Read(id))
    return;
  // The time is in milliseconds and is divided by 1000 below: a stamp of 2500 gives 2.5 seconds,
  // and an update without a stamp gives -1.
  double time = -1000.0;
  if (id == kMsgTimestamp)
  {
    std::uint64_t stamp = 0;
    if (!m_Stream.Read(stamp) || !m_Stream.Read(id))
    {
      NetworkLogError("Truncated state update dropped.");
      return;
    }
    time = double(stamp);
  }
  NetworkViewID view;
  if (!ReadNetworkViewID(view, m_Stream))
  {
    NetworkLogError("Truncated state update dropped.");
    return;
  }
  // A client takes state only from its server; a stranger is refused before any
  // look-up.
  if (m_Role == kPeerClient && sender != m_ServerAddress)
  {
    NetworkLogError(FormatToString("State update was received from someone else than the server. Packet was ignored. Sender was %s", sender.ToString().c_str()));
    return;
  }
  NetworkMessageInfo info;
  info.timestamp = time / 1000.0;
  info.sender = FindPlayerIndexByAddress(sender);
  info.viewID = view;
  NetworkView* target = FindNetworkView(view);
  if (target == nullptr)
  {
    NetworkLogError(FormatToString("Received state update for view id' %s' but the NetworkView doesn't exist", view.ToString().c_str()));
    return;
  }
  // A sender with no record has number -1, finds no player here and is turned away along with
  // those whose group is switched off.
  const ConnectedPlayer* record = GetPlayerAddress(info.sender);
  if (record == nullptr || (record->receiveGroups & (1u << target->GetGroup())) == 0)
  {
    NetworkLogInfo(FormatToString("Received state update for view '%s' and ignored it because the channel %d is disabled.\n", view.ToString().c_str(), target->GetGroup()));
    return;
  }
  if (m_Role == kPeerClient && target->GetOwnerAddress().address != 0)
  {
    NetworkLogError("State update for an object this players owns has been received. Packet was ignored.");
    return;
  }
  // The server takes a view's state only from the player that owns it.
  if (m_Role == kPeerServer && m_AuthorityChecks && FindViewOwner(view) != info.sender)
  {
    NetworkLogError(FormatToString("State update for view ID %s from player %d, who does not own it, was ignored.", view.ToString().c_str(), info.sender));
    return;
  }
  // The stream now stands just behind the view id, where the state itself begins.
  target->ReceiveState(m_Stream, info, id);
}

bool NetworkManager::GroupInRange(int group) const
{
  if (group >= 0 && group < 32)
    return true;
  NetworkLogError(FormatToString("Network group %d is outside 0 to 31; ignored.", group));
  return false;
}

// Changes the mask for the whole peer and leaves each player's sendGroups as they are. Disconnect
// clears the mask and a new session sets every bit, so a choice made before connecting does not
// last.
void NetworkManager::SetSendingGlobal(int group, bool enabled)
{
  if (!GroupInRange(group))
    return;
  SetGroupBit(m_SendMask, group, enabled);
}

// A group out of range simply counts as disabled here, without the error GroupInRange would log.
bool NetworkManager::IsSendingGroupEnabled(int group) const
{
  return group >= 0 && group < 32 && (m_SendMask & (1u << group)) != 0;
}

// Works on the record of one connected player, so the setting ends with that record. On a client
// the list holds only the server, so the server's number is the one that can be given.
void NetworkManager::SetSendingEnabled(int player, int group, bool enabled)
{
  if (!GroupInRange(group))
    return;
  for (ConnectedPlayer& record : m_Players)
    if (record.playerNumber == player)
    {
      SetGroupBit(record.sendGroups, group, enabled);
      NetworkLogInfo(FormatToString(enabled ? "Enabling sending group %d for player %d" : "Disabling sending group %d for player %d", group, player));
      return;
    }
  NetworkLogError("SetSendingEnabled failed because the player is not connected.");
}

void NetworkManager::SetReceivingEnabled(int player, int group, bool enabled)
{
  if (!GroupInRange(group))
    return;
  for (ConnectedPlayer& record : m_Players)
    if (record.playerNumber == player)
    {
      // RouteStateMessage tests this mask against the group of the view that an update is for.
      SetGroupBit(record.receiveGroups, group, enabled);
      return;
    }
  NetworkLogError("SetReceivingEnabled failed because the player is not connected.");
}

std::vector<int> NetworkManager::GetPlayerNumbers() const
{
  std::vector<int> numbers;
  for (const ConnectedPlayer& record : m_Players)
    numbers.push_back(record.playerNumber);
  return numbers;
}

// The pointer leads into m_Players and is valid only until a player is added or removed. Null
// means the number is not connected.
const ConnectedPlayer* NetworkManager::GetPlayerAddress(int player) const
{
  for (const ConnectedPlayer& record : m_Players)
    if (record.playerNumber == player)
      return &record;
  return nullptr;
}

// Returns the player's number, not a position in m_Players, and -1 for an unknown address.
// AcceptClient relies on the -1 to recognise a new client.
int NetworkManager::FindPlayerIndexByAddress(const TransportAddress& address) const
{
  for (const ConnectedPlayer& record : m_Players)
    if (record.address == address)
      return record.playerNumber;
  return -1;
}

EngineString NetworkManager::GetPlayerIPAddress(int player) const
{
  // On a server that uses the proxy, -2 asks for the address others reach it by, which is the
  // proxy's; the port and GUID queries treat it alike. Otherwise an unknown player gives an empty
  // address, port 0 or the GUID "0".
  if (player == -2 && m_UseProxy && m_Role == kPeerServer)
    return EngineString(m_ProxyAddress.ToString(false).c_str());
  const ConnectedPlayer* record = GetPlayerAddress(player);
  return record != nullptr ? EngineString(record->address.ToString(false).c_str()) : EngineString();
}

int NetworkManager::GetPlayerPort(int player) const
{
  if (player == -2 && m_UseProxy && m_Role == kPeerServer)
    return m_RelayPort;
  const ConnectedPlayer* record = GetPlayerAddress(player);
  return record != nullptr ? record->address.port : 0;
}

EngineString NetworkManager::GetPlayerGUID(int player) const
{
  if (player == -2 && m_UseProxy && m_Role == kPeerServer)
    return EngineString(m_Peer->GetGuidFromAddress(m_ProxyAddress).ToString().c_str());
  const ConnectedPlayer* record = GetPlayerAddress(player);
  return record != nullptr ? EngineString(record->guid.c_str()) : EngineString("0");
}

EngineString NetworkManager::GetLocalGUID() const
{
  return m_Peer->GetMyGUID().ToString().c_str();
}

int NetworkManager::GetLocalPort() const
{
  return m_Peer->GetBoundPort();
}

int NetworkManager::GetPlayerPing(int player) const
{
  const ConnectedPlayer* record = GetPlayerAddress(player);
  return m_Peer->GetAveragePing(record != nullptr ? record->address : kUnassignedTransportAddress);
}

TransportAddress NetworkManager::GetPlayerTransportAddress(int player) const
{
  const ConnectedPlayer* record = GetPlayerAddress(player);
  return record != nullptr ? record->address : kUnassignedTransportAddress;
}

// Closes only the transport connection. The player's record is not touched here; DropPlayer is
// what removes it and tells the scripts.
void NetworkManager::CloseConnection(int player, bool sendNotification)
{
  const ConnectedPlayer* record = GetPlayerAddress(player);
  if (record == nullptr)
  {
    NetworkLogError("Couldn't close connection because the player is not connected.");
    return;
  }
  m_Peer->CloseConnection(record->address, sendNotification);
}

// Has to come before the transport starts. InitializeServer keeps the setting, while Connect
// switches it off again through Disconnect.
void NetworkManager::InitializeSecurity()
{
  if (m_Peer->IsActive())
  {
    NetworkLogError("You may not be connected when initializing security layer.");
    return;
  }
  m_Peer->InitializeSecurity();
}

// The length is passed along, so a password may contain zero bytes. It can be set before
// InitializeServer, which leaves it in place.
void NetworkManager::SetIncomingPassword(const EngineString& password)
{
  m_Peer->SetIncomingPassword(password.data(), password.size());
}

EngineString NetworkManager::GetIncomingPassword() const
{
  const std::string password = m_Peer->GetIncomingPassword();
  return EngineString(password.data(), password.size());
}

void NetworkManager::SetMaxConnections(int count)
{
  // -1 means no more than are connected now: with three players in the list the limit becomes 3.
  if (count == -1)
    count = int(m_Players.size());
  m_Peer->SetMaximumIncomingConnections(count);
  m_MaxConnections = count;
}

// Kept in the member as well as given to the allocator, because starting a session clears the
// allocator with this value and AcceptClient works out a client's batches from it. Values below 1
// are raised to 1.
void NetworkManager::SetMinimumAllocatableViewIDs(int count)
{
  m_MinimumViewIDs = count < 1 ? 1 : count;
  m_Allocator.SetMinimumAvailable(m_MinimumViewIDs);
}

// The network manager's sides of the services: NAT punch-through through the
// facilitator, the connection tester, the proxy relay.
#include <algorithm>
#include <cstring>
#include <random>
#include "Platform/Transport/NatPunchthroughClient.h"
#include "Platform/Transport/ServiceMessages.h"
#include "Platform/Transport/TransportTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr std::uint8_t kMsgClientInit = 131;
  constexpr std::uint8_t kMsgRemoveRPCs = 130;
  // Relayed clients whose password answer is awaited; the oldest gives way.
  constexpr std::size_t kMaxPasswordChallenges = 64;
  constexpr const char* kWrongServerPassword = "The remote system is using a password and has refused our connection because we did not set the correct password.";
  constexpr const char* kFacilitatorResolveError =
    "Cannot resolve facilitator address, make sure you are connected to the internet before connecting to a server with NAT punchthrough enabled";
  constexpr const char* kProxyResolveError = "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.";
}


// A host of 0 means the address is still unset, as ResetServiceSettings leaves it. The test keeps
// an unset facilitator from matching any sender, whatever port is stored beside the 0. IsProxy and
// IsConnectionTester follow the same rule.
bool NetworkManager::IsFacilitator(const TransportAddress& address) const
{
  return m_FacilitatorAddress.address != 0 && address == m_FacilitatorAddress;
}

bool NetworkManager::IsProxy(const TransportAddress& address) const
{
  return m_ProxyAddress.address != 0 && address == m_ProxyAddress;
}

bool NetworkManager::IsConnectionTester(const TransportAddress& address) const
{
  return m_ConnectionTesterAddress.address != 0 && address == m_ConnectionTesterAddress;
}

bool NetworkManager::QueryPublicAddress() const
{
  // A query installed through SetPublicAddressQuery replaces the machine's own answer; null falls
  // back to HavePublicAddress.
  return m_PublicAddressQuery != nullptr ? m_PublicAddressQuery() : HavePublicAddress();
}

// Puts the service settings back to their unset state: hosts of 0 with the default ports, so a
// later resolve has to fill in the host again. The old facilitator and old master server addresses
// and the relay port are left as they are.
void NetworkManager::ResetServiceSettings()
{
  // Goes through SetUseNat instead of clearing the flag, because the plug-in has to be detached
  // from the peer as well.
  if (m_UseNat)
    SetUseNat(false);
  m_FacilitatorAddress = TransportAddress{0, 50005, 0xFFFF};
  m_ConnectionTesterAddress = TransportAddress{0, 10737, 0xFFFF};
  // The tester took its address when it was built, so it is dropped together with that address.
  // The -1 below makes the next TestConnection build a new one and run it.
  m_ConnectionTester.reset();
  m_ConnectionTestResult = -1;
  m_ProxyAddress = TransportAddress{0, 10746, 0xFFFF};
  m_UseProxy = false;
  m_ProxyPassword.clear();
}

// NAT punch-through

void NetworkManager::SetUseNat(bool useNat)
{
  // Attach and detach stay paired because an unchanged value returns here: a second
  // SetUseNat(true) does not attach the plug-in twice.
  if (useNat == m_UseNat)
    return;
  m_UseNat = useNat;
  // The flag starts as false, so the first change that gets here turns NAT on and creates the
  // client. It is kept when NAT is turned off again, which is why the detach below always has an
  // object to pass.
  if (m_NatClient == nullptr)
    m_NatClient = std::make_unique<NatPunchthroughClient>();
  if (useNat)
  {
    // The plug-in gets the current facilitator before it is attached. Later changes of
    // m_FacilitatorAddress have to be handed to it separately, as ConnectToFacilitator,
    // ConnectToGuid and ChangeFacilitator do.
    m_NatClient->SetFacilitator(m_FacilitatorAddress);
    m_Peer->AttachPlugin(m_NatClient.get());
  }
  else
    m_Peer->DetachPlugin(m_NatClient.get());
}

TransportAddress NetworkManager::GetFacilitatorAddress(bool resolve)
{
  // The lookup works on the member itself, so the comparisons in IsFacilitator use the resolved
  // host from then on. Without resolve the caller may get an address whose host is still 0.
  if (resolve)
    ResolveAddress(m_FacilitatorAddress, nullptr, nullptr, kFacilitatorResolveError);
  return m_FacilitatorAddress;
}

// failure is a format string with one %s, filled with the facilitator's address. Success here only
// means that the request went out; the acceptance arrives later as a packet and is handled in
// HandleServiceConnectionAccepted.
void NetworkManager::ConnectToFacilitator(const char* failure)
{
  GetFacilitatorAddress(true);
  if (m_NatClient != nullptr)
    m_NatClient->SetFacilitator(m_FacilitatorAddress);
  if (!m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, nullptr, 0))
    ErrorString(FormatToString(failure, m_FacilitatorAddress.ToString().c_str()));
}

// Starts a connect that is finished by later packets: the facilitator accepts,
// StartNatPunchthrough asks for the target, and the success message in HandleNatMessage connects
// to the server. A return of 0 therefore says only that the request to the facilitator was sent.
int NetworkManager::ConnectToGuid(const TransportGUID& guid, int listenPort, const char* password)
{
  SetUseNat(true);
  Disconnect(200, true);
  // Kept for the connect to the server itself, which HandleNatMessage makes once the punch-through
  // succeeded. The connect to the facilitator below carries no password. Null is stored as an
  // empty string.
  m_ConnectPassword = password != nullptr ? password : "";
  // The range is checked before the cast, which would otherwise wrap: 65536 would become port 0.
  if (listenPort < 0 || listenPort > 65535 || !m_Peer->Startup(2, std::uint16_t(listenPort)))
  {
    ErrorString("Failed to initialize network connection before connecting.");
    return -2;
  }
  GetFacilitatorAddress(true);
  m_NatClient->SetFacilitator(m_FacilitatorAddress);
  const std::string facilitator = m_FacilitatorAddress.ToString();
  if (!m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, nullptr, 0))
  {
    ErrorString(FormatToString("Failed to connect to NAT facilitator at %s\n", facilitator.c_str()));
    return -2;
  }
  NetworkLogInfo(FormatToString("Sent connect request to facilitator at %s\n", facilitator.c_str()));
  // Target and flag are set only after the request went out. The flag lets
  // HandleServiceConnectionAccepted start the punch-through, and HandleNatMessage accepts a
  // success only while it is set and the GUID equals this one.
  m_NatTargetGUID = guid;
  m_NatConnectPending = true;
  return 0;
}

void NetworkManager::StartNatPunchthrough()
{
  const std::string facilitator = m_FacilitatorAddress.ToString();
  NetworkLogInfo(FormatToString("Connected to facilitator at %s\n", facilitator.c_str()));
  NetworkLogInfo(FormatToString("Doing NAT punch through to %s using %s\n", m_NatTargetGUID.ToString().c_str(), facilitator.c_str()));
  // Needs a NAT client, which exists once SetUseNat(true) has run; the caller checks m_UseNat
  // first. The outcome comes back as one of the messages HandleNatMessage handles.
  m_NatClient->OpenNAT(*m_Peer, m_NatTargetGUID, m_FacilitatorAddress);
}

void NetworkManager::ChangeFacilitator(const TransportAddress& address)
{
  // The close has to come before the members are overwritten, since it names the old facilitator.
  // Its address is remembered so that a server swallows the disconnection notice that may still
  // follow, instead of reconnecting.
  m_Peer->CloseConnection(m_FacilitatorAddress, true);
  m_OldFacilitatorAddress = m_FacilitatorAddress;
  // Only the host and the port are taken over; the third field of the stored address keeps its
  // value.
  m_FacilitatorAddress.address = address.address;
  m_FacilitatorAddress.port = address.port;
  if (m_NatClient != nullptr)
    m_NatClient->SetFacilitator(m_FacilitatorAddress);
  // The conditions short-circuit: an inactive peer just stores the new address, and one already
  // connected to it sends nothing. The error is written only when a connect was tried and refused.
  if (m_Peer->IsActive() && !m_Peer->IsConnected(m_FacilitatorAddress) &&
      !m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, nullptr, 0))
    ErrorString("Internal problem connecting to new facilitator address");
}

// Handles the outcome of a punch-through. It reads m_Packet, which must point at the packet being
// handled, and steps over the id byte first.
void NetworkManager::HandleNatMessage(int id)
{
  const TransportPacket& packet = *m_Packet;
  BitStream stream(packet.data.data(), packet.data.size());
  stream.IgnoreBytes(1);
  switch (id)
  {
    case kMsgNatTargetNotConnected:
    case kMsgNatConnectionToTargetLost:
    {
      // The GUID must be whole, and only the facilitator of the connect this
      // peer started speaks of its target.
      std::uint64_t guid = 0;
      if (!stream.Read(guid))
      {
        NetworkLogError(FormatToString("Truncated NAT message %d from %s dropped.", id, packet.sender.ToString().c_str()));
        return;
      }
      if (!m_NatConnectPending || !IsFacilitator(packet.sender))
      {
        NetworkLogError(FormatToString("NAT message %d from %s ignored: no punch-through through it is pending.", id, packet.sender.ToString().c_str()));
        return;
      }
      TransportGUID target;
      target.g = guid;
      // The attempt is over. With the flag cleared, a repeat of the message is logged and ignored
      // above, so scripts hear of the failure once.
      m_NatConnectPending = false;
      if (id == kMsgNatTargetNotConnected)
        ErrorString(FormatToString("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(), packet.sender.ToString().c_str()));
      else
        ErrorString(FormatToString("Connection to target %s lost\n", target.ToString().c_str()));
      SendToAllGameObjects(kFailedToConnect, id);
      return;
    }
    case kMsgNatPunchthroughFailed:
    {
      // The flag is a single bit in this message, while the success message below carries it as a
      // whole byte; each read has to match its own layout.
      bool initiator = false;
      if (!stream.ReadBit(initiator))
      {
        NetworkLogError(FormatToString("Truncated NAT message %d from %s dropped.", id, packet.sender.ToString().c_str()));
        return;
      }
      // Only the side that started the punch-through has a connect that can fail, so only it ends
      // the pending attempt and tells the scripts. The receiving side just logs.
      if (initiator)
      {
        m_NatConnectPending = false;
        ErrorString(FormatToString("Initiating NAT punchthrough attempt to target %s failed\n", packet.guid.ToString().c_str()));
        SendToAllGameObjects(kFailedToConnect, id);
      }
      else
        ErrorString(FormatToString("Receiving NAT punchthrough attempt from target %s failed\n", packet.guid.ToString().c_str()));
      return;
    }
    case kMsgNatPunchthroughSucceeded:
    {
      std::uint8_t initiator = 0;
      if (!stream.Read(initiator))
      {
        NetworkLogError(FormatToString("Truncated NAT message %d from %s dropped.", id, packet.sender.ToString().c_str()));
        return;
      }
      // 0 marks the accepting side. It makes no connect of its own, since the initiator is the one
      // that connects after a success.
      if (initiator == 0)
      {
        NetworkLogInfo(FormatToString("Successfully accepted NAT punchthrough connection from %s\n", packet.sender.ToString().c_str()));
        return;
      }
      // Only the punch-through this client asked for, to the GUID it named,
      // may send its connect somewhere.
      if (!m_NatConnectPending || packet.guid != m_NatTargetGUID)
      {
        NetworkLogError(FormatToString("NAT punch-through success from %s ignored: it is not the pending target.", packet.sender.ToString().c_str()));
        return;
      }
      m_NatConnectPending = false;
      NetworkLogInfo(FormatToString("Successfully performed NAT punchthrough to %s\n", packet.sender.ToString().c_str()));
      // From here on the server is known by the address the punch-through reported, not by its
      // GUID.
      m_ServerAddress = packet.sender;
      // An empty password is passed as null with length 0, meaning no password. m_Connecting is
      // set only when the transport took the request.
      const std::size_t length = m_ConnectPassword.size();
      if (!m_Peer->Connect(packet.sender.ToString(false).c_str(), packet.sender.port, length > 0 ? m_ConnectPassword.c_str() : nullptr, length))
        ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
      else
        m_Connecting = true;
      return;
    }
    default:
      return;
  }
}

// Connection tester

int NetworkManager::TestConnection(bool forceNATTest, bool forceNewTest)
{
  // -1 stands for no cached result. As long as RunTest returns -1, a further call goes on to
  // RunTest again; any other value is returned from the cache until a new test is forced or the
  // tester's address changes.
  if (m_ConnectionTestResult != -1 && !forceNewTest)
    return m_ConnectionTestResult;
  if (m_ConnectionTester == nullptr)
    m_ConnectionTester = std::make_unique<ConnectionTester>(*this, m_ConnectionTesterAddress, m_Clock);
  m_ConnectionTestResult = m_ConnectionTester->RunTest(forceNATTest);
  return m_ConnectionTestResult;
}

void NetworkManager::SetConnectionTesterAddress(const TransportAddress& address)
{
  m_ConnectionTesterAddress = address;
  // A new tester is built with the address already, but an existing one still holds the former
  // address, so SetAddress runs in both cases. The cached result belonged to the former address
  // and is cleared.
  if (m_ConnectionTester == nullptr)
    m_ConnectionTester = std::make_unique<ConnectionTester>(*this, address, m_Clock);
  m_ConnectionTester->SetAddress(address);
  m_ConnectionTestResult = -1;
}

// The proxy relay and the services' connection notices

void NetworkManager::ConnectToProxy()
{
  // The lookup fills in m_ProxyAddress itself; IsProxy matches nothing until its host is set, so
  // the proxy's packets could not be recognised without it.
  ResolveAddress(m_ProxyAddress, nullptr, nullptr, kProxyResolveError);
  if (!m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.empty() ? nullptr : m_ProxyPassword.c_str(),
                       m_ProxyPassword.size()))
    ErrorString(FormatToString("Failed to connect to proxy server at %s.", m_ProxyAddress.ToString().c_str()));
}

// Sorts out accepted connections that belong to a service. True means the notice is used up; false
// leaves it to the caller as an ordinary connection. The role decides what happens, because the
// same facilitator or proxy serves servers and clients differently.
bool NetworkManager::HandleServiceConnectionAccepted()
{
  const TransportAddress sender = m_Packet->sender;
  const bool facilitator = IsFacilitator(sender);
  if (m_UseNat && facilitator && m_Role != kPeerServer)
  {
    // Without a pending ConnectToGuid there is nothing to punch through to, yet the notice is
    // still used up: the facilitator must not be taken for a game server.
    if (m_NatConnectPending)
      StartNatPunchthrough();
    return true;
  }
  if (facilitator && m_Role == kPeerServer)
  {
    NetworkLogInfo(FormatToString("Connected to facilitator at %s\n", sender.ToString().c_str()));
    return true;
  }
  // A server registers with the proxy as soon as it is connected. The proxy answers with the same
  // message id and a port, which HandleProxyMessage stores as the relay port.
  if (IsProxy(sender) && m_Role == kPeerServer)
  {
    if (!m_UseProxy)
    {
      ErrorString("Connected to proxy server but proxy support not enabled.");
      return true;
    }
    BitStream registration;
    registration.Write<std::uint8_t>(kMsgProxyRegister);
    registration.Write<std::int32_t>(1);
    NetworkLogInfo(FormatToString("Sending init req. to proxy server at %s", sender.ToString().c_str()));
    if (!m_Peer->Send(registration, kPriorityHigh, kReliableOrdered, 0, sender, false))
      ErrorString("Failed to send server init to proxy server.");
    return true;
  }
  // For a client, reaching the proxy is only half of the connect. The role stays disconnected and
  // m_Connecting stays set until the server behind the proxy accepts, and
  // HandleProxiedClientMessage relies on both.
  if (m_UseProxy && IsProxy(sender) && m_Role == kPeerDisconnected && m_Connecting)
  {
    SendProxiedClientInit();
    return true;
  }
  return false;
}

// Asks the proxy to pass this client on to the server in m_ServerAddress, which must be set by
// then. The fields have no tags, so their order and widths are the format: id, number, server
// address, two bits, number.
void NetworkManager::SendProxiedClientInit()
{
  BitStream init;
  init.Write<std::uint8_t>(kMsgProxyClientInit);
  init.Write<std::int32_t>(1);
  WriteTransportAddress(m_ServerAddress, init);
  // The password stays here: the server challenges it through the proxy and gets
  // only its digest under that challenge, as a direct connection does.
  init.WriteBit(false);
  init.WriteBit(m_UseNat);
  init.Write<std::int32_t>(1);
  NetworkLogInfo(FormatToString("Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str()));
  if (!m_Peer->Send(init, kPriorityHigh, kReliableOrdered, 0, m_ProxyAddress, false))
    ErrorString("Failed to send client init to server.");
  NetworkLogInfo(FormatToString("Connected to %s\n", m_ProxyAddress.ToString().c_str()));
}

// The counterpart for lost connections: true means the loss concerned a service and needs no
// further handling. The order matters, because the server's cases for former services and its
// reconnect come before the general facilitator case.
bool NetworkManager::HandleServiceDisconnection(int id)
{
  const TransportAddress sender = m_Packet->sender;
  // Notices from services this server has moved away from are expected and ignored. IsAssigned
  // keeps an address that was never set from matching.
  if (m_Role == kPeerServer && m_OldMasterServerAddress.IsAssigned() && sender == m_OldMasterServerAddress)
    return true;
  if (m_Role == kPeerServer && m_OldFacilitatorAddress.IsAssigned() && sender == m_OldFacilitatorAddress)
    return true;
  if (IsConnectionTester(sender))
    return true;
  // A server needs the facilitator for as long as it runs, so it reconnects at once. Any other
  // role reaches the next test, which just uses up the notice.
  if (IsFacilitator(sender) && m_Role == kPeerServer)
  {
    if (m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, nullptr, 0))
      LogString("Connection lost to NAT facilitator, reconnecting.\n");
    else
      ErrorString(FormatToString("Failed to reconnect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str()));
    return true;
  }
  if (IsFacilitator(sender))
    return true;
  if (IsProxy(sender) && (m_UseProxy || m_Role == kPeerServer))
  {
    NetworkLogFull(FormatToString("Lost connection to proxy server at %s", sender.ToString().c_str()));
    // For a proxied client the proxy carries the connection to its server, so losing one is losing
    // the other. A server only logs the loss here.
    if (m_Role == kPeerClient)
      HandleServerLost(id);
    else if (m_Role == kPeerDisconnected && m_Connecting)
    {
      // Closed before the server took this client (the proxy did not know the server
      // named): the connect failed, and the game hears of it.
      ErrorString(FormatToString("The proxy server at %s closed the connection before the server %s accepted it.", sender.ToString().c_str(),
                                 m_ServerAddress.ToString().c_str()));
      FailToConnect(kMsgConnectionAttemptFailed);
    }
    return true;
  }
  return false;
}

// Unpacks what the proxy sends to a server. A relayed message has its id in byte 0, the client's
// address in bytes 1 to 6 and the client's own message from byte 7 on. The inner message is then
// handled as if it came from that client.
void NetworkManager::HandleProxyMessage(int id)
{
  const TransportPacket& packet = *m_Packet;
  const TransportAddress sender = packet.sender;
  // Relay messages come from the proxy this peer was told to use, and from no one else.
  if (!m_UseProxy || m_Role != kPeerServer || !IsProxy(sender))
  {
    NetworkLogError(FormatToString("Proxy message %d from %s refused: it is not the configured proxy server.", id, sender.ToString().c_str()));
    return;
  }
  BitStream stream(packet.data.data(), packet.data.size());
  stream.IgnoreBytes(1);
  // The answer to the registration carries no client address, so it has to be handled before the
  // address is read.
  if (id == kMsgProxyRegister)
  {
    std::int32_t version = 0;
    std::uint16_t port = 0;
    if (!stream.Read(version) || !stream.Read(port))
    {
      NetworkLogError(FormatToString("Truncated proxy answer from %s dropped.", sender.ToString().c_str()));
      return;
    }
    NetworkLogFull(FormatToString("Proxy version %d", int(version)));
    // Port 0 means that the proxy had no port to give. Scripts get the server-initialized message
    // in both cases, with -2 after a success and -1 after a failure.
    if (port != 0)
    {
      m_RelayPort = port;
      NetworkLogFull(FormatToString("Successfully initialized relay service from proxy server. Using port %u.", unsigned(port)));
      SendToAllGameObjects(kServerInitialized, -2);
    }
    else
    {
      NetworkLogFull("Failed to initialize relay service from proxy server. No available ports reported.");
      SendToAllGameObjects(kServerInitialized, -1);
    }
    return;
  }
  TransportAddress client;
  // At least 8 bytes must be there because byte 7 is read next, and because the lengths below are
  // computed as size minus 7 or minus 8 and would wrap on a shorter packet.
  if (!ReadTransportAddress(client, stream) || packet.data.size() < 8)
  {
    NetworkLogError(FormatToString("Truncated relayed message from %s dropped.", sender.ToString().c_str()));
    return;
  }
  // What the relayed message causes counts against the client behind the proxy.
  m_LogSender = client;
  // The inner id is at byte 7, unless a timestamp comes first: then byte 7 is the timestamp's id,
  // bytes 8 to 15 hold its value and the real id is at byte 16. That takes at least 17 bytes.
  std::size_t innerAt = 7;
  if (packet.data[7] == kMsgTimestamp)
  {
    if (packet.data.size() < 17)
    {
      NetworkLogError(FormatToString("Truncated relayed message from %s dropped.", sender.ToString().c_str()));
      return;
    }
    innerAt = 16;
  }
  const int inner = packet.data[innerAt];
  const std::string clientText = client.ToString();
  // Behind a password only the client's init, its answer to the challenge and its
  // leaving pass before it is a player: a proxied peer gets no further without the
  // password than a direct one.
  if (m_Peer->HasIncomingPassword() && inner != kMsgClientInit && inner != kMsgProxyPasswordAnswer && inner != kMsgDisconnectionNotification &&
      FindPlayerIndexByAddress(client) == -1)
  {
    // Each refused address is logged when it enters the list, not for every message. The list
    // holds 64 addresses; a 65th pushes out the oldest, which would be logged again if it sent
    // more.
    if (std::find(m_RefusedRelayedClients.begin(), m_RefusedRelayedClients.end(), client) == m_RefusedRelayedClients.end())
    {
      if (m_RefusedRelayedClients.size() >= kMaxPasswordChallenges)
        m_RefusedRelayedClients.erase(m_RefusedRelayedClients.begin());
      m_RefusedRelayedClients.push_back(client);
      NetworkLogError(FormatToString("Relayed message %d from %s dropped: the proxied client has not given the server's password.", inner, clientText.c_str()));
    }
    return;
  }
  switch (inner)
  {
    case kMsgRPC:
    {
      // The peer refuses calls by names it does not know, so script names reported since the last
      // registration are added before the call is dispatched. The data starts at byte 7, not at
      // innerAt, so a timestamp in front of the call is passed along.
      RegisterScriptRPCNames();
      const std::string error = m_Peer->HandleRPCData(packet.data.data() + 7, packet.data.size() - 7, client, packet.guid);
      if (!error.empty())
        NetworkLogError(FormatToString("Error receiving proxy RPC: %s", error.c_str()));
      return;
    }
    case kMsgDisconnectionNotification:
      // The challenge entry is removed whether or not the client is a player, since the left side
      // runs first. A client that was still being checked has nothing else to clean up.
      if (ForgetPasswordChallenge(client) && FindPlayerIndexByAddress(client) == -1)
      {
        NetworkLogInfo(FormatToString("A proxied client left before its password was checked, IP %s", clientText.c_str()));
        return;
      }
      // Logged before the drop, because the player's index cannot be looked up once its record is
      // gone.
      NetworkLogInfo(FormatToString("A proxied client has disconnected from this server. Player ID %d, IP %s", FindPlayerIndexByAddress(client), clientText.c_str()));
      DropPlayer(client);
      return;
    case kMsgRemoveRPCs:
      m_Stream.SetData(packet.data.data() + 7, packet.data.size() - 7);
      HandleRemoveRPCsMessage(client);
      return;
    case kMsgProxyPasswordAnswer:
      // The digest follows the inner id, so it begins at byte 8: a packet of 40 bytes leaves 32,
      // the least that CheckPasswordAnswer takes.
      CheckPasswordAnswer(client, packet.data.data() + 8, packet.data.size() - 8);
      return;
    case 127:
    case 128:
      NetworkLogFull(FormatToString("State update from client %s, through proxy", clientText.c_str()));
      // The stream starts at byte 7, so a timestamped state message is routed with its timestamp
      // still in front.
      m_Stream.SetData(packet.data.data() + 7, packet.data.size() - 7);
      RouteStateMessage(client);
      return;
    case kMsgClientInit:
    {
      std::int32_t version = 0;
      // After the id and the version are read, m_Stream stands at the protocol number, and
      // AcceptClient goes on from there. A read added or removed here would shift what it gets.
      m_Stream.SetData(packet.data.data() + 7, packet.data.size() - 7);
      m_Stream.IgnoreBytes(1);
      if (m_Stream.Read(version))
        NetworkLogFull(FormatToString("Proxy version %d", int(version)));
      // With a password set, a new client is challenged first. Its protocol number is saved with
      // the challenge, because m_Stream will have been reused by the time the answer arrives. A
      // client that is already a player is not challenged again.
      if (m_Peer->HasIncomingPassword() && FindPlayerIndexByAddress(client) == -1)
      {
        std::int32_t protocol = 0;
        m_Stream.Read(protocol);
        ChallengeRelayedClient(client, protocol);
        return;
      }
      AcceptClient(&client);
      return;
    }
    default:
      NetworkLogError(FormatToString("Unhandled relayed message %d from %s", inner, sender.ToString().c_str()));
      return;
  }
}

// A relayed client's password: the server's challenge, the client's answer, the check.

void NetworkManager::ChallengeRelayedClient(const TransportAddress& client, std::int32_t protocol)
{
  // Keeps one challenge per client: a repeated init replaces the nonce, and an answer computed for
  // the former one no longer matches.
  ForgetPasswordChallenge(client);
  // With 64 challenges waiting, the oldest is removed to make room. If that client answers later,
  // the answer is dropped as not asked for and it has to send its init again.
  if (m_PasswordChallenges.size() >= kMaxPasswordChallenges)
    m_PasswordChallenges.erase(m_PasswordChallenges.begin());
  std::random_device device;
  PasswordChallenge challenge;
  challenge.client = client;
  // Joins two 32-bit draws into one 64-bit nonce: draws of 1 for the upper half and 2 for the
  // lower give 0x0000000100000002.
  challenge.nonce = (std::uint64_t(device()) << 32) ^ device();
  challenge.protocol = protocol;
  m_PasswordChallenges.push_back(challenge);
  BitStream message;
  // Messages to a relayed client go to the proxy with the client's address in front. The client
  // reads the nonce straight after the id, so only the part behind the address reaches it.
  message.Write<std::uint8_t>(kMsgProxyToClient);
  WriteTransportAddress(client, message);
  message.Write<std::uint8_t>(kMsgProxyPasswordChallenge);
  message.Write<std::uint64_t>(challenge.nonce);
  if (!m_Peer->Send(message, kPriorityHigh, kReliableOrdered, 0, m_ProxyAddress, false))
    ErrorString("Failed to send the password challenge to a proxied client.");
}

bool NetworkManager::ForgetPasswordChallenge(const TransportAddress& client)
{
  // Returning right after the erase matters, as the iterator is invalid then. One match is enough
  // because ChallengeRelayedClient never leaves two entries for a client.
  for (auto at = m_PasswordChallenges.begin(); at != m_PasswordChallenges.end(); ++at)
    if (at->client == client)
    {
      m_PasswordChallenges.erase(at);
      return true;
    }
  return false;
}

void NetworkManager::CheckPasswordAnswer(const TransportAddress& client, const std::uint8_t* digest, std::size_t size)
{
  // A copy, not a reference: the entry is erased before the protocol number is used further down.
  PasswordChallenge challenge;
  bool found = false;
  for (PasswordChallenge& pending : m_PasswordChallenges)
    if (pending.client == client && !pending.answered && size >= 32)
    {
      // One answer per challenge; the entry stays until the client leaves.
      pending.answered = true;
      challenge = pending;
      found = true;
    }
  if (!found)
  {
    NetworkLogError(FormatToString("Password answer from proxied client %s dropped: none was asked for.", client.ToString().c_str()));
    return;
  }
  // The digest is checked against the password set now, which may have changed since the challenge
  // was sent. On a mismatch the client is told so; its entry stays marked as answered, so another
  // answer to the same nonce is dropped.
  if (!TransportPasswordDigestMatches(challenge.nonce, m_Peer->GetIncomingPassword(), digest))
  {
    BitStream refusal;
    refusal.Write<std::uint8_t>(kMsgProxyToClient);
    WriteTransportAddress(client, refusal);
    refusal.Write<std::uint8_t>(kMsgProxyPasswordRefused);
    refusal.Write<std::uint8_t>(kMsgInvalidPassword);
    NetworkLogInfo(FormatToString("Proxied client %s refused: wrong password.", client.ToString().c_str()));
    if (!m_Peer->Send(refusal, kPriorityHigh, kReliableOrdered, 0, m_ProxyAddress, false))
      ErrorString("Failed to send the password refusal to a proxied client.");
    return;
  }
  ForgetPasswordChallenge(client);
  // AcceptClient reads the protocol number from m_Stream, which by now holds other data. The
  // stream is rebuilt with the number saved from the init, so the accept runs as it does for a
  // client that needed no password.
  m_Stream.Reset();
  m_Stream.Write<std::int32_t>(challenge.protocol);
  AcceptClient(&client);
}

// The connecting client's side of the password check: it answers the challenge, or gives up when
// refused. Both arrive while it has no role yet.
void NetworkManager::HandleProxiedClientMessage(int id)
{
  const TransportPacket& packet = *m_Packet;
  // Only the proxy this client is connecting through speaks for its server, and only
  // before the server took it.
  if (!m_UseProxy || !IsProxy(packet.sender) || m_Role != kPeerDisconnected || !m_Connecting)
  {
    NetworkLogError(FormatToString("Proxy message %d from %s ignored: no connect through it is pending.", id, packet.sender.ToString().c_str()));
    return;
  }
  BitStream stream(packet.data.data(), packet.data.size());
  stream.IgnoreBytes(1);
  if (id == kMsgProxyPasswordChallenge)
  {
    std::uint64_t nonce = 0;
    if (!stream.Read(nonce))
    {
      NetworkLogError(FormatToString("Truncated password challenge from %s dropped.", packet.sender.ToString().c_str()));
      return;
    }
    // 32 bytes is the size the server requires. The password itself is not sent, only its digest
    // under the server's nonce.
    std::uint8_t digest[32];
    ComputeTransportPasswordDigest(nonce, std::string(m_ConnectPassword.data(), m_ConnectPassword.size()), digest);
    BitStream answer;
    answer.Write<std::uint8_t>(kMsgProxyPasswordAnswer);
    answer.WriteBytes(digest, sizeof(digest));
    if (!m_Peer->Send(answer, kPriorityHigh, kReliableOrdered, 0, m_ProxyAddress, false))
      ErrorString("Failed to send client init to server.");
    return;
  }
  // Refused by the server behind the proxy: as a direct server's refusal.
  ErrorString(kWrongServerPassword);
  // The refusal is only a message, so the client closes its connection to the proxy itself and
  // then reports the failed connect with the code for a wrong password.
  m_Peer->CloseConnection(m_ProxyAddress, true);
  FailToConnect(kMsgInvalidPassword);
}

EngineString NetworkManager::GetExternalIP() const
{
  // No particular peer is named in the query. While no external address is known, scripts get the
  // placeholder text here and port 0 from GetExternalPort.
  const TransportAddress address = m_Peer->GetExternalID(kUnassignedTransportAddress);
  return address.IsAssigned() ? EngineString(address.ToString(false).c_str()) : EngineString("UNASSIGNED_SYSTEM_ADDRESS");
}

int NetworkManager::GetExternalPort() const
{
  const TransportAddress address = m_Peer->GetExternalID(kUnassignedTransportAddress);
  return address.IsAssigned() ? address.port : 0;
}

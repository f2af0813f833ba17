/*
 * Runs connections over a TransportHost: a handshake with password and optional encryption, then
 * messages, pings, plug-ins and remote calls. Receive drives it all: it drains the link's events
 * into m_Connections and m_Incoming, runs the plug-ins, sends what was queued and returns one
 * packet, so a peer that isn't polled makes no progress. A connecting peer waits for the server's
 * challenge, answers with a hello and is open on the accept; application data passes only between
 * open connections. InitializeSecurity has to come before Startup.
 */
#include "Platform/Transport/TransportPeer.h"
#include <chrono>
#include <cstring>
#include <nettle/sha2.h>
#include <random>
#include "Platform/Transport/HostAddresses.h"
#include "Platform/Transport/StringCodec.h"
#include "Platform/Transport/TransportTable.h"

namespace
{
  // Link channels: 0 the peer's own control exchange, 1..8 the ordering channels
  // (taken modulo 8), 9 plain reliable and unreliable sends.
  constexpr int kControlChannel = 0;
  constexpr int kOrderedChannels = 8;
  constexpr int kUnorderedChannel = 1 + kOrderedChannels;
  // Channels count from 0, so the number to bind is one more than the highest: 10 for 0 to 9.
  constexpr int kLinkChannels = kUnorderedChannel + 1;

  enum : std::uint8_t { kCtlChallenge = 1, kCtlHello, kCtlAccept, kCtlRefuse, kCtlPing, kCtlPong };
  // The first byte of a connectionless datagram, which HandleDatagram sorts by.
  enum : std::uint8_t { kDatagramPing = 'P', kDatagramPong = 'O', kDatagramPlugin = 'X' };

  constexpr std::uint32_t kOccasionalPingMs = 1000;
  constexpr std::uint32_t kLoopbackAddress = 0x7F000001u;

  // A steady clock does not jump when the system time is set, so differences of its values can be
  // trusted for pings and time-outs.
  std::uint64_t SteadyMilliseconds()
  {
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }

  std::uint64_t RandomWord()
  {
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ device();
  }

  void WriteAddress(BitStream& stream, const TransportAddress& address)
  {
    stream.Write<std::uint32_t>(address.address);
    stream.Write<std::uint16_t>(address.port);
  }
}

// SHA-256 over the challenge and then the password. The challenge goes in as eight bytes, highest
// first, so both ends get the same digest whatever their byte order; a new challenge gives a new
// digest for the same password.
void ComputeTransportPasswordDigest(std::uint64_t challenge, const std::string& password, std::uint8_t digest[32])
{
  sha256_ctx context;
  sha256_init(&context);
  std::uint8_t word[8];
  for (int i = 0; i < 8; ++i)
    word[i] = std::uint8_t(challenge >> (56 - 8 * i));
  sha256_update(&context, sizeof(word), word);
  sha256_update(&context, password.size(), reinterpret_cast<const std::uint8_t*>(password.data()));
  sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
}

bool TransportPasswordDigestMatches(std::uint64_t challenge, const std::string& password, const std::uint8_t digest[32])
{
  std::uint8_t expected[32];
  ComputeTransportPasswordDigest(challenge, password, expected);
  // Every byte is compared, whatever the first difference.
  std::uint8_t difference = 0;
  for (int i = 0; i < 32; ++i)
    difference |= std::uint8_t(expected[i] ^ digest[i]);
  return difference == 0;
}

TransportPeer::TransportPeer(TransportClock clock) : m_Clock(clock != nullptr ? clock : &SteadyMilliseconds)
{
  m_GUID.g = RandomWord();
  // The unassigned value means "no peer" elsewhere, so a draw that hits it is replaced.
  if (m_GUID == kUnassignedTransportGUID)
    m_GUID.g = 1;
}

TransportPeer::~TransportPeer()
{
  Shutdown(0);
}

// True without any change when already started; the arguments are then ignored. The host is stored
// only after a successful bind, so a failed start leaves the peer stopped and free to try another
// port.
bool TransportPeer::Startup(int maxConnections, std::uint16_t port)
{
  if (m_Host != nullptr)
    return true;
  std::unique_ptr<TransportHost> host = CreateTransportHost();
  if (!host->Bind(port, maxConnections, kLinkChannels))
    return false;
  m_Host = std::move(host);
  return true;
}

// Sends notices to the open connections, waits up to blockMs for them to finish, then drops all
// connections, unread packets and queued sends. With 0, as from the destructor, the notices are
// flushed but not waited for.
void TransportPeer::Shutdown(std::uint32_t blockMs)
{
  if (m_Host == nullptr)
    return;
  bool waiting = false;
  for (auto& [handle, connection] : m_Connections)
    if (connection.state == kOpen)
    {
      m_Host->Disconnect(handle, true);
      waiting = true;
    }
  m_Host->Flush();
  // The notices leave while the link is serviced; the wait is bounded by real time
  // and by a count, whatever clock the peer was given.
  const std::uint64_t until = SteadyMilliseconds() + blockMs;
  for (int round = 0; waiting && round < 100000 && SteadyMilliseconds() < until; ++round)
  {
    TransportHostEvent event;
    // Other events polled here are discarded, so messages arriving during the wait are lost.
    while (m_Host->Poll(event))
      if (event.kind == TransportHostEvent::kDisconnected || event.kind == TransportHostEvent::kTimedOut)
        m_Connections.erase(event.connection);
    m_Host->Flush();
    waiting = false;
    for (auto& [handle, connection] : m_Connections)
      waiting = waiting || connection.state == kOpen;
  }
  m_Host->Close();
  m_Host.reset();
  m_Connections.clear();
  m_Incoming.clear();
  for (auto& queue : m_Queued)
    queue.clear();
}

// True means an attempt is under way or a connection exists; the outcome comes as a packet from
// Receive. An attempt already running to this address is left as it is, with its first password.
// The link gives up after attempts times intervalMs: 12 attempts at 500 ms make 6000 ms.
bool TransportPeer::Connect(const char* host, std::uint16_t port, const char* password, std::size_t passwordLength, int attempts, std::uint32_t intervalMs)
{
  if (m_Host == nullptr || host == nullptr)
    return false;
  TransportAddress address;
  if (!LookupHostIPv4(host, address.address))
    return false;
  address.port = port;
  if (Connection* existing = FindByAddress(address))
  {
    if (existing->state == kOpen)
      DeliverId(kMsgAlreadyConnected, existing, address);
    return true;
  }
  std::uint32_t handle = 0;
  if (!m_Host->Connect(address, std::uint32_t(attempts) * intervalMs, handle))
    return false;
  Connection& connection = m_Connections[handle];
  connection = Connection();
  connection.handle = handle;
  connection.address = address;
  // HandleEvent tells a connect of ours from an incoming one by this flag. It is set in time
  // because the link's events are read only when the peer is next pumped.
  connection.outgoing = true;
  connection.state = kLinking;
  // Kept until the challenge arrives, since the digest needs the server's nonce.
  if (password != nullptr && passwordLength > 0)
    connection.password.assign(password, passwordLength);
  return true;
}

// Works in any state, so it also cancels an attempt. The local application gets no packet about
// it.
void TransportPeer::CloseConnection(const TransportAddress& address, bool sendNotification)
{
  Connection* connection = FindByAddress(address);
  if (connection == nullptr || m_Host == nullptr)
    return;
  // Taken before the erase, which destroys the connection that the pointer refers to.
  const std::uint32_t handle = connection->handle;
  m_Host->Disconnect(handle, sendNotification);
  m_Host->Flush();
  m_Connections.erase(handle);
}

bool TransportPeer::IsConnected(const TransportAddress& address) const
{
  const Connection* connection = FindByAddress(address);
  return connection != nullptr && connection->state == kOpen;
}

int TransportPeer::NumberOfConnections() const
{
  int count = 0;
  for (auto& [handle, connection] : m_Connections)
    count += connection.state == kOpen ? 1 : 0;
  return count;
}

// Needs no connection. The datagram carries this peer's clock, the other side echoes it, and the
// time returns in a kMsgPong packet, so the caller subtracts it from the current time.
bool TransportPeer::Ping(const char* host, std::uint16_t port)
{
  TransportAddress address;
  if (m_Host == nullptr || !LookupHostIPv4(host, address.address))
    return false;
  address.port = port;
  BitStream stream;
  stream.Write<std::uint8_t>(kDatagramPing);
  stream.Write<std::uint64_t>(m_Clock());
  return m_Host->SendDatagram(address, stream.GetData(), stream.GetNumberOfBytesUsed());
}

bool TransportPeer::Send(const BitStream& stream, TransportPriority priority, TransportReliability reliability, int orderingChannel,
                         const TransportAddress& target, bool broadcast)
{
  return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, orderingChannel, target, broadcast);
}

// High priority goes to the link now; medium and low wait for the next Receive. In a broadcast,
// target is the one address left out, for example the original sender of a relayed message. Empty
// messages are refused.
bool TransportPeer::Send(const std::uint8_t* data, std::size_t size, TransportPriority priority, TransportReliability reliability,
                         int orderingChannel, const TransportAddress& target, bool broadcast)
{
  if (m_Host == nullptr || size == 0 || orderingChannel < 0 || orderingChannel >= kTransportOrderingChannels)
    return false;
  Connection* connection = nullptr;
  if (!broadcast)
  {
    connection = FindByAddress(target);
    if (connection == nullptr || connection->state != kOpen)
      return false;
  }
  if (priority == kPriorityMedium || priority == kPriorityLow)
  {
    // The bytes are copied because the caller's buffer may be gone by then. True here means
    // queued; the connection is looked up again when the message is sent.
    m_Queued[priority].push_back(Queued{std::vector<std::uint8_t>(data, data + size), reliability, orderingChannel, target, broadcast});
    return true;
  }
  if (!broadcast)
    return SendTo(*connection, data, size, reliability, orderingChannel);
  bool any = false;
  for (auto& [handle, connection] : m_Connections)
    if (connection.state == kOpen && connection.address != target)
      any = SendTo(connection, data, size, reliability, orderingChannel) || any;
  return any;
}

// Sequenced and ordered kinds share the ordering channels: ordering channel 3 uses link channel 4,
// and channels 1 and 9 would both use link channel 2. Plain kinds use link channel 9 and so don't
// hold up ordered traffic.
bool TransportPeer::SendTo(Connection& connection, const std::uint8_t* data, std::size_t size, TransportReliability reliability, int orderingChannel)
{
  const bool reliable = reliability != kUnreliable && reliability != kUnreliableSequenced;
  const bool ordered = reliability == kReliableOrdered || reliability == kReliableSequenced || reliability == kUnreliableSequenced;
  const int channel = ordered ? 1 + orderingChannel % kOrderedChannels : kUnorderedChannel;
  return SendOnLink(connection, std::uint8_t(channel), data, size, reliable);
}

// Empties medium before low. Messages go out as high priority, as their own would put them back in
// the queue and the loop would not end.
void TransportPeer::FlushQueued()
{
  for (int priority = kPriorityMedium; priority <= kPriorityLow; ++priority)
    while (!m_Queued[priority].empty())
    {
      Queued queued = std::move(m_Queued[priority].front());
      m_Queued[priority].pop_front();
      // The result is ignored: a message whose connection has closed meanwhile is dropped.
      Send(queued.data.data(), queued.data.size(), kPriorityHigh, queued.reliability, queued.channel, queued.target, queued.broadcast);
    }
}

// Call until it returns null, as each call yields at most one packet. Plug-ins update before the
// flush, so what they send leaves in the same call.
std::unique_ptr<TransportPacket> TransportPeer::Receive()
{
  if (m_Host == nullptr)
    return nullptr;
  Pump();
  // A plug-in may attach or detach plug-ins from its callback. The loop walks a copy to keep its
  // iterators valid, and HasPlugin skips those detached since the copy was made.
  const std::vector<TransportPlugin*> plugins = m_Plugins;
  for (TransportPlugin* plugin : plugins)
    if (HasPlugin(plugin))
      plugin->Update(*this);
  FlushQueued();
  // Tested again, because a plug-in may have shut the peer down in its update.
  if (m_Host != nullptr)
    m_Host->Flush();
  while (!m_Incoming.empty())
  {
    std::unique_ptr<TransportPacket> packet = std::move(m_Incoming.front());
    m_Incoming.pop_front();
    bool kept = false;
    const std::vector<TransportPlugin*> current = m_Plugins;
    // Plug-ins are asked in the order they were attached; the first to return true keeps the
    // packet, and it is then destroyed here.
    for (TransportPlugin* plugin : current)
      if (!kept && HasPlugin(plugin))
        kept = plugin->OnReceive(*this, *packet);
    if (!kept)
      return packet;
  }
  return nullptr;
}

// The peer stores the bare pointer and never deletes it, so a plug-in must be detached before it
// is destroyed. Attaching twice has no effect.
void TransportPeer::AttachPlugin(TransportPlugin* plugin)
{
  if (plugin != nullptr && !HasPlugin(plugin))
    m_Plugins.push_back(plugin);
}

void TransportPeer::DetachPlugin(TransportPlugin* plugin)
{
  for (auto at = m_Plugins.begin(); at != m_Plugins.end(); ++at)
    if (*at == plugin)
    {
      m_Plugins.erase(at);
      return;
    }
}

bool TransportPeer::HasPlugin(const TransportPlugin* plugin) const
{
  for (const TransportPlugin* attached : m_Plugins)
    if (attached == plugin)
      return true;
  return false;
}

// Puts the plug-in mark in front, which HandleDatagram on the other side removes, so plug-ins see
// just their own bytes.
bool TransportPeer::SendPluginDatagram(const TransportAddress& address, const std::uint8_t* data, std::size_t size)
{
  if (m_Host == nullptr)
    return false;
  std::vector<std::uint8_t> datagram;
  datagram.reserve(size + 1);
  datagram.push_back(kDatagramPlugin);
  datagram.insert(datagram.end(), data, data + size);
  return m_Host->SendDatagram(address, datagram.data(), datagram.size());
}

void TransportPeer::Pump()
{
  TransportHostEvent event;
  // The host is tested on each round because a plug-in's datagram callback may shut the peer down.
  while (m_Host != nullptr && m_Host->Poll(event))
    HandleEvent(event);
  if (!m_OccasionalPing || m_Host == nullptr)
    return;
  const std::uint64_t now = m_Clock();
  // Each open connection is pinged once at least 1000 ms have passed since its last ping; the
  // opening of a connection sets the first mark. The pong updates both the ping and the clock
  // offset.
  for (auto& [handle, connection] : m_Connections)
    if (connection.state == kOpen && now - connection.lastPing >= kOccasionalPingMs)
    {
      connection.lastPing = now;
      BitStream ping;
      ping.Write<std::uint8_t>(kCtlPing);
      ping.Write<std::uint64_t>(now);
      SendControl(connection, ping);
    }
}

// Turns one link event into a state change, a control step or a packet. Events for a handle that
// is no longer known are ignored, apart from kConnected, which creates the record of an incoming
// connection.
void TransportPeer::HandleEvent(TransportHostEvent& event)
{
  if (event.kind == TransportHostEvent::kDatagram)
  {
    HandleDatagram(event.address, event.data);
    return;
  }
  auto at = m_Connections.find(event.connection);
  switch (event.kind)
  {
    case TransportHostEvent::kConnected:
    {
      // The link is up, but the application hears nothing until the server has accepted the hello.
      if (at != m_Connections.end() && at->second.outgoing)
      {
        at->second.state = kAwaitChallenge;
        return;
      }
      Connection& connection = m_Connections[event.connection];
      connection = Connection();
      connection.handle = event.connection;
      connection.address = event.address;
      connection.state = kAwaitHello;
      // A nonce for this connection alone, so a password digest seen on another connection does
      // not fit here.
      connection.nonce = RandomWord();
      BitStream challenge;
      challenge.Write<std::uint8_t>(kCtlChallenge);
      challenge.Write<std::uint64_t>(connection.nonce);
      challenge.Write<std::uint64_t>(m_GUID.g);
      challenge.Write<std::uint64_t>(m_Clock());
      // The bit tells the client whether a public key follows.
      challenge.WriteBit(m_Security);
      if (m_Security)
        challenge.WriteBytes(m_ServerKeys.publicKey, kTransportPublicKeySize);
      SendControl(connection, challenge);
      return;
    }
    case TransportHostEvent::kConnectFailed:
      if (at != m_Connections.end())
      {
        const TransportAddress address = at->second.address;
        m_Connections.erase(at);
        DeliverId(kMsgConnectionAttemptFailed, nullptr, address);
      }
      return;
    case TransportHostEvent::kDisconnected:
    case TransportHostEvent::kTimedOut:
      if (at != m_Connections.end())
      {
        // A copy, since the packet needs the GUID and address after the record is gone.
        const Connection connection = at->second;
        m_Connections.erase(at);
        // An open connection reports a notice or a loss, and an unfinished attempt of ours reports
        // failure. An incoming one that never opened goes silently, as the application was never
        // told of it.
        if (connection.state == kOpen)
          DeliverId(event.kind == TransportHostEvent::kDisconnected ? kMsgDisconnectionNotification : kMsgConnectionLost, &connection, connection.address);
        else if (connection.outgoing && connection.state != kClosing)
          DeliverId(kMsgConnectionAttemptFailed, nullptr, connection.address);
      }
      return;
    case TransportHostEvent::kReceived:
    {
      if (at == m_Connections.end())
        return;
      Connection& connection = at->second;
      if (connection.session.IsEstablished())
      {
        // A refusal may still come plain: the server refuses before its own keys exist.
        const bool plainRefusal = event.channel == kControlChannel && connection.state != kOpen && event.data.size() == 2 && event.data[0] == kCtlRefuse;
        std::vector<std::uint8_t> opened;
        if (!plainRefusal)
        {
          // Bytes that do not open are dropped and the connection stays. The application hears of
          // it only on an open connection, the only kind it knows.
          if (!connection.session.Open(event.channel, event.data.data(), event.data.size(), opened))
          {
            if (connection.state == kOpen)
              DeliverId(kMsgModifiedPacket, &connection, connection.address);
            return;
          }
          event.data = std::move(opened);
        }
      }
      if (event.channel == kControlChannel)
      {
        BitStream stream(event.data.data(), event.data.size());
        HandleControl(connection, stream);
        return;
      }
      // Nothing of the engine's passes before the peer's own exchange is through.
      if (connection.state != kOpen || event.data.empty())
        return;
      // The eight bytes after the id hold the sender's clock, highest byte first, and are
      // rewritten in ours. With an offset of 3000, a remote 5000 becomes 2000. A shorter message
      // passes unchanged.
      if (event.data[0] == kMsgTimestamp && event.data.size() >= 9)
      {
        std::uint64_t remote = 0;
        for (int i = 0; i < 8; ++i)
          remote = (remote << 8) | event.data[1 + i];
        const std::uint64_t local = remote - std::uint64_t(connection.clockOffset);
        for (int i = 0; i < 8; ++i)
          event.data[1 + i] = std::uint8_t(local >> (56 - 8 * i));
      }
      Deliver(std::move(event.data), &connection, connection.address);
      return;
    }
    default:
      return;
  }
}

// Each step checks the connection's state and returns without an answer when it comes out of turn
// or is cut short. Some branches erase the connection, so the reference must not be used after
// them.
void TransportPeer::HandleControl(Connection& connection, BitStream& stream)
{
  std::uint8_t code = 0;
  if (!stream.Read(code))
    return;
  switch (code)
  {
    case kCtlChallenge:
    {
      std::uint64_t nonce = 0, guid = 0, serverTime = 0;
      if (connection.state != kAwaitChallenge || !stream.Read(nonce) || !stream.Read(guid) || !stream.Read(serverTime))
        return;
      connection.guid.g = guid;
      // A first estimate that leaves out the travel time; a later pong refines it. The unsigned
      // difference read as signed gives a negative offset too: server 900 and own 1000 make -100.
      connection.clockOffset = std::int64_t(serverTime - m_Clock());
      bool secured = false;
      std::uint8_t serverKey[kTransportPublicKeySize];
      if (stream.ReadBit(secured) && secured && !stream.ReadBytes(serverKey, sizeof(serverKey)))
        return;
      BitStream hello;
      hello.Write<std::uint8_t>(kCtlHello);
      hello.Write<std::uint64_t>(m_GUID.g);
      std::uint8_t digest[32];
      ComputeTransportPasswordDigest(nonce, connection.password, digest);
      hello.WriteBytes(digest, sizeof(digest));
      hello.Write<std::uint64_t>(m_Clock());
      if (secured)
      {
        connection.keys.Generate();
        // The client's key goes in the hello, which the server needs before it can derive the
        // session.
        hello.WriteBytes(connection.keys.publicKey, kTransportPublicKeySize);
      }
      // The digest is made, so the plain password is no longer needed in memory.
      connection.password.clear();
      // Sent before the session is established, because SendOnLink seals from that moment on and
      // the server could not yet open a sealed hello.
      SendControl(connection, hello);
      // What the server sends from now on is sealed; a key that gives no secret ends the attempt.
      if (secured && !connection.session.Establish(connection.keys, serverKey, nonce, false))
      {
        const TransportAddress address = connection.address;
        const std::uint32_t handle = connection.handle;
        m_Host->Disconnect(handle, false);
        m_Connections.erase(handle);
        DeliverId(kMsgConnectionAttemptFailed, nullptr, address);
      }
      return;
    }
    // The server's checks run in order: a GUID that is already connected, free places, password,
    // then key exchange. The first that fails decides the reason the client is told.
    case kCtlHello:
    {
      std::uint64_t guid = 0, clientTime = 0;
      std::uint8_t digest[32];
      if (connection.state != kAwaitHello || !stream.Read(guid) || !stream.ReadBytes(digest, sizeof(digest)) || !stream.Read(clientTime))
        return;
      connection.guid.g = guid;
      connection.clockOffset = std::int64_t(clientTime - m_Clock());
      int open = 0;
      bool duplicate = false;
      // Only open incoming connections count, so this one, still waiting for its hello, and the
      // peer's own outgoing ones take no place.
      for (auto& [handle, other] : m_Connections)
        if (other.state == kOpen && !other.outgoing)
        {
          ++open;
          duplicate = duplicate || other.guid.g == guid;
        }
      if (duplicate)
        return Refuse(connection, kMsgAlreadyConnected);
      if (open >= m_MaxIncoming)
        return Refuse(connection, kMsgNoFreeIncomingConnections);
      if (!m_IncomingPassword.empty())
      {
        if (!TransportPasswordDigestMatches(connection.nonce, m_IncomingPassword, digest))
          return Refuse(connection, kMsgInvalidPassword);
      }
      if (m_Security)
      {
        std::uint8_t clientKey[kTransportPublicKeySize];
        // Must use the nonce from the challenge, as the client does. The last argument is true on
        // the server's side and false on the client's.
        if (!stream.ReadBytes(clientKey, sizeof(clientKey)) || !connection.session.Establish(m_ServerKeys, clientKey, connection.nonce, true))
          return Refuse(connection, kMsgConnectionAttemptFailed);
      }
      connection.state = kOpen;
      connection.lastPing = m_Clock();
      BitStream accept;
      accept.Write<std::uint8_t>(kCtlAccept);
      // The client's address as seen from here. The client stores it as its external address,
      // which may differ from its local one behind a NAT.
      WriteAddress(accept, connection.address);
      // In a secured connection this is already sealed, as the session was established above.
      SendControl(connection, accept);
      DeliverId(kMsgNewIncomingConnection, &connection, connection.address);
      return;
    }
    case kCtlAccept:
    {
      // The client's state does not change when it sends the hello, so the accept is expected in
      // the same state as the challenge.
      if (connection.state != kAwaitChallenge)
        return;
      std::uint32_t address = 0;
      std::uint16_t port = 0;
      if (stream.Read(address) && stream.Read(port))
      {
        connection.externalID.address = address;
        connection.externalID.port = port;
      }
      connection.state = kOpen;
      connection.lastPing = m_Clock();
      DeliverId(kMsgConnectionRequestAccepted, &connection, connection.address);
      return;
    }
    case kCtlRefuse:
    {
      std::uint8_t reason = 0;
      if (!connection.outgoing || connection.state == kOpen || !stream.Read(reason))
        return;
      // Only these three reasons pass as they are. The value becomes the id of a packet to the
      // application, so anything else is reported as a failed attempt.
      if (reason != kMsgAlreadyConnected && reason != kMsgNoFreeIncomingConnections && reason != kMsgInvalidPassword)
        reason = kMsgConnectionAttemptFailed;
      const TransportAddress address = connection.address;
      const TransportGUID guid = connection.guid;
      const std::uint32_t handle = connection.handle;
      m_Host->Disconnect(handle, false);
      m_Connections.erase(handle);
      // A stand-alone record that carries the GUID into the packet, as the real one is already
      // erased.
      Connection refused;
      refused.guid = guid;
      DeliverId(reason, &refused, address);
      return;
    }
    case kCtlPing:
    {
      std::uint64_t sent = 0;
      if (connection.state != kOpen || !stream.Read(sent))
        return;
      BitStream pong;
      pong.Write<std::uint8_t>(kCtlPong);
      pong.Write<std::uint64_t>(sent);
      pong.Write<std::uint64_t>(m_Clock());
      SendControl(connection, pong);
      return;
    }
    case kCtlPong:
    {
      std::uint64_t sent = 0, remote = 0;
      if (connection.state != kOpen || !stream.Read(sent) || !stream.Read(remote))
        return;
      const std::uint64_t now = m_Clock();
      // A time ahead of our clock would wrap the unsigned round trip to a huge number.
      if (sent > now)
        return;
      const std::uint64_t roundTrip = now - sent;
      connection.ping = int(roundTrip);
      // Takes the remote clock as read halfway through the trip. Sent at 1000, back at 1100 with
      // remote 5000: the round trip is 100 and the offset 5000 + 50 - 1100 = 3950.
      connection.clockOffset = std::int64_t(remote + roundTrip / 2 - now);
      return;
    }
    default:
      return;
  }
}

// Disconnects with notify so that the refusal, queued before it, is still delivered. The
// connection is gone on return, and callers must return at once.
void TransportPeer::Refuse(Connection& connection, std::uint8_t reason)
{
  BitStream refuse;
  refuse.Write<std::uint8_t>(kCtlRefuse);
  refuse.Write<std::uint8_t>(reason);
  SendControl(connection, refuse);
  const std::uint32_t handle = connection.handle;
  m_Host->Disconnect(handle, true);
  m_Connections.erase(handle);
}

// Handles what comes without a connection. Plug-in datagrams go to all attached plug-ins, which
// recognise their own; the rest need a code and eight bytes of time.
void TransportPeer::HandleDatagram(const TransportAddress& from, const std::vector<std::uint8_t>& data)
{
  if (!data.empty() && data[0] == kDatagramPlugin)
  {
    const std::vector<TransportPlugin*> plugins = m_Plugins;
    for (TransportPlugin* plugin : plugins)
      if (HasPlugin(plugin))
        plugin->OnDatagram(*this, from, data.data() + 1, data.size() - 1);
    return;
  }
  BitStream stream(data.data(), data.size());
  std::uint8_t code = 0;
  std::uint64_t time = 0;
  if (!stream.Read(code) || !stream.Read(time))
    return;
  if (code == kDatagramPing)
  {
    BitStream pong;
    pong.Write<std::uint8_t>(kDatagramPong);
    // Echoed unchanged, as it is the asking side's clock and means nothing here.
    pong.Write<std::uint64_t>(time);
    m_Host->SendDatagram(from, pong.GetData(), pong.GetNumberOfBytesUsed());
  }
  else if (code == kDatagramPong)
  {
    // Rebuilt as the id and the time, highest byte first, so the application reads the same layout
    // whatever the machine's byte order.
    std::vector<std::uint8_t> packet(1, kMsgPong);
    for (int i = 0; i < 8; ++i)
      packet.push_back(std::uint8_t(time >> (56 - 8 * i)));
    Deliver(std::move(packet), nullptr, from);
  }
}

// Queues a packet for Receive. Without a connection the GUID keeps its default; with one, the
// sender's systemIndex is the low 16 bits of the handle.
void TransportPeer::Deliver(std::vector<std::uint8_t>&& data, const Connection* connection, const TransportAddress& sender)
{
  auto packet = std::make_unique<TransportPacket>();
  packet->data = std::move(data);
  packet->sender = sender;
  if (connection != nullptr)
  {
    packet->guid = connection->guid;
    packet->sender.systemIndex = std::uint16_t(connection->handle);
  }
  m_Incoming.push_back(std::move(packet));
}

void TransportPeer::DeliverId(std::uint8_t id, const Connection* connection, const TransportAddress& sender)
{
  Deliver(std::vector<std::uint8_t>(1, id), connection, sender);
}

void TransportPeer::SendControl(Connection& connection, const BitStream& stream)
{
  SendOnLink(connection, kControlChannel, stream.GetData(), stream.GetNumberOfBytesUsed(), true);
}

// All connection traffic passes here, so sealing starts for control and application messages alike
// once the session stands. The channel goes into the seal and must be the one the message travels
// on.
bool TransportPeer::SendOnLink(Connection& connection, std::uint8_t channel, const std::uint8_t* data, std::size_t size, bool reliable)
{
  if (!connection.session.IsEstablished())
    return m_Host->Send(connection.handle, channel, data, size, reliable);
  // One buffer serves all connections, so its content has to be handed to the link before the next
  // seal.
  connection.session.Seal(channel, data, size, m_Sealed);
  return m_Host->Send(connection.handle, channel, m_Sealed.data(), m_Sealed.size(), reliable);
}

// Refused once started, since clients challenged earlier would have been told that no encryption
// is used. The keys serve all incoming connections.
bool TransportPeer::InitializeSecurity()
{
  if (m_Host != nullptr)
    return false;
  m_ServerKeys.Generate();
  m_Security = true;
  return true;
}

bool TransportPeer::IsConnectionSecured(const TransportAddress& address) const
{
  const Connection* connection = FindByAddress(address);
  return connection != nullptr && connection->session.IsEstablished();
}

void TransportPeer::SetIncomingPassword(const char* password, std::size_t length)
{
  if (password == nullptr || length == 0)
    m_IncomingPassword.clear();
  else
    m_IncomingPassword.assign(password, length);
}

// Finds connections in any state, so callers that need an open one check the state themselves.
TransportPeer::Connection* TransportPeer::FindByAddress(const TransportAddress& address)
{
  for (auto& [handle, connection] : m_Connections)
    if (connection.address == address)
      return &connection;
  return nullptr;
}

const TransportPeer::Connection* TransportPeer::FindByAddress(const TransportAddress& address) const
{
  // The other overload changes nothing, so casting away const here is harmless.
  return const_cast<TransportPeer*>(this)->FindByAddress(address);
}

// Gives -1 for an address without an open connection. Until a pong has measured more than 0 ms,
// the link's own round trip stands in.
int TransportPeer::GetAveragePing(const TransportAddress& address) const
{
  const Connection* connection = FindByAddress(address);
  if (connection == nullptr || connection->state != kOpen)
    return -1;
  const int link = int(m_Host->GetRoundTripMs(connection->handle));
  return connection->ping > 0 ? connection->ping : link;
}

TransportGUID TransportPeer::GetGuidFromAddress(const TransportAddress& address) const
{
  // An unassigned address asks for this peer's own GUID.
  if (!address.IsAssigned())
    return m_GUID;
  const Connection* connection = FindByAddress(address);
  return connection != nullptr ? connection->guid : kUnassignedTransportGUID;
}

TransportAddress TransportPeer::GetInternalID() const
{
  TransportAddress address;
  if (m_Host == nullptr)
    return address;
  address.address = kLoopbackAddress;
  address.port = m_Host->GetBoundPort();
  return address;
}

// An unassigned target matches any connection, so the first open one with an external address
// answers. Only outgoing connections have one, as it comes with the server's accept.
TransportAddress TransportPeer::GetExternalID(const TransportAddress& target) const
{
  for (auto& [handle, connection] : m_Connections)
    if (connection.state == kOpen && connection.externalID.IsAssigned() && (!target.IsAssigned() || connection.address == target))
      return connection.externalID;
  return kUnassignedTransportAddress;
}

std::uint16_t TransportPeer::GetBoundPort() const
{
  return m_Host != nullptr ? m_Host->GetBoundPort() : 0;
}

// Registering a name again replaces its handler and user data.
void TransportPeer::RegisterRPC(const char* name, TransportRPCHandler handler, void* userData)
{
  if (name != nullptr && handler != nullptr)
    m_RPCs[name] = RPCEntry{handler, userData};
}

void TransportPeer::UnregisterRPC(const char* name)
{
  if (name != nullptr)
    m_RPCs.erase(name);
}

bool TransportPeer::CallRPC(const char* name, const BitStream* parameters, TransportPriority priority, TransportReliability reliability,
                            int orderingChannel, const TransportAddress& target, bool broadcast, const std::uint64_t* timestamp)
{
  BitStream call;
  return BuildRPC(name, parameters, timestamp, call) && Send(call, priority, reliability, orderingChannel, target, broadcast);
}

// Puts a header byte and, if given, the relay target in front of an ordinary call, so a proxy can
// route it without reading the call itself.
bool TransportPeer::CallProxiedRPC(std::uint8_t header, const TransportAddress* relayTarget, const char* name, const BitStream* parameters,
                                   TransportPriority priority, TransportReliability reliability, int orderingChannel, const TransportAddress& proxy,
                                   const std::uint64_t* timestamp)
{
  BitStream call;
  if (!BuildRPC(name, parameters, timestamp, call))
    return false;
  BitStream wrapped;
  wrapped.Write<std::uint8_t>(header);
  if (relayTarget != nullptr)
    WriteTransportAddress(*relayTarget, wrapped);
  wrapped.WriteBytes(call.GetData(), call.GetNumberOfBytesUsed());
  return Send(wrapped, priority, reliability, orderingChannel, proxy, false);
}

// Layout: optional timestamp id and time, the call id, the name, a 32-bit count of parameter bits,
// then the bits. A name over the limit is refused here, because the string encoder would cut it
// and call something else.
bool TransportPeer::BuildRPC(const char* name, const BitStream* parameters, const std::uint64_t* timestamp, BitStream& call) const
{
  if (name == nullptr || std::strlen(name) > kMaxRPCNameLength)
    return false;
  if (timestamp != nullptr)
  {
    call.Write<std::uint8_t>(kMsgTimestamp);
    call.Write<std::uint64_t>(*timestamp);
  }
  call.Write<std::uint8_t>(kMsgRPC);
  EncodeTransportString(name, kMaxRPCNameLength, call);
  // Counted in bits, since parameters need not end on a byte: 13 bits are sent as 13, not as 16.
  // Null parameters count as 0.
  const std::size_t bits = parameters != nullptr ? parameters->GetNumberOfBitsUsed() : 0;
  call.Write<std::uint32_t>(std::uint32_t(bits));
  if (bits > 0)
    call.WriteBits(parameters->GetData(), bits, false);
  return true;
}

std::string TransportPeer::HandleRPCPacket(const TransportPacket& packet)
{
  return HandleRPCData(packet.data.data(), packet.data.size(), packet.sender, packet.guid);
}

// Returns an empty string once the handler has run, otherwise a text saying why it did not. The
// handler runs inside this call.
std::string TransportPeer::HandleRPCData(const std::uint8_t* data, std::size_t size, const TransportAddress& sender, const TransportGUID& guid)
{
  BitStream call(data, size);
  TransportRPCParameters parameters;
  std::uint8_t id = 0;
  if (!call.Read(id))
    return "Malformed remote procedure call";
  if (id == kMsgTimestamp)
  {
    if (!call.Read(parameters.timestamp) || !call.Read(id))
      return "Malformed remote procedure call";
    parameters.hasTimestamp = true;
  }
  std::string name;
  std::uint32_t bits = 0;
  // The bit count is compared with what is left before the buffer below is sized from it.
  if (id != kMsgRPC || !DecodeTransportString(name, kMaxRPCNameLength, call) || !call.Read(bits) || call.GetNumberOfUnreadBits() < bits)
    return "Malformed remote procedure call";
  auto at = m_RPCs.find(name);
  if (at == m_RPCs.end() || at->second.handler == nullptr)
    return "Remote procedure call " + name + " is not registered";
  // A copy, so the handler may unregister or replace its own entry while it runs.
  const RPCEntry entry = at->second;
  // Rounded up to whole bytes: 13 bits need 2.
  std::vector<std::uint8_t> input((bits + 7) / 8);
  if (bits > 0)
    call.ReadBits(input.data(), bits, false);
  // Input and functionName point into locals of this call, so a handler that needs them later must
  // copy them.
  parameters.input = input.data();
  parameters.numberOfBitsOfData = bits;
  parameters.sender = sender;
  parameters.guid = guid;
  parameters.peer = this;
  parameters.userData = entry.userData;
  parameters.functionName = name.c_str();
  entry.handler(parameters);
  return std::string();
}

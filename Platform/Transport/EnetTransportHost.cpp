/*
 * Carries connections and connectionless datagrams over one ENet host and its single socket. Poll
 * drives the work: it services ENet, whose intercept callback hands each raw datagram to
 * Intercept, which either consumes it as a notice or marked datagram or lets AdmitConnect decide
 * whether ENet may see it. After each service SweepPendingConnects ages half-open incoming and
 * outgoing attempts; the failures it finds join the datagram queue, which Poll empties first.
 * Connection handles are peer slot numbers plus one and mean something only for the host made by
 * the latest Bind.
 */
#include "Platform/Transport/EnetTransportHost.h"
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <enet/enet.h>
#include <nettle/hmac.h>
#include <random>

namespace
{
  // The host whose socket is being read: the intercept callback has no user pointer.
  thread_local EnetTransportHost* t_Servicing = nullptr;

  // ENet keeps the host address in network byte order but the port in host order, so only the
  // address is swapped, here and in ToEnet.
  TransportAddress FromEnet(const ENetAddress& a)
  {
    TransportAddress out;
    out.address = ENET_NET_TO_HOST_32(a.host);
    out.port = a.port;
    return out;
  }

  ENetAddress ToEnet(const TransportAddress& a)
  {
    ENetAddress out;
    out.host = ENET_HOST_TO_NET_32(a.address);
    out.port = a.port;
    return out;
  }

  // Returning 1 tells ENet the datagram is dealt with; as the event is left untouched, ENet goes
  // on reading, so one service call can queue several datagrams. Returning 0 hands the bytes to
  // ENet's own parser.
  int ENET_CALLBACK InterceptDatagram(ENetHost*, ENetEvent*)
  {
    return t_Servicing != nullptr && t_Servicing->Intercept() ? 1 : 0;
  }

  // Cookies are made in steps of 2048 ms; one of this step or the last is taken.
  std::uint32_t CookieStep() { return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() >> 11); }

  // Big-endian, matching the order SendNotice writes a cookie in and the wire order of the
  // connect's data field.
  std::uint32_t ReadWord(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]; }

  // After a busy notice a connect goes again in 20 to 100 ms, so a crowd refused together
  // does not come back together.
  std::uint32_t RetryDelayMs()
  {
    static thread_local std::minstd_rand jitter{std::random_device()()};
    return 20 + std::uint32_t(jitter() % 81);
  }

  // The plus one keeps 0 free as "no connection": slot 0 is handle 1. FindPeer undoes it.
  std::uint32_t HandleOf(ENetHost* host, ENetPeer* peer) { return std::uint32_t(peer - host->peers) + 1; }
}

EnetTransportHost::EnetTransportHost()
{
  m_Initialized = enet_initialize() == 0;
}

std::uint32_t EnetTransportHost::CookieFor(std::uint32_t address, std::uint16_t port, std::uint32_t step) const
{
  // Laid out byte by byte (4 + 2 + 4 = 10), so the digest input does not depend on the machine's
  // byte order or on struct padding.
  const std::uint8_t input[10] = {std::uint8_t(address >> 24), std::uint8_t(address >> 16), std::uint8_t(address >> 8), std::uint8_t(address),
                                  std::uint8_t(port >> 8), std::uint8_t(port), std::uint8_t(step >> 24), std::uint8_t(step >> 16),
                                  std::uint8_t(step >> 8), std::uint8_t(step)};
  hmac_sha256_ctx context;
  hmac_sha256_set_key(&context, m_CookieSecret.size(), m_CookieSecret.data());
  hmac_sha256_update(&context, sizeof(input), input);
  // Only the first 32 bits of the digest are kept, because the cookie travels in the connect
  // command's 32-bit data field.
  std::uint8_t digest[4];
  hmac_sha256_digest(&context, sizeof(digest), digest);
  return ReadWord(digest);
}

bool EnetTransportHost::Intercept()
{
  const std::uint8_t* data = m_Host->receivedData;
  const std::size_t size = m_Host->receivedDataLength;
  const TransportAddress from = FromEnet(m_Host->receivedAddress);
  const std::size_t marker = sizeof(kDatagramMarker);
  if (size >= marker && std::memcmp(data, kNoticeMarker, marker) == 0)
  {
    HandleNotice(from, data + marker, size - marker);
    return true;
  }
  if (size >= marker && std::memcmp(data, kDatagramMarker, marker) == 0)
  {
    // The payload is copied out because ENet reuses its receive buffer for the next datagram.
    TransportHostEvent event;
    event.kind = TransportHostEvent::kDatagram;
    event.address = from;
    event.data.assign(data + marker, data + size);
    QueueDatagram(std::move(event));
    return true;
  }
  // The sense flips here: an admitted connect must not be intercepted, while a refused one is
  // reported as handled so that ENet never sees it.
  return !AdmitConnect(from, data, size);
}

bool EnetTransportHost::AdmitConnect(const TransportAddress& from, const std::uint8_t* data, std::size_t size)
{
  if (size < sizeof(std::uint16_t))
    return true;
  // The low 12 bits are the peer id, above them two session bits and two flags. For 0x8FFF the
  // mask leaves 0xFFF, the id used before a peer is assigned, so the checks below apply; 0x8003 is
  // addressed to peer 3 and passes straight on.
  const std::uint16_t header = std::uint16_t(data[0] << 8 | data[1]);
  // Commands for a peer this host has: ENet checks them against that peer.
  if ((header & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) != ENET_PROTOCOL_MAXIMUM_PEER_ID)
    return true;
  // Without a peer ENet takes nothing but a connect, and this host compresses nothing.
  if ((header & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0)
    return false;
  // The first command follows the header, whose sent time is optional: offset 4 with the flag set,
  // 2 without it.
  const std::size_t at = (header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader) : offsetof(ENetProtocolHeader, sentTime);
  if (size < at + sizeof(ENetProtocolConnect) || (data[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
    return false;
  // ENet keeps the connect id as it came, in the wire's byte order.
  std::uint32_t connectID = 0;
  std::memcpy(&connectID, data + at + offsetof(ENetProtocolConnect, connectID), sizeof(connectID));
  const std::uint32_t cookie = ReadWord(data + at + offsetof(ENetProtocolConnect, data));
  const std::uint32_t step = CookieStep();
  // Taking the previous step too lets a cookie survive a step boundary during the round trip. One
  // made at 2047 ms (step 0) is still taken until 4095 ms, so a cookie lasts between about 2 and 4
  // seconds.
  if (cookie != CookieFor(from.address, from.port, step) && cookie != CookieFor(from.address, from.port, step - 1))
  {
    // The answer goes to the address the connect claims; nothing is kept until it comes back.
    SendNotice(from, kNoticeCookie, CookieFor(from.address, from.port, step));
    return false;
  }
  // One pass gathers the addresses of the half-open peers for the guard and notes whether a slot
  // is free. The duplicate test returns before either is used, so a repeated connect is not
  // refused on account of its own pending slot.
  std::vector<std::uint32_t> pending;
  bool room = false;
  for (std::size_t i = 0; i < m_Host->peerCount; ++i)
  {
    const ENetPeer& peer = m_Host->peers[i];
    // A connect sent again that ENet already holds: ENet ignores it itself.
    if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.connectID == connectID && peer.address.host == m_Host->receivedAddress.host &&
        peer.address.port == m_Host->receivedAddress.port)
      return true;
    if (peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT)
      pending.push_back(ENET_NET_TO_HOST_32(peer.address.host));
    room = room || peer.state == ENET_PEER_STATE_DISCONNECTED;
  }
  if (!room || !m_PendingGuard.Admits(pending, from.address))
  {
    SendNotice(from, kNoticeBusy, 0);
    return false;
  }
  return true;
}

// Nothing here waits for or repeats a notice: if it is lost, ENet's resend of the connect on the
// other side draws a new one.
void EnetTransportHost::SendNotice(const TransportAddress& to, std::uint8_t kind, std::uint32_t cookie)
{
  std::uint8_t bytes[sizeof(kNoticeMarker) + 5];
  std::memcpy(bytes, kNoticeMarker, sizeof(kNoticeMarker));
  bytes[sizeof(kNoticeMarker)] = kind;
  for (int i = 0; i < 4; ++i)
    bytes[sizeof(kNoticeMarker) + 1 + i] = std::uint8_t(cookie >> (24 - 8 * i));
  ENetAddress target = ToEnet(to);
  ENetBuffer buffer;
  buffer.data = bytes;
  // A cookie notice is 13 bytes (marker 8, kind 1, cookie 4); a busy notice stops after the kind,
  // at 9.
  buffer.dataLength = kind == kNoticeCookie ? sizeof(bytes) : sizeof(kNoticeMarker) + 1;
  enet_socket_send(m_Host->socket, &target, &buffer, 1);
}

void EnetTransportHost::HandleNotice(const TransportAddress& from, const std::uint8_t* data, std::size_t size)
{
  if (size < 1 || (data[0] == kNoticeCookie && size < 5))
    return;
  const ENetAddress sender = ToEnet(from);
  for (Connecting& connecting : m_Connecting)
  {
    ENetPeer* peer = connecting.peer;
    // Only an attempt still connecting to exactly this address and port reacts, so a late notice
    // cannot disturb an established connection.
    if (peer->state != ENET_PEER_STATE_CONNECTING || peer->address.host != sender.host || peer->address.port != sender.port)
      continue;
    if (data[0] == kNoticeCookie)
    {
      const std::uint32_t cookie = ReadWord(data + 1);
      // Sent and waiting for its answer, or queued again by ENet's own retry.
      for (ENetList* list : {&peer->sentReliableCommands, &peer->outgoingCommands})
        for (ENetListIterator at = enet_list_begin(list); at != enet_list_end(list); at = enet_list_next(at))
        {
          // The cast works because the list node is the first member of ENet's outgoing command.
          ENetOutgoingCommand* command = reinterpret_cast<ENetOutgoingCommand*>(at);
          // The queued command is already in wire order, hence the swap. Connect started it with
          // data 0, which normally earns this cookie answer.
          if ((command->command.header.command & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT)
            command->command.connect.data = ENET_HOST_TO_NET_32(cookie);
        }
      // The connect goes out again right now, so a pause left from an earlier busy notice would
      // only send it twice.
      connecting.retryAt = 0;
      ResendConnect(peer);
    }
    else if (data[0] == kNoticeBusy && connecting.retryAt == 0)
      connecting.retryAt = std::max<std::uint32_t>(1, enet_time_get() + RetryDelayMs());
  }
}

void EnetTransportHost::ResendConnect(ENetPeer* peer)
{
  // Back to the front of the outgoing commands, as ENet does with one it deems lost; a
  // time of 0 makes ENet take its round-trip time anew when it sends it.
  ENetListIterator at = enet_list_begin(&peer->sentReliableCommands);
  while (at != enet_list_end(&peer->sentReliableCommands))
  {
    ENetOutgoingCommand* command = reinterpret_cast<ENetOutgoingCommand*>(at);
    // Step on before the command is unlinked, as its own links then belong to the other list.
    at = enet_list_next(at);
    if ((command->command.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
      continue;
    command->roundTripTimeout = 0;
    enet_list_insert(enet_list_begin(&peer->outgoingCommands), enet_list_remove(&command->outgoingCommandList));
  }
}

EnetTransportHost::~EnetTransportHost()
{
  // The host must go before ENet is shut down, since destroying it still uses the library.
  Close();
  if (m_Initialized)
    enet_deinitialize();
}

// The connection count sizes one peer table shared by incoming and outgoing connections. Binding
// again drops the old host first, and a failed Bind leaves none.
bool EnetTransportHost::Bind(std::uint16_t port, int maxConnections, int channelCount)
{
  Close();
  if (!m_Initialized || maxConnections < 1)
    return false;
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  // The two zeros leave the incoming and outgoing bandwidth unlimited.
  m_Host = enet_host_create(&address, std::size_t(maxConnections), std::size_t(channelCount), 0, 0);
  if (m_Host == nullptr)
    return false;
  m_Host->intercept = &InterceptDatagram;
  m_PendingGuard.SetSlotCount(int(m_Host->peerCount));
  // A new secret for each Bind makes cookies issued under the previous one worthless.
  std::random_device device;
  for (std::uint8_t& byte : m_CookieSecret)
    byte = std::uint8_t(device());
  ENetAddress bound;
  // With port 0 the system picks the port; reading it back lets GetBoundPort report the real one.
  if (enet_socket_get_address(m_Host->socket, &bound) == 0)
    m_Host->address.port = bound.port;
  return true;
}

// Peers are dropped without being told. The connecting list has to be emptied as well, because its
// peer pointers lead into the destroyed host's table.
void EnetTransportHost::Close()
{
  if (m_Host != nullptr)
    enet_host_destroy(m_Host);
  m_Host = nullptr;
  m_Datagrams.clear();
  m_Connecting.clear();
}

std::uint16_t EnetTransportHost::GetBoundPort() const
{
  return m_Host != nullptr ? m_Host->address.port : 0;
}

int EnetTransportHost::GetMaxConnections() const
{
  return m_Host != nullptr ? int(m_Host->peerCount) : 0;
}

std::vector<EnetTransportHost::Connecting>::iterator EnetTransportHost::FindConnecting(const ENetPeer* peer)
{
  return std::find_if(m_Connecting.begin(), m_Connecting.end(), [peer](const Connecting& c) { return c.peer == peer; });
}

ENetPeer* EnetTransportHost::FindPeer(std::uint32_t connection) const
{
  // With 8 peers, handles 1 to 8 map to slots 0 to 7. A slot is returned even when it is
  // disconnected, so callers check the state themselves.
  if (m_Host == nullptr || connection == 0 || connection > m_Host->peerCount)
    return nullptr;
  return &m_Host->peers[connection - 1];
}

// Returns as soon as the attempt is queued; the outcome arrives through Poll as kConnected or
// kConnectFailed.
bool EnetTransportHost::Connect(const TransportAddress& address, std::uint32_t timeoutMs, std::uint32_t& connection)
{
  if (m_Host == nullptr)
    return false;
  ENetAddress target = ToEnet(address);
  ENetPeer* peer = enet_host_connect(m_Host, &target, m_Host->channelLimit, 0);
  if (peer == nullptr)
    return false;
  enet_peer_timeout(peer, 12, timeoutMs, timeoutMs);
  Connecting connecting;
  connecting.peer = peer;
  // Measured on ENet's clock, the same one SweepPendingConnects compares it with.
  connecting.deadline = enet_time_get() + timeoutMs;
  m_Connecting.push_back(connecting);
  connection = HandleOf(m_Host, peer);
  return true;
}

void EnetTransportHost::Disconnect(std::uint32_t connection, bool notify)
{
  ENetPeer* peer = FindPeer(connection);
  if (peer == nullptr)
    return;
  // Forget the attempt first, or the list would keep an entry for a slot that another connection
  // may take.
  const auto connecting = FindConnecting(peer);
  if (connecting != m_Connecting.end())
    m_Connecting.erase(connecting);
  // The graceful way sends queued packets first and carries the value 1, which the other side's
  // Poll reads as kDisconnected instead of kTimedOut. The reset frees the slot at once, without
  // telling the peer.
  if (notify && peer->state == ENET_PEER_STATE_CONNECTED)
    enet_peer_disconnect_later(peer, 1);
  else
    enet_peer_reset(peer);
}

bool EnetTransportHost::Send(std::uint32_t connection, std::uint8_t channel, const std::uint8_t* data, std::size_t size, bool reliable)
{
  ENetPeer* peer = FindPeer(connection);
  if (peer == nullptr || peer->state != ENET_PEER_STATE_CONNECTED || channel >= peer->channelCount)
    return false;
  ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (packet == nullptr)
    return false;
  // ENet takes over the packet only when the send succeeds; on failure it is still ours to free.
  if (enet_peer_send(peer, channel, packet) < 0)
  {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

bool EnetTransportHost::SendDatagram(const TransportAddress& address, const std::uint8_t* data, std::size_t size)
{
  if (m_Host == nullptr)
    return false;
  std::vector<std::uint8_t> bytes(kDatagramMarker, kDatagramMarker + sizeof(kDatagramMarker));
  bytes.insert(bytes.end(), data, data + size);
  ENetAddress target = ToEnet(address);
  ENetBuffer buffer;
  buffer.data = bytes.data();
  buffer.dataLength = bytes.size();
  // True means the socket took the whole datagram, not that it arrived; it bypasses ENet's queues
  // and is never resent.
  return enet_socket_send(m_Host->socket, &target, &buffer, 1) == int(bytes.size());
}

void EnetTransportHost::QueueDatagram(TransportHostEvent&& event)
{
  m_Datagrams.push_back(std::move(event));
}

// Delivers one event per call, so callers repeat it until it returns false.
bool EnetTransportHost::Poll(TransportHostEvent& event)
{
  if (m_Host == nullptr)
    return false;
  for (;;)
  {
    if (!m_Datagrams.empty())
    {
      event = std::move(m_Datagrams.front());
      m_Datagrams.erase(m_Datagrams.begin());
      return true;
    }
    ENetEvent e;
    // Set only around the service call, so the callback finds this host and no stale one.
    t_Servicing = this;
    const int result = enet_host_service(m_Host, &e, 0);
    t_Servicing = nullptr;
    SweepPendingConnects();
    if (result <= 0)
    {
      // No ENet event does not mean nothing happened: the intercept or the sweep may just have
      // queued something.
      if (!m_Datagrams.empty())
        continue;
      return false;
    }
    event = TransportHostEvent();
    event.connection = HandleOf(m_Host, e.peer);
    event.address = FromEnet(e.peer->address);
    const auto connecting = FindConnecting(e.peer);
    switch (e.type)
    {
      case ENET_EVENT_TYPE_CONNECT:
        if (connecting != m_Connecting.end())
          m_Connecting.erase(connecting);
        event.kind = TransportHostEvent::kConnected;
        return true;
      case ENET_EVENT_TYPE_DISCONNECT:
        // An entry still in the list means the connection was never established, so this is a
        // failed attempt and not a lost connection.
        if (connecting != m_Connecting.end())
        {
          m_Connecting.erase(connecting);
          event.kind = TransportHostEvent::kConnectFailed;
        }
        else
          event.kind = e.data != 0 ? TransportHostEvent::kDisconnected : TransportHostEvent::kTimedOut;
        return true;
      case ENET_EVENT_TYPE_RECEIVE:
        event.kind = TransportHostEvent::kReceived;
        event.channel = e.channelID;
        event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
        enet_packet_destroy(e.packet);
        return true;
      default:
        break;
    }
  }
}

void EnetTransportHost::SweepPendingConnects()
{
  const std::uint32_t now = enet_time_get();
  if (now == m_LastSweepMs)
    return;
  m_LastSweepMs = now;
  // An incoming connect waits in "acknowledging connect" until the other side answers
  // the verification; one that never does holds its slot for ENet's whole time-out.
  m_PendingGuard.BeginSweep(now);
  for (std::size_t i = 0; i < m_Host->peerCount; ++i)
  {
    const ENetPeer& peer = m_Host->peers[i];
    if (peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT)
      m_PendingGuard.Pending(int(i), peer.address.host, peer.connectID);
  }
  // These slots are freed without an event, as Poll has not yet reported such peers as connected.
  for (int slot : m_PendingGuard.EndSweep())
    enet_peer_reset(&m_Host->peers[slot]);
  // Outgoing connects: a refused one goes again when its pause is over, and one past its
  // budget fails (a connect sent again keeps ENet from counting its own time-out).
  for (auto at = m_Connecting.begin(); at != m_Connecting.end();)
  {
    ENetPeer* peer = at->peer;
    // The signed difference survives the 32-bit clock wrapping: now 5 and deadline 0xFFFFFFFB give
    // 10, so it is due, while now 90 and deadline 100 give -10.
    if (peer->state == ENET_PEER_STATE_CONNECTING && std::int32_t(now - at->deadline) >= 0)
    {
      TransportHostEvent event;
      event.kind = TransportHostEvent::kConnectFailed;
      event.connection = HandleOf(m_Host, peer);
      event.address = FromEnet(peer->address);
      enet_peer_reset(peer);
      // Resetting a peer makes ENet raise no event, so the failure is queued here for Poll to
      // deliver.
      QueueDatagram(std::move(event));
      at = m_Connecting.erase(at);
      continue;
    }
    if (at->retryAt != 0 && std::int32_t(now - at->retryAt) >= 0)
    {
      at->retryAt = 0;
      if (peer->state == ENET_PEER_STATE_CONNECTING)
        ResendConnect(peer);
    }
    ++at;
  }
}

void EnetTransportHost::Flush()
{
  // Sends what ENet has queued without reading the socket, so nothing is intercepted here.
  if (m_Host != nullptr)
    enet_host_flush(m_Host);
}

std::uint32_t EnetTransportHost::GetRoundTripMs(std::uint32_t connection) const
{
  ENetPeer* peer = FindPeer(connection);
  // ENet's smoothed estimate, which holds a library default until a reply has been measured.
  return peer != nullptr ? peer->roundTripTime : 0;
}

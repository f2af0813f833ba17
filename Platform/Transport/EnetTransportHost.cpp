#include "Platform/Transport/EnetTransportHost.h"
#include <algorithm>
#include <cstring>
#include <enet/enet.h>

namespace
{
  // The host whose socket is being read: the intercept callback has no user pointer.
  thread_local EnetTransportHost* t_Servicing = nullptr;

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

  int ENET_CALLBACK InterceptDatagram(ENetHost* host, ENetEvent*)
  {
    const std::size_t marker = sizeof(EnetTransportHost::kDatagramMarker);
    if (host->receivedDataLength < marker || std::memcmp(host->receivedData, EnetTransportHost::kDatagramMarker, marker) != 0)
      return 0;
    if (t_Servicing != nullptr)
    {
      TransportHostEvent event;
      event.kind = TransportHostEvent::kDatagram;
      event.address = FromEnet(host->receivedAddress);
      event.data.assign(host->receivedData + marker, host->receivedData + host->receivedDataLength);
      t_Servicing->QueueDatagram(std::move(event));
    }
    return 1;
  }

  std::uint32_t HandleOf(ENetHost* host, ENetPeer* peer) { return std::uint32_t(peer - host->peers) + 1; }
}

EnetTransportHost::EnetTransportHost()
{
  m_Initialized = enet_initialize() == 0;
}

EnetTransportHost::~EnetTransportHost()
{
  Close();
  if (m_Initialized)
    enet_deinitialize();
}

bool EnetTransportHost::Bind(std::uint16_t port, int maxConnections, int channelCount)
{
  Close();
  if (!m_Initialized || maxConnections < 1)
    return false;
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  m_Host = enet_host_create(&address, std::size_t(maxConnections), std::size_t(channelCount), 0, 0);
  if (m_Host == nullptr)
    return false;
  m_Host->intercept = &InterceptDatagram;
  m_PendingGuard.SetSlotCount(int(m_Host->peerCount));
  ENetAddress bound;
  if (enet_socket_get_address(m_Host->socket, &bound) == 0)
    m_Host->address.port = bound.port;
  return true;
}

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

ENetPeer* EnetTransportHost::FindPeer(std::uint32_t connection) const
{
  if (m_Host == nullptr || connection == 0 || connection > m_Host->peerCount)
    return nullptr;
  return &m_Host->peers[connection - 1];
}

bool EnetTransportHost::Connect(const TransportAddress& address, std::uint32_t timeoutMs, std::uint32_t& connection)
{
  if (m_Host == nullptr)
    return false;
  ENetAddress target = ToEnet(address);
  ENetPeer* peer = enet_host_connect(m_Host, &target, m_Host->channelLimit, 0);
  if (peer == nullptr)
    return false;
  enet_peer_timeout(peer, 12, timeoutMs, timeoutMs);
  m_Connecting.push_back(peer);
  connection = HandleOf(m_Host, peer);
  return true;
}

void EnetTransportHost::Disconnect(std::uint32_t connection, bool notify)
{
  ENetPeer* peer = FindPeer(connection);
  if (peer == nullptr)
    return;
  m_Connecting.erase(std::remove(m_Connecting.begin(), m_Connecting.end(), peer), m_Connecting.end());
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
  return enet_socket_send(m_Host->socket, &target, &buffer, 1) == int(bytes.size());
}

void EnetTransportHost::QueueDatagram(TransportHostEvent&& event)
{
  m_Datagrams.push_back(std::move(event));
}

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
    t_Servicing = this;
    const int result = enet_host_service(m_Host, &e, 0);
    t_Servicing = nullptr;
    SweepPendingConnects();
    if (result <= 0)
    {
      if (!m_Datagrams.empty())
        continue;
      return false;
    }
    event = TransportHostEvent();
    event.connection = HandleOf(m_Host, e.peer);
    event.address = FromEnet(e.peer->address);
    const auto connecting = std::find(m_Connecting.begin(), m_Connecting.end(), e.peer);
    switch (e.type)
    {
      case ENET_EVENT_TYPE_CONNECT:
        if (connecting != m_Connecting.end())
          m_Connecting.erase(connecting);
        event.kind = TransportHostEvent::kConnected;
        return true;
      case ENET_EVENT_TYPE_DISCONNECT:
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
  for (int slot : m_PendingGuard.EndSweep())
    enet_peer_reset(&m_Host->peers[slot]);
}

void EnetTransportHost::Flush()
{
  if (m_Host != nullptr)
    enet_host_flush(m_Host);
}

std::uint32_t EnetTransportHost::GetRoundTripMs(std::uint32_t connection) const
{
  ENetPeer* peer = FindPeer(connection);
  return peer != nullptr ? peer->roundTripTime : 0;
}

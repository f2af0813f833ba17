/*
 * Delivers connection sends and datagrams between hosts of one process by pushing events straight
 * into the receiving host's queue. Bound hosts meet through the port map in LoopbackNetwork, and
 * each end of a connection keeps a Link with the other end's port and handle. A call on one host
 * therefore changes the other host's links and queue before it returns, and Poll later hands those
 * events out in the order they were pushed. Bind has to come first, since an unbound host has no
 * port for others to find it by.
 */
#include "Platform/Transport/LoopbackTransportHost.h"

namespace
{
  constexpr std::uint32_t kLoopbackAddress = 0x7F000001u;
}

std::unique_ptr<TransportHost> LoopbackNetwork::CreateHost() const
{
  return std::make_unique<LoopbackTransportHost>(*this);
}

TransportAddress LoopbackTransportHost::AddressOf(std::uint16_t port) const
{
  TransportAddress address;
  address.address = kLoopbackAddress;
  address.port = port;
  return address;
}

// Links hold port numbers and look the host up here at each use, so a host that has closed shows
// up as null and not as a dangling pointer.
LoopbackTransportHost* LoopbackTransportHost::Find(std::uint16_t port) const
{
  auto at = m_Network.m_Hosts.find(port);
  return at != m_Network.m_Hosts.end() ? at->second : nullptr;
}

// Closes first, so a rebind drops the old links, and a refused bind leaves the host unbound. Port
// 0 takes the next number from 40000 up: the first such host gets 40000, the second 40001.
bool LoopbackTransportHost::Bind(std::uint16_t port, int maxConnections, int channelCount)
{
  Close();
  if (maxConnections < 1)
    return false;
  if (port == 0)
  {
    // A port may already be taken by a host that asked for it by number, so those are stepped
    // over.
    while (Find(m_Network.m_NextPort) != nullptr)
      ++m_Network.m_NextPort;
    port = m_Network.m_NextPort++;
  }
  if (Find(port) != nullptr)
    return false;
  m_Port = port;
  m_MaxConnections = maxConnections;
  m_Channels = channelCount;
  m_Network.m_Hosts[port] = this;
  return true;
}

// Does nothing on an unbound host, so the destructor may call it after an explicit Close. Each
// remote loses its half of the link and gets kTimedOut; this host's own unread events are thrown
// away.
void LoopbackTransportHost::Close()
{
  if (m_Port == 0)
    return;
  // Closing drops every connection without a word, as a closed socket does.
  for (auto& [connection, link] : m_Links)
    if (LoopbackTransportHost* remote = Find(link.remotePort))
    {
      // Connect turns down a link to the host itself, so this erase works on another host's map
      // and leaves the one being walked intact.
      remote->m_Links.erase(link.remoteConnection);
      TransportHostEvent event;
      event.kind = TransportHostEvent::kTimedOut;
      event.connection = link.remoteConnection;
      event.address = AddressOf(m_Port);
      remote->Push(std::move(event));
    }
  m_Links.clear();
  m_Events.clear();
  // The map entry goes before m_Port is zeroed, because m_Port is its key.
  m_Network.m_Hosts.erase(m_Port);
  m_Port = 0;
}

// The remote half of Connect: stores the link, queues kConnected here and returns this side's
// handle. Handles count from 1, which leaves 0 free to mean that the host is full.
std::uint32_t LoopbackTransportHost::Accept(std::uint16_t remotePort, std::uint32_t remoteConnection)
{
  if (int(m_Links.size()) >= m_MaxConnections)
    return 0;
  const std::uint32_t connection = m_NextConnection++;
  m_Links[connection] = Link{remotePort, remoteConnection};
  TransportHostEvent event;
  event.kind = TransportHostEvent::kConnected;
  event.connection = connection;
  event.address = AddressOf(remotePort);
  Push(std::move(event));
  return connection;
}

// Returns false only when this host is unbound or full. An unreachable target still returns true
// with a handle, and the failure follows as a kConnectFailed event, so callers handle it as they
// would on a real network.
bool LoopbackTransportHost::Connect(const TransportAddress& address, std::uint32_t, std::uint32_t& connection)
{
  if (m_Port == 0 || int(m_Links.size()) >= m_MaxConnections)
    return false;
  connection = m_NextConnection++;
  LoopbackTransportHost* remote = address.address == kLoopbackAddress ? Find(address.port) : nullptr;
  // The local handle is drawn before Accept, since the remote stores it in its link. The two ends
  // number separately: this side's 3 may be the remote's 1, and each event carries the receiver's
  // own number.
  const std::uint32_t remoteConnection = remote != nullptr && remote != this ? remote->Accept(m_Port, connection) : 0;
  TransportHostEvent event;
  event.connection = connection;
  event.address = address;
  if (remoteConnection == 0)
    event.kind = TransportHostEvent::kConnectFailed;
  else
  {
    event.kind = TransportHostEvent::kConnected;
    m_Links[connection] = Link{address.port, remoteConnection};
  }
  Push(std::move(event));
  return true;
}

// Removes both halves of the link at once. This host gets no event for its own call; the remote
// gets kDisconnected only with notify. An unknown handle is ignored.
void LoopbackTransportHost::Disconnect(std::uint32_t connection, bool notify)
{
  auto at = m_Links.find(connection);
  if (at == m_Links.end())
    return;
  // Copied out, because the erase on the next step ends the life of the map entry.
  const Link link = at->second;
  m_Links.erase(at);
  if (LoopbackTransportHost* remote = Find(link.remotePort))
  {
    remote->m_Links.erase(link.remoteConnection);
    if (notify)
    {
      TransportHostEvent event;
      event.kind = TransportHostEvent::kDisconnected;
      event.connection = link.remoteConnection;
      event.address = AddressOf(m_Port);
      remote->Push(std::move(event));
    }
  }
}

// Queues the bytes on the remote under the remote's own handle. False means no link, a channel
// outside those given to Bind, or a remote that is gone; a send the filter drops still returns
// true, as a loss on the wire would.
bool LoopbackTransportHost::Send(std::uint32_t connection, std::uint8_t channel, const std::uint8_t* data, std::size_t size, bool)
{
  auto at = m_Links.find(connection);
  if (at == m_Links.end() || channel >= m_Channels)
    return false;
  LoopbackTransportHost* remote = Find(at->second.remotePort);
  if (remote == nullptr)
    return false;
  TransportHostEvent event;
  event.kind = TransportHostEvent::kReceived;
  event.connection = at->second.remoteConnection;
  event.address = AddressOf(m_Port);
  event.channel = channel;
  event.data.assign(data, data + size);
  // The filter works on the event's copy of the bytes. With an answer of 2 the loop pushes one
  // copy and the move below pushes the second; with 0 neither runs.
  const int copies = m_Network.m_Filter != nullptr ? m_Network.m_Filter(event.data, channel, m_Network.m_FilterUser) : 1;
  for (int copy = 1; copy < copies; ++copy)
    remote->Push(TransportHostEvent(event));
  if (copies > 0)
    remote->Push(std::move(event));
  // The observer gets the caller's bytes, before any change by the filter, and also sees sends the
  // filter dropped.
  if (m_Network.m_Observer != nullptr)
    m_Network.m_Observer(data, size, m_Network.m_ObserverUser);
  return true;
}

// Needs a bound port but no link, and passes neither the filter nor the observer.
bool LoopbackTransportHost::SendDatagram(const TransportAddress& address, const std::uint8_t* data, std::size_t size)
{
  if (m_Port == 0)
    return false;
  LoopbackTransportHost* remote = address.address == kLoopbackAddress ? Find(address.port) : nullptr;
  if (remote == nullptr)
    return true;   // sent into nowhere, as a datagram is
  TransportHostEvent event;
  event.kind = TransportHostEvent::kDatagram;
  event.address = AddressOf(m_Port);
  event.data.assign(data, data + size);
  remote->Push(std::move(event));
  return true;
}

bool LoopbackTransportHost::Poll(TransportHostEvent& event)
{
  if (m_Events.empty())
    return false;
  event = std::move(m_Events.front());
  m_Events.pop_front();
  return true;
}

/*
 * Relays packets between game servers and clients that are both connected to this peer. Register
 * gives a server a relay port and ClientInit ties a client to a server; from then on FromServer
 * and FromClient carry the traffic, adding or removing the client's address. HandlePacket picks
 * the path by the sender's role, and a peer is never in m_Servers and m_Clients at once. Left
 * undoes either role.
 */
#include "Tools/NetworkServices/ProxyService.h"
#include "Platform/Transport/TransportTable.h"

void ProxyService::HandlePacket(const TransportPacket& packet)
{
  const std::uint8_t id = packet.data[0];
  if (id == kMsgDisconnectionNotification || id == kMsgConnectionLost)
  {
    Left(packet.sender);
    return;
  }
  // Transport messages below the user range stay here; RPC and timestamped packets are let through
  // because they carry relayed traffic.
  if (id == kMsgNewIncomingConnection || (id < kMsgFirstUserMessage && id != kMsgRPC && id != kMsgTimestamp))
    return;
  if (m_Servers.count(packet.sender) != 0)
  {
    if (id == kMsgProxyToClient)
      FromServer(packet);
    else if (id == kMsgProxyRegister)
      Register(packet);
    return;
  }
  if (m_Clients.count(packet.sender) != 0)
  {
    FromClient(packet, id == kMsgProxyToServer ? 1 : 0);
    return;
  }
  if (id == kMsgProxyRegister)
    Register(packet);
  else if (id == kMsgProxyClientInit)
    ClientInit(packet);
}

std::uint16_t ProxyService::FreeRelayPort() const
{
  // The 32-bit counter lets a range ending at 65535 finish instead of wrapping. A first port of 0
  // ends the loop at once, since 0 stands for no free port.
  for (std::uint32_t port = m_FirstRelay; port <= m_LastRelay && port != 0; ++port)
  {
    bool used = false;
    for (const auto& [server, relay] : m_Servers)
      used = used || relay == port;
    if (!used)
      return std::uint16_t(port);
  }
  return 0;
}

void ProxyService::Register(const TransportPacket& packet)
{
  BitStream stream(packet.data.data(), packet.data.size());
  std::int32_t version = 0;
  if (!stream.IgnoreBytes(1) || !stream.Read(version))
    return;
  auto at = m_Servers.find(packet.sender);
  // A server that registers again keeps the port it has.
  const std::uint16_t port = at != m_Servers.end() ? at->second : FreeRelayPort();
  // Without a free port the sender is answered with 0 and not stored, so it isn't treated as a
  // server.
  if (port != 0)
    m_Servers[packet.sender] = port;
  BitStream answer;
  answer.Write<std::uint8_t>(kMsgProxyRegister);
  answer.Write<std::int32_t>(kProxyVersion);
  answer.Write<std::uint16_t>(port);
  SendTo(answer, packet.sender);
  Note("Server " + packet.sender.ToString() + " relayed on port " + std::to_string(port));
}

void ProxyService::ClientInit(const TransportPacket& packet)
{
  BitStream stream(packet.data.data(), packet.data.size());
  std::int32_t one = 0;
  TransportAddress wanted;
  bool hasPassword = false;
  if (!stream.IgnoreBytes(1) || !stream.Read(one) || !ReadTransportAddress(wanted, stream) || !stream.ReadBit(hasPassword))
    return;
  if (hasPassword)
  {
    std::uint64_t length = 0;
    // The length is checked against what is left before skipping: a length of 20 with 80 unread
    // bits, 10 bytes, drops the request.
    if (!stream.Read(length) || length > stream.GetNumberOfUnreadBits() / 8 || !stream.IgnoreBytes(std::size_t(length)))
      return;
  }
  const TransportAddress* server = nullptr;
  // Either the server's own address or a relay port alone will match: a wanted port of 40100 finds
  // the server that holds 40100.
  for (const auto& [address, relay] : m_Servers)
    if (address == wanted || relay == wanted.port)
      server = &address;
  if (server == nullptr)
  {
    Note("Client " + packet.sender.ToString() + " asked for unknown server " + wanted.ToString());
    m_Peer->CloseConnection(packet.sender, true);
    return;
  }
  m_Clients[packet.sender] = *server;
  BitStream init;
  init.Write<std::uint8_t>(kMsgProxyRelayed);
  WriteTransportAddress(packet.sender, init);
  init.Write<std::uint8_t>(131);
  init.Write<std::int32_t>(kProxyVersion);
  init.Write<std::int32_t>(1);
  SendTo(init, *server);
  Note("Client " + packet.sender.ToString() + " relayed to " + server->ToString());
}

void ProxyService::FromServer(const TransportPacket& packet)
{
  BitStream stream(packet.data.data(), packet.data.size());
  TransportAddress client;
  // Seven bytes come off the front, the id and the client's address; at least one byte must follow
  // to be worth sending.
  if (!stream.IgnoreBytes(1) || !ReadTransportAddress(client, stream) || packet.data.size() <= 7)
    return;
  auto at = m_Clients.find(client);
  // A server reaches only clients tied to it, not those of another server.
  if (at == m_Clients.end() || at->second != packet.sender)
    return;
  m_Peer->Send(packet.data.data() + 7, packet.data.size() - 7, kPriorityHigh, kReliableOrdered, 0, at->first, false);
}

void ProxyService::FromClient(const TransportPacket& packet, std::size_t offset)
{
  // With offset 1 a packet that is just the header has nothing to relay.
  if (packet.data.size() <= offset)
    return;
  BitStream wrapped;
  wrapped.Write<std::uint8_t>(kMsgProxyRelayed);
  WriteTransportAddress(packet.sender, wrapped);
  wrapped.WriteBytes(packet.data.data() + offset, packet.data.size() - offset);
  SendTo(wrapped, m_Clients[packet.sender]);
}

void ProxyService::Left(const TransportAddress& address)
{
  auto client = m_Clients.find(address);
  if (client != m_Clients.end())
  {
    BitStream wrapped;
    wrapped.Write<std::uint8_t>(kMsgProxyRelayed);
    WriteTransportAddress(address, wrapped);
    wrapped.Write<std::uint8_t>(kMsgDisconnectionNotification);
    SendTo(wrapped, client->second);
    m_Clients.erase(client);
    return;
  }
  // Erasing the entry also frees its relay port, because FreeRelayPort looks only at m_Servers.
  if (m_Servers.erase(address) == 0)
    return;
  // The clients of a departed server have nobody to talk to, so they are disconnected. Their
  // entries go now, and a later notice about one of them finds nothing to do.
  for (auto at = m_Clients.begin(); at != m_Clients.end();)
    if (at->second == address)
    {
      m_Peer->CloseConnection(at->first, true);
      at = m_Clients.erase(at);
    }
    else
      ++at;
}

// A late joiner's share of the RPC buffer, frame by frame.
#include <algorithm>
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/LogAssert.h"

std::uint64_t NetworkManager::SendBufferedRange(const TransportAddress& address, std::uint64_t serial, std::size_t count)
{
  // Entries stay in serial order (appended, removed in place): the next one is found
  // however many were removed since.
  auto it = std::lower_bound(m_RPCBuffer.begin(), m_RPCBuffer.end(), serial, [](const BufferedRPC& e, std::uint64_t s) { return e.serial < s; });
  auto record = std::find_if(m_Players.begin(), m_Players.end(), [&](const ConnectedPlayer& p) { return p.address == address; });
  if (record == m_Players.end())
    return m_NextRPCSerial;
  // A relayed player's calls go through the proxy, as every other send to it.
  const ConnectedPlayer& player = *record;
  const std::uint64_t now = GetTimeMilliseconds();
  for (std::size_t sent = 0; it != m_RPCBuffer.end() && sent < count; ++it, ++sent)
  {
    BitStream parameters;
    parameters.WriteBits(it->parameters.data(), it->bitCount, false);
    if (!CallRPCToPlayer(it->name.c_str(), &parameters, player, &now))
      ErrorString(player.relayed ? "Couldn't send buffered RPCs to proxied client" : "Couldn't send buffered RPCs to client");
  }
  return it != m_RPCBuffer.end() ? it->serial : m_NextRPCSerial;
}

void NetworkManager::SendPendingBufferedRPCs()
{
  for (std::size_t i = 0; i < m_PendingBufferSends.size();)
  {
    PendingBufferSend& pending = m_PendingBufferSends[i];
    const bool connected = m_Role == kPeerServer && FindPlayerIndexByAddress(pending.address) >= 0;
    if (connected)
      pending.nextSerial = SendBufferedRange(pending.address, pending.nextSerial, kBufferedSendsPerFrame);
    if (!connected || pending.nextSerial >= m_NextRPCSerial)
      m_PendingBufferSends.erase(m_PendingBufferSends.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
}

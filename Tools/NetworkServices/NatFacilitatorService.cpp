/*
 * Introduces two connected peers to each other so that both can try to connect directly.
 * HandlePacket keeps m_Peers, from GUID to the address seen here, in step with connections, and
 * Coordinate looks the target up in it.
 */
#include "Tools/NetworkServices/NatFacilitatorService.h"
#include "Platform/Transport/NatProtocol.h"
#include "Platform/Transport/TransportTable.h"

void NatFacilitatorService::HandlePacket(const TransportPacket& packet)
{
  switch (packet.data[0])
  {
    case kMsgNewIncomingConnection:
      m_Peers[packet.guid.g] = packet.sender;
      return;
    case kMsgDisconnectionNotification:
    case kMsgConnectionLost:
      // The map is keyed by GUID but the entry is sought by address, hence the walk; it stops at
      // the erase, which invalidates the iterator.
      for (auto at = m_Peers.begin(); at != m_Peers.end(); ++at)
        if (at->second == packet.sender)
        {
          m_Peers.erase(at);
          break;
        }
      return;
    case kMsgNatPunchthroughRequest:
      Coordinate(packet);
      return;
    default:
      return;
  }
}

void NatFacilitatorService::Coordinate(const TransportPacket& packet)
{
  BitStream stream(packet.data.data(), packet.data.size());
  std::uint64_t target = 0;
  if (!stream.IgnoreBytes(1) || !stream.Read(target))
    return;
  auto at = m_Peers.find(target);
  // Being in the map is not enough: the connection is checked too, before the target is reported
  // as reachable.
  if (at == m_Peers.end() || !m_Peer->IsConnected(at->second))
  {
    BitStream answer;
    answer.Write<std::uint8_t>(kMsgNatTargetNotConnected);
    answer.Write<std::uint64_t>(target);
    SendTo(answer, packet.sender);
    Note("Punch-through to " + std::to_string(target) + " asked by " + packet.sender.ToString() + ": target not connected");
    return;
  }
  auto tell = [this](const TransportAddress& to, std::uint64_t otherGuid, const TransportAddress& otherAddress, bool initiator) {
    BitStream message;
    message.Write<std::uint8_t>(kMsgNatConnectAt);
    message.Write<std::uint64_t>(otherGuid);
    WriteTransportAddress(otherAddress, message);
    message.Write<std::uint8_t>(initiator ? 1 : 0);
    return SendTo(message, to);
  };
  // The target is told first. If that send fails, the asking side hears of the loss instead of
  // being sent to connect to a peer that knows nothing of it.
  if (!tell(at->second, packet.guid.g, packet.sender, false))
  {
    BitStream lost;
    lost.Write<std::uint8_t>(kMsgNatConnectionToTargetLost);
    lost.Write<std::uint64_t>(target);
    SendTo(lost, packet.sender);
    return;
  }
  tell(packet.sender, target, at->second, true);
  Note("Punch-through between " + packet.sender.ToString() + " and " + at->second.ToString());
}

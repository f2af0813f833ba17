/*
 * Opens a path to another peer by sending punch datagrams to the address the facilitator names.
 * OpenNAT only sends the request; an attempt begins when OnReceive takes the facilitator's answer,
 * Update then repeats the punch on a timer, and OnDatagram ends the attempt when the other side is
 * heard. Both outcomes leave as packets pushed into the peer, where later plug-ins and the caller
 * of Receive find them.
 */
#include "Platform/Transport/NatPunchthroughClient.h"
#include "Platform/Transport/NatProtocol.h"
#include "Platform/Transport/TransportTable.h"

// The result tells whether the request went out, which needs an open connection to the
// facilitator. The address is stored even when the send fails.
bool NatPunchthroughClient::OpenNAT(TransportPeer& peer, const TransportGUID& target, const TransportAddress& facilitator)
{
  m_Facilitator = facilitator;
  BitStream request;
  request.Write<std::uint8_t>(kMsgNatPunchthroughRequest);
  request.Write<std::uint64_t>(target.g);
  return peer.Send(request, kPriorityHigh, kReliableOrdered, 0, facilitator, false);
}

// True keeps the packet from other plug-ins and the application, so a connect-at message from
// another sender or one cut short is swallowed without effect.
bool NatPunchthroughClient::OnReceive(TransportPeer& peer, const TransportPacket& packet)
{
  if (packet.data.empty() || packet.data[0] != kMsgNatConnectAt)
    return false;
  // Only the facilitator names the addresses this peer sends datagrams to.
  if (packet.sender != m_Facilitator)
    return true;
  BitStream stream(packet.data.data(), packet.data.size());
  std::uint64_t other = 0;
  TransportAddress address;
  std::uint8_t initiator = 0;
  if (!stream.IgnoreBytes(1) || !stream.Read(other) || !ReadTransportAddress(address, stream) || !stream.Read(initiator))
    return true;
  Attempt attempt;
  attempt.other.g = other;
  attempt.address = address;
  attempt.initiator = initiator != 0;
  // Due at once. The peer runs Update before it hands out packets, so the first punch leaves on
  // the next Receive call.
  attempt.next = peer.GetTime();
  for (Attempt& existing : m_Attempts)
    if (existing.other == attempt.other)
    {
      // A second answer for the same GUID restarts the attempt with the new address and no tries
      // used, so a GUID has at most one entry.
      existing = attempt;
      return true;
    }
  m_Attempts.push_back(attempt);
  return true;
}

void NatPunchthroughClient::Punch(TransportPeer& peer, Attempt&, std::uint8_t kind, const TransportAddress& to)
{
  BitStream datagram;
  datagram.Write<std::uint8_t>(kind);
  datagram.Write<std::uint64_t>(peer.GetMyGUID().g);
  peer.SendPluginDatagram(to, datagram.GetData(), datagram.GetNumberOfBytesUsed());
}

// With 12 tries 250 ms apart, punches leave at about 0, 250 and so on up to 2750 ms, and the
// failure is reported at about 3000 ms, giving the last punch its interval to be answered.
void NatPunchthroughClient::Update(TransportPeer& peer)
{
  const std::uint64_t now = peer.GetTime();
  for (std::size_t i = 0; i < m_Attempts.size();)
  {
    Attempt& attempt = m_Attempts[i];
    if (now < attempt.next)
    {
      ++i;
      continue;
    }
    if (attempt.tries >= kPunchTries)
    {
      // The packet is filled before the erase, which invalidates the attempt reference. The index
      // then stays put, as the next attempt has moved into this place.
      auto packet = std::make_unique<TransportPacket>();
      BitStream failed;
      failed.Write<std::uint8_t>(kMsgNatPunchthroughFailed);
      failed.WriteBit(attempt.initiator);
      packet->data.assign(failed.GetData(), failed.GetData() + failed.GetNumberOfBytesUsed());
      packet->sender = attempt.address;
      packet->guid = attempt.other;
      peer.PushPacket(std::move(packet));
      m_Attempts.erase(m_Attempts.begin() + std::ptrdiff_t(i));
      continue;
    }
    Punch(peer, attempt, kNatDatagramPunch, attempt.address);
    ++attempt.tries;
    attempt.next = now + kPunchIntervalMs;
    ++i;
  }
}

// A punch or an acknowledgement with the GUID of a running attempt proves the path and ends it.
// Only a punch is answered; answering acknowledgements too would keep two peers replying to each
// other.
void NatPunchthroughClient::OnDatagram(TransportPeer& peer, const TransportAddress& from, const std::uint8_t* data, std::size_t size)
{
  BitStream stream(data, size);
  std::uint8_t kind = 0;
  std::uint64_t guid = 0;
  if (!stream.Read(kind) || (kind != kNatDatagramPunch && kind != kNatDatagramPunchAck) || !stream.Read(guid))
    return;
  for (std::size_t i = 0; i < m_Attempts.size(); ++i)
  {
    // A copy, since the entry is erased before its GUID and initiator flag go into the packet.
    Attempt attempt = m_Attempts[i];
    if (attempt.other.g != guid)
      continue;
    if (kind == kNatDatagramPunch)
      Punch(peer, attempt, kNatDatagramPunchAck, from);
    m_Attempts.erase(m_Attempts.begin() + std::ptrdiff_t(i));
    auto packet = std::make_unique<TransportPacket>();
    packet->data = {kMsgNatPunchthroughSucceeded, std::uint8_t(attempt.initiator ? 1 : 0)};
    // The address the datagram came from is reported, not the one the facilitator gave, because a
    // NAT may have mapped the other side to a different port for this path.
    packet->sender = from;
    packet->guid = attempt.other;
    peer.PushPacket(std::move(packet));
    return;
  }
  // A late punch after this side already succeeded still gets its answer, so the
  // other side succeeds too.
  if (kind == kNatDatagramPunch)
  {
    Attempt none;
    Punch(peer, none, kNatDatagramPunchAck, from);
  }
}

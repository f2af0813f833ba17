#pragma once
// The peer's side of NAT punch-through (NatProtocol.h): asks the facilitator for a
// path to a GUID, takes the facilitator's 65 (from the facilitator it was given
// only), punches towards the other side and hands the outcome up as a packet: 74
// (u8 1 on the side that asked) from the other side's address as its datagram came,
// or 73 (one bit, set on the side that asked) when the tries ran out.

#include <vector>
#include "Platform/Transport/TransportPeer.h"

class NatPunchthroughClient : public TransportPlugin
{
public:
  static constexpr int kPunchTries = 12;
  static constexpr std::uint64_t kPunchIntervalMs = 250;

  // The facilitator whose 65 this side follows (a server's too).
  void SetFacilitator(const TransportAddress& facilitator) { m_Facilitator = facilitator; }
  const TransportAddress& GetFacilitator() const { return m_Facilitator; }
  // Sends 64 over the peer's connection to the facilitator.
  bool OpenNAT(TransportPeer& peer, const TransportGUID& target, const TransportAddress& facilitator);

  bool OnReceive(TransportPeer& peer, const TransportPacket& packet) override;
  void OnDatagram(TransportPeer& peer, const TransportAddress& from, const std::uint8_t* data, std::size_t size) override;
  void Update(TransportPeer& peer) override;
  std::size_t GetAttemptCount() const { return m_Attempts.size(); }

private:
  struct Attempt
  {
    TransportGUID other;
    TransportAddress address;
    bool initiator = false;
    int tries = 0;
    std::uint64_t next = 0;
  };
  void Punch(TransportPeer& peer, Attempt& attempt, std::uint8_t kind, const TransportAddress& to);
  TransportAddress m_Facilitator;
  std::vector<Attempt> m_Attempts;
};

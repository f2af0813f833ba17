#pragma once
// The NAT facilitator: knows every connected peer by its GUID and the address it
// sees it at. A 64 (target GUID) from a peer sends 65 to both sides (each the
// other's GUID and address, the asking side marked) or answers 69 when the target
// is not connected; when the target cannot be told, the asking side gets 71.

#include <map>
#include "Tools/NetworkServices/NetworkService.h"

class NatFacilitatorService : public NetworkService
{
public:
  explicit NatFacilitatorService(TransportClock clock = nullptr) : NetworkService(clock) {}
  std::size_t GetKnownPeerCount() const { return m_Peers.size(); }

protected:
  void HandlePacket(const TransportPacket& packet) override;

private:
  void Coordinate(const TransportPacket& packet);
  std::map<std::uint64_t, TransportAddress> m_Peers;
};

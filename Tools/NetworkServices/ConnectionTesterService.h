#pragma once
// The connection tester. A 253 (u32 port) connects back to the asking address's
// IP at that port from the tester's own port: the game server sees the tester
// connect; when the server refuses it (its password, no free slot) the asker gets
// 252; when the connection cannot be made the asker gets 254. A 66 runs a NAT
// type detection (Platform/Transport/NatProtocol.h) with two more ports (the
// tester's port + 1 and + 2): the asker's address as seen matching one of its own
// with its bound port is no NAT; a probe from the second port that arrives is a full
// cone (a single-address tester cannot tell it from an address-restricted cone); else
// the asker sends a datagram to the third port (one the tester never sent from, so
// no NAT entry the probe left can move its mapping), and a source port other than
// the one its connection comes from is a symmetric NAT, the same one a
// port-restricted NAT. Each step waits kStepMs of the peer's clock.

#include <map>
#include <vector>
#include "Platform/Transport/ServiceMessages.h"
#include "Tools/NetworkServices/NetworkService.h"

class ConnectionTesterService : public NetworkService
{
public:
  static constexpr std::uint64_t kStepMs = 500;
  explicit ConnectionTesterService(TransportClock clock = nullptr);
  ~ConnectionTesterService() override;

  bool Start(std::uint16_t port, int maxConnections = 1024) override;
  void Stop() override;
  void Update() override;
  std::uint16_t GetSecondPort() const { return m_Second->GetBoundPort(); }
  std::uint16_t GetThirdPort() const { return m_Third->GetBoundPort(); }

protected:
  void HandlePacket(const TransportPacket& packet) override;

private:
  struct Detection
  {
    TransportAddress client;
    std::uint64_t nonce = 0;
    int step = 0;
    std::uint64_t deadline = 0;
  };
  class SecondPortListener;
  void StartDetection(const TransportPacket& packet);
  void Finish(const TransportAddress& client, std::uint8_t code);
  void ReplyArrived(const TransportAddress& from, std::uint64_t nonce);
  std::unique_ptr<TransportPeer> m_Second, m_Third;
  std::unique_ptr<SecondPortListener> m_Listener;
  std::vector<Detection> m_Detections;
  // Connect-backs under way: the game server's address and the asker.
  std::vector<std::pair<TransportAddress, TransportAddress>> m_ConnectBacks;
};

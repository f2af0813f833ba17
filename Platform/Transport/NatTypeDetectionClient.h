#pragma once
// The peer's side of NAT type detection (NatProtocol.h): asks the tester it is
// connected to, reports the tester's probe datagrams, sends the datagram the tester
// asks for; the tester's 108 is handed up as it came.

#include "Platform/Transport/TransportPeer.h"

class NatTypeDetectionClient : public TransportPlugin
{
public:
  // Sends 66 over the peer's connection to the tester.
  bool DetectNATType(TransportPeer& peer, const TransportAddress& tester);

  bool OnReceive(TransportPeer& peer, const TransportPacket& packet) override;
  void OnDatagram(TransportPeer& peer, const TransportAddress& from, const std::uint8_t* data, std::size_t size) override;

private:
  TransportAddress m_Tester;
  std::uint64_t m_Nonce = 0;
  bool m_Running = false;
};

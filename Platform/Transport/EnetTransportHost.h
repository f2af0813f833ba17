#pragma once
// The link over ENet: one ENetHost, its peers as connections, connectionless
// datagrams taken off the same socket by the host's intercept callback (they start
// with a marker ENet's own headers do not).

#include "Platform/Transport/PendingConnectionGuard.h"
#include "Platform/Transport/TransportHost.h"

struct _ENetHost;
struct _ENetPeer;

class EnetTransportHost : public TransportHost
{
public:
  EnetTransportHost();
  ~EnetTransportHost() override;
  bool Bind(std::uint16_t port, int maxConnections, int channelCount) override;
  void Close() override;
  std::uint16_t GetBoundPort() const override;
  int GetMaxConnections() const override;
  bool Connect(const TransportAddress& address, std::uint32_t timeoutMs, std::uint32_t& connection) override;
  void Disconnect(std::uint32_t connection, bool notify) override;
  bool Send(std::uint32_t connection, std::uint8_t channel, const std::uint8_t* data, std::size_t size, bool reliable) override;
  bool SendDatagram(const TransportAddress& address, const std::uint8_t* data, std::size_t size) override;
  bool Poll(TransportHostEvent& event) override;
  void Flush() override;
  std::uint32_t GetRoundTripMs(std::uint32_t connection) const override;

  // Marker of the connectionless datagrams.
  static constexpr std::uint8_t kDatagramMarker[8] = {0xFF, 0xFE, 'Z', 'N', 'D', 'G', 0x01, 0x7E};
  void QueueDatagram(TransportHostEvent&& event);

  // The limits on incoming connects never completed (before the next Bind).
  void SetPendingLimits(const PendingConnectionGuard::Limits& limits) { m_PendingGuard = PendingConnectionGuard(limits); }

private:
  _ENetPeer* FindPeer(std::uint32_t connection) const;
  // At most once a millisecond: incoming connects past the guard's limits are reset.
  void SweepPendingConnects();
  _ENetHost* m_Host = nullptr;
  std::vector<TransportHostEvent> m_Datagrams;
  std::vector<_ENetPeer*> m_Connecting;
  PendingConnectionGuard m_PendingGuard;
  std::uint32_t m_LastSweepMs = 0;
  bool m_Initialized = false;
};

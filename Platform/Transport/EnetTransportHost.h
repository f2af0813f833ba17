#pragma once
// The link over ENet: one ENetHost, its peers as connections, connectionless
// datagrams taken off the same socket by the host's intercept callback (they start
// with a marker ENet's own headers do not).
//
// An incoming connect is kept only once its sender has shown that it receives at its
// address: a connect without the host's cookie for that address is answered with the
// cookie (a keyed digest of the address, port and time, under a secret made at Bind)
// and otherwise forgotten; the connecting side puts the cookie in its connect and
// sends it again at once. A connect with the cookie that finds no room is refused
// with a notice, on which the connecting side tries again shortly, within its budget.

#include <array>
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
  // Marker of the link's own notices to a connecting side: then kNoticeCookie and the
  // 32-bit cookie, or kNoticeBusy.
  static constexpr std::uint8_t kNoticeMarker[8] = {0xFF, 0xFE, 'Z', 'N', 'C', 'K', 0x01, 0x7E};
  enum : std::uint8_t { kNoticeCookie = 1, kNoticeBusy = 2 };
  void QueueDatagram(TransportHostEvent&& event);
  // The intercept's work for the host being serviced: true when the datagram was the
  // link's own and is not for ENet.
  bool Intercept();
  // The cookie of a source address and port in a time step (steps of about 2 s).
  std::uint32_t CookieFor(std::uint32_t address, std::uint16_t port, std::uint32_t step) const;

  // The limits on incoming connects never completed (before the next Bind).
  void SetPendingLimits(const PendingConnectionGuard::Limits& limits) { m_PendingGuard = PendingConnectionGuard(limits); }

private:
  struct Connecting
  {
    _ENetPeer* peer = nullptr;
    std::uint32_t deadline = 0;   // link time the attempt gives up at
    std::uint32_t retryAt = 0;    // after a busy notice: when the connect goes again (0: none)
  };
  _ENetPeer* FindPeer(std::uint32_t connection) const;
  std::vector<Connecting>::iterator FindConnecting(const _ENetPeer* peer);
  // Incoming connects: false when refused (a notice sent, or nothing for ENet to keep).
  bool AdmitConnect(const TransportAddress& from, const std::uint8_t* data, std::size_t size);
  void SendNotice(const TransportAddress& to, std::uint8_t kind, std::uint32_t cookie);
  // Outgoing connects: a notice from the host connected to.
  void HandleNotice(const TransportAddress& from, const std::uint8_t* data, std::size_t size);
  // Sends the pending connect command again at the next service.
  void ResendConnect(_ENetPeer* peer);
  // At most once a millisecond: incoming connects past the guard's limits are reset.
  void SweepPendingConnects();
  _ENetHost* m_Host = nullptr;
  std::vector<TransportHostEvent> m_Datagrams;
  std::vector<Connecting> m_Connecting;
  PendingConnectionGuard m_PendingGuard;
  std::array<std::uint8_t, 32> m_CookieSecret{};
  std::uint32_t m_LastSweepMs = 0;
  bool m_Initialized = false;
};

#pragma once
// An in-memory network of links on 127.0.0.1 for tests: a send lands in the
// receiver's queue at once, in order, so a test pumps its peers deterministically.
// A connect to a port nobody bound, or to a full link, fails at once. The network
// outlives its links. Main thread only.

#include <deque>
#include <map>
#include "Platform/Transport/TransportHost.h"

class LoopbackTransportHost;

class LoopbackNetwork : public TransportHostFactory
{
public:
  std::unique_ptr<TransportHost> CreateHost() const override;
  // Sees every connection send (the bytes a link would carry); null: none.
  typedef void (*SendObserver)(const std::uint8_t* data, std::size_t size, void* user);
  void SetSendObserver(SendObserver observer, void* user) { m_Observer = observer; m_ObserverUser = user; }
  // Works on every connection send before it lands (tests of a hostile wire): it may
  // change the bytes, and answers how many copies land (0 drops it, 2 replays it).
  typedef int (*SendFilter)(std::vector<std::uint8_t>& data, std::uint8_t channel, void* user);
  void SetSendFilter(SendFilter filter, void* user) { m_Filter = filter; m_FilterUser = user; }

private:
  SendObserver m_Observer = nullptr;
  void* m_ObserverUser = nullptr;
  SendFilter m_Filter = nullptr;
  void* m_FilterUser = nullptr;
  friend class LoopbackTransportHost;
  mutable std::map<std::uint16_t, LoopbackTransportHost*> m_Hosts;
  mutable std::uint16_t m_NextPort = 40000;
};

class LoopbackTransportHost : public TransportHost
{
public:
  explicit LoopbackTransportHost(const LoopbackNetwork& network) : m_Network(network) {}
  ~LoopbackTransportHost() override { Close(); }
  bool Bind(std::uint16_t port, int maxConnections, int channelCount) override;
  void Close() override;
  std::uint16_t GetBoundPort() const override { return m_Port; }
  int GetMaxConnections() const override { return m_Port != 0 ? m_MaxConnections : 0; }
  bool Connect(const TransportAddress& address, std::uint32_t timeoutMs, std::uint32_t& connection) override;
  void Disconnect(std::uint32_t connection, bool notify) override;
  bool Send(std::uint32_t connection, std::uint8_t channel, const std::uint8_t* data, std::size_t size, bool reliable) override;
  bool SendDatagram(const TransportAddress& address, const std::uint8_t* data, std::size_t size) override;
  bool Poll(TransportHostEvent& event) override;
  void Flush() override {}
  std::uint32_t GetRoundTripMs(std::uint32_t) const override { return 0; }

private:
  struct Link { std::uint16_t remotePort; std::uint32_t remoteConnection; };
  TransportAddress AddressOf(std::uint16_t port) const;
  std::uint32_t Accept(std::uint16_t remotePort, std::uint32_t remoteConnection);
  void Push(TransportHostEvent&& event) { m_Events.push_back(std::move(event)); }
  LoopbackTransportHost* Find(std::uint16_t port) const;

  const LoopbackNetwork& m_Network;
  std::uint16_t m_Port = 0;
  int m_MaxConnections = 0;
  int m_Channels = 0;
  std::uint32_t m_NextConnection = 1;
  std::map<std::uint32_t, Link> m_Links;
  std::deque<TransportHostEvent> m_Events;
};

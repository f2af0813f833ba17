#pragma once
// The link under a transport peer: one bound socket, connections with channels
// (each reliable-ordered or unreliable-sequenced), connectionless datagrams on the
// same socket, and events taken one at a time without blocking. Two
// implementations: `EnetTransportHost` over ENet (the real one) and
// `LoopbackTransportHost` (an in-memory network for tests, deterministic and
// instant). Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "Platform/Transport/TransportTypes.h"

struct TransportHostEvent
{
  enum Kind { kNone, kConnected, kDisconnected, kTimedOut, kConnectFailed, kReceived, kDatagram };
  Kind kind = kNone;
  std::uint32_t connection = 0;   // the link's handle of the connection
  TransportAddress address;       // the remote side
  std::uint8_t channel = 0;
  std::vector<std::uint8_t> data;
};

class TransportHost
{
public:
  virtual ~TransportHost() = default;
  // Binds 127.0.0.1 or any local address to port (0: any free port).
  virtual bool Bind(std::uint16_t port, int maxConnections, int channelCount) = 0;
  virtual void Close() = 0;
  virtual std::uint16_t GetBoundPort() const = 0;
  // The connections the bound link can hold.
  virtual int GetMaxConnections() const = 0;
  // Starts a connection; the result comes as kConnected or kConnectFailed. The
  // attempt gives up after timeoutMs.
  virtual bool Connect(const TransportAddress& address, std::uint32_t timeoutMs, std::uint32_t& connection) = 0;
  // With notify the remote side sees kDisconnected after what was queued; without, nothing.
  virtual void Disconnect(std::uint32_t connection, bool notify) = 0;
  virtual bool Send(std::uint32_t connection, std::uint8_t channel, const std::uint8_t* data, std::size_t size, bool reliable) = 0;
  virtual bool SendDatagram(const TransportAddress& address, const std::uint8_t* data, std::size_t size) = 0;
  virtual bool Poll(TransportHostEvent& event) = 0;
  virtual void Flush() = 0;
  virtual std::uint32_t GetRoundTripMs(std::uint32_t connection) const = 0;
};

// Makes the links of new peers. The default makes ENet hosts; tests install a
// loopback network. Installing returns what was there (null: the default).
class TransportHostFactory
{
public:
  virtual ~TransportHostFactory() = default;
  virtual std::unique_ptr<TransportHost> CreateHost() const = 0;
};
// Another factory than ENet's (tests); null restores it. Returns the previous one.
const TransportHostFactory* SetTransportHostFactory(const TransportHostFactory* factory);
std::unique_ptr<TransportHost> CreateTransportHost();

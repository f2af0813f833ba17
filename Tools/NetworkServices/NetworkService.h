#pragma once
// One service of the services program: a transport peer on its port, drained by
// Update; the packets go to the service's handler. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include "Platform/Transport/TransportPeer.h"

class NetworkService
{
public:
  explicit NetworkService(TransportClock clock) : m_Peer(std::make_unique<TransportPeer>(clock)) {}
  virtual ~NetworkService() = default;
  NetworkService(const NetworkService&) = delete;
  NetworkService& operator=(const NetworkService&) = delete;

  // Binds the port for up to maxConnections peers, all of them incoming.
  virtual bool Start(std::uint16_t port, int maxConnections = 1024);
  virtual void Stop() { m_Peer->Shutdown(100); }
  // Handles every waiting packet.
  virtual void Update();
  TransportPeer& GetPeer() { return *m_Peer; }
  std::uint16_t GetPort() const { return m_Peer->GetBoundPort(); }

  // Messages about what the service does, for its console (empty: none).
  void SetVerbose(bool verbose) { m_Verbose = verbose; }

protected:
  virtual void HandlePacket(const TransportPacket& packet) = 0;
  bool SendTo(const BitStream& stream, const TransportAddress& target);
  void Note(const std::string& text) const;
  std::unique_ptr<TransportPeer> m_Peer;
  bool m_Verbose = false;
};

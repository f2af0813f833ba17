#pragma once
// The proxy relay. A server registers (136, i32 1) and is answered with its relay
// port (136, i32 proxy version, u16 port; 0 when none is free). A client names the
// server it wants (132: i32 1, the server's address or the proxy's address with
// the relay port, the password flag and bytes, the NAT flag, i32 1); the server
// then hears of it as 135 with the client's address and 131 (i32 proxy version,
// i32 1). Afterwards everything a client sends reaches its server as 135 with the
// client's address in front (a 133 header taken off first), and what the server
// sends behind 134 and a client's address reaches that client alone, if it is one
// of the server's. A client that leaves reaches its server as a wrapped 19.
//
// The proxy never sees a relayed client's password: the server challenges the
// client through it (137, answered by 138, refused by 139) and checks the answer as
// it checks a direct client's.

#include <map>
#include "Platform/Transport/ServiceMessages.h"
#include "Tools/NetworkServices/NetworkService.h"

class ProxyService : public NetworkService
{
public:
  static constexpr std::int32_t kProxyVersion = 1;
  explicit ProxyService(TransportClock clock = nullptr) : NetworkService(clock) {}
  // Relay ports are handed out from first to last (inclusive).
  void SetRelayPorts(std::uint16_t first, std::uint16_t last) { m_FirstRelay = first; m_LastRelay = last; }
  std::size_t GetServerCount() const { return m_Servers.size(); }
  std::size_t GetClientCount() const { return m_Clients.size(); }

protected:
  void HandlePacket(const TransportPacket& packet) override;

private:
  void Register(const TransportPacket& packet);
  void ClientInit(const TransportPacket& packet);
  void FromServer(const TransportPacket& packet);
  void FromClient(const TransportPacket& packet, std::size_t offset);
  void Left(const TransportAddress& address);
  std::uint16_t FreeRelayPort() const;
  struct AddressLess
  {
    bool operator()(const TransportAddress& a, const TransportAddress& b) const
    {
      return a.address != b.address ? a.address < b.address : a.port < b.port;
    }
  };
  std::map<TransportAddress, std::uint16_t, AddressLess> m_Servers;     // server -> relay port
  std::map<TransportAddress, TransportAddress, AddressLess> m_Clients;  // client -> server
  std::uint16_t m_FirstRelay = 40100;
  std::uint16_t m_LastRelay = 40199;
};

#pragma once
// The four services of the program together: the master server, the NAT
// facilitator, the connection tester and the proxy, each on its own port (0:
// not run), updated together.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Tools/NetworkServices/ConnectionTesterService.h"
#include "Tools/NetworkServices/MasterServerService.h"
#include "Tools/NetworkServices/NatFacilitatorService.h"
#include "Tools/NetworkServices/ProxyService.h"

struct NetworkServicesOptions
{
  std::uint16_t masterServerPort = 23466;
  std::uint16_t facilitatorPort = 50005;
  std::uint16_t connectionTesterPort = 10737;
  std::uint16_t proxyPort = 10746;
  std::string welcomeText;
  bool verbose = false;
};

// Reads "--master-server PORT", "--facilitator PORT", "--connection-tester PORT",
// "--proxy PORT" (0 leaves a service out), "--message TEXT", "--verbose"; false
// with error set for anything else.
bool ParseNetworkServicesOptions(const std::vector<std::string>& arguments, NetworkServicesOptions& options, std::string& error);

class NetworkServices
{
public:
  explicit NetworkServices(TransportClock clock = nullptr);
  // False with error naming the service whose port could not be bound.
  bool Start(const NetworkServicesOptions& options, std::string& error);
  void Stop();
  void Update();

  MasterServerService& GetMasterServer() { return m_MasterServer; }
  NatFacilitatorService& GetFacilitator() { return m_Facilitator; }
  ConnectionTesterService& GetConnectionTester() { return m_ConnectionTester; }
  ProxyService& GetProxy() { return m_Proxy; }

private:
  MasterServerService m_MasterServer;
  NatFacilitatorService m_Facilitator;
  ConnectionTesterService m_ConnectionTester;
  ProxyService m_Proxy;
  std::vector<NetworkService*> m_Running;
};

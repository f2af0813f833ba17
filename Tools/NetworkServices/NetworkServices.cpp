/*
 * Turns the command line into options and runs the chosen services as one unit. Start fills
 * m_Running with the services that bound their port; Update and Stop go through that list alone,
 * so a service left out is not touched.
 */
#include "Tools/NetworkServices/NetworkServices.h"
#include <cstdlib>

bool ParseNetworkServicesOptions(const std::vector<std::string>& arguments, NetworkServicesOptions& options, std::string& error)
{
  for (std::size_t i = 0; i < arguments.size(); ++i)
  {
    const std::string& name = arguments[i];
    if (name == "--verbose")
    {
      options.verbose = true;
      continue;
    }
    // Options other than --verbose take the next argument as their value, even if it starts with
    // dashes.
    if (i + 1 >= arguments.size())
    {
      error = "missing value after " + name;
      return false;
    }
    const std::string& value = arguments[++i];
    if (name == "--message")
    {
      options.welcomeText = value;
      continue;
    }
    char* end = nullptr;
    const long port = std::strtol(value.c_str(), &end, 10);
    // Rejects text without digits, trailing characters and values out of range: "80x" stops at x,
    // and 70000 is above 65535.
    if (end == value.c_str() || *end != 0 || port < 0 || port > 65535)
    {
      error = "not a port: " + value;
      return false;
    }
    if (name == "--master-server")
      options.masterServerPort = std::uint16_t(port);
    else if (name == "--facilitator")
      options.facilitatorPort = std::uint16_t(port);
    else if (name == "--connection-tester")
      options.connectionTesterPort = std::uint16_t(port);
    else if (name == "--proxy")
      options.proxyPort = std::uint16_t(port);
    else
    {
      error = "unknown option " + name;
      return false;
    }
  }
  return true;
}

NetworkServices::NetworkServices(TransportClock clock) : m_MasterServer(clock), m_Facilitator(clock), m_ConnectionTester(clock), m_Proxy(clock) {}

bool NetworkServices::Start(const NetworkServicesOptions& options, std::string& error)
{
  // Stopping first lets Start be called again without a service being listed twice.
  Stop();
  struct Entry { NetworkService* service; std::uint16_t port; const char* name; };
  const Entry entries[] = {{&m_MasterServer, options.masterServerPort, "master server"},
                           {&m_Facilitator, options.facilitatorPort, "NAT facilitator"},
                           {&m_ConnectionTester, options.connectionTesterPort, "connection tester"},
                           {&m_Proxy, options.proxyPort, "proxy"}};
  m_MasterServer.SetWelcomeText(options.welcomeText);
  for (const Entry& entry : entries)
  {
    if (entry.port == 0)
      continue;
    entry.service->SetVerbose(options.verbose);
    if (!entry.service->Start(entry.port))
    {
      error = std::string("cannot bind the ") + entry.name + " to port " + std::to_string(entry.port);
      // Closes the services started before the failing one, so a failed Start leaves none running.
      Stop();
      return false;
    }
    m_Running.push_back(entry.service);
  }
  return true;
}

void NetworkServices::Stop()
{
  for (NetworkService* service : m_Running)
    service->Stop();
  m_Running.clear();
}

void NetworkServices::Update()
{
  for (NetworkService* service : m_Running)
    service->Update();
}

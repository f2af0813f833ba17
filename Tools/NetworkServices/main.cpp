// The network services program: runs the master server, the NAT facilitator, the
// connection tester and the proxy until it is interrupted.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
  std::atomic<bool> g_Stop{false};
  // The handler only sets the flag; the loop in main sees it and shuts down outside the signal
  // context.
  void RequestStop(int) { g_Stop = true; }
}

int main(int argc, char** argv)
{
  std::vector<std::string> arguments(argv + 1, argv + argc);
  NetworkServicesOptions options;
  std::string error;
  if (!ParseNetworkServicesOptions(arguments, options, error))
  {
    std::fprintf(stderr, "%s\nusage: %s [--master-server PORT] [--facilitator PORT] [--connection-tester PORT] [--proxy PORT] [--message TEXT] [--verbose]\n",
                 error.c_str(), argv[0]);
    // Exit code 2 means bad arguments; 1, below, means a service could not start.
    return 2;
  }
  NetworkServices services;
  if (!services.Start(options, error))
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, &RequestStop);
  std::signal(SIGTERM, &RequestStop);
  std::printf("ready master-server %u facilitator %u connection-tester %u proxy %u\n", unsigned(options.masterServerPort),
              unsigned(options.facilitatorPort), unsigned(options.connectionTesterPort), unsigned(options.proxyPort));
  // Flushed at once so that a program reading this output through a pipe sees the ready line
  // without waiting for a full buffer.
  std::fflush(stdout);
  while (!g_Stop)
  {
    services.Update();
    std::fflush(stdout);
    // Keeps the loop from using a whole core, at the cost of about a millisecond's delay for a
    // packet.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  services.Stop();
  return 0;
}

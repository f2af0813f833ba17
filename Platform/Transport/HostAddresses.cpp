/*
 * Answers three address questions through the system: which IPv4 addresses the interfaces carry,
 * what a name resolves to, and which local address a route would use. The functions share no
 * state.
 */
#include "Platform/Transport/HostAddresses.h"
#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

std::vector<std::string> GetHostIPv4Addresses()
{
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    return out;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
  {
    // An interface can have no address at all, so the null test must come before the family is
    // read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
      continue;
    char text[INET_ADDRSTRLEN] = {};
    const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr)
      out.push_back(text);
  }
  freeifaddrs(list);
  return out;
}

bool LookupHostIPv4(const char* name, std::uint32_t& address, int* status)
{
  // Preset for the failures that have no resolver code; a real code replaces it below.
  if (status != nullptr)
    *status = -1;
  if (name == nullptr || *name == 0)
    return false;
  in_addr direct;
  if (inet_pton(AF_INET, name, &direct) == 1)
  {
    address = ntohl(direct.s_addr);
    return true;
  }
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  // Naming one socket type keeps the resolver from listing each address once per type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  const int code = getaddrinfo(name, nullptr, &hints, &result);
  if (code != 0 || result == nullptr)
  {
    if (status != nullptr && code != 0)
      *status = code;
    return false;
  }
  address = ntohl(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(result);
  return true;
}

std::string GetRouteSourceIPv4(const char* probe, std::uint16_t port)
{
  std::string out = "0.0.0.0";
  const int s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s < 0)
    return out;
  sockaddr_in target;
  std::memset(&target, 0, sizeof(target));
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  if (inet_pton(AF_INET, probe, &target.sin_addr) == 1 && connect(s, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0)
  {
    sockaddr_in local;
    socklen_t length = sizeof(local);
    char text[INET_ADDRSTRLEN] = {};
    if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) == 0 && inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) != nullptr)
      out = text;
  }
  close(s);
  return out;
}

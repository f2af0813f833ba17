#pragma once
// The machine's own IPv4 addresses and host-name look-ups, over the system's
// interface list and resolver.

#include <cstdint>
#include <string>
#include <vector>

// Dotted IPv4 addresses of the interfaces that are up, in the system's order
// (the loopback included).
std::vector<std::string> GetHostIPv4Addresses();
// The first IPv4 address of a name (a dotted text is taken as it stands);
// false when there is none, with the resolver's status (non-zero; -1 for an empty
// name or an answer without an address) when asked for.
bool LookupHostIPv4(const char* name, std::uint32_t& address, int* status = nullptr);
// The address of the interface a datagram to probe (dotted IPv4) would leave by;
// no packet is sent. "0.0.0.0" when there is no route.
std::string GetRouteSourceIPv4(const char* probe, std::uint16_t port);

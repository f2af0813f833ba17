#pragma once
// Small services of networking: the machine's IPv4 addresses, whether one of them
// is public, host-name resolution with the default-host rule of the built-in
// service addresses, the address of the interface a route leaves by, and the
// engine message to every active GameObject. Main thread only.

#include <cstdint>
#include "Platform/Transport/TransportTypes.h"
#include "Runtime/Utilities/EngineString.h"

struct MessageIdentifier;

// Up to 10 dotted addresses, the loopback left out; the rest of out is zero.
int GetLocalIPAddresses(char out[10][16]);
// The classification of the last listed address; false for none.
bool HavePublicAddress();
// One address as the public test sees it (host-order word).
bool IsPublicIPv4(std::uint32_t address);
// False (console "DNSLookup: Error looking up %s") when the name has no address.
bool DNSLookup(const char* name, EngineString& address);
// Leaves an address whose word is set alone; otherwise looks the default host up
// and, when that fails, writes the error message. The alternative host is unused.
void ResolveAddress(TransportAddress& address, const char* defaultHost, const char* alternativeHost, const char* errorMessage);
// A dotted address, "localhost" or a host name, each optionally with ":port", into
// address (the port only when given). False, address unchanged, when it names nothing.
bool ParseAddressText(const char* text, TransportAddress& address);
// The local address of the interface towards probe (dotted IPv4; null or empty:
// none is set), "0.0.0.0" when there is no route.
EngineString GetLocalIP(const char* probe);

// The message with an int argument (pseudo class 100000), or with none.
void SendToAllGameObjects(const MessageIdentifier& message, int value);
void SendToAllGameObjects(const MessageIdentifier& message);

/*
 * Answers small questions about IPv4 addresses for the networking code and sends engine messages
 * to GameObjects. An address travels as dotted text or as a 32-bit word, and TransportAddress
 * converts between the two. The public-address check runs over the list of local addresses, and
 * the default-host rule goes through the name lookup. Nothing is kept between calls.
 */
#include "Runtime/Network/NetworkUtility.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include "Platform/Transport/HostAddresses.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObjects/GameObjectQueries.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr LogSite kResolveSite = {"Runtime/Network/NetworkUtility", 501};
}

int GetLocalIPAddresses(char out[10][16])
{
  std::memset(out, 0, 10 * 16);
  int count = 0;
  for (const std::string& address : GetHostIPv4Addresses())
  {
    if (address == "127.0.0.1" || address.size() >= 16)
      continue;
    std::memcpy(out[count], address.c_str(), address.size() + 1);
    if (++count == 10)
      break;
  }
  return count;
}

bool IsPublicIPv4(std::uint32_t a)
{
  auto between = [a](std::uint32_t low, std::uint32_t high) { return a > low && a < high; };
  if (between(0x0A000000u, 0x0AFFFFFFu) || between(0xA9FE0000u, 0xA9FEFFFFu) || between(0xAC100000u, 0xAC1FFFFFu) ||
      between(0xC0A80000u, 0xC0A8FFFFu) || a == 0x7F000001u)
    return false;
  return true;
}

bool HavePublicAddress()
{
  char addresses[10][16];
  const int count = GetLocalIPAddresses(addresses);
  bool result = false;
  for (int i = 0; i < count; ++i)
  {
    TransportAddress address;
    if (address.SetAddressText(addresses[i]))
      result = IsPublicIPv4(address.address);
  }
  return count > 0 && result;
}

bool DNSLookup(const char* name, EngineString& address)
{
  std::uint32_t word = 0;
  // Stays -1 in the message for a null name, because the lookup is then not run.
  int status = -1;
  if (name == nullptr || !LookupHostIPv4(name, word, &status))
  {
    ConsolePrintf("DNSLookup: Error looking up %s (%d)\n", name != nullptr ? name : "", status);
    return false;
  }
  TransportAddress text;
  text.address = word;
  const std::string dotted = text.ToString(false);
  address.assign(dotted.data(), dotted.size());
  return true;
}

void ResolveAddress(TransportAddress& address, const char* defaultHost, const char*, const char* errorMessage)
{
  // Both zero and the unassigned constant count as unset; any other word skips the lookup.
  if (address.address != 0 && address.address != kUnassignedTransportAddress.address)
    return;
  EngineString text;
  if (defaultHost == nullptr || *defaultHost == 0 || !DNSLookup(defaultHost, text))
  {
    ENGINE_LOG_AT(kResolveSite, errorMessage, kLogModeError, 0);
    address.address = 0;
    return;
  }
  address.SetAddressText(text.c_str());
}

bool ParseAddressText(const char* text, TransportAddress& address)
{
  if (text == nullptr)
    return false;
  std::string host(text);
  int port = -1;
  // The last colon splits the text: "host:8080" gives the host "host" and the port 8080.
  const std::size_t colon = host.rfind(':');
  if (colon != std::string::npos)
  {
    char* end = nullptr;
    const long value = std::strtol(host.c_str() + colon + 1, &end, 10);
    // An empty port, trailing characters or a value outside 0 to 65535 fails before any lookup, so
    // "host:80x" is refused.
    if (end == host.c_str() + colon + 1 || *end != 0 || value < 0 || value > 65535)
      return false;
    port = int(value);
    host.resize(colon);
  }
  std::uint32_t word = 0;
  if (host.empty() || !LookupHostIPv4(host.c_str(), word))
    return false;
  // Written only after the last check has passed, which is what keeps address unchanged on
  // failure.
  address.address = word;
  if (port >= 0)
    address.port = std::uint16_t(port);
  return true;
}

EngineString GetLocalIP(const char* probe)
{
  if (probe == nullptr || *probe == 0)
    return "0.0.0.0";
  const std::string address = GetRouteSourceIPv4(probe, 80);
  return EngineString(address.data(), address.size());
}

void SendToAllGameObjects(const MessageIdentifier& message, int value)
{
  MessageArgument argument = MessageArgument::FromInt(value);
  SendEngineMessageToAllGameObjects(message, argument);
}

void SendToAllGameObjects(const MessageIdentifier& message)
{
  MessageArgument argument;
  SendEngineMessageToAllGameObjects(message, argument);
}

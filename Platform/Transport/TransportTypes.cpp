/*
 * Converts addresses and peer identifiers to text, and dotted text back to an address word.
 */
#include "Platform/Transport/TransportTypes.h"
#include <cstdio>

std::string TransportAddress::ToString(bool withPort) const
{
  char text[32];
  if (withPort)
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255, address & 255, port);
  else
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255, address & 255);
  return text;
}

bool TransportAddress::SetAddressText(const char* text)
{
  if (text == nullptr)
    return false;
  unsigned parts[4];
  char tail = 0;
  if (std::sscanf(text, "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
    return false;
  for (unsigned p : parts)
    if (p > 255)
      return false;
  // The first part becomes the high byte; port and systemIndex stay as they were.
  address = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
  return true;
}

std::string TransportGUID::ToString() const
{
  return std::to_string(g);
}

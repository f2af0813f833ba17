#include "Platform/WinAPI/PlatformGuid.h"
#include <uuid/uuid.h>

bool PlatformCreateGuid(PlatformGuid* guid)
{
  // libuuid gives the RFC 4122 byte order: the first three fields big-endian.
  uuid_t bytes;
  uuid_generate(bytes);
  guid->data1 = ((std::uint32_t)bytes[0] << 24) | ((std::uint32_t)bytes[1] << 16) | ((std::uint32_t)bytes[2] << 8) | bytes[3];
  guid->data2 = (std::uint16_t)((bytes[4] << 8) | bytes[5]);
  guid->data3 = (std::uint16_t)((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i)
    guid->data4[i] = bytes[8 + i];
  return true;
}

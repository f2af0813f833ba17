#include "Runtime/Utilities/EngineGUID.h"
#include "Platform/WinAPI/PlatformGuid.h"

void GenerateGUID(GUID& guid)
{
  PlatformGuid g;
  PlatformCreateGuid(&g);
  guid.data[0] = g.data1;
  guid.data[1] = (std::uint32_t)g.data2 | ((std::uint32_t)g.data3 << 16);
  for (int w = 0; w < 2; ++w)
  {
    const std::uint8_t* b = g.data4 + 4 * w;
    guid.data[2 + w] = (std::uint32_t)b[0] | ((std::uint32_t)b[1] << 8) | ((std::uint32_t)b[2] << 16) | ((std::uint32_t)b[3] << 24);
  }
}

EngineString GUIDToString(const GUID& guid)
{
  static const char kDigits[] = "0123456789abcdef";
  char text[32];
  for (int w = 0; w < 4; ++w)
    for (int i = 0; i < 8; ++i)
      text[w * 8 + i] = kDigits[(guid.data[w] >> (4 * i)) & 0xF];
  return EngineString(text, 32);
}

#include "Runtime/Utilities/GenerateHash.h"
#include "Platform/WinAPI/PlatformSha1.h"

EngineString GenerateHash(const void* data, std::size_t size)
{
  static const char kHex[] = "0123456789abcdef";
  std::uint8_t digest[kSha1DigestSize];
  PlatformSha1(data != nullptr ? data : "", data != nullptr ? size : 0, digest);
  EngineString text;
  text.reserve(2 * kSha1DigestSize);
  for (std::uint8_t byte : digest)
  {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

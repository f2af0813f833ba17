#include "PlatformDependent/Win/WidePath.h"
#include <cstring>
#include "Runtime/Utilities/UTF8.h"

void WidePath::Assign(const char* text, std::size_t byteCount)
{
  length = 0;
  units[0] = 0;
  if (std::memchr(text, 0, byteCount) != nullptr)
    return;
  std::size_t count = 0;
  std::size_t consumed = 0;
  if (!ConvertUTF8ToUTF16Bounded(text, byteCount, units, kWidePathSize - 1, count, &consumed) || consumed != byteCount)
  {
    units[0] = 0;   // the conversion may have written a prefix
    return;
  }
  for (std::size_t i = 0; i < count; ++i)
    if (units[i] == u'/')
      units[i] = u'\\';
  units[count] = 0;
  length = count;
}

bool WidePathToEnginePath(const char16_t* units, std::size_t count, char* out, std::size_t outSize, std::size_t& outCount)
{
  outCount = 0;
  char buffer[4 * kWidePathSize];
  if (count > kWidePathSize || outSize == 0)
    return false;
  std::size_t n = 0;
  ConvertUTF16ToUTF8(units, count, buffer, n);
  if (n + 1 > outSize)
    return false;
  for (std::size_t i = 0; i < n; ++i)
    out[i] = buffer[i] == '\\' ? '/' : buffer[i];
  out[n] = 0;
  outCount = n;
  return true;
}

#pragma once
// A cursor over bytes read from outside (bundle and web stream headers and
// directories) that refuses to move past their end: every read says whether the
// bytes held it, and a failed read leaves the cursor where it was.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Utilities/EngineString.h"

// Four bytes the caller has checked are there, most significant first.
inline std::uint32_t LoadBigEndian32(const std::uint8_t* p)
{
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

struct BigEndianReader
{
  const std::uint8_t* cursor;
  const std::uint8_t* end;

  std::size_t Remaining() const { return std::size_t(end - cursor); }

  bool ReadU32(std::uint32_t& value)
  {
    if (Remaining() < 4)
      return false;
    value = LoadBigEndian32(cursor);
    cursor += 4;
    return true;
  }
  bool Skip(std::size_t count)
  {
    if (Remaining() < count)
      return false;
    cursor += count;
    return true;
  }
  // Up to the next zero byte, which is passed over.
  bool ReadCString(EngineString& text)
  {
    const std::uint8_t* stop = FindZero();
    if (stop == nullptr)
      return false;
    text.assign(reinterpret_cast<const char*>(cursor), std::size_t(stop - cursor));
    cursor = stop + 1;
    return true;
  }
  bool SkipCString()
  {
    const std::uint8_t* stop = FindZero();
    if (stop == nullptr)
      return false;
    cursor = stop + 1;
    return true;
  }

private:
  const std::uint8_t* FindZero() const
  {
    const void* zero = cursor < end ? std::memchr(cursor, 0, Remaining()) : nullptr;
    return static_cast<const std::uint8_t*>(zero);
  }
};

#pragma once
// Fixed-width integer names used by serialized data, and byte swapping.

#include <cstdint>
#include <cstring>

typedef std::int8_t SInt8;
typedef std::uint8_t UInt8;
typedef std::int16_t SInt16;
typedef std::uint16_t UInt16;
typedef std::int32_t SInt32;
typedef std::uint32_t UInt32;
typedef std::int64_t SInt64;
typedef std::uint64_t UInt64;

inline UInt16 SwapEndianBytes16(UInt16 v) { return __builtin_bswap16(v); }
inline UInt32 SwapEndianBytes32(UInt32 v) { return __builtin_bswap32(v); }
inline UInt64 SwapEndianBytes64(UInt64 v) { return __builtin_bswap64(v); }

// Reverses the bytes of a 1-, 2-, 4- or 8-byte value in place.
template<class T>
inline void SwapEndianBytes(T& value)
{
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
  if constexpr (sizeof(T) == 2)
  {
    UInt16 v;
    std::memcpy(&v, &value, 2);
    v = SwapEndianBytes16(v);
    std::memcpy(&value, &v, 2);
  }
  else if constexpr (sizeof(T) == 4)
  {
    UInt32 v;
    std::memcpy(&v, &value, 4);
    v = SwapEndianBytes32(v);
    std::memcpy(&value, &v, 4);
  }
  else if constexpr (sizeof(T) == 8)
  {
    UInt64 v;
    std::memcpy(&v, &value, 8);
    v = SwapEndianBytes64(v);
    std::memcpy(&value, &v, 8);
  }
}

#pragma once
// A bit stream's written bits as text of '0' and '1', first bit first.

#include <string>
#include "Platform/Transport/BitStream.h"

inline std::string BitStreamBits(const BitStream& stream)
{
  std::string out;
  for (std::size_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
    out += (stream.GetData()[i / 8] & (0x80u >> (i % 8))) != 0 ? '1' : '0';
  return out;
}

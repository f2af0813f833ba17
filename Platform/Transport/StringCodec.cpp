/*
 * Writes and reads strings as a 16-bit byte count followed by the bytes. Text over the limit is
 * cut without notice.
 */
#include "Platform/Transport/StringCodec.h"
#include <cstdint>

void EncodeTransportString(const std::string& text, std::size_t maxCharacters, BitStream& stream)
{
  std::size_t count = text.size() < maxCharacters ? text.size() : maxCharacters;
  // Capped before the narrowing below, which would otherwise turn 65536 into 0.
  if (count > 0xFFFF)
    count = 0xFFFF;
  stream.Write<std::uint16_t>(std::uint16_t(count));
  stream.WriteBytes(text.data(), count);
}

bool DecodeTransportString(std::string& text, std::size_t maxCharacters, BitStream& stream)
{
  text.clear();
  const std::size_t start = stream.GetReadOffset();
  std::uint16_t count = 0;
  if (!stream.Read(count))
    return false;
  // Checked before the resize, so a count of 5 needs 40 unread bits and a false count allocates
  // nothing.
  if (count > maxCharacters || stream.GetNumberOfUnreadBits() < std::size_t(count) * 8)
  {
    stream.SetReadOffset(start);
    return false;
  }
  text.resize(count);
  stream.ReadBytes(text.data(), count);
  return true;
}

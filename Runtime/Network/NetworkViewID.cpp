/*
 * Packs a view id into a bit stream and reads it back. The leading bits choose the layout: 0 opens
 * the 16-bit form and 1 0 the 32-bit one, then one bit is 0 for a scene id or 1 for an allocated
 * one. Writer and reader must agree on field widths and order, because nothing else in the stream
 * marks where a field ends.
 */
#include "Runtime/Network/NetworkViewID.h"
#include <cstdio>
#include "Platform/Transport/BitStream.h"

namespace
{
  void WriteField(BitStream& stream, std::uint32_t value, int bits)
  {
    // The bytes are laid out lowest first by shifting, so the bits sent don't depend on the host's
    // byte order; ReadField reassembles them the same way.
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    stream.WriteBits(bytes, std::size_t(bits), true);
  }

  bool ReadField(BitStream& stream, std::uint32_t& value, int bits)
  {
    std::uint8_t bytes[4] = {};
    if (!stream.ReadBits(bytes, std::size_t(bits), true))
      return false;
    value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    return true;
  }
}

EngineString NetworkViewID::ToString() const
{
  char text[128];
  if (m_Type == 1)
    std::snprintf(text, sizeof(text), "SceneID: %lu Level Prefix: %lu", static_cast<unsigned long>(m_ID), static_cast<unsigned long>(m_LevelPrefix));
  else
    std::snprintf(text, sizeof(text), "AllocatedID: %ld", static_cast<long>(m_ID));
  return text;
}

bool WriteNetworkViewID(const NetworkViewID& id, BitStream& stream)
{
  if (id.m_Type != 0)
  {
    // Number 5 with prefix 3 fits here in 2 + 4 + 10 bits; with prefix 20 it needs the longer form
    // of 3 + 15 + 14 bits.
    if (id.m_ID < 1024 && id.m_LevelPrefix < 16)
    {
      stream.Write0();
      stream.Write0();
      WriteField(stream, id.m_LevelPrefix, 4);
      WriteField(stream, id.m_ID, 10);
      return true;
    }
    if (id.m_ID < 16384 && id.m_LevelPrefix < 32768)
    {
      stream.Write1();
      stream.Write0();
      stream.Write0();
      WriteField(stream, id.m_LevelPrefix, 15);
      WriteField(stream, id.m_ID, 14);
      return true;
    }
    return false;
  }
  // The limit is the 14-bit field's range: 16383 still goes short, 16384 takes the 29-bit field.
  if (id.m_ID < 16384)
  {
    stream.Write0();
    stream.Write1();
    WriteField(stream, id.m_ID, 14);
    return true;
  }
  if (id.m_ID < (1u << 29))
  {
    stream.Write1();
    stream.Write0();
    stream.Write1();
    WriteField(stream, id.m_ID, 29);
    return true;
  }
  return false;
}

bool ReadNetworkViewID(NetworkViewID& id, BitStream& stream)
{
  id = NetworkViewID();
  if (stream.GetNumberOfUnreadBits() < 16)
    return false;
  const std::size_t start = stream.GetReadOffset();
  bool bit = false;
  stream.ReadBit(bit);
  int form = 16;
  if (bit)
  {
    stream.ReadBit(bit);
    form = bit ? 64 : 32;
    // Two bits are already consumed, so the 32-bit form needs 30 more; a short stream is rewound
    // to where the id began.
    if (stream.GetNumberOfUnreadBits() < std::size_t(form - 2))
    {
      stream.SetReadOffset(start);
      return false;
    }
  }
  // The 64-bit form carries bits no writer defines: taking it as an id would leave
  // them unread and shift every later field, so it is refused.
  if (form == 64)
  {
    stream.SetReadOffset(start);
    return false;
  }
  // The length checks above cover the rest of the form, so the reads below go untested.
  bool allocated = false;
  stream.ReadBit(allocated);
  NetworkViewID read;
  if (allocated)
    ReadField(stream, read.m_ID, form == 16 ? 14 : 29);
  else
  {
    read.m_Type = 1;
    ReadField(stream, read.m_LevelPrefix, form == 16 ? 4 : 15);
    ReadField(stream, read.m_ID, form == 16 ? 10 : 14);
  }
  id = read;
  return true;
}

#include "Platform/Transport/BitStream.h"

BitStream::BitStream(const std::uint8_t* data, std::size_t byteCount)
{
  SetData(data, byteCount);
}

void BitStream::SetData(const std::uint8_t* data, std::size_t byteCount)
{
  m_Data.assign(data, data + byteCount);
  m_BitsWritten = byteCount * 8;
  m_ReadOffset = 0;
}

void BitStream::WriteBit(bool bit)
{
  const std::size_t byte = m_BitsWritten >> 3;
  if (byte >= m_Data.size())
    m_Data.push_back(0);
  if (bit)
    m_Data[byte] |= std::uint8_t(0x80u >> (m_BitsWritten & 7));
  ++m_BitsWritten;
}

void BitStream::WriteBits(const std::uint8_t* data, std::size_t bitCount, bool rightAligned)
{
  if (bitCount == 0)
    return;
  // Bits past the written end are zero, so each chunk is ORed into at most two bytes.
  const std::size_t offset = m_BitsWritten & 7;
  std::size_t at = m_BitsWritten >> 3;
  m_BitsWritten += bitCount;
  m_Data.resize((m_BitsWritten + 7) >> 3);
  std::uint8_t* out = m_Data.data();
  for (std::size_t i = 0; bitCount > 0; ++i, ++at)
  {
    const std::size_t bits = bitCount < 8 ? bitCount : 8;
    std::uint8_t value = data[i];
    if (bits < 8)
      value = rightAligned ? std::uint8_t(value << (8 - bits)) : std::uint8_t(value & (0xFF00u >> bits));
    out[at] |= std::uint8_t(value >> offset);
    if (offset + bits > 8)
      out[at + 1] |= std::uint8_t(value << (8 - offset));
    bitCount -= bits;
  }
}

void BitStream::WriteBytes(const void* data, std::size_t byteCount)
{
  const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
  if ((m_BitsWritten & 7) == 0)
  {
    m_Data.resize(m_BitsWritten / 8);
    m_Data.insert(m_Data.end(), bytes, bytes + byteCount);
    m_BitsWritten += byteCount * 8;
    return;
  }
  WriteBits(bytes, byteCount * 8, false);
}

bool BitStream::ReadBit(bool& bit)
{
  if (m_ReadOffset >= m_BitsWritten)
    return false;
  bit = (m_Data[m_ReadOffset >> 3] & (0x80u >> (m_ReadOffset & 7))) != 0;
  ++m_ReadOffset;
  return true;
}

bool BitStream::ReadBits(std::uint8_t* out, std::size_t bitCount, bool rightAligned)
{
  if (GetNumberOfUnreadBits() < bitCount)
    return false;
  const std::size_t offset = m_ReadOffset & 7;
  const std::uint8_t* in = m_Data.data() + (m_ReadOffset >> 3);
  m_ReadOffset += bitCount;
  for (std::size_t i = 0; bitCount > 0; ++i, ++in)
  {
    const std::size_t bits = bitCount < 8 ? bitCount : 8;
    // The chunk's bits at the top of a 16-bit window; the second byte only when they reach it.
    unsigned window = unsigned(in[0]) << 8;
    if (offset + bits > 8)
      window |= in[1];
    std::uint8_t value = std::uint8_t((window << offset) >> 8);
    if (bits < 8)
    {
      value = std::uint8_t(value & (0xFF00u >> bits));
      if (rightAligned)
        value = std::uint8_t(value >> (8 - bits));
    }
    out[i] = value;
    bitCount -= bits;
  }
  return true;
}

bool BitStream::ReadBytes(void* out, std::size_t byteCount)
{
  if (GetNumberOfUnreadBits() < byteCount * 8)
    return false;
  std::uint8_t* bytes = static_cast<std::uint8_t*>(out);
  if ((m_ReadOffset & 7) == 0)
  {
    if (byteCount > 0)
      std::memcpy(bytes, m_Data.data() + m_ReadOffset / 8, byteCount);
    m_ReadOffset += byteCount * 8;
    return true;
  }
  return ReadBits(bytes, byteCount * 8, false);
}

bool BitStream::IgnoreBits(std::size_t bitCount)
{
  if (GetNumberOfUnreadBits() < bitCount)
    return false;
  m_ReadOffset += bitCount;
  return true;
}

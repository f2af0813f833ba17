#pragma once
// A growable stream of bits: single bits, bit fields and whole values at any bit
// offset. Each byte is filled from its most significant bit down; multi-byte
// integers and floats go in network byte order (most significant byte first).
// Every read is checked: a read that would pass the written end returns false
// and leaves the read position where it was.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class BitStream
{
public:
  BitStream() = default;
  // A stream holding a copy of the bytes, read from the first bit.
  BitStream(const std::uint8_t* data, std::size_t byteCount);

  void Reset() { m_Data.clear(); m_BitsWritten = 0; m_ReadOffset = 0; }
  void ResetReadPointer() { m_ReadOffset = 0; }
  void SetData(const std::uint8_t* data, std::size_t byteCount);

  void Write0() { WriteBit(false); }
  void Write1() { WriteBit(true); }
  void WriteBit(bool bit);
  // The low bitCount bits of the bytes at data. Whole bytes go first to last, each
  // from its top bit; a last partial byte gives its low bits when rightAligned, its
  // high bits otherwise.
  void WriteBits(const std::uint8_t* data, std::size_t bitCount, bool rightAligned = true);
  void WriteBytes(const void* data, std::size_t byteCount);

  template<class T> void Write(T value)
  {
    static_assert(std::is_arithmetic_v<T>);
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if ((m_BitsWritten & 7) == 0)
    {
      for (std::size_t i = 0; i < sizeof(T); ++i)
        m_Data.push_back(bytes[sizeof(T) - 1 - i]);
      m_BitsWritten += 8 * sizeof(T);
      return;
    }
    std::uint8_t reversed[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
      reversed[i] = bytes[sizeof(T) - 1 - i];
    WriteBits(reversed, 8 * sizeof(T), false);
  }
  void Write(bool value) { WriteBit(value); }

  bool ReadBit(bool& bit);
  bool ReadBits(std::uint8_t* out, std::size_t bitCount, bool rightAligned = true);
  bool ReadBytes(void* out, std::size_t byteCount);
  template<class T> bool Read(T& value)
  {
    static_assert(std::is_arithmetic_v<T>);
    if (m_BitsWritten - m_ReadOffset < 8 * sizeof(T))
      return false;
    std::uint8_t bytes[sizeof(T)];
    if ((m_ReadOffset & 7) == 0)
    {
      const std::uint8_t* at = m_Data.data() + m_ReadOffset / 8;
      for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = at[sizeof(T) - 1 - i];
      m_ReadOffset += 8 * sizeof(T);
    }
    else
    {
      std::uint8_t reversed[sizeof(T)];
      ReadBytes(reversed, sizeof(T));
      for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = reversed[sizeof(T) - 1 - i];
    }
    std::memcpy(&value, bytes, sizeof(T));
    return true;
  }
  bool Read(bool& value) { return ReadBit(value); }
  bool IgnoreBits(std::size_t bitCount);
  bool IgnoreBytes(std::size_t byteCount) { return IgnoreBits(byteCount * 8); }

  std::size_t GetNumberOfBitsUsed() const { return m_BitsWritten; }
  std::size_t GetNumberOfBytesUsed() const { return (m_BitsWritten + 7) / 8; }
  std::size_t GetNumberOfUnreadBits() const { return m_BitsWritten - m_ReadOffset; }
  std::size_t GetReadOffset() const { return m_ReadOffset; }
  void SetReadOffset(std::size_t bit) { m_ReadOffset = bit < m_BitsWritten ? bit : m_BitsWritten; }
  const std::uint8_t* GetData() const { return m_Data.data(); }

private:
  std::vector<std::uint8_t> m_Data;
  std::size_t m_BitsWritten = 0;
  std::size_t m_ReadOffset = 0;
};

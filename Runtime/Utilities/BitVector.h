#pragma once
// Resizable array of bits in 32-bit words; bit i is bit (i % 32) of word i / 32.
// The bits above the bit count in the last word are always 0.

#include <cstddef>
#include <cstdint>

class BitVector
{
public:
  BitVector() : m_Words(nullptr), m_BitCount(0), m_WordCount(0) {}
  explicit BitVector(uint64_t bitCount, bool fill = false) : BitVector() { Resize(bitCount, fill); }
  BitVector(const BitVector& other);
  BitVector& operator=(const BitVector& other);
  ~BitVector();

  void Resize(uint64_t bitCount, bool fill = false);

  bool Test(uint64_t index) const { return (m_Words[index >> 5] >> (index & 31)) & 1u; }
  bool operator[](uint64_t index) const { return Test(index); }
  void Set(uint64_t index, bool value = true)
  {
    uint32_t mask = 1u << (index & 31);
    if (value)
      m_Words[index >> 5] |= mask;
    else
      m_Words[index >> 5] &= ~mask;
  }
  void Clear(uint64_t index) { Set(index, false); }
  void SetAll(bool value);

  uint64_t GetBitCount() const { return m_BitCount; }
  uint64_t size() const { return m_BitCount; }
  uint64_t GetWordCount() const { return m_WordCount; }
  const uint32_t* GetWords() const { return m_Words; }

private:
  void ClearUnusedBits();

  uint32_t* m_Words;
  uint64_t m_BitCount;
  uint64_t m_WordCount;
};

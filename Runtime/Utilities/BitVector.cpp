#include "Runtime/Utilities/BitVector.h"
#include <cstring>

BitVector::BitVector(const BitVector& other) : BitVector()
{
  *this = other;
}

BitVector& BitVector::operator=(const BitVector& other)
{
  if (this == &other)
    return *this;
  uint32_t* words = other.m_WordCount != 0 ? new uint32_t[other.m_WordCount] : nullptr;
  if (words != nullptr)
    std::memcpy(words, other.m_Words, other.m_WordCount * sizeof(uint32_t));
  delete[] m_Words;
  m_Words = words;
  m_BitCount = other.m_BitCount;
  m_WordCount = other.m_WordCount;
  return *this;
}

BitVector::~BitVector()
{
  delete[] m_Words;
}

void BitVector::Resize(uint64_t bitCount, bool fill)
{
  if (bitCount == m_BitCount)
    return;
  if (bitCount == 0)
  {
    delete[] m_Words;
    m_Words = nullptr;
    m_BitCount = 0;
    m_WordCount = 0;
    return;
  }

  uint64_t newWordCount = (bitCount + 31) / 32;
  uint32_t* words = new uint32_t[newWordCount];
  if (bitCount >= m_BitCount)
  {
    if (m_WordCount != 0)
      std::memcpy(words, m_Words, m_WordCount * sizeof(uint32_t));
    std::memset(words + m_WordCount, fill ? 0xFF : 0, (newWordCount - m_WordCount) * sizeof(uint32_t));
    // The spare bits of the old last word join the added range.
    uint32_t oldTail = static_cast<uint32_t>(m_BitCount & 31);
    if (oldTail != 0)
    {
      uint32_t added = ~0u << oldTail;
      if (fill)
        words[m_WordCount - 1] |= added;
      else
        words[m_WordCount - 1] &= ~added;
    }
  }
  else
  {
    std::memcpy(words, m_Words, newWordCount * sizeof(uint32_t));
  }
  delete[] m_Words;
  m_Words = words;
  m_BitCount = bitCount;
  m_WordCount = newWordCount;
  ClearUnusedBits();
}

void BitVector::SetAll(bool value)
{
  if (m_WordCount == 0)
    return;
  std::memset(m_Words, value ? 0xFF : 0, m_WordCount * sizeof(uint32_t));
  ClearUnusedBits();
}

void BitVector::ClearUnusedBits()
{
  uint32_t tail = static_cast<uint32_t>(m_BitCount & 31);
  if (tail != 0)
    m_Words[m_WordCount - 1] &= (1u << tail) - 1u;
}

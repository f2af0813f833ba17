#pragma once
// A 32-bit layer mask: bit n set means layer n is included.

#include <cstdint>

struct BitField
{
  std::uint32_t m_Bits = 0;

  BitField() = default;
  explicit BitField(std::uint32_t bits) : m_Bits(bits) {}
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((m_Bits >> layer) & 1u) != 0; }
  bool operator==(const BitField& o) const { return m_Bits == o.m_Bits; }
};

#pragma once
// Stable least-significant-byte-first radix sort of 32-bit keys, giving a permutation.
// The ranks survive between calls on the same count, so that chained sorts order by
// the last key first, then by the earlier ones.

#include <cstdint>

class RadixSorter
{
public:
  RadixSorter();
  ~RadixSorter();
  RadixSorter(const RadixSorter&) = delete;
  RadixSorter& operator=(const RadixSorter&) = delete;

  RadixSorter& Sort(const uint32_t* keys, uint32_t count, bool signedKeys);
  // Indices of the keys in sorted order; null when memory ran out.
  const uint32_t* GetRanks() const { return m_Valid ? m_Ranks : nullptr; }
  bool IsValid() const { return m_Valid; }

private:
  bool Resize(uint32_t count);

  uint32_t* m_Block;  // the four arrays below in one allocation
  uint32_t* m_Ranks;
  uint32_t* m_Ranks2;
  // The keys in rank order, moved along with the ranks so that each pass reads in order.
  uint32_t* m_Keys;
  uint32_t* m_Keys2;
  uint32_t m_RankCount;
  bool m_Valid;
  uint32_t m_Histogram[4 * 256];
  uint32_t m_Offset[256];
};

/*
 * Sorts 32-bit keys by building a permutation in up to four counting passes, one per byte. A call
 * first makes the arrays fit the count, then reads the keys through the ranks the previous call
 * left, which is what lets sorts be chained. A different count replaces the arrays and starts
 * again from the identity order.
 */
#include "Runtime/Geometry/RadixSorter.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <utility>

RadixSorter::RadixSorter()
  : m_Block(nullptr), m_Ranks(nullptr), m_Ranks2(nullptr), m_Keys(nullptr), m_Keys2(nullptr), m_RankCount(0), m_Valid(true) {}

RadixSorter::~RadixSorter()
{
  ENGINE_FREE(kMemGeometry, m_Block);
}

bool RadixSorter::Resize(uint32_t count)
{
  ENGINE_FREE(kMemGeometry, m_Block);
  // A zero count still asks for room, so a null m_Block stands for a failed allocation and not for
  // an empty sort.
  size_t n = count ? count : 1;
  m_Block = static_cast<uint32_t*>(ENGINE_MALLOC(kMemGeometry, 4 * n * sizeof(uint32_t)));
  m_Ranks = m_Block;
  if (m_Block == nullptr)
  {
    m_Ranks2 = m_Keys = m_Keys2 = nullptr;
    m_RankCount = 0;
    return false;
  }
  m_Ranks2 = m_Block + n;
  m_Keys = m_Block + 2 * n;
  m_Keys2 = m_Block + 3 * n;
  m_RankCount = count;
  for (uint32_t i = 0; i < count; ++i)
    m_Ranks[i] = i;
  return true;
}

RadixSorter& RadixSorter::Sort(const uint32_t* keys, uint32_t count, bool signedKeys)
{
  if (count != m_RankCount || m_Block == nullptr)
  {
    m_Valid = Resize(count);
    if (!m_Valid)
      return *this;
  }
  if (count == 0)
    return *this;

  // Histograms of the four bytes, and whether the keys already follow the ranks.
  for (int i = 0; i < 4 * 256; ++i)
    m_Histogram[i] = 0;
  bool sorted = true;
  uint32_t previous = keys[m_Ranks[0]];
  for (uint32_t i = 0; i < count; ++i)
  {
    uint32_t key = keys[m_Ranks[i]];
    m_Keys[i] = key;
    if (sorted && i > 0)
    {
      // Equal keys count as in order, so ties alone never force the passes to run.
      bool inOrder = signedKeys ? static_cast<int32_t>(previous) <= static_cast<int32_t>(key) : previous <= key;
      sorted = inOrder;
    }
    previous = key;
    m_Histogram[key & 0xFF]++;
    m_Histogram[256 + ((key >> 8) & 0xFF)]++;
    m_Histogram[512 + ((key >> 16) & 0xFF)]++;
    m_Histogram[768 + (key >> 24)]++;
  }
  if (sorted)
    return *this;

  for (int pass = 0; pass < 4; ++pass)
  {
    const uint32_t* histogram = m_Histogram + pass * 256;
    int shift = pass * 8;
    // A byte that every key shares does not reorder anything.
    if (histogram[(m_Keys[0] >> shift) & 0xFF] == count)
      continue;
    if (signedKeys && pass == 3)
    {
      // Negative numbers (top byte 128-255) first.
      m_Offset[128] = 0;
      for (int b = 129; b < 256; ++b)
        m_Offset[b] = m_Offset[b - 1] + histogram[b - 1];
      // Non-negative keys start after the negative ones: for -1, 0 and 1 the top bytes are 255, 0
      // and 0, so offset 255 is 0, offset 0 is 1, and -1 lands first.
      m_Offset[0] = m_Offset[255] + histogram[255];
      for (int b = 1; b < 128; ++b)
        m_Offset[b] = m_Offset[b - 1] + histogram[b - 1];
    }
    else
    {
      m_Offset[0] = 0;
      for (int b = 1; b < 256; ++b)
        m_Offset[b] = m_Offset[b - 1] + histogram[b - 1];
    }
    // Going forwards keeps keys with an equal byte in the order the lower bytes gave them; going
    // backwards would undo the earlier passes.
    for (uint32_t i = 0; i < count; ++i)
    {
      uint32_t key = m_Keys[i];
      uint32_t at = m_Offset[(key >> shift) & 0xFF]++;
      m_Ranks2[at] = m_Ranks[i];
      m_Keys2[at] = key;
    }
    // Both pairs swap together, so m_Keys[i] stays the key of m_Ranks[i] for the next pass.
    std::swap(m_Ranks, m_Ranks2);
    std::swap(m_Keys, m_Keys2);
  }
  return *this;
}

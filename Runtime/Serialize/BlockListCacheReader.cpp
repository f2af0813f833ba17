/*
 * Serves reads from the caller's block array without copying or owning it. DirectRead goes through
 * LockCacheBlock for each block it touches, so both share one rule for where valid bytes end.
 */
#include "Runtime/Serialize/BlockListCacheReader.h"

#include <cstring>

void BlockListCacheReader::LockCacheBlock(int block, UInt8** start, UInt8** end)
{
  size_t offset = size_t(block) * m_BlockSize;
  if (block < 0 || offset >= m_Length)
  {
    *start = nullptr;
    *end = nullptr;
    return;
  }
  // The last block may be short: with length 600 and 256-byte blocks, block 2 ends after 88 bytes.
  size_t blockLength = m_Length - offset < m_BlockSize ? m_Length - offset : m_BlockSize;
  *start = m_Blocks[block];
  *end = *start + blockLength;
}

void BlockListCacheReader::DirectRead(UInt8* data, size_t position, size_t size)
{
  // Size 0 at position 0 would wrap the subtraction below.
  if (size == 0)
    return;
  size_t first = position / m_BlockSize;
  size_t last = (position + size - 1) / m_BlockSize;
  size_t rangeEnd = position + size;
  for (size_t block = first; block <= last; ++block)
  {
    UInt8* start;
    UInt8* end;
    LockCacheBlock(int(block), &start, &end);
    size_t blockStart = block * m_BlockSize;
    size_t from = position > blockStart ? position : blockStart;
    size_t blockEnd = blockStart + size_t(end - start);
    // Reading 200 bytes at 500 from that source copies 12, then 88, and zeroes the last 100.
    size_t to = rangeEnd < blockEnd ? rangeEnd : blockEnd;
    size_t wantedTo = rangeEnd < blockStart + m_BlockSize ? rangeEnd : blockStart + m_BlockSize;
    if (to > from)
      std::memcpy(data + (from - position), start + (from - blockStart), to - from);
    // Past the source's end: zeros, never stale bytes.
    size_t zeroFrom = to > from ? to : from;
    if (wantedTo > zeroFrom)
      std::memset(data + (zeroFrom - position), 0, wantedTo - zeroFrom);
    UnlockCacheBlock(int(block));
  }
}

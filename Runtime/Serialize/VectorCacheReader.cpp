/*
 * Serves reads from a byte buffer, by copy or by pointers straight into it, and answers requests
 * beyond its end with zeros or null pointers.
 */
#include "Runtime/Serialize/VectorCacheReader.h"

#include <cstring>

void VectorCacheReader::DirectRead(UInt8* data, size_t position, size_t size)
{
  size_t length = m_Buffer.size();
  // Avoids a wrapped subtraction; with 10 bytes, reading 4 at 8 copies 2 and zeroes 2.
  size_t available = position < length ? length - position : 0;
  size_t copied = size < available ? size : available;
  if (copied != 0)
    std::memcpy(data, m_Buffer.data() + position, copied);
  if (copied < size)
    std::memset(data + copied, 0, size - copied);
}

void VectorCacheReader::LockCacheBlock(int block, UInt8** start, UInt8** end)
{
  // Counted even when the block lies outside the buffer.
  ++m_LockCount;
  size_t offset = size_t(block) * kBlockSize;
  size_t length = m_Buffer.size();
  if (block < 0 || offset >= length)
  {
    *start = nullptr;
    *end = nullptr;
    return;
  }
  UInt8* data = const_cast<UInt8*>(m_Buffer.data());
  size_t blockLength = length - offset < kBlockSize ? length - offset : kBlockSize;
  *start = data + offset;
  *end = *start + blockLength;
}

#include "Runtime/Serialize/VectorCacheWriter.h"

void VectorCacheWriter::LockCacheBlock(int block, UInt8** start, UInt8** end)
{
  ++m_LockCount;
  size_t needed = (size_t(block) + 1) * kBlockSize;
  if (m_Buffer.size() < needed)
  {
    if (m_Buffer.capacity() < needed)
    {
      size_t doubled = m_Buffer.capacity() * 2;
      m_Buffer.reserve(needed > doubled ? needed : doubled);
    }
    // Out of memory (the memory manager has reported it): an empty block.
    if (!m_Buffer.resize_uninitialized(needed))
    {
      *start = *end = nullptr;
      return;
    }
  }
  *start = m_Buffer.data() + size_t(block) * kBlockSize;
  *end = *start + kBlockSize;
}

bool VectorCacheWriter::CompleteWriting(size_t size)
{
  if (!m_Buffer.resize_uninitialized(size))
    return false;
  if (m_Buffer.owns_data())
    m_Buffer.shrink_to_fit();
  return true;
}

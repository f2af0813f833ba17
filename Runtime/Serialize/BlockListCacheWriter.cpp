/*
 * Grows a list of separately allocated blocks as they are locked. Growth moves only the pointer
 * list, so block addresses stay valid, while an earlier GetBlocks() result may not.
 * CompleteWriting fixes the length and frees surplus blocks; the destructor frees the rest.
 */
#include "Runtime/Serialize/BlockListCacheWriter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // The allocation site the memory report names for the writer's blocks.
  constexpr LogSite kBlockAllocationSite = {"Runtime/Serialize/FileCache", 192};
}

BlockListCacheWriter::BlockListCacheWriter()
  : m_Length(0), m_LockCount(0), m_BlockLabel(kMemIOTemp)
{
  m_Blocks.reserve(256);
}

BlockListCacheWriter::~BlockListCacheWriter()
{
  while (!m_Blocks.empty())
  {
    FreeWithLabel(m_Blocks.back(), m_BlockLabel);
    m_Blocks.pop_back();
  }
}

bool BlockListCacheWriter::CompleteWriting(size_t size)
{
  m_Length = size;
  // Size 600 keeps 3 blocks; 512 also keeps 3, the last holding no data.
  size_t keep = size / kBlockSize + 1;
  while (m_Blocks.size() > keep)
  {
    FreeWithLabel(m_Blocks.back(), m_BlockLabel);
    m_Blocks.pop_back();
  }
  return true;
}

void BlockListCacheWriter::LockCacheBlock(int block, UInt8** start, UInt8** end)
{
  *start = nullptr;
  *end = nullptr;
  if (block < 0)
    return;
  size_t needed = size_t(block) + 1;
  if (m_Blocks.capacity() < needed)
  {
    // Doubling keeps regrowth rare: block 600 takes a capacity of 256 to 1024.
    size_t capacity = m_Blocks.capacity() > 0 ? m_Blocks.capacity() : 1;
    while (capacity < needed)
      capacity *= 2;
    m_Blocks.reserve(capacity);
  }
  while (m_Blocks.size() < needed)
  {
    void* memory = AllocateWithLabel(kBlockSize, 8, m_BlockLabel, kAllocateOptionNone, kBlockAllocationSite.file, kBlockAllocationSite.line);
    // On failure both pointers stay null and no lock is counted.
    if (memory == nullptr)
      return;
    m_Blocks.push_back(static_cast<UInt8*>(memory));
  }
  *start = m_Blocks[size_t(block)];
  *end = *start + kBlockSize;
  ++m_LockCount;
}

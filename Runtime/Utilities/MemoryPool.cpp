/*
 * Cuts blocks into equal slots and links the free ones through their own first bytes, so the free
 * list needs no memory of its own. AllocateItem pops the head and calls AddBlock when the list is
 * empty; FreeItem pushes a slot back. Nothing here takes a lock, so callers must keep threads from
 * using one pool at the same time.
 */
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cstring>

MemoryPool::MemoryPool(bool, const char*, int itemSize, int blockSize, MemoryLabel label)
  : m_ItemSize(itemSize < 8 ? 8 : itemSize)
  , m_BlockSize(blockSize)
  , m_ItemsPerBlock(0)
  , m_Blocks(label)
  , m_FreeList(nullptr)
  , m_AllowGrowth(true)
  , m_Label(label)
{
  // Whole items only: a 100-byte block of 24-byte items holds 4 and leaves 4 bytes unused. With
  // zero, AddBlock never adds a block.
  m_ItemsPerBlock = m_BlockSize > 0 ? m_BlockSize / m_ItemSize : 0;
}

MemoryPool::~MemoryPool()
{
  FreeAllBlocks();
}

void* MemoryPool::AllocateItem(int size)
{
  if (size > m_ItemSize)
  {
    EngineString message = FormatToString("requested larger amount than block size! requested: %d, blocksize: %d", size, m_ItemSize);
    WriteLogEntry(message.c_str(), 0, __FILE__, __LINE__, kLogModeError);
    return nullptr;
  }
  if (m_FreeList == nullptr)
    AddBlock();
  void* item = m_FreeList;
  if (item == nullptr)
    return nullptr;
  void* next;
  // A free slot starts with the address of the next one, which is why the constructor raises
  // smaller item sizes to 8.
  std::memcpy(&next, item, sizeof(next));
  m_FreeList = next;
  return item;
}

void MemoryPool::FreeItem(void* item)
{
  if (item == nullptr)
    return;
  std::memcpy(item, &m_FreeList, sizeof(m_FreeList));
  m_FreeList = item;
}

void MemoryPool::AddBlock()
{
  if (m_AllowGrowth && m_ItemsPerBlock > 0)
  {
    char* block = static_cast<char*>(AllocateWithLabel(static_cast<size_t>(m_BlockSize), 8, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (block != nullptr)
    {
      void** slot = m_Blocks.grow_one();
      if (slot == nullptr)
      {
        // FreeAllBlocks finds blocks only through m_Blocks, so one that could not be recorded goes
        // back now.
        FreeWithLabel(block, m_Label);
      }
      else
      {
        *slot = block;
        for (int k = 0; k < m_ItemsPerBlock; ++k)
        {
          // With 16-byte items, 4 to a block, the slots at 0, 16 and 32 link to 16, 32 and 48, and
          // the last links to the old head.
          void* next = k + 1 < m_ItemsPerBlock ? block + (k + 1) * m_ItemSize : m_FreeList;
          std::memcpy(block + k * m_ItemSize, &next, sizeof(next));
        }
        m_FreeList = block;
      }
    }
  }
  if (m_FreeList == nullptr)
    WriteLogEntry("out of memory!", 0, __FILE__, __LINE__, kLogModeError);
}

void MemoryPool::FreeAllBlocks()
{
  for (void* block : m_Blocks)
    FreeWithLabel(block, m_Label);
  m_Blocks.clear_dealloc();
  m_FreeList = nullptr;
}

#pragma once
// Pool of equal-sized items cut from large blocks: allocation and release are a pop
// and a push on a free list. Items go back to the blocks only all at once.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryPool
{
public:
  // The flag and the name are for the caller's bookkeeping and are not kept.
  MemoryPool(bool threadCheck, const char* name, int itemSize, int blockSize, MemoryLabel label = kMemPoolAlloc);
  ~MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // One item, or null when size passes the item size or no memory could be had.
  void* AllocateItem(int size);
  void* Allocate() { return AllocateItem(m_ItemSize); }
  void FreeItem(void* item);
  void Deallocate(void* item) { FreeItem(item); }
  // Frees every block; items handed out before become invalid.
  void FreeAllBlocks();

  void SetAllowGrowth(bool allow) { m_AllowGrowth = allow; }
  int GetItemSize() const { return m_ItemSize; }
  int GetBlockSize() const { return m_BlockSize; }
  int GetItemsPerBlock() const { return m_ItemsPerBlock; }
  size_t GetBlockCount() const { return m_Blocks.size(); }
  MemoryLabel GetLabel() const { return m_Label; }

private:
  void AddBlock();

  int m_ItemSize;
  int m_BlockSize;
  int m_ItemsPerBlock;
  dynamic_array<void*> m_Blocks;
  void* m_FreeList;
  bool m_AllowGrowth;
  MemoryLabel m_Label;
};

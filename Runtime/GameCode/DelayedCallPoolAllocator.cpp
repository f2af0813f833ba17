#include "Runtime/GameCode/DelayedCallPoolAllocator.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
  constexpr int kPoolBlockSize = 32768;
  constexpr std::size_t kPoolAlignment = 8;   // the pool's blocks are 8-aligned

  std::size_t RoundedItemSize(std::size_t size)
  {
    return (size + kPoolAlignment - 1) & ~(kPoolAlignment - 1);
  }

  // Destroys the pool at exit; every set using it is gone by then.
  struct PoolHolder
  {
    MemoryPool* pool = nullptr;
    ~PoolHolder()
    {
      if (pool != nullptr)
        ENGINE_DELETE(pool, kMemPoolAlloc);
      pool = nullptr;
    }
  };

  PoolHolder& GetPoolHolder()
  {
    static PoolHolder holder;
    return holder;
  }
}

MemoryPool* GetDelayedCallNodePool(std::size_t itemSize)
{
  itemSize = RoundedItemSize(itemSize);
  PoolHolder& holder = GetPoolHolder();
  if (holder.pool == nullptr)
  {
    if (itemSize > std::size_t(kPoolBlockSize))
      return nullptr;
    holder.pool = ENGINE_NEW(MemoryPool, kMemPoolAlloc, false, "mempoolalloc", int(itemSize), kPoolBlockSize, kMemPoolAlloc);
  }
  if (holder.pool == nullptr || std::size_t(holder.pool->GetItemSize()) != itemSize)
    return nullptr;
  return holder.pool;
}

void* AllocateDelayedCallNode(std::size_t size, std::size_t alignment)
{
  if (alignment <= kPoolAlignment)
  {
    if (MemoryPool* pool = GetDelayedCallNodePool(size))
      return pool->Allocate();
  }
  return AllocateWithLabel(size, alignment < kPoolAlignment ? kPoolAlignment : alignment, kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}

void FreeDelayedCallNode(void* p, std::size_t size, std::size_t alignment)
{
  if (p == nullptr)
    return;
  // Allocation chose by size and alignment alone, so the same test finds the source.
  if (alignment <= kPoolAlignment)
  {
    PoolHolder& holder = GetPoolHolder();
    if (holder.pool != nullptr && std::size_t(holder.pool->GetItemSize()) == RoundedItemSize(size))
    {
      holder.pool->Deallocate(p);
      return;
    }
  }
  FreeWithLabel(p, kMemPoolAlloc);
}

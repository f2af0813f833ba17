#include "Runtime/Utilities/PoolNodeAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
constexpr int kPoolBlockSize = 32768;
constexpr std::size_t kPoolAlignment = 8;   // the pool's blocks are 8-aligned

std::size_t RoundedItemSize(std::size_t size)
{
  return (size + kPoolAlignment - 1) & ~(kPoolAlignment - 1);
}
}

// Every container using the pool is gone by the time it is destroyed at exit.
NodePool::~NodePool()
{
  if (m_Pool != nullptr)
    ENGINE_DELETE(m_Pool, kMemPoolAlloc);
  m_Pool = nullptr;
}

MemoryPool* NodePool::Get(std::size_t itemSize)
{
  itemSize = RoundedItemSize(itemSize);
  if (m_Pool == nullptr)
  {
    if (itemSize > std::size_t(kPoolBlockSize))
      return nullptr;
    m_Pool = ENGINE_NEW(MemoryPool, kMemPoolAlloc, false, "mempoolalloc", int(itemSize), kPoolBlockSize, kMemPoolAlloc);
  }
  if (m_Pool == nullptr || std::size_t(m_Pool->GetItemSize()) != itemSize)
    return nullptr;
  return m_Pool;
}

void* NodePool::Allocate(std::size_t size, std::size_t alignment)
{
  if (alignment <= kPoolAlignment)
  {
    if (MemoryPool* pool = Get(size))
      return pool->Allocate();
  }
  return AllocateWithLabel(size, alignment < kPoolAlignment ? kPoolAlignment : alignment, kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}

void NodePool::Free(void* p, std::size_t size, std::size_t alignment)
{
  if (p == nullptr)
    return;
  // Allocation chose by size and alignment alone, so the same test finds the source.
  if (alignment <= kPoolAlignment && m_Pool != nullptr && std::size_t(m_Pool->GetItemSize()) == RoundedItemSize(size))
  {
    m_Pool->Deallocate(p);
    return;
  }
  FreeWithLabel(p, kMemPoolAlloc);
}

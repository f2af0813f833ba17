#pragma once
// Per-thread allocator for temporary memory: allocations are cut one after the
// other from one fixed block, without a lock. What does not fit overflows to the
// heap (label TempOverflow) but still joins the stack. Used by its own thread only.

#include "Runtime/Allocator/EngineAllocator.h"

class StackAllocator final : public EngineAllocator
{
public:
  struct Header
  {
    uint32_t sizeAndFreed;   // size * 2, +1 once released while others lay above it
    void* previous;          // the allocation that was top before this one
    void* base;              // start of the memory this allocation occupies
  };
  static_assert(sizeof(Header) == 24);

  StackAllocator(size_t blockSize, const char* name);
  ~StackAllocator() override;

  void* Allocate(size_t size, size_t alignment) override;
  void* Reallocate(void* ptr, size_t size, size_t alignment) override;
  void Deallocate(void* ptr) override;
  bool Contains(const void* ptr) override;
  size_t GetBlockSize(const void* ptr) const override { return HeaderOf(ptr)->sizeAndFreed >> 1; }
  const void* GetBlockHeader(const void* ptr) const override { return HeaderOf(ptr); }

  void* GetTop() const { return m_Top; }
  bool IsInBlock(const void* ptr) const { return ptr >= m_Block && ptr < m_Block + m_BlockSize; }

private:
  static Header* HeaderOf(const void* ptr) { return const_cast<Header*>(static_cast<const Header*>(ptr) - 1); }
  void PopTop();

  char* m_Block;
  size_t m_BlockSize;
  void* m_Top;
};

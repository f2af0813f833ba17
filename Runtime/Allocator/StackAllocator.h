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

  void* Allocate(size_t size, size_t alignment) override
  {
    // Fast path: the common case of a request that fits behind the top.
    if (alignment == 16 && size <= kMaxInlineRequest)
    {
      uintptr_t end = m_Top != nullptr ? reinterpret_cast<uintptr_t>(m_Top) + (HeaderOf(m_Top)->sizeAndFreed >> 1) : reinterpret_cast<uintptr_t>(m_Block);
      uintptr_t base = (end + 15) & ~uintptr_t(15);
      uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
      size_t needed = (size + 32 + 15) & ~size_t(15);
      if (base >= reinterpret_cast<uintptr_t>(m_Block) && base < blockEnd && needed < blockEnd - base)
        return Push(reinterpret_cast<char*>(base), 32, size);
    }
    return AllocateSlow(size, alignment);
  }
  void* Reallocate(void* ptr, size_t size, size_t alignment) override;
  void Deallocate(void* ptr) override
  {
    // Fast path: releasing the top, inside the block, with nothing marked below it.
    if (ptr != nullptr && ptr == m_Top && IsInBlock(ptr))
    {
      Header* header = HeaderOf(ptr);
      if ((header->sizeAndFreed & 1) == 0 && (header->previous == nullptr || (HeaderOf(header->previous)->sizeAndFreed & 1) == 0))
      {
        RegisterReleasedBlock(header->sizeAndFreed >> 1, sizeof(Header));
        m_Top = header->previous;
        return;
      }
    }
    DeallocateSlow(ptr);
  }
  bool Contains(const void* ptr) override
  {
    if (m_Top == nullptr)
      return false;
    if (IsInBlock(ptr))
      return true;
    return ContainsOverflow(ptr);
  }
  size_t GetBlockSize(const void* ptr) const override { return HeaderOf(ptr)->sizeAndFreed >> 1; }
  const void* GetBlockHeader(const void* ptr) const override { return HeaderOf(ptr); }

  void* GetTop() const { return m_Top; }
  bool IsInBlock(const void* ptr) const { return ptr >= m_Block && ptr < m_Block + m_BlockSize; }

private:
  static constexpr size_t kMaxInlineRequest = 0x7FFFFFFFu - 64;
  void* Push(char* base, size_t headerSpace, size_t size)
  {
    char* ptr = base + headerSpace;
    Header* header = HeaderOf(ptr);
    header->sizeAndFreed = static_cast<uint32_t>(size * 2);
    header->previous = m_Top;
    header->base = base;
    m_Top = ptr;
    RegisterNewBlock(size, sizeof(Header));
    return ptr;
  }
  void* AllocateSlow(size_t size, size_t alignment);
  void DeallocateSlow(void* ptr);
  bool ContainsOverflow(const void* ptr) const;
  static Header* HeaderOf(const void* ptr) { return const_cast<Header*>(static_cast<const Header*>(ptr) - 1); }
  void PopTop();

  char* m_Block;
  size_t m_BlockSize;
  void* m_Top;
};

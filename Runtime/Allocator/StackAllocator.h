#pragma once
// Per-thread allocator for temporary memory: allocations are cut one after the
// other from one fixed block, without a lock. What does not fit overflows to the
// heap (label TempOverflow) but still joins the stack. Used by its own thread only.
// In address-sanitizer builds everything in the block but the live headers and
// payloads is poisoned, and each header has a poisoned guard in front of it.

#include "Runtime/Allocator/EngineAllocator.h"
#include "Runtime/Allocator/SanitizerHooks.h"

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
    if (void* ptr = TryAllocateInBlock(size, alignment))
      return ptr;
    return AllocateSlow(size, alignment);
  }
  // The common request: 16-aligned and fitting behind the top. Null (nothing
  // done) for anything else, which Allocate then serves the long way.
  void* TryAllocateInBlock(size_t size, size_t alignment)
  {
    if (alignment != 16 || size > kMaxInlineRequest)
      return nullptr;
    uintptr_t end = m_Top != nullptr ? reinterpret_cast<uintptr_t>(m_Top) + (HeaderOf(m_Top)->sizeAndFreed >> 1) : reinterpret_cast<uintptr_t>(m_Block);
    uintptr_t base = (end + 15) & ~uintptr_t(15);
    uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    size_t needed = (size + 32 + 15) & ~size_t(15);
    if (base >= reinterpret_cast<uintptr_t>(m_Block) && base < blockEnd && needed < blockEnd - base)
      return Push(reinterpret_cast<char*>(base), 32, size);
    return nullptr;
  }
  void* Reallocate(void* ptr, size_t size, size_t alignment) override;
  void Deallocate(void* ptr) override
  {
    if (!TryReleaseTop(ptr))
      DeallocateSlow(ptr);
  }
  // The common release: ptr is the top, inside the block, with nothing marked
  // released below it. False (nothing done) otherwise, also for null.
  bool TryReleaseTop(void* ptr)
  {
    if (ptr == nullptr || ptr != m_Top || !IsInBlock(ptr))
      return false;
    Header* header = HeaderOf(ptr);
    if ((header->sizeAndFreed & 1) != 0 || (header->previous != nullptr && (HeaderOf(header->previous)->sizeAndFreed & 1) != 0))
      return false;
    const size_t size = header->sizeAndFreed >> 1;
    RemoveBlock(size);
    m_Top = header->previous;
    if constexpr (ENGINE_ASAN)
      PoisonForSanitizer(header->base, size_t(static_cast<char*>(ptr) + size - static_cast<char*>(header->base)));
    return true;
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

  // Only the owning thread touches a stack allocator (others reach it through the
  // temporary-thread allocator, which forwards to the caller's own), so its
  // statistics are plain fields.
  uint64_t GetUsedBytes() const override { return m_Used; }
  uint64_t GetUsedAndOverheadBytes() const override { return m_Used + GetOverheadBytes(); }
  uint64_t GetPeakUsedBytes() const override { return m_Peak; }
  uint64_t GetOverheadBytes() const override { return uint64_t(m_Count) * sizeof(Header); }
  int GetLiveBlockCount() const override { return m_Count; }

  void* GetTop() const { return m_Top; }
  bool IsInBlock(const void* ptr) const { return ptr >= m_Block && ptr < m_Block + m_BlockSize; }

private:
  static constexpr size_t kMaxInlineRequest = 0x7FFFFFFFu - 64;
  void* Push(char* base, size_t headerSpace, size_t size)
  {
    char* ptr = base + headerSpace;
    Header* header = HeaderOf(ptr);
    if constexpr (ENGINE_ASAN)
    {
      PoisonForSanitizer(base, headerSpace - sizeof(Header));
      UnpoisonForSanitizer(header, sizeof(Header) + size);
    }
    header->sizeAndFreed = static_cast<uint32_t>(size * 2);
    header->previous = m_Top;
    header->base = base;
    m_Top = ptr;
    AddBlock(size);
    return ptr;
  }
  void AddBlock(uint64_t size)
  {
    m_Used += size;
    ++m_Count;
    if (m_Used > m_Peak)
      m_Peak = m_Used;
  }
  void RemoveBlock(uint64_t size)
  {
    m_Used -= size;
    --m_Count;
  }
  void* AllocateSlow(size_t size, size_t alignment);
  void DeallocateSlow(void* ptr);
  bool ContainsOverflow(const void* ptr) const;
  static Header* HeaderOf(const void* ptr) { return const_cast<Header*>(static_cast<const Header*>(ptr) - 1); }
  void PopTop();

  char* m_Block;
  size_t m_BlockSize;
  void* m_Top;
  uint64_t m_Used = 0;
  uint64_t m_Peak = 0;
  int m_Count = 0;
};

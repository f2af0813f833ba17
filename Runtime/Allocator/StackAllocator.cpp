/*
 * Serves what the inline fast paths decline: other alignments, heap overflow, out-of-order
 * releases and resizing. A Header directly before each payload links it to the allocation below,
 * with m_Top as the head of the chain. New memory starts where the top payload ends, so while an
 * overflow block is on top, later requests overflow too. Overflow entries therefore sit together
 * above the in-block ones, and the chain walks can stop at the first in-block entry.
 */
#include "Runtime/Allocator/StackAllocator.h"
#include <cstring>
#include "Platform/WinAPI/PlatformMemory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
inline uintptr_t RoundUp(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~(uintptr_t)(alignment - 1); }
// Sanitizer builds keep at least a poisoned word in front of every header, so an
// overrun of the block below meets poison before the next header.
inline size_t HeaderSpace(size_t alignment) { return RoundUp(sizeof(StackAllocator::Header) + (ENGINE_ASAN ? 8 : 0), alignment); }
// The slack behind an overflow block's payload is nobody's to touch.
inline void PoisonOverflowTail(char* ptr, size_t size, char* base, size_t blockSize)
{
  PoisonForSanitizer(ptr + size, size_t(base + blockSize - (ptr + size)));
}
// Alignment 0 means the default; other values must be powers of two.
inline size_t NormalizeAlignment(size_t alignment)
{
  if (alignment == 0)
    return 8;
  // Zero tells the callers to fail the request; 24, for example, is refused because 24 & 23 is 16.
  if ((alignment & (alignment - 1)) != 0)
    return 0;
  return alignment < 8 ? 8 : alignment;
}
constexpr size_t kMaxStackAllocation = 0x7FFFFFFFu;   // the header keeps size * 2 in 32 bits
}

StackAllocator::StackAllocator(size_t blockSize, const char* name)
  : EngineAllocator(name), m_Block(static_cast<char*>(PlatformMalloc(blockSize))), m_BlockSize(blockSize), m_Top(nullptr)
{
  if (m_Block == nullptr)
    m_BlockSize = 0;   // every request overflows to the heap then
  PoisonForSanitizer(m_Block, m_BlockSize);
  SetReservedBytes(m_BlockSize);
}

StackAllocator::~StackAllocator()
{
  // The range goes back to the platform heap, whose next user must not meet leftover poison.
  UnpoisonForSanitizer(m_Block, m_BlockSize);
  PlatformFree(m_Block);
}

void* StackAllocator::AllocateSlow(size_t size, size_t alignment)
{
  alignment = NormalizeAlignment(alignment);
  if (alignment == 0 || size > kMaxStackAllocation || alignment > kMaxStackAllocation)
    return nullptr;
  uintptr_t end = m_Top != nullptr ? reinterpret_cast<uintptr_t>(m_Top) + GetBlockSize(m_Top) : reinterpret_cast<uintptr_t>(m_Block);
  uintptr_t start = RoundUp(end, alignment);
  size_t headerSpace = HeaderSpace(alignment);
  // Header and payload are rounded together: 100 bytes at alignment 16 need 32 + 100 = 132,
  // rounded to 144.
  size_t needed = RoundUp(size + headerSpace, alignment);
  uintptr_t blockStart = reinterpret_cast<uintptr_t>(m_Block), blockEnd = blockStart + m_BlockSize;

  char* base;
  // With an overflow block on top, start lies outside the block and fails this test, as it does
  // when there is no block at all.
  if (start >= blockStart && start < blockEnd && needed < blockEnd - start)
    base = reinterpret_cast<char*>(start);
  else
  {
    base = static_cast<char*>(AllocateWithLabel(needed, alignment, kMemTempOverflow, kAllocateOptionNone, __FILE__, __LINE__));
    if (base == nullptr)
      return nullptr;
    void* ptr = Push(base, headerSpace, size);
    if constexpr (ENGINE_ASAN)
      PoisonOverflowTail(static_cast<char*>(ptr), size, base, needed);
    return ptr;
  }
  return Push(base, headerSpace, size);
}

void StackAllocator::PopTop()
{
  Header* header = HeaderOf(m_Top);
  void* top = m_Top;
  // The link must be read before the header is freed or poisoned below. The byte and block
  // counters are left alone, since DeallocateSlow has already adjusted them.
  m_Top = header->previous;
  if (!IsInBlock(top))
    FreeWithLabel(header->base, kMemTempOverflow);
  else if constexpr (ENGINE_ASAN)
    PoisonForSanitizer(header->base, size_t(static_cast<char*>(top) + (header->sizeAndFreed >> 1) - static_cast<char*>(header->base)));
}

void StackAllocator::DeallocateSlow(void* ptr)
{
  if (ptr == nullptr)
    return;
  Header* header = HeaderOf(ptr);
  // Counters drop at the first release, even if the memory stays in the chain; the mark keeps the
  // same block from being subtracted again.
  if ((header->sizeAndFreed & 1) == 0)
    RemoveBlock(header->sizeAndFreed >> 1);
  if (ptr != m_Top)
  {
    header->sizeAndFreed |= 1;
    // Released below the top: the payload is gone, the header still chains.
    PoisonForSanitizer(ptr, header->sizeAndFreed >> 1);
    return;
  }
  PopTop();
  // With A, B, C stacked, releasing B only marks it; releasing C then pops C and B and leaves A on
  // top.
  while (m_Top != nullptr && (HeaderOf(m_Top)->sizeAndFreed & 1))
    PopTop();
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
  if (ptr == nullptr)
    return Allocate(size, alignment);
  alignment = NormalizeAlignment(alignment);
  if (alignment == 0 || size > kMaxStackAllocation)
    return nullptr;
  Header* header = HeaderOf(ptr);
  size_t oldSize = header->sizeAndFreed >> 1;
  uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
  intptr_t blockEnd = reinterpret_cast<intptr_t>(m_Block) + static_cast<intptr_t>(m_BlockSize);

  if (ptr == m_Top && IsInBlock(ptr) && (address & (alignment - 1)) == 0)
  {
    // Room is counted from the rounded old end. With 1000 bytes from ptr to the block end, an old
    // size of 100 and alignment 16, room is 1000 - 112 = 888, so sizes below 988 are resized in
    // place.
    intptr_t room = blockEnd - static_cast<intptr_t>(address + RoundUp(oldSize, alignment));
    if (static_cast<intptr_t>(size) < static_cast<intptr_t>(oldSize) + room)
    {
      header->sizeAndFreed = static_cast<uint32_t>(size * 2) | (header->sizeAndFreed & 1);
      if constexpr (ENGINE_ASAN)
      {
        UnpoisonForSanitizer(ptr, size);
        if (size < oldSize)
          PoisonForSanitizer(static_cast<char*>(ptr) + size, oldSize - size);
      }
      RemoveBlock(oldSize);
      AddBlock(size);
      return ptr;
    }
  }

  if (IsInBlock(ptr))
  {
    // The new allocation lands above ptr, so the Deallocate below only marks the old one, whose
    // space returns once everything above it is popped. On failure ptr stays live and unchanged.
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
      return nullptr;
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return fresh;
  }

  // An overflow allocation: resize its heap block and keep its place in the chain.
  size_t headerSpace = HeaderSpace(alignment);
  size_t oldHeaderSpace = static_cast<char*>(ptr) - static_cast<char*>(header->base);
  if (oldHeaderSpace != headerSpace)
  {
    // A different alignment changes where the payload sits; move it by hand.
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
      return nullptr;
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return fresh;
  }
  // Only size and base are rewritten afterwards; the previous link relies on the resize carrying
  // the old header bytes along at the same offset.
  char* newBase = static_cast<char*>(ReallocateWithLabel(header->base, RoundUp(size + headerSpace, alignment), alignment, kMemTempOverflow, kAllocateOptionNone, __FILE__, __LINE__));
  if (newBase == nullptr)
    return nullptr;
  char* newPtr = newBase + headerSpace;
  Header* newHeader = HeaderOf(newPtr);
  newHeader->sizeAndFreed = static_cast<uint32_t>(size * 2);
  newHeader->base = newBase;
  if constexpr (ENGINE_ASAN)
  {
    PoisonForSanitizer(newBase, headerSpace - sizeof(Header));
    PoisonOverflowTail(newPtr, size, newBase, RoundUp(size + headerSpace, alignment));
  }
  RemoveBlock(oldSize);
  AddBlock(size);
  if (ptr == m_Top)
  {
    m_Top = newPtr;
    return newPtr;
  }
  // The block may have moved, so the entry directly above must be relinked. The loop compares the
  // old address only as a value and does not read through it.
  for (void* cur = m_Top; cur != nullptr && !IsInBlock(cur); cur = HeaderOf(cur)->previous)
  {
    if (HeaderOf(cur)->previous == ptr)
    {
      HeaderOf(cur)->previous = newPtr;
      return newPtr;
    }
  }
  WriteLogEntry("Allocation no found in temp allocation list", 0, __FILE__, __LINE__, kLogModeAllocatorFailure);
  return newPtr;
}

bool StackAllocator::ContainsOverflow(const void* ptr) const
{
  for (void* cur = m_Top; cur != nullptr && !IsInBlock(cur); cur = HeaderOf(cur)->previous)
  {
    if (cur == ptr)
      return true;
  }
  return false;
}

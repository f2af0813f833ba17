#pragma once
// "ALLOC_TEMP_THREAD": the one allocator the memory manager routes temporary labels
// to. It forwards each request to the calling thread's own StackAllocator, kept in
// a thread-local slot (none on threads that never called ThreadInitialize).

#include "Runtime/Allocator/EngineAllocator.h"
#include "Platform/WinAPI/ThreadLocalSlot.h"

class StackAllocator;
class TempThreadAllocator;

// The slot is the record; this copy of the calling thread's value (kept in step by
// SetCurrentThreadAllocator) spares the temporary-memory path a call per request.
struct TempThreadAllocatorCache
{
  const TempThreadAllocator* owner;
  StackAllocator* stack;
};
inline constinit thread_local TempThreadAllocatorCache t_TempThreadAllocatorCache = {nullptr, nullptr};

class TempThreadAllocator : public EngineAllocator
{
public:
  explicit TempThreadAllocator(const char* name);
  ~TempThreadAllocator() override;

  StackAllocator* GetCurrentThreadAllocator() const
  {
    if (t_TempThreadAllocatorCache.owner == this)
      return t_TempThreadAllocatorCache.stack;
    return static_cast<StackAllocator*>(GetThreadLocalValue(m_Slot));
  }
  // The slot is set for the calling thread; returns the allocator that was there.
  StackAllocator* SetCurrentThreadAllocator(StackAllocator* allocator);

  void* Allocate(size_t size, size_t alignment) override;
  void* Reallocate(void* ptr, size_t size, size_t alignment) override;
  void Deallocate(void* ptr) override;
  bool TryDeallocate(void* ptr) override;
  bool Contains(const void* ptr) override;
  uint64_t GetUsedBytes() const override;
  uint64_t GetUsedAndOverheadBytes() const override;
  uint64_t GetReservedBytes() const override;
  size_t GetBlockSize(const void* ptr) const override;
  const void* GetBlockHeader(const void* ptr) const override;

  // False when no thread-local slot could be had (every thread then uses the heap).
  bool HasSlot() const { return m_Slot != kInvalidThreadLocalSlot; }

private:
  ThreadLocalSlot m_Slot;
};

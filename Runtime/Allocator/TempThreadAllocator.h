#pragma once
// "ALLOC_TEMP_THREAD": the one allocator the memory manager routes temporary labels
// to. It forwards each request to the calling thread's own StackAllocator, kept in
// a thread-local slot (none on threads that never called ThreadInitialize).

#include "Runtime/Allocator/EngineAllocator.h"
#include "Platform/WinAPI/ThreadLocalSlot.h"

class StackAllocator;

class TempThreadAllocator : public EngineAllocator
{
public:
  explicit TempThreadAllocator(const char* name);
  ~TempThreadAllocator() override;

  StackAllocator* GetCurrentThreadAllocator() const;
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

private:
  ThreadLocalSlot m_Slot;
};

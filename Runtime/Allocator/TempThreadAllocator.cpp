/*
 * Looks up the calling thread's stack through GetCurrentThreadAllocator on each request and passes
 * the call on. A thread must first install a stack with SetCurrentThreadAllocator; until then
 * requests yield null, false or 0. Only the pointer is kept, so the stacks are neither created nor
 * deleted here.
 */
#include "Runtime/Allocator/TempThreadAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"

TempThreadAllocator::TempThreadAllocator(const char* name)
  : EngineAllocator(name), m_Slot(AllocateThreadLocalSlot())
{
  SetThreadLocalValue(m_Slot, nullptr);
}

TempThreadAllocator::~TempThreadAllocator()
{
  SetThreadLocalValue(m_Slot, nullptr);
  // The cache matches by address, so a later allocator built at this address would otherwise be
  // handed the old stack on this thread.
  if (t_TempThreadAllocatorCache.owner == this)
    t_TempThreadAllocatorCache = {nullptr, nullptr};
  FreeThreadLocalSlot(m_Slot);
}

StackAllocator* TempThreadAllocator::SetCurrentThreadAllocator(StackAllocator* allocator)
{
  StackAllocator* previous = GetCurrentThreadAllocator();
  SetThreadLocalValue(m_Slot, allocator);
  // Set even when allocator is null: lookups then take the null from the cache without reading the
  // slot. Another instance fails the owner test and reads its own slot.
  t_TempThreadAllocatorCache.owner = this;
  t_TempThreadAllocatorCache.stack = allocator;
  return previous;
}

// The manager sends requests here only when the thread has its stack allocator;
// the checks keep a direct caller on another thread from crashing.
void* TempThreadAllocator::Allocate(size_t size, size_t alignment)
{
  StackAllocator* stack = GetCurrentThreadAllocator();
  return stack ? stack->Allocate(size, alignment) : nullptr;
}

void* TempThreadAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
  StackAllocator* stack = GetCurrentThreadAllocator();
  // Without a stack, null is returned and ptr is left untouched.
  return stack ? stack->Reallocate(ptr, size, alignment) : nullptr;
}

void TempThreadAllocator::Deallocate(void* ptr)
{
  if (StackAllocator* stack = GetCurrentThreadAllocator())
    stack->Deallocate(ptr);
}

bool TempThreadAllocator::TryDeallocate(void* ptr)
{
  StackAllocator* stack = GetCurrentThreadAllocator();
  // Only this thread's stack is asked, so false can also mean the block lies in another thread's.
  if (stack == nullptr || !stack->Contains(ptr))
    return false;
  stack->Deallocate(ptr);
  return true;
}

bool TempThreadAllocator::Contains(const void* ptr)
{
  StackAllocator* stack = GetCurrentThreadAllocator();
  return stack != nullptr && stack->Contains(ptr);
}

uint64_t TempThreadAllocator::GetUsedBytes() const
{
  // The figure covers the calling thread's stack alone, not a total over threads.
  StackAllocator* stack = GetCurrentThreadAllocator();
  return stack ? stack->GetUsedBytes() : 0;
}

uint64_t TempThreadAllocator::GetUsedAndOverheadBytes() const
{
  StackAllocator* stack = GetCurrentThreadAllocator();
  return stack ? stack->GetUsedAndOverheadBytes() : 0;
}

uint64_t TempThreadAllocator::GetReservedBytes() const
{
  StackAllocator* stack = GetCurrentThreadAllocator();
  return stack ? stack->GetReservedBytes() : 0;
}

size_t TempThreadAllocator::GetBlockSize(const void* ptr) const
{
  StackAllocator* stack = GetCurrentThreadAllocator();
  return stack ? stack->GetBlockSize(ptr) : 0;
}

const void* TempThreadAllocator::GetBlockHeader(const void* ptr) const
{
  StackAllocator* stack = GetCurrentThreadAllocator();
  return stack ? stack->GetBlockHeader(ptr) : nullptr;
}

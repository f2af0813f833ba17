/*
 * Numbers allocators from one shared atomic counter and builds the default TryDeallocate from
 * Contains and Deallocate.
 */
#include "Runtime/Allocator/EngineAllocator.h"

namespace
{
// Constant-initialised: allocators are made during static initialisation.
std::atomic<int> s_NextAllocatorID{16};
}

EngineAllocator::EngineAllocator(const char* name)
  : m_Name(name), m_AllocatorID(s_NextAllocatorID.fetch_add(1, std::memory_order_relaxed))
{
}

EngineAllocator::~EngineAllocator() = default;

bool EngineAllocator::TryDeallocate(void* ptr)
{
  if (!Contains(ptr))
    return false;
  Deallocate(ptr);
  return true;
}

int EngineAllocator::PeekNextAllocatorID()
{
  // A peek reserves nothing; another thread may take this ID first.
  return s_NextAllocatorID.load(std::memory_order_relaxed);
}

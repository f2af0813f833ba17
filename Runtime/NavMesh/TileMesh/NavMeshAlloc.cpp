/*
 * Routes allocations through a replaceable pair of functions that starts out as the engine's
 * allocator.
 */
#include "Runtime/NavMesh/TileMesh/NavMeshAlloc.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
void* DefaultAllocate(size_t size)
{
  // Null instead of a report: every caller turns it into an out-of-memory status.
  return AllocateWithLabel(size, 4, kMemNavigation, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void DefaultRelease(void* ptr)
{
  FreeWithLabel(ptr, kMemNavigation);
}

dtAllocateFunction s_Allocate = DefaultAllocate;
dtReleaseFunction s_Release = DefaultRelease;
}

void* dtAllocate(size_t size)
{
  return s_Allocate(size);
}

void dtRelease(void* ptr)
{
  if (ptr != nullptr)
    s_Release(ptr);
}

// A swap doesn't track earlier blocks: whatever is released afterwards goes to the new release
// function, even if the old pair allocated it.
void dtSetAllocator(dtAllocateFunction allocate, dtReleaseFunction release)
{
  s_Allocate = allocate != nullptr ? allocate : DefaultAllocate;
  s_Release = release != nullptr ? release : DefaultRelease;
}

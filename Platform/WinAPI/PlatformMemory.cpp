/*
 * Wraps the C runtime heap so that the fault hook can refuse each allocation with null; freeing
 * never asks the hook.
 */
#include "Platform/WinAPI/PlatformMemory.h"
#include "Platform/WinAPI/PlatformFaults.h"
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

void* PlatformMalloc(size_t size)
{
  if (PlatformInjectedFault(kPlatformOpAllocateMemory, nullptr))
    return nullptr;
  return std::malloc(size);
}

void* PlatformCalloc(size_t count, size_t size)
{
  if (PlatformInjectedFault(kPlatformOpAllocateMemory, nullptr))
    return nullptr;
  return std::calloc(count, size);
}

void* PlatformRealloc(void* ptr, size_t size)
{
  // A refused realloc leaves the old block as it was, as the C runtime's does.
  if (PlatformInjectedFault(kPlatformOpAllocateMemory, nullptr))
    return nullptr;
  return std::realloc(ptr, size);
}

// Also takes blocks from PlatformAlignedMalloc, since posix_memalign memory goes back through
// free.
void PlatformFree(void* ptr) { std::free(ptr); }

void* PlatformAlignedMalloc(size_t size, size_t alignment)
{
  if (PlatformInjectedFault(kPlatformOpAllocateMemory, nullptr))
    return nullptr;
  void* ptr = nullptr;
  // An alignment that is not a power of two and a multiple of the pointer size gives null.
  return posix_memalign(&ptr, alignment, size) == 0 ? ptr : nullptr;
}

void PlatformAdviseHugePages(void* ptr, size_t size)
{
  // Start rounds up and end rounds down, so only whole huge pages inside the block are advised; a
  // block holding none is skipped.
  uintptr_t start = (reinterpret_cast<uintptr_t>(ptr) + kPlatformHugePageBytes - 1) & ~uintptr_t(kPlatformHugePageBytes - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(ptr) + size) & ~uintptr_t(kPlatformHugePageBytes - 1);
  if (ptr != nullptr && start < end)
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// Placeholder routing straight to the C runtime until the labelled allocators land.
#include "Runtime/Allocator/MemoryManager.h"
#include <cstdlib>
#include <cstring>

void* AllocateWithLabel(size_t size, size_t alignment, MemoryLabel, int, const char*, int)
{
  if (size == 0)
    return nullptr;
  if (alignment <= 16)
    return std::malloc(size);
  size_t rounded = (size + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded);
}

void* ReallocateWithLabel(void* ptr, size_t size, size_t, MemoryLabel, int, const char*, int)
{
  return std::realloc(ptr, size);
}

void FreeWithLabel(void* ptr, MemoryLabel)
{
  std::free(ptr);
}

void* NewWithLabel(size_t size, MemoryLabel label, const char* file, int line)
{
  return AllocateWithLabel(size, 8, label, kAllocateOptionNone, file, line);
}

#include "Platform/WinAPI/PlatformMemory.h"
#include <cstdlib>

void* PlatformMalloc(size_t size) { return std::malloc(size); }
void* PlatformCalloc(size_t count, size_t size) { return std::calloc(count, size); }
void* PlatformRealloc(void* ptr, size_t size) { return std::realloc(ptr, size); }
void PlatformFree(void* ptr) { std::free(ptr); }

void* PlatformAlignedMalloc(size_t size, size_t alignment)
{
  void* ptr = nullptr;
  return posix_memalign(&ptr, alignment, size) == 0 ? ptr : nullptr;
}

#pragma once
// The C runtime heap, as the engine's allocators see it. Nothing else calls these.

#include <cstddef>

void* PlatformMalloc(size_t size);
void* PlatformCalloc(size_t count, size_t size);
void* PlatformRealloc(void* ptr, size_t size);
void PlatformFree(void* ptr);
// Aligned to alignment (a power of two, at least the size of a pointer); freed with PlatformFree.
void* PlatformAlignedMalloc(size_t size, size_t alignment);

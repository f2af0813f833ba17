#pragma once
// The C runtime heap, as the engine's allocators see it. Nothing else calls these.

#include <cstddef>

void* PlatformMalloc(size_t size);
void* PlatformCalloc(size_t count, size_t size);
void* PlatformRealloc(void* ptr, size_t size);
void PlatformFree(void* ptr);

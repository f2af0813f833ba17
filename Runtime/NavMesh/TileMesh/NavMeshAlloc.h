#pragma once
// Every allocation of the navigation runtime goes through this pair; the
// defaults use the engine allocator under the "Navigation" label.
#include <cstddef>

typedef void* (*dtAllocateFunction)(size_t size);
typedef void (*dtReleaseFunction)(void* ptr);

void* dtAllocate(size_t size);
void dtRelease(void* ptr);
// Replaces the pair (null restores the default); for tests that starve the runtime.
void dtSetAllocator(dtAllocateFunction allocate, dtReleaseFunction release);

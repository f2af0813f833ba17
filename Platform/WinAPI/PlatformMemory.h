#pragma once
// The C runtime heap, as the engine's allocators see it. Nothing else calls these.

#include <cstddef>

void* PlatformMalloc(size_t size);
void* PlatformCalloc(size_t count, size_t size);
void* PlatformRealloc(void* ptr, size_t size);
void PlatformFree(void* ptr);
// Aligned to alignment (a power of two, at least the size of a pointer); freed with PlatformFree.
void* PlatformAlignedMalloc(size_t size, size_t alignment);

// The size and alignment of a huge page. Blocks at least this large are worth
// placing on them: a random read into many megabytes otherwise misses the TLB too.
constexpr size_t kPlatformHugePageBytes = size_t(2) << 20;
// Asks for huge pages under every whole, aligned huge page inside [ptr, ptr + size);
// only pages not yet touched are placed on them. A hint: nothing changes if refused.
void PlatformAdviseHugePages(void* ptr, size_t size);

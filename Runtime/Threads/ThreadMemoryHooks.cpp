#include "Runtime/Threads/ThreadMemoryHooks.h"

// Temporary memory is served from the shared heap until the memory manager has
// per-thread stack allocators; these then forward to it.
void ThreadMemoryInitialize(size_t)
{
}

void ThreadMemoryCleanup()
{
}

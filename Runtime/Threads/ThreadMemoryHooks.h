#pragma once
// Gives the calling thread its own temporary-memory allocator and takes it away;
// every engine thread calls these at its start and end.

#include <cstddef>

void ThreadMemoryInitialize(size_t temporaryBlockSize);
void ThreadMemoryCleanup();

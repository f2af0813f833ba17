#pragma once
// Per-thread allocation counts as the engine's memory manager keeps them; a build whose
// operator new is another allocator's (a sanitizer's) counts nothing.
#include <cstdint>
#include "Runtime/Allocator/MemoryManager.h"

namespace TestSupport
{
// Whether a plain new on this thread reaches the engine's allocator (and so is counted).
inline bool EngineAllocatorServesNew()
{
  const uint64_t before = GetThreadAllocationCount();
  int* volatile probe = new int(1);   // kept: a new and delete in a row may be left out
  delete probe;
  return GetThreadAllocationCount() != before;
}
}

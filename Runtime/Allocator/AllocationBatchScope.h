#pragma once
// While one lives, the calling thread's small blocks of a label share larger runs
// of its allocator's memory (where the allocator can), so making many objects one
// after another (a file's worth, say) does not pay the C runtime for each. Every
// block stays freeable on its own, from any thread, at any time.

#include "Runtime/Allocator/MemoryLabels.h"

class EngineAllocator;

class AllocationBatchScope
{
public:
  explicit AllocationBatchScope(MemoryLabel label);
  ~AllocationBatchScope();
  AllocationBatchScope(const AllocationBatchScope&) = delete;
  AllocationBatchScope& operator=(const AllocationBatchScope&) = delete;

private:
  EngineAllocator* m_Allocator = nullptr;   // null when no batch was started
};

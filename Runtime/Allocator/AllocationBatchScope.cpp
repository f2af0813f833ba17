#include "Runtime/Allocator/AllocationBatchScope.h"
#include "Runtime/Allocator/EngineAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

AllocationBatchScope::AllocationBatchScope(MemoryLabel label)
{
  // Temporary labels have their own stack allocator; nothing to share there.
  if (IsTempLabel(label))
    return;
  EngineAllocator* allocator = GetMemoryManager().GetAllocator(label);
  if (allocator != nullptr && allocator->BeginBatch())
    m_Allocator = allocator;
}

AllocationBatchScope::~AllocationBatchScope()
{
  if (m_Allocator != nullptr)
    m_Allocator->EndBatch();
}

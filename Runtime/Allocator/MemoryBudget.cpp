/*
 * Judges a table's size against a share of physical memory.
 */
#include "Runtime/Allocator/MemoryBudget.h"
#include <algorithm>
#include "Platform/WinAPI/PlatformSystemInfo.h"

bool TableFitsInMemory(uint64_t count, uint64_t elementBytes)
{
  const uint64_t physical = PlatformGetPhysicalMemoryBytes();
  const uint64_t budget = physical != 0 ? std::min(physical / 8, uint64_t(1) << 32) : (uint64_t(1) << 30);
  // Dividing avoids overflow in count * elementBytes; zero-sized elements always fit.
  return elementBytes == 0 || count <= budget / elementBytes;
}

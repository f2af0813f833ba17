#include "Runtime/Allocator/ZentuDefaultAllocator.h"
#include <cstring>
#include "Platform/WinAPI/PlatformMemory.h"

int HighestSetBitIndex(uint32_t value)
{
  static const signed char kLastBits[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
  int result = 0;
  if (value & 0xFFFF0000u) { result += 16; value >>= 16; }
  if (value & 0xFF00u) { result += 8; value >>= 8; }
  if (value & 0xF0u) { result += 4; value >>= 4; }
  return result + kLastBits[value];
}

namespace
{
// 0 when the alignment cannot be served.
size_t NormalizeAlignment(size_t alignment)
{
  if (alignment == 0)
    return 8;
  if ((alignment & (alignment - 1)) != 0 || alignment > ZentuDefaultAllocator::kMaxAlignment)
    return 0;
  return alignment;
}

bool RawSizeFits(size_t size, size_t alignment)
{
  // Compared in 64 bits before any addition, so huge requests cannot wrap.
  return size <= ZentuDefaultAllocator::kMaxRawSize - alignment - 7;
}
}

ZentuDefaultAllocator::ZentuDefaultAllocator(const char* name) : EngineAllocator(name) {}

ZentuDefaultAllocator::~ZentuDefaultAllocator() = default;

size_t ZentuDefaultAllocator::GapOf(const void* ptr)
{
  const BlockHeader* header = HeaderOf(ptr);
  if ((header->sizeAndFlag & 1) == 0)
    return 0;
  uint16_t gap;
  std::memcpy(&gap, reinterpret_cast<const char*>(header) - 2, sizeof(gap));
  return gap;
}

void* ZentuDefaultAllocator::WriteHeader(void* raw, size_t size, size_t alignment)
{
  uintptr_t address = reinterpret_cast<uintptr_t>(raw);
  size_t gap = alignment - 1 - ((address + 7) & (alignment - 1));
  char* headerAddress = static_cast<char*>(raw) + gap;
  if (gap != 0)
  {
    uint16_t gap16 = static_cast<uint16_t>(gap);
    std::memcpy(headerAddress - 2, &gap16, sizeof(gap16));
  }
  BlockHeader header;
  header.sizeAndFlag = static_cast<uint32_t>(size * 2 + (gap != 0 ? 1 : 0));
  header.allocatorID = static_cast<uint16_t>(GetAllocatorID());
  header.alignmentAndMark = static_cast<uint16_t>(HighestSetBitIndex(static_cast<uint32_t>(alignment)) | kHeaderMark);
  std::memcpy(headerAddress, &header, sizeof(header));
  return headerAddress + sizeof(BlockHeader);
}

bool ZentuDefaultAllocator::Record(void* ptr, size_t size, size_t alignment)
{
  std::lock_guard<std::mutex> lock(m_Lock);
  size_t nodeBytes = m_Table.GetNodeBytes();
  if (!m_Table.Insert(ptr))
    return false;
  RegisterNewBlock(size, alignment + 7);
  AddOverhead(static_cast<int64_t>(m_Table.GetNodeBytes() - nodeBytes));
  return true;
}

void* ZentuDefaultAllocator::Allocate(size_t size, size_t alignment)
{
  if (size == 0)
    return nullptr;
  alignment = NormalizeAlignment(alignment);
  if (alignment == 0 || !RawSizeFits(size, alignment))
    return nullptr;
  void* raw = PlatformMalloc(size + alignment + 7);
  if (raw == nullptr)
    return nullptr;
  void* ptr = WriteHeader(raw, size, alignment);
  if (!Record(ptr, size, alignment))
  {
    // A block the table cannot hold could never be freed through its allocator.
    PlatformFree(raw);
    return nullptr;
  }
  return ptr;
}

bool ZentuDefaultAllocator::TryDeallocate(void* ptr)
{
  if (ptr == nullptr)
    return false;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    size_t nodeBytes = m_Table.GetNodeBytes();
    if (!m_Table.Remove(ptr))
      return false;
    RegisterReleasedBlock(GetBlockSize(ptr), AlignmentOf(ptr) + 7);
    AddOverhead(-static_cast<int64_t>(nodeBytes - m_Table.GetNodeBytes()));
  }
  PlatformFree(RawOf(ptr));
  return true;
}

void ZentuDefaultAllocator::Deallocate(void* ptr)
{
  // A pointer this allocator does not hold is left alone rather than freed blind.
  TryDeallocate(ptr);
}

void* ZentuDefaultAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
  if (ptr == nullptr)
    return Allocate(size, alignment);
  if (size == 0)
  {
    Deallocate(ptr);
    return nullptr;
  }
  alignment = NormalizeAlignment(alignment);
  if (alignment == 0 || !RawSizeFits(size, alignment))
    return nullptr;

  size_t oldSize, oldAlignment, oldGap;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Table.Contains(ptr))
      return nullptr;
    oldSize = GetBlockSize(ptr);
    oldAlignment = AlignmentOf(ptr);
    oldGap = GapOf(ptr);
    if (oldAlignment != alignment)
    {
      // Handled below by allocate-copy-free; the old block stays recorded meanwhile.
    }
    else
    {
      size_t nodeBytes = m_Table.GetNodeBytes();
      m_Table.Remove(ptr);
      // The old block is accounted with its own alignment.
      RegisterReleasedBlock(oldSize, oldAlignment + 7);
      AddOverhead(-static_cast<int64_t>(nodeBytes - m_Table.GetNodeBytes()));
    }
  }

  if (oldAlignment != alignment)
  {
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
      return nullptr;
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return fresh;
  }

  void* oldRaw = static_cast<char*>(ptr) - 8 - oldGap;
  void* newRaw = PlatformRealloc(oldRaw, size + alignment + 7);
  if (newRaw == nullptr)
  {
    // The old block is untouched: record and count it again. Should the table have
    // no room for it any more, the block stays usable but leaks.
    Record(ptr, oldSize, oldAlignment);
    return nullptr;
  }
  uintptr_t address = reinterpret_cast<uintptr_t>(newRaw);
  size_t newGap = alignment - 1 - ((address + 7) & (alignment - 1));
  if (newGap != oldGap)
    std::memmove(static_cast<char*>(newRaw) + newGap + 8, static_cast<char*>(newRaw) + oldGap + 8, oldSize < size ? oldSize : size);
  void* result = WriteHeader(newRaw, size, alignment);
  if (!Record(result, size, alignment))
  {
    // The data lives only in this block now; hand it out untracked (it leaks on
    // free) rather than lose it.
    return result;
  }
  return result;
}

bool ZentuDefaultAllocator::Contains(const void* ptr)
{
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Table.Contains(ptr);
}

size_t ZentuDefaultAllocator::GetBlockSize(const void* ptr) const
{
  return HeaderOf(ptr)->sizeAndFlag >> 1;
}

size_t ZentuDefaultAllocator::GetTableBytes()
{
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Table.GetNodeBytes();
}

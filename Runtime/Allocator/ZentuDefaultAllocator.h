#pragma once
// General-purpose allocator over the C runtime heap. Every block carries an 8-byte
// header (size, allocator ID, alignment) in front of it and is recorded in an exact
// pointer table, so Contains answers for live block starts only.

#include <mutex>
#include "Runtime/Allocator/EngineAllocator.h"
#include "Runtime/Allocator/AllocationPointerTable.h"

// Index (0-31) of the highest set bit, -1 for 0.
int HighestSetBitIndex(uint32_t value);

class ZentuDefaultAllocator : public EngineAllocator
{
public:
  struct BlockHeader
  {
    uint32_t sizeAndFlag;         // size * 2, +1 when a gap precedes the header
    uint16_t allocatorID;
    uint16_t alignmentAndMark;    // log2(alignment) in the low 4 bits | kHeaderMark
  };
  static_assert(sizeof(BlockHeader) == 8);
  static constexpr uint16_t kHeaderMark = 0xDF0;
  static constexpr size_t kMaxAlignment = size_t(1) << 15;
  // Raw blocks (size + alignment + 7) must stay below 2 GB for the header's size field.
  static constexpr uint64_t kMaxRawSize = 0x7FFFFFFFu;

  explicit ZentuDefaultAllocator(const char* name);
  ~ZentuDefaultAllocator() override;

  void* Allocate(size_t size, size_t alignment) override;
  void* Reallocate(void* ptr, size_t size, size_t alignment) override;
  void Deallocate(void* ptr) override;
  bool TryDeallocate(void* ptr) override;
  bool Contains(const void* ptr) override;
  size_t GetBlockSize(const void* ptr) const override;
  const void* GetBlockHeader(const void* ptr) const override { return ptr; }

  // Bytes the pointer table's nodes hold now (part of the overhead statistic).
  size_t GetTableBytes();

private:
  static const BlockHeader* HeaderOf(const void* ptr) { return static_cast<const BlockHeader*>(ptr) - 1; }
  static size_t GapOf(const void* ptr);
  static size_t AlignmentOf(const void* ptr) { return size_t(1) << (HeaderOf(ptr)->alignmentAndMark & 15); }
  static void* RawOf(void* ptr) { return static_cast<char*>(ptr) - 8 - GapOf(ptr); }
  void* WriteHeader(void* raw, size_t size, size_t alignment);
  // Records a block written by WriteHeader; false when the table could not take it.
  bool Record(void* ptr, size_t size, size_t alignment);

  std::mutex m_Lock;
  AllocationPointerTable m_Table;
};

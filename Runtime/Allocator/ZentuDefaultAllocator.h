#pragma once
// General-purpose allocator over the C runtime heap. Every block carries an 8-byte
// header (size, allocator ID, alignment) in front of it and is recorded in an exact
// pointer table, so Contains answers for live block starts only. In address-sanitizer
// builds each block is its own exactly sized C runtime block with the header and gap
// poisoned in front, so overruns, underruns and leaks are the sanitizer's to see. The table is split
// into shards by 64 MB address range, each with its own lock: the C runtime gives
// each thread its own heap ranges, so threads rarely meet on a shard.
// Inside a batch (BeginBatch/EndBatch, per thread) small blocks are cut one after
// another from 16 KB chunks instead of each being its own C runtime block: a chunk
// counts the blocks cut from it (and the batch still cutting from it) and goes back
// to the C runtime with the last of them. Such a block is marked by the top bit of
// its gap, with its chunk's address in the 8 bytes 16 before its header. Every
// block is recorded, counted and freed exactly as any other.

#include <mutex>
#include "Runtime/Allocator/AllocatorLock.h"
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
  static constexpr int kShardCount = 64;
  static constexpr size_t kBatchChunkBytes = 16384;
  // Largest size (and alignment) a batch cuts from a chunk.
  static constexpr size_t kBatchMaxBlockSize = 512;
  static constexpr size_t kBatchMaxAlignment = 16;

  explicit ZentuDefaultAllocator(const char* name);
  ~ZentuDefaultAllocator() override;

  void* Allocate(size_t size, size_t alignment) override;
  void* Reallocate(void* ptr, size_t size, size_t alignment) override;
  void Deallocate(void* ptr) override;
  bool TryDeallocate(void* ptr) override;
  bool Contains(const void* ptr) override;
  size_t GetBlockSize(const void* ptr) const override;
  const void* GetBlockHeader(const void* ptr) const override { return ptr; }

  uint64_t GetUsedBytes() const override;
  uint64_t GetUsedAndOverheadBytes() const override;
  uint64_t GetPeakUsedBytes() const override;
  uint64_t GetOverheadBytes() const override;
  int GetLiveBlockCount() const override;

  // Nested batches of the same allocator on one thread are one batch; a thread
  // batches for one allocator at a time (no batch in sanitizer builds).
  bool BeginBatch() override;
  void EndBatch() override;

  // Bytes the pointer table's nodes hold now (part of the overhead statistic).
  size_t GetTableBytes();
  // Chunks still held by batched blocks or by a batch.
  int GetBatchChunkCount() const { return m_BatchChunks.load(std::memory_order_relaxed); }

private:
  struct alignas(64) Shard
  {
    AllocatorLock lock;
    AllocationPointerTable table;
    // Written under the lock; read from anywhere.
    std::atomic<uint64_t> overhead{0};
    std::atomic<int> count{0};
  };

  static const BlockHeader* HeaderOf(const void* ptr) { return static_cast<const BlockHeader*>(ptr) - 1; }
  // The header's fields (poisoned in sanitizer builds, so read unchecked there).
  static BlockHeader ReadHeader(const void* ptr);
  static size_t GapOf(const void* ptr);
  static size_t AlignmentOf(const void* ptr) { return size_t(1) << (ReadHeader(ptr).alignmentAndMark & 15); }
  // Address-sanitizer builds record disguised addresses, so the table does not keep
  // every block reachable for the leak checker.
  static const void* TableKey(const void* ptr);
  static void* RawOf(void* ptr) { return static_cast<char*>(ptr) - 8 - GapOf(ptr); }
  static bool IsBatched(const void* ptr);
  // A batched block from the calling thread's chunk; null when it has no room.
  // Its chunk's address and gap field are written; the header is not.
  void* CutFromChunk(size_t size, size_t alignment);
  void ReleaseChunk(void* chunk);
  Shard& ShardOf(const void* ptr);
  void* WriteHeader(void* raw, size_t size, size_t alignment);
  void WriteBatchedHeader(void* ptr, size_t size, size_t alignment);
  // Records a block written by WriteHeader; false when the table could not take it.
  bool Record(void* ptr, size_t size, size_t alignment);
  // Removes a recorded block from table and statistics; false when not recorded.
  // keepTable: the shard's table keeps its storage, so the block can be recorded
  // again without memory (a refused reallocation).
  bool Unrecord(Shard& shard, void* ptr, bool keepTable = false);
  // Lets a table kept by Unrecord shrink again.
  void TrimTable(Shard& shard);
  // Caller holds the shard's lock.
  void ChangeUsed(int64_t delta);

  Shard m_Shards[kShardCount];
  // Use of all shards together, changed with every block, and its highest value.
  alignas(64) std::atomic<int64_t> m_Used{0};
  std::atomic<uint64_t> m_Peak{0};
  std::atomic<int> m_BatchChunks{0};
};

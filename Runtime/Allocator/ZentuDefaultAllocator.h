#pragma once
// General-purpose allocator over the C runtime heap. Every block carries an 8-byte
// header (size, allocator ID, alignment) in front of it and is recorded in an exact
// pointer table, so Contains answers for live block starts only. In address-sanitizer
// builds each block is its own exactly sized C runtime block with the header and gap
// poisoned in front, so overruns, underruns and leaks are the sanitizer's to see. The table is split
// into shards by 64 MB address range, each with its own lock: the C runtime gives
// each thread its own heap ranges, so threads rarely meet on a shard.
// Inside a batch (BeginBatch/EndBatch, per thread) small blocks are cut one after
// another from 16 KB chunks aligned to their size (taken four at a time from one
// C runtime block, which goes back with the last of them) instead of each being
// its own C runtime block. Such a block is marked by the top bit of its gap, with its chunk's
// address in the 8 bytes 16 before its header. A chunk is entered in its shard's
// table once, under its address + 1 (no block address is odd), and keeps in its own
// header the count of its holders (its live blocks and the batch still cutting from
// it) and two bits per 8-byte step telling which block starts were cut and which
// of those freed; a block is found through its chunk's key and its bits. The
// cutting thread sets cut bits without any lock; frees set freed bits under the
// shard's lock, which also covers the holder
// count, so the chunk that lost its last holder is taken out of the table and freed
// while nobody can be reading it. Every block is counted and freed on its own.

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
  // Chunks are taken from runs of this many, each run one C runtime block.
  static constexpr int kBatchChunksPerRun = 4;
  // Largest size (and alignment) a batch cuts from a chunk.
  static constexpr size_t kBatchMaxBlockSize = 512;
  static constexpr size_t kBatchMaxAlignment = 16;
  // A batch's chunk header (its holders and live-block bits); blocks follow it.
  struct Chunk;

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
  // Runs of chunks still held by a chunk or by a batch.
  int GetBatchRunCount() const { return m_BatchRuns.load(std::memory_order_relaxed); }

private:
  struct alignas(64) Shard
  {
    AllocatorLock lock;
    AllocationPointerTable table;
    // Written under the lock; read from anywhere.
    std::atomic<uint64_t> overhead{0};
    std::atomic<int> count{0};
    int chunks = 0;   // batch chunks entered in the table (under the lock)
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
  // Writes a cut block's header and notes it in the batch's pending counts.
  void* NoteBatchedBlock(void* ptr, size_t size, size_t alignment);
  // Allocate's full path: any size, alignment and batch state.
  __attribute__((noinline)) void* AllocateAny(size_t size, size_t alignment);
  // A fresh chunk entered in its shard's table, held by the calling thread's batch.
  Chunk* MakeChunk();
  // One holder of a run fewer; the last frees it.
  void ReleaseRun(Chunk* first);
  // The batch's hold on its chunk ends; cut: how many blocks it cut from it.
  void LeaveChunk(Chunk* chunk, uint32_t cut);
  // Caller holds the shard's lock; true when the chunk lost its last holder and
  // left the table (the caller frees it once the lock is released).
  bool DropHolders(Shard& shard, Chunk* chunk, uint32_t count);
  // Caller holds the shard's lock: the live chunk holding ptr, or null.
  Chunk* FindChunk(Shard& shard, const void* ptr) const;
  static bool IsLiveIn(const Chunk* chunk, const void* ptr);
  // Frees a live batched block whose chunk holds the shard's lock for it.
  void FreeBatched(Shard& shard, Chunk* chunk, void* ptr, bool& chunkGone);
  Shard& ShardOf(const void* ptr);
  void* WriteHeader(void* raw, size_t size, size_t alignment);
  void WriteBatchedHeader(void* ptr, size_t size, size_t alignment);
  // Records a block written by WriteHeader; false when the table could not take it.
  bool Record(void* ptr, size_t size, size_t alignment);
  // Removes a recorded block from table and statistics; false when not recorded.
  // keepTable: the shard's table keeps its storage, so the block can be recorded
  // again without memory (a refused reallocation).
  bool Unrecord(Shard& shard, void* ptr, bool keepTable = false);
  bool UnrecordLocked(Shard& shard, void* ptr, bool keepTable);
  // Lets a table kept by Unrecord shrink again.
  void TrimTable(Shard& shard);
  void ChangeUsed(int64_t delta);
  // Adds the calling thread's pending batched statistics (it batches for this allocator).
  void FlushPending();

  Shard m_Shards[kShardCount];
  // Use of all shards together, changed with every block, and its highest value.
  alignas(64) std::atomic<int64_t> m_Used{0};
  std::atomic<uint64_t> m_Peak{0};
  std::atomic<int> m_BatchChunks{0};
  std::atomic<int> m_BatchRuns{0};
  // Count and overhead of the batched blocks, which no shard counts (they are made
  // without its lock). A batch adds its blocks a chunk at a time, so another
  // thread's reading lags an open batch by at most the chunk it cuts from.
  std::atomic<int> m_BatchedCount{0};
  std::atomic<int64_t> m_BatchedOverhead{0};
};

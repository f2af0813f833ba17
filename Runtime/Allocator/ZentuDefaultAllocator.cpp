#include "Runtime/Allocator/ZentuDefaultAllocator.h"
#include <cstring>
#include <new>
#include "Platform/WinAPI/PlatformMemory.h"
#include "Runtime/Allocator/SanitizerHooks.h"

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

// The top bit of a gap marks a block cut from a batch's chunk (real gaps stay below
// the largest alignment, 2^15).
constexpr uint16_t kBatchedGapBit = 0x8000;
// The batch's own hold on the chunk it cuts from. Its blocks are not counted one
// by one while it cuts (that would be an atomic step each); the hold stands for
// them, and when the batch leaves the chunk it keeps only as many as it cut. Far
// more than a chunk can hold, so frees meanwhile never bring the count to 0.
constexpr uint32_t kBatchHold = 1u << 30;
}

struct ZentuDefaultAllocator::Chunk
{
  explicit Chunk(Chunk* first) : run(first) {}
  uint32_t holders = kBatchHold;   // under the shard's lock
  // In a run's first chunk only: the run's holders (its chunks in use and the batch
  // still taking chunks from it).
  std::atomic<uint32_t> runHolders;
  Chunk* run;   // the first chunk of the run this one was taken from
  // Bit i: a block was cut at this chunk's address + 8 * i (written by the cutting
  // thread alone, so it needs no read-modify-write), and that block was freed
  // (under the shard's lock). A block is live when cut and not freed.
  std::atomic<uint64_t> cut[kBatchChunkBytes / 8 / 64] = {};
  std::atomic<uint64_t> freed[kBatchChunkBytes / 8 / 64] = {};
};

namespace
{
constexpr size_t kChunkHeaderBytes = sizeof(ZentuDefaultAllocator::Chunk);
static_assert(kChunkHeaderBytes == 16 + 2 * ZentuDefaultAllocator::kBatchChunkBytes / 64);

uintptr_t ChunkKey(const void* chunk) { return reinterpret_cast<uintptr_t>(chunk) + 1; }

// Blocks of a huge page or more start on one and ask for huge pages: the ID map's
// buckets and other large tables are read at random, and on 4 KB pages nearly
// every such read also walks the page tables.
[[maybe_unused]] void* AllocateRaw(size_t rawSize)
{
  if (rawSize < kPlatformHugePageBytes)
    return PlatformMalloc(rawSize);
  void* raw = PlatformAlignedMalloc(rawSize, kPlatformHugePageBytes);
  PlatformAdviseHugePages(raw, rawSize);
  return raw;
}

// Every block starts 8-aligned (raw blocks are, and the gap keeps it), so no other
// address, a chunk's key among them, is looked up as a block.
bool CanStartBlock(const void* ptr) { return ptr != nullptr && (reinterpret_cast<uintptr_t>(ptr) & 7) == 0; }

// The calling thread's batch: the allocator it batches for, the chunk it cuts
// from and how many blocks it cut there. Constant-initialised, so reading it costs
// no guard.
struct BatchState
{
  ZentuDefaultAllocator* owner = nullptr;
  int depth = 0;
  uint32_t cut = 0;
  ZentuDefaultAllocator::Chunk* chunk = nullptr;
  char* top = nullptr;
  char* end = nullptr;
  // The run the next chunk comes from, and that chunk's index in it.
  ZentuDefaultAllocator::Chunk* run = nullptr;
  int runNext = 0;
  // The batched blocks' statistics not yet added to the allocator's: they go in
  // with each change of chunk, before any free or reallocation by this thread
  // and when the batch ends; this thread's readers add them. The peak is the
  // highest sum as added: a free on another thread meanwhile lowers the sum before
  // these join it, so up to one chunk (kBatchChunkBytes) per batching thread can
  // be missing from it. Adding each block at once would cost the batch an atomic
  // read-modify-write per block.
  int pendingCount = 0;
  int64_t pendingOverhead = 0;
  int64_t pendingUsed = 0;
};
thread_local BatchState t_Batch;

// Where a block of this size and (normalised) alignment would start in the batch's
// chunk, or 0 when it does not fit; in front of its header go the chunk's address
// and the gap field.
inline uintptr_t PlaceInChunk(const BatchState& batch, size_t size, size_t alignment)
{
  const size_t payloadAlignment = alignment < 8 ? 8 : alignment;
  uintptr_t payload = (reinterpret_cast<uintptr_t>(batch.top) + 16 + 8 + payloadAlignment - 1) & ~uintptr_t(payloadAlignment - 1);
  return payload + size <= reinterpret_cast<uintptr_t>(batch.end) ? payload : 0;
}

// Cuts the placed block: its chunk's address and gap field are written, the header is not.
inline void* CutAt(BatchState& batch, uintptr_t payload, size_t size)
{
  char* header = reinterpret_cast<char*>(payload) - sizeof(ZentuDefaultAllocator::BlockHeader);
  uint16_t gap = static_cast<uint16_t>((header - batch.top) | kBatchedGapBit);
  std::memcpy(header - 16, &batch.chunk, sizeof(batch.chunk));
  std::memcpy(header - 2, &gap, sizeof(gap));
  ++batch.cut;
  batch.top = reinterpret_cast<char*>((payload + size + 7) & ~uintptr_t(7));
  return reinterpret_cast<void*>(payload);
}
}

ZentuDefaultAllocator::ZentuDefaultAllocator(const char* name) : EngineAllocator(name) {}

ZentuDefaultAllocator::~ZentuDefaultAllocator() = default;

ZentuDefaultAllocator::BlockHeader ZentuDefaultAllocator::ReadHeader(const void* ptr)
{
  BlockHeader header;
  CopyUnchecked(&header, HeaderOf(ptr), sizeof(header));
  return header;
}

size_t ZentuDefaultAllocator::GapOf(const void* ptr)
{
  if ((ReadHeader(ptr).sizeAndFlag & 1) == 0)
    return 0;
  uint16_t gap;
  CopyUnchecked(&gap, reinterpret_cast<const char*>(HeaderOf(ptr)) - 2, sizeof(gap));
  return gap & ~kBatchedGapBit;
}

bool ZentuDefaultAllocator::IsBatched(const void* ptr)
{
  if ((ReadHeader(ptr).sizeAndFlag & 1) == 0)
    return false;
  uint16_t gap;
  CopyUnchecked(&gap, reinterpret_cast<const char*>(HeaderOf(ptr)) - 2, sizeof(gap));
  return (gap & kBatchedGapBit) != 0;
}

bool ZentuDefaultAllocator::BeginBatch()
{
  // Sanitizer builds keep every block its own C runtime block.
  if constexpr (ENGINE_ASAN)
    return false;
  BatchState& batch = t_Batch;
  if (batch.owner == nullptr)
    batch.owner = this;
  else if (batch.owner != this)
    return false;
  ++batch.depth;
  return true;
}

void ZentuDefaultAllocator::EndBatch()
{
  BatchState& batch = t_Batch;
  if (batch.owner != this || --batch.depth > 0)
    return;
  FlushPending();
  if (batch.chunk != nullptr)
    LeaveChunk(batch.chunk, batch.cut);
  if (batch.run != nullptr)
    ReleaseRun(batch.run);
  batch = BatchState();
}

void ZentuDefaultAllocator::ReleaseRun(Chunk* first)
{
  // The release ordering makes every use of the run's chunks happen before the free.
  if (first->runHolders.fetch_sub(1, std::memory_order_acq_rel) == 1)
  {
    m_BatchRuns.fetch_sub(1, std::memory_order_relaxed);
    PlatformFree(first);
  }
}

ZentuDefaultAllocator::Chunk* ZentuDefaultAllocator::MakeChunk()
{
  // Chunks are aligned to their size, so any address inside finds its chunk by
  // masking. They are taken a few at a time from one run: the C runtime leaves a
  // hole in front of each aligned request, and chunks each with its hole would sit
  // twice their size apart, their blocks filling only half of the cache's sets.
  BatchState& batch = t_Batch;
  if (batch.run == nullptr || batch.runNext == kBatchChunksPerRun)
  {
    if (batch.run != nullptr)
      ReleaseRun(batch.run);
    batch.run = nullptr;
    void* memory = PlatformAlignedMalloc(kBatchChunksPerRun * kBatchChunkBytes, kBatchChunkBytes);
    if (memory == nullptr)
      return nullptr;
    m_BatchRuns.fetch_add(1, std::memory_order_relaxed);
    batch.run = static_cast<Chunk*>(memory);
    batch.runNext = 0;
  }
  Chunk* first = batch.run;
  Chunk* chunk = new (reinterpret_cast<char*>(first) + size_t(batch.runNext) * kBatchChunkBytes) Chunk(first);
  if (batch.runNext++ == 0)
    first->runHolders.store(1, std::memory_order_relaxed);   // the batch's hold
  Shard& shard = ShardOf(chunk);
  {
    std::lock_guard<AllocatorLock> lock(shard.lock);
    size_t nodeBytes = shard.table.GetTableBytes();
    if (!shard.table.Insert(reinterpret_cast<const void*>(ChunkKey(chunk))))
      chunk = nullptr;
    else
    {
      shard.overhead.store(shard.overhead.load(std::memory_order_relaxed) + (shard.table.GetTableBytes() - nodeBytes), std::memory_order_relaxed);
      ++shard.chunks;
    }
  }
  if (chunk == nullptr)
    return nullptr;   // its place in the run stays unused
  // The batch holds the run, so nobody else can be bringing its count to 0.
  first->runHolders.fetch_add(1, std::memory_order_relaxed);
  m_BatchChunks.fetch_add(1, std::memory_order_relaxed);
  return chunk;
}

bool ZentuDefaultAllocator::DropHolders(Shard& shard, Chunk* chunk, uint32_t count)
{
  chunk->holders -= count;
  if (chunk->holders != 0)
    return false;
  size_t nodeBytes = shard.table.GetTableBytes();
  shard.table.Remove(reinterpret_cast<const void*>(ChunkKey(chunk)));
  shard.overhead.store(shard.overhead.load(std::memory_order_relaxed) - (nodeBytes - shard.table.GetTableBytes()), std::memory_order_relaxed);
  --shard.chunks;
  return true;
}

void ZentuDefaultAllocator::LeaveChunk(Chunk* chunk, uint32_t cut)
{
  Shard& shard = ShardOf(chunk);
  bool gone;
  {
    std::lock_guard<AllocatorLock> lock(shard.lock);
    gone = DropHolders(shard, chunk, kBatchHold - cut);
  }
  if (gone)
  {
    m_BatchChunks.fetch_sub(1, std::memory_order_relaxed);
    ReleaseRun(chunk->run);
  }
}

ZentuDefaultAllocator::Chunk* ZentuDefaultAllocator::FindChunk(Shard& shard, const void* ptr) const
{
  if (shard.chunks == 0)
    return nullptr;
  uintptr_t base = reinterpret_cast<uintptr_t>(ptr) & ~uintptr_t(kBatchChunkBytes - 1);
  if (!shard.table.Contains(reinterpret_cast<const void*>(base + 1)))
    return nullptr;
  return reinterpret_cast<Chunk*>(base);
}

bool ZentuDefaultAllocator::IsLiveIn(const Chunk* chunk, const void* ptr)
{
  size_t offset = size_t(static_cast<const char*>(ptr) - reinterpret_cast<const char*>(chunk));
  if ((offset & 7) != 0)
    return false;
  size_t bit = offset >> 3;
  uint64_t live = chunk->cut[bit >> 6].load(std::memory_order_relaxed) & ~chunk->freed[bit >> 6].load(std::memory_order_relaxed);
  return (live >> (bit & 63) & 1) != 0;
}

void ZentuDefaultAllocator::FreeBatched(Shard& shard, Chunk* chunk, void* ptr, bool& chunkGone)
{
  size_t bit = size_t(static_cast<char*>(ptr) - reinterpret_cast<char*>(chunk)) >> 3;
  std::atomic<uint64_t>& freed = chunk->freed[bit >> 6];
  freed.store(freed.load(std::memory_order_relaxed) | (uint64_t(1) << (bit & 63)), std::memory_order_relaxed);
  m_BatchedCount.fetch_sub(1, std::memory_order_relaxed);
  m_BatchedOverhead.fetch_sub(int64_t(AlignmentOf(ptr) + 7), std::memory_order_relaxed);
  ChangeUsed(-(int64_t)GetBlockSize(ptr));
  chunkGone = DropHolders(shard, chunk, 1);
}

void* ZentuDefaultAllocator::CutFromChunk(size_t size, size_t alignment)
{
  BatchState& batch = t_Batch;
  uintptr_t payload = batch.chunk != nullptr ? PlaceInChunk(batch, size, alignment) : 0;
  if (payload == 0)
  {
    if (batch.chunk != nullptr)
    {
      FlushPending();
      LeaveChunk(batch.chunk, batch.cut);
      batch.chunk = nullptr;
    }
    Chunk* chunk = MakeChunk();
    if (chunk == nullptr)
      return nullptr;
    batch.chunk = chunk;
    batch.cut = 0;
    batch.top = reinterpret_cast<char*>(chunk) + kChunkHeaderBytes;
    batch.end = reinterpret_cast<char*>(chunk) + kBatchChunkBytes;
    payload = PlaceInChunk(batch, size, alignment);   // a fresh chunk always has room for the largest block
  }
  return CutAt(batch, payload, size);
}

const void* ZentuDefaultAllocator::TableKey(const void* ptr)
{
  if constexpr (ENGINE_ASAN)
    return reinterpret_cast<const void*>(~reinterpret_cast<uintptr_t>(ptr));
  return ptr;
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
  // A power of two by now: its log is its count of trailing zeros.
  header.alignmentAndMark = static_cast<uint16_t>(__builtin_ctz(static_cast<uint32_t>(alignment)) | kHeaderMark);
  std::memcpy(headerAddress, &header, sizeof(header));
  // Only the payload is the caller's to touch.
  PoisonForSanitizer(raw, gap + sizeof(BlockHeader));
  return headerAddress + sizeof(BlockHeader);
}

void ZentuDefaultAllocator::WriteBatchedHeader(void* ptr, size_t size, size_t alignment)
{
  // The gap field and the chunk's address were written when it was cut.
  BlockHeader header;
  header.sizeAndFlag = static_cast<uint32_t>(size * 2 + 1);
  header.allocatorID = static_cast<uint16_t>(GetAllocatorID());
  header.alignmentAndMark = static_cast<uint16_t>(__builtin_ctz(static_cast<uint32_t>(alignment)) | kHeaderMark);
  std::memcpy(static_cast<char*>(ptr) - sizeof(BlockHeader), &header, sizeof(header));
}

ZentuDefaultAllocator::Shard& ZentuDefaultAllocator::ShardOf(const void* ptr)
{
  // 64 MB ranges: the C runtime's per-thread heaps are this size and alignment, so
  // a thread's blocks (and the table nodes it writes) stay on its own shard.
  // The sanitizer's heap places blocks by size class, not by thread: one shard
  // there keeps the peak exact.
  if constexpr (ENGINE_ASAN)
    return m_Shards[0];
  uint64_t range = reinterpret_cast<uintptr_t>(ptr) >> 26;
  return m_Shards[(range * 0x9E3779B97F4A7C15ull) >> 58];
}

void ZentuDefaultAllocator::ChangeUsed(int64_t delta)
{
  // Every change goes into the one process-wide sum at once: the sums it passes
  // through are then a single sequence, and its highest value the peak (exact but
  // for the batched blocks still pending on their threads).
  int64_t total = m_Used.fetch_add(delta, std::memory_order_relaxed) + delta;
  if (delta <= 0)
    return;
  uint64_t peak = m_Peak.load(std::memory_order_relaxed);
  while ((uint64_t)total > peak && !m_Peak.compare_exchange_weak(peak, (uint64_t)total, std::memory_order_relaxed))
  {
  }
}

bool ZentuDefaultAllocator::Record(void* ptr, size_t size, size_t alignment)
{
  Shard& shard = ShardOf(ptr);
  {
    std::lock_guard<AllocatorLock> lock(shard.lock);
    size_t nodeBytes = shard.table.GetTableBytes();
    if (!shard.table.Insert(TableKey(ptr)))
      return false;
    shard.overhead.store(shard.overhead.load(std::memory_order_relaxed) + alignment + 7 + (shard.table.GetTableBytes() - nodeBytes), std::memory_order_relaxed);
    shard.count.store(shard.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    ChangeUsed((int64_t)size);
  }
  return true;
}

void ZentuDefaultAllocator::TrimTable(Shard& shard)
{
  std::lock_guard<AllocatorLock> lock(shard.lock);
  size_t nodeBytes = shard.table.GetTableBytes();
  shard.table.Trim();
  shard.overhead.store(shard.overhead.load(std::memory_order_relaxed) - (nodeBytes - shard.table.GetTableBytes()), std::memory_order_relaxed);
}

bool ZentuDefaultAllocator::Unrecord(Shard& shard, void* ptr, bool keepTable)
{
  std::lock_guard<AllocatorLock> lock(shard.lock);
  return UnrecordLocked(shard, ptr, keepTable);
}

bool ZentuDefaultAllocator::UnrecordLocked(Shard& shard, void* ptr, bool keepTable)
{
  {
    size_t nodeBytes = shard.table.GetTableBytes();
    if (!shard.table.Remove(TableKey(ptr), keepTable))
      return false;
    size_t size = GetBlockSize(ptr);
    // The block is accounted with the alignment it was made with.
    shard.overhead.store(shard.overhead.load(std::memory_order_relaxed) - (AlignmentOf(ptr) + 7) - (nodeBytes - shard.table.GetTableBytes()), std::memory_order_relaxed);
    shard.count.store(shard.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    ChangeUsed(-(int64_t)size);
  }
  return true;
}

inline __attribute__((always_inline)) void* ZentuDefaultAllocator::NoteBatchedBlock(void* ptr, size_t size, size_t alignment)
{
  WriteBatchedHeader(ptr, size, alignment);
  // No lock and no atomic read-modify-write: only this thread sets cut bits
  // in its chunk, and the counts wait in the thread's batch.
  BatchState& batch = t_Batch;
  size_t bit = size_t(static_cast<char*>(ptr) - reinterpret_cast<char*>(batch.chunk)) >> 3;
  std::atomic<uint64_t>& cut = batch.chunk->cut[bit >> 6];
  cut.store(cut.load(std::memory_order_relaxed) | (uint64_t(1) << (bit & 63)), std::memory_order_relaxed);
  ++batch.pendingCount;
  batch.pendingOverhead += int64_t(alignment + 7);
  batch.pendingUsed += int64_t(size);
  return ptr;
}

void* ZentuDefaultAllocator::Allocate(size_t size, size_t alignment)
{
  // A batch's block that fits the room left in its chunk (a whole-file load's
  // every object) is cut here, without the calls and saved registers of the rest.
  BatchState& batch = t_Batch;
  const size_t normalized = NormalizeAlignment(alignment);   // 0 when refused: fails the range test
  if (batch.owner == this && batch.chunk != nullptr && size - 1 < kBatchMaxBlockSize && normalized - 1 < kBatchMaxAlignment)
  {
    if (uintptr_t payload = PlaceInChunk(batch, size, normalized))
      return NoteBatchedBlock(CutAt(batch, payload, size), size, normalized);
  }
  return AllocateAny(size, alignment);
}

void* ZentuDefaultAllocator::AllocateAny(size_t size, size_t alignment)
{
  if (size == 0)
    return nullptr;
  alignment = NormalizeAlignment(alignment);
  if (alignment == 0 || !RawSizeFits(size, alignment))
    return nullptr;
  if (size <= kBatchMaxBlockSize && alignment <= kBatchMaxAlignment && t_Batch.owner == this)
  {
    if (void* ptr = CutFromChunk(size, alignment))
      return NoteBatchedBlock(ptr, size, alignment);
    // No chunk to be had: the C runtime may still serve the block alone.
  }
#if ENGINE_ASAN
  // Raw blocks aligned like the payload put it right behind the header and gap
  // and its end at the block's end.
  const size_t rawAlignment = alignment < 8 ? 8 : alignment;
  void* raw = PlatformAlignedMalloc(size + rawAlignment, rawAlignment);
#else
  void* raw = AllocateRaw(size + alignment + 7);
#endif
  if (raw == nullptr)
    return nullptr;
  uintptr_t address = reinterpret_cast<uintptr_t>(raw);
  void* ptr = static_cast<char*>(raw) + (alignment - 1 - ((address + 7) & (alignment - 1))) + 8;
  // Recorded before the header is written: the lock then has no pending store of
  // ours to wait for. Nobody but the caller can know the block before it returns.
  if (!Record(ptr, size, alignment))
  {
    // A block the table cannot hold could never be freed through its allocator.
    PlatformFree(raw);
    return nullptr;
  }
  WriteHeader(raw, size, alignment);
  return ptr;
}

bool ZentuDefaultAllocator::TryDeallocate(void* ptr)
{
  if (!CanStartBlock(ptr))
    return false;
  if (t_Batch.owner == this)
    FlushPending();
  // The header is read under the lock once the block is known to be ours; start
  // fetching it now (a prefetch never faults, whatever ptr is).
  __builtin_prefetch(static_cast<char*>(ptr) - 16);
  Shard& shard = ShardOf(ptr);
  Chunk* chunk = nullptr;
  bool chunkGone = false;
  {
    std::lock_guard<AllocatorLock> lock(shard.lock);
    if (!UnrecordLocked(shard, ptr, false))
    {
      // Not a block of its own: perhaps a live one in a chunk.
      chunk = FindChunk(shard, ptr);
      if (chunk == nullptr || !IsLiveIn(chunk, ptr))
        return false;
      FreeBatched(shard, chunk, ptr, chunkGone);
    }
  }
  if (chunk == nullptr)
    PlatformFree(RawOf(ptr));
  else if (chunkGone)
  {
    m_BatchChunks.fetch_sub(1, std::memory_order_relaxed);
    ReleaseRun(chunk->run);
  }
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
  if (t_Batch.owner == this)
    FlushPending();
  alignment = NormalizeAlignment(alignment);
  if (alignment == 0 || !RawSizeFits(size, alignment) || !Contains(ptr))
    return nullptr;

  size_t oldSize = GetBlockSize(ptr);
  size_t oldGap = GapOf(ptr);
  // Sanitizer builds keep each block exactly sized, so they always move it.
  // A block cut from a chunk cannot grow where it is either.
  if (AlignmentOf(ptr) != alignment || ENGINE_ASAN || IsBatched(ptr))
  {
    // The caller may have poisoned parts of its own block.
    UnpoisonForSanitizer(ptr, oldSize);
    // Another alignment moves the payload anyway: allocate, copy, free. The old
    // block stays recorded until the new one exists.
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
      return nullptr;
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return fresh;
  }

  // The table keeps its room: should the C runtime refuse, the old block goes back
  // in without needing memory that is not there.
  Shard& oldShard = ShardOf(ptr);
  if (!Unrecord(oldShard, ptr, true))
    return nullptr;   // freed meanwhile by another thread
  void* oldRaw = static_cast<char*>(ptr) - 8 - oldGap;
  void* newRaw = PlatformRealloc(oldRaw, size + alignment + 7);
  if (newRaw != nullptr && size + alignment + 7 >= kPlatformHugePageBytes)
    PlatformAdviseHugePages(newRaw, size + alignment + 7);
  if (newRaw == nullptr)
  {
    // The old block is untouched: record and count it again (the table kept its room).
    Record(ptr, oldSize, alignment);
    return nullptr;
  }
  uintptr_t address = reinterpret_cast<uintptr_t>(newRaw);
  size_t newGap = alignment - 1 - ((address + 7) & (alignment - 1));
  if (newGap != oldGap)
    std::memmove(static_cast<char*>(newRaw) + newGap + 8, static_cast<char*>(newRaw) + oldGap + 8, oldSize < size ? oldSize : size);
  void* result = WriteHeader(newRaw, size, alignment);
  // Should the table have no room for it, the block is handed out untracked (it
  // leaks when freed) rather than losing the data that now lives only there.
  Record(result, size, alignment);
  TrimTable(oldShard);
  return result;
}

bool ZentuDefaultAllocator::Contains(const void* ptr)
{
  if (!CanStartBlock(ptr))
    return false;
  Shard& shard = ShardOf(ptr);
  std::lock_guard<AllocatorLock> lock(shard.lock);
  if (shard.table.Contains(TableKey(ptr)))
    return true;
  const Chunk* chunk = FindChunk(shard, ptr);
  return chunk != nullptr && IsLiveIn(chunk, ptr);
}

size_t ZentuDefaultAllocator::GetBlockSize(const void* ptr) const
{
  return ReadHeader(ptr).sizeAndFlag >> 1;
}

void ZentuDefaultAllocator::FlushPending()
{
  BatchState& batch = t_Batch;
  if (batch.pendingCount == 0)
    return;
  m_BatchedCount.fetch_add(batch.pendingCount, std::memory_order_relaxed);
  m_BatchedOverhead.fetch_add(batch.pendingOverhead, std::memory_order_relaxed);
  ChangeUsed(batch.pendingUsed);
  batch.pendingCount = 0;
  batch.pendingOverhead = 0;
  batch.pendingUsed = 0;
}

namespace
{
// The calling thread's batched statistics not yet added, when it batches for allocator.
const BatchState* PendingOf(const ZentuDefaultAllocator* allocator)
{
  const BatchState& batch = t_Batch;
  return batch.owner == allocator ? &batch : nullptr;
}

// Another thread may free a batched block before its batch adds it: the sums can
// dip below zero for a moment.
template<class T> T NotBelowZero(int64_t value) { return value < 0 ? T(0) : T(value); }
}

uint64_t ZentuDefaultAllocator::GetUsedBytes() const
{
  int64_t used = m_Used.load(std::memory_order_relaxed);
  if (const BatchState* pending = PendingOf(this))
    used += pending->pendingUsed;
  return NotBelowZero<uint64_t>(used);
}

uint64_t ZentuDefaultAllocator::GetPeakUsedBytes() const
{
  // This thread's pending blocks only ever raise the sum since it was last added.
  uint64_t peak = m_Peak.load(std::memory_order_relaxed);
  uint64_t used = GetUsedBytes();
  return used > peak ? used : peak;
}

uint64_t ZentuDefaultAllocator::GetUsedAndOverheadBytes() const { return GetUsedBytes() + GetOverheadBytes(); }

uint64_t ZentuDefaultAllocator::GetOverheadBytes() const
{
  int64_t total = 0;
  for (const Shard& shard : m_Shards)
    total += int64_t(shard.overhead.load(std::memory_order_relaxed));
  total += m_BatchedOverhead.load(std::memory_order_relaxed);
  if (const BatchState* pending = PendingOf(this))
    total += pending->pendingOverhead;
  return NotBelowZero<uint64_t>(total);
}

int ZentuDefaultAllocator::GetLiveBlockCount() const
{
  int64_t total = 0;
  for (const Shard& shard : m_Shards)
    total += shard.count.load(std::memory_order_relaxed);
  total += m_BatchedCount.load(std::memory_order_relaxed);
  if (const BatchState* pending = PendingOf(this))
    total += pending->pendingCount;
  return NotBelowZero<int>(total);
}

size_t ZentuDefaultAllocator::GetTableBytes()
{
  size_t total = 0;
  for (Shard& shard : m_Shards)
  {
    std::lock_guard<AllocatorLock> lock(shard.lock);
    total += shard.table.GetTableBytes();
  }
  return total;
}

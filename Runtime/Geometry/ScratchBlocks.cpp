/*
 * Hands out aligned scratch memory from a small per-thread cache and falls back to the allocator
 * when no kept block is large enough. Take removes a block from the cache, and Give puts it back
 * or frees it. The cache is thread-local, so it needs no lock, and a block joins the cache of the
 * thread that gives it.
 */
#include "Runtime/Geometry/ScratchBlocks.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdint>

namespace
{
constexpr size_t kHeader = 64;  // the block's size, keeping the data aligned
constexpr size_t kGranule = size_t(64) << 10;

struct KeptBlocks
{
  void* blocks[ScratchBlocks::kKeptBlocks] = {};
  size_t bytes = 0;
  ~KeptBlocks()
  {
    for (void*& b : blocks)
    {
      if (b != nullptr)
        ENGINE_FREE(kMemGeometry, static_cast<char*>(b) - kHeader);
      b = nullptr;
    }
  }
};
thread_local KeptBlocks t_Kept;

// Valid only for pointers that Take returned; the size leaves out the header.
size_t& SizeOf(void* block) { return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kHeader); }
}

void* ScratchBlocks::Take(size_t bytes)
{
  KeptBlocks& kept = t_Kept;
  int best = -1;
  // Best fit: the smallest kept block that is large enough, so larger ones stay for larger
  // requests.
  for (int i = 0; i < kKeptBlocks; ++i)
    if (kept.blocks[i] != nullptr && SizeOf(kept.blocks[i]) >= bytes && (best < 0 || SizeOf(kept.blocks[i]) < SizeOf(kept.blocks[best])))
      best = i;
  if (best >= 0)
  {
    void* block = kept.blocks[best];
    kept.blocks[best] = nullptr;
    kept.bytes -= SizeOf(block);
    return block;
  }
  // Sizes rounded up, so that the next mesh of about the same size fits.
  const size_t size = (bytes + kGranule - 1) / kGranule * kGranule;
  char* raw = static_cast<char*>(ENGINE_MALLOC_ALIGNED(kMemGeometry, size + kHeader, 64));
  if (raw == nullptr)
    return nullptr;
  *reinterpret_cast<size_t*>(raw) = size;
  return raw + kHeader;
}

void ScratchBlocks::Give(void* block)
{
  if (block == nullptr)
    return;
  KeptBlocks& kept = t_Kept;
  const size_t size = SizeOf(block);
  // Make room by dropping smaller blocks, the smallest first.
  for (;;)
  {
    // With 2, 3 and 9 MiB kept, giving 6 MiB drops the 2 and then the 3, as 14 + 6 and 12 + 6
    // exceed 16; 9 + 6 fits.
    int empty = -1, smallest = -1;
    for (int i = 0; i < kKeptBlocks; ++i)
      if (kept.blocks[i] == nullptr)
        empty = i;
      else if (smallest < 0 || SizeOf(kept.blocks[i]) < SizeOf(kept.blocks[smallest]))
        smallest = i;
    if (empty >= 0 && kept.bytes + size <= kKeptBytes)
    {
      kept.blocks[empty] = block;
      kept.bytes += size;
      return;
    }
    // A block over the whole budget stops here before it can push out the others. Each further
    // round empties a slot, so the loop ends.
    if (smallest < 0 || SizeOf(kept.blocks[smallest]) >= size || size > kKeptBytes)
      break;
    kept.bytes -= SizeOf(kept.blocks[smallest]);
    ENGINE_FREE(kMemGeometry, static_cast<char*>(kept.blocks[smallest]) - kHeader);
    kept.blocks[smallest] = nullptr;
  }
  ENGINE_FREE(kMemGeometry, static_cast<char*>(block) - kHeader);
}

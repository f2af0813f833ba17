#pragma once
// The allocator interface behind the memory manager. Statistics are kept here and
// updated through RegisterNewBlock/RegisterReleasedBlock by the implementations.

#include <atomic>
#include <cstddef>
#include <cstdint>

class EngineAllocator
{
public:
  explicit EngineAllocator(const char* name);
  virtual ~EngineAllocator();

  virtual void* Allocate(size_t size, size_t alignment) = 0;
  virtual void* Reallocate(void* ptr, size_t size, size_t alignment) = 0;
  virtual void Deallocate(void* ptr) = 0;
  virtual bool Contains(const void* ptr) = 0;
  virtual bool VerifyIntegrity() { return true; }
  virtual uint64_t GetUsedBytes() const { return m_UsedBytes.load(std::memory_order_relaxed); }
  virtual uint64_t GetUsedAndOverheadBytes() const
  {
    return m_UsedBytes.load(std::memory_order_relaxed) + m_OverheadBytes.load(std::memory_order_relaxed);
  }
  virtual uint64_t GetReservedBytes() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
  virtual uint64_t GetPeakUsedBytes() const { return m_PeakUsedBytes.load(std::memory_order_relaxed); }
  virtual void GetFreeBlockHistogram(int* counts, int classCount) {}
  virtual void GetUsedBlockHistogram(int* counts, int classCount) {}
  virtual size_t GetBlockSize(const void* ptr) const = 0;
  virtual const void* GetBlockHeader(const void* ptr) const = 0;
  virtual const char* GetName() const { return m_Name; }

  // Frees ptr when this allocator owns it, in one step; false (and nothing done)
  // otherwise. Lets the manager free without a separate Contains round trip.
  virtual bool TryDeallocate(void* ptr);

  // Between these calls the calling thread's small blocks may share larger runs of
  // memory (see ZentuDefaultAllocator); each stays freeable on its own, from any
  // thread. BeginBatch answers whether it started one (EndBatch only then).
  virtual bool BeginBatch() { return false; }
  virtual void EndBatch() {}

  int GetAllocatorID() const { return m_AllocatorID; }
  virtual uint64_t GetOverheadBytes() const { return m_OverheadBytes.load(std::memory_order_relaxed); }
  virtual int GetLiveBlockCount() const { return m_LiveBlockCount.load(std::memory_order_relaxed); }

  // The ID the next allocator will take (the counter starts at 16).
  static int PeekNextAllocatorID();

protected:
  // Writers are serialised by the implementation (its lock or its single thread);
  // readers on other threads only need untorn values.
  void RegisterNewBlock(uint64_t size, uint64_t overhead)
  {
    uint64_t used = m_UsedBytes.load(std::memory_order_relaxed) + size;
    m_UsedBytes.store(used, std::memory_order_relaxed);
    m_OverheadBytes.store(m_OverheadBytes.load(std::memory_order_relaxed) + overhead, std::memory_order_relaxed);
    m_LiveBlockCount.store(m_LiveBlockCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
      m_PeakUsedBytes.store(used, std::memory_order_relaxed);
  }
  void RegisterReleasedBlock(uint64_t size, uint64_t overhead)
  {
    m_UsedBytes.store(m_UsedBytes.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
    m_OverheadBytes.store(m_OverheadBytes.load(std::memory_order_relaxed) - overhead, std::memory_order_relaxed);
    m_LiveBlockCount.store(m_LiveBlockCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
  }
  void AddOverhead(int64_t delta)
  {
    m_OverheadBytes.store(m_OverheadBytes.load(std::memory_order_relaxed) + (uint64_t)delta, std::memory_order_relaxed);
  }
  void SetReservedBytes(uint64_t bytes) { m_ReservedBytes.store(bytes, std::memory_order_relaxed); }

private:
  const char* m_Name;
  int m_AllocatorID;
  std::atomic<uint64_t> m_UsedBytes{0};
  std::atomic<uint64_t> m_ReservedBytes{0};
  std::atomic<uint64_t> m_OverheadBytes{0};
  std::atomic<uint64_t> m_PeakUsedBytes{0};
  std::atomic<int> m_LiveBlockCount{0};
};

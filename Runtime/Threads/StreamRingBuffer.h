#pragma once
// A stream of bytes from one producer to one consumer. Each side keeps a private
// position and publishes it when it commits, so the common case takes no lock; a side
// out of room or data sleeps on a semaphore until the other side commits. Both sides
// make the same sequence of requests (sizes, alignments), so both wrap at the same place.
//
// Modes: 0 reads memory given by the caller; 1 grows, used by one thread;
// 2 a fixed ring shared by one writer thread and one reader thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryLabels.h"

class Mutex;
class Semaphore;

class StreamRingBuffer
{
public:
  enum Mode { kModeReadOnly = 0, kModeGrowable = 1, kModeThreaded = 2 };
  enum { kDefaultGrowStep = 8192, kChunkMarker = 1234, kSemaphoreMaximum = 255 };

  StreamRingBuffer();
  ~StreamRingBuffer();
  StreamRingBuffer(const StreamRingBuffer&) = delete;
  StreamRingBuffer& operator=(const StreamRingBuffer&) = delete;

  // False (and nothing held) when the memory or the locks could not be had, or for a
  // shared ring of size 0.
  bool Create(int mode, uint32_t size);
  void CreateReadOnly(const void* data, uint32_t size);
  void ResetPositions();
  void Destroy();

  // Mode 1: bytes written; otherwise the buffer size.
  uint32_t GetUsedSize() const;
  uint32_t GetBufferSize() const { return m_Size; }
  int GetMode() const { return m_Mode; }
  const void* GetBufferData() const { return m_Data; }
  void SetGrowStep(uint32_t step) { m_GrowStep = step == 0 ? 1 : step; }

  // Places a write of size bytes and gives where they go; null when the request can
  // never fit (larger than the ring, growth failed, read-only buffer).
  // The common case (the request fits before the side's limit, alignment 1, 4 or 8)
  // is inline; the rest (wrapping, waiting, growing, failures) is out of line.
  void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
  {
    uint32_t end;
    const uint32_t start = FastPlace(m_WritePos, size, alignment, m_WriteLimit, end);
    if (start == kNoFastPlace)
      return GetWriteDataPointerSlow(size, alignment);
    m_WritePos = end;
    return m_Data + start;
  }
  const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
  {
    uint32_t end;
    const uint32_t start = FastPlace(m_ReadPos, size, alignment, m_ReadLimit, end);
    if (start == kNoFastPlace)
      return GetReadDataPointerSlow(size, alignment);
    m_ReadPos = end;
    return m_Data + start;
  }
  bool WriteStreamingData(const void* data, uint32_t size, uint32_t alignment)
  {
    void* target = GetWriteDataPointer(size, alignment);
    if (target == nullptr)
      return false;
    if (size != 0)
      std::memcpy(target, data, size);
    return true;
  }
  bool ReadStreamingData(void* destination, uint32_t size, uint32_t alignment)
  {
    const void* source = GetReadDataPointer(size, alignment);
    if (source == nullptr)
      return false;
    if (destination != nullptr && size != 0)
      std::memcpy(destination, source, size);
    return true;
  }

  template<class T> bool WriteValue(const T& value, uint32_t alignment = 4)
  {
    return WriteStreamingData(&value, sizeof(T), alignment);
  }
  template<class T> bool ReadValue(T& value, uint32_t alignment = 4)
  {
    return ReadStreamingData(&value, sizeof(T), alignment);
  }

  // Called when [start, end) passes the side's limit; may move the request to the
  // start of the ring. True once it fits; false when it never can.
  bool MakeWriteRoom(uint32_t& start, uint32_t& end);
  bool WaitForReadData(uint32_t& start, uint32_t& end);

  void CommitWrites();
  void CommitReads();

  // Moves a block that may be larger than the ring, chunk by chunk, each chunk
  // committed on its own. On a shared ring chunks are cut to what the ring can pass.
  bool WriteChunked(const void* data, size_t size, uint32_t alignment, uint32_t chunkSize);
  bool ReadChunked(void* destination, size_t size, uint32_t alignment, uint32_t chunkSize);
  // The same, for the size the writer stored: at most capacity bytes reach the
  // destination, the rest is consumed and dropped. stored gets the writer's size.
  bool ReadChunkedStored(void* destination, uint32_t capacity, uint32_t alignment, uint32_t chunkSize, uint32_t& stored);

  // True when size bytes at alignment can be read now, without waiting or wrapping.
  bool HasReadData(uint32_t size, uint32_t alignment) const
  {
    const uint64_t start = (uint64_t(m_ReadPos) + alignment - 1) / alignment * alignment;
    return start + size <= m_ReadLimit;
  }
  uint32_t GetWritePosition() const { return m_WritePos; }
  uint32_t GetReadPosition() const { return m_ReadPos; }
  // The stall times are summed over waits; a frame's statistics zero them.
  void ResetReadStallTime() { m_ReadStallTime = 0.0; }
  void ResetWriteStallTime() { m_WriteStallTime = 0.0; }

  double GetReadStallTime() const { return m_ReadStallTime; }
  double GetWriteStallTime() const { return m_WriteStallTime; }

private:
  enum : uint32_t { kNoFastPlace = 0xFFFFFFFFu };
  // Start and end of a request that fits below limit without help, else kNoFastPlace.
  static uint32_t FastPlace(uint32_t position, uint32_t size, uint32_t alignment, uint32_t limit, uint32_t& end)
  {
    if (alignment != 1 && alignment != 4 && alignment != 8)
      return kNoFastPlace;
    const uint64_t mask = uint64_t(alignment) - 1;
    const uint64_t start = (uint64_t(position) + mask) & ~mask;
    const uint64_t last = (start + size + mask) & ~mask;
    if (last > limit)
      return kNoFastPlace;
    end = uint32_t(last);
    return uint32_t(start);
  }
  void* GetWriteDataPointerSlow(uint32_t size, uint32_t alignment);
  const void* GetReadDataPointerSlow(uint32_t size, uint32_t alignment);
  uint32_t ComputeWriteLimit() const;
  uint32_t ComputeReadLimit() const;
  bool ChunkSizeFor(uint32_t alignment, uint32_t requested, uint32_t& chunk) const;
  void ReleaseSyncObjects();
  void ClearPositions();
  static void ConsumeMark(std::atomic<int>& mark, Semaphore* semaphore);

  int m_Mode;
  char* m_Data;
  uint32_t m_Size;
  uint32_t m_GrowStep;

  // Each side's own fields and what it publishes share a cache line, apart from the
  // other side's: a commit then moves one line, not the other side's private state.
  alignas(64) uint32_t m_ReadPos;
  uint32_t m_ReadLimit;
  uint32_t m_ReadLap;
  std::atomic<uint32_t> m_PublishedReadPos;
  std::atomic<uint32_t> m_PublishedReadLap;

  alignas(64) uint32_t m_WritePos;
  uint32_t m_WriteLimit;
  uint32_t m_WriteLap;
  std::atomic<uint32_t> m_PublishedWritePos;
  std::atomic<uint32_t> m_PublishedWriteLap;

  alignas(64)   Mutex* m_Lock;
  Semaphore* m_RoomSemaphore;
  Semaphore* m_DataSemaphore;
  std::atomic<int> m_WriterWaiting;
  std::atomic<int> m_ReaderWaiting;

  double m_ReadStallTime;
  double m_WriteStallTime;

  MemoryLabel m_Label;
};

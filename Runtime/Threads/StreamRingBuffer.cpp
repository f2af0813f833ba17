#include "Runtime/Threads/StreamRingBuffer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/LogAssert.h"
#include <chrono>
#include <cstring>

namespace
{
  inline uint64_t AlignUp(uint64_t value, uint32_t alignment)
  {
    return (value + alignment - 1) / alignment * alignment;
  }

  // A side that finds no room or data spins this long before it sleeps: a busy other
  // side commits again within microseconds, and a sleep and wake costs more.
  constexpr int kSpinsBeforeSleep = 1000;

  inline void CpuRelax()
  {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  // True when the published position or lap moved away from what was seen.
  inline bool SpinForChange(const std::atomic<uint32_t>& pos, const std::atomic<uint32_t>& lap, uint32_t seenPos, uint32_t seenLap)
  {
    // Polls are few and far apart, so the other side's next publication mostly finds
    // the line in its own cache instead of fighting this side for it: a poll every few
    // pauses took the line from a writer publishing after each command, which then
    // waited a round trip between cores each time (2-3x slower, more so the farther
    // apart the two threads ran).
    int pauses = 64;
    for (int spent = 0; spent < kSpinsBeforeSleep; spent += pauses)
    {
      if (pos.load(std::memory_order_relaxed) != seenPos || lap.load(std::memory_order_relaxed) != seenLap)
        return true;
      for (int i = 0; i < pauses; ++i)
        CpuRelax();
      if (pauses < 256)
        pauses *= 2;
    }
    return false;
  }

  inline double SecondsNow()
  {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }

  // Placement of one request: start and end rounded up to the alignment.
  inline bool PlaceRequest(uint32_t position, uint32_t size, uint32_t alignment, uint32_t& start, uint32_t& end)
  {
    uint64_t s = AlignUp(position, alignment);
    uint64_t e = AlignUp(s + size, alignment);
    if (e > UINT32_MAX)
      return false;
    start = static_cast<uint32_t>(s);
    end = static_cast<uint32_t>(e);
    return true;
  }
}

StreamRingBuffer::StreamRingBuffer()
  : m_Mode(kModeReadOnly)
  , m_Data(nullptr)
  , m_Size(0)
  , m_GrowStep(kDefaultGrowStep)
  , m_Lock(nullptr)
  , m_RoomSemaphore(nullptr)
  , m_DataSemaphore(nullptr)
  , m_WriterWaiting(0)
  , m_ReaderWaiting(0)
  , m_ReadStallTime(0.0)
  , m_WriteStallTime(0.0)
  , m_Label(kMemUtility)
{
  ClearPositions();
}

StreamRingBuffer::~StreamRingBuffer()
{
  Destroy();
}

void StreamRingBuffer::ClearPositions()
{
  m_ReadPos = m_ReadLimit = m_ReadLap = 0;
  m_PublishedReadPos.store(0, std::memory_order_relaxed);
  m_PublishedReadLap.store(0, std::memory_order_relaxed);
  m_WritePos = m_WriteLimit = m_WriteLap = 0;
  m_PublishedWritePos.store(0, std::memory_order_relaxed);
  m_PublishedWriteLap.store(0, std::memory_order_relaxed);
}

void StreamRingBuffer::ReleaseSyncObjects()
{
  ENGINE_DELETE(m_Lock, m_Label);
  ENGINE_DELETE(m_RoomSemaphore, m_Label);
  ENGINE_DELETE(m_DataSemaphore, m_Label);
  m_Lock = nullptr;
  m_RoomSemaphore = nullptr;
  m_DataSemaphore = nullptr;
}

bool StreamRingBuffer::Create(int mode, uint32_t size)
{
  Destroy();
  if (mode < kModeReadOnly || mode > kModeThreaded || (mode == kModeThreaded && size == 0))
  {
    ErrorString("StreamRingBuffer: invalid mode or size");
    return false;
  }
  m_Mode = mode;
  if (size > 0)
  {
    m_Data = static_cast<char*>(AllocateWithLabel(size, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Data == nullptr)
    {
      Destroy();
      return false;
    }
  }
  m_Size = size;
  if (mode == kModeThreaded)
  {
    m_Lock = ENGINE_NEW(Mutex, m_Label);
    m_RoomSemaphore = ENGINE_NEW(Semaphore, m_Label, 0, static_cast<int>(kSemaphoreMaximum));
    m_DataSemaphore = ENGINE_NEW(Semaphore, m_Label, 0, static_cast<int>(kSemaphoreMaximum));
    if (m_Lock == nullptr || m_RoomSemaphore == nullptr || m_DataSemaphore == nullptr)
    {
      Destroy();
      return false;
    }
  }
  ClearPositions();
  m_WriteLimit = m_Size;
  return true;
}

void StreamRingBuffer::CreateReadOnly(const void* data, uint32_t size)
{
  Destroy();
  m_Mode = kModeReadOnly;
  m_Data = static_cast<char*>(const_cast<void*>(data));
  m_Size = data != nullptr ? size : 0;
  ClearPositions();
  m_ReadLimit = m_Size;
}

void StreamRingBuffer::ResetPositions()
{
  ClearPositions();
  m_WriteLimit = m_Size;
  if (m_Mode == kModeReadOnly)
    m_ReadLimit = m_Size;
}

void StreamRingBuffer::Destroy()
{
  // The locks go even without data: a failed create must not keep them.
  if (m_Data == nullptr && m_Lock == nullptr && m_RoomSemaphore == nullptr && m_DataSemaphore == nullptr)
    return;
  if (m_Mode != kModeReadOnly && m_Data != nullptr)
    FreeWithLabel(m_Data, m_Label);
  m_Data = nullptr;
  ClearPositions();
  ReleaseSyncObjects();
  m_Mode = kModeReadOnly;
  m_Size = 0;
  m_GrowStep = kDefaultGrowStep;
  m_WriterWaiting.store(0, std::memory_order_relaxed);
  m_ReaderWaiting.store(0, std::memory_order_relaxed);
  m_ReadStallTime = 0.0;
  m_WriteStallTime = 0.0;
}

uint32_t StreamRingBuffer::GetUsedSize() const
{
  return m_Mode == kModeGrowable ? m_WritePos : m_Size;
}

uint32_t StreamRingBuffer::ComputeWriteLimit() const
{
  uint32_t readLap = m_PublishedReadLap.load(std::memory_order_seq_cst);
  uint32_t readPos = m_PublishedReadPos.load(std::memory_order_seq_cst);
  if (m_WriteLap == readLap)
    return m_Size;
  if (m_WriteLap == readLap + 1)
    return readPos;
  return 0;
}

uint32_t StreamRingBuffer::ComputeReadLimit() const
{
  uint32_t writeLap = m_PublishedWriteLap.load(std::memory_order_seq_cst);
  uint32_t writePos = m_PublishedWritePos.load(std::memory_order_seq_cst);
  if (m_ReadLap == writeLap)
    return writePos;
  if (writeLap == m_ReadLap + 1)
    return m_Size;
  return 0;
}

void StreamRingBuffer::ConsumeMark(std::atomic<int>& mark, Semaphore* semaphore)
{
  // Seen by the side that set it: it set the mark before looking at our position.
  if (mark.load(std::memory_order_seq_cst) <= 0)
    return;
  if (mark.fetch_sub(1, std::memory_order_seq_cst) == 1)
    semaphore->Signal(1);
  else
    mark.fetch_add(1, std::memory_order_seq_cst);
}

bool StreamRingBuffer::MakeWriteRoom(uint32_t& start, uint32_t& end)
{
  if (m_Mode == kModeReadOnly || (m_Mode == kModeThreaded && m_Lock == nullptr))
  {
    ErrorString("StreamRingBuffer: write into a read-only buffer");
    return false;
  }
  if (m_Mode == kModeGrowable)
  {
    uint64_t step = end - start > m_GrowStep ? end - start : m_GrowStep;
    uint64_t newSize = static_cast<uint64_t>(m_Size) + step;
    if (newSize < end)
      newSize = end;
    if (newSize > UINT32_MAX)
    {
      ErrorString("StreamRingBuffer: growable buffer would pass 4 GB");
      return false;
    }
    void* grown = m_Data == nullptr
      ? AllocateWithLabel(static_cast<size_t>(newSize), 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__)
      : ReallocateWithLabel(m_Data, static_cast<size_t>(newSize), 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    if (grown == nullptr)
      return false;   // the old bytes and limits stay as they were
    m_Data = static_cast<char*>(grown);
    m_Size = static_cast<uint32_t>(newSize);
    m_WriteLimit = m_Size;
    return true;
  }

  // A request larger than the ring would wait forever.
  if (end - start > m_Size)
  {
    ErrorString("StreamRingBuffer: write request larger than the ring");
    return false;
  }
  // Without a wrap the published positions alone may show the room: the lap is read
  // before the position and changes after it, so a torn pair only shows less room.
  if (end <= m_Size)
  {
    m_WriteLimit = ComputeWriteLimit();
    if (m_WriteLimit >= end)
      return true;
  }
  m_Lock->Lock();
  if (end > m_Size)
  {
    end -= start;
    start = 0;
    m_WritePos = 0;
    ++m_WriteLap;
  }
  bool spun = false;
  for (;;)
  {
    uint32_t seenLap = m_PublishedReadLap.load(std::memory_order_seq_cst);
    uint32_t seenPos = m_PublishedReadPos.load(std::memory_order_seq_cst);
    m_WriteLimit = ComputeWriteLimit();
    if (m_WriteLimit >= end)
    {
      m_Lock->Unlock();
      return true;
    }
    if (!spun)
    {
      spun = true;
      m_Lock->Unlock();
      SpinForChange(m_PublishedReadPos, m_PublishedReadLap, seenPos, seenLap);
      m_Lock->Lock();
      continue;
    }
    m_WriterWaiting.fetch_add(1, std::memory_order_seq_cst);
    m_Lock->Unlock();
    if (m_PublishedReadPos.load(std::memory_order_seq_cst) != seenPos || m_PublishedReadLap.load(std::memory_order_seq_cst) != seenLap)
      ConsumeMark(m_WriterWaiting, m_RoomSemaphore);
    ConsumeMark(m_ReaderWaiting, m_DataSemaphore);
    double waitStart = SecondsNow();
    m_RoomSemaphore->WaitForSignal();
    m_WriteStallTime += SecondsNow() - waitStart;
    m_Lock->Lock();
  }
}

bool StreamRingBuffer::WaitForReadData(uint32_t& start, uint32_t& end)
{
  if (m_Mode != kModeThreaded)
  {
    // One thread: what was written is all there is.
    uint32_t limit = m_Mode == kModeGrowable ? m_WritePos : m_Size;
    if (end <= limit)
    {
      m_ReadLimit = limit;
      return true;
    }
    ErrorString("StreamRingBuffer: read past the end of the data");
    return false;
  }

  if (end - start > m_Size)
  {
    ErrorString("StreamRingBuffer: read request larger than the ring");
    return false;
  }
  if (end <= m_Size)
  {
    m_ReadLimit = ComputeReadLimit();
    if (m_ReadLimit >= end)
      return true;
  }
  m_Lock->Lock();
  if (end > m_Size)
  {
    end -= start;
    start = 0;
    m_ReadPos = 0;
    ++m_ReadLap;
  }
  bool spun = false;
  for (;;)
  {
    uint32_t seenLap = m_PublishedWriteLap.load(std::memory_order_seq_cst);
    uint32_t seenPos = m_PublishedWritePos.load(std::memory_order_seq_cst);
    m_ReadLimit = ComputeReadLimit();
    if (m_ReadLimit >= end)
    {
      m_Lock->Unlock();
      return true;
    }
    if (!spun)
    {
      spun = true;
      m_Lock->Unlock();
      SpinForChange(m_PublishedWritePos, m_PublishedWriteLap, seenPos, seenLap);
      m_Lock->Lock();
      continue;
    }
    m_ReaderWaiting.fetch_add(1, std::memory_order_seq_cst);
    m_Lock->Unlock();
    if (m_PublishedWritePos.load(std::memory_order_seq_cst) != seenPos || m_PublishedWriteLap.load(std::memory_order_seq_cst) != seenLap)
      ConsumeMark(m_ReaderWaiting, m_DataSemaphore);
    ConsumeMark(m_WriterWaiting, m_RoomSemaphore);
    double waitStart = SecondsNow();
    m_DataSemaphore->WaitForSignal();
    m_ReadStallTime += SecondsNow() - waitStart;
    m_Lock->Lock();
  }
}

void* StreamRingBuffer::GetWriteDataPointerSlow(uint32_t size, uint32_t alignment)
{
  if (alignment == 0)
    alignment = 1;
  uint32_t start, end;
  if (!PlaceRequest(m_WritePos, size, alignment, start, end))
    return nullptr;
  if (end > m_WriteLimit && !MakeWriteRoom(start, end))
    return nullptr;
  m_WritePos = end;
  return m_Data + start;
}

const void* StreamRingBuffer::GetReadDataPointerSlow(uint32_t size, uint32_t alignment)
{
  if (alignment == 0)
    alignment = 1;
  uint32_t start, end;
  if (!PlaceRequest(m_ReadPos, size, alignment, start, end))
    return nullptr;
  if (end > m_ReadLimit && !WaitForReadData(start, end))
    return nullptr;
  m_ReadPos = end;
  return m_Data + start;
}

void StreamRingBuffer::CommitWrites()
{
  if (m_Mode != kModeThreaded)
  {
    m_PublishedWritePos.store(m_WritePos, std::memory_order_relaxed);
    m_PublishedWriteLap.store(m_WriteLap, std::memory_order_relaxed);
    return;
  }
  // The seq_cst store publishes the bytes before it, and the seq_cst load of the other
  // side's waiting mark after it cannot pass it: a side that marked itself waiting
  // either is seen here or sees this position when it looks again.
  if (m_WriteLap == m_PublishedWriteLap.load(std::memory_order_relaxed))
  {
    m_PublishedWritePos.store(m_WritePos, std::memory_order_seq_cst);
  }
  else
  {
    // Position and lap change together under the lock.
    Mutex::AutoLock lock(*m_Lock);
    m_PublishedWritePos.store(m_WritePos, std::memory_order_seq_cst);
    m_PublishedWriteLap.store(m_WriteLap, std::memory_order_seq_cst);
  }
  ConsumeMark(m_ReaderWaiting, m_DataSemaphore);
}

void StreamRingBuffer::CommitReads()
{
  if (m_Mode != kModeThreaded)
  {
    m_PublishedReadPos.store(m_ReadPos, std::memory_order_relaxed);
    m_PublishedReadLap.store(m_ReadLap, std::memory_order_relaxed);
    return;
  }
  // The seq_cst store publishes the bytes before it, and the seq_cst load of the other
  // side's waiting mark after it cannot pass it: a side that marked itself waiting
  // either is seen here or sees this position when it looks again.
  if (m_ReadLap == m_PublishedReadLap.load(std::memory_order_relaxed))
  {
    m_PublishedReadPos.store(m_ReadPos, std::memory_order_seq_cst);
  }
  else
  {
    Mutex::AutoLock lock(*m_Lock);
    m_PublishedReadPos.store(m_ReadPos, std::memory_order_seq_cst);
    m_PublishedReadLap.store(m_ReadLap, std::memory_order_seq_cst);
  }
  ConsumeMark(m_WriterWaiting, m_RoomSemaphore);
}

bool StreamRingBuffer::ChunkSizeFor(uint32_t alignment, uint32_t requested, uint32_t& chunk) const
{
  chunk = requested;
  if (m_Mode != kModeThreaded)
    return chunk != 0;
  // A chunk plus its marker must fit beside the uncommitted bytes before it, even
  // when it wraps: half the ring less the padding keeps both sides moving.
  uint64_t overhead = static_cast<uint64_t>(alignment) + 16;
  if (m_Size <= overhead)
    return false;
  uint64_t largest = (m_Size - overhead) / 2 / alignment * alignment;
  if (largest == 0)
    return false;
  if (chunk == 0 || chunk > largest)
    chunk = static_cast<uint32_t>(largest);
  return true;
}

bool StreamRingBuffer::WriteChunked(const void* data, size_t size, uint32_t alignment, uint32_t chunkSize)
{
  if (alignment == 0)
    alignment = 1;
  uint32_t chunk;
  if (size > UINT32_MAX || !ChunkSizeFor(alignment, chunkSize, chunk))
  {
    ErrorString("StreamRingBuffer: chunked write cannot pass through this buffer");
    return false;
  }
  if (!WriteValue(static_cast<uint32_t>(size)))
    return false;
  if (size == 0)
  {
    // Publish the size word so that the reader's matching read does not wait.
    CommitWrites();
    return true;
  }
  const char* source = static_cast<const char*>(data);
  size_t left = size;
  while (left != 0)
  {
    uint32_t n = left < chunk ? static_cast<uint32_t>(left) : chunk;
    if (!WriteStreamingData(source, n, alignment))
      return false;
    if (!WriteValue(static_cast<uint32_t>(kChunkMarker)))
      return false;
    CommitWrites();
    source += n;
    left -= n;
  }
  return true;
}

bool StreamRingBuffer::ReadChunked(void* destination, size_t size, uint32_t alignment, uint32_t chunkSize)
{
  if (alignment == 0)
    alignment = 1;
  uint32_t chunk;
  if (size > UINT32_MAX || !ChunkSizeFor(alignment, chunkSize, chunk))
  {
    ErrorString("StreamRingBuffer: chunked read cannot pass through this buffer");
    return false;
  }
  if (!ReadStreamingData(nullptr, 4, 4))
    return false;
  if (size == 0)
  {
    CommitReads();
    return true;
  }
  char* target = static_cast<char*>(destination);
  size_t left = size;
  while (left != 0)
  {
    uint32_t n = left < chunk ? static_cast<uint32_t>(left) : chunk;
    if (!ReadStreamingData(target, n, alignment))
      return false;
    if (!ReadStreamingData(nullptr, 4, 4))
      return false;
    CommitReads();
    if (target != nullptr)
      target += n;
    left -= n;
  }
  return true;
}

bool StreamRingBuffer::ReadChunkedStored(void* destination, uint32_t capacity, uint32_t alignment, uint32_t chunkSize, uint32_t& stored)
{
  stored = 0;
  if (alignment == 0)
    alignment = 1;
  uint32_t chunk;
  if (!ChunkSizeFor(alignment, chunkSize, chunk))
  {
    ErrorString("StreamRingBuffer: chunked read cannot pass through this buffer");
    return false;
  }
  uint32_t size = 0;
  if (!ReadValue(size))
    return false;
  stored = size;
  if (size == 0)
  {
    CommitReads();
    return true;
  }
  char* target = static_cast<char*>(destination);
  uint32_t room = destination != nullptr ? capacity : 0;
  uint32_t left = size;
  while (left != 0)
  {
    const uint32_t n = left < chunk ? left : chunk;
    const void* piece = GetReadDataPointer(n, alignment);
    if (piece == nullptr || !ReadStreamingData(nullptr, 4, 4))
      return false;
    const uint32_t copy = n < room ? n : room;
    if (copy != 0)
    {
      std::memcpy(target, piece, copy);
      target += copy;
      room -= copy;
    }
    CommitReads();
    left -= n;
  }
  return true;
}

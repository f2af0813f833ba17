/*
 * Runs a web stream from received bytes to mountable member files, with one decompression thread
 * per stream. The producer queues chunks through FeedData or hands over one buffer through
 * FeedWholeStream; the thread parses the header from the first piece, creates the matching file
 * stream and feeds it the rest. The main thread follows through UpdateProgress and mounts the
 * files when the thread is done. Atomics publish each stage, and one global lock guards the stream
 * list and reference counts. All data must be marked as received before waiting for completion, or
 * the thread keeps running.
 */
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/WebStream/CompressedFileStreamCache.h"
#include "Runtime/WebStream/UncompressedFileStreamCache.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Bounds on the event waits; a wake-up normally comes first.
  const double kWaitSeconds = 0.05;
  // Idle buffers kept for all streams together: when six come back to an empty pool, four stay and
  // two are freed.
  const size_t kMaxPooledChunks = 4;

  typedef std::vector<ZentuWebStream*, STLAllocator<ZentuWebStream*, kMemFile> > StreamList;
  struct ActiveStreams
  {
    Mutex lock;   // also guards every stream's reference count and file stream creation
    StreamList streams;
  };
  ActiveStreams& GetActiveStreams()
  {
    static ActiveStreams* streams = new ActiveStreams();   // lives to process exit
    return *streams;
  }

  struct ChunkPool
  {
    Mutex lock;
    std::vector<UInt8*, STLAllocator<UInt8*, kMemFile> > free;
  };
  ChunkPool& GetChunkPool()
  {
    static ChunkPool* pool = new ChunkPool();   // lives to process exit
    return *pool;
  }
}

ZentuWebStream::ZentuWebStream(const char* cacheUrl, int cacheVersion)
  : m_ChunksInFlight(0)
  , m_CacheUrl(cacheUrl != nullptr ? cacheUrl : "")
  , m_CacheVersion(cacheVersion)
  , m_LevelsComplete(0)
  , m_RefCount(0)
  , m_BytesReceived(0)
  , m_Ready(false)
  , m_HeaderParsed(false)
  , m_StopRequested(false)
  , m_AllDataReceived(false)
  , m_DecompressionFinished(false)
  , m_Failed(false)
  , m_InActiveList(true)
  , m_FileStream(nullptr)
{
  {
    // Listed with a reference count of 0: the creator has to call AddRef before a Release can
    // balance it.
    ActiveStreams& active = GetActiveStreams();
    Mutex::AutoLock lock(active.lock);
    active.streams.push_back(this);
  }
  m_Thread.SetName("ZentuWebStream");
  if (!m_Thread.Start(&ZentuWebStream::DecompressionThread, this))
  {
    // No thread will ever set the finished flag, so it is set here after the failure is recorded.
    Fail("Could not start the web stream decompression thread.");
    m_DecompressionFinished.store(true, std::memory_order_release);
  }
}

ZentuWebStream::~ZentuWebStream()
{
  // The flag is set before the signals, so a thread woken by them sees it. Nothing else may be
  // torn down until the join. The list is not touched here: Release unlinks the stream before
  // deleting it.
  m_StopRequested.store(true, std::memory_order_release);
  m_ChunkQueued.Set();
  m_ChunkReleased.Set();
  if (m_Thread.HasHandle())
    m_Thread.JoinAndClose(true);
  delete m_FileStream.load(std::memory_order_relaxed);
  // After the file stream: its blocks may point into these bytes.
  ReleaseSourceBytes();
  for (WebStreamChunk& chunk : m_Chunks)
    ReleaseChunk(chunk.data);
  m_Chunks.clear();
}

void ZentuWebStream::AddRef()
{
  Mutex::AutoLock lock(GetActiveStreams().lock);
  ++m_RefCount;
}

void ZentuWebStream::Release()
{
  bool last;
  {
    ActiveStreams& active = GetActiveStreams();
    Mutex::AutoLock lock(active.lock);
    // Counting down and unlinking happen under one lock, so UpdateAllWebStreams cannot pick up a
    // stream that is about to be deleted.
    last = --m_RefCount <= 0;
    if (last)
      Unlink();
  }
  // Joined outside the list lock: the thread may be waiting for it.
  if (last)
    delete this;
}

void ZentuWebStream::Unlink()
{
  // The caller holds the list lock.
  if (!m_InActiveList)
    return;
  StreamList& streams = GetActiveStreams().streams;
  streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
  m_InActiveList = false;
}

EngineString ZentuWebStream::GetError()
{
  Mutex::AutoLock lock(m_ErrorLock);
  return m_Error;
}

void ZentuWebStream::Fail(const EngineString& error)
{
  {
    // The first error is kept, since later ones tend to follow from it. The text is in place
    // before m_Failed is published.
    Mutex::AutoLock lock(m_ErrorLock);
    if (m_Error.empty())
      m_Error = error;
  }
  m_Failed.store(true, std::memory_order_release);
  m_ChunkReleased.Set();   // a producer waiting for room gives up
}

// ---------------------------------------------------------------- producer

UInt8* ZentuWebStream::AcquireChunk()
{
  // The place is claimed first and given back if it was one too many, so two callers cannot both
  // take the last one. This blocks the producer until the decoder catches up, the stream fails or
  // it is stopped.
  while (m_ChunksInFlight.fetch_add(1, std::memory_order_acq_rel) + 1 > kMaxChunksInFlight)
  {
    m_ChunksInFlight.fetch_sub(1, std::memory_order_acq_rel);
    if (IsFailed() || m_StopRequested.load(std::memory_order_acquire))
      return nullptr;
    m_ChunkReleased.WaitForSignal(kWaitSeconds);
  }
  ChunkPool& pool = GetChunkPool();
  {
    Mutex::AutoLock lock(pool.lock);
    if (!pool.free.empty())
    {
      UInt8* buffer = pool.free.back();
      pool.free.pop_back();
      return buffer;
    }
  }
  UInt8* buffer = static_cast<UInt8*>(AllocateWithLabel(kChunkSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
  if (buffer == nullptr)
  {
    // No buffer will come back through ReleaseChunk for this place, so it is returned here.
    m_ChunksInFlight.fetch_sub(1, std::memory_order_acq_rel);
    Fail("Could not allocate a web stream chunk.");
  }
  return buffer;
}

void ZentuWebStream::ReleaseChunk(UInt8* buffer)
{
  // The count belongs to this stream, while the pool is shared. The signal at the end comes after
  // the buffer is in the pool, so a woken producer can reuse it.
  m_ChunksInFlight.fetch_sub(1, std::memory_order_acq_rel);
  ChunkPool& pool = GetChunkPool();
  bool pooled = false;
  {
    Mutex::AutoLock lock(pool.lock);
    if (pool.free.size() < kMaxPooledChunks)
    {
      pool.free.push_back(buffer);
      pooled = true;
    }
  }
  if (!pooled)
    FreeWithLabel(buffer, kMemFile);
  m_ChunkReleased.Set();
}

void ZentuWebStream::FeedData(const UInt8* bytes, size_t count, bool finished)
{
  while (count > 0)
  {
    WebStreamChunk chunk = {0, nullptr};
    {
      // A part-filled last chunk is taken off the queue while it is topped up: the copy then needs
      // no lock, and the thread cannot meet a half-written chunk. This relies on a single feeding
      // thread, since two would put their bytes in mixed order.
      Mutex::AutoLock lock(m_ChunkLock);
      if (!m_Chunks.empty() && m_Chunks.back().used < kChunkSize)
      {
        chunk = m_Chunks.back();
        m_Chunks.pop_back();
      }
    }
    if (chunk.data == nullptr)
    {
      chunk.data = AcquireChunk();
      chunk.used = 0;
      if (chunk.data == nullptr)
        break;   // failed or stopping: the rest is dropped
    }
    size_t piece = std::min(count, size_t(kChunkSize) - chunk.used);
    std::memcpy(chunk.data + chunk.used, bytes, piece);
    chunk.used += piece;
    bytes += piece;
    count -= piece;
    {
      Mutex::AutoLock lock(m_ChunkLock);
      m_Chunks.push_back(chunk);
    }
    // A part-filled chunk wakes nobody, because the thread leaves it queued until it is full or
    // all data has been received.
    if (chunk.used == kChunkSize)
      m_ChunkQueued.Set();
  }
  if (finished)
  {
    // Set after the last chunk is queued, so a thread that reads true finds the complete data in
    // the queue.
    m_AllDataReceived.store(true, std::memory_order_release);
    m_ChunkQueued.Set();
  }
}

void ZentuWebStream::FeedWholeStream(const UInt8* bytes, size_t count, ReleaseSource* release, void* owner)
{
  {
    // The bytes are not copied and must stay valid until release is called with owner. The fields
    // are set before the flag that makes the thread look at them.
    Mutex::AutoLock lock(m_ChunkLock);
    m_Source = bytes;
    m_SourceSize = bytes != nullptr ? count : 0;
    m_SourceRelease = release;
    m_SourceOwner = owner;
  }
  m_AllDataReceived.store(true, std::memory_order_release);
  m_ChunkQueued.Set();
}

void ZentuWebStream::ReleaseSourceBytes()
{
  ReleaseSource* release;
  void* owner;
  {
    // The callback is taken out and cleared under the lock, so it runs once although both the
    // thread and the destructor may come here.
    Mutex::AutoLock lock(m_ChunkLock);
    release = m_SourceRelease;
    owner = m_SourceOwner;
    m_SourceRelease = nullptr;
    m_SourceOwner = nullptr;
    m_Source = nullptr;
    m_SourceSize = 0;
  }
  // Outside the lock: the owner's release is the owner's business.
  if (release != nullptr)
    release(owner);
}

// ---------------------------------------------------------------- decompression thread

void* ZentuWebStream::DecompressionThread(void* self)
{
  ZentuWebStream* stream = static_cast<ZentuWebStream*>(self);
  stream->Decompress();
  // Decoded or given up: only blocks that point into the bytes still need them.
  if (!stream->m_SourceAdopted)
    stream->ReleaseSourceBytes();
  // Set last: whoever sees it finds the final error state and sizes.
  stream->m_DecompressionFinished.store(true, std::memory_order_release);
  return nullptr;
}

bool ZentuWebStream::ProcessChunk(WebStreamChunk& chunk)
{
  const UInt8* data = chunk.data;
  size_t count = chunk.used;
  if (!IsHeaderParsed())
  {
    // "Needs more data" is a failure here too, so the whole header must lie in the first piece.
    // This is why a part-filled first chunk is not processed early.
    if (ParseWebStreamHeader(m_Header, chunk.data, chunk.data + chunk.used) != kWebStreamHeaderComplete)
    {
      Fail("Invalid Zentu Web File (Can't parse header).");
      return false;
    }
    // Nothing needed to start: the start progress names no level. Said once here,
    // not on every progress query.
    if (m_Header.levelsBeforeStart == 0)
      ErrorString("GetProgressForLevel level index is out of range");
    // Published after m_Header is filled, since the main thread reads the levels once this is
    // true.
    m_HeaderParsed.store(true, std::memory_order_release);
    // The parser accepted the header only with headerSize bytes present, so count cannot go below
    // zero.
    data += m_Header.headerSize;
    count -= m_Header.headerSize;
  }
  if (GetFileStream() == nullptr)
  {
    WebStreamFile* file;
    // A total of 1000 with a header of 60 leaves 940. A total not above the header size, such as
    // the 0 of format version 1, gives 0 instead of wrapping to a huge number. Compressed kinds
    // take their size from the LZMA header instead.
    UInt64 expected = m_Header.completeFileSize > m_Header.headerSize ? m_Header.completeFileSize - m_Header.headerSize : 0;
    const bool toCache = !m_CacheUrl.empty();
    if (m_Header.compressed)
      file = toCache ? static_cast<WebStreamFile*>(new CompressedFileStreamCache(m_CacheUrl.c_str(), m_CacheVersion)) : new CompressedFileStreamMemory();
    else if (toCache)
    {
      UncompressedFileStreamCache* stored = new UncompressedFileStreamCache(m_CacheUrl.c_str(), m_CacheVersion);
      stored->SetExpectedSize(expected);
      file = stored;
    }
    else
    {
      UncompressedFileStreamMemory* stored = new UncompressedFileStreamMemory();
      stored->SetExpectedSize(expected);
      // Read in place: the data part of the bytes becomes the blocks, not a copy of it.
      if (m_SourceTaken && data >= m_Source && data <= m_Source + m_SourceSize)
      {
        stored->AdoptData(data, size_t(m_Source + m_SourceSize - data));
        m_SourceAdopted = true;
      }
      file = stored;
    }
    // The object is fully set up before the pointer is published; the main thread may use it right
    // after this store.
    Mutex::AutoLock lock(GetActiveStreams().lock);
    m_FileStream.store(file, std::memory_order_release);
  }
  WebStreamFile* file = GetFileStream();
  if (count > 0)
  {
    file->FeedData(data, count);
    if (file->HasError())
    {
      Fail(file->GetError());
      return false;
    }
  }
  // Counts data bytes without the header, as they arrived and before decompression.
  m_BytesReceived.fetch_add(count, std::memory_order_acq_rel);
  return true;
}

bool ZentuWebStream::ProcessSource()
{
  // The same pieces FeedData would have queued: the header is parsed from the first.
  for (size_t at = 0; at < m_SourceSize; at += kChunkSize)
  {
    // These pieces lie in the caller's buffer, not in pool memory, so they must not go to
    // ReleaseChunk. The const is cast away for the struct's type; ProcessChunk only reads.
    WebStreamChunk piece = {std::min(m_SourceSize - at, size_t(kChunkSize)), const_cast<UInt8*>(m_Source + at)};
    if (!ProcessChunk(piece) || m_StopRequested.load(std::memory_order_acquire))
      return false;
  }
  return true;
}

void ZentuWebStream::Decompress()
{
  while (!m_StopRequested.load(std::memory_order_acquire))
  {
    // Read before the queue is emptied. Read afterwards, it could turn true just after a last
    // chunk was queued, and the loop would end with that chunk unprocessed.
    bool allReceived = m_AllDataReceived.load(std::memory_order_acquire);
    if (allReceived && !m_SourceTaken)
    {
      bool fedInPlace;
      {
        Mutex::AutoLock lock(m_ChunkLock);
        fedInPlace = m_Source != nullptr;
      }
      if (fedInPlace)
      {
        // Fields set before all data was said to have arrived; only this thread and the
        // destructor (after joining it) touch them from here on.
        m_SourceTaken = true;
        if (!ProcessSource())
          return;
      }
    }
    for (;;)
    {
      WebStreamChunk chunk = {0, nullptr};
      {
        Mutex::AutoLock lock(m_ChunkLock);
        // Full chunks may go at any time, since FeedData no longer adds to them; a part-filled one
        // goes only when nothing more can come.
        if (!m_Chunks.empty() && (m_Chunks.front().used == kChunkSize || allReceived))
        {
          chunk = m_Chunks.front();
          m_Chunks.pop_front();
        }
      }
      if (chunk.data == nullptr)
        break;
      bool ok = ProcessChunk(chunk);
      // Given back before the result is looked at, so a failed chunk also returns its buffer and
      // its place.
      ReleaseChunk(chunk.data);
      if (!ok)
        return;
      if (m_StopRequested.load(std::memory_order_acquire))
        return;
    }
    if (allReceived)
      break;
    m_ChunkQueued.WaitForSignal(kWaitSeconds);
  }
  if (m_StopRequested.load(std::memory_order_acquire))
    return;

  WebStreamFile* file = GetFileStream();
  // Too few or too many bytes both fail this test, and Finish runs only on a complete length.
  if (file != nullptr && file->GetProcessedSize() == file->GetExpectedSize())
  {
    file->Finish();
    if (file->HasError())
      Fail(file->GetError());
  }
  else if (!IsFailed())
    Fail(IsHeaderParsed() || file != nullptr ? "Bad file length." : "Invalid Zentu Web File (Can't parse header).");
}

// ---------------------------------------------------------------- main thread

void ZentuWebStream::UpdateProgress()
{
  WebStreamFile* file = GetFileStream();
  if (IsFailed() || file == nullptr)
    return;
  int levelCount = int(m_Header.levels.size());
  if (m_LevelsComplete == levelCount)
    return;
  UInt64 processed = file->GetProcessedSize();
  int complete = m_LevelsComplete;
  // Counts levels from the front. With ends of 1000, 5000 and 9000 and 6000 bytes processed, two
  // are complete.
  while (complete < levelCount && processed >= m_Header.levels[size_t(complete)].uncompressedEnd)
    ++complete;
  // Nothing new: the directory is not parsed again on every update.
  if (complete == m_LevelsComplete)
    return;
  int kind = file->GetKind();
  if (kind == WebStreamFile::kCompressedCache || kind == WebStreamFile::kUncompressedCache)
  {
    // The folder is in the cache only once the decompression thread has finished,
    // and a failure is recorded before that.
    if (!IsDecompressionFinished() || IsFailed())
      return;
  }
  else if (!file->ReadDirectoryFromBlocks(true))
    return;
  // Raised only after the directory could be read, so a level is not reported before its files can
  // be listed.
  m_LevelsComplete = complete;
  m_Ready.store(UInt32(m_LevelsComplete) >= m_Header.levelsBeforeStart, std::memory_order_release);
  if (m_LevelsComplete == levelCount)
  {
    // UpdateAllWebStreams already holds this lock when it calls here, so the code depends on Mutex
    // letting the same thread lock it twice.
    Mutex::AutoLock lock(GetActiveStreams().lock);
    Unlink();
  }
}

void ZentuWebStream::WaitForCompletion()
{
  // After the join the processed size is final, so a single update settles the levels.
  WaitForDecompression();
  UpdateProgress();
}

void ZentuWebStream::WaitForDecompression()
{
  if (m_Thread.HasHandle())
    m_Thread.JoinAndClose(true);
}

float ZentuWebStream::GetProgressForLevel(int index)
{
  int levelCount = IsHeaderParsed() ? int(m_Header.levels.size()) : 0;
  if (index < 0 || index >= levelCount)
  {
    ErrorString("GetProgressForLevel level index is out of range");
    return 0.0f;
  }
  // Complete means decompressed and listed. A 1.0 from the division below says only that the
  // level's bytes have arrived.
  if (index < m_LevelsComplete)
    return 1.0f;
  UInt32 needed = m_Header.levels[size_t(index)].compressedEnd;
  if (needed == 0)
    return 1.0f;
  // With 500 of 2000 bytes received this is 0.25. Data of later levels would take it above 1,
  // hence the clamp.
  float progress = float(m_BytesReceived.load(std::memory_order_acquire)) / float(needed);
  return std::clamp(progress, 0.0f, 1.0f);
}

float ZentuWebStream::GetStartProgress()
{
  // With 0 levels needed the index below would be -1 and print an error on every query.
  if (!IsHeaderParsed() || m_Header.levelsBeforeStart == 0)
    return 0.0f;
  return GetProgressForLevel(int(m_Header.levelsBeforeStart) - 1);
}

bool ZentuWebStream::MountFilesForPersistentManager()
{
  WebStreamFile* file = GetFileStream();
  PersistentManager* persistent = GetPersistentManagerInstance();
  // Waiting for the thread to finish means the blocks no longer change while they are mounted.
  if (file == nullptr || persistent == nullptr || IsFailed() || !IsDecompressionFinished())
    return false;
  if (file->GetKind() != WebStreamFile::kCompressedMemory && file->GetKind() != WebStreamFile::kUncompressedMemory)
    return false;
  if (!file->ReadDirectoryFromBlocks(false))
    return false;
  bool mounted = false;
  // The load is called on the left of the "or": with mounted first, a single success would skip
  // all remaining files. The entries point to the file stream's own block array, which is freed
  // with this stream.
  for (const WebStreamFileEntry& entry : file->GetDirectory())
    mounted = persistent->LoadStreamFromMemory(entry.name, entry.blocks, entry.start, size_t(entry.end)) || mounted;
  return mounted;
}

void UpdateAllWebStreams()
{
  ActiveStreams& active = GetActiveStreams();
  // Held during the whole walk, so no stream in the copy can be unlinked and deleted by another
  // thread meanwhile.
  Mutex::AutoLock lock(active.lock);
  // A stream whose levels are all complete leaves the list from inside its update:
  // walk a copy, never the list being changed.
  StreamList snapshot = active.streams;
  for (ZentuWebStream* stream : snapshot)
    stream->UpdateProgress();
}

int CountActiveWebStreams()
{
  ActiveStreams& active = GetActiveStreams();
  Mutex::AutoLock lock(active.lock);
  return int(active.streams.size());
}

void DestroyWebStreamChunkPool()
{
  ChunkPool& pool = GetChunkPool();
  Mutex::AutoLock lock(pool.lock);
  // Frees only idle buffers; chunks still in use come back later through ReleaseChunk, and the
  // emptied pool takes them as before.
  for (UInt8* buffer : pool.free)
    FreeWithLabel(buffer, kMemFile);
  pool.free.clear();
}

int CountPooledWebStreamChunks()
{
  ChunkPool& pool = GetChunkPool();
  Mutex::AutoLock lock(pool.lock);
  return int(pool.free.size());
}

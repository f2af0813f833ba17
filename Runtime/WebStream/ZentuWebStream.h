#pragma once
// A web stream decoded while it arrives. A producer (a download's transfer thread,
// or the bundle reader with a whole file) feeds bytes; they wait in 131072-byte
// chunks for the stream's own decompression thread, which parses the header,
// makes the file stream and feeds it. Once per frame the main thread counts the
// levels whose data is complete and decides whether the stream is ready.
//
// Waiting is on events: the decompression thread sleeps until a chunk is queued,
// a producer ahead by 9 chunks sleeps until one is given back (back-pressure on
// the download). The error text is locked: the decompression thread writes it
// while the main thread reads it.
//
// References: AddRef/Release under the process-wide stream-list lock; the last
// Release unlinks the stream under the lock but joins the thread after leaving
// it (the thread takes that lock to make its file stream).

#include <atomic>
#include <deque>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/WebStream/WebStreamFile.h"
#include "Runtime/WebStream/WebStreamHeader.h"
#include "Runtime/Threads/Event.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

struct WebStreamChunk
{
  size_t used;
  UInt8* data;
};

class ZentuWebStream
{
public:
  enum { kChunkSize = 131072, kMaxChunksInFlight = 9 };

  // cacheUrl null or empty: kept in memory.
  ZentuWebStream(const char* cacheUrl, int cacheVersion);
  ZentuWebStream(const ZentuWebStream&) = delete;
  ZentuWebStream& operator=(const ZentuWebStream&) = delete;

  void AddRef();
  void Release();

  // Producer side. finished: nothing more will come (also after a failed transfer).
  void FeedData(const UInt8* bytes, size_t count, bool finished);
  // The whole stream at once, instead of FeedData: the bytes are read where they lie,
  // in the same 131072-byte pieces FeedData would queue, and a stored stream kept in
  // memory takes them as its blocks. They must stay valid until release(owner) runs:
  // once decoding ends, or for a stored memory stream when the stream is destroyed
  // (on whichever thread that happens). release may be null.
  typedef void ReleaseSource(void* owner);
  void FeedWholeStream(const UInt8* bytes, size_t count, ReleaseSource* release, void* owner);

  // Main thread.
  void UpdateProgress();
  void WaitForCompletion();
  // Loading thread: waits for the decompression thread to end, without the main
  // thread's progress bookkeeping (UpdateProgress follows on the main thread).
  void WaitForDecompression();
  float GetProgressForLevel(int index);
  float GetStartProgress();
  // Enters every complete member file of a finished memory stream with the
  // persistent manager under its name; false when there is nothing to mount.
  bool MountFilesForPersistentManager();

  bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
  bool IsFailed() const { return m_Failed.load(std::memory_order_acquire); }
  bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
  bool IsDecompressionFinished() const { return m_DecompressionFinished.load(std::memory_order_acquire); }
  int GetLevelsComplete() const { return m_LevelsComplete; }
  EngineString GetError();
  // Valid once IsHeaderParsed.
  const WebStreamHeader& GetHeader() const { return m_Header; }
  // Null before the header was parsed.
  WebStreamFile* GetFileStream() const { return m_FileStream.load(std::memory_order_acquire); }
  void SetDecompressionPriority(int priority) { m_Thread.ChangePriority(priority); }
  // The bundle last extracted from the stream (0 none); main thread.
  int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
  void SetAssetBundleInstanceID(int instanceID) { m_AssetBundleInstanceID = instanceID; }
  int GetChunksInFlight() const { return m_ChunksInFlight.load(std::memory_order_acquire); }

private:
  typedef std::deque<WebStreamChunk, STLAllocator<WebStreamChunk, kMemFile> > ChunkList;

  ~ZentuWebStream();
  static void* DecompressionThread(void* self);
  void Decompress();
  bool ProcessChunk(WebStreamChunk& chunk);
  // Decompression thread: walks the whole stream fed in place; false on failure or stop.
  bool ProcessSource();
  void ReleaseSourceBytes();
  void Fail(const EngineString& error);
  // Null when the stream failed or stops while waiting for room.
  UInt8* AcquireChunk();
  void ReleaseChunk(UInt8* buffer);
  void Unlink();

  std::atomic<int> m_ChunksInFlight;
  EngineString m_CacheUrl;
  int m_CacheVersion;
  int m_LevelsComplete;
  int m_RefCount;
  int m_AssetBundleInstanceID = 0;
  std::atomic<UInt64> m_BytesReceived;
  std::atomic<bool> m_Ready;
  std::atomic<bool> m_HeaderParsed;
  std::atomic<bool> m_StopRequested;
  std::atomic<bool> m_AllDataReceived;
  std::atomic<bool> m_DecompressionFinished;
  std::atomic<bool> m_Failed;
  Mutex m_ErrorLock;
  EngineString m_Error;
  WebStreamHeader m_Header;
  Thread m_Thread;
  bool m_InActiveList;
  std::atomic<WebStreamFile*> m_FileStream;
  ChunkList m_Chunks;
  Mutex m_ChunkLock;
  Event m_ChunkQueued;     // producer -> decompression thread
  Event m_ChunkReleased;   // decompression thread -> producer
  // The whole stream fed in place (set under m_ChunkLock before all data is said to
  // have arrived); released by the decompression thread or the destructor.
  const UInt8* m_Source = nullptr;
  size_t m_SourceSize = 0;
  ReleaseSource* m_SourceRelease = nullptr;
  void* m_SourceOwner = nullptr;
  bool m_SourceTaken = false;     // decompression thread only
  bool m_SourceAdopted = false;   // the file stream's blocks point into it
};

// Once per frame: UpdateProgress of every active stream.
void UpdateAllWebStreams();
// How many streams are in the active list (for tests and diagnostics).
int CountActiveWebStreams();
// At exit: frees the pooled chunk buffers.
void DestroyWebStreamChunkPool();
int CountPooledWebStreamChunks();

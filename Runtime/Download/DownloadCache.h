#pragma once
// One application's download cache: the registered downloads by last use, the
// space they take and the start-up scan that measures them. The lock guards the
// entries, bytesUsed and ready; it nests no other engine lock.
#include <atomic>
#include <cstdint>
#include <set>
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/EngineString.h"

struct CachedBundleEntry
{
  EngineString path;
  std::int64_t size;
  int version;
  std::int64_t lastUse;
  bool operator<(const CachedBundleEntry& other) const { return lastUse < other.lastUse; }
};

class DownloadCache
{
public:
  enum { kMaximumExpirationDelay = 12960000 };   // 150 days
  DownloadCache();
  ~DownloadCache();
  DownloadCache(const DownloadCache&) = delete;
  DownloadCache& operator=(const DownloadCache&) = delete;

  // name: the application cache folder, relative to the cache root.
  void Open(const EngineString& name, bool startScan);
  void Shutdown();
  // Blocks until the start-up scan has ended.
  void WaitUntilReady();

  void AddCachedFolder(const EngineString& path, std::int64_t size);
  void Touch(const EngineString& path, std::int64_t time);
  // Forgets the entry of a folder that was deleted or is being replaced.
  void RemoveCachedFolder(const EngineString& path);
  // Frees least recently used downloads until bytes fit, in one pass; folders in
  // use stay. True when the space is there afterwards.
  bool MakeSpace(std::int64_t bytes);
  // Deletes the whole application cache unless something in it is in use.
  bool CleanCache();
  bool WriteInfo();

  const EngineString& GetName() const { return m_Name; }
  EngineString GetFolder() const;
  std::int64_t GetExpirationTime() const { return m_ExpirationTime.load(); }
  std::int64_t GetBytesUsed();
  std::int64_t GetMaximumBytes() const { return m_MaximumBytes.load(); }
  void SetMaximumBytes(std::int64_t bytes) { m_MaximumBytes.store(bytes); }
  std::int64_t GetSpaceFree();
  int GetExpirationDelay() const { return m_ExpirationDelay.load(); }
  // Clamped to kMaximumExpirationDelay with an error; refreshes the expiration time.
  void SetExpirationDelay(int seconds);
  bool IsReady();
  std::size_t GetEntryCount();

private:
  static void* ScanThreadEntry(void* self);
  void Scan();

  EngineString m_Name;
  std::atomic<std::int64_t> m_ExpirationTime;
  std::int64_t m_BytesUsed;
  std::atomic<std::int64_t> m_MaximumBytes;
  std::atomic<int> m_ExpirationDelay;
  Thread m_ScanThread;
  Mutex m_Lock;
  bool m_Ready;
  std::multiset<CachedBundleEntry> m_Entries;
};

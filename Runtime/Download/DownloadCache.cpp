/*
 * Tracks the downloads in one cache folder and deletes them when they are too old or room is
 * needed. Open starts a thread that registers each subfolder, and the entries stay sorted by last
 * use, so the first one is the next to go. m_Ready is false only while a scan is due or running,
 * and setting it to true also tells the scan to stop. Threads are joined without holding m_Lock,
 * which the scan needs in order to finish.
 */
#include "Runtime/Download/DownloadCache.h"

#include "PlatformDependent/Win/File.h"
#include "Runtime/Download/DownloadCacheFiles.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

DownloadCache::DownloadCache()
  : m_ExpirationTime(2147483647)
  , m_BytesUsed(0)
  , m_MaximumBytes(0)
  , m_ExpirationDelay(kMaximumExpirationDelay)
  , m_Ready(true)
{
}

DownloadCache::~DownloadCache()
{
  Shutdown();
}

EngineString DownloadCache::GetFolder() const
{
  return GetCacheFolderPath(m_Name, EngineString(), false);
}

void DownloadCache::Open(const EngineString& name, bool startScan)
{
  // The scan reads m_Name without the lock, so the old thread must have ended before the name
  // changes.
  Shutdown();
  m_Name = name;
  std::int64_t expiration = GetCacheTime() + m_ExpirationDelay.load();
  ReadCacheInfo(GetFolder(), expiration);
  m_ExpirationTime.store(expiration);
  if (!startScan)
    return;
  {
    Mutex::AutoLock lock(m_Lock);
    // Must be false before the thread starts, or Scan would stop at its first entry.
    m_Ready = false;
    m_BytesUsed = 0;
    m_Entries.clear();
  }
  if (!m_ScanThread.Start(ScanThreadEntry, this))
  {
    // Without the scan the cache still works; it only knows what is added later.
    Mutex::AutoLock lock(m_Lock);
    m_Ready = true;
  }
}

void DownloadCache::Shutdown()
{
  {
    Mutex::AutoLock lock(m_Lock);
    m_Ready = true;   // the scan stops at its next entry
  }
  if (m_ScanThread.HasHandle())
    m_ScanThread.JoinAndClose(true);
  // Cleared after the join, so the scan cannot add another entry afterwards.
  Mutex::AutoLock lock(m_Lock);
  m_Entries.clear();
  m_BytesUsed = 0;
}

void DownloadCache::WaitUntilReady()
{
  if (m_ScanThread.HasHandle())
    m_ScanThread.JoinAndClose(false);
}

void* DownloadCache::ScanThreadEntry(void* self)
{
  static_cast<DownloadCache*>(self)->Scan();
  return nullptr;
}

void DownloadCache::Scan()
{
  PathSet entries;
  GetFolderContentsAtPath(GetFolder(), entries);
  for (const EngineString& entry : entries)
  {
    if (IsReady() || m_ScanThread.IsQuitSignaled())
      break;
    if (DirectoryExists(entry) && !IsLinkPath(entry))
      AddCachedFolder(entry, (std::int64_t)GetFolderSize(entry));
  }
  Mutex::AutoLock lock(m_Lock);
  // After Shutdown has set m_Ready the list may be incomplete, and its oldest use time is not
  // written. WriteInfo takes m_Lock again on this thread, so the mutex has to be recursive.
  if (!m_Ready && DirectoryExists(GetFolder()))
    WriteInfo();
  m_Ready = true;
}

// Does not look for an existing entry of the same path: a replaced folder needs RemoveCachedFolder
// first, or its size is counted twice.
void DownloadCache::AddCachedFolder(const EngineString& path, std::int64_t size)
{
  CachedBundleInfo info;
  if (!ReadBundleInfo(path, info, true))
  {
    // No complete "__info": an interrupted or foreign folder, never a download.
    // It is left on disk but not counted as a hit; it takes no space of ours.
    info.lastUse = 0;
  }
  std::int64_t now = GetCacheTime();
  // With now = 1000 and a delay of 100, a last use of 899 is deleted and 900 is kept. A last use
  // of 0 skips this test and sorts ahead of dated entries.
  if (info.lastUse > 0 && info.lastUse < now - m_ExpirationDelay.load())
  {
    DeleteDirectoryRecursive(path);
    return;
  }
  Mutex::AutoLock lock(m_Lock);
  m_BytesUsed += size;
  m_Entries.insert(CachedBundleEntry{path, size, info.version, info.lastUse});
}

void DownloadCache::Touch(const EngineString& path, std::int64_t time)
{
  Mutex::AutoLock lock(m_Lock);
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
  {
    if (it->path == path)
    {
      // lastUse is the sort key and set elements are const, so the entry is copied, erased and
      // inserted again to move to its new place.
      CachedBundleEntry entry = *it;
      m_Entries.erase(it);
      entry.lastUse = time;
      m_Entries.insert(entry);
      return;
    }
  }
}

void DownloadCache::RemoveCachedFolder(const EngineString& path)
{
  Mutex::AutoLock lock(m_Lock);
  for (auto it = m_Entries.begin(); it != m_Entries.end();)
  {
    // The search goes on after a match, so duplicate entries of the path go as well.
    if (it->path == path)
    {
      m_BytesUsed -= it->size;
      it = m_Entries.erase(it);
    }
    else
      ++it;
  }
}

// With a maximum of 100, 90 used and 30 wanted, 10 are free; deleting the oldest entry of 25
// leaves 35 free and the loop ends. The lock is held throughout, deletions included.
bool DownloadCache::MakeSpace(std::int64_t bytes)
{
  Mutex::AutoLock lock(m_Lock);
  std::int64_t maximum = m_MaximumBytes.load();
  // One pass from the least recently used: what is in use stays, and the loop
  // ends even when that leaves too little room.
  for (auto it = m_Entries.begin(); it != m_Entries.end() && maximum - m_BytesUsed < bytes;)
  {
    // A folder that has already vanished from disk just gives its bytes back. One that is in use
    // or fails to delete keeps its entry and still counts.
    bool gone = !DirectoryExists(it->path);
    if (!gone && !IsFileOrDirectoryInUse(it->path))
      gone = DeleteDirectoryRecursive(it->path);
    if (gone)
    {
      m_BytesUsed -= it->size;
      it = m_Entries.erase(it);
    }
    else
      ++it;
  }
  return maximum - m_BytesUsed >= bytes;
}

bool DownloadCache::CleanCache()
{
  // The scan is ended first, so it cannot register folders while they are being deleted.
  if (m_ScanThread.HasHandle())
    m_ScanThread.JoinAndClose(true);
  Mutex::AutoLock lock(m_Lock);
  m_Ready = true;
  EngineString folder = GetFolder();
  if (folder.empty())
    return false;
  if (DirectoryExists(folder))
  {
    // On failure the entries and the byte count stay as they were.
    if (IsFileOrDirectoryInUse(folder) || !DeleteDirectoryRecursive(folder))
      return false;
  }
  m_BytesUsed = 0;
  m_Entries.clear();
  return true;
}

bool DownloadCache::WriteInfo()
{
  Mutex::AutoLock lock(m_Lock);
  // The set is ordered by last use, so the first entry holds the oldest time; an empty cache
  // writes 0.
  std::int64_t oldest = m_Entries.empty() ? 0 : m_Entries.begin()->lastUse;
  EngineString folder = GetFolder();
  return !folder.empty() && WriteCacheInfo(folder, m_ExpirationTime.load(), oldest);
}

std::int64_t DownloadCache::GetBytesUsed()
{
  Mutex::AutoLock lock(m_Lock);
  return m_BytesUsed;
}

std::int64_t DownloadCache::GetSpaceFree()
{
  Mutex::AutoLock lock(m_Lock);
  // Negative when the maximum is set below what is stored: 50 allowed with 80 used gives -30.
  return m_MaximumBytes.load() - m_BytesUsed;
}

void DownloadCache::SetExpirationDelay(int seconds)
{
  if (seconds > kMaximumExpirationDelay)
  {
    char message[96];
    std::snprintf(message, sizeof(message), "Cache expiration may not be higher then %d", (int)kMaximumExpirationDelay);
    ErrorString(message);
    seconds = kMaximumExpirationDelay;
  }
  m_ExpirationDelay.store(seconds);
  // Counted from now, not from the previous expiration. It is stored before WriteInfo, which
  // writes this value to disk.
  m_ExpirationTime.store(GetCacheTime() + seconds);
  if (DirectoryExists(GetFolder()))
    WriteInfo();
}

bool DownloadCache::IsReady()
{
  Mutex::AutoLock lock(m_Lock);
  return m_Ready;
}

std::size_t DownloadCache::GetEntryCount()
{
  Mutex::AutoLock lock(m_Lock);
  return m_Entries.size();
}

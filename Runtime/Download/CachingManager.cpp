/*
 * Sets up this application's download cache and looks after the cache root it shares with other
 * applications. Construction renews the cache's expiration, opens it with a background scan, then
 * purges expired neighbours and leftover temporary folders. Lookups go to the files on disk, while
 * the in-memory list is only told of new use times. The free functions manage the single instance
 * and work on the root as a whole.
 */
#include "Runtime/Download/CachingManager.h"

#include <mutex>
#include "PlatformDependent/Win/File.h"
#include "Runtime/Download/DownloadCacheFiles.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
std::mutex gManagerLock;
CachingManager* gManager = nullptr;
}

CachingManager::CachingManager()
  : m_Enabled(false)
{
  // The new expiration is written before Open, because Open reads it back from the folder.
  EngineString name = GetCurrentCacheApplicationName();
  EngineString folder = GetCacheFolderPath(name, EngineString(), false);
  if (!folder.empty() && DirectoryExists(folder))
    WriteCacheInfo(folder, GetCacheTime() + m_Cache.GetExpirationDelay(), 0);
  // DownloadCache starts with a maximum of 0 bytes, which would leave no room for a download.
  m_Cache.SetMaximumBytes(INT64_MAX);
  m_Cache.Open(name, true);
  // Has to follow Open: the purge recognises this application's own folder by the name Open
  // stores.
  PurgeExpiredCaches();
  CleanTempFolder();
  m_Enabled = true;
}

CachingManager::~CachingManager()
{
  m_Cache.Shutdown();
}

void CachingManager::PurgeExpiredCaches()
{
  EngineString root = GetCacheRootPath();
  PathSet entries;
  if (root.empty() || !GetFolderContentsAtPath(root, entries))
    return;
  std::int64_t now = GetCacheTime();
  for (const EngineString& entry : entries)
  {
    EngineString leaf = PathLeafName(entry);
    if (leaf == "Temp" || leaf == m_Cache.GetName() || !DirectoryExists(entry) || IsLinkPath(entry))
      continue;
    // Preset to a time in the future, so a folder whose info leaves the value unchanged is kept.
    std::int64_t expiration = now + m_Cache.GetExpirationDelay();
    ReadCacheInfo(entry, expiration);
    if (expiration < now && !IsFileOrDirectoryInUse(entry))
      DeleteDirectoryRecursive(entry);
  }
}

void CachingManager::CleanTempFolder()
{
  EngineString root = GetCacheRootPath();
  PathSet entries;
  if (root.empty() || !GetFolderContentsAtPath(root + "/Temp", entries))
    return;
  // Writers of other running players hold their "__lock" open: those stay.
  for (const EngineString& entry : entries)
  {
    // Links take this branch too, so the recursive delete is not started on one.
    if (!DirectoryExists(entry) || IsLinkPath(entry))
      DeleteFileOrDirectory(entry);
    else if (!FileExists(entry + "/__lock") || !IsFileOrDirectoryInUse(entry))
      DeleteDirectoryRecursive(entry);
  }
}

EngineString CachingManager::FindCachedFolder(const EngineString& url, int version)
{
  EngineString folder = GetCacheFolderPathForURL(m_Cache.GetName(), url, version);
  if (folder.empty())
    return EngineString();
  CachedBundleInfo info;
  // A folder at the computed path is not proof enough: the stored URL and version must match as
  // well.
  if (!ReadBundleInfo(folder, info) || info.url != url || info.version != version)
    return EngineString();
  return folder;
}

bool CachingManager::MarkAsUsed(const EngineString& url, int version)
{
  EngineString folder = FindCachedFolder(url, version);
  if (folder.empty())
    return false;
  std::int64_t now = GetCacheTime();
  // The disk is updated first; if that fails, the list keeps its old time too.
  if (!TouchBundleInfo(folder, now))
    return false;
  m_Cache.Touch(folder, now);
  return true;
}

CachingManager& GetCachingManager()
{
  // Held during construction, so a second thread waits for the finished manager. The constructor
  // must not get back here, since std::mutex is not recursive.
  std::lock_guard<std::mutex> lock(gManagerLock);
  if (gManager == nullptr)
    gManager = new CachingManager();
  return *gManager;
}

void ShutdownCachingManager()
{
  CachingManager* manager;
  {
    std::lock_guard<std::mutex> lock(gManagerLock);
    manager = gManager;
    gManager = nullptr;
  }
  // Deleted outside the lock because the destructor waits for the scan thread. References handed
  // out earlier are dangling from here on.
  delete manager;
}

bool CleanCacheFolder(const EngineString& name)
{
  EngineString root = GetCacheRootPath();
  if (root.empty() || (!name.empty() && !IsSafeCacheMemberName(name)))
    return false;
  EngineString path = name.empty() ? root : root + "/" + name;
  // A folder that does not exist counts as cleaned.
  if (!DirectoryExists(path))
    return true;
  if (IsFileOrDirectoryInUse(path))
    return false;
  return DeleteDirectoryRecursive(path);
}

void GetCacheIndex(CacheIndex& out)
{
  out.clear();
  EngineString root = GetCacheRootPath();
  PathSet entries;
  if (root.empty() || !GetFolderContentsAtPath(root, entries))
    return;
  const std::int64_t now = GetCacheTime();
  // This may create the manager, whose purge can delete folders already listed in entries; the
  // DirectoryExists test below drops those.
  const std::int64_t delay = GetCachingManager().GetExpirationDelay();
  for (const EngineString& entry : entries)
  {
    EngineString leaf = PathLeafName(entry);
    if (leaf == "Temp" || !DirectoryExists(entry) || IsLinkPath(entry))
      continue;
    std::int64_t expiration = now + delay;
    ReadCacheInfo(entry, expiration);
    if (expiration < now)
      continue;
    out.push_back(CacheIndexEntry{leaf, std::int64_t(GetFolderSize(entry)), expiration});
  }
}

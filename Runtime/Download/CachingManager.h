#pragma once
// The process-wide owner of this application's download cache (the scripts'
// Caching class). Made on first GetCachingManager, once, whichever thread asks
// first; ShutdownCachingManager drops it (the next use makes a new one).
#include <cstdint>
#include <vector>
#include "Runtime/Download/DownloadCache.h"
#include "Runtime/Utilities/EngineString.h"

class CachingManager
{
public:
  CachingManager();
  ~CachingManager();

  DownloadCache& GetCache() { return m_Cache; }
  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled) { m_Enabled = enabled; }
  bool GetReady() { return m_Cache.IsReady(); }
  std::int64_t GetSpaceFree() { return m_Cache.GetSpaceFree(); }
  std::int64_t GetSpaceOccupied() { return m_Cache.GetBytesUsed(); }
  std::int64_t GetMaximumAvailableDiskSpace() const { return m_Cache.GetMaximumBytes(); }
  void SetMaximumAvailableDiskSpace(std::int64_t bytes) { m_Cache.SetMaximumBytes(bytes); }
  int GetExpirationDelay() const { return m_Cache.GetExpirationDelay(); }
  void SetExpirationDelay(int seconds) { m_Cache.SetExpirationDelay(seconds); }

  // The download's folder when its "__info" is complete and names this very URL
  // and version; empty otherwise.
  EngineString FindCachedFolder(const EngineString& url, int version);
  bool IsVersionCached(const EngineString& url, int version) { return !FindCachedFolder(url, version).empty(); }
  bool MarkAsUsed(const EngineString& url, int version);
  bool CleanCache() { return m_Cache.CleanCache(); }
  const EngineString& GetApplicationName() const { return m_Cache.GetName(); }

private:
  void PurgeExpiredCaches();
  void CleanTempFolder();

  DownloadCache m_Cache;
  bool m_Enabled;
};

// One application cache of the cache root, as the scripts' Caching index lists it.
struct CacheIndexEntry
{
  EngineString name;
  std::int64_t bytesUsed;
  std::int64_t expirationTime;
};
typedef std::vector<CacheIndexEntry> CacheIndex;
// Every application cache under the root that has not expired, measured now.
void GetCacheIndex(CacheIndex& out);

CachingManager& GetCachingManager();
void ShutdownCachingManager();
// Deletes the application cache of that folder name, or the whole cache root for
// an empty name; false and nothing deleted when anything in it is in use.
bool CleanCacheFolder(const EngineString& name);

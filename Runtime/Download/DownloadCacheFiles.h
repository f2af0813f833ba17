#pragma once
// The download cache on disk. Layout under the cache root
// (<base>/Zentu/Pellux/Cache, base = the user's XDG cache folder):
//   Temp/<32 hex digits>/        one folder per cache writer at work, with "__lock"
//   <application>/__info         expiration time, format 1, oldest last use
//   <application>/<sha1>/        one cached download: "__info" and its member files
// A bundle "__info" holds "-1", the last use, the member count and the names, then
// the full URL and the version: the folder name keys on the file name alone, so the
// URL is what tells two servers' files apart.
#include <cstdint>
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/Word.h"

typedef std::int64_t (*CacheClockFunction)();
// Seconds since 1970, through the installed clock.
std::int64_t GetCacheTime();
// Installs a clock (tests); null: the system clock. Answers the previous one.
CacheClockFunction SetCacheClock(CacheClockFunction clock);

// Redirects the base folder (empty: the XDG cache folder again); answers the previous.
EngineString SetCacheBaseFolder(const EngineString& base);
EngineString GetCacheBaseFolder();
// Empty when there is no base folder.
EngineString GetCacheRootPath();

// Every character that is neither a letter or digit nor white space becomes '_'.
EngineString ReplaceSpecialCharacters(const EngineString& text);
// Every character after such a character becomes '_' (an older naming).
EngineString ReplaceAfterSpecialCharacters(const EngineString& text);
// "<company>_<product>", or the older form when a folder of that name exists.
EngineString GetCacheApplicationName(const EngineString& company, const EngineString& product);
// Of the player settings; empty without them.
EngineString GetCurrentCacheApplicationName();

// SHA-1 of the URL's last path element without its query, with "@<version>" when
// the version is not 0.
EngineString CacheFolderNameForURL(const EngineString& url, int version);
// Root + application + name (the application cache itself for an empty name);
// with create the folders are made and a failure gives the empty path.
EngineString GetCacheFolderPath(const EngineString& application, const EngineString& name, bool create);
// The download's folder; empty when no folder name can be made, so that no
// caller ever addresses the whole application cache by accident.
EngineString GetCacheFolderPathForURL(const EngineString& application, const EngineString& url, int version);
// A new folder under the root's "Temp"; empty on failure.
EngineString GetCacheTempFolder();

// A member file name may only name a file directly inside its folder.
bool IsSafeCacheMemberName(const EngineString& name);

std::uint64_t GetFolderSize(const EngineString& path);

struct CachedBundleInfo
{
  std::int64_t lastUse = 0;
  EngineStringList names;
  EngineString url;
  int version = 0;
};
// Bytes written, 0 on failure (unsafe names are refused).
std::size_t WriteBundleInfo(const EngineString& folder, const CachedBundleInfo& info);
// False for a missing or short file, a first line that is not negative, fewer
// names than counted or an unsafe name. withNames false reads up to the last use.
bool ReadBundleInfo(const EngineString& folder, CachedBundleInfo& info, bool withNames = true);
// Rewrites the bundle "__info" with a new last use; false when it cannot be read.
bool TouchBundleInfo(const EngineString& folder, std::int64_t time);

bool WriteCacheInfo(const EngineString& folder, std::int64_t expirationTime, std::int64_t oldestLastUse);
// Leaves expirationTime alone when there is no readable "__info".
bool ReadCacheInfo(const EngineString& folder, std::int64_t& expirationTime);

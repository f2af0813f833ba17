/*
 * Builds the cache's folder paths and reads and writes the small "__info" text files inside them.
 * Paths grow in steps from base folder to root, to application, to a hashed download name, and a
 * step that fails gives an empty string that the next step passes on. Info files are lists of
 * lines: writers build the whole text and hand it to WriteInfoFile, readers split it with
 * ReadLines, and both refuse links. The only shared state that changes is the installed clock and
 * the base folder override, the latter behind a mutex.
 */
#include "Runtime/Download/DownloadCacheFiles.h"

#include <atomic>
#include <type_traits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include "Platform/WinAPI/PlatformGuid.h"
#include "Platform/WinAPI/PlatformSystemInfo.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/Utilities/GenerateHash.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
const char kInfoName[] = "__info";
const char kLockName[] = "__lock";

std::int64_t SystemClock()
{
  return (std::int64_t)std::time(nullptr);
}

constinit ServiceSlot<std::remove_pointer_t<CacheClockFunction>> gClock;

// Guards gBaseOverride. Readers copy the string while they hold it, because another thread may
// assign a new one at any moment.
std::mutex gBaseLock;
EngineString gBaseOverride;

const EngineString& DefaultBaseFolder()
{
  // Looked up on the first call and kept for the life of the process, so a later change of the
  // user's folder is not noticed.
  static const EngineString base = EngineString(PlatformGetUserCacheFolder().c_str());
  return base;
}

bool IsLetterDigitOrSpace(unsigned char c)
{
  // Bytes of multi-byte characters count as letters: names in any script stay.
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Accepts only text that is a number to its last character: "12" gives 12, "12x" and "" give false
// and leave value alone. A number too large for 64 bits comes back as the nearest limit, as
// strtoll defines it.
bool ParseInt64(const EngineString& text, std::int64_t& value)
{
  if (text.empty())
    return false;
  char* end = nullptr;
  long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0')
    return false;
  value = parsed;
  return true;
}

bool ReadLines(const EngineString& path, EngineStringList& lines)
{
  if (IsLinkPath(path))
    return false;
  EngineString text;
  if (!ReadEntireFile(text, path))
    return false;
  lines = SplitText(text.c_str(), text.size(), '\n');
  return true;
}

// Leaves either a complete file or a failure. After a failed write the file is closed and deleted,
// so that no reader takes half a text for a valid one.
bool WriteInfoFile(const EngineString& path, const EngineString& text)
{
  if (IsLinkPath(path))
    return false;
  File file;
  if (!file.Open(path, FileOpenMode::Write, RetryOpen))
    return false;
  bool written = file.Write(text.data(), text.size());
  file.Close();
  if (!written)
  {
    DeleteFileOrDirectory(path);
    return false;
  }
  SetFileFlags(path, FileFlagDontIndex, FileFlagDontIndex);
  return true;
}

bool HasLineBreak(const EngineString& text)
{
  return text.find('\n') != EngineString::npos || text.find('\r') != EngineString::npos;
}
}

std::int64_t GetCacheTime()
{
  // Read once into a local, so the pointer tested is the one called even if another thread
  // installs a different clock in between.
  CacheClockFunction clock = gClock.Get();
  return clock != nullptr ? clock() : SystemClock();
}

CacheClockFunction SetCacheClock(CacheClockFunction clock)
{
  return gClock.Install(clock);
}

// The previous override is returned so that a caller can put it back; an empty one means that none
// was set.
EngineString SetCacheBaseFolder(const EngineString& base)
{
  std::lock_guard<std::mutex> lock(gBaseLock);
  EngineString previous = gBaseOverride;
  gBaseOverride = base;
  return previous;
}

EngineString GetCacheBaseFolder()
{
  {
    // The lock covers the override alone and is released before the default folder is looked up.
    std::lock_guard<std::mutex> lock(gBaseLock);
    if (!gBaseOverride.empty())
      return gBaseOverride;
  }
  return DefaultBaseFolder();
}

EngineString GetCacheRootPath()
{
  EngineString base = GetCacheBaseFolder();
  if (base.empty())
    return EngineString();
  EngineString root = base + "/Zentu/Pellux/Cache";
  if (!DirectoryExists(root))
  {
    // The older spelling is used only while the current folder is absent. With neither present the
    // current path is returned, although nothing exists there yet. The disk is asked on each call,
    // so the answer changes once the current folder has been made.
    EngineString older = base + "/Zentu/Pel Lux/Cache";
    if (DirectoryExists(older))
      return older;
  }
  return root;
}

// Works byte for byte, so the length stays the same: "Foo.Inc" becomes "Foo_Inc".
EngineString ReplaceSpecialCharacters(const EngineString& text)
{
  EngineString out = text;
  for (char& c : out)
    if (!IsLetterDigitOrSpace((unsigned char)c))
      c = '_';
  return out;
}

EngineString ReplaceAfterSpecialCharacters(const EngineString& text)
{
  EngineString out = text;
  // Tests the untouched input, not out, so a '_' written here does not spread to the next
  // character: "A.Bc" becomes "A._c". Writing the bound as i + 1 keeps empty text from wrapping
  // around.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (!IsLetterDigitOrSpace((unsigned char)text[i]))
      out[i + 1] = '_';
  return out;
}

EngineString GetCacheApplicationName(const EngineString& company, const EngineString& product)
{
  // For company "A.B" and product "C" the older form is "A.__C" and the current one "A_B_C".
  EngineString older = ReplaceAfterSpecialCharacters(company) + "_" + ReplaceAfterSpecialCharacters(product);
  EngineString current = ReplaceSpecialCharacters(company) + "_" + ReplaceSpecialCharacters(product);
  // The older form may hold '/', '.' or ':' (it keeps the special character
  // itself); it is only taken when it is a safe single folder name.
  if (older != current && IsSafeCacheMemberName(older))
  {
    EngineString root = GetCacheRootPath();
    if (!root.empty() && DirectoryExists(root + "/" + older))
      return older;
  }
  return current;
}

EngineString GetCurrentCacheApplicationName()
{
  // Without settings both parts are empty and the name comes out as "_".
  PlayerSettings* settings = GetPlayerSettings();
  if (settings == nullptr)
    return GetCacheApplicationName(EngineString(), EngineString());
  return GetCacheApplicationName(settings->GetCompanyName(), settings->GetProductName());
}

// For a last element "data.bin?x=1" and version 3 the hashed text is "data.bin@3". The query is
// cut before the version is added, otherwise the suffix would be cut off with it.
EngineString CacheFolderNameForURL(const EngineString& url, int version)
{
  EngineString leaf = PathLeafName(url);
  std::size_t query = leaf.find('?');
  if (query != EngineString::npos)
    leaf.resize(query);
  if (version != 0)
  {
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "@%d", version);
    leaf += suffix;
  }
  return GenerateHash(leaf.data(), leaf.size());
}

// Both names must pass the member name check before they are joined, so neither can lead out of
// the root. The checks also come before the creation, so a refused name leaves no folder behind.
EngineString GetCacheFolderPath(const EngineString& application, const EngineString& name, bool create)
{
  EngineString root = GetCacheRootPath();
  if (root.empty() || !IsSafeCacheMemberName(application))
    return EngineString();
  EngineString path = root + "/" + application;
  if (!name.empty())
  {
    if (!IsSafeCacheMemberName(name))
      return EngineString();
    path += "/" + name;
  }
  if (create && !CreateDirectoryRecursive(path))
    return EngineString();
  return path;
}

EngineString GetCacheFolderPathForURL(const EngineString& application, const EngineString& url, int version)
{
  EngineString name = CacheFolderNameForURL(url, version);
  if (name.empty())
    return EngineString();
  return GetCacheFolderPath(application, name, false);
}

EngineString GetCacheTempFolder()
{
  EngineString root = GetCacheRootPath();
  PlatformGuid guid;
  if (root.empty() || !PlatformCreateGuid(&guid))
    return EngineString();
  // The GUID's bytes as four little-endian words, each written lowest digit first.
  std::uint8_t bytes[16];
  // Copied field by field into a plain byte array, from which the words are put together the same
  // way on any byte order.
  std::memcpy(bytes, &guid.data1, 4);
  std::memcpy(bytes + 4, &guid.data2, 2);
  std::memcpy(bytes + 6, &guid.data3, 2);
  std::memcpy(bytes + 8, guid.data4, 8);
  static const char kHex[] = "0123456789abcdef";
  char name[33];
  for (int word = 0; word < 4; ++word)
  {
    // Bytes 12 34 56 78 (hex) give the word 0x78563412, which is written as "21436587".
    std::uint32_t value = (std::uint32_t)bytes[word * 4] | ((std::uint32_t)bytes[word * 4 + 1] << 8) | ((std::uint32_t)bytes[word * 4 + 2] << 16) | ((std::uint32_t)bytes[word * 4 + 3] << 24);
    for (int digit = 0; digit < 8; ++digit)
      name[word * 8 + digit] = kHex[(value >> (4 * digit)) & 0xf];
  }
  name[32] = '\0';
  EngineString path = root + "/Temp/" + name;
  if (!CreateDirectoryRecursive(path))
    return EngineString();
  return path;
}

bool IsSafeCacheMemberName(const EngineString& name)
{
  // The two reserved names are refused so that a member can't overwrite the folder's own info or
  // lock file.
  if (name.empty() || name == "." || name == ".." || name == kInfoName || name == kLockName)
    return false;
  // Control characters include the line feed, which would break the one name per line of "__info".
  // The cast keeps bytes from 0x80 up from counting as negative and being refused.
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || (unsigned char)c < 0x20)
      return false;
  return true;
}

// Adds up file lengths, calling itself for subfolders. Links are skipped at each level, so a link
// back to a parent can't cause endless recursion. A missing or unreadable folder counts as 0, the
// same as an empty one.
std::uint64_t GetFolderSize(const EngineString& path)
{
  if (!DirectoryExists(path) || IsLinkPath(path))
    return 0;
  PathSet entries;
  if (!GetFolderContentsAtPath(path, entries))
    return 0;
  std::uint64_t size = 0;
  for (const EngineString& entry : entries)
  {
    if (IsLinkPath(entry))
      continue;
    if (DirectoryExists(entry))
      size += GetFolderSize(entry);
    else
    {
      std::int64_t length = GetFileLength(entry);
      if (length > 0)
        size += (std::uint64_t)length;
    }
  }
  return size;
}

// Last use 1000, members "a" and "b", URL U and version 3 give the lines -1, 1000, 2, a, b, U, 3.
// The names are checked while the text is built, so a refused name leaves the existing file
// untouched.
std::size_t WriteBundleInfo(const EngineString& folder, const CachedBundleInfo& info)
{
  char number[32];
  std::snprintf(number, sizeof(number), "%lld\n%zu\n", (long long)info.lastUse, info.names.size());
  EngineString text = EngineString("-1\n") + number;
  for (const EngineString& name : info.names)
  {
    if (!IsSafeCacheMemberName(name))
      return 0;
    text += name + "\n";
  }
  // A URL that cannot stand on one line is left out: the entry then never matches.
  if (!info.url.empty() && !HasLineBreak(info.url))
  {
    std::snprintf(number, sizeof(number), "%d\n", info.version);
    text += info.url + "\n" + number;
  }
  if (!WriteInfoFile(folder + "/" + kInfoName, text))
    return 0;
  return text.size();
}

bool ReadBundleInfo(const EngineString& folder, CachedBundleInfo& info, bool withNames)
{
  EngineStringList lines;
  if (!ReadLines(folder + "/" + kInfoName, lines) || lines.size() < 3)
    return false;
  std::int64_t marker = 0, lastUse = 0, count = 0;
  // The negative marker tells a bundle from an application cache, whose first line WriteCacheInfo
  // prints unsigned.
  if (!ParseInt64(lines[0], marker) || marker >= 0 || !ParseInt64(lines[1], lastUse))
    return false;
  // Stored before the names are checked, so info may be partly changed when the result is false.
  info.lastUse = lastUse;
  if (!withNames)
    return true;
  // The count comes from the file and is held against the lines really there before it is used as
  // an index. The subtraction can't wrap, since fewer than three lines were refused above.
  if (!ParseInt64(lines[2], count) || count < 0 || (std::uint64_t)count > lines.size() - 3)
    return false;
  info.names.clear();
  for (std::int64_t i = 0; i < count; ++i)
  {
    const EngineString& name = lines[3 + (std::size_t)i];
    if (!IsSafeCacheMemberName(name))
      return false;
    info.names.push_back(name);
  }
  std::size_t next = 3 + (std::size_t)count;
  info.url.clear();
  info.version = 0;
  // Both lines are optional: without them the URL stays empty and the version 0.
  if (next < lines.size())
    info.url = lines[next];
  std::int64_t version = 0;
  if (next + 1 < lines.size() && ParseInt64(lines[next + 1], version))
    info.version = (int)version;
  return true;
}

bool TouchBundleInfo(const EngineString& folder, std::int64_t time)
{
  CachedBundleInfo info;
  // Reads the names too, because the whole file is written anew and whatever was not read would be
  // lost.
  if (!ReadBundleInfo(folder, info))
    return false;
  info.lastUse = time;
  return WriteBundleInfo(folder, info) != 0;
}

bool WriteCacheInfo(const EngineString& folder, std::int64_t expirationTime, std::int64_t oldestLastUse)
{
  char text[96];
  std::snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", (unsigned long long)expirationTime, 1, (unsigned long long)oldestLastUse);
  return WriteInfoFile(folder + "/" + kInfoName, EngineString(text));
}

bool ReadCacheInfo(const EngineString& folder, std::int64_t& expirationTime)
{
  EngineStringList lines;
  if (!ReadLines(folder + "/" + kInfoName, lines) || lines.empty())
    return false;
  std::int64_t expiration = 0;
  // Read back in the width it was written: 32 bits would wrap a time past 2038.
  if (!ParseInt64(lines[0], expiration))
    return false;
  // A file with only the first line is accepted. The caller's value is set after this check, so a
  // refused format does not change it.
  if (lines.size() > 1)
  {
    std::int64_t format = 0;
    if (!ParseInt64(lines[1], format) || format < 1)
      return false;
  }
  expirationTime = expiration;
  return true;
}

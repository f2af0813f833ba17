/*
 * Collects the member files of one download in a temporary folder and turns that folder into a
 * cache entry with one rename. Prepare checks names and free space, Write cuts each run of data
 * into the parts belonging to each member, and Finish adds the empty members and the info file
 * before the move. Prepare has to come first: it sizes m_Started, which Write and Finish compare
 * with the directory they are given. One member file is open at a time, tracked by m_CurrentIndex.
 */
#include "Runtime/WebStream/WebStreamCacheWriter.h"

#include <algorithm>
#include <set>
#include "Runtime/Download/CachingManager.h"
#include "Runtime/Download/DownloadCacheFiles.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Stands for "no member open"; 0 could not, as it is the index of the first member.
  const size_t kNoFile = size_t(-1);
}

WebStreamCacheWriter::WebStreamCacheWriter(const char* url, int version)
  : m_Url(url != nullptr ? url : "")
  , m_Version(version)
  , m_CurrentIndex(kNoFile)
  , m_BytesWritten(0)
  , m_Moved(false)
{
  // A constructor cannot answer an error, so an empty folder name or a lock file that did not open
  // stays in the fields and is turned into an error text by Prepare.
  m_TempFolder = GetCacheTempFolder();
  if (m_TempFolder.empty())
    return;
  SetFileFlags(m_TempFolder, FileFlagTemporary | FileFlagDontIndex, FileFlagTemporary | FileFlagDontIndex);
  // Held open while this writer lives: other players leave the folder alone.
  m_LockFile.Open(m_TempFolder + "/__lock", FileOpenMode::Write);
}

WebStreamCacheWriter::~WebStreamCacheWriter()
{
  if (m_Moved || m_TempFolder.empty())
    return;
  // Both files lie inside the folder, and an open file can keep Windows from deleting it, so they
  // are closed first.
  m_CurrentFile.Close();
  m_LockFile.Close();
  DeleteDirectoryRecursive(m_TempFolder);
}

EngineString WebStreamCacheWriter::Prepare(const WebStreamFile::Directory& directory, UInt64 totalSize)
{
  if (m_TempFolder.empty() || !m_LockFile.IsOpen())
    return EngineString("Couldn't write to cache file!");
  // A member name from the download names a file inside the temporary folder and
  // nothing else; two members of one name would write into each other.
  std::set<EngineString> names;
  for (const WebStreamFileEntry& entry : directory)
    if (!IsSafeCacheMemberName(entry.name) || !names.insert(entry.name).second)
      return EngineString("Couldn't write to cache file!");
  // One flag per member, set once its file has been created. OpenMember chooses the open mode by
  // it, and Finish finds the members that never received a byte.
  m_Started.assign(directory.size(), false);
  DownloadCache& cache = GetCachingManager().GetCache();
  if (cache.GetSpaceFree() < std::int64_t(totalSize) && !cache.MakeSpace(std::int64_t(totalSize)))
    return EngineString("Not enough space in cache to write file.");
  return EngineString();
}

bool WebStreamCacheWriter::OpenMember(const WebStreamFile::Directory& directory, size_t index)
{
  CloseCurrent();
  // A member met again after another one (members out of data order) is added to,
  // not truncated.
  FileOpenMode mode = m_Started[index] ? FileOpenMode::ReadWrite : FileOpenMode::Write;
  // When the open fails, m_CurrentIndex is still kNoFile from CloseCurrent, so a later Write for
  // this member opens it again instead of writing to a closed file.
  if (!m_CurrentFile.Open(m_TempFolder + "/" + directory[index].name, mode))
    return false;
  m_Started[index] = true;
  m_CurrentIndex = index;
  return true;
}

void WebStreamCacheWriter::CloseCurrent()
{
  m_CurrentFile.Close();
  m_CurrentIndex = kNoFile;
}

EngineString WebStreamCacheWriter::Start(const WebStreamFile::Directory& directory, UInt64 totalSize, const UInt8* head, size_t headSize)
{
  EngineString error = Prepare(directory, totalSize);
  if (!error.empty())
    return error;
  return Write(directory, 0, head, headSize);
}

EngineString WebStreamCacheWriter::Write(const WebStreamFile::Directory& directory, UInt64 position, const UInt8* bytes, size_t count)
{
  // The sizes differ when Prepare has not got as far as making the flags, or when another
  // directory is passed; indexing m_Started would then run out of range.
  if (m_Started.size() != directory.size())
    return EngineString("Couldn't write to cache file!");
  const UInt64 end = position + count;
  // One pass in directory order; each member takes its own part of the bytes, so
  // members that overlap are written once each and the pass always ends.
  for (size_t i = 0; i < directory.size(); ++i)
  {
    const WebStreamFileEntry& entry = directory[i];
    // The overlap of member and data, in stream positions. For a member at [100, 250) and 100
    // bytes at position 200, from is 200 and to is 250: the first 50 bytes go to file offset 100,
    // and the member is closed because its end is reached.
    UInt64 from = std::max<UInt64>(entry.start, position);
    UInt64 to = std::min<UInt64>(entry.end, end);
    if (from >= to)
      continue;
    if (m_CurrentIndex != i && !OpenMember(directory, i))
      return EngineString("Couldn't write to cache file!");
    if (!m_CurrentFile.WriteAt(std::int64_t(from - entry.start), bytes + (from - position), size_t(to - from)))
      return EngineString("Couldn't write to cache file!");
    m_BytesWritten += to - from;
    if (to == entry.end)
      CloseCurrent();
  }
  return EngineString();
}

EngineString WebStreamCacheWriter::Finish(const WebStreamFile::Directory& directory)
{
  CloseCurrent();
  if (m_Started.size() != directory.size())
    return EngineString("Couldn't write to cache file!");
  // Empty members never met a byte: they exist all the same.
  for (size_t i = 0; i < directory.size(); ++i)
  {
    if (m_Started[i])
      continue;
    if (!OpenMember(directory, i))
      return EngineString("Couldn't write to cache file!");
    CloseCurrent();
  }

  CachingManager& manager = GetCachingManager();
  const EngineString& application = manager.GetApplicationName();
  if (GetCacheFolderPath(application, EngineString(), true).empty())
    return EngineString("Couldn't move cache data into place.");

  CachedBundleInfo info;
  info.lastUse = GetCacheTime();
  for (const WebStreamFileEntry& entry : directory)
    info.names.push_back(entry.name);
  info.url = m_Url;
  info.version = m_Version;
  // Written before the move, so the entry appears in the cache with its info file already inside.
  size_t infoSize = WriteBundleInfo(m_TempFolder, info);
  if (infoSize == 0)
    return EngineString("Couldn't write cache header file.");
  m_BytesWritten += infoSize;

  // No name (the hash failed) would address the whole application cache.
  EngineString destination = GetCacheFolderPathForURL(application, m_Url, m_Version);
  if (destination.empty())
    return EngineString("Couldn't move cache data into place.");
  DownloadCache& cache = manager.GetCache();
  if (DirectoryExists(destination) || IsLinkPath(destination))
  {
    if (IsFileOrDirectoryInUse(destination) || !DeleteDirectoryRecursive(destination))
      return EngineString("Couldn't remove existing cached file.");
    cache.RemoveCachedFolder(destination);
  }

  // The lock file must not travel into the cache entry, and while it is open Windows can refuse to
  // rename the folder around it.
  m_LockFile.Close();
  DeleteFileOrDirectory(m_TempFolder + "/__lock");
  // If the rename fails, m_Moved stays false and the destructor removes the temporary folder.
  if (!RenameFileOrDirectory(m_TempFolder, destination))
    return EngineString("Couldn't move cache data into place.");
  m_Moved = true;
  SetFileFlags(destination, FileFlagTemporary, 0);
  ConsolePrintf("%s cached to %s\n", m_Url.c_str(), destination.c_str());
  cache.AddCachedFolder(destination, std::int64_t(m_BytesWritten));
  return EngineString();
}

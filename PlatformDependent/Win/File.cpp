/*
 * Wraps the platform's file calls for the engine: an open-file class that tracks its position,
 * path and folder operations, and whole-file reads and writes. Engine paths are turned into a
 * WidePath just before a platform call, and an empty WidePath is treated as a path that cannot be
 * used. Relative paths are resolved against a process-wide current directory held here by the
 * functions that call MakeAbsolutePath. Listing and deleting share one search-path helper, and
 * buffer transfers share one chunking loop in which a partial transfer counts as failure.
 */
#include "PlatformDependent/Win/File.h"
#include <chrono>
#include <new>
#include <thread>
#include "Platform/WinAPI/PlatformDirectory.h"
#include "PlatformDependent/Win/WidePath.h"
#include "PlatformDependent/Win/Win32ErrorText.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Utilities/EngineGUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
constexpr std::uint32_t kChunk = 1u << 30;   // largest single read or write call
// Retries after the first attempt: 1 + 4 gives five attempts, and a failing open sleeps 4 * 200 ms
// = 800 ms in total.
constexpr int kOpenRetries = 4;

// prefix := wide + '\' (unless it ends with one); used for listing and deleting.
struct SearchPath
{
  // The two extra units leave room for the added backslash and '*' when the path already fills a
  // wide path up to its terminator.
  char16_t units[kWidePathSize + 2];
  std::size_t prefixLength;
  bool valid;

  explicit SearchPath(const WidePath& wide)
  {
    // An empty path leaves units and prefixLength unset, so callers must test valid before using
    // either; it also keeps units[n - 1] below from reading before the array.
    valid = !wide.IsEmpty();
    if (!valid)
      return;
    std::size_t n = wide.length;
    for (std::size_t i = 0; i < n; ++i)
      units[i] = wide.units[i];
    if (units[n - 1] != u'\\')
      units[n++] = u'\\';
    prefixLength = n;
    units[n] = u'*';
    units[n + 1] = 0;
  }

  // prefix + name into full; false when it does not fit a wide path.
  bool Full(const char16_t* name, WidePath& full) const
  {
    std::size_t nameLength = 0;
    while (name[nameLength])
      ++nameLength;
    // The 1 counts the terminator. Without this test the copies below would run past the end of
    // full.units.
    if (prefixLength + nameLength + 1 > kWidePathSize)
      return false;
    for (std::size_t i = 0; i < prefixLength; ++i)
      full.units[i] = units[i];
    for (std::size_t i = 0; i < nameLength; ++i)
      full.units[prefixLength + i] = name[i];
    full.length = prefixLength + nameLength;
    full.units[full.length] = 0;
    return true;
  }
};

bool IsDotOrDotDot(const char16_t* name)
{
  return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

char16_t FoldASCII(char16_t c)
{
  return (c >= u'A' && c <= u'Z') ? (char16_t)(c + 32) : c;
}

// Only a is folded, so b must be given in lower case.
bool EqualsIgnoringCase(const char16_t* a, const char* b)
{
  for (; *a && *b; ++a, ++b)
    if (FoldASCII(*a) != (char16_t)*b)
      return false;
  // Both strings must end together; otherwise "cv" would match "cvs".
  return *a == 0 && *b == 0;
}

// Entries the listing never shows: hidden ones, dot files, "cvs", editor backups
// ending in '~' and ".tmp" files.
bool IsSkippedEntry(const PlatformFindData& data)
{
  const char16_t* name = data.name;
  if (IsDotOrDotDot(name) || (data.attributes & kPlatformAttributeHidden) || name[0] == u'.')
    return true;
  if (EqualsIgnoringCase(name, "cvs"))
    return true;
  std::size_t n = 0;
  while (name[n])
    ++n;
  if (n > 0 && name[n - 1] == u'~')
    return true;
  // For "a.TMP" n is 5, so the comparison starts at index 1 and matches; the length test keeps
  // shorter names from indexing before the start.
  return n >= 4 && EqualsIgnoringCase(name + n - 4, ".tmp");
}

// Adds full engine paths to out as it goes, children before their folder's own entry. A bad entry
// does not stop the walk, so on false out may still hold a partial listing.
bool ListFolderWide(const WidePath& wide, bool recursive, PathSet& out)
{
  SearchPath search(wide);
  if (!search.valid)
    return false;
  PlatformFindData data;
  PlatformFindHandle find = PlatformFindFirstFile(search.units, &data);
  if (find == kPlatformInvalidFindHandle)
    return false;
  bool failed = false;
  do
  {
    if (IsSkippedEntry(data))
      continue;
    WidePath full;
    if (!search.Full(data.name, full))
    {
      failed = true;
      // In a do-while loop, continue jumps to the condition, so the search still advances to the
      // next entry.
      continue;
    }
    bool isDirectory = (data.attributes & kPlatformAttributeDirectory) != 0;
    // A linked directory is listed but never walked: it may lead out of the tree.
    if (recursive && isDirectory && !(data.attributes & kPlatformAttributeReparsePoint))
      if (!ListFolderWide(full, true, out))
        failed = true;
    char text[kWidePathSize];
    std::size_t length = 0;
    if (!WidePathToEnginePath(full.units, full.length, text, sizeof(text), length))
    {
      failed = true;
      continue;
    }
    out.insert(EngineString(text, length));
  } while (PlatformFindNextFile(find, &data));
  // The search also stops on errors, and only this code means the listing is complete. It is read
  // before closing the find handle because that call may overwrite the last error.
  bool finished = PlatformGetLastError() == kPlatformErrorNoMoreFiles;
  PlatformFindClose(find);
  return finished && !failed;
}

// Works depth first, because a directory can be removed only once it is empty. One entry that
// cannot be deleted does not stop the others, but it makes the final result false.
bool DeleteDirectoryWide(const WidePath& wide)
{
  SearchPath search(wide);
  if (!search.valid)
    return false;
  PlatformFindData data;
  PlatformFindHandle find = PlatformFindFirstFile(search.units, &data);
  if (find == kPlatformInvalidFindHandle)
    return false;
  bool failed = false;
  do
  {
    if (IsDotOrDotDot(data.name))
      continue;
    WidePath full;
    if (!search.Full(data.name, full))
    {
      failed = true;
      continue;
    }
    if (data.attributes & kPlatformAttributeDirectory)
    {
      // A linked directory goes as a link: what it points at is not ours to delete.
      bool removed = (data.attributes & kPlatformAttributeReparsePoint) ? PlatformRemoveDirectory(full.units) : DeleteDirectoryWide(full);
      if (!removed)
        failed = true;
    }
    else
    {
      // Windows refuses to delete a read-only file, so the attribute is cleared first.
      if (data.attributes & kPlatformAttributeReadOnly)
        PlatformSetFileAttributes(full.units, kPlatformAttributeNormal);
      if (!PlatformDeleteFile(full.units))
        failed = true;
    }
  } while (PlatformFindNextFile(find, &data));
  if (PlatformGetLastError() != kPlatformErrorNoMoreFiles)
  {
    PlatformFindClose(find);
    return false;
  }
  // The search handle must be closed before the removal, since an open one keeps the directory in
  // use.
  PlatformFindClose(find);
  bool removed = PlatformRemoveDirectory(wide.units);
  return removed && !failed;
}

// The invalid value is ruled out first, because its bits would otherwise be read as attribute
// flags.
bool IsLinkedDirectory(const WidePath& wide)
{
  std::uint32_t attributes = PlatformGetFileAttributes(wide.units);
  return attributes != kPlatformInvalidAttributes && (attributes & kPlatformAttributeReparsePoint) && (attributes & kPlatformAttributeDirectory);
}

// A path that does not exist gives false for either kind, so a false FileExists does not imply a
// directory.
bool ExistsAs(const EngineString& absolutePath, bool directory)
{
  WidePath wide(absolutePath);
  if (wide.IsEmpty() || !PlatformPathFileExists(wide.units))
    return false;
  return PlatformPathIsDirectory(wide.units) == directory;
}

// The platform calls move at most 32 bits at a time: whole buffers go in chunks,
// and a short transfer is a failure.
template<class Byte, class Call>
bool TransferAll(PlatformFileHandle handle, Byte* buffer, std::size_t size, Call call)
{
  while (size > 0)
  {
    // A 2.5 GiB buffer goes as 1 GiB, 1 GiB and 0.5 GiB. A size of zero makes no call and
    // succeeds.
    std::uint32_t chunk = size > kChunk ? kChunk : (std::uint32_t)size;
    std::uint32_t done = 0;
    if (!call(handle, buffer, chunk, &done) || done != chunk)
      return false;
    buffer += chunk;
    size -= chunk;
  }
  return true;
}

bool WriteAll(PlatformFileHandle handle, const void* buffer, std::size_t size)
{
  return TransferAll(handle, static_cast<const char*>(buffer), size, PlatformWriteFile);
}

bool ReadAll(PlatformFileHandle handle, void* buffer, std::size_t size)
{
  return TransferAll(handle, static_cast<char*>(buffer), size, PlatformReadFile);
}
}

// ---------------------------------------------------------------------------- File

File::File() : m_Position(0), m_Handle(kPlatformInvalidHandle) {}

File::~File()
{
  if (m_Handle != kPlatformInvalidHandle)
    PlatformCloseHandle(m_Handle);
}

// Any file already open is closed first. When opening fails the path stays stored, though IsOpen
// is false.
bool File::Open(const EngineString& path, FileOpenMode mode, int options)
{
  Close();
  m_Path = path;
  m_Handle = OpenFileHandle(path, mode);
  m_Position = 0;
  int retries = 0;
  while (m_Handle == kPlatformInvalidHandle)
  {
    if (!(options & RetryOpen) || retries == kOpenRetries)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ++retries;
    m_Handle = OpenFileHandle(path, mode);
    m_Position = 0;
  }
  if (mode == FileOpenMode::Append)
  {
    // OpenFileHandle has already moved the pointer to the end; a move by zero from the current
    // place reads that offset back. If the query fails the file stays open with position -1, and
    // Write still works because it does not seek.
    std::int64_t end = 0;
    m_Position = PlatformSetFilePointer(m_Handle, 0, &end, kPlatformFileCurrent) ? end : -1;
  }
  return true;
}

bool File::Close()
{
  if (m_Handle != kPlatformInvalidHandle)
  {
    if (!PlatformCloseHandle(m_Handle))
      ENGINE_LOG_ENTRY(EngineString("Closing file ") + m_Path, kLogModeError, 0);
    // The handle is dropped even if closing it failed, so the destructor will not close it a
    // second time.
    m_Handle = kPlatformInvalidHandle;
  }
  m_Path.clear();
  return true;
}

bool File::SeekTo(std::int64_t position)
{
  // Consecutive accesses skip the platform call: after reading 100 bytes at 0, a read at 100 needs
  // no seek. This relies on m_Position matching the handle's real pointer or being -1.
  if (position == m_Position)
    return true;
  std::int64_t reached = -1;
  if (!PlatformSetFilePointer(m_Handle, position, &reached, kPlatformFileBegin) || reached != position)
    return false;
  m_Position = position;
  return true;
}

std::size_t File::ReadAt(std::int64_t position, void* buffer, std::size_t size)
{
  if (m_Handle == kPlatformInvalidHandle)
  {
    ENGINE_LOG_ENTRY("Reading failed because the file was not opened", kLogModeError, 0);
    return 0;
  }
  if (!SeekTo(position) || !ReadAll(m_Handle, buffer, size))
  {
    // Some chunks may have moved the pointer before the failure, so its place is unknown; -1 makes
    // the next access at an ordinary offset seek.
    m_Position = -1;
    return 0;
  }
  m_Position += (std::int64_t)size;
  return size;
}

bool File::WriteAt(std::int64_t position, const void* buffer, std::size_t size)
{
  if (m_Handle == kPlatformInvalidHandle)
  {
    ENGINE_LOG_ENTRY("Writing failed because the file was not opened", kLogModeError, 0);
    return false;
  }
  if (!SeekTo(position) || !WriteAll(m_Handle, buffer, size))
  {
    m_Position = -1;
    return false;
  }
  m_Position += (std::int64_t)size;
  return true;
}

bool File::Write(const void* buffer, std::size_t size)
{
  if (m_Handle == kPlatformInvalidHandle)
  {
    ENGINE_LOG_ENTRY("Writing failed because the file was not opened", kLogModeError, 0);
    return false;
  }
  if (!WriteAll(m_Handle, buffer, size))
  {
    // Later calls to Write keep the -1; only a successful ReadAt or WriteAt makes the position
    // known again.
    m_Position = -1;
    return false;
  }
  // After a failed access the stored position is unknown; a sequential write keeps it so.
  if (m_Position >= 0)
    m_Position += (std::int64_t)size;
  return true;
}

// ---------------------------------------------------------------- Paths and folders

bool IsAbsolutePath(const EngineString& path)
{
  if (path.empty())
    return false;
  // Any leading slash or a colon in second place counts: "/data", "C:/data" and also "C:data" are
  // absolute, "data/a.txt" is not.
  return path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':');
}

EngineString& GetEngineCurrentDirectory()
{
  static EngineString* directory = new EngineString();   // lives to the end of the process
  return *directory;
}

namespace
{
// The call is made for its side effect: it creates the string during the registered startup step
// instead of at first use.
bool InitializeEngineCurrentDirectory()
{
  GetEngineCurrentDirectory();
  return true;
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(CurrentDirectory, kRuntimeInitializeCurrentDirectory, InitializeEngineCurrentDirectory, nullptr);
}

void SetEngineCurrentDirectory(const EngineString& path)
{
  // The conversion works in place, so it runs on a copy, which is then swapped in.
  EngineString copy = path;
  ConvertBackslashesToSlashes(copy);
  GetEngineCurrentDirectory().swap(copy);
}

EngineString MakeAbsolutePath(const EngineString& path)
{
  if (IsAbsolutePath(path))
    return path;
  return JoinPath(GetEngineCurrentDirectory(), path);
}

bool FileExists(const EngineString& path)
{
  return ExistsAs(MakeAbsolutePath(path), false);
}

bool DirectoryExists(const EngineString& path)
{
  return ExistsAs(MakeAbsolutePath(path), true);
}

bool MakeDirectory(const EngineString& path)
{
  // A file of that name is a failure while an existing directory is a success. Only the last
  // component is created; missing parents are left to CreateDirectoryRecursive.
  if (FileExists(path))
    return false;
  if (DirectoryExists(path))
    return true;
  EngineString absolutePath = MakeAbsolutePath(path);
  WidePath wide(absolutePath);
  if (!PlatformCreateDirectory(wide.units))
  {
    EngineString error = GetWin32ErrorText(PlatformGetLastError());
    ConsolePrintf("CreateDirectory '%s' failed: %s\n", absolutePath.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool CreateDirectoryRecursive(const EngineString& path)
{
  EngineString absolutePath = MakeAbsolutePath(path);
  if (DirectoryExists(absolutePath))
    return true;
  if (FileExists(absolutePath))
    return false;
  EngineString parent = ParentPathOf(absolutePath);
  // With only "C:/a" present, "C:/a/b/c" recurses once to make "C:/a/b" and then makes "c".
  // Requiring a shorter parent ends the recursion at a root whose parent is itself.
  if (!parent.empty() && parent.size() < absolutePath.size() && !DirectoryExists(parent) && !CreateDirectoryRecursive(parent))
    return false;
  // The second test accepts a directory that another thread or process created between the check
  // and the call.
  return MakeDirectory(absolutePath) || DirectoryExists(absolutePath);
}

bool SetFileFlags(const EngineString& path, int mask, int values)
{
  WidePath wide(MakeAbsolutePath(path));
  std::uint32_t current = PlatformGetFileAttributes(wide.units);
  if (current == kPlatformInvalidAttributes)
    return false;
  auto toAttributes = [current](int flags) {
    std::uint32_t bits = 0;
    // The temporary flag applies to files only; for a directory it is dropped from both mask and
    // values.
    if ((flags & FileFlagTemporary) && !(current & kPlatformAttributeDirectory))
      bits |= kPlatformAttributeTemporary;
    if (flags & FileFlagDontIndex)
      bits |= kPlatformAttributeNotContentIndexed;
    return bits;
  };
  // Attributes named by mask are cleared, then those in values are set: mask 3 with values 1 marks
  // a file temporary and removes its not-indexed attribute. Other attributes keep their state.
  std::uint32_t attributes = (current & ~toAttributes(mask)) | toAttributes(values);
  return PlatformSetFileAttributes(wide.units, attributes);
}

bool DeleteFileOrDirectory(const EngineString& path)
{
  // Test and act on the same resolved path.
  EngineString absolutePath = MakeAbsolutePath(path);
  if (DirectoryExists(absolutePath))
    return DeleteDirectoryRecursive(absolutePath);
  // Unlike files inside a deleted directory, a single file does not have its read-only attribute
  // cleared here.
  WidePath wide(absolutePath);
  return !wide.IsEmpty() && PlatformDeleteFile(wide.units);
}

bool DeleteDirectoryRecursive(const EngineString& path)
{
  WidePath wide(path);
  if (wide.IsEmpty())
    return false;
  // DeleteDirectoryWide checks for links only among the entries below its argument, so a link
  // given as the top path must be caught here, or its target's contents would be deleted.
  if (IsLinkedDirectory(wide))
    return PlatformRemoveDirectory(wide.units);
  return DeleteDirectoryWide(wide);
}

bool RenameFileOrDirectory(const EngineString& from, const EngineString& to)
{
  WidePath source(MakeAbsolutePath(from));
  WidePath target(MakeAbsolutePath(to));
  return !source.IsEmpty() && !target.IsEmpty() && PlatformMoveFileReplace(source.units, target.units);
}

// Lists one level only and adds to out without clearing it. The set keeps the full paths sorted
// and free of duplicates.
bool GetFolderContentsAtPath(const EngineString& path, PathSet& out)
{
  WidePath wide(path);
  if (wide.IsEmpty())
    return false;
  return ListFolderWide(wide, false, out);
}

// A folder is in use when any listed entry below it is. Entries the listing skips, such as hidden
// and ".tmp" files, are not tested.
bool IsFileOrDirectoryInUse(const EngineString& path)
{
  EngineString absolutePath = MakeAbsolutePath(path);
  WidePath wide(absolutePath);
  if (wide.IsEmpty())
    return false;
  if (DirectoryExists(absolutePath))
  {
    if (IsLinkedDirectory(wide))
      return false;   // not part of this tree
    PathSet entries;
    // A folder that cannot be listed completely is reported as not in use.
    if (!ListFolderWide(wide, false, entries))
      return false;
    for (const EngineString& entry : entries)
      if (IsFileOrDirectoryInUse(entry))
        return true;
    return false;
  }
  if (FileExists(absolutePath))
  {
    // OPEN_EXISTING: a file removed in between is not in use and is not made again.
    PlatformFileHandle handle = PlatformCreateFile(wide.units, kPlatformGenericRead | kPlatformGenericWrite, kPlatformShareNone, kPlatformOpenExisting);
    // Asking for read and write access with no sharing fails while another handle holds the file
    // open, which is what makes this a test for use.
    if (handle == kPlatformInvalidHandle)
    {
      std::uint32_t error = PlatformGetLastError();
      // Every error other than a vanished file or path counts as in use, including a refusal for
      // lack of rights.
      return error != kPlatformErrorFileNotFound && error != kPlatformErrorPathNotFound;
    }
    PlatformCloseHandle(handle);
    return false;
  }
  return false;
}

bool IsLinkPath(const EngineString& path)
{
  WidePath wide(path);
  if (wide.IsEmpty())
    return false;
  std::uint32_t attributes = PlatformGetFileAttributes(wide.units);
  return attributes != kPlatformInvalidAttributes && (attributes & kPlatformAttributeReparsePoint) != 0;
}

EngineString GetApplicationPath()
{
  char16_t units[kWidePathSize];
  std::uint32_t count = PlatformGetModuleFileName(units, kWidePathSize);
  char text[kWidePathSize];
  std::size_t length = 0;
  if (count == 0 || !WidePathToEnginePath(units, count, text, sizeof(text), length))
    return EngineString();
  return EngineString(text, length);
}

EngineString GetApplicationFolder()
{
  return ParentPathOf(GetApplicationPath());
}

// --------------------------------------------------------------- Whole-file access

PlatformFileHandle OpenFileHandle(const EngineString& path, FileOpenMode mode)
{
  // Readers share the file with everyone, while the writing modes demand it for themselves. Write
  // discards existing contents; ReadWrite and Append keep them and create the file if it is
  // missing.
  std::uint32_t access, share, creation;
  switch (mode)
  {
    case FileOpenMode::Read: access = kPlatformGenericRead; share = kPlatformShareAll; creation = kPlatformOpenExisting; break;
    case FileOpenMode::Write: access = kPlatformGenericWrite; share = kPlatformShareNone; creation = kPlatformCreateAlways; break;
    case FileOpenMode::ReadWrite: access = kPlatformGenericRead | kPlatformGenericWrite; share = kPlatformShareNone; creation = kPlatformOpenAlways; break;
    case FileOpenMode::Append: access = kPlatformGenericWrite; share = kPlatformShareNone; creation = kPlatformOpenAlways; break;
    default: return kPlatformInvalidHandle;
  }
  WidePath wide(path);
  PlatformFileHandle handle = PlatformCreateFile(wide.units, access, share, creation);
  // The pointer is moved to the end once, at opening; later writes go wherever the pointer then
  // stands.
  if (handle != kPlatformInvalidHandle && mode == FileOpenMode::Append)
    PlatformSetFilePointer(handle, 0, nullptr, kPlatformFileEnd);
  return handle;
}

// Zero is returned for an empty file and also for one that cannot be opened or measured, so it
// does not prove that the file exists.
std::int64_t GetFileLength(const EngineString& path)
{
  PlatformFileHandle handle = OpenFileHandle(path, FileOpenMode::Read);
  if (handle == kPlatformInvalidHandle)
    return 0;
  std::int64_t size = 0;
  if (!PlatformGetFileSize(handle, &size))
    size = 0;
  PlatformCloseHandle(handle);
  return size;
}

bool ReadFileRange(const EngineString& path, void* buffer, std::int64_t position, std::size_t size)
{
  PlatformFileHandle handle = OpenFileHandle(path, FileOpenMode::Read);
  if (handle == kPlatformInvalidHandle)
    return false;
  std::int64_t fileSize = 0;
  std::int64_t reached = -1;
  // Only size is compared with the file's length. A range running past the end fails in ReadAll:
  // with 100 bytes, position 60 and size 50, just 40 arrive and the short transfer gives false.
  bool ok = PlatformGetFileSize(handle, &fileSize) && (std::uint64_t)fileSize >= size
    && PlatformSetFilePointer(handle, position, &reached, kPlatformFileBegin) && reached == position
    && ReadAll(handle, buffer, size);
  PlatformCloseHandle(handle);
  return ok;
}

bool ReadEntireFile(EngineString& out, const EngineString& path)
{
  PlatformFileHandle handle = OpenFileHandle(path, FileOpenMode::Read);
  if (handle == kPlatformInvalidHandle)
    return false;
  std::int64_t size = 0;
  if (!PlatformGetFileSize(handle, &size))
  {
    PlatformCloseHandle(handle);
    return false;
  }
  bool ok = true;
  try
  {
    // The string is sized first so that the file can be read straight into its storage. The
    // handlers turn a failed allocation into false, so the handle below is still closed.
    out.resize((std::size_t)size);
  }
  catch (const std::bad_alloc&)
  {
    ok = false;   // reported by the memory manager
  }
  catch (const std::length_error&)
  {
    ok = false;
  }
  if (ok)
    ok = ReadAll(handle, out.data(), out.size());
  // Clears partly read contents. The early returns above happen before out is touched and leave
  // its old text.
  if (!ok)
    out.clear();
  PlatformCloseHandle(handle);
  return ok;
}

bool WriteEntireFile(const void* data, std::size_t size, const EngineString& path)
{
  // The new contents go to a hidden sibling first (listings skip ".tmp" names), which
  // then replaces the file in one rename.
  GUID guid;
  GenerateGUID(guid);
  // "save.dat" becomes something like "save.dat.1a2b3c4d.tmp". Being in the same folder keeps the
  // rename on one volume, and the random part keeps simultaneous writers off each other's
  // temporary file.
  EngineString temporary = path + "." + GUIDToString(guid).substr(0, 8) + ".tmp";
  WidePath wideTemporary(temporary);
  WidePath widePath(path);
  if (widePath.IsEmpty() || wideTemporary.IsEmpty())
    return false;
  PlatformFileHandle handle = OpenFileHandle(temporary, FileOpenMode::Write);
  if (handle == kPlatformInvalidHandle)
    return false;
  bool ok = WriteAll(handle, data, size);
  // The close stands first in the expression so that it runs even after a failed write. It must
  // also precede the rename, because the handle was opened without sharing; a failed close counts
  // as a failed write.
  ok = PlatformCloseHandle(handle) && ok;
  ok = ok && PlatformMoveFileReplace(wideTemporary.units, widePath.units);
  // Any failure removes the temporary file, and the destination has not been replaced.
  if (!ok)
    PlatformDeleteFile(wideTemporary.units);
  return ok;
}

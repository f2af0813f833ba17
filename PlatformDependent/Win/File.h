#pragma once
// The engine's gateway to the file system. Paths are UTF-8 EngineStrings with '/';
// they become wide paths (WidePath.h) only at the file API.

#include <cstddef>
#include <cstdint>
#include <set>
#include "Platform/WinAPI/PlatformFile.h"
#include "Runtime/Utilities/EngineString.h"

enum class FileOpenMode
{
  Read = 0,
  Write = 1,       // create or truncate
  ReadWrite = 2,
  Append = 3
};

enum FileOpenOptions
{
  RetryOpen = 2    // up to five attempts, 0.2 s apart
};

enum FileFlags
{
  FileFlagTemporary = 1,
  FileFlagDontIndex = 2
};

typedef std::set<EngineString, std::less<EngineString>, STLAllocator<EngineString> > PathSet;

class File
{
public:
  File();
  ~File();   // closes a handle its owner forgot
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open(const EngineString& path, FileOpenMode mode, int options = 0);
  bool Close();
  // Bytes read: size on success, 0 on failure.
  std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t size);
  bool WriteAt(std::int64_t position, const void* buffer, std::size_t size);
  // At the handle's own pointer, without seeking.
  bool Write(const void* buffer, std::size_t size);

  bool IsOpen() const { return m_Handle != kPlatformInvalidHandle; }
  std::int64_t GetPosition() const { return m_Position; }
  const EngineString& GetPath() const { return m_Path; }

private:
  bool SeekTo(std::int64_t position);

  std::int64_t m_Position;     // -1 after a failed access: the next one seeks
  EngineString m_Path;
  PlatformFileHandle m_Handle;
};

bool IsAbsolutePath(const EngineString& path);
EngineString& GetEngineCurrentDirectory();
void SetEngineCurrentDirectory(const EngineString& path);
EngineString MakeAbsolutePath(const EngineString& path);

bool FileExists(const EngineString& path);
bool DirectoryExists(const EngineString& path);
bool MakeDirectory(const EngineString& path);
// Makes the folder and its missing parents; true when it exists afterwards.
bool CreateDirectoryRecursive(const EngineString& path);
bool SetFileFlags(const EngineString& path, int mask, int values);
bool DeleteFileOrDirectory(const EngineString& path);
bool DeleteDirectoryRecursive(const EngineString& path);
// Moves a file or folder, replacing an existing file at the destination.
bool RenameFileOrDirectory(const EngineString& from, const EngineString& to);
bool GetFolderContentsAtPath(const EngineString& path, PathSet& out);
bool IsFileOrDirectoryInUse(const EngineString& path);
// True for a symbolic link (file or folder); false for anything else or nothing.
bool IsLinkPath(const EngineString& path);
EngineString GetApplicationPath();
EngineString GetApplicationFolder();

PlatformFileHandle OpenFileHandle(const EngineString& path, FileOpenMode mode);
std::int64_t GetFileLength(const EngineString& path);
bool ReadFileRange(const EngineString& path, void* buffer, std::int64_t position, std::size_t size);
bool ReadEntireFile(EngineString& out, const EngineString& path);
// Writes beside the file and renames over it: a failed write keeps the old file.
bool WriteEntireFile(const void* data, std::size_t size, const EngineString& path);

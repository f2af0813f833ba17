#pragma once
// Stand-in for the Windows file API (CreateFileW and friends) on POSIX.
// Paths are wide: UTF-16, zero-terminated, '\' or '/' as separators. Share modes are
// kept with open-file-description locks, so they hold across processes as well.

#include <cstddef>
#include <cstdint>
#include "Platform/WinAPI/PlatformFaults.h"

typedef std::intptr_t PlatformFileHandle;
constexpr PlatformFileHandle kPlatformInvalidHandle = -1;

enum : std::uint32_t
{
  kPlatformGenericRead = 1,
  kPlatformGenericWrite = 2
};

enum : std::uint32_t
{
  kPlatformShareNone = 0,
  kPlatformShareRead = 1,
  kPlatformShareWrite = 2,
  kPlatformShareDelete = 4,
  kPlatformShareAll = 7
};

enum : std::uint32_t
{
  kPlatformCreateAlways = 2,
  kPlatformOpenExisting = 3,
  kPlatformOpenAlways = 4
};

enum : std::uint32_t
{
  kPlatformFileBegin = 0,
  kPlatformFileCurrent = 1,
  kPlatformFileEnd = 2
};

enum : std::uint32_t
{
  kPlatformAttributeReadOnly = 0x1,
  kPlatformAttributeHidden = 0x2,
  kPlatformAttributeDirectory = 0x10,
  kPlatformAttributeNormal = 0x80,
  kPlatformAttributeTemporary = 0x100,
  kPlatformAttributeReparsePoint = 0x400,
  kPlatformAttributeNotContentIndexed = 0x2000,
  kPlatformInvalidAttributes = 0xFFFFFFFFu
};

// Message text for an error code; false when the code has none.
bool PlatformFormatErrorText(std::uint32_t error, char* buffer, std::size_t size);

PlatformFileHandle PlatformCreateFile(const char16_t* path, std::uint32_t access, std::uint32_t share, std::uint32_t creation);
bool PlatformCloseHandle(PlatformFileHandle handle);
bool PlatformReadFile(PlatformFileHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done);
bool PlatformWriteFile(PlatformFileHandle handle, const void* buffer, std::uint32_t size, std::uint32_t* done);
bool PlatformSetFilePointer(PlatformFileHandle handle, std::int64_t distance, std::int64_t* newPosition, std::uint32_t method);
bool PlatformGetFileSize(PlatformFileHandle handle, std::int64_t* size);

bool PlatformDeleteFile(const char16_t* path);
bool PlatformCreateDirectory(const char16_t* path);
// Removes an empty directory, or a symbolic link to a directory (the link only).
bool PlatformRemoveDirectory(const char16_t* path);
// MoveFileEx with MOVEFILE_REPLACE_EXISTING.
bool PlatformMoveFileReplace(const char16_t* from, const char16_t* to);
std::uint32_t PlatformGetFileAttributes(const char16_t* path);
bool PlatformSetFileAttributes(const char16_t* path, std::uint32_t attributes);
bool PlatformPathFileExists(const char16_t* path);
bool PlatformPathIsDirectory(const char16_t* path);

// GetModuleFileNameW of the running executable: units written, 0 on failure.
std::uint32_t PlatformGetModuleFileName(char16_t* buffer, std::uint32_t size);

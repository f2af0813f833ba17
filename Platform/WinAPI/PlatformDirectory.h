#pragma once
// Stand-in for FindFirstFileW / FindNextFileW / FindClose on POSIX. The search
// pattern is a directory followed by a separator and "*"; "." and ".." come back
// too, as they do on Windows.

#include <cstdint>

struct PlatformFindData
{
  std::uint32_t attributes;
  char16_t name[260];
};

typedef std::intptr_t PlatformFindHandle;
constexpr PlatformFindHandle kPlatformInvalidFindHandle = -1;

PlatformFindHandle PlatformFindFirstFile(const char16_t* search, PlatformFindData* data);
// False at the end (last error kPlatformErrorNoMoreFiles) or on an error.
bool PlatformFindNextFile(PlatformFindHandle handle, PlatformFindData* data);
bool PlatformFindClose(PlatformFindHandle handle);

#pragma once
// The Windows attributes POSIX has no place for (hidden, temporary, not indexed),
// kept per file identity for the life of the process. Read-only maps to the
// owner's write permission.
#include <cstdint>
#include <sys/stat.h>

std::uint32_t PlatformAttributesOf(const char* nativePath, const struct stat& linkStat);
void StorePlatformFileAttributes(const struct stat& st, std::uint32_t attributes);
void ForgetPlatformFileAttributes(const struct stat& st);

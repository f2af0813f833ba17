#pragma once
// Wide (UTF-16) <-> native (UTF-8, '/') path text for the POSIX stand-ins.
#include <cstddef>
#include <cstdint>

constexpr std::size_t kPlatformNativePathSize = 4 * 1100;

// False (last error set) when the wide text holds a lone surrogate or does not fit.
bool PlatformWideToNativePath(const char16_t* wide, char* native, std::size_t nativeSize);
// UTF-8 to UTF-16 of a directory entry name; false for names that are not UTF-8.
bool PlatformNativeNameToWide(const char* native, char16_t* wide, std::size_t wideSize);

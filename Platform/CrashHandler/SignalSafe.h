#pragma once
// Services the crash report may use from a signal handler: raw system calls, no heap,
// no locks, no locale. Everything here is async-signal-safe.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// printf-like into a fixed buffer (always terminated; the length written, cut to fit).
// Conversions: %s %c %d %i %u %x %X %p %%, with '-', '0', a width and 'l'/'ll'.
int SafeFormat(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int SafeFormatV(char* buffer, size_t size, const char* format, va_list arguments);

size_t SafeLength(const char* text);
// Appends text to a terminated buffer of the given size; false when it had to cut.
bool SafeAppend(char* buffer, size_t size, const char* text);
// Case-insensitive (ASCII) equality.
bool SafeEqualNoCase(const char* a, const char* b);

enum SafeMakeFolderResult { kSafeFolderMade = 0, kSafeFolderExisted = 1, kSafeFolderFailed = -1 };
SafeMakeFolderResult SafeMakeFolder(const char* path);
bool SafeRemoveFolder(const char* path);   // only when empty
// Opens for writing, truncating; with exclusive, fails when the file exists. -1 on failure.
int SafeCreateFile(const char* path, bool exclusive);
int SafeOpenForReading(const char* path);
bool SafeWriteAll(int file, const void* data, size_t size);
bool SafeWriteAt(int file, uint64_t offset, const void* data, size_t size);
long SafeRead(int file, void* buffer, size_t size);
void SafeClose(int file);
bool SafeDeleteFile(const char* path);
bool SafeCopyFile(const char* from, const char* to);
// Size and last-write time (seconds since 1970) of a file; false when it can't be had.
bool SafeFileInfo(const char* path, uint64_t& size, int64_t& modifiedSeconds);
// Reads a whole small file (procfs) into the buffer, terminated; the length or -1.
long SafeReadWholeFile(const char* path, char* buffer, size_t size);
void SafeWriteStandardError(const char* text);

// Copies memory of this process without faulting: the bytes copied (0 when unreadable).
size_t SafeReadMemory(uint64_t address, void* buffer, size_t size);

int64_t SafeNowSeconds();
uint32_t SafeThreadID();
uint32_t SafeProcessID();

// Local time stamps need the time zone, which is read before any crash.
void PrepareSafeLocalTime();
// "%d-%02d-%02d_%02d%02d%02d" of the local time, seconds rounded down to even.
void SafeFormatTimeStamp(int64_t unixSeconds, char* buffer, size_t size);

// Physical and swap memory in bytes, from /proc/meminfo; false when unreadable.
struct SafeMemoryStatus
{
  uint64_t totalPhysical = 0, availablePhysical = 0;
  uint64_t totalSwap = 0, freeSwap = 0;
  uint64_t totalVirtual = 0, availableVirtual = 0;
};
bool SafeReadMemoryStatus(SafeMemoryStatus& status);

// UTF-8 to UTF-16 code units (invalid bytes become U+FFFD); the units written, the
// output terminated. Cut at capacity - 1 units.
size_t SafeUtf8ToUtf16(const char* text, uint16_t* out, size_t capacity);

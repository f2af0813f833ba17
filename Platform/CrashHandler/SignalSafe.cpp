/*
 * Provides formatting, file, memory and clock helpers that work on caller or stack buffers and
 * reach the kernel through thin wrappers. Formatted text runs through SafeFormatV, whose output is
 * cut to the buffer and terminated whenever the size is not zero. The open, read and write
 * wrappers retry after EINTR, and the /proc readers build on them through SafeReadWholeFile. The
 * one piece of shared state is the local time offset: PrepareSafeLocalTime sets it, and
 * SafeFormatTimeStamp only adds it, so the first must run earlier for stamps to show local time.
 */
#include "Platform/CrashHandler/SignalSafe.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace
{
// A bounded text sink. Put drops characters once only the terminator's byte is left, so length
// stays below size and counts what was stored, not what was asked for.
struct Output
{
  char* buffer;
  size_t size;
  size_t length;
  void Put(char c)
  {
    if (length + 1 < size)
      buffer[length++] = c;
  }
};

// Text longer than width is written whole. Fill on the right is spaces whatever pad says, since
// zeros after a number would change its value.
void PutPadded(Output& out, const char* text, size_t length, int width, bool left, char pad)
{
  int fill = width > (int)length ? width - (int)length : 0;
  if (!left)
    for (int i = 0; i < fill; ++i)
      out.Put(pad);
  for (size_t i = 0; i < length; ++i)
    out.Put(text[i]);
  if (left)
    for (int i = 0; i < fill; ++i)
      out.Put(' ');
}

// Digits come out lowest first and are then reversed. The do loop runs at least once, so 0 prints
// as "0". A 64-bit value has at most 20 decimal digits, which fits both arrays even with a sign.
void PutNumber(Output& out, unsigned long long value, bool negative, unsigned base, bool upper, int width, bool left, char pad)
{
  char digits[24];
  int count = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do
  {
    digits[count++] = set[value % base];
    value /= base;
  } while (value != 0);
  char text[26];
  size_t length = 0;
  if (negative && pad == '0')
  {
    // With zero padding the sign must come before the fill: -5 with "%03d" puts '-', then pads "5"
    // to the remaining width 2, giving "-05".
    out.Put('-');
    width = width > 0 ? width - 1 : 0;
  }
  else if (negative)
    text[length++] = '-';
  while (count > 0)
    text[length++] = digits[--count];
  PutPadded(out, text, length, width, left, pad);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
  // Moves day 0 to 0000-03-01. For input 0: era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306,
  // mp 10, which gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t dayOfEra = days - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t mp = (5 * dayOfYear + 2) / 153;
  day = (int)(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = (int)(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so they add one.
  year = (int)(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Stays 0, meaning UTC, until PrepareSafeLocalTime has run.
long s_LocalOffsetSeconds = 0;
}

// Handles the flags '-' and '0', a width, any number of 'l' and the conversions below; there is no
// precision. Arguments must match the format's types, as with printf. Returns the stored length,
// which after a cut is shorter than the full text.
int SafeFormatV(char* buffer, size_t size, const char* format, va_list arguments)
{
  if (size == 0)
    return 0;
  Output out{buffer, size, 0};
  for (const char* p = format; *p != '\0'; ++p)
  {
    if (*p != '%')
    {
      out.Put(*p);
      continue;
    }
    ++p;
    bool left = false;
    char pad = ' ';
    for (; *p == '-' || *p == '0'; ++p)
    {
      if (*p == '-')
        left = true;
      else
        pad = '0';
    }
    int width = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
      width = width * 10 + (*p - '0');
    int longs = 0;
    for (; *p == 'l'; ++p)
      ++longs;
    switch (*p)
    {
    case 'd':
    case 'i':
    {
      long long value = longs >= 2 ? va_arg(arguments, long long) : longs == 1 ? va_arg(arguments, long) : va_arg(arguments, int);
      bool negative = value < 0;
      // Negating in unsigned arithmetic also works for the smallest long long, whose positive
      // value does not fit the signed type.
      unsigned long long magnitude = negative ? 0ull - (unsigned long long)value : (unsigned long long)value;
      PutNumber(out, magnitude, negative, 10, false, width, left, left ? ' ' : pad);
      break;
    }
    case 'u':
    case 'x':
    case 'X':
    {
      unsigned long long value = longs >= 2 ? va_arg(arguments, unsigned long long)
                               : longs == 1 ? va_arg(arguments, unsigned long) : va_arg(arguments, unsigned int);
      PutNumber(out, value, false, *p == 'u' ? 10 : 16, *p == 'X', width, left, left ? ' ' : pad);
      break;
    }
    case 'p':
    {
      unsigned long long value = (unsigned long long)(uintptr_t)va_arg(arguments, void*);
      // Without a width a pointer gets 16 zero-padded digits and no "0x".
      PutNumber(out, value, false, 16, false, width > 0 ? width : 16, left, '0');
      break;
    }
    case 'c':
      out.Put((char)va_arg(arguments, int));
      break;
    case 's':
    {
      const char* text = va_arg(arguments, const char*);
      if (text == nullptr)
        text = "(null)";
      PutPadded(out, text, SafeLength(text), width, left, ' ');
      break;
    }
    case '%':
      out.Put('%');
      break;
    case '\0':
      // A format ending in '%' steps back so that the loop's ++p lands on the terminator instead
      // of passing it.
      --p;
      break;
    default:
      // An unknown conversion is echoed and takes no argument, so the arguments after it stay in
      // step.
      out.Put('%');
      out.Put(*p);
      break;
    }
  }
  buffer[out.length] = '\0';
  return (int)out.length;
}

int SafeFormat(char* buffer, size_t size, const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  int length = SafeFormatV(buffer, size, format, arguments);
  va_end(arguments);
  return length;
}

size_t SafeLength(const char* text)
{
  size_t length = 0;
  while (text[length] != '\0')
    ++length;
  return length;
}

// The buffer must already hold a terminated string. On false it keeps the part that fitted, still
// terminated.
bool SafeAppend(char* buffer, size_t size, const char* text)
{
  size_t length = SafeLength(buffer);
  for (; *text != '\0'; ++text)
  {
    if (length + 1 >= size)
    {
      buffer[length] = '\0';
      return false;
    }
    buffer[length++] = *text;
  }
  buffer[length] = '\0';
  return true;
}

// Folds ASCII letters only; other bytes must match exactly.
bool SafeEqualNoCase(const char* a, const char* b)
{
  for (;; ++a, ++b)
  {
    char x = (*a >= 'A' && *a <= 'Z') ? (char)(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? (char)(*b + 32) : *b;
    if (x != y)
      return false;
    if (x == '\0')
      return true;
  }
}

SafeMakeFolderResult SafeMakeFolder(const char* path)
{
  if (::mkdir(path, 0777) == 0)
    return kSafeFolderMade;
  // EEXIST is also reported when the name belongs to something other than a folder.
  return errno == EEXIST ? kSafeFolderExisted : kSafeFolderFailed;
}

bool SafeRemoveFolder(const char* path)
{
  return ::rmdir(path) == 0;
}

int SafeCreateFile(const char* path, bool exclusive)
{
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  int file;
  do
    file = ::open(path, flags, 0666);
  while (file < 0 && errno == EINTR);
  return file;
}

int SafeOpenForReading(const char* path)
{
  int file;
  do
    file = ::open(path, O_RDONLY | O_CLOEXEC);
  while (file < 0 && errno == EINTR);
  return file;
}

bool SafeWriteAll(int file, const void* data, size_t size)
{
  const char* bytes = static_cast<const char*>(data);
  // write may take only part of the data, so the loop goes on from where it stopped. On false,
  // some bytes may already be in the file.
  while (size > 0)
  {
    ssize_t written = ::write(file, bytes, size);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes += written;
    size -= (size_t)written;
  }
  return true;
}

// pwrite leaves the file position alone, so earlier parts can be filled in without disturbing
// sequential writes.
bool SafeWriteAt(int file, uint64_t offset, const void* data, size_t size)
{
  const char* bytes = static_cast<const char*>(data);
  while (size > 0)
  {
    ssize_t written = ::pwrite(file, bytes, size, (off_t)offset);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes += written;
    offset += (uint64_t)written;
    size -= (size_t)written;
  }
  return true;
}

long SafeRead(int file, void* buffer, size_t size)
{
  ssize_t got;
  do
    got = ::read(file, buffer, size);
  while (got < 0 && errno == EINTR);
  return (long)got;
}

void SafeClose(int file)
{
  if (file >= 0)
    ::close(file);
}

bool SafeDeleteFile(const char* path)
{
  return ::unlink(path) == 0;
}

// Replaces an existing target. When a read or write fails, the part copied so far stays there.
bool SafeCopyFile(const char* from, const char* to)
{
  int in = SafeOpenForReading(from);
  if (in < 0)
    return false;
  int out = SafeCreateFile(to, false);
  if (out < 0)
  {
    SafeClose(in);
    return false;
  }
  char chunk[4096];
  bool ok = true;
  for (;;)
  {
    long got = SafeRead(in, chunk, sizeof(chunk));
    if (got == 0)
      break;
    if (got < 0 || !SafeWriteAll(out, chunk, (size_t)got))
    {
      ok = false;
      break;
    }
  }
  SafeClose(in);
  SafeClose(out);
  return ok;
}

bool SafeFileInfo(const char* path, uint64_t& size, int64_t& modifiedSeconds)
{
  struct stat info;
  if (::stat(path, &info) != 0)
    return false;
  size = (uint64_t)info.st_size;
  modifiedSeconds = (int64_t)info.st_mtim.tv_sec;
  return true;
}

// Returns -1 when the file cannot be opened or size is 0, else the bytes read. A read error ends
// the text like end of file does, and a longer file is cut to size - 1 bytes without notice.
long SafeReadWholeFile(const char* path, char* buffer, size_t size)
{
  if (size == 0)
    return -1;
  int file = SafeOpenForReading(path);
  if (file < 0)
    return -1;
  size_t length = 0;
  // Reads until nothing more comes instead of asking for the size first: /proc files report size 0
  // and may arrive in pieces.
  while (length + 1 < size)
  {
    long got = SafeRead(file, buffer + length, size - 1 - length);
    if (got <= 0)
      break;
    length += (size_t)got;
  }
  SafeClose(file);
  buffer[length] = '\0';
  return (long)length;
}

void SafeWriteStandardError(const char* text)
{
  SafeWriteAll(2, text, SafeLength(text));
}

// Returns how many bytes from address on were copied, which may be fewer than size; 0 means the
// first byte was unreadable.
size_t SafeReadMemory(uint64_t address, void* buffer, size_t size)
{
  // The kernel checks the source range, so an unmapped address gives EFAULT instead
  // of a second fault inside the handler.
  struct iovec local = {buffer, size};
  struct iovec remote = {reinterpret_cast<void*>(address), size};
  ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
  if (got > 0)
    return (size_t)got;
  if (size <= 1)
    return 0;
  // A range crossing into an unmapped page: copy what lies before it.
  size_t half = size / 2;
  size_t first = SafeReadMemory(address, buffer, half);
  if (first < half)
    return first;
  // The second half is read only when the first came whole, so the result is an unbroken run. If 8
  // bytes are asked for, the last 3 are unreadable and crossing reads fail, the halves yield 4 + 1
  // = 5. The depth grows with the logarithm of size.
  return first + SafeReadMemory(address + half, static_cast<char*>(buffer) + half, size - half);
}

int64_t SafeNowSeconds()
{
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return (int64_t)now.tv_sec;
}

uint32_t SafeThreadID()
{
  return (uint32_t)::syscall(SYS_gettid);
}

uint32_t SafeProcessID()
{
  return (uint32_t)::getpid();
}

// tzset and localtime_r may take locks and use the heap, so this belongs in normal running, not in
// a signal handler. The offset is the one in force now; a later daylight saving change is not
// followed.
void PrepareSafeLocalTime()
{
  ::tzset();
  time_t now = ::time(nullptr);
  struct tm local;
  if (::localtime_r(&now, &local) != nullptr)
    s_LocalOffsetSeconds = local.tm_gmtoff;
}

void SafeFormatTimeStamp(int64_t unixSeconds, char* buffer, size_t size)
{
  int64_t local = unixSeconds + s_LocalOffsetSeconds;
  // Rounds down for times before 1970 too: -1 gives day -1 and second 86399, where plain division
  // would give day 0 and a negative second.
  int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  int64_t second = local - days * 86400;
  int year, month, day;
  CivilFromDays(days, year, month, day);
  // Seconds are rounded down to an even number, so 37 becomes 36 and two times a second apart can
  // share a stamp.
  int hour = (int)(second / 3600), minute = (int)(second / 60 % 60), seconds = (int)(second % 60) / 2 * 2;
  SafeFormat(buffer, size, "%d-%02d-%02d_%02d%02d%02d", year, month, day, hour, minute, seconds);
}

namespace
{
// Finds "key:" at the start of a line and returns its value in bytes, or 0 when the key is absent.
// "SwapTotal: 2048 kB" gives 2097152.
uint64_t MemInfoValue(const char* text, const char* key)
{
  size_t keyLength = SafeLength(key);
  for (const char* line = text; *line != '\0';)
  {
    bool match = true;
    for (size_t i = 0; i < keyLength; ++i)
      if (line[i] != key[i])
      {
        match = false;
        break;
      }
    // The colon must follow at once, so a key that merely begins a longer name does not match.
    if (match && line[keyLength] == ':')
    {
      const char* p = line + keyLength + 1;
      while (*p == ' ')
        ++p;
      uint64_t value = 0;
      for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + (uint64_t)(*p - '0');
      return value * 1024;   // kB
    }
    while (*line != '\0' && *line != '\n')
      ++line;
    if (*line == '\n')
      ++line;
  }
  return 0;
}
}

bool SafeReadMemoryStatus(SafeMemoryStatus& status)
{
  char text[4096];
  if (SafeReadWholeFile("/proc/meminfo", text, sizeof(text)) <= 0)
    return false;
  status.totalPhysical = MemInfoValue(text, "MemTotal");
  status.availablePhysical = MemInfoValue(text, "MemAvailable");
  status.totalSwap = MemInfoValue(text, "SwapTotal");
  status.freeSwap = MemInfoValue(text, "SwapFree");
  // User address space of x86-64 Linux: 128 TiB, less what this process has mapped.
  status.totalVirtual = 1ull << 47;
  status.availableVirtual = status.totalVirtual;
  char statm[128];
  if (SafeReadWholeFile("/proc/self/statm", statm, sizeof(statm)) > 0)
  {
    // The first number in statm is the mapped size in pages. If it cannot be read,
    // availableVirtual keeps the full total.
    uint64_t pages = 0;
    for (const char* p = statm; *p >= '0' && *p <= '9'; ++p)
      pages = pages * 10 + (uint64_t)(*p - '0');
    uint64_t mapped = pages * (uint64_t)::sysconf(_SC_PAGESIZE);
    if (mapped < status.totalVirtual)
      status.availableVirtual = status.totalVirtual - mapped;
  }
  // A missing MemTotal counts as failure; the other values may be 0, as on a machine without swap.
  return status.totalPhysical != 0;
}

// Returns the number of 16-bit units without the terminator. Malformed input becomes U+FFFD, and
// text that does not fit is cut between characters.
size_t SafeUtf8ToUtf16(const char* text, uint16_t* out, size_t capacity)
{
  if (capacity == 0)
    return 0;
  size_t count = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0)
  {
    uint32_t code;
    int extra;
    if (*p < 0x80) { code = *p; extra = 0; }
    else if ((*p & 0xE0) == 0xC0) { code = *p & 0x1F; extra = 1; }
    else if ((*p & 0xF0) == 0xE0) { code = *p & 0x0F; extra = 2; }
    else if ((*p & 0xF8) == 0xF0) { code = *p & 0x07; extra = 3; }
    else { code = 0xFFFD; extra = -1; }
    ++p;
    if (extra > 0)
    {
      for (int i = 0; i < extra; ++i)
      {
        // The offending byte is not consumed: it starts the next character, and if it is the
        // terminator the outer loop ends there instead of running past it.
        if ((*p & 0xC0) != 0x80)
        {
          code = 0xFFFD;
          break;
        }
        code = (code << 6) | (*p & 0x3F);
        ++p;
      }
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      code = 0xFFFD;
    if (code >= 0x10000)
    {
      // Needs room for both halves and the terminator, so a surrogate pair is never split.
      if (count + 2 >= capacity)
        break;
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
      // give 0xDE00.
      code -= 0x10000;
      out[count++] = (uint16_t)(0xD800 + (code >> 10));
      out[count++] = (uint16_t)(0xDC00 + (code & 0x3FF));
    }
    else
    {
      if (count + 1 >= capacity)
        break;
      out[count++] = (uint16_t)code;
    }
  }
  out[count] = 0;
  return count;
}

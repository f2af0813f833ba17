/*
 * Converts path text between UTF-16 and UTF-8 one code point at a time, checking the encoding
 * strictly in both directions. Each loop reserves room for the longest possible character plus the
 * terminator before it writes. On false the output may be partly written and unterminated, so
 * callers must not use it.
 */
#include "Platform/WinAPI/PlatformPathText.h"
#include "Platform/WinAPI/PlatformFaults.h"

bool PlatformWideToNativePath(const char16_t* wide, char* native, std::size_t nativeSize)
{
  std::size_t n = 0;
  for (std::size_t i = 0; wide[i] != 0; ++i)
  {
    std::uint32_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF)
    {
      std::uint32_t low = wide[i + 1];
      if (low < 0xDC00 || low > 0xDFFF)
      {
        PlatformSetLastError(kPlatformErrorInvalidName);
        return false;
      }
      // Example: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 hex, written below as F0 9F 98
      // 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    else if (c >= 0xDC00 && c <= 0xDFFF)
    {
      PlatformSetLastError(kPlatformErrorInvalidName);
      return false;
    }
    if (c == '\\')
      c = '/';
    if (n + 5 > nativeSize)
    {
      PlatformSetLastError(kPlatformErrorFilenameTooLong);
      return false;
    }
    if (c < 0x80)
      native[n++] = (char)c;
    else if (c < 0x800)
    {
      native[n++] = (char)(0xC0 | (c >> 6));
      native[n++] = (char)(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
      native[n++] = (char)(0xE0 | (c >> 12));
      native[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
      native[n++] = (char)(0x80 | (c & 0x3F));
    }
    else
    {
      native[n++] = (char)(0xF0 | (c >> 18));
      native[n++] = (char)(0x80 | ((c >> 12) & 0x3F));
      native[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
      native[n++] = (char)(0x80 | (c & 0x3F));
    }
  }
  native[n] = 0;
  return true;
}

bool PlatformNativeNameToWide(const char* native, char16_t* wide, std::size_t wideSize)
{
  const unsigned char* s = (const unsigned char*)native;
  std::size_t n = 0;
  while (*s)
  {
    std::uint32_t c = *s;
    // Number of continuation bytes, or -1 for a byte that cannot start a character. C0 and C1
    // could only start overlong forms, so two-byte sequences need no range check later.
    int extra = c < 0x80 ? 0 : c < 0xC2 ? -1 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : c < 0xF5 ? 3 : -1;
    if (extra < 0)
      return false;
    if (extra > 0)
      c &= 0x3F >> extra;
    for (int k = 1; k <= extra; ++k)
    {
      // The terminating zero is no continuation byte, so a name cut off mid-character stops here,
      // before anything past its end is read.
      if ((s[k] & 0xC0) != 0x80)
        return false;
      c = (c << 6) | (s[k] & 0x3F);
    }
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
      return false;
    s += extra + 1;
    if (n + 3 > wideSize)
      return false;
    if (c >= 0x10000)
    {
      c -= 0x10000;
      wide[n++] = (char16_t)(0xD800 + (c >> 10));
      wide[n++] = (char16_t)(0xDC00 + (c & 0x3FF));
    }
    else
      wide[n++] = (char16_t)c;
  }
  wide[n] = 0;
  return true;
}

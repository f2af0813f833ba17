/*
 * Decodes UTF-8 in one pass: a table gives the sequence length from the lead byte, the sequence is
 * checked as a whole, then its bytes are summed into a code point and written as one or two units.
 * The array and unbounded forms both go through the bounded converter. The other direction joins
 * surrogate pairs first and then picks the byte count by value. The array forms size their target
 * for the worst case and cut it to the real count afterwards.
 */
#include "Runtime/Utilities/UTF8.h"
#include <cstdint>

namespace
{
// Number of bytes after the lead byte; 4 and 5 mark the illegal 5- and 6-byte forms.
const char kTrailingBytes[256] = {
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1, 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
  2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2, 3,3,3,3,3,3,3,3,4,4,4,4,5,5,5,5
};

// Sum of the marker bits that the shift-and-add loop leaves in the code point, by number of
// trailing bytes. C3 A9 adds up to 0x3169; less 0x3080 that is 0xE9.
const std::uint32_t kOffsets[6] = { 0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u };

// Reads from the last byte back to the second, so the cases fall through. The second byte has
// narrower limits after some leads: they shut out overlong forms (E0, F0), surrogates (ED) and
// values above 0x10FFFF (F4). The caller must have length bytes available.
bool IsLegalUTF8(const unsigned char* source, int length)
{
  unsigned char a;
  const unsigned char* p = source + length;
  switch (length)
  {
    default: return false;
    case 4: if ((a = *--p) < 0x80 || a > 0xBF) return false; [[fallthrough]];
    case 3: if ((a = *--p) < 0x80 || a > 0xBF) return false; [[fallthrough]];
    case 2:
      if ((a = *--p) > 0xBF) return false;
      switch (*source)
      {
        case 0xE0: if (a < 0xA0) return false; break;
        case 0xED: if (a > 0x9F) return false; break;
        case 0xF0: if (a < 0x90) return false; break;
        case 0xF4: if (a > 0x8F) return false; break;
        default: if (a < 0x80) return false;
      }
      [[fallthrough]];
    case 1: if (*source >= 0x80 && *source < 0xC2) return false;
  }
  return *source <= 0xF4;
}
}

bool ConvertUTF8ToUTF16Bounded(const char* text, std::size_t byteCount, char16_t* out, std::size_t outCapacity, std::size_t& outCount, std::size_t* consumed)
{
  const unsigned char* source = (const unsigned char*)text;
  const unsigned char* end = source + byteCount;
  std::size_t n = 0;
  while (source < end)
  {
    int extra = kTrailingBytes[*source];
    if (extra >= end - source)
      break;   // cut off by the end of the text
    if (!IsLegalUTF8(source, extra + 1))
    {
      outCount = 0;
      if (consumed) *consumed = 0;
      return false;
    }
    std::uint32_t c = 0;
    for (int i = extra; i >= 0; --i)
    {
      c += *source++;
      if (i) c <<= 6;
    }
    c -= kOffsets[extra];
    int units = c > 0xFFFF && c <= 0x10FFFF ? 2 : 1;
    // Tested for the whole character before writing, so a surrogate pair is never split at the end
    // of the array.
    if (n + units > outCapacity)
    {
      outCount = 0;
      if (consumed) *consumed = 0;
      return false;
    }
    if (c <= 0xFFFF)
      out[n++] = (c >= 0xD800 && c <= 0xDFFF) ? (char16_t)0xFFFD : (char16_t)c;
    else if (c > 0x10FFFF)
      out[n++] = (char16_t)0xFFFD;
    else
    {
      // 0x1F600 becomes 0xF600 here: the top ten bits give D83D, the low ten DE00.
      c -= 0x10000;
      out[n++] = (char16_t)((c >> 10) + 0xD800);
      out[n++] = (char16_t)((c & 0x3FF) + 0xDC00);
    }
  }
  outCount = n;
  // Points at the start of a cut-off sequence, so a caller can carry on from there once more bytes
  // are there.
  if (consumed) *consumed = (std::size_t)(source - (const unsigned char*)text);
  return true;
}

bool ConvertUTF8ToUTF16(const char* text, std::size_t byteCount, char16_t* out, std::size_t& outCount)
{
  // byteCount units are enough: one to three bytes give one unit, four bytes give two.
  return ConvertUTF8ToUTF16Bounded(text, byteCount, out, byteCount, outCount);
}

bool UTF8ToUTF16Array(const EngineString& text, UTF16Array& array)
{
  array.resize(text.size());
  std::size_t count = 0;
  if (!ConvertUTF8ToUTF16(text.data(), text.size(), array.data(), count))
  {
    array.clear();
    return false;
  }
  array.resize(count);
  return true;
}

bool ConvertUTF16ToUTF8(const char16_t* units, std::size_t count, char* out, std::size_t& outCount)
{
  unsigned char* target = (unsigned char*)out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i)
  {
    std::uint32_t c = units[i];
    // The i + 1 test keeps a high surrogate in last place from reading past the end. Unpaired, it
    // takes the three-byte branch below: D800 becomes ED A0 80, which the UTF-8 decoder above
    // refuses.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
    {
      c = ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00) + 0x10000;
      ++i;
    }
    if (c < 0x80)
      target[n++] = (unsigned char)c;
    else if (c < 0x800)
    {
      target[n++] = (unsigned char)(0xC0 | (c >> 6));
      target[n++] = (unsigned char)(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
      target[n++] = (unsigned char)(0xE0 | (c >> 12));
      target[n++] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
      target[n++] = (unsigned char)(0x80 | (c & 0x3F));
    }
    else
    {
      target[n++] = (unsigned char)(0xF0 | (c >> 18));
      target[n++] = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
      target[n++] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
      target[n++] = (unsigned char)(0x80 | (c & 0x3F));
    }
  }
  outCount = n;
  return true;
}

bool UTF16ArrayToUTF8(const UTF16Array& array, EngineString& text)
{
  text.resize(array.size() * 4);
  std::size_t count = 0;
  ConvertUTF16ToUTF8(array.data(), array.size(), text.data(), count);
  text.resize(count);
  return true;
}

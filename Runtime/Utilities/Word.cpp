/*
 * Parses, compares and edits text byte by byte, without regard to locale or encoding in its own
 * loops. The number readers stop at the first character they can't use instead of reporting an
 * error, so IsNumericText is the one to ask whether a whole text is a number. The editing helpers
 * work on EngineString and report "nothing found" as an empty result or -1.
 */
#include "Runtime/Utilities/Word.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int CompareIgnoringCase(const char* a, const char* b)
{
  for (;; ++a, ++b)
  {
    // Signed, so bytes from 0x80 up sort before all ASCII, whatever the signedness of char.
    signed char ca = (signed char)ToLowerASCII(*a);
    signed char cb = (signed char)ToLowerASCII(*b);
    if (ca != cb)
      return (int)ca - (int)cb;
    if (ca == 0)
      return 0;
  }
}

int CompareIgnoringCase(const EngineString& a, const EngineString& b)
{
  // Compares up to the first zero byte, even if a string holds more after it.
  return CompareIgnoringCase(a.c_str(), b.c_str());
}

bool TextStartsWith(const char* text, const char* prefix)
{
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

EngineString IntegerToText(int value)
{
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), "%i", value);
  return EngineString(buffer);
}

EngineString ConcatTexts(std::string_view a, std::string_view b)
{
  EngineString result;
  result.reserve(a.size() + b.size());
  result.append(a.data(), a.size());
  result.append(b.data(), b.size());
  return result;
}

int ParseDecimalInt(const char* text)
{
  // The engine's long is 32 bits wide elsewhere: out-of-range text saturates there
  // instead of wrapping.
  long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return (int)value;
}

bool IsNumericText(const char* text)
{
  if (text == nullptr)
    return false;
  bool digit = false;
  bool separator = false;
  for (const char* p = text; *p; ++p)
  {
    char c = *p;
    if (c >= '0' && c <= '9')
      digit = true;
    else if ((c == '+' || c == '-') && p == text)
      continue;
    else if ((c == '.' || c == ',') && !separator)
      separator = true;
    else
      return false;
  }
  // A sign or separator alone, such as "-" or ".", has no digit and is not a number; "1,5" is.
  return digit;
}

bool IsNumericText(const EngineString& text)
{
  // An embedded zero is not part of any number.
  return text.find('\0') == EngineString::npos && IsNumericText(text.c_str());
}

// Sums in double and rounds to float once at the end. "-2.5x" gives -2.5 with consumed 4. A lone
// "-" gives consumed 1, so a non-zero count doesn't prove that digits were read.
float ParseSimpleFloat(const char* text, int* consumed)
{
  const char* p = text;
  double sign = 1.0;
  if (*p == '-' || *p == '+')
  {
    if (*p == '-')
      sign = -1.0;
    ++p;
  }
  double value = 0.0;
  while (*p >= '0' && *p <= '9')
    value = value * 10.0 + (*p++ - '0');
  if (*p == '.')
  {
    ++p;
    double weight = 0.1;
    while (*p >= '0' && *p <= '9')
    {
      value += (*p++ - '0') * weight;
      weight *= 0.1;
    }
  }
  if (consumed)
    *consumed = (int)(p - text);
  return (float)(sign * value);
}

// Each field has its own hex digits, so "3.5.1f2" becomes 0x03518002 and "10.2" becomes
// 0x10208000. The release codes rise from d through a and b to f, which lets versions be compared
// as plain integers while the first major digit is below 8. Null or empty text gives 0.
int VersionTextToNumber(const char* text)
{
  if (text == nullptr || *text == 0)
    return 0;
  const char* p = text;
  unsigned tens = 0;
  unsigned units = (unsigned)(*p++ - '0') & 0xF;
  if (*p >= '0' && *p <= '9')
  {
    tens = units;
    units = (unsigned)(*p++ - '0') & 0xF;
  }
  unsigned minor = 0, patch = 0, release = 0x8000, build = 0;
  bool stop = false;
  for (unsigned* part : { &minor, &patch })
  {
    if (stop || *p != '.')
      continue;
    ++p;
    if (*p == 0)
    {
      stop = true;   // a lone '.' at the end
      continue;
    }
    *part = (unsigned)(*p++ - '0') & 0xF;
  }
  if (!stop && *p)
  {
    switch (*p++)
    {
      case 'd': release = 0x2000; break;
      case 'a': release = 0x4000; break;
      case 'b': release = 0x6000; break;
      case 'f': case 'F': case 'r': case 'R': release = 0x8000; break;
      default: release = 0; break;
    }
    for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i)
      build = build * 10 + (unsigned)(*p++ - '0');
  }
  build %= 1000;
  unsigned result = (tens << 28) | (units << 24) | (minor << 20) | (patch << 16) | release
    | ((build / 100) << 8) | (((build / 10) % 10) << 4) | (build % 10);
  return (int)result;
}

void ReplaceAllInString(EngineString& text, const EngineString& search, const EngineString& replacement, std::size_t start)
{
  // An empty search text matches at every position, so the loop below would not end.
  if (search.empty())
    return;
  std::size_t pos = start;
  while ((pos = text.find(search, pos)) != EngineString::npos)
  {
    text.replace(pos, search.size(), replacement);
    // Steps over the inserted text: replacing "a" with "aa" would otherwise find its own output
    // for ever.
    pos += replacement.size();
  }
}

EngineString TrimCharacters(const EngineString& text, const char* set)
{
  std::size_t first = text.find_first_not_of(set);
  if (first == EngineString::npos)
    return EngineString(text.get_allocator());
  std::size_t last = text.find_last_not_of(set);
  return text.substr(first, last - first + 1);
}

EngineStringList SplitText(const char* text, std::size_t length, char separator)
{
  EngineStringList pieces;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= length; ++i)
  {
    // The end test comes first, so text[length] is not read. It closes the last piece; empty
    // pieces are dropped, and "a,,b," gives "a" and "b".
    if (i == length || text[i] == separator)
    {
      if (i > begin)
        pieces.push_back(EngineString(text + begin, i - begin));
      begin = i + 1;
    }
  }
  return pieces;
}

int FindLineAfter(const EngineString& text, const char* needle)
{
  std::size_t pos = text.find(needle);
  if (pos == EngineString::npos)
    return -1;
  pos = text.find_first_of("\r\n", pos + std::strlen(needle));
  if (pos == EngineString::npos)
    return -1;
  // Takes the whole run of breaks, so blank lines are skipped: in "x=1\r\n\r\ny" the needle "x"
  // gives 7.
  pos = text.find_first_not_of("\r\n", pos);
  if (pos == EngineString::npos)
    return -1;
  return (int)pos;
}

bool IsArrayElementZeroName(const char* name, std::size_t length, int arraySize, bool* endsWithZero)
{
  // At least one character must stand before "[0]". The result is also true for a larger array
  // without that suffix; endsWithZero tells the two apart.
  bool zero = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
  if (endsWithZero)
    *endsWithZero = zero;
  return arraySize > 1 || zero;
}

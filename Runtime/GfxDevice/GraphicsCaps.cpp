/*
 * Holds the process-wide capability record and answers whole-word extension searches and look-ups
 * in the fixed vertex channel tables, where a channel outside 0 to 5 gives size 0.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include <cstring>

GraphicsCaps gGraphicsCaps;

bool FindExtensionInList(const char* list, const char* name)
{
  if (name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr || list == nullptr)
    return false;
  const size_t length = std::strlen(name);
  // A hit inside a longer word is skipped and the search resumes one character on: "GL_foo" in
  // "GL_foobar GL_foo" fails at the first place and matches at the second.
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name))
  {
    // The list start is tested first, so at[-1] stays inside the string.
    const bool startsWord = at == list || at[-1] == ' ';
    const bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord)
      return true;
  }
  return false;
}

namespace
{
const int kDefaultChannelSizes[6] = {12, 12, 4, 8, 8, 16};
const int kChannelComponentCounts[6] = {3, 3, 1, 2, 2, 4};
}

int GetDefaultVertexChannelSize(int channel)
{
  return channel >= 0 && channel < 6 ? kDefaultChannelSizes[channel] : 0;
}

int GetVertexChannelComponentCount(int channel)
{
  return channel >= 0 && channel < 6 ? kChannelComponentCounts[channel] : 0;
}

int GetVertexFormatComponentSize(int format)
{
  return format == 0 ? 4 : 0;
}

int SumDefaultChannelSizes(const void* const channels[6])
{
  int sum = 0;
  for (int i = 0; i < 6; ++i)
    if (channels[i] != nullptr)
      sum += kDefaultChannelSizes[i];
  return sum;
}

/*
 * Parses the maps text in one pass with a single pointer that the helpers advance, folding
 * neighbouring mappings of one file into one range. Paths are copied into the caller's array, so
 * the scratch buffer is free again after the read. The finished array can then be searched by
 * address.
 */
#include "Platform/CrashHandler/ProcessModules.h"

#include "Platform/CrashHandler/SignalSafe.h"

namespace
{
// Leaves p on the first character that is not a lower-case hex digit, which is how the caller
// finds the '-' between start and end.
uint64_t ParseHex(const char*& p)
{
  uint64_t value = 0;
  for (;; ++p)
  {
    char c = *p;
    if (c >= '0' && c <= '9')
      value = value * 16 + (uint64_t)(c - '0');
    else if (c >= 'a' && c <= 'f')
      value = value * 16 + (uint64_t)(c - 'a' + 10);
    else
      return value;
  }
}

void SkipField(const char*& p)
{
  while (*p != ' ' && *p != '\n' && *p != '\0')
    ++p;
  while (*p == ' ')
    ++p;
}

// b points into the maps text and has no terminator, hence its length. The final check keeps
// "/lib/a.so.1" from matching "/lib/a.so".
bool SamePath(const char* a, const char* b, size_t lengthOfB)
{
  for (size_t i = 0; i < lengthOfB; ++i)
    if (a[i] != b[i])
      return false;
  return a[lengthOfB] == '\0';
}
}

int ReadProcessModules(ProcessModule* modules, int maxModules, char* scratch, size_t scratchSize)
{
  if (SafeReadWholeFile("/proc/self/maps", scratch, scratchSize) <= 0)
    return 0;
  int count = 0;
  for (const char* p = scratch; *p != '\0';)
  {
    // "start-end perms offset dev inode   path"
    uint64_t start = ParseHex(p);
    if (*p == '-')
      ++p;
    uint64_t end = ParseHex(p);
    while (*p == ' ')
      ++p;
    SkipField(p);   // perms
    SkipField(p);   // offset
    SkipField(p);   // dev
    SkipField(p);   // inode
    const char* path = p;
    while (*p != '\n' && *p != '\0')
      ++p;
    size_t length = (size_t)(p - path);
    if (*p == '\n')
      ++p;
    // Drops anonymous mappings and bracketed names such as "[heap]". A path without room for its
    // terminator is skipped, not cut.
    if (length == 0 || path[0] != '/' || length >= kMaxProcessModulePath)
      continue;
    // Files mapped more than once in a row (code, data, read-only parts) are one module.
    if (count > 0 && SamePath(modules[count - 1].path, path, length))
    {
      // Mappings 1000-2000 and 2000-5000 of one file become 1000-5000.
      if (end > modules[count - 1].end)
        modules[count - 1].end = end;
      continue;
    }
    // Tested after the merge, so a full array can still extend its last module.
    if (count == maxModules)
      break;
    ProcessModule& module = modules[count++];
    module.base = start;
    module.end = end;
    for (size_t i = 0; i < length; ++i)
      module.path[i] = path[i];
    module.path[length] = '\0';
  }
  return count;
}

const ProcessModule* FindProcessModule(const ProcessModule* modules, int count, uint64_t address)
{
  for (int i = 0; i < count; ++i)
    if (address >= modules[i].base && address < modules[i].end)
      return &modules[i];
  return nullptr;
}

#pragma once
// The executable and shared objects mapped into this process, from /proc/self/maps,
// read without the heap so a crash report can list them.
#include <cstddef>
#include <cstdint>

enum { kMaxProcessModulePath = 512 };

struct ProcessModule
{
  uint64_t base;   // start of the file's first mapping
  uint64_t end;    // end of its last mapping
  char path[kMaxProcessModulePath];
};

// Fills up to maxModules entries in address order; the count. The scratch buffer holds
// the maps text (a few hundred KiB covers large processes; what does not fit is cut).
int ReadProcessModules(ProcessModule* modules, int maxModules, char* scratch, size_t scratchSize);
// The module holding an address, or null.
const ProcessModule* FindProcessModule(const ProcessModule* modules, int count, uint64_t address);

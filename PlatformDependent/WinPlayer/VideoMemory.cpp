#include "PlatformDependent/WinPlayer/VideoMemory.h"

#include <cstdint>

#include "Platform/WinAPI/PlatformDisplayAdapters.h"

namespace
{
const uint64_t kOneMiB = 0x100000;
const int kFallbackMB = 64;
const int kVideoDeviceCount = 8;

bool DrivesOutput(const PlatformDisplayAdapter& adapter, const char* monitor)
{
  for (const std::string& output : adapter.connectedOutputs)
    if (monitor == nullptr || monitor[0] == '\0' || output == monitor)
      return true;
  return false;
}

int WholeMiB(uint64_t bytes)
{
  uint64_t megabytes = bytes >> 20;
  return megabytes > (uint64_t)INT32_MAX ? INT32_MAX : (int)megabytes;
}

int Report(int megabytes, const char* how, const char** method)
{
  if (method != nullptr)
    *method = how;
  return megabytes;
}
}

int DetectVideoMemoryMBUnder(const std::string& sysfsRoot, const char* monitor, const char** method)
{
  std::vector<PlatformDisplayAdapter> adapters = PlatformListDisplayAdapters(sysfsRoot);

  // The adapter that drives the monitor: its own memory, else what it may borrow from
  // the system (integrated parts report little or none of their own).
  for (const PlatformDisplayAdapter& adapter : adapters)
  {
    if (!DrivesOutput(adapter, monitor))
      continue;
    const uint64_t sizes[] = {adapter.dedicatedVideoMemory, 0 /* no dedicated system memory here */, adapter.sharedSystemMemory};
    for (uint64_t size : sizes)
      if (size >= kOneMiB)
        return Report(WholeMiB(size), "DXGI", method);
    break;
  }

  // Any of the first video devices that states its memory. Less than 1 MiB would be a
  // size of 0 MB, which no caller can work with: such a device counts as silent.
  for (const PlatformDisplayAdapter& adapter : adapters)
    if (adapter.index < kVideoDeviceCount && adapter.dedicatedVideoMemory >= kOneMiB)
      return Report(WholeMiB(adapter.dedicatedVideoMemory), "registry", method);

  return Report(kFallbackMB, "fallback", method);
}

int DetectVideoMemoryMB(const char* monitor, const char** method)
{
  return DetectVideoMemoryMBUnder("/sys", monitor, method);
}

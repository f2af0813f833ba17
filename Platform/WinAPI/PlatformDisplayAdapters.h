#pragma once
// The display adapters of the machine as the kernel's DRM sysfs entries describe them
// (stands in for DXGI's adapter list and the video device keys of the registry).
#include <cstdint>
#include <string>
#include <vector>

struct PlatformDisplayAdapter
{
  int index = -1;                   // N of "cardN"
  std::string driver;               // the kernel driver's name ("amdgpu", "i915", ...), "" when unknown
  std::vector<std::string> connectedOutputs;   // connector names with status "connected" ("HDMI-A-1")
  // Sizes in bytes, 0 when the driver does not tell; a value that is not a plain
  // decimal number of 64 bits counts as not told.
  uint64_t dedicatedVideoMemory = 0;   // mem_info_vram_total
  uint64_t sharedSystemMemory = 0;     // mem_info_gtt_total
};

// The "cardN" entries under <root>/class/drm in index order (root: "/sys", or a test's
// fake tree). Connector entries ("cardN-HDMI-A-1") are outputs of their card, not cards.
std::vector<PlatformDisplayAdapter> PlatformListDisplayAdapters(const std::string& sysfsRoot);

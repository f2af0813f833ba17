/*
 * Builds the adapter list from one sorted listing of the DRM folder. Card names become adapters,
 * and the same listing is searched again for each card's connectors, while driver and memory sizes
 * come from the card's device folder. Whatever cannot be read becomes an empty string or zero, and
 * an unreadable folder gives an empty list.
 */
#include "Platform/WinAPI/PlatformDisplayAdapters.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace
{
std::string FirstLine(const std::string& path)
{
  std::ifstream file(path);
  std::string line;
  if (!file || !std::getline(file, line))
    return std::string();
  return line;
}

// A plain decimal number that fits 64 bits, else 0.
uint64_t ReadSize(const std::string& path)
{
  std::string text = FirstLine(path);
  // The largest 64-bit value has 20 digits, so longer text cannot be accepted.
  if (text.empty() || text.size() > 20)
    return 0;
  uint64_t value = 0;
  for (char c : text)
  {
    if (c < '0' || c > '9')
      return 0;
    uint64_t digit = (uint64_t)(c - '0');
    // Checked before multiplying, because the product could wrap. 18446744073709551615 just
    // passes; with a final 6 the limit is one lower and the result is 0.
    if (value > (UINT64_MAX - digit) / 10)
      return 0;
    value = value * 10 + digit;
  }
  return value;
}

// "cardN" gives N; anything else (connectors, render nodes) gives -1.
int CardIndex(const std::string& name)
{
  // At most eight characters leave four digits, so the index stays within 9999 and cannot
  // overflow.
  if (name.size() < 5 || name.compare(0, 4, "card") != 0 || name.size() > 8)
    return -1;
  int index = 0;
  for (size_t i = 4; i < name.size(); ++i)
  {
    if (name[i] < '0' || name[i] > '9')
      return -1;
    index = index * 10 + (name[i] - '0');
  }
  return index;
}

std::vector<std::string> Entries(const std::string& folder)
{
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str()))
  {
    while (dirent* entry = readdir(dir))
      names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string DriverName(const std::string& deviceFolder)
{
  char target[1024];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t length = readlink((deviceFolder + "/driver").c_str(), target, sizeof(target) - 1);
  if (length <= 0)
    return std::string();
  std::string path(target, (size_t)length);
  size_t slash = path.rfind('/');
  // A link target of "../../bus/pci/drivers/i915" gives "i915".
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}

std::vector<PlatformDisplayAdapter> PlatformListDisplayAdapters(const std::string& sysfsRoot)
{
  const std::string drm = sysfsRoot + "/class/drm/";
  std::vector<std::string> names = Entries(drm);
  std::vector<PlatformDisplayAdapter> adapters;
  for (const std::string& name : names)
  {
    int index = CardIndex(name);
    if (index < 0)
      continue;
    PlatformDisplayAdapter adapter;
    adapter.index = index;
    const std::string device = drm + name + "/device";
    adapter.driver = DriverName(device);
    adapter.dedicatedVideoMemory = ReadSize(device + "/mem_info_vram_total");
    adapter.sharedSystemMemory = ReadSize(device + "/mem_info_gtt_total");
    // The dash keeps card1 from claiming the connectors of card10. From "card1-HDMI-A-1" the part
    // after it, "HDMI-A-1", is kept.
    const std::string prefix = name + "-";
    for (const std::string& output : names)
      if (output.compare(0, prefix.size(), prefix) == 0 && FirstLine(drm + output + "/status") == "connected")
        adapter.connectedOutputs.push_back(output.substr(prefix.size()));
    adapters.push_back(adapter);
  }
  // The names were sorted as text, which puts card10 before card2, so the adapters are ordered
  // again by number.
  std::sort(adapters.begin(), adapters.end(),
            [](const PlatformDisplayAdapter& a, const PlatformDisplayAdapter& b) { return a.index < b.index; });
  return adapters;
}

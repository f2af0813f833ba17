#include "PlatformDependent/Win/SystemInfo.h"
#include <cstring>
#include <string>
#include "Platform/WinAPI/PlatformGuid.h"
#include "Platform/WinAPI/PlatformPreferenceStore.h"
#include "Platform/WinAPI/PlatformSystemInfo.h"
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/Utilities/GenerateHash.h"
#include "Runtime/Utilities/FormatToString.h"

namespace
{
struct LanguageEntry
{
  const char* code;
  int number;
};
// ISO 639 codes of the languages the engine numbers, in the order of their English names.
const LanguageEntry kLanguages[] = {
  {"af", 0}, {"ar", 1}, {"eu", 2}, {"be", 3}, {"bg", 4}, {"ca", 5}, {"zh", 6}, {"cs", 7},
  {"da", 8}, {"nl", 9}, {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15},
  {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21},
  {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"nn", 26}, {"pl", 27},
  {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"hr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34},
  {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};

EngineString ToEngine(const std::string& text)
{
  return EngineString(text.c_str(), text.size());
}

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The stored device id: a GUID made on first use and kept in the preference store.
std::string StoredDeviceGuid()
{
  static const char kZeroGuid[] = "{00000000-0000-0000-0000-000000000000}";
  PreferenceValues values;
  if (PlatformReadPreferences("Zentu Technologies", "Device", values))
  {
    auto found = values.find("DeviceId");
    if (found != values.end() && found->second.type == kPreferenceString && !found->second.data.empty())
      return std::string(found->second.data.c_str());
  }
  PlatformGuid guid;
  if (!PlatformCreateGuid(&guid))
    return kZeroGuid;
  EngineString formatted = FormatToString("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1, guid.data2, guid.data3,
    guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
  std::string text(formatted.c_str());
  bool stored = PlatformUpdatePreferences("Zentu Technologies", "Device", [&](PreferenceValues& all) {
    PreferenceValue value;
    value.type = kPreferenceString;
    value.data = text + '\0';
    all["DeviceId"] = value;
  });
  return stored ? text : std::string(kZeroGuid);
}
}

int GetProcessorCount()
{
  return PlatformGetProcessorCount();
}

int MemoryBytesToMB(unsigned long long bytes)
{
  return int((bytes + 0xFFFFFull) >> 20);
}

int GetSystemMemorySizeMB()
{
  return MemoryBytesToMB(PlatformGetPhysicalMemoryBytes());
}

int SystemLanguageFromLocaleName(const char* locale)
{
  if (locale == nullptr)
    return 40;
  char code[4] = {};
  std::size_t length = 0;
  while (length < 3 && locale[length] >= 'a' && locale[length] <= 'z')
  {
    code[length] = locale[length];
    ++length;
  }
  char next = locale[length];
  bool ends = next == '\0' || next == '_' || next == '.' || next == '@' || next == '-';
  if (length != 2 || !ends)
    return 40;
  for (const LanguageEntry& entry : kLanguages)
    if (std::strcmp(entry.code, code) == 0)
      return entry.number;
  return 40;
}

int GetSystemLanguage()
{
  return SystemLanguageFromLocaleName(PlatformGetUserLocaleName().c_str());
}

EngineString GetOperatingSystemText()
{
  static const EngineString text = [] {
    std::string system, release, machine;
    std::string distribution = PlatformGetDistributionName();
    if (!PlatformGetKernelVersion(system, release, machine))
      return EngineString("unknown Linux version");
    std::string name = distribution.empty() ? system : distribution;
    bool wide = sizeof(void*) == 8;
    return FormatToString("%s (%s %s)%s", name.c_str(), system.c_str(), release.c_str(), wide ? " 64bit" : "");
  }();
  return text;
}

EngineString TidyProcessorName(const char* text)
{
  EngineString out;
  if (text == nullptr)
    return out;
  const char* c = text;
  while (*c != '\0' && IsBlank(*c))
    ++c;
  // Each run of white space keeps only its last character.
  for (; *c != '\0'; ++c)
  {
    if (IsBlank(*c) && IsBlank(c[1]))
      continue;
    out += *c;
  }
  return out;
}

EngineString GetProcessorName()
{
  static const EngineString name = [] {
    std::string raw = PlatformGetProcessorNameString();
    EngineString tidy = TidyProcessorName(raw.c_str());
    return tidy.empty() ? EngineString("Unknown") : tidy;
  }();
  return name;
}

EngineString GetDeviceName()
{
  static const EngineString name = [] {
    std::string computer = PlatformGetComputerName();
    return computer.empty() ? EngineString(".") : ToEngine(computer);
  }();
  return name;
}

EngineString GetDeviceModel()
{
  static const EngineString model = FormatToString("%s (%d MB)", GetProcessorName().c_str(), GetSystemMemorySizeMB());
  return model;
}

EngineString GetDeviceUniqueIdentifier()
{
  static const EngineString identifier = [] {
    std::string identity = PlatformGetMachineID();
    if (identity.empty())
      identity = StoredDeviceGuid();
    return GenerateHash(identity.data(), identity.size());
  }();
  return identifier;
}

EngineString GetLocalAppDataLowFolder()
{
  static const EngineString folder = ToEngine(PlatformGetUserDataFolder());
  return folder;
}

EngineString GetTempFolder()
{
  static const EngineString folder = [] {
    std::string path = PlatformGetTempFolder();
    if (path.empty() || path.back() != '/')
      path += '/';
    return ToEngine(path);
  }();
  return folder;
}

/*
 * Reads the input back ends to use, as a list of names in stored order, from a semicolon-separated
 * player preference.
 */
#include "PlatformDependent/Win/Input/InputBackendList.h"
#include "Platform/WinAPI/PlatformPreferenceStore.h"

InputBackendNames SplitInputBackendList(const EngineString& text)
{
  InputBackendNames names;
  size_t start = 0;
  while (start <= text.size())
  {
    size_t end = text.find(';', start);
    if (end == EngineString::npos)
      end = text.size();
    // Empty parts are skipped, so A;;B; gives A and B.
    if (end > start)
      names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

InputBackendNames ReadInputBackendList()
{
  // Stays in force when the preference cannot be read, is missing or is not a string.
  EngineString text = MakeEngineString("RawInput");
  PreferenceValues values;
  if (PlatformReadPreferences("Zentu", "Player", values))
  {
    auto it = values.find("Input");
    if (it != values.end() && it->second.type == kPreferenceString)
    {
      // Stored strings carry their terminator; the text ends at the first one.
      const std::string& data = it->second.data;
      text = MakeEngineString(std::string_view(data.c_str()));
    }
  }
  return SplitInputBackendList(text);
}

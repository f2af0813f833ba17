#pragma once
// Stand-in for the registry key of a game's preferences (HKEY_CURRENT_USER, Software,
// company\product): one file per product in a folder per company, under the user's
// XDG config folder. A value has a registry type and its bytes. Writers take a lock
// file beside the product file, write a new file beside it and rename it over the
// old one, so a reader always sees a whole file and a crash loses no earlier value.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

enum PreferenceValueType : std::uint32_t
{
  kPreferenceString = 1,   // REG_SZ
  kPreferenceBinary = 3,   // REG_BINARY
  kPreferenceDword = 4,    // REG_DWORD
};

struct PreferenceValue
{
  std::uint32_t type = 0;
  std::string data;
};
typedef std::map<std::string, PreferenceValue> PreferenceValues;

// Largest product file read or written. A larger file met on read is damaged.
constexpr std::size_t kPreferenceFileMaximumSize = std::size_t(64) << 20;

// The folder all games' preferences live under; "" when there is no config folder.
std::string PlatformPreferenceRoot();
// The product file of (company, product); false (and nothing touched) when either
// name is empty. Names are encoded so that no name can leave its folder.
bool PlatformPreferenceFilePath(const std::string& company, const std::string& product, std::string& path);
// Reads the product's values; false when the product key does not exist. A damaged
// file (unreadable format, or larger than the bound) is moved aside to
// "<file>.damaged" and reads as a key without values.
bool PlatformReadPreferences(const std::string& company, const std::string& product, PreferenceValues& values);
// Creates the key when missing and applies the change under the lock; false when the
// key could not be created or written. A change that would make the file larger than
// the bound is not written (the file stays as it was): false with *tooLarge set.
bool PlatformUpdatePreferences(const std::string& company, const std::string& product,
  const std::function<void(PreferenceValues&)>& change, bool* tooLarge = nullptr);
// Removes the product's key with all its values; the company folder stays.
bool PlatformDeletePreferences(const std::string& company, const std::string& product);

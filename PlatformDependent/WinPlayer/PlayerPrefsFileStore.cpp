/*
 * Keeps preferences as typed bytes in the platform's store, addressed by company and product. An
 * operation first gets those names through Identity and gives up if there are none. Reads then
 * load the whole set of values and look the key up with FindValue, while writes and single
 * deletions change the set inside a callback given to PlatformUpdatePreferences. Setters turn
 * values into bytes and getters turn them back, so both must agree on type, length and byte order.
 */
#include "PlatformDependent/WinPlayer/PlayerPrefsFileStore.h"
#include <cstring>
#include <string>
#include "Platform/WinAPI/PlatformPreferenceStore.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::string Text(const EngineString& text)
{
  return std::string(text.c_str(), text.size());
}

// The value under the hashed name, else the one under the plain key name.
const PreferenceValue* FindValue(const PreferenceValues& values, const EngineString& key)
{
  auto found = values.find(Text(PlayerPrefsValueName(key)));
  if (found == values.end())
    found = values.find(Text(key));
  // The pointer leads into the caller's values, so it must not be used once they change or go out
  // of scope.
  return found != values.end() ? &found->second : nullptr;
}

// Lowest byte first whatever the machine's order: 258 in 4 bytes becomes 02 01 00 00.
std::string LittleEndian(std::uint64_t bits, int bytes)
{
  std::string data;
  for (int i = 0; i < bytes; ++i)
    data.push_back(char((bits >> (8 * i)) & 0xFF));
  return data;
}
}

std::uint32_t PlayerPrefsHash(const EngineString& key)
{
  std::uint32_t hash = 5381;
  // The char is sign-extended, so a byte from 0x80 up also flips the upper 24 bits; reading it as
  // unsigned would give other names and lose stored values. For the key "a": 5381 * 33 = 177573,
  // xor 97 gives 177604, hence the name a_h177604.
  for (char c : key)
    hash = (hash * 33u) ^ std::uint32_t(std::int32_t(static_cast<signed char>(c)));
  return hash;
}

EngineString PlayerPrefsValueName(const EngineString& key)
{
  EngineString name = key;
  name += "_h";
  name += std::to_string(PlayerPrefsHash(key)).c_str();
  return name;
}

bool PlayerPrefsFileStore::Identity(std::string& company, std::string& product) const
{
  EngineString companyName, productName;
  if (m_Identity == nullptr || !m_Identity(companyName, productName))
    return false;
  company.assign(companyName.c_str(), companyName.size());
  product.assign(productName.c_str(), productName.size());
  return true;
}

// Ints and floats are stored under the same type, so the exact length tells them apart: a 4-byte
// int asked for as a float fails here, and the getter leaves its output alone.
bool PlayerPrefsFileStore::ReadFixed(const EngineString& key, void* out, std::size_t length) const
{
  std::string company, product;
  PreferenceValues values;
  if (!Identity(company, product) || !PlatformReadPreferences(company, product, values))
    return false;
  const PreferenceValue* value = FindValue(values, key);
  if (value == nullptr || (value->type != kPreferenceBinary && value->type != kPreferenceDword) || value->data.size() != length)
    return false;
  std::memcpy(out, value->data.data(), length);
  return true;
}

bool PlayerPrefsFileStore::Write(const EngineString& key, std::uint32_t type, const std::string& data) const
{
  std::string company, product;
  if (!Identity(company, product))
    return false;
  std::string name = Text(PlayerPrefsValueName(key));
  bool tooLarge = false;
  bool written = PlatformUpdatePreferences(company, product, [&](PreferenceValues& values) {
    // Creates the value or replaces it, type included, so a key can change from an int to a
    // string.
    PreferenceValue& value = values[name];
    value.type = type;
    value.data = data;
  }, &tooLarge);
  if (tooLarge)
    ErrorString(FormatToString("PlayerPrefs: the value of '%s' was not stored: the preferences would be larger than %d MB.",
      key.c_str(), int(kPreferenceFileMaximumSize >> 20)));
  return written;
}

bool PlayerPrefsFileStore::TrySetInt(const EngineString& key, int value)
{
  return Write(key, kPreferenceDword, LittleEndian(std::uint32_t(value), 4));
}

bool PlayerPrefsFileStore::TrySetFloat(const EngineString& key, float value)
{
  double wide = value;
  std::uint64_t bits;
  std::memcpy(&bits, &wide, 8);
  return Write(key, kPreferenceDword, LittleEndian(bits, 8));
}

bool PlayerPrefsFileStore::TrySetString(const EngineString& key, const EngineString& value)
{
  std::string data = Text(value);
  data.push_back('\0');
  return Write(key, kPreferenceString, data);
}

bool PlayerPrefsFileStore::GetInt(const EngineString& key, int& value)
{
  unsigned char bytes[4];
  if (!ReadFixed(key, bytes, 4))
    return false;
  std::uint32_t bits = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
  value = int(std::int32_t(bits));
  return true;
}

bool PlayerPrefsFileStore::GetFloat(const EngineString& key, float& value)
{
  unsigned char bytes[8];
  if (!ReadFixed(key, bytes, 8))
    return false;
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= std::uint64_t(bytes[i]) << (8 * i);
  double wide;
  std::memcpy(&wide, &bits, 8);
  value = float(wide);
  return true;
}

bool PlayerPrefsFileStore::GetString(const EngineString& key, EngineString& out)
{
  std::string company, product;
  PreferenceValues values;
  if (!Identity(company, product) || !PlatformReadPreferences(company, product, values))
    return false;
  const PreferenceValue* value = FindValue(values, key);
  // An empty string still has its terminator, one byte, so data with no bytes at all counts as no
  // string.
  if (value == nullptr || value->type != kPreferenceString || value->data.empty())
    return false;
  // Text after the first zero byte is dropped; data without a terminator is taken whole.
  std::size_t end = value->data.find('\0');
  if (end == std::string::npos)
    end = value->data.size();
  out.assign(value->data.c_str(), end);
  return true;
}

bool PlayerPrefsFileStore::HasKey(const EngineString& key)
{
  std::string company, product;
  PreferenceValues values;
  if (!Identity(company, product) || !PlatformReadPreferences(company, product, values))
    return false;
  return FindValue(values, key) != nullptr;
}

void PlayerPrefsFileStore::DeleteKey(const EngineString& key)
{
  std::string company, product;
  if (!Identity(company, product))
    return;
  std::string hashed = Text(PlayerPrefsValueName(key));
  std::string plain = Text(key);
  // Both names go in one update: if the plain one stayed, FindValue would fall back to it and the
  // key would still seem to exist.
  PlatformUpdatePreferences(company, product, [&](PreferenceValues& values) {
    values.erase(hashed);
    values.erase(plain);
  });
}

void PlayerPrefsFileStore::DeleteAll()
{
  std::string company, product;
  if (Identity(company, product))
    PlatformDeletePreferences(company, product);
}

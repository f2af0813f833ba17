/*
 * Keeps preferences as typed byte values in a platform store addressed by company and product. A
 * read or write asks the registered query for those two names and goes to the store anew; no
 * values are cached here, so the query has to be registered first. Writers encode a value and
 * store it under a hashed name. Readers look under that name, then under the plain key, and decode
 * only what has a fitting type and length.
 */
#include "PlatformDependent/WinPlayer/PlayerPrefs.h"
#include <atomic>
#include <cstring>
#include <string>
#include "Platform/WinAPI/PlatformPreferenceStore.h"

namespace
{
std::atomic<PlayerPrefsIdentityQuery> s_IdentityQuery{nullptr};

// False while no query is set or when it declines; getters then return the default, setters return
// false and deletes do nothing.
bool Identity(std::string& company, std::string& product)
{
  PlayerPrefsIdentityQuery query = s_IdentityQuery.load(std::memory_order_acquire);
  EngineString companyName, productName;
  if (query == nullptr || !query(companyName, productName))
    return false;
  company.assign(companyName.c_str(), companyName.size());
  product.assign(productName.c_str(), productName.size());
  return true;
}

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
  return found != values.end() ? &found->second : nullptr;
}

bool ReadFixed(const EngineString& key, void* out, std::size_t length)
{
  std::string company, product;
  PreferenceValues values;
  if (!Identity(company, product) || !PlatformReadPreferences(company, product, values))
    return false;
  const PreferenceValue* value = FindValue(values, key);
  // Ints and floats share the dword type, so the length tells them apart: GetInt on a key written
  // by SetFloat finds 8 bytes, not 4, and returns its default.
  if (value == nullptr || (value->type != kPreferenceBinary && value->type != kPreferenceDword) || value->data.size() != length)
    return false;
  std::memcpy(out, value->data.data(), length);
  return true;
}

bool Write(const EngineString& key, std::uint32_t type, const std::string& data)
{
  std::string company, product;
  if (!Identity(company, product))
    return false;
  std::string name = Text(PlayerPrefsValueName(key));
  return PlatformUpdatePreferences(company, product, [&](PreferenceValues& values) {
    // Creates the entry or replaces it, type included, so a key may change from int to string.
    PreferenceValue& value = values[name];
    value.type = type;
    value.data = data;
  });
}

std::string LittleEndian(std::uint64_t bits, int bytes)
{
  std::string data;
  for (int i = 0; i < bytes; ++i)
    data.push_back(char((bits >> (8 * i)) & 0xFF));
  return data;
}
}

void SetPlayerPrefsIdentityQuery(PlayerPrefsIdentityQuery query)
{
  s_IdentityQuery.store(query, std::memory_order_release);
}

std::uint32_t PlayerPrefsHash(const EngineString& key)
{
  std::uint32_t hash = 5381;
  // Characters are sign-extended: a byte above 0x7F also flips the upper 24 bits. Treating them as
  // unsigned would rename such keys and lose their stored values. For "a": 5381 * 33 = 177573, xor
  // 97 gives 177604, so the value name is "a_h177604".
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

namespace PlayerPrefs
{
bool SetInt(const EngineString& key, int value)
{
  return Write(key, kPreferenceDword, LittleEndian(std::uint32_t(value), 4));
}

bool SetFloat(const EngineString& key, float value)
{
  double wide = value;
  std::uint64_t bits;
  std::memcpy(&bits, &wide, 8);
  // Stored as the 8 bytes of a double, though typed dword; GetFloat insists on that length.
  return Write(key, kPreferenceDword, LittleEndian(bits, 8));
}

bool SetString(const EngineString& key, const EngineString& value)
{
  std::string data = Text(value);
  // With the terminator an empty string still has one byte; GetString takes empty data for a
  // missing value.
  data.push_back('\0');
  return Write(key, kPreferenceString, data);
}

int GetInt(const EngineString& key, int defaultValue)
{
  unsigned char bytes[4];
  if (!ReadFixed(key, bytes, 4))
    return defaultValue;
  std::uint32_t bits = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
  return int(std::int32_t(bits));
}

float GetFloat(const EngineString& key, float defaultValue)
{
  unsigned char bytes[8];
  if (!ReadFixed(key, bytes, 8))
    return defaultValue;
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= std::uint64_t(bytes[i]) << (8 * i);
  double wide;
  std::memcpy(&wide, &bits, 8);
  return float(wide);
}

EngineString GetString(const EngineString& key, const EngineString& defaultValue)
{
  std::string company, product;
  PreferenceValues values;
  if (!Identity(company, product) || !PlatformReadPreferences(company, product, values))
    return defaultValue;
  const PreferenceValue* value = FindValue(values, key);
  if (value == nullptr || value->type != kPreferenceString || value->data.empty())
    return defaultValue;
  std::size_t end = value->data.find('\0');
  if (end == std::string::npos)
    end = value->data.size();
  return EngineString(value->data.c_str(), end);
}

bool HasKey(const EngineString& key)
{
  std::string company, product;
  PreferenceValues values;
  if (!Identity(company, product) || !PlatformReadPreferences(company, product, values))
    return false;
  // True for a value of whatever type, so a getter may still return its default.
  return FindValue(values, key) != nullptr;
}

void DeleteKey(const EngineString& key)
{
  std::string company, product;
  if (!Identity(company, product))
    return;
  // Both names go, or FindValue would fall back to a remaining plain entry and the key would seem
  // undeleted.
  std::string hashed = Text(PlayerPrefsValueName(key));
  std::string plain = Text(key);
  PlatformUpdatePreferences(company, product, [&](PreferenceValues& values) {
    values.erase(hashed);
    values.erase(plain);
  });
}

void DeleteAll()
{
  std::string company, product;
  if (Identity(company, product))
    PlatformDeletePreferences(company, product);
}

// Nothing is held back here to flush, as each setter hands its change straight to the store.
void Save()
{
}
}

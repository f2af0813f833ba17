#pragma once
// A game's preferences: small named values kept between runs, one store per company
// and product (from the player settings), with value names made of the key, "_h" and
// a hash of the key. Every operation opens the store, does its work and closes it.
#include <cstdint>
#include "Runtime/Utilities/EngineString.h"

// Gives the company and product names; false while the player settings do not exist
// (every Set then fails and every Get gives its default).
typedef bool (*PlayerPrefsIdentityQuery)(EngineString& company, EngineString& product);
void SetPlayerPrefsIdentityQuery(PlayerPrefsIdentityQuery query);

std::uint32_t PlayerPrefsHash(const EngineString& key);
// key + "_h" + the unsigned decimal hash.
EngineString PlayerPrefsValueName(const EngineString& key);

namespace PlayerPrefs
{
bool SetInt(const EngineString& key, int value);
bool SetFloat(const EngineString& key, float value);
bool SetString(const EngineString& key, const EngineString& value);
int GetInt(const EngineString& key, int defaultValue = 0);
float GetFloat(const EngineString& key, float defaultValue = 0.0f);
EngineString GetString(const EngineString& key, const EngineString& defaultValue = EngineString());
bool HasKey(const EngineString& key);
void DeleteKey(const EngineString& key);
void DeleteAll();
void Save();
}

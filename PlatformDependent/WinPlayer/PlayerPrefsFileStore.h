#pragma once
// The store behind PlayerPrefs in the player: the registry's model of a game's key
// (company and product from the player settings) with value names made of the key,
// "_h" and a hash of the key; an int is 4 bytes, a float an 8-byte double, a string its
// bytes and a terminator. Every operation opens the platform's store, does its work
// and closes it, so values are visible at once to other processes and survive a crash.
#include <cstdint>
#include "Runtime/Utilities/PlayerPrefs.h"

// Gives the company and product names; false while the player settings do not exist
// (every Set then fails and every Get gives its default).
typedef bool (*PlayerPrefsIdentityQuery)(EngineString& company, EngineString& product);

std::uint32_t PlayerPrefsHash(const EngineString& key);
// key + "_h" + the unsigned decimal hash.
EngineString PlayerPrefsValueName(const EngineString& key);

class PlayerPrefsFileStore : public PlayerPrefsStore
{
public:
  explicit PlayerPrefsFileStore(PlayerPrefsIdentityQuery identity) : m_Identity(identity) {}

  bool GetInt(const EngineString& key, int& value) override;
  void SetInt(const EngineString& key, int value) override { TrySetInt(key, value); }
  bool TrySetInt(const EngineString& key, int value) override;
  bool GetFloat(const EngineString& key, float& value) override;
  bool TrySetFloat(const EngineString& key, float value) override;
  bool GetString(const EngineString& key, EngineString& value) override;
  bool TrySetString(const EngineString& key, const EngineString& value) override;
  bool HasKey(const EngineString& key) override;
  void DeleteKey(const EngineString& key) override;
  // Removes the product's key; never the company's, and nothing without a product.
  void DeleteAll() override;

private:
  bool Identity(std::string& company, std::string& product) const;
  bool ReadFixed(const EngineString& key, void* out, std::size_t length) const;
  bool Write(const EngineString& key, std::uint32_t type, const std::string& data) const;

  PlayerPrefsIdentityQuery m_Identity;
};

#pragma once
// The player preferences: small values kept between runs under string keys.
// The shell installs the store that keeps them; until then they live in memory.

#include "Runtime/Utilities/EngineString.h"

class PlayerPrefsStore
{
public:
  virtual ~PlayerPrefsStore() {}
  // False when the key holds no integer.
  virtual bool GetInt(const EngineString& key, int& value) = 0;
  virtual void SetInt(const EngineString& key, int value) = 0;
};

class PlayerPrefs
{
public:
  static int GetInt(const EngineString& key, int defaultValue = 0);
  static void SetInt(const EngineString& key, int value);
  static bool HasKey(const EngineString& key);

  // Null restores the in-memory store. The caller keeps the store alive while installed.
  static void SetStore(PlayerPrefsStore* store);
  static PlayerPrefsStore* GetStore();
};

#pragma once
// The player preferences: small values kept between runs under string keys.
// The shell installs the store that keeps them; until then they live in memory.

#include "Runtime/Utilities/EngineString.h"

class PlayerPrefsStore
{
public:
  virtual ~PlayerPrefsStore() {}
  // Each Get is false when the key holds no value of that kind.
  virtual bool GetInt(const EngineString& key, int& value) = 0;
  virtual void SetInt(const EngineString& key, int value) = 0;
  // The rest of a full store. One that keeps only integers keeps nothing else.
  virtual bool TrySetInt(const EngineString& key, int value) { SetInt(key, value); return true; }
  virtual bool GetFloat(const EngineString& key, float& value) { return false; }
  virtual bool TrySetFloat(const EngineString& key, float value) { return false; }
  virtual bool GetString(const EngineString& key, EngineString& value) { return false; }
  virtual bool TrySetString(const EngineString& key, const EngineString& value) { return false; }
  // Whatever the kind of its value.
  virtual bool HasKey(const EngineString& key) { int value = 0; return GetInt(key, value); }
  virtual void DeleteKey(const EngineString& key) {}
  virtual void DeleteAll() {}
};

class PlayerPrefs
{
public:
  static int GetInt(const EngineString& key, int defaultValue = 0);
  static void SetInt(const EngineString& key, int value);
  // The Set operations scripts call: false when nothing could be stored.
  static bool TrySetInt(const EngineString& key, int value);
  static bool TrySetFloat(const EngineString& key, float value);
  static bool TrySetString(const EngineString& key, const EngineString& value);
  static float GetFloat(const EngineString& key, float defaultValue = 0.0f);
  static EngineString GetString(const EngineString& key, const EngineString& defaultValue = EngineString());
  static bool HasKey(const EngineString& key);
  static void DeleteKey(const EngineString& key);
  static void DeleteAll();
  // Every write is kept at once; nothing to do.
  static void Save() {}

  // Null restores the in-memory store. The caller keeps the store alive while installed.
  static void SetStore(PlayerPrefsStore* store);
  static PlayerPrefsStore* GetStore();
};

// Script access to the player preferences (ZentuEngine.PlayerPrefs), over the
// store the shell installed. Keys and texts cross as UTF-8.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
  // Forwards each script call to the static PlayerPrefs store, converting the managed key, and any
  // managed text, into an EngineString first. There is no object to resolve and no state held
  // here, so every call stands alone. The setters return the store's success flag, while the
  // getters take a default value to pass along with the key.
  bool TrySetInt(MonoString* key, int value) { return PlayerPrefs::TrySetInt(MonoStringToEngineString(key), value); }
  bool TrySetFloat(MonoString* key, float value) { return PlayerPrefs::TrySetFloat(MonoStringToEngineString(key), value); }
  bool TrySetString(MonoString* key, MonoString* value)
  {
    return PlayerPrefs::TrySetString(MonoStringToEngineString(key), MonoStringToEngineString(value));
  }

  int GetInt(MonoString* key, int defaultValue) { return PlayerPrefs::GetInt(MonoStringToEngineString(key), defaultValue); }
  float GetFloat(MonoString* key, float defaultValue) { return PlayerPrefs::GetFloat(MonoStringToEngineString(key), defaultValue); }
  // The default text is converted on each call, even when the key exists, because the store takes
  // both as native strings. The result is a newly created managed string, so scripts never hold a
  // reference into the store.
  MonoString* GetString(MonoString* key, MonoString* defaultValue)
  {
    EngineString value = PlayerPrefs::GetString(MonoStringToEngineString(key), MonoStringToEngineString(defaultValue));
    return CreateMonoStringFromEngineString(value);
  }

  bool HasKey(MonoString* key) { return PlayerPrefs::HasKey(MonoStringToEngineString(key)); }
  void DeleteKey(MonoString* key) { PlayerPrefs::DeleteKey(MonoStringToEngineString(key)); }
  void DeleteAll() { PlayerPrefs::DeleteAll(); }
  // Saving is a separate call: the setters above do not request it themselves.
  void Save() { PlayerPrefs::Save(); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.PlayerPrefs::TrySetInt", &TrySetInt);
REGISTER_INTERNAL_CALL("ZentuEngine.PlayerPrefs::TrySetFloat", &TrySetFloat);
REGISTER_INTERNAL_CALL("ZentuEngine.PlayerPrefs::TrySetSetString", &TrySetString);
REGISTER_INTERNAL_CALL("ZentuEngine.PlayerPrefs::GetInt", &GetInt);
REGISTER_INTERNAL_CALL("ZentuEngine.PlayerPrefs::GetFloat", &GetFloat);
REGISTER_INTERNAL_CALL("ZentuEngine.PlayerPrefs::GetString", &GetString);
REGISTER_INTERNAL_CALL("ZentuEngine.PlayerPrefs::HasKey", &HasKey);
REGISTER_INTERNAL_CALL("ZentuEngine.PlayerPrefs::DeleteKey", &DeleteKey);
REGISTER_INTERNAL_CALL("ZentuEngine.PlayerPrefs::DeleteAll", &DeleteAll);
REGISTER_INTERNAL_CALL("ZentuEngine.PlayerPrefs::Save", &Save);

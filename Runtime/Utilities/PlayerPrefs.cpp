/*
 * Forwards each preference call to the store Store() picks: the installed one, or else a map in
 * memory. The choice is made anew on every call, so SetStore takes effect from the next one.
 * Values are not carried over between stores; those written to the map stay there and show again
 * once null is installed.
 */
#include "Runtime/Utilities/PlayerPrefs.h"
#include <map>
#include <variant>

namespace
{
  // Holds one value per key, whatever its kind, so setting a float under a key that held an int
  // replaces the int. TrySetInt is inherited and reaches SetInt.
  class MemoryPrefsStore : public PlayerPrefsStore
  {
  public:
    bool GetInt(const EngineString& key, int& value) override { return Get(key, value); }
    void SetInt(const EngineString& key, int value) override { m_Values[key] = value; }
    bool GetFloat(const EngineString& key, float& value) override { return Get(key, value); }
    bool TrySetFloat(const EngineString& key, float value) override { m_Values[key] = value; return true; }
    bool GetString(const EngineString& key, EngineString& value) override { return Get(key, value); }
    bool TrySetString(const EngineString& key, const EngineString& value) override { m_Values[key] = value; return true; }
    // Looks in the map itself, because the inherited version asks GetInt and would miss floats and
    // strings.
    bool HasKey(const EngineString& key) override { return m_Values.count(key) != 0; }
    void DeleteKey(const EngineString& key) override { m_Values.erase(key); }
    void DeleteAll() override { m_Values.clear(); }

  private:
    typedef std::variant<int, float, EngineString> Value;
    template <class T>
    bool Get(const EngineString& key, T& value)
    {
      auto it = m_Values.find(key);
      // Kinds are not converted: a key set to the int 3 is not found by GetFloat, and the caller
      // gets its default.
      if (it == m_Values.end() || !std::holds_alternative<T>(it->second))
        return false;
      value = std::get<T>(it->second);
      return true;
    }
    std::map<EngineString, Value, std::less<EngineString>, STLAllocator<std::pair<const EngineString, Value>, kMemPermanent> > m_Values;
  };

  PlayerPrefsStore* g_Store = nullptr;

  PlayerPrefsStore& Store()
  {
    if (g_Store != nullptr)
      return *g_Store;
    // Made on the first call that finds no store installed, then shared by all later ones.
    static MemoryPrefsStore* s_Memory = ENGINE_NEW(MemoryPrefsStore, kMemPermanent);   // lives to process exit
    return *s_Memory;
  }
}

int PlayerPrefs::GetInt(const EngineString& key, int defaultValue)
{
  int value = defaultValue;
  // The store's answer decides, so a value it may have written before returning false is dropped
  // for the default.
  return Store().GetInt(key, value) ? value : defaultValue;
}

void PlayerPrefs::SetInt(const EngineString& key, int value)
{
  Store().SetInt(key, value);
}

bool PlayerPrefs::TrySetInt(const EngineString& key, int value)
{
  return Store().TrySetInt(key, value);
}

bool PlayerPrefs::TrySetFloat(const EngineString& key, float value)
{
  return Store().TrySetFloat(key, value);
}

bool PlayerPrefs::TrySetString(const EngineString& key, const EngineString& value)
{
  return Store().TrySetString(key, value);
}

float PlayerPrefs::GetFloat(const EngineString& key, float defaultValue)
{
  float value = defaultValue;
  return Store().GetFloat(key, value) ? value : defaultValue;
}

EngineString PlayerPrefs::GetString(const EngineString& key, const EngineString& defaultValue)
{
  EngineString value = defaultValue;
  return Store().GetString(key, value) ? value : defaultValue;
}

bool PlayerPrefs::HasKey(const EngineString& key)
{
  return Store().HasKey(key);
}

void PlayerPrefs::DeleteKey(const EngineString& key)
{
  Store().DeleteKey(key);
}

void PlayerPrefs::DeleteAll()
{
  Store().DeleteAll();
}

void PlayerPrefs::SetStore(PlayerPrefsStore* store)
{
  // Only the pointer is kept, and the previous store is neither deleted nor returned. A caller
  // that wants to put it back must ask GetStore first.
  g_Store = store;
}

PlayerPrefsStore* PlayerPrefs::GetStore()
{
  // Null while the in-memory map is in use, since the map is never exposed here.
  return g_Store;
}

#include "Runtime/Utilities/PlayerPrefs.h"
#include <map>

namespace
{
  class MemoryPrefsStore : public PlayerPrefsStore
  {
  public:
    bool GetInt(const EngineString& key, int& value) override
    {
      auto it = m_Ints.find(key);
      if (it == m_Ints.end())
        return false;
      value = it->second;
      return true;
    }
    void SetInt(const EngineString& key, int value) override { m_Ints[key] = value; }

  private:
    std::map<EngineString, int, std::less<EngineString>, STLAllocator<std::pair<const EngineString, int>, kMemPermanent> > m_Ints;
  };

  PlayerPrefsStore* g_Store = nullptr;

  PlayerPrefsStore& Store()
  {
    if (g_Store != nullptr)
      return *g_Store;
    static MemoryPrefsStore* s_Memory = ENGINE_NEW(MemoryPrefsStore, kMemPermanent);   // lives to process exit
    return *s_Memory;
  }
}

int PlayerPrefs::GetInt(const EngineString& key, int defaultValue)
{
  int value = defaultValue;
  return Store().GetInt(key, value) ? value : defaultValue;
}

void PlayerPrefs::SetInt(const EngineString& key, int value)
{
  Store().SetInt(key, value);
}

bool PlayerPrefs::HasKey(const EngineString& key)
{
  int value = 0;
  return Store().GetInt(key, value);
}

void PlayerPrefs::SetStore(PlayerPrefsStore* store)
{
  g_Store = store;
}

PlayerPrefsStore* PlayerPrefs::GetStore()
{
  return g_Store;
}

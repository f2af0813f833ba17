#pragma once
// The names of script methods that carry the RPC attribute, as the scripting host
// reports them while it sets up script classes (the main thread or the loading
// thread). Each name is kept once, in the order first reported, and the list only
// grows, so a peer that has registered the first n names takes the rest from n on.
// The NetworkView class makes the list at its start-up and drops it at cleanup.

#include <atomic>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>
#include "Runtime/Threads/Mutex.h"

class ScriptRPCNames
{
public:
  // False, and nothing kept, for a name of the engine's own calls or one longer
  // than a call can carry.
  bool Add(const char* name);
  std::size_t Count() const { return m_Count.load(std::memory_order_acquire); }
  // The names from index first on, appended to out.
  void CopyFrom(std::size_t first, std::vector<std::string>& out) const;

private:
  mutable Mutex m_Lock;
  std::vector<std::string> m_Names;
  std::unordered_set<std::string> m_Known;
  std::atomic<std::size_t> m_Count{0};
};

// Null before the NetworkView class starts and after its cleanup.
ScriptRPCNames* GetScriptRPCNames();
void CreateScriptRPCNames();
void DestroyScriptRPCNames();

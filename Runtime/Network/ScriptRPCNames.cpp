/*
 * Holds one process-wide list of script call names that Add appends to and CopyFrom reads from a
 * given index. The set filters duplicates, the vector keeps the order, and the atomic count lets a
 * reader notice new names without taking the lock.
 */
#include "Runtime/Network/ScriptRPCNames.h"
#include <cstring>
#include <memory>
#include "Platform/Transport/TransportPeer.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
  std::unique_ptr<ScriptRPCNames> g_Names;
}

bool ScriptRPCNames::Add(const char* name)
{
  // A script method under an internal name would take over the engine's handler.
  if (name == nullptr || *name == 0 || std::strlen(name) > TransportPeer::kMaxRPCNameLength || NetworkManager::IsInternalRPCName(name))
    return false;
  Mutex::AutoLock lock(m_Lock);
  // A name that is already known counts as success, so it may be reported repeatedly.
  if (!m_Known.insert(name).second)
    return true;
  m_Names.emplace_back(name);
  // Stored after the append, so a count read without the lock never promises a name that CopyFrom
  // cannot deliver.
  m_Count.store(m_Names.size(), std::memory_order_release);
  return true;
}

void ScriptRPCNames::CopyFrom(std::size_t first, std::vector<std::string>& out) const
{
  Mutex::AutoLock lock(m_Lock);
  for (std::size_t i = first; i < m_Names.size(); ++i)
    out.push_back(m_Names[i]);
}

ScriptRPCNames* GetScriptRPCNames() { return g_Names.get(); }
void CreateScriptRPCNames() { g_Names = std::make_unique<ScriptRPCNames>(); }
void DestroyScriptRPCNames() { g_Names.reset(); }

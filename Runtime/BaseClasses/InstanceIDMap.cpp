#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
  InstanceIDMap* g_InstanceIDMap = nullptr;

  // The table sizes itself from an expected element count: below half of the
  // buckets. Ask for the largest count that still fits in bucketCount.
  std::size_t ExpectedItemsForBuckets(std::size_t bucketCount)
  {
    return bucketCount > 2 ? bucketCount / 2 - 1 : 0;
  }
}

InstanceIDMap::InstanceIDMap(std::size_t bucketCount)
  : m_Table(ExpectedItemsForBuckets(bucketCount))
{
  m_Table.set_empty_key(kEmptyKey);
  m_Table.set_deleted_key(kDeletedKey);
}

Object* InstanceIDMap::Insert(int instanceID, Object* object)
{
  std::pair<Table::iterator, bool> result = m_Table.insert(Table::value_type(instanceID, object));
  return result.first->second;
}

bool InstanceIDMap::EraseIfMapsTo(int instanceID, const Object* object)
{
  if (instanceID == kEmptyKey || instanceID == kDeletedKey)
    return false;
  Table::iterator it = m_Table.find(instanceID);
  if (it == m_Table.end() || it->second != object)
    return false;
  m_Table.erase(it);
  return true;
}

InstanceIDMap* GetInstanceIDMap()
{
  return g_InstanceIDMap;
}

InstanceIDMap& CreateInstanceIDMapIfNeeded()
{
  if (g_InstanceIDMap == nullptr)
    g_InstanceIDMap = ENGINE_NEW(InstanceIDMap, kMemBaseObject);
  return *g_InstanceIDMap;
}

void DestroyInstanceIDMap()
{
  ENGINE_DELETE(g_InstanceIDMap, kMemBaseObject);
  g_InstanceIDMap = nullptr;
}

#include "Runtime/GameObjects/ComponentRequirements.h"

#include <algorithm>
#include <map>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ComponentRuleTable.h"

namespace
{
  typedef std::map<int, RequiredClassList, std::less<int>, STLAllocator<std::pair<const int, RequiredClassList>, kMemBaseObject> > RequirementMap;
  typedef std::map<int, bool, std::less<int>, STLAllocator<std::pair<const int, bool>, kMemBaseObject> > AllowMultipleMap;

  RequirementMap& Requirements()
  {
    static RequirementMap* map = ENGINE_NEW(RequirementMap, kMemBaseObject);
    return *map;
  }
  AllowMultipleMap& AllowMultiple()
  {
    static AllowMultipleMap* map = ENGINE_NEW(AllowMultipleMap, kMemBaseObject);
    return *map;
  }
  bool g_TablesBuilt = false;

  void AddComponentRequirement(int dependentID, int requiredID)
  {
    if (GetClassInfo(dependentID) == nullptr || GetClassInfo(requiredID) == nullptr)
      return;
    ClassIDList derived;
    FindDerivedClassIDs(dependentID, derived, false);
    for (int classID : derived)
    {
      RequiredClassList& list = Requirements()[classID];
      RequiredClassList::iterator at = std::lower_bound(list.begin(), list.end(), requiredID);
      if (at == list.end() || *at != requiredID)
        list.insert(at, requiredID);
    }
  }
}

void BuildComponentRequirementTables()
{
  if (g_TablesBuilt)
    return;
  g_TablesBuilt = true;
  int count = 0;
  const ComponentRequirementRow* rows = GetComponentRequirementRows(count);
  for (int i = 0; i < count; ++i)
    AddComponentRequirement(rows[i].dependent, rows[i].required);

  const int* multiple = GetMultipleComponentClassIDs(count);
  for (int i = 0; i < count; ++i)
  {
    if (GetClassInfo(multiple[i]) != nullptr)
      AllowMultiple()[multiple[i]] = true;
  }
}

const RequiredClassList& GetRequiredComponentClasses(int classID)
{
  BuildComponentRequirementTables();
  static const RequiredClassList* empty = ENGINE_NEW(RequiredClassList, kMemBaseObject);
  RequirementMap::const_iterator found = Requirements().find(classID);
  return found != Requirements().end() ? found->second : *empty;
}

bool AllowsMultipleComponents(int classID)
{
  BuildComponentRequirementTables();
  AllowMultipleMap::const_iterator found = AllowMultiple().find(classID);
  return found != AllowMultiple().end() && found->second;
}

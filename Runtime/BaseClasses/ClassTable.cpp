#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

namespace
{
  const EngineClassRow kEngineClasses[] = {
#define ENGINE_CLASS_ROW(id, name, base, isAbstract) { id, #name, base, isAbstract },
    ENGINE_CLASS_TABLE(ENGINE_CLASS_ROW)
#undef ENGINE_CLASS_ROW
  };
  static_assert(sizeof(kEngineClasses) / sizeof(kEngineClasses[0]) == kEngineClassCount);

  // The stand-in maker of the nearest ancestor whose code is built (Object at
  // the least).
  const ClassRegistrationRecord* NearestBuiltAncestor(int classID)
  {
    for (const EngineClassRow* row = FindEngineClassRow(classID); row != nullptr; row = FindEngineClassRow(row->baseClassID))
    {
      const ClassRegistrationRecord* record = ClassRegistrationRecord::Find(row->classID);
      if (record != nullptr && record->placeholderMaker != nullptr)
        return record;
    }
    return nullptr;
  }

  Object* ProducePlaceholderOfClass(int classID, MemoryLabel label, CreationKind kind)
  {
    const ClassRegistrationRecord* built = NearestBuiltAncestor(classID);
    if (built != nullptr)
      return built->placeholderMaker(label, kind, classID);
    return MakePlaceholderObject<Object>(label, kind, classID);
  }

  template<int ID>
  Object* ProducePlaceholder(MemoryLabel label, CreationKind kind)
  {
    return ProducePlaceholderOfClass(ID, label, kind);
  }

  void RegisterPlaceholderClass(int classID, ObjectFactory concreteFactory)
  {
    const EngineClassRow* row = FindEngineClassRow(classID);
    if (row == nullptr)
      return;
    if (row->baseClassID >= 0)
      EnsureClassRegistered(row->baseClassID);
    const ClassRegistrationRecord* built = NearestBuiltAncestor(classID);
    int size = built != nullptr ? built->placeholderSize : int(sizeof(PlaceholderObject<Object>));
    RegisterObjectClass(classID, row->baseClassID, row->name, size,
                        row->isAbstract ? &ProduceNothing : concreteFactory, row->isAbstract);
  }

  template<int ID>
  void RegisterPlaceholder()
  {
    RegisterPlaceholderClass(ID, &ProducePlaceholder<ID>);
  }

  struct PlaceholderEntry
  {
    int classID;
    ClassCallbackFn registerFn;
  };

  const PlaceholderEntry kPlaceholders[] = {
#define ENGINE_CLASS_PLACEHOLDER(id, name, base, isAbstract) { id, &RegisterPlaceholder<id> },
    ENGINE_CLASS_TABLE(ENGINE_CLASS_PLACEHOLDER)
#undef ENGINE_CLASS_PLACEHOLDER
  };
}

const EngineClassRow* GetEngineClassTable()
{
  return kEngineClasses;
}

const EngineClassRow* FindEngineClassRow(int classID)
{
  // The table is in ascending ID order.
  int lo = 0, hi = kEngineClassCount;
  while (lo < hi)
  {
    int mid = (lo + hi) / 2;
    if (kEngineClasses[mid].classID < classID)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < kEngineClassCount && kEngineClasses[lo].classID == classID ? &kEngineClasses[lo] : nullptr;
}

void RegisterAllClasses()
{
  RegisterMaximumClassID(kMaximumEngineClassID);
  // Object is registered through its derived classes' base chain.
  for (const PlaceholderEntry& entry : kPlaceholders)
  {
    if (entry.classID == 0)
      continue;
    const ClassRegistrationRecord* record = ClassRegistrationRecord::Find(entry.classID);
    if (record != nullptr)
      RegisterClassCallbacks(entry.classID, record->registerFn, record->initFn, record->cleanupFn);
    else
      RegisterClassCallbacks(entry.classID, entry.registerFn, nullptr, nullptr);
  }
  // Built classes that the table does not list.
  for (const ClassRegistrationRecord* r = ClassRegistrationRecord::First(); r != nullptr; r = r->Next())
  {
    if (r->classID != 0 && FindEngineClassRow(r->classID) == nullptr)
      RegisterClassCallbacks(r->classID, r->registerFn, r->initFn, r->cleanupFn);
  }
}

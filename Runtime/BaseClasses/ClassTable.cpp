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

  // The order in which the player hands the classes to the registry (every row
  // of the table but Object, which its derived classes register as their base).
  const int kRegistrationOrder[] = {
    1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 15, 17, 18, 20, 21,
    43, 23, 33, 25, 26, 27, 28, 29, 41, 45, 47, 48, 49, 52, 54, 55,
    56, 57, 59, 64, 65, 75, 134, 135, 136, 138, 140, 143, 144, 145, 146, 153,
    71, 111, 74, 76, 78, 81, 82, 83, 180, 84, 87, 88, 89, 92, 94, 96,
    98, 102, 108, 109, 197, 147, 115, 116, 114, 117, 119, 120, 121, 122, 123, 124,
    125, 126, 127, 150, 157, 104, 154, 156, 193, 182, 130, 132, 131, 128, 133, 137,
    141, 142, 148, 149, 155, 152, 158, 183, 160, 161, 163, 164, 165, 166, 167, 168,
    169, 170, 181, 192, 198, 199, 30, 129, 194, 195, 196, 191, 184, 185, 186, 205,
    220,
  };
  static_assert(sizeof(kRegistrationOrder) / sizeof(kRegistrationOrder[0]) == kEngineClassCount - 1);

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
  for (int classID : kRegistrationOrder)
  {
    const PlaceholderEntry* entry = nullptr;
    for (const PlaceholderEntry& candidate : kPlaceholders)
      if (candidate.classID == classID)
        entry = &candidate;
    if (entry == nullptr)
      continue;
    const ClassRegistrationRecord* record = ClassRegistrationRecord::Find(classID);
    if (record != nullptr)
      RegisterClassCallbacks(classID, record->registerFn, record->initFn, record->cleanupFn);
    else
      RegisterClassCallbacks(classID, entry->registerFn, nullptr, nullptr);
  }
  // Built classes that the table does not list.
  for (const ClassRegistrationRecord* r = ClassRegistrationRecord::First(); r != nullptr; r = r->Next())
  {
    if (r->classID != 0 && FindEngineClassRow(r->classID) == nullptr)
      RegisterClassCallbacks(r->classID, r->registerFn, r->initFn, r->cleanupFn);
  }
}

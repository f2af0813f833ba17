#pragma once
// The class registry: class IDs (part of the file format), names, bases,
// factories, and the derived-from bit matrix every checked cast tests.

#include <cstddef>
#include <map>
#include <string_view>
#include <vector>
#include "Runtime/BaseClasses/ClassInfo.h"
#include "Runtime/BaseClasses/ObjectLists.h"

typedef void (*ClassCallbackFn)();

struct ClassCallbacks
{
  ClassCallbackFn registerFn = nullptr;
  ClassCallbackFn initFn = nullptr;
  ClassCallbackFn cleanupFn = nullptr;
};

// One registry. The engine has one process-wide instance behind the free
// functions below; separate instances exist for tools and tests.
class ClassRegistry
{
public:
  ClassRegistry();

  void RegisterMaximumClassID(int count) { m_PredefinedMaximumClassID = count; }
  void RegisterClassCallbacks(int classID, ClassCallbackFn registerFn, ClassCallbackFn initFn, ClassCallbackFn cleanupFn);
  void RegisterObjectClass(int classID, int baseClassID, const EngineString& name, int size, ObjectFactory factory, bool isAbstract);

  // Runs the registration functions and builds the derivation matrix.
  void Initialize();
  bool IsInitialized() const { return m_Initialized; }
  void RunInitCallbacks();
  void RunCleanupCallbacks();
  void FreeCallbacks();
  const ClassCallbacks* GetCallbacks(int classID) const;

  // Every object made asks this: IDs below kIndexedClassIDs are one array read.
  ClassInfo* GetClassInfo(int classID)
  {
    if (std::size_t(unsigned(classID)) < m_ClassesByIndex.size())
      return m_ClassesByIndex[std::size_t(classID)];
    return FindClassInfo(classID);
  }
  const ClassInfo* GetClassInfo(int classID) const { return const_cast<ClassRegistry*>(this)->GetClassInfo(classID); }
  int GetClassIDByName(std::string_view name) const;
  const EngineString& GetClassNameByID(int classID) const;
  int GetBaseClassID(int classID) const;
  bool ClassDerivesFrom(int derivedClassID, int baseClassID) const
  {
    std::size_t count = std::size_t(m_ClassCount);
    if (std::size_t(unsigned(derivedClassID)) >= count || std::size_t(unsigned(baseClassID)) >= count)
      return false;
    std::size_t bit = std::size_t(derivedClassID) * count + std::size_t(baseClassID);
    return (m_DerivesFrom[bit >> 5] >> (bit & 31)) & 1u;
  }
  void FindDerivedClassIDs(int baseClassID, ClassIDList& out, bool onlyConcrete) const;

  int GetClassCount() const { return m_ClassCount; }
  const UInt32* GetDerivationMatrixWords() const { return m_DerivesFrom.data(); }

  template<class Fn> void ForEachClass(Fn fn) const
  {
    for (const auto& entry : m_ClassesByID)
      fn(entry.second);
  }

private:
  // Class IDs below this are also kept in an array indexed by ID; higher ones
  // (there need be none) only in the map.
  static constexpr int kIndexedClassIDs = 1 << 16;
  ClassInfo* FindClassInfo(int classID) const;

  typedef std::map<int, ClassInfo, std::less<int>, STLAllocator<std::pair<const int, ClassInfo>, kMemPermanent> > ClassMap;
  // Keys point at the names held by the ClassInfo records; compared byte-wise.
  typedef std::map<std::string_view, int, std::less<std::string_view>, STLAllocator<std::pair<const std::string_view, int>, kMemPermanent> > NameMap;
  typedef std::vector<UInt32, STLAllocator<UInt32, kMemPermanent> > BitWords;

  ClassMap m_ClassesByID;
  // The map's nodes by ID (null where none is registered); nodes never move.
  std::vector<ClassInfo*, STLAllocator<ClassInfo*, kMemPermanent> > m_ClassesByIndex;
  NameMap m_IDsByName;
  std::vector<ClassCallbacks, STLAllocator<ClassCallbacks, kMemPermanent> > m_Callbacks;
  int m_PredefinedMaximumClassID = 0;
  int m_ClassCount = 0;
  BitWords m_DerivesFrom;
  BitWords m_RegisteredClasses;
  bool m_Initialized = false;
};

ClassRegistry& GetClassRegistry();

// Registration, in start-up order.
void RegisterMaximumClassID(int count);
void RegisterClassCallbacks(int classID, ClassCallbackFn registerFn, ClassCallbackFn initFn, ClassCallbackFn cleanupFn);
void RegisterObjectClass(int classID, int baseClassID, const EngineString& name, int size, ObjectFactory factory, bool isAbstract);
inline void RegisterObjectClass(int classID, int baseClassID, const char* name, int size, ObjectFactory factory, bool isAbstract)
{
  RegisterObjectClass(classID, baseClassID, MakeEngineString(name, kMemPermanent), size, factory, isAbstract);
}
// Registers a class through its registration function unless it already is;
// a class's RegisterClass calls it for its base first. False when the ID has
// no registration function.
bool EnsureClassRegistered(int classID);
void InitializeClassRegistry();
void RunClassInitCallbacks();
void CleanupClassRegistry();

// Questions. Every ID may come from a file: unknown IDs answer none.
ClassInfo* GetClassInfo(int classID);
int GetClassIDByName(const char* name);
int GetClassIDByNameString(const EngineString& name);
const EngineString& GetClassNameByID(int classID);
int GetBaseClassID(int classID);
void FindDerivedClassIDs(int baseClassID, ClassIDList& out, bool onlyConcrete);

// The process-wide matrix, kept in two variables so the test is inline.
extern const UInt32* g_ClassDerivesFromMatrix;
extern int g_ClassDerivesFromCount;

inline bool ClassDerivesFrom(int derivedClassID, int baseClassID)
{
  std::size_t count = std::size_t(g_ClassDerivesFromCount);
  if (std::size_t(unsigned(derivedClassID)) >= count || std::size_t(unsigned(baseClassID)) >= count)
    return false;
  std::size_t bit = std::size_t(derivedClassID) * count + std::size_t(baseClassID);
  return (g_ClassDerivesFromMatrix[bit >> 5] >> (bit & 31)) & 1u;
}

// Objects.
Object* CreateObjectOfClass(int classID, int instanceID, MemoryLabel label, CreationKind kind);
int FindObjectsOfClass(int classID, ObjectList* out, bool sortByInstanceID);

// The factory of every abstract class but Object.
Object* ProduceNothing(MemoryLabel label, CreationKind kind);

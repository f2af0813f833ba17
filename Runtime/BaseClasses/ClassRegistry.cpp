#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

const UInt32* g_ClassDerivesFromMatrix = nullptr;
int g_ClassDerivesFromCount = 0;

namespace
{
  // The registry's messages are reported from the object code's source.
  constexpr LogSite kDuplicateClassIDSite = {"Runtime/BaseClasses/BaseObject", 1097};
  constexpr LogSite kMaximumClassIDTooLowSite = {"Runtime/BaseClasses/BaseObject", 809};

  void LogRegistryError(const EngineString& message, const LogSite& site)
  {
    WriteLogEntry(message.c_str(), 0, site.file, site.line, kLogModeErrorReportBug);
  }

  void SetBit(std::vector<UInt32, STLAllocator<UInt32, kMemPermanent> >& words, std::size_t bit)
  {
    words[bit >> 5] |= 1u << (bit & 31);
  }
}

ClassRegistry::ClassRegistry()
  : m_ClassesByID(STLAllocator<std::pair<const int, ClassInfo>, kMemPermanent>()),
    m_IDsByName(STLAllocator<std::pair<const std::string_view, int>, kMemPermanent>())
{
}

void ClassRegistry::RegisterClassCallbacks(int classID, ClassCallbackFn registerFn, ClassCallbackFn initFn, ClassCallbackFn cleanupFn)
{
  if (classID < 0)
  {
    ErrorString(FormatToString("ClassID: %d is not a valid class ID", classID));
    return;
  }
  if (m_Callbacks.size() < std::size_t(classID) + 1)
    m_Callbacks.resize(std::size_t(classID) + 1);
  ClassCallbacks& entry = m_Callbacks[std::size_t(classID)];
  if (entry.registerFn != nullptr || entry.initFn != nullptr || entry.cleanupFn != nullptr)
    LogRegistryError(FormatToString("ClassID: %d is already registered. ClassID's have to be unique", classID), kDuplicateClassIDSite);
  entry.registerFn = registerFn;
  entry.initFn = initFn;
  entry.cleanupFn = cleanupFn;
}

void ClassRegistry::RegisterObjectClass(int classID, int baseClassID, const EngineString& name, int size, ObjectFactory factory, bool isAbstract)
{
  if (m_ClassesByID.find(classID) != m_ClassesByID.end())
    return;
  if (classID < 0)
  {
    ErrorString(FormatToString("ClassID: %d is not a valid class ID", classID));
    return;
  }
  if (m_Initialized)
  {
    // The derivation matrix is built once; a class added later would answer
    // every derivation question wrongly.
    ErrorString(FormatToString("Class %s (ClassID: %d) registered after the class registry was built; it is ignored", name.c_str(), classID));
    return;
  }
  ClassInfo& info = m_ClassesByID[classID];
  info.base = GetClassInfo(baseClassID);
  info.factory = factory;
  info.classID = classID;
  info.name = EngineString(name.c_str(), name.size(), STLAllocator<char>(kMemPermanent));
  info.objectSize = size;
  info.isAbstract = isAbstract;
  if (classID < kIndexedClassIDs)
  {
    if (m_ClassesByIndex.size() <= std::size_t(classID))
      m_ClassesByIndex.resize(std::size_t(classID) + 1, nullptr);
    m_ClassesByIndex[std::size_t(classID)] = &info;
  }
  m_IDsByName[std::string_view(info.name)] = classID;
}

const ClassCallbacks* ClassRegistry::GetCallbacks(int classID) const
{
  if (classID < 0 || std::size_t(classID) >= m_Callbacks.size())
    return nullptr;
  return &m_Callbacks[std::size_t(classID)];
}

void ClassRegistry::Initialize()
{
  if (m_Callbacks.empty())
    return;
  for (std::size_t i = 0; i < m_Callbacks.size(); ++i)
  {
    if (m_Callbacks[i].registerFn != nullptr)
      m_Callbacks[i].registerFn();
  }

  int highestPlusOne = m_ClassesByID.empty() ? 0 : m_ClassesByID.rbegin()->first + 1;
  if (m_PredefinedMaximumClassID != 0)
  {
    m_ClassCount = m_PredefinedMaximumClassID;
    // Classes at or above the count get no matrix row: every derivation test
    // refuses them (see ClassDerivesFrom).
    if (m_PredefinedMaximumClassID < highestPlusOne)
      LogRegistryError(MakeEngineString("Predefined maximum classID is too low. Please change RegisterMaximumClassID in RegisterAllClasses to the highest possible classID used in a player + 1."), kMaximumClassIDTooLowSite);
  }
  else
  {
    m_ClassCount = highestPlusOne;
    m_PredefinedMaximumClassID = highestPlusOne;
  }
  if (m_ClassCount < 0)
    m_ClassCount = 0;

  std::size_t count = std::size_t(m_ClassCount);
  m_DerivesFrom.assign((count * count + 31) / 32, 0u);
  m_RegisteredClasses.assign((count + 31) / 32, 0u);
  for (const auto& entry : m_ClassesByID)
  {
    if (std::size_t(entry.first) < count)
      SetBit(m_RegisteredClasses, std::size_t(entry.first));
  }
  for (const auto& entry : m_ClassesByID)
  {
    std::size_t derived = std::size_t(entry.first);
    if (derived >= count)
      continue;
    for (const ClassInfo* base = &entry.second; base != nullptr; base = base->base)
    {
      if (std::size_t(base->classID) < count)
        SetBit(m_DerivesFrom, derived * count + std::size_t(base->classID));
    }
  }
  m_Initialized = true;
}

void ClassRegistry::RunInitCallbacks()
{
  for (std::size_t i = 0; i < m_Callbacks.size(); ++i)
  {
    if (m_Callbacks[i].initFn != nullptr)
      m_Callbacks[i].initFn();
  }
}

void ClassRegistry::RunCleanupCallbacks()
{
  for (std::size_t i = 0; i < m_Callbacks.size(); ++i)
  {
    if (m_Callbacks[i].cleanupFn != nullptr)
      m_Callbacks[i].cleanupFn();
  }
}

void ClassRegistry::FreeCallbacks()
{
  decltype(m_Callbacks) empty;
  m_Callbacks.swap(empty);
}

ClassInfo* ClassRegistry::FindClassInfo(int classID) const
{
  if (classID < kIndexedClassIDs)
    return nullptr;   // negative, or it would be in the array
  ClassMap::const_iterator it = m_ClassesByID.find(classID);
  return it == m_ClassesByID.end() ? nullptr : const_cast<ClassInfo*>(&it->second);
}

int ClassRegistry::GetClassIDByName(std::string_view name) const
{
  NameMap::const_iterator it = m_IDsByName.find(name);
  return it == m_IDsByName.end() ? -1 : it->second;
}

const EngineString& ClassRegistry::GetClassNameByID(int classID) const
{
  static const EngineString s_Empty;
  const ClassInfo* info = GetClassInfo(classID);
  return info != nullptr ? info->name : s_Empty;
}

int ClassRegistry::GetBaseClassID(int classID) const
{
  const ClassInfo* info = GetClassInfo(classID);
  if (info == nullptr)
    return -1;
  return info->base != nullptr ? info->base->classID : 0;
}

void ClassRegistry::FindDerivedClassIDs(int baseClassID, ClassIDList& out, bool onlyConcrete) const
{
  for (const auto& entry : m_ClassesByID)
  {
    if (onlyConcrete && entry.second.isAbstract)
      continue;
    if (ClassDerivesFrom(entry.first, baseClassID))
      out.push_back(entry.first);
  }
}

// ---------------------------------------------------------------- process-wide

ClassRegistry& GetClassRegistry()
{
  static ClassRegistry* s_Registry = ENGINE_NEW(ClassRegistry, kMemPermanent);   // lives to process exit
  return *s_Registry;
}

namespace
{
bool InitializeClassRegistryAtStartup()
{
  GetClassRegistry();
  return true;
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(ClassRegistry, kRuntimeInitializeClassRegistry, InitializeClassRegistryAtStartup, nullptr);
}

void RegisterMaximumClassID(int count)
{
  GetClassRegistry().RegisterMaximumClassID(count);
}

void RegisterClassCallbacks(int classID, ClassCallbackFn registerFn, ClassCallbackFn initFn, ClassCallbackFn cleanupFn)
{
  GetClassRegistry().RegisterClassCallbacks(classID, registerFn, initFn, cleanupFn);
}

void RegisterObjectClass(int classID, int baseClassID, const EngineString& name, int size, ObjectFactory factory, bool isAbstract)
{
  GetClassRegistry().RegisterObjectClass(classID, baseClassID, name, size, factory, isAbstract);
}

bool EnsureClassRegistered(int classID)
{
  ClassRegistry& registry = GetClassRegistry();
  if (registry.GetClassInfo(classID) != nullptr)
    return true;
  if (classID == ClassID::Object)
  {
    Object::RegisterClass();
    return true;
  }
  const ClassCallbacks* callbacks = registry.GetCallbacks(classID);
  if (callbacks == nullptr || callbacks->registerFn == nullptr)
    return false;
  callbacks->registerFn();
  return registry.GetClassInfo(classID) != nullptr;
}

void InitializeClassRegistry()
{
  CreateInstanceIDMapIfNeeded();
  ClassRegistry& registry = GetClassRegistry();
  registry.Initialize();
  g_ClassDerivesFromMatrix = registry.GetDerivationMatrixWords();
  g_ClassDerivesFromCount = registry.GetClassCount();
}

void RunClassInitCallbacks()
{
  GetClassRegistry().RunInitCallbacks();
}

void CleanupClassRegistry()
{
  ClassRegistry& registry = GetClassRegistry();
  registry.RunCleanupCallbacks();
  registry.FreeCallbacks();
  DestroyInstanceIDMap();
}

ClassInfo* GetClassInfo(int classID)
{
  return GetClassRegistry().GetClassInfo(classID);
}

int GetClassIDByName(const char* name)
{
  return name != nullptr ? GetClassRegistry().GetClassIDByName(name) : -1;
}

int GetClassIDByNameString(const EngineString& name)
{
  return GetClassRegistry().GetClassIDByName(std::string_view(name));
}

const EngineString& GetClassNameByID(int classID)
{
  return GetClassRegistry().GetClassNameByID(classID);
}

int GetBaseClassID(int classID)
{
  return GetClassRegistry().GetBaseClassID(classID);
}

void FindDerivedClassIDs(int baseClassID, ClassIDList& out, bool onlyConcrete)
{
  GetClassRegistry().FindDerivedClassIDs(baseClassID, out, onlyConcrete);
}

Object* ProduceNothing(MemoryLabel, CreationKind)
{
  return nullptr;
}

// ---------------------------------------------------------------- objects

Object* CreateObjectOfClass(int classID, int instanceID, MemoryLabel label, CreationKind kind)
{
  const ClassInfo* info = GetClassInfo(classID);
  if (info == nullptr || info->factory == nullptr)
    return nullptr;
  Object* object = info->factory(label, kind);
  if (object == nullptr)
    return nullptr;
  if (instanceID != 0)
  {
    object->SetInstanceID(instanceID);
    if (kind == kCreateObjectDefault)
      InsertIntoInstanceIDMap(object);
    else if (kind == kCreateObjectDefaultNoLock)
      InsertIntoInstanceIDMapUnlocked(object);
    // Loading thread: the persistent manager enters it at integration.
  }
  else if (kind == kCreateObjectDefaultNoLock)
    AssignRuntimeInstanceIDUnlocked(object);
  else
    AssignRuntimeInstanceID(object);
  return object;
}

int Object::FindAllDerivedObjects(int classID, InstanceIDList* out, bool sort)
{
  InstanceIDMap* map = GetInstanceIDMap();
  if (map == nullptr)
    return 0;
  int count = 0;
  map->ForEach([&](int instanceID, Object* object) {
    if (ClassDerivesFrom(object->GetClassID(), classID))
    {
      ++count;
      if (out != nullptr)
        out->push_back(instanceID);
    }
  });
  if (sort && out != nullptr)
    std::sort(out->begin(), out->end());
  return count;
}

int FindObjectsOfClass(int classID, ObjectList* out, bool sortByInstanceID)
{
  InstanceIDMap* map = GetInstanceIDMap();
  if (map == nullptr)
    return 0;
  int count = 0;
  map->ForEach([&](int, Object* object) {
    if (ClassDerivesFrom(object->GetClassID(), classID))
    {
      ++count;
      if (out != nullptr)
        out->push_back(object);
    }
  });
  if (sortByInstanceID && out != nullptr)
    std::sort(out->begin(), out->end(), [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  return count;
}

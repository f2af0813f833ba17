/*
 * Gives objects their instance IDs, keeps the ID map in step with their lifetime, and links each
 * object to its script wrapper. A new object has ID 0 and cannot be found until an ID is set and
 * entered in the map; its destructor removes the entry again. Lookups go to the map first, and the
 * loading variants then ask the persistent manager's hooks. One lock guards ID assignment, map
 * insertion and deletion; functions with Unlocked or Internal in their names leave taking it to
 * the caller.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/ScriptWrapperFunctions.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"

namespace
{
  // Read and written only inside the object lock.
  int g_RuntimeInstanceIDCounter = -10;
  bool g_DisableImmediateDestroy = false;

  // Function-local so the lock exists whatever order static initialisers run in.
  Mutex& GetObjectLock()
  {
    static Mutex s_ObjectLock(kLockRankObject);
    return s_ObjectLock;
  }

  // Made at start-up; its destructor is queued at exit in that place.
  bool InitializeObjectLock()
  {
    GetObjectLock();
    return true;
  }
  REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(ObjectLock, kRuntimeInitializeObjectLock, InitializeObjectLock, nullptr);

  // Cuts the wrapper's pointer to its native object, so that script code still holding the wrapper
  // cannot reach freed memory through it.
  void ClearWrapperNativeObject(MonoObject* wrapper)
  {
    const ScriptWrapperFunctions& fns = GetScriptWrapperFunctions();
    if (wrapper != nullptr && fns.setWrapperNativeObject != nullptr)
      fns.setWrapperNativeObject(wrapper, nullptr);
  }

  void FreeScriptHandle(UInt32 handle)
  {
    const ScriptWrapperFunctions& fns = GetScriptWrapperFunctions();
    if (handle != 0 && fns.gchandleFree != nullptr)
      fns.gchandleFree(handle);
  }

  // The label is read first because the object's members are gone once the destructor has run, and
  // the memory must be freed under the label it carries. The caller holds the object lock.
  void DestroyAndFree(Object* object)
  {
    MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
  }
}

Object::Object(MemoryLabel label, CreationKind)
  : m_InstanceID(0), m_ObjectFlags(0), m_MemLabel(label), m_StateBits(0),
    m_ScriptWrapperHandle(0), m_CachedScriptWrapper(nullptr)
{
}

Object::~Object()
{
  // The deletion operations hold the object lock around the whole destructor.
  // Another object may own the map entry for this ID (a clashing insert was
  // refused): that entry must survive.
  if (m_InstanceID != 0)
  {
    if (InstanceIDMap* map = GetInstanceIDMap())
      map->EraseIfMapsTo(m_InstanceID, this);
  }
  // A cached wrapper goes with a strong handle. A handle without a cached wrapper is a weak one.
  if (m_CachedScriptWrapper != nullptr)
  {
    ClearWrapperNativeObject(m_CachedScriptWrapper);
    FreeScriptHandle(m_ScriptWrapperHandle);
    m_ScriptWrapperHandle = 0;
    StoreCachedScriptWrapper(nullptr);
  }
  else if (m_ScriptWrapperHandle != 0)
  {
    // A weakened wrapper: the handle is still ours to free.
    FreeScriptHandle(m_ScriptWrapperHandle);
    m_ScriptWrapperHandle = 0;
  }
  m_InstanceID = 0;
}

void Object::RegisterClass()
{
  RegisterObjectClass(0, -1, "Object", sizeof(Object), nullptr, true);
}

const EngineString& Object::GetClassName() const
{
  return GetClassNameByID(GetClassID());
}

// Binding a wrapper replaces the held handle with a new strong one, which keeps the wrapper from
// being collected. Null unbinds: it cuts the wrapper's native pointer, then frees the handle.
void Object::SetCachedScriptWrapper(MonoObject* wrapper)
{
  const ScriptWrapperFunctions& fns = GetScriptWrapperFunctions();
  if (wrapper != nullptr)
  {
    // A handle held so far would leak.
    FreeScriptHandle(m_ScriptWrapperHandle);
    m_ScriptWrapperHandle = fns.gchandleNew != nullptr ? fns.gchandleNew(wrapper, true) : 0;
    StoreCachedScriptWrapper(wrapper);
    return;
  }
  // Nothing is cached, but a weak handle may still be held; it is left in place for
  // RestoreScriptWrapper.
  if (m_CachedScriptWrapper == nullptr)
    return;
  ClearWrapperNativeObject(m_CachedScriptWrapper);
  FreeScriptHandle(m_ScriptWrapperHandle);
  m_ScriptWrapperHandle = 0;
  StoreCachedScriptWrapper(nullptr);
}

// Trades the strong handle for a weak one, so the wrapper may be collected while the object lives
// on. Afterwards the cached pointer is null and only the handle leads to the wrapper.
void Object::WeakenScriptWrapper()
{
  if (m_ScriptWrapperHandle == 0)
    return;
  const ScriptWrapperFunctions& fns = GetScriptWrapperFunctions();
  // The target is fetched and the weak handle made while the old handle still exists; once that is
  // freed, there is no way left to reach the wrapper.
  MonoObject* target = fns.gchandleGetTarget != nullptr ? fns.gchandleGetTarget(m_ScriptWrapperHandle) : nullptr;
  UInt32 weak = fns.gchandleNewWeakref != nullptr ? fns.gchandleNewWeakref(target, true) : 0;
  if (m_CachedScriptWrapper != nullptr)
  {
    ClearWrapperNativeObject(m_CachedScriptWrapper);
    FreeScriptHandle(m_ScriptWrapperHandle);
    StoreCachedScriptWrapper(nullptr);
  }
  else
  {
    // Already weak: the older weak handle would leak.
    FreeScriptHandle(m_ScriptWrapperHandle);
  }
  m_ScriptWrapperHandle = weak;
}

// Undoes the weakening if the wrapper has not been collected: true means it is bound again with a
// strong handle. False leaves the object with neither wrapper nor handle.
bool Object::RestoreScriptWrapper()
{
  if (m_ScriptWrapperHandle == 0)
    return false;
  const ScriptWrapperFunctions& fns = GetScriptWrapperFunctions();
  MonoObject* target = fns.gchandleGetTarget != nullptr ? fns.gchandleGetTarget(m_ScriptWrapperHandle) : nullptr;
  FreeScriptHandle(m_ScriptWrapperHandle);
  // Zeroed before SetCachedScriptWrapper runs, which would otherwise free the same handle a second
  // time.
  m_ScriptWrapperHandle = 0;
  if (target == nullptr)
  {
    StoreCachedScriptWrapper(nullptr);
    return false;
  }
  StoreCachedScriptWrapper(nullptr);
  SetCachedScriptWrapper(target);
  return true;
}

// ---------------------------------------------------------------- lookup

Object* FindObjectByInstanceID(int instanceID)
{
  if (instanceID == 0)
    return nullptr;
  InstanceIDMap* map = GetInstanceIDMap();
  return map != nullptr ? map->Find(instanceID) : nullptr;
}

// The lock covers the lookup only. To keep the object from being deleted while it is used, the
// caller must hold the object lock around both; the lock is recursive, so this call may sit
// inside.
Object* FindObjectByInstanceIDLocked(int instanceID)
{
  Mutex::AutoLock lock(GetObjectLock());
  return FindObjectByInstanceID(instanceID);
}

// The pointer is compared but never dereferenced, so it may point to an object already destroyed.
// That is why the ID has to be noted beforehand and passed separately.
bool IsStillAlive(int instanceID, const Object* object)
{
  if (object == nullptr)
    return false;
  const Object* found = CurrentThreadIsMainThread() ? FindObjectByInstanceID(instanceID) : FindObjectByInstanceIDLocked(instanceID);
  return found == object;
}

Object* LoadObjectByInstanceID(int instanceID)
{
  // Runtime objects (negative IDs) cannot come back once destroyed.
  if (instanceID <= 0)
    return nullptr;
  PersistentManagerHooks* hooks = GetPersistentManagerHooks();
  return hooks != nullptr ? hooks->LoadObject(instanceID) : nullptr;
}

// Finds the object or has it loaded, by a route that depends on the thread. The main thread looks
// up without the lock and loads directly; other threads look up under it and use the background
// load.
Object* GetObjectByInstanceIDAnyThread(int instanceID)
{
  if (instanceID == 0)
    return nullptr;
  // The main thread recorded at start-up (and again by engine initialisation).
  if (CurrentThreadIsMainThread())
  {
    if (Object* object = FindObjectByInstanceID(instanceID))
      return object;
    return LoadObjectByInstanceID(instanceID);
  }
  if (Object* object = FindObjectByInstanceIDLocked(instanceID))
    return object;
  if (instanceID < 0)
    return nullptr;
  PersistentManagerHooks* hooks = GetPersistentManagerHooks();
  return hooks != nullptr ? hooks->LoadObjectInBackground(instanceID) : nullptr;
}

// Answers without loading anything: an object counts as available when it is live or when the
// persistent manager says so.
bool IsObjectAvailable(int instanceID)
{
  if (FindObjectByInstanceID(instanceID) != nullptr)
    return true;
  if (instanceID == 0)
    return false;
  PersistentManagerHooks* hooks = GetPersistentManagerHooks();
  return hooks != nullptr && hooks->IsObjectAvailable(instanceID);
}

// Zeroes the IDs whose objects are live and keeps the rest. With only 12 live, 12, 30, 45 becomes
// 0, 30, 45.
void ClearLiveInstanceIDs(int* ids, int count)
{
  if (ids == nullptr)
    return;
  InstanceIDMap* map = GetInstanceIDMap();
  const int kPrefetchAhead = 8;
  for (int i = 0; i < count; ++i)
  {
    // Asks for the map slot of the ID eight places ahead, so that it is likely in the cache when
    // the loop gets there. The last eight IDs have nothing that far ahead.
    if (map != nullptr && i + kPrefetchAhead < count)
      map->Prefetch(ids[i + kPrefetchAhead]);
    if (FindObjectByInstanceID(ids[i]) != nullptr)
      ids[i] = 0;
  }
}

// ---------------------------------------------------------------- assignment

Object* AssignRuntimeInstanceIDUnlocked(Object* object)
{
  if (object == nullptr)
    return nullptr;
  // An object that already had an entry must not stay reachable under its old
  // ID: the destructor only removes the entry of its current one.
  int previousID = object->GetInstanceID();
  if (previousID != 0)
  {
    if (InstanceIDMap* map = GetInstanceIDMap())
      map->EraseIfMapsTo(previousID, object);
  }
  // The first ID given is -12, then -14 and so on. Runtime IDs are negative, which is how the
  // loading functions tell that no file can supply the object.
  g_RuntimeInstanceIDCounter -= 2;
  object->SetInstanceID(g_RuntimeInstanceIDCounter);
  InsertIntoInstanceIDMapUnlocked(object);
  return object;
}

Object* AssignRuntimeInstanceID(Object* object)
{
  Mutex::AutoLock lock(GetObjectLock());
  return AssignRuntimeInstanceIDUnlocked(object);
}

namespace
{
void ReportClash(int instanceID)
{
  ErrorStringWithInstanceID(FormatToString("Instance ID %d is already used by another object; the new object is not entered", instanceID), instanceID);
}

// Returns the object that the ID maps to afterwards. Success is therefore the caller's own object
// coming back; a different one means a clash, and null means the ID is not allowed.
Object* EnterInMap(InstanceIDMap& map, Object* object, int instanceID)
{
  // 0 means none, and the table reserves -1 and -2 for its own bookkeeping.
  if (instanceID == 0 || instanceID == InstanceIDMap::kEmptyKey || instanceID == InstanceIDMap::kDeletedKey)
  {
    ErrorString(FormatToString("Object with instance ID %d cannot be entered in the instance ID map", instanceID));
    return nullptr;
  }
  Object* present = map.Insert(instanceID, object);
  if (present != object)
    ReportClash(instanceID);
  return present;
}
}

Object* InsertIntoInstanceIDMapUnlocked(Object* object)
{
  if (object == nullptr)
    return nullptr;
  return EnterInMap(CreateInstanceIDMapIfNeeded(), object, object->GetInstanceID());
}

void InsertIntoInstanceIDMapUnlocked(Object* const* objects, const int* ids, size_t count, Object** mapped)
{
  if (count == 0)
    return;
  InstanceIDMap& map = CreateInstanceIDMapIfNeeded();
  map.Reserve(count);
  // The batch insert is used only if every entry is valid. One null object or reserved ID sends
  // the whole batch through single inserts, where a bad entry gets null and the others are still
  // entered.
  bool allEnterable = true;
  for (size_t i = 0; i < count && allEnterable; ++i)
    allEnterable = objects[i] != nullptr && ids[i] != 0 && ids[i] != InstanceIDMap::kEmptyKey && ids[i] != InstanceIDMap::kDeletedKey;
  if (!allEnterable)
  {
    for (size_t i = 0; i < count; ++i)
      mapped[i] = objects[i] != nullptr ? EnterInMap(map, objects[i], ids[i]) : nullptr;
    return;
  }
  map.InsertBatch(ids, objects, count, mapped);
  // The batch insert reports clashes only through its answers, so they are compared here.
  for (size_t i = 0; i < count; ++i)
    if (mapped[i] != objects[i])
      ReportClash(ids[i]);
}

void InsertIntoInstanceIDMap(Object* object)
{
  Mutex::AutoLock lock(GetObjectLock());
  InsertIntoInstanceIDMapUnlocked(object);
}

// Moves the counter down to -10000, making the next runtime ID -10002. A counter already below
// that stays put, because raising it would hand out used IDs again.
void LowerRuntimeInstanceIDCounter()
{
  Mutex::AutoLock lock(GetObjectLock());
  if (g_RuntimeInstanceIDCounter > -10000)
    g_RuntimeInstanceIDCounter = -10000;
}

// ---------------------------------------------------------------- lock

void EnterObjectLock()
{
  GetObjectLock().Lock();
}

void LeaveObjectLock()
{
  GetObjectLock().Unlock();
}

// ---------------------------------------------------------------- deletion

void DeleteObject(Object* object)
{
  if (object == nullptr)
    return;
  if (object->IsPersistent())
  {
    if (PersistentManagerHooks* hooks = GetPersistentManagerHooks())
      hooks->DetachObjectFromFile(object->GetInstanceID(), kDetachMarkDestroyed);
  }
  Mutex::AutoLock lock(GetObjectLock());
  DestroyAndFree(object);
}

// Takes no lock and leaves any file link alone. The caller must already hold the object lock and
// have dealt with the persistent manager.
void DeleteObjectInternal(Object* object)
{
  if (object == nullptr)
    return;
  DestroyAndFree(object);
}

// The persistent manager is told to forget the ID even when no live object has it.
void DeleteObjectByInstanceID(int instanceID)
{
  if (PersistentManagerHooks* hooks = GetPersistentManagerHooks())
    hooks->DetachObjectFromFile(instanceID, kDetachForgetID);
  Mutex::AutoLock lock(GetObjectLock());
  // Looked up under the same lock that covers the destruction, so no other holder of the lock can
  // delete the object in between.
  if (Object* object = FindObjectByInstanceID(instanceID))
    DestroyAndFree(object);
}

// Only stores the setting. The deletion functions above do not test it, so code that destroys
// objects has to ask for it itself.
void SetDisableImmediateDestroy(bool disable)
{
  g_DisableImmediateDestroy = disable;
}

bool GetDisableImmediateDestroy()
{
  return g_DisableImmediateDestroy;
}


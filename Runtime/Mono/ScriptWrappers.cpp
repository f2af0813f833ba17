/*
 * Links engine objects to the managed objects that stand for them, in both directions. An engine
 * object caches its wrapper, and the wrapper holds the object's pointer and instance ID;
 * BindScriptWrapper writes both sides under the object lock, so two threads cannot give one object
 * two wrappers. Script behaviours are the exception: their managed side is the script instance, so
 * no wrapper is made for them here. Native records use a simpler scheme, in which a garbage
 * collector handle keeps the managed object and its first field points back at the native side.
 */
#include "Runtime/Mono/ScriptWrappers.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ScriptWrapperFunctions.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
  std::uint32_t NewHandle(MonoObject* object, bool pinned) { return gMono.mono_gchandle_new(object, pinned); }
  std::uint32_t NewWeakHandle(MonoObject* object, bool trackResurrection) { return gMono.mono_gchandle_new_weakref(object, trackResurrection); }
  MonoObject* HandleTarget(std::uint32_t handle) { return gMono.mono_gchandle_get_target(handle); }
  void FreeHandle(std::uint32_t handle) { gMono.mono_gchandle_free(handle); }
  void SetWrapperNativeObject(MonoObject* wrapper, Object* object)
  {
    if (wrapper != nullptr)
      WrapperFields(wrapper)->cachedPtr = object;
  }

  MonoObject* GetOrCreateForLiveObject(Object* object)
  {
    if (object == nullptr)
      return nullptr;
    if (MonoObject* cached = object->GetCachedScriptWrapper())
      return cached;
    int classID = object->GetClassID();
    // A behaviour without a cached managed object yields null, because a generic wrapper would not
    // be an instance of its script class.
    if (classID == ClassID::MonoBehaviour)
      return nullptr;
    MonoObject* wrapper = AllocateScriptWrapperForClassID(classID);
    if (wrapper == nullptr)
      return nullptr;
    // Returns what the bind reports and not the fresh wrapper, since another thread may have bound
    // one since the cache was read above.
    return BindScriptWrapper(wrapper, object);
  }
}

void InstallScriptWrapperFunctions()
{
  // The table has static storage because its address is handed over and must outlive this call.
  static constinit const ScriptWrapperFunctions functions = {
    .gchandleNew = &NewHandle,
    .gchandleNewWeakref = &NewWeakHandle,
    .gchandleGetTarget = &HandleTarget,
    .gchandleFree = &FreeHandle,
    .setWrapperNativeObject = &SetWrapperNativeObject,
  };
  SetScriptWrapperFunctions(&functions);
}

MonoObject* AllocateScriptWrapperForClassID(int classID)
{
  // The range is checked before the table is indexed. A null table or an empty entry also gives
  // null, so a class without a managed counterpart gets no wrapper.
  if (classID < 0 || classID >= g_ClassIDMapSize || g_ClassIDToVTable == nullptr)
    return nullptr;
  MonoVTable* vtable = g_ClassIDToVTable[classID];
  // Allocates without running a managed constructor; BindScriptWrapper fills in the native fields
  // afterwards.
  return vtable != nullptr ? gMono.mono_object_new_alloc_specific(vtable) : nullptr;
}

MonoObject* BindScriptWrapper(MonoObject* wrapper, Object* object)
{
  EnterObjectLock();
  // The cache is read again under the lock. If another thread was first, its wrapper is returned
  // and the one passed in stays unbound for the collector to reclaim, so callers must go on with
  // the result only.
  MonoObject* bound = object->GetCachedScriptWrapper();
  if (bound == nullptr)
  {
    WrapperFields(wrapper)->cachedPtr = object;
    WrapperFields(wrapper)->instanceID = object->GetInstanceID();
    object->SetCachedScriptWrapper(wrapper);
    bound = wrapper;
  }
  LeaveObjectLock();
  return bound;
}

MonoObject* GetOrCreateScriptWrapper(Object* object)
{
  return GetOrCreateForLiveObject(object);
}

MonoObject* GetScriptWrapperForInstanceID(int instanceID)
{
  if (instanceID == 0)
    return nullptr;
  Object* object = FindObjectByInstanceID(instanceID);
  if (object == nullptr)
    object = LoadObjectByInstanceID(instanceID);
  return GetOrCreateForLiveObject(object);
}

MonoObject* GetScriptWrapperForInstanceIDThreaded(int instanceID, bool onLoadingThread)
{
  if (!onLoadingThread)
    return GetScriptWrapperForInstanceID(instanceID);
  if (instanceID == 0)
    return nullptr;
  // The lock covers both the look-up and the wrapper creation, so the object found cannot go away
  // in between to a thread that takes the same lock. BindScriptWrapper enters the lock again
  // inside, so it has to allow nested entry.
  EnterObjectLock();
  Object* object = FindObjectByInstanceID(instanceID);
  if (object != nullptr)
  {
    MonoObject* wrapper = GetOrCreateForLiveObject(object);
    LeaveObjectLock();
    return wrapper;
  }
  // Released before the background load, so other threads are not held up while the object is
  // read.
  LeaveObjectLock();
  PersistentManager* manager = GetPersistentManagerInstance();
  object = manager != nullptr ? manager->LoadObjectInBackground(instanceID) : nullptr;
  return GetOrCreateForLiveObject(object);
}

MonoArray* CreateScriptWrapperArray(const std::vector<Object*, STLAllocator<Object*> >& objects, MonoClass* elementClass)
{
  MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), elementClass, objects.size());
  MonoObject** elements = reinterpret_cast<MonoObject**>(array->vector);
  for (std::size_t i = 0; i < objects.size(); ++i)
  {
    Object* object = objects[i];
    MonoObject* wrapper = nullptr;
    if (object != nullptr)
    {
      wrapper = object->GetCachedScriptWrapper();
      if (wrapper == nullptr && object->GetClassID() != ClassID::MonoBehaviour)
      {
        MonoObject* fresh = AllocateScriptWrapperForClassID(object->GetClassID());
        wrapper = fresh != nullptr ? BindScriptWrapper(fresh, object) : nullptr;
      }
    }
    // The slot is written even when it is null, so index i of the array always matches index i of
    // the list. A script behaviour without a cached instance also leaves null.
    elements[i] = wrapper;
  }
  return array;
}

Object* GetNativeObjectOfWrapper(MonoObject* wrapper)
{
  if (wrapper == nullptr)
    return nullptr;
  if (Object* cached = WrapperFields(wrapper)->cachedPtr)
    return cached;
  int instanceID = WrapperFields(wrapper)->instanceID;
  if (instanceID == 0)
    return nullptr;
  Object* object = FindObjectByInstanceID(instanceID);
  return object != nullptr ? object : LoadObjectByInstanceID(instanceID);
}

MonoObject* GetOrCreateHandleWrapper(std::uint32_t* handleSlot, MonoClass* klass)
{
  if (handleSlot == nullptr)
    return nullptr;
  if (*handleSlot != 0)
  {
    if (MonoObject* target = gMono.mono_gchandle_get_target(*handleSlot))
      return target;
    // The handle's target is gone, so the handle is freed and the slot cleared before a new one is
    // stored; overwriting it directly would leak the old handle.
    gMono.mono_gchandle_free(*handleSlot);
    *handleSlot = 0;
  }
  // The wrapper's first field receives the address of the slot, not its content. The slot must
  // therefore stay at the same address until ReleaseHandleWrapper runs.
  MonoObject* wrapper = gMono.mono_object_new(gMono.mono_domain_get(), klass);
  *handleSlot = gMono.mono_gchandle_new(wrapper, true);
  *reinterpret_cast<void**>(BoxedValueAddress(wrapper)) = handleSlot;
  return wrapper;
}

void ReleaseHandleWrapper(std::uint32_t* handleSlot)
{
  if (handleSlot == nullptr || *handleSlot == 0)
    return;
  // A script may still hold the wrapper after the release. Clearing its pointer first lets it see
  // null instead of the address of a slot that may soon be gone.
  if (MonoObject* target = gMono.mono_gchandle_get_target(*handleSlot))
    *reinterpret_cast<void**>(BoxedValueAddress(target)) = nullptr;
  gMono.mono_gchandle_free(*handleSlot);
  *handleSlot = 0;
}

std::uint32_t CreateBoundManagedObject(void* record, MonoClass* klass)
{
  MonoManager* manager = GetMonoManager();
  MonoObject* object = manager != nullptr ? manager->NewMonoObject(klass) : nullptr;
  if (object == nullptr)
    return 0;
  // The constructor runs before the record is stored, so field initialisers cannot overwrite the
  // pointer. The constructor itself therefore cannot use the record yet.
  gMono.mono_runtime_object_init(object);
  *reinterpret_cast<void**>(BoxedValueAddress(object)) = record;
  // The caller owns this pinned handle and must free it; until then the managed object stays
  // alive.
  return gMono.mono_gchandle_new(object, true);
}

namespace
{
  // A wrapper counts as null when it has no cached pointer and its ID is 0 or leads to no object
  // even after a load attempt. A comparison can therefore trigger loading.
  bool IsNullLike(MonoObject* reference)
  {
    if (reference == nullptr)
      return true;
    if (WrapperFields(reference)->cachedPtr != nullptr)
      return false;
    int instanceID = WrapperFields(reference)->instanceID;
    if (instanceID == 0)
      return true;
    return FindObjectByInstanceID(instanceID) == nullptr && LoadObjectByInstanceID(instanceID) == nullptr;
  }
}

bool CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
  bool lhsNull = IsNullLike(lhs);
  bool rhsNull = IsNullLike(rhs);
  // Null and the wrapper of a destroyed object compare equal, while null and a live object do not.
  // Only when both are live do the instance IDs decide.
  if (lhsNull || rhsNull)
    return lhsNull && rhsNull;
  return WrapperFields(lhs)->instanceID == WrapperFields(rhs)->instanceID;
}

#pragma once
// Shared set-up for the object model tests: the engine's class registry, built
// once per process, and a stand-in persistent manager that records its calls.

#include <mutex>
#include <vector>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/SerializedPPtr.h"

inline void EnsureEngineClassesRegistered()
{
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterAllClasses();
    InitializeClassRegistry();
    InitializeManagerSlotClassIDs();
  });
}

// Loads from a table of "stored" objects: loading makes the object of the
// given class under the given ID, as the real loader does.
class FakePersistentManager : public PersistentManagerHooks
{
public:
  struct StoredObject { int instanceID; int classID; };
  std::vector<StoredObject> stored;
  std::vector<int> loadCalls;
  std::vector<int> backgroundLoadCalls;
  struct Detach { int instanceID; int mode; bool wasLive; };
  std::vector<Detach> detachCalls;

  Object* LoadObject(int instanceID) override
  {
    loadCalls.push_back(instanceID);
    return Make(instanceID, kCreateObjectDefault);
  }
  Object* LoadObjectInBackground(int instanceID) override
  {
    backgroundLoadCalls.push_back(instanceID);
    return nullptr;
  }
  bool IsObjectAvailable(int instanceID) override { return Find(instanceID) != nullptr; }
  void DetachObjectFromFile(int instanceID, int mode) override
  {
    detachCalls.push_back({instanceID, mode, FindObjectByInstanceID(instanceID) != nullptr});
  }
  void InstanceIDToSerializedPPtr(int instanceID, SerializedPPtr& out) override
  {
    out.m_FileID = 0;
    out.m_PathID = instanceID / 2;
  }
  void SerializedPPtrToInstanceID(const SerializedPPtr& in, int& instanceID) override
  {
    instanceID = in.m_PathID * 2;
  }

private:
  const StoredObject* Find(int instanceID) const
  {
    for (const StoredObject& s : stored)
      if (s.instanceID == instanceID)
        return &s;
    return nullptr;
  }
  Object* Make(int instanceID, CreationKind kind)
  {
    if (Object* live = FindObjectByInstanceID(instanceID))
      return live;
    const StoredObject* s = Find(instanceID);
    if (s == nullptr)
      return nullptr;
    Object* object = CreateObjectOfClass(s->classID, instanceID, kMemBaseObject, kind);
    if (object != nullptr)
      object->SetIsPersistent(true);
    return object;
  }
};

// Installs a fake persistent manager for one test and removes it afterwards.
class ScopedPersistentManager
{
public:
  ScopedPersistentManager() { SetPersistentManagerHooks(&manager); }
  ~ScopedPersistentManager() { SetPersistentManagerHooks(nullptr); }
  FakePersistentManager manager;
};

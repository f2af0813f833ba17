/*
 * Counts references under a lock and holds at most one waiting coroutine's registration.
 * SetCoroutineCallback fills the registration; InvokeCoroutine or CleanCoroutine takes it out and
 * runs its cleanup, so a registration is cleaned up at most once. The behaviour is kept as an
 * instance ID and looked up again on resuming, so no pointer to it can go stale.
 */
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/BaseClasses/BaseObject.h"

AsyncOperation::AsyncOperation()
  : m_ReferenceCount(1)
  , m_CoroutineCallback(nullptr)
  , m_CoroutineCleanup(nullptr)
  , m_UserData(nullptr)
  , m_BehaviourInstanceID(0)
{
}

AsyncOperation::~AsyncOperation()
{
}

void AsyncOperation::AddReference()
{
  Mutex::AutoLock lock(m_ReferenceLock);
  ++m_ReferenceCount;
}

void AsyncOperation::RemoveReference()
{
  bool last;
  {
    Mutex::AutoLock lock(m_ReferenceLock);
    // Decrement and test share one lock: when two threads release a count of 2, one sees 1 and the
    // other sees 0 and deletes.
    last = --m_ReferenceCount == 0;
  }
  // Outside the lock: the lock is part of what goes.
  if (last)
    delete this;
}

int AsyncOperation::GetReferenceCount()
{
  Mutex::AutoLock lock(m_ReferenceLock);
  return m_ReferenceCount;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback* callback, Object* behaviour, Coroutine* coroutine, CoroutineCleanup* cleanup)
{
  m_BehaviourInstanceID = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
  m_CoroutineCallback = callback;
  m_CoroutineCleanup = cleanup;
  m_UserData = coroutine;
}

void AsyncOperation::InvokeCoroutine()
{
  if (m_CoroutineCallback == nullptr)
    return;
  CoroutineCallback* callback = m_CoroutineCallback;
  CoroutineCleanup* cleanup = m_CoroutineCleanup;
  void* userData = m_UserData;
  int behaviourID = m_BehaviourInstanceID;
  // Cleared first: the cleanup may drop the last reference to this operation, and
  // the resumed coroutine may register with it again.
  m_CoroutineCallback = nullptr;
  m_CoroutineCleanup = nullptr;
  m_UserData = nullptr;
  m_BehaviourInstanceID = 0;
  // ID 0 means no behaviour was registered: nothing is resumed, but the cleanup still runs.
  if (behaviourID != 0)
  {
    Object* behaviour = FindObjectByInstanceID(behaviourID);
    if (behaviour == nullptr)
      behaviour = LoadObjectByInstanceID(behaviourID);
    if (behaviour != nullptr)
      callback(behaviour, userData);
  }
  // Uses the local copies, and no member is touched afterwards, because the operation may be gone
  // once this returns.
  if (cleanup != nullptr)
    cleanup(userData);
}

void AsyncOperation::CleanCoroutine()
{
  if (m_CoroutineCallback == nullptr)
    return;
  CoroutineCleanup* cleanup = m_CoroutineCleanup;
  void* userData = m_UserData;
  m_CoroutineCallback = nullptr;
  m_CoroutineCleanup = nullptr;
  m_UserData = nullptr;
  m_BehaviourInstanceID = 0;
  if (cleanup != nullptr)
    cleanup(userData);
}

#pragma once
// Handle of work that finishes later (level loads, bundle creation, asset loads,
// unloading unused assets, authorisation requests). Reference counted: the
// creator (through the script wrapper), the preload manager's queue and a
// waiting coroutine each hold one; the last RemoveReference deletes, on
// whichever thread it runs.
//
// A coroutine that yields the operation registers a resume callback; it is
// resumed on the main thread once the operation has completed. The callback,
// its cleanup and the behaviour ID are touched on the main thread only.

#include "Runtime/Threads/Mutex.h"

class Object;
class Coroutine;

class AsyncOperation
{
public:
  // Resumes the waiting coroutine of behaviour; userData is what was registered.
  typedef void CoroutineCallback(Object* behaviour, void* userData);
  // Releases what the waiter attached (its reference among others).
  typedef void CoroutineCleanup(void* userData);

  AsyncOperation();
  virtual ~AsyncOperation();
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  virtual bool IsDone() = 0;
  virtual float GetProgress() = 0;
  virtual int GetPriority() { return 0; }
  virtual void SetPriority(int) {}
  // Whether the operation may finish its main-thread part (a level load: activate
  // the level). Operations without one always may.
  virtual bool GetAllowSceneActivation() { return true; }
  virtual void SetAllowSceneActivation(bool) {}

  void AddReference();
  // Deletes the operation when this was the last reference.
  void RemoveReference();
  int GetReferenceCount();

  // All four null clears the registration.
  void SetCoroutineCallback(CoroutineCallback* callback, Object* behaviour, Coroutine* coroutine, CoroutineCleanup* cleanup);
  bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
  void* GetCoroutineUserData() const { return m_UserData; }
  // Resumes the waiter when its behaviour still exists, then always cleans up.
  void InvokeCoroutine();
  // Cleans up without resuming.
  void CleanCoroutine();

private:
  int m_ReferenceCount;
  Mutex m_ReferenceLock;
  CoroutineCallback* m_CoroutineCallback;
  CoroutineCleanup* m_CoroutineCleanup;
  void* m_UserData;
  int m_BehaviourInstanceID;
};

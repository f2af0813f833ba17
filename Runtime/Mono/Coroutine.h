#pragma once
// The native record of a running script coroutine, owned jointly (by reference
// count) by whatever will resume it; the last release ends it.

#include <cstdint>
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class AsyncOperation;
class MonoBehaviour;
class Object;

class Coroutine
{
public:
  MonoObject* enumerator = nullptr;
  std::uint32_t handle = 0;
  MonoMethod* method = nullptr;
  MonoMethod* moveNext = nullptr;
  MonoMethod* current = nullptr;
  MonoBehaviour* behaviour = nullptr;
  std::int32_t references = 1;
  std::int32_t referencedByScript = 0;
  bool done = false;
  Coroutine* waiter = nullptr;
  Coroutine* waitingFor = nullptr;
  AsyncOperation* asyncOperation = nullptr;   // one reference held while set
  IntrusiveListNode node;

  Coroutine();
  ~Coroutine();
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;

  // Records alive in the process, for tests and leak checks.
  static int GetLiveCount();

  // Delayed-call callback: one step when target is still the owner.
  static void Continue(Object* target, void* userData);
  static void Release(void* userData);
  static void ReleaseFromScript(Coroutine* coroutine);
  static bool MatchesMethodName(void* callUserData, void* name);
  static void Run(Coroutine* coroutine);
  // Drops the operation this coroutine waits on (its callback and reference).
  static void ForgetAsyncOperation(Coroutine* coroutine);
};

// Releases, on the main thread, the records whose managed Coroutine objects the
// runtime's finaliser dropped (the finaliser thread only queues them).
void ReleaseDroppedCoroutines();
// From the managed Coroutine's finaliser (any thread): the record is queued for
// ReleaseDroppedCoroutines on the main thread.
void DropCoroutineFromScript(Coroutine* coroutine);

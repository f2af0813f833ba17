/*
 * Runs managed enumerators as coroutines, one step at a time. Run calls Step, which advances the
 * enumerator, looks at the object it yielded and arranges for Continue to be called later, which
 * leads back to Run. A pending callback or a link to another coroutine holds a reference that
 * Release gives back. The native object has two owners, the reference count and the script's
 * wrapper, and is deleted when both have let go.
 */
#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cstring>
#include <vector>
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/WebStream/WWW.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Mono/WWWScripting.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr const char kSourceFile[] = "Runtime/Mono/Coroutine";
  constexpr LogSite kContinueFailureSite = {kSourceFile, 65};
  constexpr LogSite kDetachedCoroutineSite = {kSourceFile, 143};

  void Resume(Coroutine* coroutine, float delay, int modeFlags)
  {
    // This reference belongs to the delayed call and is given back by the Release passed along
    // with it.
    ++coroutine->references;
    GetDelayedCallManager().CallDelayed(&Coroutine::Continue, PPtr<Object>(coroutine->behaviour), delay, coroutine, 0.0f, &Coroutine::Release, modeFlags);
  }

  bool IsInstanceOf(MonoObject* object, MonoClass* klass)
  {
    // A class missing from the table matches nothing, so such an object falls through to the plain
    // next-frame wait. Subclasses match, interfaces are not considered.
    return klass != nullptr && gMono.mono_class_is_subclass_of(gMono.mono_object_get_class(object), klass, false);
  }

  int InstanceIDOfBehaviourScript(Coroutine* coroutine)
  {
    return coroutine->behaviour != nullptr ? GetWrapperInstanceID(coroutine->behaviour->GetInstance()) : 0;
  }

  // One step; returns a waiter to run next (its link reference still held by the
  // caller), so chains of finished coroutines are resumed by a loop.
  Coroutine* Step(Coroutine* coroutine)
  {
    // Script code in MoveNext may stop this very coroutine and drop the other references; this one
    // keeps the object alive until the call is back.
    ++coroutine->references;
    MonoObject* exception = nullptr;
    MonoObject* result = gMono.mono_runtime_invoke(coroutine->moveNext, coroutine->enumerator, nullptr, &exception);
    bool keepGoing = exception == nullptr && IsBoxedTrue(result);
    // With only the step's own reference left, nobody else wants the coroutine. Release may delete
    // it, so nothing may touch it afterwards.
    if (coroutine->references == 1)
    {
      Coroutine::Release(coroutine);
      return nullptr;
    }
    Coroutine::Release(coroutine);

    if (exception != nullptr)
    {
      // A waiter is not resumed after an exception; it stays linked until Release tears this
      // coroutine down and drops the link's reference.
      LogManagedException(exception, InstanceIDOfBehaviourScript(coroutine));
      return nullptr;
    }
    if (!keepGoing)
    {
      Coroutine* waiter = coroutine->waiter;
      if (waiter == nullptr)
        return nullptr;
      // Both ends of the link are cut, and its reference passes to Run. Left in place, the waiter
      // would be released a second time when this coroutine is.
      waiter->waitingFor = nullptr;
      coroutine->waiter = nullptr;
      return waiter;
    }
    // MoveNext may have left the coroutine without a behaviour, and then there is nothing to
    // schedule the next step on.
    if (coroutine->behaviour == nullptr)
      return nullptr;

    MonoObject* current = gMono.mono_runtime_invoke(coroutine->current, coroutine->enumerator, nullptr, &exception);
    if (exception != nullptr)
    {
      LogManagedException(exception, InstanceIDOfBehaviourScript(coroutine));
      return nullptr;
    }
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (current == nullptr)
      Resume(coroutine, 0.0f, kRunDynamicFrameRate | kWaitForNextFrame);
    else if (IsInstanceOf(current, classes.waitForSeconds))
    {
      // The first field follows the object header, as in a boxed value: a yielded 0.5 resumes
      // after half a second.
      float seconds = *static_cast<float*>(BoxedValueAddress(current));
      Resume(coroutine, seconds, kRunDynamicFrameRate | kWaitForNextFrame);
    }
    else if (IsInstanceOf(current, classes.waitForFixedUpdate))
      Resume(coroutine, 0.0f, kRunFixedFrameRate);
    else if (IsInstanceOf(current, classes.waitForEndOfFrame))
      Resume(coroutine, 0.0f, kEndOfFrame);
    else if (IsInstanceOf(current, classes.coroutine))
    {
      Coroutine* other = *static_cast<Coroutine**>(BoxedValueAddress(current));
      // A finished coroutine has nobody left to wake its waiter, so this one goes on at once, in a
      // nested Run.
      if (other == nullptr || other->done)
        Coroutine::Continue(coroutine->behaviour, coroutine);
      else if (other->waiter == nullptr)
      {
        // The link owns a reference. If A yields B, A gains one, B.waiter is A and A.waitingFor is
        // B.
        ++coroutine->references;
        other->waiter = coroutine;
        coroutine->waitingFor = other;
      }
      else
        WriteLogEntry("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!",
          0, kSourceFile, 301, kLogModeLog, coroutine->behaviour->GetInstanceID());
    }
    else if (IsInstanceOf(current, classes.www))
    {
      WWW* download = *static_cast<WWW**>(BoxedValueAddress(current));
      if (download == nullptr)
        return nullptr;
      ++coroutine->references;
      WaitForWWWInCoroutine(download, &Coroutine::Continue, coroutine->behaviour, coroutine, &Coroutine::Release);
    }
    else if (AsyncOperation* operation = IsInstanceOf(current, classes.asyncOperation) ? *static_cast<AsyncOperation**>(BoxedValueAddress(current)) : nullptr)
    {
      // A wrapper with a null native operation does not get here; it takes the last branch and
      // resumes next frame.
      if (operation->IsDone())
        Resume(coroutine, 0.0f, kRunDynamicFrameRate | kWaitForNextFrame);
      else if (!operation->HasCoroutineCallback())
      {
        // Counted before the old operation is let go, so a release during that step cannot bring
        // the count to zero.
        ++coroutine->references;
        // A coroutine that yielded an earlier operation lets go of it first.
        Coroutine::ForgetAsyncOperation(coroutine);
        operation->SetCoroutineCallback(&Coroutine::Continue, coroutine->behaviour, coroutine, &Coroutine::Release);
        // Keeps the stored pointer valid until ForgetAsyncOperation gives the reference back.
        operation->AddReference();
        coroutine->asyncOperation = operation;
      }
      else
      {
        WriteLogEntry("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.",
          0, kSourceFile, 344, kLogModeError);
        Resume(coroutine, 0.0f, kRunDynamicFrameRate | kWaitForNextFrame);
      }
    }
    else
      Resume(coroutine, 0.0f, kRunDynamicFrameRate | kWaitForNextFrame);
    return nullptr;
  }
}

void Coroutine::ForgetAsyncOperation(Coroutine* coroutine)
{
  AsyncOperation* operation = coroutine->asyncOperation;
  if (operation == nullptr)
    return;
  // Cleared first, so a nested call finds nothing to do; the operation's reference goes last,
  // since the operation is still used above it.
  coroutine->asyncOperation = nullptr;
  // Only this coroutine's own registration is cleared.
  if (operation->HasCoroutineCallback() && operation->GetCoroutineUserData() == coroutine)
    operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
  operation->RemoveReference();
}

namespace
{
  // A bare count that orders no other data, hence the relaxed access. Finished coroutines still
  // held by a script are included.
  std::atomic<int> g_LiveCoroutines{0};
}

Coroutine::Coroutine() : node(this)
{
  g_LiveCoroutines.fetch_add(1, std::memory_order_relaxed);
}

Coroutine::~Coroutine()
{
  g_LiveCoroutines.fetch_sub(1, std::memory_order_relaxed);
}

int Coroutine::GetLiveCount()
{
  return g_LiveCoroutines.load(std::memory_order_relaxed);
}

void Coroutine::Run(Coroutine* coroutine)
{
  // Waiters keep their link reference until the loop ends, so they outlive their own step. If A
  // waits for B and B for C, finishing C runs B, then A, in one loop without recursion.
  std::vector<Coroutine*> heldWaiters;
  for (Coroutine* next = coroutine; next != nullptr;)
  {
    Coroutine* waiter = Step(next);
    next = nullptr;
    if (waiter != nullptr)
    {
      heldWaiters.push_back(waiter);
      // A waiter without a behaviour is not stepped, but its reference is still released below.
      if (waiter->behaviour != nullptr)
        next = waiter;
    }
  }
  for (auto it = heldWaiters.rbegin(); it != heldWaiters.rend(); ++it)
    Release(*it);
}

void Coroutine::Continue(Object* target, void* userData)
{
  Coroutine* coroutine = static_cast<Coroutine*>(userData);
  // A callback is honoured only if its target is still the behaviour the coroutine belongs to.
  if (target != nullptr && target == coroutine->behaviour)
    Run(coroutine);
  else
    ENGINE_LOG_AT(kContinueFailureSite, "Coroutine continue failure", kLogModeError, 0);
}

void Coroutine::Release(void* userData)
{
  Coroutine* coroutine = static_cast<Coroutine*>(userData);
  if (--coroutine->references > 0)
    return;
  // Set before the teardown: a script still holding the wrapper may yield it later, and Step then
  // continues without waiting.
  coroutine->done = true;
  if (Coroutine* waiter = coroutine->waiter)
  {
    // The waiter is let go, not resumed. The link is cut before the nested Release so that it does
    // not reach back into this object.
    coroutine->waiter = nullptr;
    waiter->waitingFor = nullptr;
    Release(waiter);
  }
  if (Coroutine* waitingFor = coroutine->waitingFor)
  {
    waitingFor->waiter = nullptr;
    coroutine->waitingFor = nullptr;
  }
  coroutine->node.RemoveFromList();
  ForgetAsyncOperation(coroutine);
  if (coroutine->handle != 0)
  {
    gMono.mono_gchandle_free(coroutine->handle);
    coroutine->handle = 0;
  }
  // If the script's wrapper still points here, the emptied object stays until ReleaseFromScript
  // deletes it.
  if (!coroutine->referencedByScript)
    delete coroutine;
}

void Coroutine::ReleaseFromScript(Coroutine* coroutine)
{
  if (coroutine == nullptr || !coroutine->referencedByScript)
    return;
  // At zero, Release has already done the teardown and only the memory is left. Otherwise clearing
  // the flag leaves the deletion to the last Release.
  if (coroutine->references == 0)
  {
    if (coroutine->node.IsInList())
    {
      ENGINE_LOG_AT(kDetachedCoroutineSite, "coroutine->m_Node.is_attached()", kLogModeError, 0);
      coroutine->node.RemoveFromList();
    }
    delete coroutine;
  }
  else
    coroutine->referencedByScript = 0;
}

bool Coroutine::MatchesMethodName(void* callUserData, void* name)
{
  Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
  // An exact, case-sensitive match; a coroutine without a method matches no name.
  return coroutine->method != nullptr && std::strcmp(gMono.mono_method_get_name(coroutine->method), static_cast<const char*>(name)) == 0;
}

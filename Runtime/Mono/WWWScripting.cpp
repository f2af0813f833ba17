/*
 * Parks a coroutine on a download and wakes it when the download is done. WaitForWWWInCoroutine
 * puts the arguments in a heap record, takes a reference on the download and hands the record to
 * the delayed-call manager as user data. The manager then runs the check repeatedly and the
 * cleanup once the wait ends; the cleanup drops the reference and frees the record.
 */
#include "Runtime/Mono/WWWScripting.h"

#include <cstring>
#include "Runtime/WebStream/WWW.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  struct WWWWaitRecord
  {
    WWW* download;
    DelayedCallFunction* resume;
    DelayedCallCleanupFunction* cleanup;
    MonoBehaviour* behaviour;
    Coroutine* coroutine;
  };

  // Compares addresses only and never reads the record, because resuming the coroutine may already
  // have freed it by the time the wait is cancelled.
  bool IsSameWait(void* callUserData, void* record)
  {
    return callUserData == record;
  }

  void CoroutineWWWCheck(Object* target, void* userData)
  {
    WWWWaitRecord* record = static_cast<WWWWaitRecord*>(userData);
    // A null download counts as done, so the coroutine resumes at the first check.
    if (record->download != nullptr && !record->download->IsDone())
      return;
    record->resume(record->behaviour, record->coroutine);
    // Ends this wait (the resumed coroutine may have ended it already); the cleanup frees the record.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
      calls->CancelCallDelayed(PPtr<Object>(target), &CoroutineWWWCheck, &IsSameWait, record);
  }

  void CoroutineWWWCleanup(void* userData)
  {
    WWWWaitRecord* record = static_cast<WWWWaitRecord*>(userData);
    if (record->download != nullptr)
      record->download->Release();
    if (record->cleanup != nullptr)
      record->cleanup(record->coroutine);
    delete record;
  }
}

void WaitForWWWInCoroutine(WWW* download, DelayedCallFunction* resume, MonoBehaviour* behaviour, Coroutine* coroutine,
                           DelayedCallCleanupFunction* cleanup)
{
  WWWWaitRecord* record = new WWWWaitRecord{download, resume, cleanup, behaviour, coroutine};
  if (download != nullptr)
    download->AddRef();
  CallDelayed(&CoroutineWWWCheck, PPtr<Object>(behaviour), 0.0f, record, -1.0f, &CoroutineWWWCleanup,
              kRunDynamicFrameRate | kWaitForNextFrame);
  // With no manager to run the cleanup later, it runs here, so the reference and the record are
  // not leaked.
  if (GetDelayedCallManagerPtr() == nullptr)
    CoroutineWWWCleanup(record);
}

DelayedCallFunction* GetCoroutineWWWCheck()
{
  return &CoroutineWWWCheck;
}

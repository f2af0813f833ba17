#include "Runtime/Mono/AsyncOperationScripting.h"

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  AsyncOperation*& NativeOf(MonoObject* self)
  {
    return *static_cast<AsyncOperation**>(BoxedValueAddress(self));
  }

  AsyncOperation* OperationOrRaise(MonoObject* self)
  {
    AsyncOperation* operation = self != nullptr ? NativeOf(self) : nullptr;
    if (operation == nullptr)
      RaiseNullReferenceException();
    return operation;
  }

  // The finaliser: the reference count has its own lock, and the last release
  // may run on any thread.
  void InternalDestroyCall(MonoObject* self)
  {
    AsyncOperation* operation = NativeOf(self);
    NativeOf(self) = nullptr;
    if (operation != nullptr)
      operation->RemoveReference();
  }

  bool GetIsDoneCall(MonoObject* self) { return OperationOrRaise(self)->IsDone(); }
  float GetProgressCall(MonoObject* self) { return OperationOrRaise(self)->GetProgress(); }
  int GetPriorityCall(MonoObject* self) { return OperationOrRaise(self)->GetPriority(); }

  void SetPriorityCall(MonoObject* self, int priority)
  {
    AsyncOperation* operation = OperationOrRaise(self);
    if (priority < 0)
    {
      priority = 0;
      WriteLogEntry("Priority can't be set to negative value", 0, "Runtime/Misc/AsyncOperation", 0, kLogModeWarning);
    }
    operation->SetPriority(priority);
  }
}

MonoObject* CreateScriptAsyncOperation(AsyncOperation* operation, MonoClass* klass)
{
  if (klass == nullptr)
    klass = GetCommonScriptingClasses().asyncOperation;
  if (operation == nullptr || klass == nullptr)
    return nullptr;
  MonoObject* managed = gMono.mono_object_new(gMono.mono_domain_get(), klass);
  if (managed == nullptr)
    return nullptr;
  operation->AddReference();
  NativeOf(managed) = operation;
  return managed;
}

REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::InternalDestroy", &InternalDestroyCall);
REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::get_isDone", &GetIsDoneCall);
REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::get_progress", &GetProgressCall);
REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::get_priority", &GetPriorityCall);
REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::set_priority", &SetPriorityCall);

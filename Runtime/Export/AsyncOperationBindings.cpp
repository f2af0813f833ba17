// Script access to background operations (ZentuEngine.AsyncOperation). The managed
// handle holds the operation and one reference, which its finaliser gives back.
// A handle a script made with "new" holds no operation: it answers as an
// operation that never finishes, and its finaliser has nothing to give back.
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/Binding/MonoTypes.h"

namespace
{
  AsyncOperation* OperationOf(MonoObject* self)
  {
    return self != nullptr ? *static_cast<AsyncOperation**>(BoxedValueAddress(self)) : nullptr;
  }

  void InternalDestroy(MonoObject* self)
  {
    if (AsyncOperation* operation = OperationOf(self))
    {
      *static_cast<AsyncOperation**>(BoxedValueAddress(self)) = nullptr;
      operation->RemoveReference();
    }
  }

  bool IsDone(MonoObject* self)
  {
    AsyncOperation* operation = OperationOf(self);
    return operation != nullptr && operation->IsDone();
  }

  float GetProgress(MonoObject* self)
  {
    AsyncOperation* operation = OperationOf(self);
    return operation != nullptr ? operation->GetProgress() : 0.0f;
  }

  int GetPriority(MonoObject* self)
  {
    AsyncOperation* operation = OperationOf(self);
    return operation != nullptr ? operation->GetPriority() : 0;
  }

  void SetPriority(MonoObject* self, int priority)
  {
    if (AsyncOperation* operation = OperationOf(self))
      operation->SetPriority(priority);
  }

  bool GetAllowSceneActivation(MonoObject* self)
  {
    AsyncOperation* operation = OperationOf(self);
    return operation == nullptr || operation->GetAllowSceneActivation();
  }

  void SetAllowSceneActivation(MonoObject* self, bool allow)
  {
    if (AsyncOperation* operation = OperationOf(self))
      operation->SetAllowSceneActivation(allow);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::InternalDestroy", &InternalDestroy);
REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::get_isDone", &IsDone);
REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::get_progress", &GetProgress);
REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::get_priority", &GetPriority);
REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::set_priority", &SetPriority);
REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::get_allowSceneActivation", &GetAllowSceneActivation);
REGISTER_INTERNAL_CALL("ZentuEngine.AsyncOperation::set_allowSceneActivation", &SetAllowSceneActivation);

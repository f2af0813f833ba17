#pragma once
// The script side of asynchronous operations: a managed AsyncOperation holds one
// reference to its native operation until it is finalised.

#include "Runtime/Mono/Binding/MonoTypes.h"

class AsyncOperation;

// A new managed object of klass (AsyncOperation or a subclass) for the operation,
// which gains a reference; null without the class or the operation.
MonoObject* CreateScriptAsyncOperation(AsyncOperation* operation, MonoClass* klass = nullptr);

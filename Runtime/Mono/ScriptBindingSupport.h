#pragma once
// What the instance bindings share: finding the engine object behind the managed
// self or an object argument. A missing self raises the empty NullReferenceException,
// and a raise runs no destructors: resolve before any string or buffer is made.

#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"

// The cached pointer when set (a wrapper's managed class already fixes its engine
// class), else the instance ID resolved, loading on demand, when it is of class T.
template <class T>
T* ResolveScriptObject(MonoObject* wrapper)
{
  if (wrapper == nullptr)
    return nullptr;
  if (Object* cached = WrapperFields(wrapper)->cachedPtr)
    return static_cast<T*>(cached);
  return dynamic_instanceID_cast<T>(WrapperFields(wrapper)->instanceID);
}

template <class T>
T* ResolveScriptObjectOrRaise(MonoObject* wrapper)
{
  T* object = ResolveScriptObject<T>(wrapper);
  if (object == nullptr)
    RaiseNullReferenceException();
  return object;
}

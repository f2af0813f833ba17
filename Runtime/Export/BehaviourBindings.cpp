// Script access to a behaviour's enabled flag (ZentuEngine.Behaviour).
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  bool GetEnabledCall(MonoObject* self)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    // The null test comes first so that GetClassID is not called on null. The class test is needed
    // because static_cast checks nothing. The raise must not return, since the next line uses the
    // object.
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), Behaviour::kClassID))
      RaiseNullReferenceException();
    return static_cast<Behaviour*>(object)->GetEnabled();
  }

  void SetEnabledCall(MonoObject* self, bool enabled)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    // Same guard as the getter, so a wrapper of another class raises before its flag could be
    // written.
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), Behaviour::kClassID))
      RaiseNullReferenceException();
    static_cast<Behaviour*>(object)->SetEnabled(enabled);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Behaviour::get_enabled", &GetEnabledCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Behaviour::set_enabled", &SetEnabledCall);

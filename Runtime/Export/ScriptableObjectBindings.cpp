// Script creation of scriptable objects (ZentuEngine.ScriptableObject): by type, by
// class name, and the native side of one made with "new".
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
  MonoObject* CreateInstanceFromTypeCall(MonoObject* type) { return CreateScriptableObjectFromType(type); }
  MonoObject* CreateInstanceCall(MonoString* name)
  {
    EngineString text = MonoStringToEngineString(name);
    return CreateScriptableObjectFromName(text);
  }
  void ScriptableObjectConstructorCall(MonoObject* self) { CreateNativeForScriptableObject(self); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.ScriptableObject::CreateInstanceFromType", &CreateInstanceFromTypeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ScriptableObject::CreateInstance", &CreateInstanceCall);
REGISTER_INTERNAL_CALL("ZentuEngine.ScriptableObject::.ctor", &ScriptableObjectConstructorCall);

namespace
{
  // Nothing to mark in a player; a missing object is still the script's error.
  void SetDirtyCall(MonoObject* self)
  {
    ResolveScriptObjectOrRaise<MonoBehaviour>(self);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.ScriptableObject::INTERNAL_CALL_SetDirty", &SetDirtyCall);

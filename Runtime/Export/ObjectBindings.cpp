// Script access to objects (ZentuEngine.Object): the name, the text a script
// prints for an object (which never raises, even for a destroyed one), and
// keeping an object over level loads.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Utilities/FormatToString.h"

namespace
{
  MonoString* GetName(MonoObject* self)
  {
    Object& object = *ResolveScriptObjectOrRaise<Object>(self);
    return CreateMonoString(object.GetName());
  }

  void SetName(MonoObject* self, MonoString* name)
  {
    Object& object = *ResolveScriptObjectOrRaise<Object>(self);
    // A null string is the empty name.
    EngineString text = MonoStringToEngineString(name);
    object.SetName(text.c_str());
  }

  // "name (class)": a script behaviour by its script's class, every other object
  // by its engine class.
  MonoString* ToString(MonoObject* self)
  {
    Object* object = ResolveScriptObject<Object>(self);
    if (object == nullptr)
      return CreateMonoString("null");
    EngineString className;
    MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(object);
    if (MonoScript* script = behaviour != nullptr ? behaviour->GetScript().Get() : nullptr)
      className = script->GetScriptClassName();
    else
      className = "ZentuEngine." + object->GetClassName();
    return CreateMonoString(FormatToString("%s (%s)", object->GetName(), className.c_str()).c_str());
  }
}

namespace
{
  // A null or destroyed target keeps nothing; a component keeps its GameObject's
  // whole hierarchy, as the level load collects it.
  void DontDestroyOnLoadCall(MonoObject* target)
  {
    DontDestroyOnLoad(ResolveScriptObject<Object>(target));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Object::get_name", &GetName);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::set_name", &SetName);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::ToString", &ToString);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::DontDestroyOnLoad", &DontDestroyOnLoadCall);

// Script access to objects (ZentuEngine.Object): the name, the text a script
// prints for an object (which never raises, even for a destroyed one), and
// keeping an object over level loads.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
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

namespace
{
  bool CompareBaseObjectsCall(MonoObject* lhs, MonoObject* rhs)
  {
    return CompareBaseObjects(lhs, rhs);
  }

  PPtr<Object> ReferenceOf(MonoObject* wrapper)
  {
    return PPtr<Object>::FromInstanceID(GetWrapperInstanceID(wrapper));
  }

  void DestroyCall(MonoObject* object, float delay)
  {
    DestroyObjectDelayed(ReferenceOf(object), delay);
  }

  // The player stores no assets back, so destroying a loaded one loses nothing: the
  // flag that guards them in the editor has no effect here.
  void DestroyImmediateCall(MonoObject* wrapper, bool)
  {
    Object* object = ReferenceOf(wrapper);
    if (object == nullptr)
      return;
    DestroyObjectImmediate(object);
  }

  MonoArray* FindObjectsOfTypeCall(MonoObject* type) { return FindAllObjectsOfType(type, kFindSceneObjects); }
  MonoArray* FindObjectsOfTypeIncludingAssetsCall(MonoObject* type) { return FindAllObjectsOfType(type, kFindAssetsToo); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Object::Destroy", &DestroyCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::DestroyObject", &DestroyCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::DestroyImmediate", &DestroyImmediateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::FindObjectsOfType", &FindObjectsOfTypeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::FindSceneObjectsOfType", &FindObjectsOfTypeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::FindObjectsOfTypeIncludingAssets", &FindObjectsOfTypeIncludingAssetsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::CompareBaseObjects", &CompareBaseObjectsCall);

namespace
{
  MonoObject* CloneSingle(MonoObject* source)
  {
    Object& object = *ResolveScriptObjectOrRaise<Object>(source);
    return GetOrCreateScriptWrapper(CloneObject(object));
  }

  MonoObject* InstantiateSingle(MonoObject* source, const Vector3f* position, const Quaternionf* rotation)
  {
    Object& object = *ResolveScriptObjectOrRaise<Object>(source);
    return GetOrCreateScriptWrapper(InstantiateObject(object, *position, *rotation));
  }

  int GetHideFlagsCall(MonoObject* self)
  {
    return ResolveScriptObjectOrRaise<Object>(self)->GetHideFlags();
  }

  void SetHideFlagsCall(MonoObject* self, int flags)
  {
    ResolveScriptObjectOrRaise<Object>(self)->SetHideFlags(flags);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Object::Internal_CloneSingle", &CloneSingle);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", &InstantiateSingle);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::get_hideFlags", &GetHideFlagsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Object::set_hideFlags", &SetHideFlagsCall);

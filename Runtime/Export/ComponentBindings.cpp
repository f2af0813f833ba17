// The shortcuts from a component to its game object and its Transform
// (ZentuEngine.Component.transform / gameObject).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // The component's game object; a component attached to none raises.
  GameObject& AttachedGameObject(MonoObject* self)
  {
    GameObject* gameObject = ResolveScriptObjectOrRaise<Component>(self)->GetGameObjectPtr();
    if (gameObject == nullptr)
      RaiseZentuException("The component is not attached to any game object!");
    return *gameObject;
  }

  MonoObject* ComponentGetTransform(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByExactClass(Transform::kClassID));
  }

  MonoObject* ComponentGetGameObject(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(ResolveScriptObjectOrRaise<Component>(self)->GetGameObjectPtr());
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_transform", &ComponentGetTransform);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_gameObject", &ComponentGetGameObject);

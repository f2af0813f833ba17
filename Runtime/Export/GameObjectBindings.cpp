// The shortcut from a game object to its Transform (ZentuEngine.GameObject.transform).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  MonoObject* GameObjectGetTransform(MonoObject* self)
  {
    GameObject& gameObject = *ResolveScriptObjectOrRaise<GameObject>(self);
    return GetOrCreateScriptWrapper(gameObject.FindComponentByExactClass(Transform::kClassID));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_transform", &GameObjectGetTransform);

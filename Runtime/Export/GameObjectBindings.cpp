// Script access to game objects (ZentuEngine.GameObject): the Transform shortcut,
// GetComponent(s), active, CompareTag and the SendMessage family.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Export/GameObjectBindingSupport.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingUtility.h"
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

namespace
{
  MonoObject* GameObjectGetComponentCall(MonoObject* self, MonoObject* type)
  {
    return GetComponentWrapperOfType(*GameObjectOrRaise(self), type);
  }

  MonoObject* GameObjectGetComponentByNameCall(MonoObject* self, MonoString* name)
  {
    GameObject* gameObject = GameObjectOrRaise(self);
    EngineString text = MonoStringToEngineString(name);
    return GetComponentWrapperByName(*gameObject, text);
  }

  MonoArray* GameObjectGetComponentsInternalCall(MonoObject* self, MonoObject* type, bool typed, bool recursive, bool includeInactive)
  {
    return GetComponentsOfType(*GameObjectOrRaise(self), type, typed, recursive, includeInactive);
  }

  bool GameObjectGetActiveCall(MonoObject* self)
  {
    return GameObjectOrRaise(self)->IsActive();
  }

  bool GameObjectCompareTagCall(MonoObject* self, MonoString* tag)
  {
    GameObject* gameObject = GameObjectOrRaise(self);
    return gameObject->GetTag() == GetTagFromMonoString(tag);
  }

  typedef bool MessageRoutine(GameObject&, const char*, MonoObject*);

  template<MessageRoutine* Routine>
  bool GameObjectMessageCall(MonoObject* self, MonoString* name, MonoObject* value, int)
  {
    GameObject* gameObject = GameObjectOrRaise(self);
    EngineString text = MonoStringToEngineString(name);
    return Routine(*gameObject, text.c_str(), value);
  }

}

REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::GetComponent", &GameObjectGetComponentCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::GetComponentByName", &GameObjectGetComponentByNameCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::GetComponentsInternal", &GameObjectGetComponentsInternalCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_active", &GameObjectGetActiveCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::CompareTag", &GameObjectCompareTagCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::SendMessage", &GameObjectMessageCall<&SendMessageToGameObject>);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::BroadcastMessage", &GameObjectMessageCall<&BroadcastMessageToHierarchy>);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::SendMessageUpwards", &GameObjectMessageCall<&SendMessageUpwardsToParents>);

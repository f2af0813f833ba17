#pragma once
// What the GameObject and Component bindings share: the game object a wrapper
// stands for, and the message routines they pass on.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"

inline GameObject* GameObjectOrRaise(MonoObject* self)
{
  Object* object = GetNativeObjectOfWrapper(self);
  if (object == nullptr || object->GetClassID() != GameObject::kClassID)
    RaiseNullReferenceException();
  return static_cast<GameObject*>(object);
}

// The component's GameObject; a component without one cannot be asked.
inline GameObject* GameObjectOfComponentOrRaise(MonoObject* self)
{
  Object* object = GetNativeObjectOfWrapper(self);
  if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), Component::kClassID))
    RaiseNullReferenceException();
  GameObject* gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
  if (gameObject == nullptr)
    RaiseZentuException("The component is not attached to any game object!");
  return gameObject;
}

typedef bool MessageRoutine(GameObject&, const char*, MonoObject*);

// What both classes' tag and active bindings do once they have the GameObject.
inline void SetGameObjectActive(GameObject& gameObject, bool active)
{
  if (active)
    gameObject.Activate();
  else
    gameObject.Deactivate(kNormalDeactivate);
}

// A tag number the tag manager does not know is the script's error.
inline MonoString* TagNameOfGameObjectOrRaise(GameObject& gameObject)
{
  const EngineString& name = TagIDToString(UInt32(gameObject.GetTag()) & 0xFFFFu);
  if (name.empty())
    RaiseZentuException("GameObject has undefined tag!");
  return CreateMonoStringFromEngineString(name);
}

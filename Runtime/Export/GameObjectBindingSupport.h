#pragma once
// What the GameObject and Component bindings share: the game object a wrapper
// stands for, and the message routines they pass on.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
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
  GameObject* gameObject = object != nullptr && ClassDerivesFrom(object->GetClassID(), Component::kClassID)
                             ? static_cast<Component*>(object)->GetGameObjectPtr() : nullptr;
  if (gameObject == nullptr)
    RaiseNullReferenceException();
  return gameObject;
}

typedef bool MessageRoutine(GameObject&, const char*, MonoObject*);

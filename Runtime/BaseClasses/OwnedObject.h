#pragma once
// An engine object a terrain part made for itself, held with its instance ID: the
// engine's shutdown may destroy it first, so it is deleted only while still alive.

#include "Runtime/BaseClasses/BaseObject.h"

inline int InstanceIDOf(const Object* object)
{
  return object != nullptr ? object->GetInstanceID() : 0;
}

template<class T>
void DeleteIfAlive(T*& object, int instanceID)
{
  if (object != nullptr && IsStillAlive(instanceID, object))
    DeleteObject(object);
  object = nullptr;
}

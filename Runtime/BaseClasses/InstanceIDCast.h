#pragma once
// Checked casts from an instance ID to a typed object: the live object (loaded
// on demand) when it is of class T or derived from it, else null.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

// The object of that ID when it derives from the class; loads stored objects.
inline Object* InstanceIDToObjectOfClass(int instanceID, int classID)
{
  if (instanceID == 0)
    return nullptr;
  Object* object = FindObjectByInstanceID(instanceID);
  if (object == nullptr)
    object = LoadObjectByInstanceID(instanceID);
  if (object == nullptr)
    return nullptr;
  // A wrong class gives null; the object stays loaded.
  return ClassDerivesFrom(object->GetClassID(), classID) ? object : nullptr;
}

template<class T>
inline T* dynamic_instanceID_cast(int instanceID)
{
  return static_cast<T*>(InstanceIDToObjectOfClass(instanceID, T::GetClassIDStatic()));
}

// The same test on a pointer in hand: null when the object is not of class T.
template<class T>
inline T* dynamic_pptr_cast(Object* object)
{
  if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), T::GetClassIDStatic()))
    return nullptr;
  return static_cast<T*>(object);
}

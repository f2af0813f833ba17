#pragma once
// Queries over components and the active GameObjects. Main thread only.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/EngineString.h"

class Object;
class Component;
class GameObject;
class MonoScript;
struct MonoClass;
struct MessageIdentifier;
struct MessageArgument;

typedef std::vector<GameObject*, STLAllocator<GameObject*, kMemBaseObject> > GameObjectPtrList;

Component* FindComponentByClassOrScript(GameObject& gameObject, int classID, MonoScript* script);
bool IsComponentOfManagedClass(Component* component, MonoClass* klass);
GameObject* FindGameObjectWithTag(int tag);
void FindGameObjectsWithTag(int tag, GameObjectPtrList& out);
Component* FindMainCamera();
void SendEngineMessageToAllGameObjects(const MessageIdentifier& message, MessageArgument& argument);
EngineString FormatObjectDescription(Object* object);

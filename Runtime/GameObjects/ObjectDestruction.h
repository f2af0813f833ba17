#pragma once
// Removing components under the component rules, immediate and delayed
// destruction of objects and GameObject hierarchies. Main thread only.
//
// Hierarchy destruction works from instance IDs taken before any callback runs,
// so callbacks may destroy objects of the same hierarchy safely.

#include "Runtime/Utilities/EngineString.h"

class Object;
class Component;
class GameObject;

bool CanRemoveComponent(Component* component, EngineString* message);
EngineString GetComponentDisplayName(Component* component);
void DestroyObjectImmediate(Object* object, bool skipDependencyCheck = false);
void ScheduleObjectDestroy(Object* object, float delaySeconds);
void DestroyGameObjectHierarchy(GameObject& gameObject);
// No messages, no list or hierarchy bookkeeping: for the unused-asset collection.
void DeleteGameObjectAndComponents(GameObject& gameObject);
// The objects loaded from a file go with it (unloading an asset bundle).
void DestroyObjectsOfFile(const EngineString& path);

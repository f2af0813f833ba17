#pragma once
// Copies of objects at run time: a GameObject with its components and whole
// Transform subtree, or a single object outside any GameObject. References
// inside the copy to copied objects are redirected to their copies; all other
// references stay. Main thread only.

#include <utility>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Object;
class GameObject;
class Transform;

// {source instance ID, clone instance ID}, sorted by source ID.
typedef std::vector<std::pair<int, int>, STLAllocator<std::pair<int, int>, kMemSerializationTemp> > RemapTable;

// The copy, renamed with "(Clone)" and awoken; null when nothing could be copied.
Object* CloneObject(Object& source);
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Without the awake phase: the caller runs AwakeClonedObjects(table).
Object* InstantiateObjectWithoutAwake(Object& source, const Vector3f& position, const Quaternionf& rotation, RemapTable& table);

// Collection, copy and remap; no renaming, no awake.
Object* CloneObjectImpl(Object& source, RemapTable& table);
void CollectAndProduceClones(Object& source, RemapTable& table);
Transform* CloneGameObjectHierarchy(GameObject& source, Transform* sourceTransform, RemapTable& table);
Object* ProduceClone(Object& source);
GameObject* GetGameObjectOfObject(Object* object);
void AwakeClonedObjects(const RemapTable& table);

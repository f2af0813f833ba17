#pragma once
// The rules by which components join and leave GameObjects, immediate and
// delayed destruction, GameObjects built from component names, the primitives,
// and queries over the active GameObjects. Main thread only.
//
// Operations that may refuse take an optional EngineString* for the error text
// and stay silent without one.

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

typedef std::vector<int, STLAllocator<int, kMemBaseObject> > RequiredClassList;
typedef std::vector<GameObject*, STLAllocator<GameObject*, kMemBaseObject> > GameObjectPtrList;

enum PrimitiveType
{
  kPrimitiveSphere = 0,
  kPrimitiveCapsule = 1,
  kPrimitiveCylinder = 2,
  kPrimitiveCube = 3,
  kPrimitivePlane = 4
};

// Requirement tables; built on first use.
void BuildComponentRequirementTables();
const RequiredClassList& GetRequiredComponentClasses(int classID);
bool AllowsMultipleComponents(int classID);

// Adding.
Component* AddComponentToGameObject(GameObject& gameObject, int classID, MonoScript* script, EngineString* error);
Component* ProduceAndAddComponent(GameObject& gameObject, int classID, MonoScript* script, EngineString* error);
bool CheckRequiredComponentClass(GameObject& gameObject, int classID, EngineString& error);
Component* AddComponentByName(GameObject& gameObject, const char* name, EngineString* error);
// The names end with a null pointer.
void AddComponentsByNames(GameObject& gameObject, const char* first, ...);
GameObject* CreateGameObjectWithComponents(const EngineString& name, const char* firstComponent, ...);
GameObject* CreateGameObjectWithHideFlags(const EngineString& name, bool activate, int hideFlags, const char* firstComponent, ...);

// Removing and destroying.
bool CanRemoveComponent(Component* component, EngineString* message);
EngineString GetComponentDisplayName(Component* component);
void DestroyObjectImmediate(Object* object, bool skipDependencyCheck = false);
void ScheduleObjectDestroy(Object* object, float delaySeconds);
void DestroyGameObjectHierarchy(GameObject& gameObject);
// No messages, no list or hierarchy bookkeeping: for the unused-asset collection.
void DeleteGameObjectAndComponents(GameObject& gameObject);

// Primitives.
GameObject* CreatePrimitive(int type);
void ResetAndAwakeObject(Object* object);

// Queries.
Component* FindComponentByClassOrScript(GameObject& gameObject, int classID, MonoScript* script);
bool IsComponentOfManagedClass(Component* component, MonoClass* klass);
GameObject* FindGameObjectWithTag(int tag);
void FindGameObjectsWithTag(int tag, GameObjectPtrList& out);
Component* FindMainCamera();
void SendEngineMessageToAllGameObjects(const MessageIdentifier& message, MessageArgument& argument);
EngineString FormatObjectDescription(Object* object);

#pragma once
// The native work behind general script calls on objects: ScriptableObject
// creation, delayed Destroy, FindObjectsOfType, GetComponent(s) and the
// SendMessage family. The bindings in ScriptingUtility.cpp convert arguments and
// call these.

#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Utilities/EngineString.h"

class GameObject;
class MonoScript;
class Object;

typedef std::vector<Object*, STLAllocator<Object*> > ObjectPointerList;

// Which objects FindAllObjectsOfType returns.
enum FindObjectsMode
{
  kFindAssetsToo = 0,          // loaded assets included, unless their hide flags hold 4
  kFindSceneObjects = 1,       // objects of the running scene only
  kFindEverything = 2          // hide flags not looked at
};

MonoScript* FindScriptableObjectScript(MonoClass* klass);
MonoObject* CreateScriptableObjectFromType(MonoObject* systemType);
MonoObject* CreateScriptableObjectFromName(const EngineString& className);
// The managed constructor's side: warns when a script used `new` and makes the native part then.
void CreateNativeForScriptableObject(MonoObject* object);

void DestroyObjectDelayed(PPtr<Object> object, float delaySeconds);
void DisableBehavioursOfGameObject(GameObject& gameObject);

MonoArray* FindAllObjectsOfType(MonoObject* systemType, int mode);
bool IsFindableSceneObject(Object& object);

// Appends the matching components; with firstOnly it stops after the first of
// each GameObject visited. Returns whether something was appended.
bool GetComponentsImplementation(GameObject& gameObject, int classID, MonoClass* scriptClass, ObjectPointerList& out,
                                 bool firstOnly, bool recursive, bool includeInactive);
MonoObject* GetComponentWrapperOfType(GameObject& gameObject, MonoObject* systemType);
MonoArray* GetComponentsOfType(GameObject& gameObject, MonoObject* systemType, bool typedArray, bool recursive, bool includeInactive);
MonoObject* GetComponentWrapperByName(GameObject& gameObject, const EngineString& name);

// Whether some behaviour had the method; disabled behaviours receive it too.
bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, MonoObject* value);
bool BroadcastMessageToHierarchy(GameObject& gameObject, const char* methodName, MonoObject* value);
bool SendMessageUpwardsToParents(GameObject& gameObject, const char* methodName, MonoObject* value);

// Raises ZentuException in the calling script for a name that is not a tag.
int GetTagFromMonoString(MonoString* name);

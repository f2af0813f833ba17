#pragma once
// Script wrappers: the managed object that stands for an engine object (one per
// object, kept alive by a strong pinned handle), wrappers of native records held
// through a handle slot, and the managed notion of a destroyed object.

#include <vector>
#include "Runtime/BaseClasses/ObjectLists.h"
#include "Runtime/Mono/Binding/MonoTypes.h"

class Object;

// The first two instance fields of every ZentuEngine.Object.
struct ScriptWrapperFields : MonoObject
{
  std::int32_t instanceID;
  Object* cachedPtr;
};

inline ScriptWrapperFields* WrapperFields(MonoObject* wrapper) { return static_cast<ScriptWrapperFields*>(wrapper); }
inline Object* GetWrapperNativeObject(MonoObject* wrapper) { return wrapper != nullptr ? WrapperFields(wrapper)->cachedPtr : nullptr; }
inline int GetWrapperInstanceID(MonoObject* wrapper) { return wrapper != nullptr ? WrapperFields(wrapper)->instanceID : 0; }

// Installs the handle functions the object model uses; once the runtime is bound.
void InstallScriptWrapperFunctions();

MonoObject* GetOrCreateScriptWrapper(Object* object);
MonoObject* BindScriptWrapper(MonoObject* wrapper, Object* object);
MonoObject* AllocateScriptWrapperForClassID(int classID);
MonoObject* GetScriptWrapperForInstanceID(int instanceID);
MonoObject* GetScriptWrapperForInstanceIDThreaded(int instanceID, bool onLoadingThread);
MonoArray* CreateScriptWrapperArray(const std::vector<Object*, STLAllocator<Object*> >& objects, MonoClass* elementClass);

// The engine object behind a wrapper: its cached pointer, else by instance ID;
// null when the object is gone.
Object* GetNativeObjectOfWrapper(MonoObject* wrapper);

MonoObject* GetOrCreateHandleWrapper(std::uint32_t* handleSlot, MonoClass* klass);
void ReleaseHandleWrapper(std::uint32_t* handleSlot);
std::uint32_t CreateBoundManagedObject(void* record, MonoClass* klass);

bool CompareBaseObjects(MonoObject* lhs, MonoObject* rhs);

// Script loading of resources (ZentuEngine.Resources): the type a script asks for is
// matched against the managed class of each candidate's script wrapper.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ManagedTypeFilter.h"
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/Mono/AsyncOperationScripting.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // The engine class of a type: the first class up its bases in the engine's
  // namespace whose name is a registered class ("ScriptableObject" stands for
  // MonoBehaviour); -1 when none.
  int EngineClassIDOfType(MonoClass* klass)
  {
    // Starts with the type itself and climbs. A script class outside the engine's namespace is
    // skipped, so one deriving from MonoBehaviour ends up with MonoBehaviour's ID.
    for (; klass != nullptr; klass = GetMonoClassParent(klass))
    {
      if (GetMonoClassNamespace(klass) != "ZentuEngine")
        continue;
      EngineString name = GetMonoClassName(klass);
      if (name == "ScriptableObject")
        name = "MonoBehaviour";
      // An engine class without a registered ID does not end the search; its parent is tried next.
      int classID = GetClassIDByNameString(name);
      if (classID != -1)
        return classID;
    }
    return -1;
  }

  MonoObject* ResourcesLoad(MonoString* path, MonoObject* type)
  {
    // The type is checked before the manager, so a bad type is dealt with even when no resources
    // exist.
    MonoClass* klass = RequireType(type);
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
      return nullptr;
    return WrapperOf(LoadResource(*resources, MonoStringToEngineString(path), ManagedTypeFilter(klass, true)));
  }

  MonoArray* ResourcesLoadAll(MonoString* path, MonoObject* type)
  {
    MonoClass* klass = RequireType(type);
    // Stays empty when there is no resource manager, so the script then gets an empty array, not
    // null as from ResourcesLoad.
    std::vector<Object*, STLAllocator<Object*, kMemDefaultTemp> > loaded;
    if (ResourceManager* resources = GetResourceManager())
      LoadAllResources(*resources, MonoStringToEngineString(path), ManagedTypeFilter(klass, true), loaded);
    // Copied because the temporary list uses another allocator, which makes it a different vector
    // type from the one passed to the array builder.
    std::vector<Object*, STLAllocator<Object*> > objects(loaded.begin(), loaded.end());
    return CreateScriptWrapperArray(objects, klass);
  }

  MonoObject* ResourcesGetBuiltinResource(MonoObject* type, MonoString* name)
  {
    MonoClass* klass = RequireType(type);
    // The lookup knows only engine classes, so the requested type is first reduced to its nearest
    // engine class ID.
    Object* object = GetBuiltinResourceManager().GetResource(EngineClassIDOfType(klass), MonoStringToEngineString(name));
    MonoObject* wrapper = WrapperOf(object);
    // That ID can be broader than the request, as a script type counts as its engine base. The
    // wrapper's real class is therefore tested, and a mismatch gives null. The false argument
    // leaves interfaces out of the test.
    if (wrapper == nullptr || !gMono.mono_class_is_subclass_of(gMono.mono_object_get_class(wrapper), klass, false))
      return nullptr;
    return wrapper;
  }

}

namespace
{
  // Assets are found by path only in the editor.
  MonoObject* ResourcesLoadAssetAtPath(MonoString*, MonoObject*) { return nullptr; }

  MonoObject* ResourcesUnloadUnusedAssets()
  {
    AsyncOperation* operation = QueueUnloadUnusedAssetsOperation();
    // The handle must be made before the local reference is dropped below, since that reference
    // may be the only one keeping the operation alive.
    MonoObject* handle = CreateScriptAsyncOperation(operation);
    if (operation != nullptr)
      operation->RemoveReference();   // the handle holds its own
    return handle;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Resources::Load", &ResourcesLoad);
REGISTER_INTERNAL_CALL("ZentuEngine.Resources::LoadAll", &ResourcesLoadAll);
REGISTER_INTERNAL_CALL("ZentuEngine.Resources::GetBuiltinResource", &ResourcesGetBuiltinResource);
REGISTER_INTERNAL_CALL("ZentuEngine.Resources::LoadAssetAtPath", &ResourcesLoadAssetAtPath);
REGISTER_INTERNAL_CALL("ZentuEngine.Resources::UnloadUnusedAssets", &ResourcesUnloadUnusedAssets);

namespace
{
  // Passes kFindEverything and leaves the matching by type to the shared search.
  MonoArray* FindObjectsOfTypeAllCall(MonoObject* type) { return FindAllObjectsOfType(type, kFindEverything); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Resources::FindObjectsOfTypeAll", &FindObjectsOfTypeAllCall);

// Script loading of resources and asset bundles (ZentuEngine.Resources and
// ZentuEngine.AssetBundle): the type a script asks for is matched against the
// managed class of each candidate's script wrapper.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Resources/AssetBundleUtility.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // An object matches when its wrapper's class is the type or derives from it.
  class ManagedTypeFilter : public AssetTypeFilter
  {
  public:
    ManagedTypeFilter(MonoClass* klass, bool interfaces) : m_Class(klass), m_Interfaces(interfaces) {}
    bool Matches(Object& object) const override
    {
      MonoObject* wrapper = GetOrCreateScriptWrapper(&object);
      return wrapper != nullptr && m_Class != nullptr && gMono.mono_class_is_subclass_of(gMono.mono_object_get_class(wrapper), m_Class, m_Interfaces);
    }

  private:
    MonoClass* m_Class;
    bool m_Interfaces;
  };

  MonoClass* RequireType(MonoObject* type)
  {
    if (type == nullptr)
      RaiseNullReferenceExceptionFormat("(null)");
    return GetMonoClassOfTypeObject(type);
  }

  MonoObject* WrapperOf(Object* object) { return object != nullptr ? GetOrCreateScriptWrapper(object) : nullptr; }

  AssetBundle* RequireBundle(MonoObject* self)
  {
    AssetBundle* bundle = AsAssetBundle(GetNativeObjectOfWrapper(self));
    if (bundle == nullptr)
      RaiseNullReferenceException();
    return bundle;
  }

  // The engine class of a type: the first class up its bases in the engine's
  // namespace whose name is a registered class ("ScriptableObject" stands for
  // MonoBehaviour); -1 when none.
  int EngineClassIDOfType(MonoClass* klass)
  {
    for (; klass != nullptr; klass = GetMonoClassParent(klass))
    {
      if (GetMonoClassNamespace(klass) != "ZentuEngine")
        continue;
      EngineString name = GetMonoClassName(klass);
      if (name == "ScriptableObject")
        name = "MonoBehaviour";
      int classID = GetClassIDByNameString(name);
      if (classID != -1)
        return classID;
    }
    return -1;
  }

  MonoObject* ResourcesLoad(MonoString* path, MonoObject* type)
  {
    MonoClass* klass = RequireType(type);
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
      return nullptr;
    return WrapperOf(LoadResource(*resources, MonoStringToEngineString(path), ManagedTypeFilter(klass, true)));
  }

  MonoArray* ResourcesLoadAll(MonoString* path, MonoObject* type)
  {
    MonoClass* klass = RequireType(type);
    std::vector<Object*, STLAllocator<Object*, kMemDefaultTemp> > loaded;
    if (ResourceManager* resources = GetResourceManager())
      LoadAllResources(*resources, MonoStringToEngineString(path), ManagedTypeFilter(klass, true), loaded);
    std::vector<Object*, STLAllocator<Object*> > objects(loaded.begin(), loaded.end());
    return CreateScriptWrapperArray(objects, klass);
  }

  MonoObject* ResourcesGetBuiltinResource(MonoObject* type, MonoString* name)
  {
    MonoClass* klass = RequireType(type);
    Object* object = GetBuiltinResourceManager().GetResource(EngineClassIDOfType(klass), MonoStringToEngineString(name));
    MonoObject* wrapper = WrapperOf(object);
    if (wrapper == nullptr || !gMono.mono_class_is_subclass_of(gMono.mono_object_get_class(wrapper), klass, false))
      return nullptr;
    return wrapper;
  }

  MonoObject* AssetBundleCreateFromFile(MonoString* path)
  {
    return WrapperOf(LoadAssetBundleFromFile(MonoStringToEngineString(path)));
  }

  bool AssetBundleContains(MonoObject* self, MonoString* name)
  {
    AssetBundle* bundle = RequireBundle(self);
    AssetBundle::range range = bundle->GetPathRange(MonoStringToEngineString(name));
    return range.first != range.second;
  }

  MonoObject* AssetBundleLoad(MonoObject* self, MonoString* name, MonoObject* type)
  {
    AssetBundle* bundle = RequireBundle(self);
    MonoClass* klass = RequireType(type);
    return WrapperOf(LoadAssetFromBundle(*bundle, MonoStringToEngineString(name), ManagedTypeFilter(klass, true)));
  }

  MonoArray* AssetBundleLoadAll(MonoObject* self, MonoObject* type)
  {
    AssetBundle* bundle = RequireBundle(self);
    MonoClass* klass = RequireType(type);
    LoadedAssetList loaded;
    LoadAllAssetsFromBundle(*bundle, ManagedTypeFilter(klass, true), loaded);
    std::vector<Object*, STLAllocator<Object*> > objects(loaded.begin(), loaded.end());
    // Every listed object matches the type, so the array is of it.
    return CreateScriptWrapperArray(objects, klass);
  }

  MonoObject* AssetBundleGetMainAsset(MonoObject* self)
  {
    return WrapperOf(GetAssetBundleMainAsset(*RequireBundle(self)));
  }

  void AssetBundleUnload(MonoObject* self, bool unloadAllLoadedObjects)
  {
    UnloadAssetBundle(AsAssetBundle(GetNativeObjectOfWrapper(self)), unloadAllLoadedObjects);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Resources::Load", &ResourcesLoad);
REGISTER_INTERNAL_CALL("ZentuEngine.Resources::LoadAll", &ResourcesLoadAll);
REGISTER_INTERNAL_CALL("ZentuEngine.Resources::GetBuiltinResource", &ResourcesGetBuiltinResource);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::CreateFromFile", &AssetBundleCreateFromFile);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::Contains", &AssetBundleContains);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::Load", &AssetBundleLoad);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::LoadAll", &AssetBundleLoadAll);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::get_mainAsset", &AssetBundleGetMainAsset);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::Unload", &AssetBundleUnload);

// Script access to asset bundles (ZentuEngine.AssetBundle): opening a bundle file,
// loading its assets by name and type, its main asset and unloading it.
#include "Runtime/Export/ManagedTypeFilter.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Resources/AssetBundleUtility.h"

namespace
{
  AssetBundle* RequireBundle(MonoObject* self)
  {
    AssetBundle* bundle = AsAssetBundle(GetNativeObjectOfWrapper(self));
    if (bundle == nullptr)
      RaiseNullReferenceException();
    return bundle;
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

REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::CreateFromFile", &AssetBundleCreateFromFile);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::Contains", &AssetBundleContains);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::Load", &AssetBundleLoad);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::LoadAll", &AssetBundleLoadAll);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::get_mainAsset", &AssetBundleGetMainAsset);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::Unload", &AssetBundleUnload);

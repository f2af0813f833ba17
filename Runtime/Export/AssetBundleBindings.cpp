// Script access to asset bundles (ZentuEngine.AssetBundle): opening a bundle file or
// bytes in memory, loading its assets by name and type (at once or on the loading
// thread), its main asset and unloading it.
#include "Runtime/Export/ManagedTypeFilter.h"
#include "Runtime/Mono/AsyncOperationScripting.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleCreateOperation.h"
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

  // The bytes are copied: the script may change or drop its array at once.
  MonoObject* AssetBundleCreateFromMemory(MonoArray* binary)
  {
    if (binary == nullptr)
      return nullptr;
    AssetBundleCreateOperation* operation =
      CreateAssetBundleFromMemory(GetMonoArrayElements<UInt8>(binary), size_t(GetMonoArrayLength(binary)));
    MonoObject* request = CreateScriptAsyncOperation(operation, GetCommonScriptingClasses().assetBundleCreateRequest);
    if (operation != nullptr)
      operation->RemoveReference();   // the request holds its own
    return request;
  }

  // The request holds the operation, the bundle, the name and the type; its asset is
  // the bundle's Load of them once the operation is done.
  MonoObject* AssetBundleLoadAsync(MonoObject* self, MonoString* name, MonoObject* type)
  {
    AssetBundle* bundle = RequireBundle(self);
    RequireType(type);
    AsyncOperation* operation = QueueAssetBundleLoadOperation(*bundle, MonoStringToEngineString(name));
    MonoClass* klass = GetCommonScriptingClasses().assetBundleRequest;
    MonoObject* request = CreateScriptAsyncOperation(operation, klass);
    if (operation != nullptr)
      operation->RemoveReference();
    if (request == nullptr)
      return nullptr;
    void* values[3] = {self, name, type};
    const char* fields[3] = {"m_AssetBundle", "m_Path", "m_Type"};
    for (int i = 0; i < 3; ++i)
      if (MonoClassField* field = gMono.mono_class_get_field_from_name(klass, fields[i]))
        gMono.mono_field_set_value(request, field, values[i]);
    return request;
  }

  MonoObject* AssetBundleGetMainAsset(MonoObject* self)
  {
    return WrapperOf(GetAssetBundleMainAsset(*RequireBundle(self)));
  }

  void AssetBundleUnload(MonoObject* self, bool unloadAllLoadedObjects)
  {
    UnloadAssetBundle(RequireBundle(self), unloadAllLoadedObjects);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::CreateFromFile", &AssetBundleCreateFromFile);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::CreateFromMemory", &AssetBundleCreateFromMemory);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::LoadAsync", &AssetBundleLoadAsync);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::Contains", &AssetBundleContains);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::Load", &AssetBundleLoad);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::LoadAll", &AssetBundleLoadAll);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::get_mainAsset", &AssetBundleGetMainAsset);
REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundle::Unload", &AssetBundleUnload);

// The bundle of a finished AssetBundle.CreateFromMemory (ZentuEngine.AssetBundleCreateRequest).
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Resources/AssetBundleCreateOperation.h"

namespace
{
  // Null until the main-thread part has made the bundle, and for a request a
  // script made with "new" (it holds no operation).
  MonoObject* GetAssetBundle(MonoObject* self)
  {
    AsyncOperation* operation = self != nullptr ? *static_cast<AsyncOperation**>(BoxedValueAddress(self)) : nullptr;
    if (operation == nullptr)
      return nullptr;
    int instanceID = static_cast<AssetBundleCreateOperation*>(operation)->GetAssetBundleInstanceID();
    return instanceID != 0 ? GetScriptWrapperForInstanceID(instanceID) : nullptr;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AssetBundleCreateRequest::get_assetBundle", &GetAssetBundle);

#include "Runtime/Mono/AsyncOperationScripting.h"

#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"

MonoObject* CreateScriptAsyncOperation(AsyncOperation* operation, MonoClass* klass)
{
  if (klass == nullptr)
    klass = GetCommonScriptingClasses().asyncOperation;
  if (operation == nullptr || klass == nullptr)
    return nullptr;
  MonoObject* managed = gMono.mono_object_new(gMono.mono_domain_get(), klass);
  if (managed == nullptr)
    return nullptr;
  // The managed handle's finaliser gives this reference back (AsyncOperationBindings).
  operation->AddReference();
  *static_cast<AsyncOperation**>(BoxedValueAddress(managed)) = operation;
  return managed;
}

// Script access to coroutines (ZentuEngine.Coroutine): the finaliser hands the
// native record back to the host, which releases it on the main thread.
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  void CoroutineReleaseCall(MonoObject* self)
  {
    Coroutine*& native = *static_cast<Coroutine**>(BoxedValueAddress(self));
    Coroutine* coroutine = native;
    if (coroutine == nullptr)
      return;
    native = nullptr;
    DropCoroutineFromScript(coroutine);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Coroutine::ReleaseCoroutine", &CoroutineReleaseCall);

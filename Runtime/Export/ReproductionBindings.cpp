// ZentuEngineInternal.Reproduction: a tool of internal builds only.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"

namespace
{
  void ReproductionCaptureScreenshot()
  {
    // Every call ends in this exception. The method is still registered, so a script gets this
    // message when calling it.
    RaiseZentuException("This method only works with internal development builds.");
  }
}

REGISTER_INTERNAL_CALL("ZentuEngineInternal.Reproduction::CaptureScreenshot", &ReproductionCaptureScreenshot);

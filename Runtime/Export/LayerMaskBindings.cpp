// ZentuEngine.LayerMask: layer names both ways, from the tag manager's tables.
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr LogSite kLayerMaskSite = {"Runtime/ExportGenerated/StandalonePlayer/BaseClass", 0};

  MonoString* LayerMaskLayerToName(int layer)
  {
    // The cast folds both bounds into one test: -1 becomes 4294967295 and fails just as 32 does,
    // so only 0 to 31 reach the lookup.
    if (uint32_t(layer) >= 32u)
    {
      // A bad index is logged, not raised, and the script gets an empty string instead of null.
      ENGINE_LOG_AT(kLayerMaskSite, "Layer index out of bounds", kLogModeError, 0);
      return CreateMonoString("");
    }
    return CreateMonoStringFromEngineString(LayerIDToString(uint32_t(layer)));
  }

  int LayerMaskNameToLayer(MonoString* name)
  {
    return StringToLayerID(MonoStringToEngineString(name));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.LayerMask::LayerToName", &LayerMaskLayerToName);
REGISTER_INTERNAL_CALL("ZentuEngine.LayerMask::NameToLayer", &LayerMaskNameToLayer);

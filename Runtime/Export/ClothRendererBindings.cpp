// Script access to cloth renderers (ZentuEngine.ClothRenderer).
#include "Runtime/Filters/MeshRenderers/ClothRenderer.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Resolves the managed object to its native renderer afresh on both the read and the write of
  // the pause flag. The pointer is dereferenced untested, so this relies on the resolver raising
  // instead of returning null.
  ClothRenderer& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<ClothRenderer>(self); }

  bool GetPauseWhenNotVisible(MonoObject* self) { return Self(self).GetPauseWhenNotVisible(); }
  void SetPauseWhenNotVisible(MonoObject* self, bool v) { Self(self).SetPauseWhenNotVisible(v); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.ClothRenderer::get_pauseWhenNotVisible", &GetPauseWhenNotVisible);
REGISTER_INTERNAL_CALL("ZentuEngine.ClothRenderer::set_pauseWhenNotVisible", &SetPauseWhenNotVisible);

// Script access to renderers (ZentuEngine.Renderer): switches, lightmap data,
// visibility and bounds. Values cross by address: Vector4 as x, y, z, w, Bounds as
// centre then extents.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  Renderer& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Renderer>(self); }

  bool GetEnabled(MonoObject* self) { return Self(self).GetEnabled(); }
  void SetEnabled(MonoObject* self, bool v) { Self(self).SetEnabled(v); }
  bool GetCastShadows(MonoObject* self) { return Self(self).GetCastShadows(); }
  void SetCastShadows(MonoObject* self, bool v) { Self(self).SetCastShadows(v); }
  bool GetReceiveShadows(MonoObject* self) { return Self(self).GetReceiveShadows(); }
  void SetReceiveShadows(MonoObject* self, bool v) { Self(self).SetReceiveShadows(v); }
  int GetLightmapIndex(MonoObject* self) { return Self(self).GetLightmapIndex(); }
  void SetLightmapIndex(MonoObject* self, int v) { Self(self).SetLightmapIndex(v); }
  bool GetIsVisible(MonoObject* self) { return Self(self).IsVisible(); }
  bool GetUseLightProbes(MonoObject* self) { return Self(self).GetUseLightProbes(); }
  void SetUseLightProbes(MonoObject* self, bool v) { Self(self).SetUseLightProbes(v); }
  void GetTilingOffset(MonoObject* self, Vector4f* out) { *out = Self(self).GetLightmapTilingOffset(); }
  void SetTilingOffset(MonoObject* self, const Vector4f* v) { Self(self).SetLightmapTilingOffset(*v); }

  void GetBounds(MonoObject* self, AABB* out)
  {
    Renderer& renderer = Self(self);
    *out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (GameObject* go = renderer.GetGameObjectPtr())
      GetGameObjectWorldAABB(*go, *out);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_enabled", &GetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_enabled", &SetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_castShadows", &GetCastShadows);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_castShadows", &SetCastShadows);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_receiveShadows", &GetReceiveShadows);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_receiveShadows", &SetReceiveShadows);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_lightmapIndex", &GetLightmapIndex);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_lightmapIndex", &SetLightmapIndex);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_isVisible", &GetIsVisible);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_useLightProbes", &GetUseLightProbes);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_useLightProbes", &SetUseLightProbes);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::INTERNAL_get_lightmapTilingOffset", &GetTilingOffset);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::INTERNAL_set_lightmapTilingOffset", &SetTilingOffset);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::INTERNAL_get_bounds", &GetBounds);

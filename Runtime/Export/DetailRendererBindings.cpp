// Script access to the native grass and detail renderer (ZentuEngine.DetailRenderer).
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/TerrainBindingSupport.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Terrain/DetailRenderer.h"

namespace
{
  DetailRenderer& Self(MonoObject* self) { return RendererSelf<DetailRenderer>(self); }

  // Stores a new native renderer in the managed object's slot, where Dispose later finds it. The
  // slot is reached through self, so the null check has to come before any use of it.
  void Construct(MonoObject* self, MonoObject* data, const Vector3f* position, int lightmapIndex)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    // The renderer is given the terrain data's instance ID, not its pointer. Data that resolves to
    // no object gives ID 0, and a renderer is still made.
    TerrainData* terrain = ResolveScriptObject<TerrainData>(data);
    // Constructing twice on the same object frees the first renderer here; otherwise its pointer
    // would be overwritten and the memory leaked.
    delete RendererSlot<DetailRenderer>(self);
    RendererSlot<DetailRenderer>(self) = new DetailRenderer(terrain != nullptr ? terrain->GetInstanceID() : 0, *position, lightmapIndex);
  }
  void Dispose(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    delete RendererSlot<DetailRenderer>(self);
    // Clearing the slot lets Dispose run twice, since deleting null does nothing, and keeps a
    // later Construct from deleting the same renderer again.
    RendererSlot<DetailRenderer>(self) = nullptr;
  }
  void Render(MonoObject* self, MonoObject* camera, float viewDistance, int layer, float density)
  {
    Self(self).Render(ResolveScriptObject<Camera>(camera), viewDistance, layer, density);
  }
  void ReloadAllDetails(MonoObject* self) { Self(self).ReloadAllDetails(); }
  void ReloadDirtyDetails(MonoObject* self) { Self(self).ReloadDirtyDetails(); }
  int GetLightmapIndex(MonoObject* self) { return Self(self).GetLightmapIndex(); }
  void SetLightmapIndex(MonoObject* self, int index) { Self(self).SetLightmapIndex(index); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.DetailRenderer::INTERNAL_CALL_DetailRenderer", &Construct);
REGISTER_INTERNAL_CALL("ZentuEngine.DetailRenderer::Dispose", &Dispose);
REGISTER_INTERNAL_CALL("ZentuEngine.DetailRenderer::Render", &Render);
REGISTER_INTERNAL_CALL("ZentuEngine.DetailRenderer::ReloadAllDetails", &ReloadAllDetails);
REGISTER_INTERNAL_CALL("ZentuEngine.DetailRenderer::ReloadDirtyDetails", &ReloadDirtyDetails);
REGISTER_INTERNAL_CALL("ZentuEngine.DetailRenderer::get_lightmapIndex", &GetLightmapIndex);
REGISTER_INTERNAL_CALL("ZentuEngine.DetailRenderer::set_lightmapIndex", &SetLightmapIndex);

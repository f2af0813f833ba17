// Script access to the native patch renderer (ZentuEngine.TerrainRenderer): the script
// object holds the renderer from its constructor until Dispose.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/TerrainBindingSupport.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
  // Gives the live renderer as a reference, so the forwarding calls below need no null test of
  // their own.
  TerrainRenderer& Self(MonoObject* self) { return RendererSelf<TerrainRenderer>(self); }
  // Neighbours may be missing, so a null script object maps to a null pointer instead of going
  // through Self. A neighbour that was already disposed also gives null, because Dispose clears
  // its slot.
  TerrainRenderer* Optional(MonoObject* object) { return object != nullptr ? RendererSlot<TerrainRenderer>(object) : nullptr; }

  // The position arrives as a pointer to the script's struct and is dereferenced without a test,
  // so the caller must pass a valid one.
  void Construct(MonoObject* self, int instanceID, MonoObject* data, const Vector3f* position, int lightmapIndex)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    TerrainData* terrain = ResolveScriptObject<TerrainData>(data);
    // Running the constructor again on the same script object would otherwise leak the renderer it
    // already holds. On a fresh object the slot is null and the delete does nothing.
    delete RendererSlot<TerrainRenderer>(self);
    RendererSlot<TerrainRenderer>(self) = new TerrainRenderer(instanceID, terrain, *position, lightmapIndex);
  }
  void Dispose(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    // Bound as a reference to the pointer, so that the assignment at the end clears the field in
    // the script object and not a local copy.
    TerrainRenderer*& slot = RendererSlot<TerrainRenderer>(self);
    // A second Dispose finds a null slot and passes through without effect, since deleting null is
    // harmless.
    if (slot != nullptr)
      slot->Dispose();
    delete slot;
    // Clearing the slot keeps a later Dispose or constructor call from freeing the same renderer
    // twice.
    slot = nullptr;
  }
  void ReloadPrecomputedError(MonoObject* self) { Self(self).ReloadPrecomputedError(); }
  void ReloadBounds(MonoObject* self) { Self(self).ReloadBounds(); }
  void ReloadAll(MonoObject* self) { Self(self).ReloadAll(); }
  void RenderStep2(MonoObject* self) { Self(self).RenderStep2(); }
  // The unnamed last argument is not used, but it has to stay: internal calls pass arguments by
  // position, so this list must match the script declaration.
  void RenderStep1(MonoObject* self, MonoObject* camera, int maxLodLevel, float pixelError, float baseMapDistance, int)
  {
    TerrainRenderer& renderer = Self(self);
    Camera* c = ResolveScriptObject<Camera>(camera);
    // This step takes the camera by reference and is skipped without one, while RenderStep3 hands
    // over the pointer even when it is null.
    if (c != nullptr)
      renderer.RenderStep1(*c, maxLodLevel, pixelError, baseMapDistance);
  }
  void RenderStep3(MonoObject* self, MonoObject* camera, int layer, bool castShadows)
  {
    Self(self).RenderStep3(ResolveScriptObject<Camera>(camera), layer, castShadows);
  }
  void SetNeighbors(MonoObject* self, MonoObject* left, MonoObject* top, MonoObject* right, MonoObject* bottom)
  {
    Self(self).SetNeighbors(Optional(left), Optional(top), Optional(right), Optional(bottom));
  }
  MonoObject* GetTerrainData(MonoObject* self)
  {
    TerrainData* data = Self(self).GetTerrainData();
    return data != nullptr ? GetOrCreateScriptWrapper(data) : nullptr;
  }
  void SetTerrainData(MonoObject* self, MonoObject* data)
  {
    TerrainRenderer& renderer = Self(self);
    TerrainData* terrain = ResolveScriptObject<TerrainData>(data);
    // The renderer is given the terrain's instance ID, not a pointer as in the constructor; 0
    // stands for no terrain.
    renderer.SetTerrainDataID(terrain != nullptr ? terrain->GetInstanceID() : 0);
  }
  int GetLightmapIndex(MonoObject* self) { return Self(self).GetLightmapIndex(); }
  void SetLightmapIndex(MonoObject* self, int index) { Self(self).SetLightmapIndex(index); }
  void SetLightmapSize(MonoObject* self, int) { Self(self); }
}

// The string is the key by which the runtime finds the function, so it must match the script class
// and method name exactly.
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::INTERNAL_CALL_TerrainRenderer", &Construct);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::Dispose", &Dispose);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::ReloadPrecomputedError", &ReloadPrecomputedError);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::ReloadBounds", &ReloadBounds);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::ReloadAll", &ReloadAll);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::RenderStep2", &RenderStep2);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::Internal_RenderStep1", &RenderStep1);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::RenderStep3", &RenderStep3);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::SetNeighbors", &SetNeighbors);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::get_terrainData", &GetTerrainData);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::set_terrainData", &SetTerrainData);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::get_lightmapIndex", &GetLightmapIndex);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::set_lightmapIndex", &SetLightmapIndex);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainRenderer::SetLightmapSize", &SetLightmapSize);

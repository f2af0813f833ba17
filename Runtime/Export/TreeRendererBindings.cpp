// Script access to the native tree renderer (ZentuEngine.TreeRenderer): at most the
// first 16 lights reach Render; null and dead lights pass as none.
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Export/TerrainBindingSupport.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
  // Keeps a native TreeRenderer for each managed one, in a slot that RendererSlot finds from the
  // managed object. Construct fills the slot and Cleanup deletes the renderer and empties it, so
  // the managed object owns the native one between those two calls. The other bindings reach the
  // renderer through Self, resolve the cameras and lights they were given, and forward. This
  // constant is the size of the fixed light array in Render and so also the cap on its count.
  constexpr int kMaxLights = 16;

  TreeRenderer& Self(MonoObject* self) { return RendererSelf<TreeRenderer>(self); }

  void Construct(MonoObject* self, MonoObject* data, const Vector3f* position, int lightmapIndex)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    // The terrain data is resolved before the old renderer is deleted, so if this raises, the slot
    // still holds what it held.
    TerrainData& terrain = TerrainDataSelf(data);
    // Constructing twice on the same object would otherwise leak the first renderer; on an empty
    // slot, deleting null does nothing.
    delete RendererSlot<TreeRenderer>(self);
    RendererSlot<TreeRenderer>(self) = new TreeRenderer(terrain.GetTreeDatabase(), *position, lightmapIndex);
  }
  void Render(MonoObject* self, MonoObject* camera, MonoArray* lights, float meshTreeDistance, float treeDistance, float crossFadeLength,
              int maxMeshTrees, int layer)
  {
    TreeRenderer& renderer = Self(self);
    Camera& c = *ResolveScriptObjectOrRaise<Camera>(camera);
    const Light* resolved[kMaxLights] = {};
    // A script array of 20 lights gives 16, one of 3 gives 3, and a null array gives 0, so the
    // loop never writes past resolved.
    const int count = std::min(GetMonoArrayLengthOrZero(lights), kMaxLights);
    // Entries keep their positions: a live, a dead and a live light give pointer, null, pointer
    // with a count of 3, so the renderer has to expect nulls within the count.
    for (int i = 0; i < count; ++i)
      resolved[i] = ResolveScriptObject<Light>(GetMonoArrayElements<MonoObject*>(lights)[i]);
    renderer.Render(c, resolved, count, meshTreeDistance, treeDistance, crossFadeLength, maxMeshTrees, layer);
  }
  void RenderShadowCasters(MonoObject* self, MonoObject* light, MonoObject* camera, float shadowDistance, int maxCasters, int layer)
  {
    TreeRenderer& renderer = Self(self);
    // A single light is required here, so a missing one raises, unlike the entries of the array in
    // Render.
    Light& l = *ResolveScriptObjectOrRaise<Light>(light);
    Camera& c = *ResolveScriptObjectOrRaise<Camera>(camera);
    renderer.RenderShadowCasters(l, c, shadowDistance, maxCasters, layer);
  }
  void ReloadTrees(MonoObject* self) { Self(self).ReloadTrees(); }
  // The position, distance and index are not used; a removal is handled by the same call as
  // ReloadTrees.
  void RemoveTrees(MonoObject* self, const Vector2f*, float, int) { Self(self).ReloadTrees(); }
  void InjectTree(MonoObject* self, const TreeInstance* tree) { Self(self).InjectTree(*tree); }
  void InvalidateImposters(MonoObject* self) { Self(self).InvalidateImposters(); }
  void Cleanup(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    delete RendererSlot<TreeRenderer>(self);
    // Emptying the slot lets Cleanup run twice, or Construct run again, without deleting the same
    // renderer a second time.
    RendererSlot<TreeRenderer>(self) = nullptr;
  }
  int GetLightmapIndex(MonoObject* self) { return Self(self).GetLightmapIndex(); }
  void SetLightmapIndex(MonoObject* self, int index) { Self(self).SetLightmapIndex(index); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.TreeRenderer::INTERNAL_CALL_TreeRenderer", &Construct);
REGISTER_INTERNAL_CALL("ZentuEngine.TreeRenderer::Render", &Render);
REGISTER_INTERNAL_CALL("ZentuEngine.TreeRenderer::RenderShadowCasters", &RenderShadowCasters);
REGISTER_INTERNAL_CALL("ZentuEngine.TreeRenderer::ReloadTrees", &ReloadTrees);
REGISTER_INTERNAL_CALL("ZentuEngine.TreeRenderer::INTERNAL_CALL_RemoveTrees", &RemoveTrees);
REGISTER_INTERNAL_CALL("ZentuEngine.TreeRenderer::InjectTree", &InjectTree);
REGISTER_INTERNAL_CALL("ZentuEngine.TreeRenderer::InvalidateImposters", &InvalidateImposters);
REGISTER_INTERNAL_CALL("ZentuEngine.TreeRenderer::Cleanup", &Cleanup);
REGISTER_INTERNAL_CALL("ZentuEngine.TreeRenderer::get_lightmapIndex", &GetLightmapIndex);
REGISTER_INTERNAL_CALL("ZentuEngine.TreeRenderer::set_lightmapIndex", &SetLightmapIndex);

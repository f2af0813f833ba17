// Script access to renderers (ZentuEngine.Renderer): switches, lightmap data,
// visibility and bounds, materials (shared, or copies owned by the renderer), the
// per-renderer property block, static batching and drawing by script. Values cross by
// address: Vector4 as x, y, z, w, Bounds as centre then extents.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Export/GraphicsBindingConversions.h"
#include "Runtime/Export/ScriptPropertyBlocks.h"
#include "Runtime/Export/ScriptSetPassState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // The resolve raises when there is no renderer behind the wrapper, and the dereference relies on
  // that. Every call in this group that goes through here can therefore end in a managed
  // exception.
  Renderer& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Renderer>(self); }

  bool GetEnabled(MonoObject* self) { return Self(self).GetEnabled(); }
  void SetEnabled(MonoObject* self, bool v) { Self(self).SetEnabled(v); }
  bool GetCastShadows(MonoObject* self) { return Self(self).GetCastShadows(); }
  void SetCastShadows(MonoObject* self, bool v) { Self(self).SetCastShadows(v); }
  bool GetReceiveShadows(MonoObject* self) { return Self(self).GetReceiveShadows(); }
  void SetReceiveShadows(MonoObject* self, bool v) { Self(self).SetReceiveShadows(v); }
  // The index crosses as a plain int and is not range-checked here.
  int GetLightmapIndex(MonoObject* self) { return Self(self).GetLightmapIndex(); }
  void SetLightmapIndex(MonoObject* self, int v) { Self(self).SetLightmapIndex(v); }
  // Read-only for scripts: no setter is registered for visibility.
  bool GetIsVisible(MonoObject* self) { return Self(self).IsVisible(); }
  bool GetUseLightProbes(MonoObject* self) { return Self(self).GetUseLightProbes(); }
  void SetUseLightProbes(MonoObject* self, bool v) { Self(self).SetUseLightProbes(v); }
  // The vector is written through the caller's address. If Self raises, nothing is written to it.
  void GetTilingOffset(MonoObject* self, Vector4f* out) { *out = Self(self).GetLightmapTilingOffset(); }
  void SetTilingOffset(MonoObject* self, const Vector4f* v) { Self(self).SetLightmapTilingOffset(*v); }

  void GetBounds(MonoObject* self, AABB* value)
  {
    // The box is that of the renderer's game object, not something read from the renderer itself.
    Renderer& renderer = Self(self);
    // Starts as a zero-sized box at the origin, which is the answer for a renderer without a game
    // object.
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (GameObject* go = renderer.GetGameObjectPtr())
      GetGameObjectWorldAABB(*go, bounds);
    *value = bounds;
  }

  // The renderer's own copy of slot index (made on first use, named " (Instance)"); the
  // slot then holds the copy.
  Material* MaterialInstance(Renderer& renderer, int index)
  {
    // The slot list grows to reach the index: asking for index 2 on a renderer with one slot
    // leaves it with three. GetMaterials passes only indices below the count, so there this does
    // nothing.
    if (renderer.GetMaterialCount() <= index)
      renderer.SetMaterialCount(index + 1);
    // The slot holds an instance ID, which is resolved here to the material object itself.
    Material* shared = dynamic_instanceID_cast<Material>(renderer.GetMaterial(index).GetInstanceID());
    Material* instance = Material::InstantiateForOwner(shared, &renderer);
    // The slot is rewritten only when a different material came back. When the slot already holds
    // the renderer's own copy, the same pointer returns and the slot is left alone, so repeated
    // reads do not pile up copies.
    if (instance != nullptr && instance != shared)
      renderer.SetMaterial(PPtr<Material>(instance), index);
    return instance;
  }

  // Reading this property can change the renderer: it may add slot 0 and may replace the shared
  // material there with a copy. GetSharedMaterial below is the read without that effect.
  MonoObject* GetMaterial(MonoObject* self) { return GetOrCreateScriptWrapper(MaterialInstance(Self(self), 0)); }
  MonoObject* GetSharedMaterial(MonoObject* self)
  {
    Renderer& renderer = Self(self);
    // An empty renderer answers null and keeps its zero slots, unlike GetMaterial, which would add
    // one.
    if (renderer.GetMaterialCount() == 0)
      return nullptr;
    return GetOrCreateScriptWrapper(dynamic_instanceID_cast<Material>(renderer.GetMaterial(0).GetInstanceID()));
  }
  // No copy: slot 0 takes the ID the wrapper holds, later slots stay.
  void SetSharedMaterial(MonoObject* self, MonoObject* material)
  {
    Renderer& renderer = Self(self);
    // Slot 0 must exist before it is written. The count is touched only when it is zero, so a
    // renderer with three slots keeps all three.
    if (renderer.GetMaterialCount() == 0)
      renderer.SetMaterialCount(1);
    PPtr<Material> slot;
    slot.SetInstanceID(GetWrapperInstanceID(material));
    renderer.SetMaterial(slot, 0);
  }
  MonoArray* GetSharedMaterials(MonoObject* self)
  {
    Renderer& renderer = Self(self);
    // The IDs are gathered in slot order and turned into wrappers together. A material used in two
    // slots appears twice, and a renderer without slots yields an empty list. No slot is modified.
    std::vector<int> ids;
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
      ids.push_back(renderer.GetMaterial(i).GetInstanceID());
    return CreateScriptWrapperArrayFromInstanceIDs(ids, ClassID::Material);
  }
  MonoArray* GetMaterials(MonoObject* self)
  {
    Renderer& renderer = Self(self);
    // Read once, so the array length and the loop agree. The loop stays below this count, so
    // MaterialInstance cannot enlarge the list meanwhile.
    const int count = renderer.GetMaterialCount();
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetMonoClassForClassIDFromManager(ClassID::Material), size_t(count));
    // Each slot goes through the same step as GetMaterial, so the call may replace every shared
    // material of the renderer with its own copy.
    for (int i = 0; i < count; ++i)
      GetMonoArrayElements<MonoObject*>(array)[i] = GetOrCreateScriptWrapper(MaterialInstance(renderer, i));
    return array;
  }
  // Serves both the materials and the sharedMaterials setter, and makes no copies in either case.
  void SetMaterials(MonoObject* self, MonoArray* materials)
  {
    // Tested before self, so a null array is reported even when the renderer is gone as well.
    if (materials == nullptr)
      RaiseNullReferenceExceptionFormat("%s", "material array is null");
    Renderer& renderer = Self(self);
    const int count = GetMonoArrayLength(materials);
    // The slot count follows the array in both directions: an array of one cuts a renderer with
    // three slots down to one, and an empty array removes all slots.
    renderer.SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
    {
      // Resolves the element to its native material, whereas SetSharedMaterial stores the ID held
      // by the wrapper without resolving it.
      Material* material = ResolveScriptObject<Material>(GetMonoArrayElements<MonoObject*>(materials)[i]);
      renderer.SetMaterial(PPtr<Material>(material), i);
    }
  }

  void SetSubsetIndex(MonoObject* self, int index, int subset)
  {
    Renderer& renderer = Self(self);
    // A negative index is ignored without an error, but only after self was resolved, so a dead
    // renderer still raises.
    if (index < 0)
      return;
    // Grows the list so the slot exists: index 3 on a renderer with two slots makes four. It never
    // shrinks the list.
    if (renderer.GetMaterialCount() < index + 1)
      renderer.SetMaterialCount(index + 1);
    renderer.SetSubsetIndex(index, subset);
  }

  // An ID of 0 means the renderer is in no batch, which is the test GetIsPartOfStaticBatch makes.
  int GetStaticBatchIndex(MonoObject* self) { return Self(self).GetStaticBatchMeshID(); }
  bool GetIsPartOfStaticBatch(MonoObject* self) { return Self(self).GetStaticBatchMeshID() != 0; }
  MonoObject* GetStaticBatchRoot(MonoObject* self)
  {
    // The root is kept as an instance ID, so it is resolved to a Transform at each read before it
    // is wrapped.
    return GetOrCreateScriptWrapper(dynamic_instanceID_cast<Transform>(Self(self).GetStaticBatchRootInstanceID()));
  }
  // A batched renderer is drawn with its root's transform: the cached one goes stale.
  void SetStaticBatchRoot(MonoObject* self, MonoObject* root)
  {
    Renderer& renderer = Self(self);
    renderer.SetStaticBatchRootInstanceID(GetWrapperInstanceID(root));
    // Must follow the change of root, so that what is computed next uses the new one.
    renderer.MarkTransformAndBoundsDirty();
  }
  MonoObject* GetLightProbeAnchor(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(dynamic_instanceID_cast<Transform>(Self(self).GetLightProbeAnchorInstanceID()));
  }
  // Only the anchor's ID is stored. The getter above turns it back into a Transform.
  void SetLightProbeAnchor(MonoObject* self, MonoObject* anchor) { Self(self).SetLightProbeAnchorInstanceID(GetWrapperInstanceID(anchor)); }

  void GetWorldToLocal(MonoObject* self, Matrix4x4f* out) { Self(self).GetWorldToLocalMatrix(*out); }
  void GetLocalToWorld(MonoObject* self, Matrix4x4f* out) { Self(self).GetLocalToWorldMatrix(*out); }

  // The block is tested before self, as the argument decides between copy and clear.
  void SetPropertyBlock(MonoObject* self, MonoObject* block)
  {
    // Three cases arise: a null block leads to clearing, a block with native data leads to
    // setting, and a block object without native data raises below.
    MaterialPropertyBlock* native = block != nullptr ? GetScriptPropertyBlock(block) : nullptr;
    if (block != nullptr && native == nullptr)
      RaiseNullReferenceException();
    Renderer& renderer = Self(self);
    // A null native pointer can only mean a null argument by now, since the other case has already
    // raised.
    if (native != nullptr)
      renderer.SetCustomProperties(*native);
    else
      renderer.ClearCustomProperties();
  }

  // Draws one material slot at once with the pass the script has set up, then puts the device
  // matrices back.
  void Render(MonoObject* self, int materialIndex)
  {
    Renderer& renderer = Self(self);
    // The vertex channels come from the script's last SetPass. Without a live pass there is
    // nothing to tell the device which channels to feed, so the call logs an error and draws
    // nothing.
    const ShaderChannelAssigns* channels = GetLiveScriptSetPassChannels();
    if (channels == nullptr)
    {
      ErrorString("Render requires material.SetPass before!");
      return;
    }
    // An index outside the slots or a missing device ends the call silently. With two slots, only
    // 0 and 1 go on. The device must not be fetched before this test.
    if (materialIndex < 0 || materialIndex >= renderer.GetMaterialCount() || !HasGfxDevice())
      return;
    GfxDevice& device = GetGfxDevice();
    // Both matrices are saved before the draw. The view is not set here, but the renderer's own
    // drawing code may change it.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f matrix;
    renderer.GetLocalToWorldMatrix(matrix);
    // Has to precede the draw, so the geometry is placed by this renderer's transform and not by
    // whatever world matrix was current.
    device.SetWorldMatrix(matrix);
    // The slot index is translated to a mesh subset first, and the two can differ after
    // SetSubsetIndex.
    renderer.Render(renderer.GetSubsetIndex(materialIndex), channels->ToDeviceChannels());
    // Restores the saved state so that later draws by the script are not affected by this one.
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
  }
}

// Each string ties a managed method to the function beside it, so names and parameter lists must
// match the managed declarations.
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
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_material", &GetMaterial);
// Shares its function with set_sharedMaterial: assigning a material makes no copy, and only
// reading through get_material does.
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_material", &SetSharedMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_sharedMaterial", &GetSharedMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_sharedMaterial", &SetSharedMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_sharedMaterials", &GetSharedMaterials);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_sharedMaterials", &SetMaterials);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_materials", &GetMaterials);
// The same function as for set_sharedMaterials, so the two array properties differ only in their
// getters.
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_materials", &SetMaterials);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::SetSubsetIndex", &SetSubsetIndex);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_staticBatchIndex", &GetStaticBatchIndex);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_isPartOfStaticBatch", &GetIsPartOfStaticBatch);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_staticBatchRootTransform", &GetStaticBatchRoot);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_staticBatchRootTransform", &SetStaticBatchRoot);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::get_lightProbeAnchor", &GetLightProbeAnchor);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::set_lightProbeAnchor", &SetLightProbeAnchor);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::INTERNAL_get_worldToLocalMatrix", &GetWorldToLocal);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::INTERNAL_get_localToWorldMatrix", &GetLocalToWorld);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::SetPropertyBlock", &SetPropertyBlock);
REGISTER_INTERNAL_CALL("ZentuEngine.Renderer::Render", &Render);

#pragma once
// The component base of every drawable component. It keeps its node in the
// culling scene in step with its enabled, visible and active state (joining
// through the pending-update list), caches its placement, owns the stored
// renderer settings (materials, lightmap data, shadow flags, static batching,
// light probes) and tells its GameObject when cameras start or stop seeing it.
// Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/CullingRendererOwner.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class GameObject;
class Mesh;
class LODGroup;
class Transform;

class Renderer : public Component, public BaseRenderer
{
  DECLARE_ENGINE_CLASS(Renderer, Component, 25)
  DECLARE_OBJECT_SERIALIZE()
public:
  Renderer(RendererType type, MemoryLabel label, CreationKind kind);
  // Stand-ins for renderer classes not built yet: they join culling with an empty box.
  Renderer(MemoryLabel label, CreationKind kind) : Renderer(kRendererMesh, label, kind) {}
  ~Renderer() override;

  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;
  void ResetFromContext() override;
  void Deactivate(DeactivationKind kind) override { RemoveFromScene(); }
  void OnHandledMessagesChanged(int mask) override;

  // What a derived renderer supplies: its local bounds into the TransformInfo.
  virtual void UpdateLocalAABB() {}
  // For a renderer whose box is already in world space and ignores the scale (particles,
  // trails): the cached world matrix as usual, the world box as given, the local box from it.
  void UpdateTransformInfoFromWorldBounds(const AABB& world);
  // The pending update; an override must end with Renderer::UpdateSceneRegistration.
  virtual void UpdateSceneRegistration();

  void Render(int subsetIndex, const ChannelAssignments& channels) override {}
  void UpdateTransformInfo() override;
  void BecameVisible() override;
  void BecameInvisible() override;
  // Tells the culling owner, in the frame the renderer came into view.
  void AfterBecameVisible() override;
  int GetLayer() const override;
  int GetMaterialCount() const override { return int(m_Materials.size()); }
  PPtr<Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
  int GetSubsetIndex(int index) const override;

  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  void SetVisible(bool visible);
  bool GetVisibleFlag() const { return m_Visible; }
  // Seen by a camera and still registered.
  bool IsVisible() const { return m_SceneHandle != kInvalidSceneHandle && m_IsVisibleInScene; }
  bool IsActiveAndVisible() const;
  void SetPendingUpdate(bool pending);
  bool IsPendingUpdate() const { return m_PendingUpdateNode.IsInList(); }
  void RemoveFromScene();
  void RemoveFromSceneOnly();
  SceneHandle GetSceneHandle() const { return m_SceneHandle; }
  void SetSceneHandle(SceneHandle handle) override { m_SceneHandle = handle; }
  void RefreshSceneNode();
  void RefreshLODMembership();
  void MarkBoundsDirty();
  void MarkTransformAndBoundsDirty();
  LODGroup* GetLODGroup() const { return m_LODGroup; }
  void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

  Transform* GetRenderTransform() const;
  void GetWorldToLocalMatrix(Matrix4x4f& out) const;
  void GetLocalToWorldMatrix(Matrix4x4f& out) const;
  Vector3f GetLightProbeInterpolationPosition(const TransformInfo* info);

  // Materials and subsets.
  void SetMaterialCount(int count);
  void SetMaterial(PPtr<Material> material, int index) { m_Materials[size_t(index)] = material; }
  const dynamic_array<PPtr<Material> >& GetMaterialArray() const { return m_Materials; }
  const dynamic_array<UInt32>& GetSubsetIndices() const { return m_SubsetIndices; }
  void SyncSubsetIndices();
  void SetSubsetIndex(int index, int subset);

  // Per-renderer properties drawn over the materials.
  MaterialPropertyBlock& GetCustomProperties();
  void SetCustomProperties(const MaterialPropertyBlock& block);
  void ClearCustomProperties();

  bool GetUseLightProbes() const { return m_UseLightProbes; }
  void SetUseLightProbes(bool v) { m_UseLightProbes = v; }
  int GetLightProbeAnchorInstanceID() const { return m_LightProbeAnchor.GetInstanceID(); }
  void SetLightProbeAnchorInstanceID(int id) { m_LightProbeAnchor.SetInstanceID(id); }
  // The light-probe cell found for this renderer last time (-1: none yet).
  int GetLastLightProbeTetIndex() const { return m_LastLightProbeTetIndex; }
  void SetLastLightProbeTetIndex(int index) { m_LastLightProbeTetIndex = index; }
  int GetStaticBatchRootInstanceID() const { return m_StaticBatchRoot.GetInstanceID(); }
  void SetStaticBatchRootInstanceID(int id) { m_StaticBatchRoot.SetInstanceID(id); }

  TransformInfo& GetTransformInfoForWriting() { return m_TransformInfo; }

  // The one component that culls by this renderer's visibility (0: none), by instance ID.
  int GetCullingOwnerID() const { return m_CullingOwnerID; }
  void SetCullingOwnerID(int instanceID) { m_CullingOwnerID = instanceID; }
  CullingRendererOwner* FindCullingOwner() const;

private:
  Transform* GetOwnTransform() const;

  bool m_Enabled;
  dynamic_array<PPtr<Material> > m_Materials;
  dynamic_array<UInt32> m_SubsetIndices;
  PPtr<Transform> m_StaticBatchRoot;
  bool m_UseLightProbes;
  PPtr<Transform> m_LightProbeAnchor;

  SceneHandle m_SceneHandle;
  IntrusiveListNode m_PendingUpdateNode;
  LODGroup* m_LODGroup;
  bool m_Visible;
  int m_LastLightProbeTetIndex;
  int m_CullingOwnerID;
};

// Runs the pending update of every renderer that asked for one; a renderer that
// asks again during its call waits for the next pass.
void UpdateAllRenderersOnUpdateList();
// The Transform statically batched renderers draw with when their root is gone.
void CreateHiddenIdentityTransform();
void DestroyHiddenIdentityTransform();

// Without a visible renderer the bounds come from the game object's MeshFilter (class
// 33 or derived): its mesh, as the mesh renderers' class start-up answers it.
using MeshFilterMeshQuery = Mesh*(Component& meshFilter);
void SetMeshFilterMeshQuery(MeshFilterMeshQuery* query);
bool GetGameObjectWorldAABB(GameObject& gameObject, AABB& out);
bool GetGameObjectLocalAABB(GameObject& gameObject, AABB& out);

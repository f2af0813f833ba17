#pragma once
// The culling scene (manager slot 18): every registered renderer's node, world
// box and visibility state in three packed arrays indexed by SceneHandle. A
// culling pass tests each node against the pass's planes, culling mask, LOD
// selection and per-layer far distances and hands survivors to a callback;
// across passes and frames the states become became-visible and became-invisible
// notifications. Removals are deferred while the guard is raised (scripts run
// inside the notifications). Main thread only.

#include "Runtime/BaseClasses/LevelGameManager.h"
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/IntrusiveList.h"

class Renderer;
class OcclusionPortal;
class OcclusionQuery;
class PVSData;

enum SceneVisibilityBits : uint8_t
{
  kVisibleThisFrame = 1,
  kVisiblePreviousFrame = 2,
  kBecameVisibleSent = 4
};

class Scene : public LevelGameManager
{
  DECLARE_ENGINE_CLASS(Scene, LevelGameManager, 29)
  DECLARE_OBJECT_SERIALIZE()
public:
  Scene(MemoryLabel label, CreationKind kind);
  ~Scene() override;

  void Awake(AwakeReason reason) override;

  SceneHandle AddRenderer(Renderer& renderer);
  SceneHandle AddNode(BaseRenderer* renderer, int layer, const AABB& box);
  BaseRenderer* RemoveRenderer(SceneHandle handle);
  void MarkNodeDirty(SceneHandle handle);

  void CullScene(CullingParameters& parameters, CullingCallback callback, void* userData, IntermediateRendererList* cameraRenderers);
  void SetCullingInProgress(bool inProgress) { m_Guard += inProgress ? 1 : -1; }
  bool IsCullingInProgress() const { return m_Guard > 0; }
  void BeginCameraRender();
  void ApplyPendingRemovals();
  void EndVisibilityFrame();
  void ClearVisibility();
  void ClearIntermediateRenderers();
  IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }
  bool IsBoxVisible(const CullingParameters& parameters, const AABB& box) const;
  // A node whose data is a BoundsCulledNode: its box is tested with every camera's
  // culling; one no camera saw in a frame is told so at the next frame's start.
  void AddBoundsCulledAnimation(IntrusiveListNode& node);

  int GetNodeCount() const { return int(m_Nodes.size()); }
  SceneNode& GetNode(SceneHandle handle) { return m_Nodes[size_t(handle)]; }
  const AABB& GetBox(SceneHandle handle) const { return m_Boxes[size_t(handle)]; }
  uint8_t GetVisibilityState(SceneHandle handle) const { return m_Visibility[size_t(handle)]; }
  // Handles below it are static slots that never move (none until visibility data loads).
  int GetStaticObjectCount() const { return m_StaticObjectCount; }

  // Precomputed visibility data (untrusted: every index it hands out is checked).
  // Replaces the data as a load does; the layout follows at the next camera render.
  void LoadVisibilityData(const uint8_t* bytes, size_t length);
  void ReleaseVisibilityData();
  void ResetOcclusionData();
  // Static objects at handles 0..s-1, the query and the portal state.
  void RebuildStaticObjects();
  void SetPortalOpen(int portalIndex, bool open);
  const PVSData* GetPVSData() const { return m_PVSData; }
  bool HasOcclusionQuery() const { return m_OcclusionQuery != nullptr; }
  // Null without bound portals.
  const uint32_t* GetPortalState() const { return m_PortalState.empty() ? nullptr : m_PortalState.data(); }
  UInt32 GetQueryMode() const { return m_QueryMode; }
  void SetQueryMode(UInt32 mode) { m_QueryMode = mode; }
  void SetPVSObjects(const std::vector<PPtr<Renderer> >& objects) { m_PVSObjectsArray = objects; }
  void SetPVSPortals(const std::vector<PPtr<OcclusionPortal> >& portals) { m_PVSPortalsArray = portals; }

private:
  void UpdateDirtyNodes();
  void CullNodes(CullingParameters& parameters, CullingCallback callback, void* userData);
  void CullIntermediateRenderers(const IntermediateRendererList& list, CullingParameters& parameters, CullingCallback callback, void* userData);
  void NotifyBecameVisible();
  // The owners this camera sees first, to be told once the pass's culling is done.
  void CullBoundsCulledNodes(const CullingParameters& parameters, dynamic_array<int>& seen);
  void TellBoundsCulled(dynamic_array<int>& ids, bool seen);
  bool PassesNodeTests(const SceneNode& node, const AABB& box, const CullingParameters& parameters) const;
  bool PassesMaskAndLOD(const SceneNode& node, const CullingParameters& parameters) const;
  int CollectOcclusionCandidates(CullingParameters& parameters, int* candidates);
  void SwapNodes(SceneHandle a, SceneHandle b);

  dynamic_array<SceneNode> m_Nodes;
  dynamic_array<AABB> m_Boxes;
  dynamic_array<uint8_t> m_Visibility;
  dynamic_array<SceneHandle> m_DirtyNodes;
  dynamic_array<SceneHandle> m_PendingRemoval;
  IntermediateRendererList m_IntermediateRenderers;
  IntrusiveList m_BoundsCulled;
  int m_Guard;
  int m_StaticObjectCount;
  bool m_RebuildStatic;
  // Kept between passes: a frame's culling allocates nothing once they have grown.
  dynamic_array<int> m_IndexScratch;
  dynamic_array<uint8_t> m_VisibleScratch;
  int m_AcceptedCount;   // the pass's accepted handles, at the start of m_IndexScratch
  dynamic_array<int> m_BoundsCulledScratch;   // owners to tell, taken out while they are told

  std::vector<uint8_t> m_PVSBytes;   // as stored, loaded or not
  PVSData* m_PVSData;
  OcclusionQuery* m_OcclusionQuery;
  std::vector<uint32_t> m_PortalState;
  UInt32 m_QueryMode;
  std::vector<PPtr<Renderer> > m_PVSObjectsArray;
  std::vector<PPtr<OcclusionPortal> > m_PVSPortalsArray;
};

Scene* GetScenePtr();
// Per-layer far distance of the pass (planar: the layer's far plane; spherical: a
// radius around the pass position, 0 meaning none).
bool IsLayerDistanceCulled(int layer, const AABB& box, const CullingParameters& parameters);

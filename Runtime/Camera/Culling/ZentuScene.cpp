/*
 * Holds the renderers that cameras cull, in three parallel arrays (node, world box, visibility
 * bits) indexed by SceneHandle. For a camera, CullScene selects LODs, refreshes dirty boxes,
 * narrows the nodes through plane, mask, LOD and distance tests, offers the survivors to the
 * callback, and then sends the visibility notifications. EndVisibilityFrame closes the frame: it
 * reports what went out of view, ages the bits and applies queued removals. Notifications may run
 * scripts, so m_Guard is raised around renderer callbacks; meanwhile AddRenderer refuses and
 * RemoveRenderer queues, which keeps handles stable.
 */
#include "Runtime/Camera/Culling/ZentuScene.h"
#include <algorithm>
#include <cstring>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culling/BoundsCulledNode.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Camera/OcclusionData/OcclusionRuntime.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(Scene, nullptr, nullptr)

Scene* GetScenePtr()
{
  Object* manager = GetManagerBySlotIfPresent(kSceneManager);
  if (manager == nullptr || manager->IsStandIn() || manager->GetClassID() != Scene::kClassID)
    return nullptr;
  return static_cast<Scene*>(manager);
}

Scene::Scene(MemoryLabel label, CreationKind kind)
  : LevelGameManager(label, kind), m_Nodes(kMemDynamicArray), m_Boxes(kMemDynamicArray), m_Visibility(kMemDynamicArray),
    m_DirtyNodes(kMemDynamicArray), m_PendingRemoval(kMemDynamicArray), m_IntermediateRenderers(kMemDynamicArray), m_Guard(0),
    m_StaticObjectCount(0), m_RebuildStatic(false), m_IndexScratch(kMemDynamicArray), m_VisibleScratch(kMemDynamicArray), m_AcceptedCount(0),
    m_BoundsCulledScratch(kMemDynamicArray),
    m_PVSData(nullptr), m_OcclusionQuery(nullptr), m_QueryMode(1)
{
}

Scene::~Scene()
{
  ReleaseVisibilityData();
  IntermediateRenderers::Clear(m_IntermediateRenderers, 0);
  // With the guard still raised, RemoveRenderer would only queue the removal and the loop below
  // would never empty m_Nodes.
  m_Guard = 0;
  bool hadRenderers = false;
  while (!m_Nodes.empty())
  {
    BaseRenderer* renderer = m_Nodes[0].renderer;
    // Static slots are emptied but not popped on removal. Setting the count to zero sends each
    // removal down the path that shrinks the arrays, so the loop ends.
    m_StaticObjectCount = 0;
    RemoveRenderer(0);
    if (renderer != nullptr)
    {
      renderer->SetSceneHandle(kInvalidSceneHandle);
      hadRenderers = true;
    }
  }
  if (hadRenderers)
    ErrorString("Scene is being destroyed while there are hidden renderers that are using it. This is likely an editor script creating objects with hideFlags and leaving them enabled.");
}

// The static rebuild is only requested here; BeginCameraRender carries it out before the next
// camera renders.
void Scene::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  m_RebuildStatic = true;
}

// The handle is returned but not stored in the renderer, so the caller has to keep it. While
// notifications run the result is kInvalidSceneHandle and nothing was added; the caller has to try
// again later.
SceneHandle Scene::AddRenderer(Renderer& renderer)
{
  if (m_Guard > 0)
    return kInvalidSceneHandle;
  AABB box;
  renderer.GetWorldAABB(box);
  return AddNode(&renderer, renderer.GetLayer(), box);
}

// The three arrays must grow and shrink together, since one handle indexes them all. A new node
// goes to the end, so with 5 nodes present the handle returned is 5.
SceneHandle Scene::AddNode(BaseRenderer* renderer, int layer, const AABB& box)
{
  SceneNode node;
  node.renderer = renderer;
  node.layer = layer;
  m_Nodes.push_back(node);
  m_Boxes.push_back(box);
  m_Visibility.push_back(0);
  return SceneHandle(m_Nodes.size() - 1);
}

// Returns the renderer that held the slot, or nullptr for a handle out of range. It does not reset
// the removed renderer's own handle; the destructor, for one, does that itself after the call.
BaseRenderer* Scene::RemoveRenderer(SceneHandle h)
{
  if (h < 0 || h >= int(m_Nodes.size()))
  {
    ErrorString("Invalid SceneHandle");
    return nullptr;
  }
  BaseRenderer* result = m_Nodes[h].renderer;
  if (m_Guard > 0)
  {
    // The flag keeps a handle from being queued twice. It also makes the cull tests and the
    // notifications pass over the node, whose renderer may be gone before the removal is applied.
    if (!m_Nodes[h].isRemovalPending)
      m_PendingRemoval.push_back(h);
    m_Nodes[h].isRemovalPending = 1;
    return result;
  }
  // A static slot stays in place, emptied, so the handles of the other static nodes do not shift.
  // The cull tests reject its null renderer.
  if (h < m_StaticObjectCount)
  {
    m_Visibility[h] = 0;
    m_Nodes[h].renderer = nullptr;
    m_Nodes[h].isDirty = 0;
    return result;
  }
  int last = int(m_Nodes.size()) - 1;
  // The last node fills the gap, which avoids shifting the rest. With 6 nodes, removing 2 moves
  // node 5 into slot 2 and tells its renderer that its handle is now 2.
  if (h != last && m_Nodes[last].renderer != nullptr)
  {
    m_Nodes[h] = m_Nodes[last];
    m_Boxes[h] = m_Boxes[last];
    m_Visibility[h] = m_Visibility[last];
    // The dirty queue still names the old last slot, which is about to disappear. Without a new
    // entry the moved node would keep a stale box, and its set flag would stop MarkNodeDirty from
    // queueing it again.
    if (m_Nodes[h].isDirty)
      m_DirtyNodes.push_back(h);
    m_Nodes[h].renderer->SetSceneHandle(h);
  }
  else if (h != last)
  {
    // The last slot is empty: the freed slot must not keep the removed renderer.
    m_Nodes[h] = m_Nodes[last];
    m_Boxes[h] = m_Boxes[last];
    m_Visibility[h] = 0;
  }
  m_Nodes.pop_back();
  m_Boxes.pop_back();
  m_Visibility.pop_back();
  return result;
}

void Scene::MarkNodeDirty(SceneHandle h)
{
  if (h < 0 || h >= int(m_Nodes.size()) || m_Nodes[h].isDirty)
    return;
  m_Nodes[h].isDirty = 1;
  m_DirtyNodes.push_back(h);
}

void Scene::UpdateDirtyNodes()
{
  // Indexed: a refresh may not add nodes, but stay safe against growth.
  for (size_t i = 0; i < m_DirtyNodes.size(); ++i)
  {
    SceneHandle h = m_DirtyNodes[i];
    // Entries can be outdated after a removal: the handle may be past the end, or the flag already
    // cleared by an earlier entry for the same slot.
    if (h >= int(m_Nodes.size()) || !m_Nodes[h].isDirty)
      continue;
    if (BaseRenderer* renderer = m_Nodes[h].renderer)
      renderer->GetWorldAABB(m_Boxes[h]);
    m_Nodes[h].isDirty = 0;
  }
  m_DirtyNodes.clear();
}

// Planar mode reuses the far plane's normal with the layer's own distance and tests the whole box.
// Spherical mode compares only the box centre, and 0 means no limit: with d = 100, a centre 101
// away gives 10201 > 10000 and is culled even if the box reaches closer. Any other mode culls
// nothing.
bool IsLayerDistanceCulled(int layer, const AABB& box, const CullingParameters& p)
{
  float d = p.layerFarCullDistances[layer & 31];
  if (p.layerCull == kLayerCullPlanar)
  {
    Plane plane(p.cullingPlanes[kPlaneFrustumFar].normal, d);
    return !TestAABBAgainstPlanes(box, &plane, 1);
  }
  if (p.layerCull == kLayerCullSpherical)
  {
    if (d == 0.0f)
      return false;
    return SqrMagnitude(box.center - p.position) > d * d;
  }
  return false;
}

bool Scene::IsBoxVisible(const CullingParameters& p, const AABB& box) const
{
  if (!TestAABBAgainstPlanes(box, p.cullingPlanes, p.cullingPlaneCount))
    return false;
  const OcclusionRuntime* runtime = GetOcclusionRuntime();
  // Without occlusion data for this camera, or a runtime able to test it, passing the planes is
  // enough.
  if (p.occlusionScratch == nullptr || runtime == nullptr || runtime->testBoxAgainstOcclusion == nullptr)
    return true;
  return runtime->testBoxAgainstOcclusion(p.occlusionScratch, box.GetMin(), box.GetMax());
}

bool Scene::PassesMaskAndLOD(const SceneNode& node, const CullingParameters& p) const
{
  if (((p.cullingMask >> (node.layer & 31)) & 1u) == 0 || node.renderer == nullptr || node.isRemovalPending)
    return false;
  // A lodMask of 0 means the node takes no part in LOD selection. Otherwise its low eight bits
  // must share a bit with the mask chosen for its group: 0x02 passes against 0x03 but not against
  // 0x01.
  return node.lodMask == 0 || (node.lodGroupIndex >= 0 && node.lodGroupIndex < p.lodMaskCount && p.lodMasks != nullptr &&
                               (node.lodMask & 0xFF & p.lodMasks[node.lodGroupIndex]) != 0);
}

bool Scene::PassesNodeTests(const SceneNode& node, const AABB& box, const CullingParameters& p) const
{
  if (((p.cullingMask >> (node.layer & 31)) & 1u) == 0 || node.renderer == nullptr || node.isRemovalPending)
    return false;
  // The group index may come from stored data: one outside the records selects nothing.
  if (node.lodMask != 0 && (p.lodMasks == nullptr || node.lodGroupIndex < 0 || node.lodGroupIndex >= p.lodMaskCount ||
                            (node.lodMask & 0xFF & p.lodMasks[node.lodGroupIndex]) == 0))
    return false;
  return !IsLayerDistanceCulled(node.layer, box, p);
}

// Works in place in m_IndexScratch: candidates, then kept, then accepted handles are packed to the
// front. Each write index never passes its read index, so no unread handle is lost.
void Scene::CullNodes(CullingParameters& p, CullingCallback callback, void* userData)
{
  const int n = int(m_Nodes.size());
  // Reset before the early return, so that NotifyBecameVisible cannot read handles left from an
  // earlier pass.
  m_AcceptedCount = 0;
  UpdateDirtyNodes();
  if (n == 0)
    return;
  m_IndexScratch.resize_uninitialized(size_t(n));
  int* candidates = m_IndexScratch.data();
  int count = 0;
  const AABB* boxes = m_Boxes.data();
  if (m_OcclusionQuery != nullptr && p.useOcclusionCulling)
    count = CollectOcclusionCandidates(p, candidates);
  else if (p.cullingPlaneCount == 6)
  {
    // The batch test (vector units) for a camera's six planes, then the survivors.
    m_VisibleScratch.resize_uninitialized(size_t(n));
    uint8_t* visible = m_VisibleScratch.data();
    TestAABBsAgainstFrustum(boxes, n, p.cullingPlanes, visible);
    int h = 0;
    // Eight flags at a time gathered into a bit mask (one bit per byte), then the set bits.
    for (; h + 8 <= n; h += 8)
    {
      uint64_t word;
      std::memcpy(&word, visible + h, 8);
      // Folds each byte into its lowest bit, so any nonzero flag counts as 1; the multiplication
      // then gathers the eight bits in the top byte. On a little-endian machine, flags set at
      // offsets 1 and 4 give 0x12, and the loop emits h + 1 and h + 4.
      word = ((word | (word >> 1) | (word >> 2) | (word >> 3) | (word >> 4) | (word >> 5) | (word >> 6) | (word >> 7)) &
              0x0101010101010101ull);
      uint32_t bits = uint32_t((word * 0x0102040810204080ull) >> 56);
      while (bits != 0)
      {
        candidates[count++] = h + __builtin_ctz(bits);
        bits &= bits - 1;
      }
    }
    for (; h < n; ++h)
    {
      // Writes first and advances only for a visible box, which avoids a branch. The write stays
      // in bounds because count cannot exceed h.
      candidates[count] = h;
      count += visible[h] != 0;
    }
  }
  else
  {
    for (int h = 0; h < n; ++h)
      if (TestAABBAgainstPlanes(boxes[h], p.cullingPlanes, p.cullingPlaneCount))
        candidates[count++] = h;
  }

  // Layers whose far distance is tighter than the far plane every candidate passed.
  uint32_t distanceLayers = 0xFFFFFFFFu;
  // With the same normal, a layer plane at or beyond the far plane cannot reject more. With a far
  // distance of 1000, a layer at 1000 is skipped and one at 200 is tested. The negated comparison
  // also keeps a NaN distance in the test.
  if (p.layerCull == kLayerCullPlanar && p.cullingPlaneCount >= 6)
  {
    distanceLayers = 0;
    for (int layer = 0; layer < 32; ++layer)
      if (!(p.layerFarCullDistances[layer] >= p.cullingPlanes[kPlaneFrustumFar].distance))
        distanceLayers |= 1u << layer;
  }
  else if (p.layerCull != kLayerCullPlanar && p.layerCull != kLayerCullSpherical)
    distanceLayers = 0;
  int kept = 0;
  for (int i = 0; i < count; ++i)
  {
    int h = candidates[i];
    const SceneNode& node = m_Nodes[h];
    if (!PassesMaskAndLOD(node, p))
      continue;
    if (((distanceLayers >> (node.layer & 31)) & 1u) != 0 && IsLayerDistanceCulled(node.layer, boxes[h], p))
      continue;
    candidates[kept++] = h;
  }
  int accepted = 0;
  for (int i = 0; i < kept; ++i)
  {
    int h = candidates[i];
    // The callback has the last word: a node it refuses gets no visible bit and no notification.
    if (callback(userData, m_Nodes[h], m_Boxes[h]))
    {
      m_Visibility[h] |= kVisibleThisFrame;
      candidates[accepted++] = h;
    }
  }
  m_AcceptedCount = accepted;
}

void Scene::CullIntermediateRenderers(const IntermediateRendererList& list, CullingParameters& p, CullingCallback callback,
                                      void* userData)
{
  // Indexed: a callback may queue more one-frame renderers.
  for (size_t i = 0; i < list.size(); ++i)
  {
    IntermediateRenderer* renderer = list[i];
    if (renderer == nullptr)
      continue;
    const AABB& box = renderer->GetTransformInfo().worldAABB;
    SceneNode& node = renderer->GetSceneNode();
    // These renderers have no scene handle here, so the callback's answer is ignored and no
    // visibility bits are kept for them.
    if (IsBoxVisible(p, box) && PassesNodeTests(node, box, p))
      callback(userData, node, box);
  }
}

void Scene::AddBoundsCulledAnimation(IntrusiveListNode& node)
{
  node.GetData<BoundsCulledNode>()->seenThisFrame = false;
  m_BoundsCulled.PushBack(node);
}

namespace
{
  BoundsCulledNode* ResolveBoundsCulled(int instanceID)
  {
    return dynamic_cast<BoundsCulledNode*>(FindObjectByInstanceID(instanceID));
  }
}

// Each camera tests the boxes its earlier cameras did not see, with the occlusion state
// of its own query; the owners seen are told after the pass (they may run scripts).
void Scene::CullBoundsCulledNodes(const CullingParameters& p, dynamic_array<int>& seen)
{
  if (m_BoundsCulled.empty())
    return;
  // Borrows the member's storage to save an allocation; TellBoundsCulled hands it back.
  seen.swap(m_BoundsCulledScratch);
  seen.clear();
  for (IntrusiveListNode* node = m_BoundsCulled.First(); node != m_BoundsCulled.End(); node = node->GetNext())
  {
    BoundsCulledNode* owner = node->GetData<BoundsCulledNode>();
    // One sighting per frame is enough, so later cameras skip an owner already seen.
    if (owner->seenThisFrame || ((p.cullingMask >> (owner->GetCullingLayer() & 31)) & 1u) == 0)
      continue;
    if (IsBoxVisible(p, owner->GetCullingWorldAABB()))
    {
      owner->seenThisFrame = true;
      seen.push_back(owner->GetCullingInstanceID());
    }
  }
}

// The list is out of the member while owners run scripts: a pass they start uses its own.
void Scene::TellBoundsCulled(dynamic_array<int>& ids, bool seen)
{
  // Each ID is resolved just before use, because a script run for an earlier owner may have
  // destroyed this one.
  for (int id : ids)
    if (BoundsCulledNode* owner = ResolveBoundsCulled(id))
      owner->SetSeenByCameras(seen);
  // A nested pass may have left its own buffer in the member, so the larger of the two is kept.
  if (ids.capacity() > m_BoundsCulledScratch.capacity())
    ids.swap(m_BoundsCulledScratch);
}

void Scene::NotifyBecameVisible()
{
  // Only nodes this pass accepted can be in state 1 (an earlier pass of the frame
  // already notified its own), so the pass's accepted handles, in handle order.
  ++m_Guard;
  const int accepted = m_AcceptedCount;
  m_AcceptedCount = 0;
  // Taken out while scripts run: a pass they start uses a scratch of its own.
  dynamic_array<int> handles(kMemDynamicArray);
  handles.swap(m_IndexScratch);
  for (int i = 0; i < accepted; ++i)
  {
    size_t h = size_t(handles[size_t(i)]);
    // The comparison is exact: a node that also carries the previous-frame bit or the sent bit has
    // already been told and is passed over.
    if (h >= m_Nodes.size() || m_Visibility[h] != kVisibleThisFrame || m_Nodes[h].isRemovalPending)
      continue;
    m_Visibility[h] |= kBecameVisibleSent;
    BaseRenderer* renderer = m_Nodes[h].renderer;
    if (renderer == nullptr)
      continue;
    renderer->BecameVisible();
    // Then the component that culls by it hears of it, in the frame it came into view
    // (a renderer destroyed by the scripts of its own call is pending removal by now).
    if (!m_Nodes[h].isRemovalPending)
      renderer->AfterBecameVisible();
  }
  if (handles.capacity() > m_IndexScratch.capacity())
    handles.swap(m_IndexScratch);
  --m_Guard;
}

void Scene::CullScene(CullingParameters& p, CullingCallback callback, void* userData, IntermediateRendererList* cameraRenderers)
{
  // The masks must be ready before CullNodes, whose LOD test reads them. They are lent for this
  // pass only and cleared again below.
  p.lodMasks = GetLODGroupManager().SelectLODs(p);
  p.lodMaskCount = GetLODGroupManager().GetRecordCount();
  CullNodes(p, callback, userData);
  dynamic_array<int> seenBoxes(kMemDynamicArray);
  CullBoundsCulledNodes(p, seenBoxes);
  CullIntermediateRenderers(m_IntermediateRenderers, p, callback, userData);
  if (cameraRenderers != nullptr)
    CullIntermediateRenderers(*cameraRenderers, p, callback, userData);
  // This call takes over the scratch buffer, which must come from new uint8_t[]. It is freed only
  // after the bounds-culled and intermediate passes, since IsBoxVisible reads it.
  delete[] static_cast<uint8_t*>(p.occlusionScratch);
  p.occlusionScratch = nullptr;
  p.lodMasks = nullptr;
  p.lodMaskCount = 0;
  // Scripts last, once nothing of the caller is read any more: they may destroy the
  // camera, its culler and its one-frame renderers.
  TellBoundsCulled(seenBoxes, true);
  NotifyBecameVisible();
}

void Scene::BeginCameraRender()
{
  if (m_RebuildStatic)
  {
    m_RebuildStatic = false;
    RebuildStaticObjects();
  }
}

void Scene::ApplyPendingRemovals()
{
  if (m_PendingRemoval.empty() || m_Guard > 0)
    return;
  dynamic_array<SceneHandle> pending(kMemDynamicArray);
  pending.swap(m_PendingRemoval);
  // Removal runs from the highest handle down, so the last node moved into a gap is never itself
  // pending. With 5 nodes and 1 and 4 pending, going upwards would move node 4 into slot 1, and
  // the later removal of 4 would miss it.
  std::sort(pending.begin(), pending.end());
  for (size_t i = pending.size(); i-- > 0;)
  {
    SceneHandle h = pending[i];
    if (h < int(m_Nodes.size()))
    {
      // Must be cleared first, or an emptied static slot would stay marked as pending.
      m_Nodes[h].isRemovalPending = 0;
      RemoveRenderer(h);
    }
  }
}

void Scene::EndVisibilityFrame()
{
  // Removals asked for from inside the notifications wait (guard raised).
  ++m_Guard;
  for (size_t h = 0; h < m_Nodes.size(); ++h)
  {
    // Holding only the previous-frame bit means seen last frame but by no camera in this one.
    if (m_Visibility[h] == kVisiblePreviousFrame && !m_Nodes[h].isRemovalPending)
      if (BaseRenderer* renderer = m_Nodes[h].renderer)
        renderer->BecameInvisible();
  }
  // Ages the bits after the loop above has read them: this frame's bit becomes the previous-frame
  // bit and the rest, the sent bit included, drop. So 1 and 3 become 2, and 2 becomes 0.
  for (size_t h = 0; h < m_Visibility.size(); ++h)
    m_Visibility[h] = uint8_t((m_Visibility[h] & 1) * 2);
  // Bounds-culled components no camera saw last frame become invisible.
  dynamic_array<int> unseen(kMemDynamicArray);
  unseen.swap(m_BoundsCulledScratch);
  unseen.clear();
  for (IntrusiveListNode* node = m_BoundsCulled.First(); node != m_BoundsCulled.End(); node = node->GetNext())
  {
    BoundsCulledNode* owner = node->GetData<BoundsCulledNode>();
    if (!owner->seenThisFrame)
      unseen.push_back(owner->GetCullingInstanceID());
    owner->seenThisFrame = false;
  }
  TellBoundsCulled(unseen, false);
  // The guard has to come down first, since ApplyPendingRemovals does nothing while it is raised.
  --m_Guard;
  ApplyPendingRemovals();
}

// Forgets all visibility without sending BecameInvisible; a renderer accepted by a later pass is
// told BecameVisible again.
void Scene::ClearVisibility()
{
  std::fill(m_Visibility.begin(), m_Visibility.end(), uint8_t(0));
}

void Scene::ClearIntermediateRenderers()
{
  IntermediateRenderers::Clear(m_IntermediateRenderers, 0);
}

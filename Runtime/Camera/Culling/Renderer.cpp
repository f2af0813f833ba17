/*
 * Connects renderer components with the scene's culling nodes. Awake and the visibility setters
 * queue a renderer, UpdateAllRenderersOnUpdateList later gives it a node or refreshes the one it
 * has, and removal from the scene happens at once. Transform and bounds changes only set dirty
 * flags, and the cached matrix and boxes are rebuilt from them afterwards. The remaining code
 * manages materials, subsets and custom properties, and answers bounds queries for a whole
 * GameObject.
 */
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Camera/Culling/LODGroup.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Dynamics/GameObjectBoundsQuery.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Utilities/IntrusiveList.h"
#include "Runtime/Utilities/ServiceSlot.h"

// Material is not linked in yet: its reference type name comes from the shared table.
template<>
const char* GetPPtrTypeName<Material>()
{
  return GetPPtrMaterialTypeName();
}

IMPLEMENT_ABSTRACT_ENGINE_CLASS(Renderer, &Renderer::InitializeClass, &Renderer::CleanupClass)

namespace
{
  // The list links the node inside each renderer, so a renderer can be queued once at most and
  // must unlink itself before it dies.
  IntrusiveList& PendingUpdateList()
  {
    static IntrusiveList s_List;
    return s_List;
  }

  // Stands in as the render transform of a renderer that has subset indices but no static batch
  // root.
  Transform* g_HiddenIdentityTransform = nullptr;

  constexpr int kSupportsWillRenderObject = 16;

  void OnTransformChangedHandler(Object* receiver, int, MessageArgument&)
  {
    static_cast<Renderer*>(receiver)->MarkTransformAndBoundsDirty();
  }

  void OnLayersChangedHandler(Object* receiver, int, MessageArgument&)
  {
    Renderer* renderer = static_cast<Renderer*>(receiver);
    Scene* scene = GetScenePtr();
    // Writes the layer straight into the node. A renderer without a node gets its layer from
    // RefreshSceneNode when it is registered.
    if (scene != nullptr && renderer->GetSceneHandle() != kInvalidSceneHandle)
      scene->GetNode(renderer->GetSceneHandle()).layer = renderer->GetLayer();
  }

  // Null when there is no scene or the handle is out of range, so callers test the result instead
  // of the handle.
  SceneNode* NodeOf(const Renderer& renderer)
  {
    Scene* scene = GetScenePtr();
    SceneHandle h = renderer.GetSceneHandle();
    if (scene == nullptr || h < 0 || h >= scene->GetNodeCount())
      return nullptr;
    return &scene->GetNode(h);
  }
}

void CreateHiddenIdentityTransform()
{
  if (g_HiddenIdentityTransform != nullptr)
    return;
  Object* made = CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault);
  g_HiddenIdentityTransform = static_cast<Transform*>(made);
  // Creation may yield null; the matrix getters then fall back to identity.
  if (g_HiddenIdentityTransform != nullptr)
  {
    g_HiddenIdentityTransform->SetHideFlags(kHideRemovedComponent);
    g_HiddenIdentityTransform->Reset();
  }
}

void DestroyHiddenIdentityTransform()
{
  if (g_HiddenIdentityTransform != nullptr)
    DeleteObject(g_HiddenIdentityTransform);
  g_HiddenIdentityTransform = nullptr;
}

// Starts enabled and visible but without a scene handle; it enters the scene only through the
// pending list. The pending node is given this pointer so that the list walk can find its
// renderer.
Renderer::Renderer(RendererType type, MemoryLabel label, CreationKind kind)
  : Component(label, kind), BaseRenderer(type), m_Enabled(true), m_Materials(kMemRenderer), m_SubsetIndices(kMemRenderer),
    m_UseLightProbes(false), m_SceneHandle(kInvalidSceneHandle), m_PendingUpdateNode(this), m_LODGroup(nullptr), m_Visible(true),
    m_LastLightProbeTetIndex(-1), m_CullingOwnerID(0)
{
}

Renderer::~Renderer()
{
  // The culling owner forgets this renderer first, then learns that it left the scene.
  const int owner = m_CullingOwnerID;
  // Taken now, because the removal below runs BecameInvisible, which clears m_IsVisibleInScene.
  const bool wasSeen = IsVisible();
  if (CullingRendererOwner* found = FindCullingOwner())
    found->CullingRendererDestroyed(*this);
  // With the ID at 0 FindCullingOwner answers null, so BecameInvisible inside the removal cannot
  // reach the owner. The saved ID is used afterwards to tell it exactly once, and the owner is
  // looked up again rather than kept as a pointer across those calls.
  m_CullingOwnerID = 0;
  RemoveFromSceneOnly();
  if (wasSeen)
    if (CullingRendererOwner* found = dynamic_cast<CullingRendererOwner*>(FindObjectByInstanceID(owner)))
      found->CullingRendererBecameInvisible();
  ClearCustomProperties();
  // The group lists its renderers by raw pointer and would otherwise write to this one when it
  // leaves the LOD system.
  if (m_LODGroup != nullptr)
    m_LODGroup->RemoveRenderer(this);
  m_PendingUpdateNode.RemoveFromList();
  // A script run after a cull may destroy a renderer a visible list still names.
  VoidRendererInAllCullers(this);
}

namespace
{
  // Declared ahead for InitializeClass; the body stands further down, next to the query slot it
  // reads.
  Mesh* MeshOfFilter(GameObject& go);
}

void Renderer::InitializeClass()
{
  RegisterMessageHandler(ClassID::Renderer, kTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
  RegisterMessageHandler(ClassID::Renderer, kLayersChanged, &OnLayersChangedHandler, 0);
  // Colliders fit themselves to these bounds when they are added.
  SetGameObjectLocalBoundsQuery(&GetGameObjectLocalAABB);
  // Mesh colliders take the filter's mesh when they are added.
  SetGameObjectFilterMeshQuery(&MeshOfFilter);
}

void Renderer::CleanupClass()
{
  SetGameObjectLocalBoundsQuery(nullptr);
  SetGameObjectFilterMeshQuery(nullptr);
}

void Renderer::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // After a load the pending list alone decides about the scene. For other reasons SetVisible runs
  // first, so a renderer whose object became inactive leaves the scene immediately.
  if ((reason & kAwakeDidLoad) == 0)
    SetVisible(m_Visible);
  GameObject* go = GetGameObjectPtr();
  // Queued even if already registered, since the update then refreshes the node with new bounds,
  // layer and LOD data.
  if (go != nullptr && go->IsActive())
    SetPendingUpdate(true);
  else
    SetPendingUpdate(false);
}

void Renderer::CheckConsistency()
{
  Super::CheckConsistency();
  // Loaded data may carry a subset list whose length differs from the material list.
  SyncSubsetIndices();
}

void Renderer::ResetFromContext()
{
  SetMaterialCount(1);
}

int Renderer::GetLayer() const
{
  GameObject* go = GetGameObjectPtr();
  return go != nullptr ? go->GetLayer() : 0;
}

int Renderer::GetSubsetIndex(int index) const
{
  // An empty list means that material i draws subset i. Otherwise the index must be within the
  // list, as it is not checked here.
  if (m_SubsetIndices.empty())
    return index;
  return int(m_SubsetIndices[size_t(index)]);
}

bool Renderer::IsActiveAndVisible() const
{
  GameObject* go = GetGameObjectPtr();
  // Ignores m_Enabled, so the bounds queries below still use a disabled renderer on an active
  // object.
  return go != nullptr && go->IsActive() && m_Visible;
}

void Renderer::SetEnabled(bool enabled)
{
  m_Enabled = enabled;
  // Passing the unchanged flag makes SetVisible weigh the new enabled state and enter or leave the
  // scene.
  SetVisible(m_Visible);
}

void Renderer::SetVisible(bool visible)
{
  m_Visible = visible;
  GameObject* go = GetGameObjectPtr();
  bool wanted = m_Enabled && visible && go != nullptr && go->IsActive();
  bool registered = m_SceneHandle != kInvalidSceneHandle;
  // Nothing to do when the scene already matches. A node still queued at this point registers
  // nothing by itself, because UpdateSceneRegistration tests the same conditions again.
  if (wanted == registered)
    return;
  if (!wanted)
  {
    // Leaving takes effect at once, while entering waits for the next walk of the pending list.
    RemoveFromSceneOnly();
    m_PendingUpdateNode.RemoveFromList();
  }
  else if (!m_PendingUpdateNode.IsInList())
    PendingUpdateList().PushFront(m_PendingUpdateNode);
}

void Renderer::SetPendingUpdate(bool pending)
{
  // The list must not receive a linked node twice, so a request that matches the present state is
  // dropped.
  if (pending == m_PendingUpdateNode.IsInList())
    return;
  if (pending)
    PendingUpdateList().PushFront(m_PendingUpdateNode);
  else
    m_PendingUpdateNode.RemoveFromList();
}

void UpdateAllRenderersOnUpdateList()
{
  IntrusiveList& list = PendingUpdateList();
  IntrusiveListNode* node = list.First();
  while (node != list.End())
  {
    // Read before the node is unlinked, since unlinking ends its place in the chain. The node
    // leaves the list ahead of its update, so a renderer that queues itself again goes to the
    // front, behind the walk, and waits for the next call.
    IntrusiveListNode* next = node->GetNext();
    node->RemoveFromList();
    node->GetData<Renderer>()->UpdateSceneRegistration();
    node = next;
  }
}

// Serves both as entry and as refresh: a renderer with a handle keeps its node and only has it
// rewritten. Without a scene the handle stays invalid and RefreshSceneNode returns early.
void Renderer::UpdateSceneRegistration()
{
  GameObject* go = GetGameObjectPtr();
  if (m_Enabled && m_Visible && go != nullptr && go->IsActive())
  {
    Scene* scene = GetScenePtr();
    if (m_SceneHandle == kInvalidSceneHandle && scene != nullptr)
      m_SceneHandle = scene->AddRenderer(*this);
    RefreshSceneNode();
  }
  else if (m_SceneHandle != kInvalidSceneHandle)
    RemoveFromSceneOnly();
}

// Also cancels a queued update, which would otherwise put the renderer back in the scene.
void Renderer::RemoveFromScene()
{
  RemoveFromSceneOnly();
  m_PendingUpdateNode.RemoveFromList();
}

void Renderer::RemoveFromSceneOnly()
{
  if (m_SceneHandle == kInvalidSceneHandle)
    return;
  // Noted before the node goes. The handle is invalidated ahead of BecameInvisible, so code
  // reached by that message already sees a renderer outside the scene.
  bool wasVisible = m_IsVisibleInScene;
  if (Scene* scene = GetScenePtr())
    scene->RemoveRenderer(m_SceneHandle);
  m_SceneHandle = kInvalidSceneHandle;
  if (wasVisible)
    BecameInvisible();
}

void Renderer::RefreshSceneNode()
{
  SceneNode* node = NodeOf(*this);
  if (node == nullptr)
    return;
  Scene* scene = GetScenePtr();
  AABB box;
  GetWorldAABB(box);
  // The scene hands out its box as const, so the cast is what lets it be overwritten in place. The
  // dirty mark is cleared only after the new box is stored.
  const_cast<AABB&>(scene->GetBox(m_SceneHandle)) = box;
  node->isDirty = 0;
  GameObject* go = GetGameObjectPtr();
  // Copied into the node so that culling can tell from the node alone whether the object wants the
  // message; OnHandledMessagesChanged keeps it current.
  node->needsWillRenderMessage = go != nullptr && (go->GetSupportedMessages() & kSupportsWillRenderObject) != 0;
  node->layer = GetLayer();
  RefreshLODMembership();
}

void Renderer::RefreshLODMembership()
{
  SceneNode* node = NodeOf(*this);
  if (node == nullptr)
    return;
  // Both node fields come from the group's stored levels, so a node made after the group
  // registered still gets its index and bits. Without a group both are 0.
  if (m_LODGroup != nullptr)
    m_LODGroup->GetLODInfo(this, node->lodGroupIndex, node->lodMask);
  else
    node->lodGroupIndex = node->lodMask = 0;
}

void Renderer::OnHandledMessagesChanged(int)
{
  SceneNode* node = NodeOf(*this);
  GameObject* go = GetGameObjectPtr();
  if (node != nullptr && go != nullptr)
    node->needsWillRenderMessage = (go->GetSupportedMessages() & kSupportsWillRenderObject) != 0;
}

void Renderer::MarkBoundsDirty()
{
  // The flag is set even outside the scene, so the bounds are recomputed when next needed; the
  // scene is told only if it holds a node.
  m_BoundsDirty = true;
  if (m_SceneHandle != kInvalidSceneHandle)
    if (Scene* scene = GetScenePtr())
      scene->MarkNodeDirty(m_SceneHandle);
}

void Renderer::MarkTransformAndBoundsDirty()
{
  m_TransformDirty = true;
  MarkBoundsDirty();
}

Transform* Renderer::GetOwnTransform() const
{
  GameObject* go = GetGameObjectPtr();
  return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}

Transform* Renderer::GetRenderTransform() const
{
  // Subset indices mark a renderer whose geometry is placed by the batch root instead of its own
  // transform. A missing root leads to the hidden transform, never back to the object's own.
  if (m_SubsetIndices.empty())
    return GetOwnTransform();
  if (Transform* root = m_StaticBatchRoot.Get())
    return root;
  return g_HiddenIdentityTransform;
}

void Renderer::GetWorldToLocalMatrix(Matrix4x4f& out) const
{
  if (Transform* t = GetRenderTransform())
    t->GetWorldToLocalMatrix(out);
  else
    out.ResetToIdentity();
}

void Renderer::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
  if (Transform* t = GetRenderTransform())
    t->GetLocalToWorldMatrix(out);
  else
    out.ResetToIdentity();
}

void Renderer::UpdateTransformInfo()
{
  Transform* t = GetRenderTransform();
  TransformInfo& info = m_TransformInfo;
  // A scaled chain keeps only part of its matrix below: rebuild the full one on a
  // bounds-only refresh too, or the world box would lose the scale.
  bool scaled = (info.transformType & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0;
  if (m_TransformDirty || scaled)
  {
    info.invScale = 1.0f;
    if (t != nullptr)
      info.transformType = t->GetLocalToWorldAndScaleFlags(info.worldMatrix);
    else
    {
      info.worldMatrix.ResetToIdentity();
      info.transformType = kNoScaleTransform;
    }
  }
  // After a non-uniform pass the stored local box already contains the scale, so it is read anew
  // before the full matrix is applied. With half extent 1 and x scale 2 it holds 2, and reusing it
  // would give a world extent of 4 instead of 2.
  if (m_BoundsDirty || scaled)
    UpdateLocalAABB();
  // Has to happen while worldMatrix is still the full matrix, as the block below replaces it.
  info.localAABB.TransformByMatrix(info.worldMatrix, info.worldAABB);
  if (t != nullptr && (info.transformType & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0)
  {
    Matrix4x4f scale;
    float uniformScale = 1.0f;
    TransformScaleFlags flags = t->GetWorldTRAndScale(info.worldMatrix, scale, uniformScale);
    // A uniform scale of 2 stores 0.5.
    info.invScale = 1.0f / uniformScale;
    if ((flags & kNonUniformScaleTransform) != 0)
    {
      // For non-uniform scale the matrix no longer carries the scale, so it is moved into the
      // local box. Starting from fresh bounds applies it once.
      UpdateLocalAABB();
      AABB unscaled = info.localAABB;
      unscaled.TransformByMatrix(scale, info.localAABB);
    }
  }
}

// For renderers that know their bounds in world space. The local box is derived by undoing only
// position and rotation, so it keeps world-sized extents and invScale stays 1.
void Renderer::UpdateTransformInfoFromWorldBounds(const AABB& world)
{
  TransformInfo& info = m_TransformInfo;
  Transform* t = GetRenderTransform();
  info.invScale = 1.0f;
  info.worldAABB = world;
  if (t == nullptr)
  {
    info.worldMatrix.ResetToIdentity();
    info.transformType = kNoScaleTransform;
    // With no transform, local and world space are the same.
    info.localAABB = world;
    return;
  }
  info.transformType = t->GetLocalToWorldAndScaleFlags(info.worldMatrix);
  world.InverseTransformByTR(t->GetPosition(), t->GetRotation(), info.localAABB);
}

void Renderer::BecameVisible()
{
  // The flag is set before the message goes out. The culling owner is not told here but in
  // AfterBecameVisible.
  m_IsVisibleInScene = true;
  MessageArgument none;
  SendEngineMessage(kBecameVisible, none);
}

void Renderer::BecameInvisible()
{
  m_IsVisibleInScene = false;
  // The owner hears of it before the object's own components receive the message.
  if (CullingRendererOwner* owner = FindCullingOwner())
    owner->CullingRendererBecameInvisible();
  MessageArgument none;
  SendEngineMessage(kBecameInvisible, none);
}

CullingRendererOwner* Renderer::FindCullingOwner() const
{
  // The owner is kept as an instance ID and looked up at each use, so a failed lookup or an object
  // of another kind gives null instead of a stale pointer.
  return m_CullingOwnerID != 0 ? dynamic_cast<CullingRendererOwner*>(FindObjectByInstanceID(m_CullingOwnerID)) : nullptr;
}

void Renderer::AfterBecameVisible()
{
  if (CullingRendererOwner* owner = FindCullingOwner())
    owner->CullingRendererBecameVisible();
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const TransformInfo* info)
{
  // The anchor wins over everything, then the centre of the info passed in, then the current world
  // box. Only that last box is tested for finite values, with the origin as the fallback.
  if (Transform* anchor = m_LightProbeAnchor.Get())
    return anchor->GetPosition();
  if (info != nullptr)
    return info->worldAABB.center;
  AABB box;
  GetWorldAABB(box);
  if (IsFiniteVector3(box.center) && IsFiniteVector3(box.extent))
    return box.center;
  return Vector3f(0, 0, 0);
}

// ---- Materials and subsets ----

void Renderer::SetMaterialCount(int count)
{
  // A negative or unchanged count does nothing. Added slots hold empty references, and the subset
  // list is brought to the same length.
  if (count < 0 || size_t(count) == m_Materials.size())
    return;
  m_Materials.resize_initialized(size_t(count), PPtr<Material>());
  SyncSubsetIndices();
  MarkBoundsDirty();
}

void Renderer::SyncSubsetIndices()
{
  // An empty list stays empty, as it already means one subset per material in order. Otherwise old
  // entries are kept and new ones map to themselves: {5, 7} grown to four materials becomes {5, 7,
  // 2, 3}.
  if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
    return;
  size_t old = m_SubsetIndices.size();
  m_SubsetIndices.resize_initialized(m_Materials.size(), 0u);
  for (size_t i = old; i < m_SubsetIndices.size(); ++i)
    m_SubsetIndices[i] = UInt32(i);
  MarkBoundsDirty();
}

void Renderer::SetSubsetIndex(int index, int subset)
{
  if (index < 0 || size_t(index) >= m_Materials.size())
    return;
  // The first change writes the implied order out in full, so the other materials keep their
  // subsets: with three materials, giving index 1 subset 5 yields {0, 5, 2}. From then on
  // GetRenderTransform no longer returns the object's own transform.
  if (m_SubsetIndices.empty())
  {
    m_SubsetIndices.resize_initialized(m_Materials.size(), 0u);
    for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
      m_SubsetIndices[i] = UInt32(i);
  }
  m_SubsetIndices[size_t(index)] = UInt32(subset);
  MarkBoundsDirty();
}

MaterialPropertyBlock& Renderer::GetCustomProperties()
{
  // Allocated on first use and owned by the renderer, whose destructor frees it through
  // ClearCustomProperties.
  if (m_CustomProperties == nullptr)
    m_CustomProperties = new MaterialPropertyBlock();
  return *m_CustomProperties;
}

void Renderer::SetCustomProperties(const MaterialPropertyBlock& block)
{
  ClearCustomProperties();
  m_CustomProperties = new MaterialPropertyBlock();
  m_CustomProperties->CopyFrom(block);
}

void Renderer::ClearCustomProperties()
{
  delete m_CustomProperties;
  // Null marks the absence of custom properties, so a second call is harmless and
  // GetCustomProperties can allocate again.
  m_CustomProperties = nullptr;
}

// ---- Bounds of a GameObject ----

namespace
{
  Renderer* FirstRenderer(GameObject& go)
  {
    return static_cast<Renderer*>(go.FindComponentByClass(ClassID::Renderer));
  }

  constinit ServiceSlot<MeshFilterMeshQuery> g_MeshFilterMesh;

  Mesh* MeshOfFilter(GameObject& go)
  {
    Component* filter = go.FindComponentByClass(ClassID::MeshFilter);
    MeshFilterMeshQuery* query = g_MeshFilterMesh.Get();
    // Null without a filter on the object or without an installed query; callers then treat the
    // object as having no mesh.
    return filter != nullptr && query != nullptr ? query(*filter) : nullptr;
  }
}

void SetMeshFilterMeshQuery(MeshFilterMeshQuery* query)
{
  g_MeshFilterMesh.Install(query);
}

bool GetGameObjectWorldAABB(GameObject& go, AABB& out)
{
  // Tries one renderer of the object, then the filter's mesh placed by the object's own transform.
  // With neither, the box is zero-sized at the origin and the answer is false, so the caller must
  // check the result before using it.
  Renderer* r = FirstRenderer(go);
  if (r != nullptr && r->IsActiveAndVisible())
  {
    r->GetWorldAABB(out);
    return true;
  }
  if (Mesh* mesh = MeshOfFilter(go))
  {
    Matrix4x4f m;
    if (Transform* t = go.QueryComponent<Transform>())
      t->GetLocalToWorldMatrix(m);
    else
      m.ResetToIdentity();
    mesh->GetBounds().TransformByMatrix(m, out);
    return true;
  }
  out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  return false;
}

bool GetGameObjectLocalAABB(GameObject& go, AABB& out)
{
  Renderer* r = FirstRenderer(go);
  if (r != nullptr && r->IsActiveAndVisible())
  {
    // The cached info is read directly below, so pending changes have to be worked in first.
    if (r->IsTransformOrBoundsDirty())
      r->RefreshTransformInfo();
    Matrix4x4f worldToLocal;
    if (Transform* t = go.QueryComponent<Transform>())
      t->GetWorldToLocalMatrix(worldToLocal);
    else
      worldToLocal.ResetToIdentity();
    // The cached local box belongs to the space of the cached matrix, which can be the batch
    // root's or lack a non-uniform scale. Going through world space brings it into this object's
    // space; where both matrices describe the same placement the product is identity.
    Matrix4x4f m = worldToLocal * r->GetTransformInfo().worldMatrix;
    r->GetTransformInfo().localAABB.TransformByMatrix(m, out);
    return true;
  }
  if (Mesh* mesh = MeshOfFilter(go))
  {
    // Mesh bounds are already in the object's local space, so no matrix is needed.
    out = mesh->GetBounds();
    return true;
  }
  out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  return false;
}

// ---- Stored form ----

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // A reference visitor skips the plain values and sees just the materials, the batch root and the
  // probe anchor. The sequence of calls is the stored order, so moving one changes the layout of
  // stored data.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kHideInEditorMask);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kHideInEditorMask);
  }
  transfer.Transfer(m_Materials, "m_Materials");
  if constexpr (!TransferFunction::kIsPPtrVisitor)
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kHideInEditorMask);
  transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHideInEditorMask);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    // Pads after the single bool so that the reference that follows starts on a multiple of four
    // bytes.
    transfer.AlignTo4();
  }
  transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}

IMPLEMENT_OBJECT_SERIALIZE(Renderer)

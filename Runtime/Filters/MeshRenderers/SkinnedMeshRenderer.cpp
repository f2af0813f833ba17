/*
 * Skins visible renderers in batches and draws them. Membership in one shared list follows
 * visibility and activity; SkinAll walks that list, has PrepareSkin fill a job per renderer, and
 * queues the jobs between BeginSkinning and EndSkinning. Renderers with a cloth take a separate
 * pass into a main-memory buffer: the cloth is fed from it, and UploadClothResults later copies it
 * to the device. Render mostly just draws, but skins on the spot when the pass could not have done
 * so. Skinned vertices and bounds share one space, the root's without its scale, so both must
 * change together.
 */
#include "Runtime/Filters/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <cstring>
#include <memory>
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Dynamics/SkinnedClothRendererFunctions.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr int kSkinnedMeshRendererVersion = 2;
  // Byte sizes of the channels in vertex order: position, normal, colour, uv, uv2, tangent.
  constexpr int kChannelSizes[6] = {12, 12, 4, 8, 8, 16};
  // Upper limit for a TempArray's inline storage; larger requests go to the heap.
  constexpr int kStackBytes = 2000;

  // Links the nodes of the renderers to skin. It owns none of them, so each renderer unlinks
  // itself on deactivation and destruction.
  IntrusiveList& SkinList()
  {
    static IntrusiveList s_List;
    return s_List;
  }
  // The renderers the last pass skinned (the cloth results go to these).
  std::vector<SkinnedMeshRenderer*>& LastPass()
  {
    // Raw pointers, in the same order as the jobs of that pass. A destroyed renderer's entry
    // becomes null instead of being erased, so the indices keep matching.
    static std::vector<SkinnedMeshRenderer*> s_Pass;
    return s_Pass;
  }

  void OnMeshDeleteHandler(Object* receiver, int, MessageArgument&) { static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted(); }
  void OnMeshModifiedHandler(Object* receiver, int, MessageArgument&) { static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshModified(); }
  void SkinAllStep() { SkinnedMeshRenderer::SkinAll(true); }

  // Byte offsets within one skinned vertex. The position needs none, as it is the first channel.
  struct ClothFeed
  {
    int normalOffset;    // -1: no normals skinned
    int tangentOffset;   // -1: no tangents skinned
    size_t stride;
  };

  // What skinned cloth (a layer below) needs of the renderers.
  SkinnedMeshRenderer* AsRenderer(Component& c) { return static_cast<SkinnedMeshRenderer*>(&c); }
  // The other functions of the table cast the component back unchecked, so they must be given a
  // SkinnedMeshRenderer such as this one finds.
  Component* FindClothRenderer(GameObject& go) { return go.QueryComponent<SkinnedMeshRenderer>(); }
  // A loaded cloth may wake before its renderer has looked its mesh up.
  Mesh* ClothRendererMesh(Component& c)
  {
    AsRenderer(c)->UpdateCachedMesh();
    return AsRenderer(c)->GetMesh();
  }
  Transform* ClothRendererRoot(Component& c) { return AsRenderer(c)->GetRootBoneTransform(); }
  void SetClothRendererLink(Component& c, SkinnedCloth* cloth) { AsRenderer(c)->SetCloth(cloth); }
  SkinnedCloth* GetClothRendererLink(Component& c) { return AsRenderer(c)->GetCloth(); }
  void SkinClothPass() { SkinnedMeshRenderer::SkinAll(false); }
  void UploadClothPass() { SkinnedMeshRenderer::UploadClothResults(); }
  // The initializer is positional, so its order must follow the struct's fields. CleanupClass
  // compares this table's address to see whether it is still the registered one.
  constexpr SkinnedClothRendererFunctions kClothRendererFunctions = {
    &FindClothRenderer, &ClothRendererMesh, &ClothRendererRoot, &SetClothRendererLink, &GetClothRendererLink, &SkinClothPass, &UploadClothPass};

  // Small arrays on the stack, larger ones on the heap.
  template<class T>
  class TempArray
  {
  public:
    // Elements are left default-initialized, so callers must write before they read. With 64-byte
    // matrices, 31 fit inline (31 * 64 + 7 = 1991, below 2000); 32 need 2048 bytes and go to the
    // heap.
    explicit TempArray(size_t count)
    {
      if (count * sizeof(T) + 7 < size_t(kStackBytes) && count <= kInline)
        m_Data = m_Inline;
      else
      {
        m_Heap.reset(new T[count]);
        m_Data = m_Heap.get();
      }
    }
    T* data() { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }

  private:
    // At least 1, because an element type larger than the budget would otherwise give a
    // zero-length array.
    static constexpr size_t kInline = (size_t(kStackBytes) - 8) / sizeof(T) > 0 ? (size_t(kStackBytes) - 8) / sizeof(T) : 1;
    T m_Inline[kInline];
    std::unique_ptr<T[]> m_Heap;
    T* m_Data;
  };
}

IMPLEMENT_ENGINE_CLASS(SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass, &SkinnedMeshRenderer::CleanupClass)

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, CreationKind kind)
  : Renderer(kRendererSkinnedMesh, label, kind),
    m_CachedMesh(nullptr),
    m_AABB(gEmptyAABB),
    m_BoneLocalAABB(gEmptyAABB),
    m_Quality(0),
    m_UpdateWhenOffscreen(false),
    m_DirtyAABB(true),
    m_Visible(false),
    m_MeshChanged(false),
    m_SkinAtDraw(false),
    m_DestinationVBO(nullptr),
    m_SkinnedChannels(0),
    m_MissingChannels(0),
    m_Cloth(nullptr)
{
  // Lets a list walk get from a node back to its renderer, so it must be set before either node is
  // linked.
  m_MeshNode.SetData(this);
  m_SkinNode.SetData(this);
}

// Cuts every link that holds a raw pointer to this renderer: the cloth, the mesh's user list, the
// skin list and the last pass.
SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
  if (m_Cloth != nullptr)
    m_Cloth->OnRendererDestroyed(this);
  if (m_DestinationVBO != nullptr)
    GetGfxDevice().DeleteVBO(m_DestinationVBO);
  m_MeshNode.RemoveFromList();
  m_SkinNode.RemoveFromList();
  std::vector<SkinnedMeshRenderer*>& pass = LastPass();
  // Nulled, not erased: feeding a cloth can happen while SkinAll is still indexing this vector,
  // and both of its readers skip null.
  for (SkinnedMeshRenderer*& r : pass)
    if (r == this)
      r = nullptr;
}

void SkinnedMeshRenderer::InitializeClass()
{
  // Data saved with the field name m_LodMesh is read into m_Mesh.
  RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
  RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnMeshDeleteHandler, 0);
  RegisterMessageHandler(kClassID, kDidModifyMesh, &OnMeshModifiedHandler, 0);
  SetPlayerLoopStep(kStepSkinAll, &SkinAllStep);
  SetSkinnedClothRendererFunctions(&kClothRendererFunctions);
}

void SkinnedMeshRenderer::CleanupClass()
{
  // Only removes what this class installed: a step or table set by someone else since then stays.
  if (GetPlayerLoopHooks().steps[kStepSkinAll] == &SkinAllStep)
    SetPlayerLoopStep(kStepSkinAll, nullptr);
  if (GetSkinnedClothRendererFunctions() == &kClothRendererFunctions)
    SetSkinnedClothRendererFunctions(nullptr);
  LastPass().clear();
}

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(kSkinnedMeshRendererVersion);
  // A visitor that looks only for object references has no use for plain values, so those are
  // skipped for it. The order of the fields is the serialized order.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_Quality, "m_Quality", kEditorDisplaysCharacterMap);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kEditorDisplaysCharacterMap);
    // The bool before this takes one byte; padding puts the mesh reference back on a 4-byte
    // boundary.
    transfer.AlignTo4();
  }
  transfer.Transfer(m_Mesh, "m_Mesh");
  transfer.Transfer(m_Bones, "m_Bones", kHideInEditorMask);
  transfer.Transfer(m_RootBone, "m_RootBone");
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kHideInEditorMask);
  }
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

void SkinnedMeshRenderer::Reset()
{
  Super::Reset();
  m_Quality = 0;
  m_UpdateWhenOffscreen = false;
  m_AABB = gEmptyAABB;
}

void SkinnedMeshRenderer::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  UpdateCachedMesh();
  UpdateSkinListMembership();
  MarkTransformAndBoundsDirty();
}

void SkinnedMeshRenderer::Deactivate(DeactivationKind kind)
{
  // Unlinks without asking UpdateSkinListMembership, so the node leaves the list whatever the
  // visible and enabled flags say.
  Super::Deactivate(kind);
  m_SkinNode.RemoveFromList();
}

// Linked exactly when visible, enabled and on an active GameObject, as of the last call. Call it
// after changing any of these; repeated calls do no harm, since a linked node is not pushed twice.
void SkinnedMeshRenderer::UpdateSkinListMembership()
{
  GameObject* go = GetGameObjectPtr();
  const bool wanted = m_Visible && GetEnabled() && go != nullptr && go->IsActive();
  if (wanted && !m_SkinNode.IsInList())
    SkinList().PushBack(m_SkinNode);
  else if (!wanted)
    m_SkinNode.RemoveFromList();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
  Mesh* mesh = m_Mesh.Get();
  // An unchanged mesh costs nothing here, so this may be called freely, as the cloth lookup does.
  if (mesh == m_CachedMesh)
    return;
  // Makes the next PrepareSkin upload the new mesh, since the device buffer is still laid out for
  // the old one.
  m_MeshChanged = true;
  m_CachedMesh = mesh;
  MarkTransformAndBoundsDirty();
  // The node can be in one mesh's user list at a time, so it leaves the old list before joining
  // the new one.
  m_MeshNode.RemoveFromList();
  if (mesh != nullptr)
    mesh->AddObjectUser(m_MeshNode);
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
  m_Mesh = PPtr<Mesh>(mesh);
  UpdateCachedMesh();
}

// Stores IDs only; each bone is resolved when its matrix is needed. The order must match the
// mesh's bind poses, and PrepareSkin refuses a list of another length.
void SkinnedMeshRenderer::SetBones(const std::vector<int>& instanceIDs)
{
  m_Bones.resize_initialized(instanceIDs.size());
  for (size_t i = 0; i < instanceIDs.size(); ++i)
    m_Bones[i].SetInstanceID(instanceIDs[i]);
  MarkTransformAndBoundsDirty();
}

void SkinnedMeshRenderer::SetRootBone(PPtr<Transform> root)
{
  m_RootBone = root;
  MarkTransformAndBoundsDirty();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool value)
{
  m_UpdateWhenOffscreen = value;
  GameObject* go = GetGameObjectPtr();
  SetPendingUpdate(go != nullptr && go->IsActive());
  MarkBoundsDirty();
}

void SkinnedMeshRenderer::SetCloth(SkinnedCloth* cloth)
{
  m_Cloth = cloth;
}

// Falls back to the renderer's own transform when no root bone resolves. The result can still be
// null, which callers check.
Transform* SkinnedMeshRenderer::GetRootBoneTransform() const
{
  if (Transform* root = dynamic_instanceID_cast<Transform>(m_RootBone.GetInstanceID()))
    return root;
  return GetRenderTransform();
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
  // 0 means "use the quality settings": with m_Quality 0 and blendWeights 4 the result is 4, while
  // m_Quality 2 gives 2 regardless. Without settings it is 1.
  if (m_Quality != 0)
    return m_Quality;
  const QualitySettings* quality = GetQualitySettings();
  return quality != nullptr ? quality->GetCurrent().blendWeights : 1;
}

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
  GameObject* go = GetGameObjectPtr();
  // Such a renderer can move without its own transform changing, because its box or world matrix
  // follows other transforms. It therefore asks for an update itself.
  if (GetEnabled() && go != nullptr && go->IsActive() && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
  {
    SetPendingUpdate(true);
    MarkTransformAndBoundsDirty();
  }
  UpdateSkinListMembership();
  Renderer::UpdateSceneRegistration();
}

void SkinnedMeshRenderer::BecameVisible()
{
  Super::BecameVisible();
  // Must be set before UpdateSkinListMembership, which reads it.
  m_Visible = true;
  if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
    m_TransformDirty = true;
  UpdateSkinListMembership();
  // This frame's SkinAll may already have run without this renderer, so Render is told to skin it
  // before drawing. PrepareSkin clears the flag.
  m_SkinAtDraw = true;
  // An unseen renderer is not skinned, so its cloth waited.
  if (m_Cloth != nullptr && m_Cloth->GetPauseCount() != 0)
    m_Cloth->PauseSimulation(false);
}

void SkinnedMeshRenderer::BecameInvisible()
{
  Super::BecameInvisible();
  m_Visible = false;
  UpdateSkinListMembership();
  // Matches the resume in BecameVisible: once off the skin list, the cloth gets no new skinned
  // vertices.
  if (m_Cloth != nullptr)
    m_Cloth->PauseSimulation(true);
}

// ---------------------------------------------------------------- bounds

bool SkinnedMeshRenderer::GetBoneMatrices(Matrix4x4f* out) const
{
  // The output needs room for m_Bones.size() matrices. A bone that does not resolve still fills
  // its slot, with identity, so indices stay aligned with the mesh's bones.
  bool any = false;
  for (size_t i = 0; i < m_Bones.size(); ++i)
  {
    Transform* bone = m_Bones[i].Get();
    if (bone != nullptr)
    {
      out[i] = bone->GetLocalToWorldMatrix();
      any = true;
    }
    else
      out[i] = Matrix4x4f::Identity();
  }
  return any;
}

bool SkinnedMeshRenderer::ComputeBoundsFromBones(const Matrix4x4f* matrices, MinMaxBox& out)
{
  if (m_CachedMesh == nullptr)
    return false;
  const auto& boxes = m_CachedMesh->GetCachedBonesBounds();
  // Every bone index the skin names must have a bone: index = count has none.
  if (boxes.size() != m_Bones.size() || int(m_Bones.size()) <= m_CachedMesh->GetMaxBoneIndex() || m_CachedMesh->GetMinBoneIndex() < 0)
    return false;
  // The result is the union of each bone's cached box moved by that bone's matrix. If no box is
  // valid it stays as Init left it and the function still returns true, so callers test IsValid
  // too.
  out.Init();
  for (size_t i = 0; i < boxes.size(); ++i)
  {
    if (!boxes[i].IsValid())
      continue;
    AABB moved;
    AABB(boxes[i].GetCenter(), boxes[i].GetExtent()).TransformByMatrix(matrices[i], moved);
    // The moved box is axis-aligned again, so two opposite corners are enough: center 2 and extent
    // 1 on an axis extend the result to 1 and 3.
    out.ExtendToPoint(moved.center - moved.extent);
    out.ExtendToPoint(moved.center + moved.extent);
  }
  return true;
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
  TransformInfo& info = GetTransformInfoForWriting();
  Transform* root = GetRootBoneTransform();
  Vector3f p(0, 0, 0);
  Quaternionf q(0, 0, 0, 1);
  TransformScaleFlags flags = kNoScaleTransform;
  if (root != nullptr)
    flags = root->GetPositionRotationAndScaleFlags(p, q);
  // Position and rotation only. PrepareSkin leaves the root's scale in the skinned vertices, so a
  // scale here would be applied twice.
  info.worldMatrix.MakeTR(p, q);
  // The uniform and non-uniform flags are dropped for the same reason; mirroring is kept, since it
  // still flips the triangles' winding.
  info.transformType = flags & kOddNegativeScaleTransform;
  info.invScale = 1.0f;

  const size_t boneCount = m_Bones.size();
  TempArray<Matrix4x4f> world(boneCount > 0 ? boneCount : 1);
  // Here the bones' world box is the truth and the local box is derived from it. The stored m_AABB
  // is left alone, and serves as the fallback when the bones give no box.
  if (m_UpdateWhenOffscreen)
  {
    MinMaxBox box;
    if (GetBoneMatrices(world.data()) && ComputeBoundsFromBones(world.data(), box) && box.IsValid())
    {
      info.worldAABB = AABB(box.GetCenter(), box.GetExtent());
      info.worldAABB.InverseTransformByTR(p, q, info.localAABB);
      m_BoneLocalAABB = info.localAABB;
      return;
    }
  }
  // Computes the stored box once from the current pose, in the root's own space, scale included.
  // On failure the box is empty and m_DirtyAABB stays set, so the next update tries again.
  if (m_DirtyAABB)
  {
    MinMaxBox box;
    bool ok = root != nullptr && GetBoneMatrices(world.data());
    if (ok)
    {
      Matrix4x4f toRoot;
      root->GetWorldToLocalMatrix(toRoot);
      for (size_t i = 0; i < boneCount; ++i)
        world[i] = toRoot * world[i];
      ok = ComputeBoundsFromBones(world.data(), box) && box.IsValid();
    }
    if (ok)
    {
      m_AABB = AABB(box.GetCenter(), box.GetExtent());
      m_DirtyAABB = false;
    }
    else
      m_AABB = gEmptyAABB;
  }
  // Without scale the root's own space and the unscaled space are the same, so the stored box
  // serves as the local box directly.
  if ((flags & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0 || root == nullptr)
  {
    info.localAABB = m_AABB;
    m_AABB.TransformByTR(p, q, info.worldAABB);
    return;
  }
  // With scale, the stored box has to be scaled to match the vertices. inverseTR * localToWorld
  // leaves just the scale: for a uniform scale of 2, an extent of 1 becomes a local extent of 2.
  Matrix4x4f localToWorld;
  root->GetLocalToWorldAndScaleFlags(localToWorld);
  m_AABB.TransformByMatrix(localToWorld, info.worldAABB);
  Matrix4x4f inverseTR;
  inverseTR.MakeInverseTR(p, q);
  m_AABB.TransformByMatrix(inverseTR * localToWorld, info.localAABB);
}

AABB SkinnedMeshRenderer::GetLocalAABB()
{
  // UpdateTransformInfo is what recomputes both boxes, so pending changes are applied before
  // either is returned.
  if (IsTransformOrBoundsDirty())
    RefreshTransformInfo();
  return m_UpdateWhenOffscreen ? m_BoneLocalAABB : m_AABB;
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& box)
{
  m_AABB = box;
  // An explicit box must not be overwritten by one computed from the bones at the next update.
  m_DirtyAABB = false;
  MarkBoundsDirty();
}

// ---------------------------------------------------------------- skinning

bool SkinnedMeshRenderer::ComputeSkinMatrices(const Matrix4x4f& root, SkinMeshInfo& info) const
{
  // Needs one bind pose per bone and cachedPose already allocated to that size; PrepareSkin
  // ensures both before calling.
  const MatrixArray& bindposes = m_CachedMesh->GetBindposes();
  bool any = false;
  for (size_t i = 0; i < m_Bones.size(); ++i)
  {
    Transform* bone = m_Bones[i].Get();
    const Matrix4x4f boneMatrix = bone != nullptr ? bone->GetLocalToWorldMatrix() : Matrix4x4f::Identity();
    any = any || bone != nullptr;
    // Read from right to left: the bind pose takes a vertex from mesh space to bone space, the
    // bone takes it to the world, and root takes it to the space the renderer draws in.
    info.cachedPose[i] = root * boneMatrix * bindposes[i];
  }
  return any;
}

bool SkinnedMeshRenderer::PrepareSkin(SkinMeshInfo& info, uint32_t requestedChannels, int options)
{
  // Cleared before any check, so it is reset whether or not the skinning succeeds.
  m_SkinAtDraw = false;
  if (m_CachedMesh == nullptr || m_CachedMesh->GetSkin().empty())
    return false;
  Mesh& mesh = *m_CachedMesh;
  const int boneCount = int(m_Bones.size());
  // An index at or past the bone count, or below 0, would read outside the bone
  // matrices: such a skin is refused for this renderer.
  if (int(mesh.GetBindposes().size()) != boneCount || mesh.GetMaxBoneIndex() >= boneCount || mesh.GetMinBoneIndex() < 0)
  {
    ErrorStringWithInstanceID("Number of bind poses doesn't match number of bones in skinned mesh.", GetInstanceID());
    return false;
  }

  Transform* rootTransform = GetRootBoneTransform();
  Matrix4x4f root = Matrix4x4f::Identity();
  if (rootTransform != nullptr)
  {
    // Translation only keeps the world's axes: with the root at (5, 0, 0), a point at (6, 0, 0)
    // becomes (1, 0, 0) however the root is turned. The other branch also rotates it into the
    // root's axes.
    if ((options & kPrepareRootTranslationOnly) != 0)
      root.MakeTranslation(-rootTransform->GetPosition());
    else
      rootTransform->GetWorldToLocalMatrixNoScale(root);
  }

  // From here on info holds bone matrices, so each later failure must call Release before
  // returning.
  info.AllocateBoneMatrices(boneCount);
  if (info.cachedPose == nullptr)
    return false;
  info.boneCount = boneCount;
  info.bonesPerVertex = GetBonesPerVertex();
  info.vertexCount = int32_t(mesh.GetVertexCount());
  info.compactSkin = mesh.GetSkinInfluence(info.bonesPerVertex);
  if (!ComputeSkinMatrices(root, info))
  {
    info.Release();
    return false;
  }

  GfxDevice& device = GetGfxDevice();
  if (m_DestinationVBO != nullptr && !m_DestinationVBO->IsMarkedForMappedUpdates())
  {
    device.DeleteVBO(m_DestinationVBO);
    m_DestinationVBO = nullptr;
  }
  if (m_DestinationVBO == nullptr)
  {
    m_DestinationVBO = device.CreateVBO();
    if (m_DestinationVBO == nullptr)
    {
      info.Release();
      return false;
    }
    m_DestinationVBO->SetVertexStreamMode(1);
    m_DestinationVBO->MarkForMappedUpdates();
    // The new buffer is empty, so the upload below has to run even if the mesh itself did not
    // change.
    m_MeshChanged = true;
  }

  // The mask, data pointer and stride are read after the channels are prepared, so that they all
  // describe the same vertex layout.
  mesh.PrepareChannelsForDevice(requestedChannels);
  m_SkinnedChannels = mesh.GetChannelMask();
  const VertexData& vertices = mesh.GetVertexData();
  info.inVertices = vertices.GetDataPtr();
  info.vertexData = &vertices;
  info.inStride = info.outStride = int32_t(vertices.GetVertexSize());

  if (m_MeshChanged || m_DestinationVBO->IsVertexBufferLost())
  {
    // A mesh that cannot be uploaded (no triangles, no positions) leaves the buffer of the
    // mesh before it, laid out for other vertices: nothing is skinned into it.
    if (!mesh.UploadToVBO(m_SkinnedChannels, m_MissingChannels, *m_DestinationVBO))
    {
      info.Release();
      return false;
    }
    // Cleared only after a successful upload; a failed one is tried again at the next skin.
    m_MeshChanged = false;
  }
  // A bones-per-vertex value without influences skins nothing: mapping the buffer for
  // a job that writes nothing would leave it undefined (a write-only map discards it).
  if (info.compactSkin == nullptr)
  {
    info.Release();
    return false;
  }

  // Absent channels take no room but still get the offset where they would start. With position,
  // normal, uv and tangent, the normal is at 12, uv at 24 and the tangent at 32.
  int offsets[6];
  int running = 0;
  for (int c = 0; c < 6; ++c)
  {
    offsets[c] = running;
    if ((m_SkinnedChannels & (1u << c)) != 0)
      running += kChannelSizes[c];
  }
  info.skinNormals = (m_SkinnedChannels & (1u << kShaderChannelNormal)) != 0;
  info.skinTangents = (m_SkinnedChannels & (1u << kShaderChannelTangent)) != 0;
  info.normalOffset = offsets[kShaderChannelNormal];
  info.tangentOffset = offsets[kShaderChannelTangent];
  // Everything between the normal and the tangent is copied unchanged. In the layout above that is
  // offset 24, size 8; without normals it begins at 12, straight after the position.
  info.copyOffset = info.skinNormals ? offsets[kShaderChannelNormal] + 12 : offsets[kShaderChannelNormal];
  // The block ends where the tangent would start, present or not: never past the vertex.
  info.copySize = offsets[kShaderChannelTangent] - info.copyOffset;

  if ((options & kPrepareToCPUBuffer) != 0)
  {
    // The job gets a raw pointer into this member, so it must not be resized again until the
    // skinning has ended.
    m_CPUSkinBuffer.resize_uninitialized(vertices.GetDataSize());
    info.outVertices = m_CPUSkinBuffer.data();
  }
  return true;
}

void SkinnedMeshRenderer::SkinAll(bool nonClothPass)
{
  std::vector<SkinnedMeshRenderer*>& pass = LastPass();
  // Emptied even when nothing is listed, so no stale pass remains. Both kinds of pass share this
  // vector: UploadClothResults has to run after the cloth pass and before the next SkinAll.
  pass.clear();
  IntrusiveList& list = SkinList();
  const size_t listed = list.size();
  if (listed == 0)
    return;
  // Sized for the whole list; k counts the slots really used. pass[i] and infos[i] belong to the
  // same renderer.
  TempArray<SkinMeshInfo> infos(listed);
  size_t k = 0;
  for (IntrusiveListNode* node = list.First(); node != list.End(); node = node->GetNext())
  {
    SkinnedMeshRenderer* r = node->GetData<SkinnedMeshRenderer>();
    // The frame's pass skips renderers with a cloth and the cloth pass skips those without, so no
    // renderer is taken by both.
    if ((r->m_Cloth == nullptr) != nonClothPass)
      continue;
    // Disabling does not pass through the pending update: check here too.
    GameObject* go = r->GetGameObjectPtr();
    if (!r->GetEnabled() || go == nullptr || !go->IsActive())
      continue;
    // A refused renderer leaves its half-filled info in slot k, which the next one reuses, so the
    // slot is reset first.
    infos[k] = SkinMeshInfo();
    const int options = nonClothPass ? kPrepareNone : (kPrepareToCPUBuffer | kPrepareRootTranslationOnly);
    // Asks for the channels of the renderer's previous skin; what a material needs is known only
    // in Render, which passes it on through SkinForDrawing.
    if (r->PrepareSkin(infos[k], r->m_SkinnedChannels, options))
    {
      pass.push_back(r);
      ++k;
    }
  }
  if (k == 0)
    return;
  GfxDevice& device = GetGfxDevice();
  // Taken before queuing and set on each mesh whose vertices the jobs read; InsertCPUFence below
  // closes the batch it stands for.
  const uint32_t fence = device.GetNextCPUFence();
  device.BeginSkinning(int(k));
  for (size_t i = 0; i < k; ++i)
  {
    pass[i]->m_CachedMesh->SetCPUFence(fence);
    // Cloth jobs get no device buffer: PrepareSkin has pointed their output at main memory.
    device.QueueSkinningJob(infos[i], nonClothPass ? pass[i]->m_DestinationVBO : nullptr);
  }
  // The buffer layout of each cloth renderer, taken before the infos are released.
  TempArray<ClothFeed> feeds(nonClothPass ? 1 : k);
  if (!nonClothPass)
    for (size_t i = 0; i < k; ++i)
      feeds[i] = ClothFeed{infos[i].skinNormals ? infos[i].normalOffset : -1, infos[i].skinTangents ? infos[i].tangentOffset : -1,
                           size_t(infos[i].outStride)};
  // Must come before the cloths are fed, since the loop below reads the buffers the jobs write.
  device.EndSkinning();
  device.InsertCPUFence();
  if (nonClothPass)
    return;
  for (size_t i = 0; i < k; ++i)
  {
    SkinnedMeshRenderer* r = pass[i];
    // A cloth's feeding may re-create it, which never unlinks another renderer.
    if (r == nullptr || r->m_Cloth == nullptr || r->m_CPUSkinBuffer.empty())
      continue;
    // The position is the first channel, so the start of the buffer is also the first position.
    uint8_t* base = r->m_CPUSkinBuffer.data();
    r->m_Cloth->SetSkinnedVertices(base, feeds[i].normalOffset >= 0 ? base + feeds[i].normalOffset : nullptr,
                                   feeds[i].tangentOffset >= 0 ? base + feeds[i].tangentOffset : nullptr, feeds[i].stride);
  }
}

void SkinnedMeshRenderer::UploadClothResults()
{
  for (SkinnedMeshRenderer* r : LastPass())
  {
    // Skips renderers destroyed since the pass and those without a main-memory buffer or a device
    // buffer to fill.
    if (r == nullptr || r->m_CPUSkinBuffer.empty() || r->m_DestinationVBO == nullptr)
      continue;
    VertexUploadData mapped;
    if (!r->m_DestinationVBO->MapVertexStream(mapped))
      continue;
    // The position leads each vertex, so its pointer is the start of the stream and whole
    // interleaved vertices are copied at once.
    if (void* start = mapped.channelData[kShaderChannelVertex])
      std::memcpy(start, r->m_CPUSkinBuffer.data(), r->m_CPUSkinBuffer.size());
    r->m_DestinationVBO->UnmapVertexStream();
  }
}

// A batch of one, for a renderer that cannot wait for the next pass. Begin, End and the fence are
// issued even when PrepareSkin refuses, so the calls stay paired.
bool SkinnedMeshRenderer::SkinForDrawing(uint32_t requestedChannels)
{
  GfxDevice& device = GetGfxDevice();
  const uint32_t fence = device.GetNextCPUFence();
  device.BeginSkinning(1);
  SkinMeshInfo info;
  const bool prepared = PrepareSkin(info, requestedChannels, kPrepareNone);
  if (prepared)
  {
    m_CachedMesh->SetCPUFence(fence);
    device.QueueSkinningJob(info, m_DestinationVBO);
  }
  device.EndSkinning();
  device.InsertCPUFence();
  return prepared;
}

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssignments& channels)
{
  if (m_CachedMesh == nullptr)
    return;
  if (m_CachedMesh->GetSkin().empty())
  {
    ErrorStringWithInstanceID("SkinnedMeshRenderer requires a mesh with skinning information.", GetInstanceID());
    return;
  }
  uint32_t requested = channels.channelMask;
  // A linked cloth needs skinned normals even if the material does not ask for them.
  if (m_Cloth != nullptr)
    requested |= 1u << kShaderChannelNormal;
  // Normally all four are false and the buffer the pass filled is drawn as it is. Each one means
  // the buffer is absent, lost or out of date.
  if (m_SkinAtDraw || m_MeshChanged || m_DestinationVBO == nullptr || m_DestinationVBO->IsVertexBufferLost())
    if (!SkinForDrawing(requested))
      return;
  // Set before the draw so that this renderer's own property values apply to it.
  if (MaterialPropertyBlock* block = GetCustomPropertiesPtr())
    GetGfxDevice().SetGpuProgramParameters(*block);
  // The last argument is what the buffer really holds: skinned channels 1011 in binary with 1000
  // missing leave 0011.
  DrawVBOSubmesh(*m_DestinationVBO, *m_CachedMesh, channels, subsetIndex, m_MissingChannels, m_SkinnedChannels & ~m_MissingChannels);
}

/*
 * Draws a GameObject's mesh, alone or merged with the draws of other renderers. Transform and mesh
 * changes only set flags and mark bounds dirty; the work waits until a draw asks for the mesh,
 * when a copy with non-uniform scale baked in may be made or refilled. RenderMultiple cuts the
 * items of one pass into runs and tries a static or dynamic batch for each, drawing the items
 * singly where that fails. InitializeClass installs these routines as hooks for other code, and
 * CleanupClass takes them out.
 */
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"

#include <bit>
#include <cmath>
#include <typeinfo>
#include "Runtime/Application/EngineLifecycleHooks.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/IndexBufferData.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Text/TextMesh.h"

namespace
{
  constexpr int kMaxBatchIndices = 32000;
  // Bounds vertices times requested channels for each item, not for the whole run: with 4 channels
  // 225 vertices pass (900) and 226 do not (904).
  constexpr int kMaxDynamicBatchVertexChannels = 900;
  constexpr uint32_t kTangentChannelBit = 0x20;
  constexpr int kScaleChangedBit = 8;

  void OnTransformChangedHandler(Object* receiver, int, MessageArgument& argument)
  {
    static_cast<MeshRenderer*>(receiver)->OnTransformChanged(argument.GetInt());
  }
  void OnMeshBoundsHandler(Object* receiver, int, MessageArgument&) { static_cast<MeshRenderer*>(receiver)->OnMeshBoundsModified(); }
  void OnMeshDeleteHandler(Object* receiver, int, MessageArgument&) { static_cast<MeshRenderer*>(receiver)->OnMeshDeleted(); }
  void OnMeshModifiedHandler(Object* receiver, int, MessageArgument&) { static_cast<MeshRenderer*>(receiver)->OnMeshModified(); }

  // The negated test makes a NaN count as different, so such a scale refills the copy instead of
  // reusing it.
  bool SameScale(const Matrix4x4f& a, const Matrix4x4f& b)
  {
    for (int i = 0; i < 16; ++i)
      if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < 1e-5f))
        return false;
    return true;
  }

  MeshRenderer& MeshOf(const DrawBatchItem& item) { return *static_cast<MeshRenderer*>(item.renderer); }

  // Stand-ins of unbuilt renderer classes report the mesh type too: only a real
  // MeshRenderer may join a batch, and only one that some batch could take (queuing
  // the others would only draw them later, one by one).
  bool JoinsBatches(const BaseRenderer& renderer)
  {
    if (typeid(renderer) != typeid(MeshRenderer))
      return false;
    if (static_cast<const MeshRenderer&>(renderer).GetStaticBatchMeshID() != 0)
      return true;
    const BuildSettings* settings = GetBuildSettings();
    return settings != nullptr && settings->GetEnableDynamicBatching();
  }

  GfxPrimitiveType Topology(const SubMesh& sub) { return sub.isTriStrip ? kPrimitiveTriangleStripDeprecated : kPrimitiveTriangles; }

  // Fallback for runs that no batch took. Each item sets its own world matrix, and an item without
  // a mesh or buffer is skipped while the rest are still drawn.
  void DrawOneByOne(const DrawBatchItem* items, int count, const ChannelAssignments& channels)
  {
    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < count; ++i)
    {
      Mesh* mesh = MeshOf(items[i]).GetMeshForRendering();
      if (mesh == nullptr)
        continue;
      uint32_t missing = 0;
      VBO* vbo = mesh->GetSharedVBO(channels.channelMask, missing);
      if (vbo == nullptr)
        continue;
      device.SetWorldMatrixAndType(items[i].matrix, items[i].transformType);
      DrawVBOSubmesh(*vbo, *mesh, channels, items[i].subsetIndex, missing, uint32_t(-1));
    }
  }
}

IMPLEMENT_ENGINE_CLASS(MeshRenderer, &MeshRenderer::InitializeClass, &MeshRenderer::CleanupClass)

namespace
{
  // A TextMesh's text, drawn by the renderer beside it.
  void ShowTextMesh(Component& renderer, Mesh& mesh)
  {
    static_cast<MeshRenderer&>(renderer).SetSharedMesh(PPtr<Mesh>(&mesh));
  }
}

MeshRenderer::MeshRenderer(MemoryLabel label, CreationKind kind)
  : Renderer(kRendererMesh, label, kind), m_CachedMesh(nullptr), m_Scaled(nullptr), m_CheckScale(true), m_MeshChanged(false)
{
  m_MeshNode.SetData(this);
}

MeshRenderer::~MeshRenderer()
{
  DestroyScaledCopy();
  m_MeshNode.RemoveFromList();
}

void MeshRenderer::InitializeClass()
{
  RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedHandler, kTransformChanged.parameterClassID);
  RegisterMessageHandler(kClassID, kDidModifyBounds, &OnMeshBoundsHandler, 0);
  RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnMeshDeleteHandler, 0);
  RegisterMessageHandler(kClassID, kDidModifyMesh, &OnMeshModifiedHandler, 0);
  // Graphics.DrawMesh and terrain patches draw their submesh the way mesh renderers do.
  SetIntermediateMeshDrawFunction(&DrawMeshSubmesh);
  SetTextMeshRendererFunction(&ShowTextMesh);
  // Static because its address is handed over and may be kept after this call returns.
  static const BatchedMeshDrawFunctions batching = {&JoinsBatches, &MeshRenderer::RenderMultiple};
  SetBatchedMeshDrawFunctions(&batching);
  // Statically batched renderers without a root draw through the identity transform.
  EngineLifecycleHooks& lifecycle = GetEngineLifecycleHooks();
  lifecycle.createStaticBatchIdentityTransform = &CreateHiddenIdentityTransform;
  lifecycle.destroyStaticBatchIdentityTransform = &DestroyHiddenIdentityTransform;
}

void MeshRenderer::CleanupClass()
{
  SetIntermediateMeshDrawFunction(nullptr);
  SetTextMeshRendererFunction(nullptr);
  SetBatchedMeshDrawFunctions(nullptr);
  EngineLifecycleHooks& lifecycle = GetEngineLifecycleHooks();
  // Cleared only while they still point to these functions, so hooks installed by others since
  // then survive.
  if (lifecycle.createStaticBatchIdentityTransform == &CreateHiddenIdentityTransform)
    lifecycle.createStaticBatchIdentityTransform = nullptr;
  if (lifecycle.destroyStaticBatchIdentityTransform == &DestroyHiddenIdentityTransform)
    lifecycle.destroyStaticBatchIdentityTransform = nullptr;
}

void MeshRenderer::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // Loading can change m_Mesh without going through SetSharedMesh, so the cached pointer and the
  // user list are brought up to date here.
  UpdateCachedMesh();
}

void MeshRenderer::OnTransformChanged(int mask)
{
  // Only notes that the scale needs testing, as several changes may arrive between two draws;
  // GetMeshForRenderingChecked does the test. A move or rotation alone leaves the scaled copy
  // usable.
  if ((mask & kScaleChangedBit) != 0)
    m_CheckScale = true;
  MarkTransformAndBoundsDirty();
}

void MeshRenderer::OnMeshModified()
{
  // Forces a refill of the scaled copy even when the scale is the same, since its vertices come
  // from the old mesh content.
  m_MeshChanged = true;
  m_CheckScale = true;
  MarkTransformAndBoundsDirty();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
  m_Mesh = mesh;
  UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
  Mesh* mesh = m_Mesh.Get();
  if (mesh == m_CachedMesh)
    return;
  m_CheckScale = true;
  m_MeshChanged = true;
  m_CachedMesh = mesh;
  MarkTransformAndBoundsDirty();
  // The node leaves the old mesh's list before it joins the new one, and with a null mesh it stays
  // out of any list.
  m_MeshNode.RemoveFromList();
  if (mesh != nullptr)
    mesh->AddObjectUser(m_MeshNode);
}

// Zero means not part of a static batch. Renderers with subset indices return the ID of the mesh
// they draw from, and equal IDs are what lets RenderMultiple join them.
int MeshRenderer::GetStaticBatchMeshID() const
{
  return m_CachedMesh != nullptr && !GetSubsetIndices().empty() ? m_CachedMesh->GetInstanceID() : 0;
}

void MeshRenderer::UpdateLocalAABB()
{
  AABB& box = GetTransformInfoForWriting().localAABB;
  if (m_CachedMesh == nullptr)
  {
    box = gEmptyAABB;
    return;
  }
  // Without subset indices the bounds of the whole mesh are taken; otherwise only the submeshes
  // this renderer draws count, since a combined mesh can be much larger than its part.
  if (GetSubsetIndices().empty())
  {
    box = m_CachedMesh->GetBounds();
    return;
  }
  const int materials = GetMaterialCount();
  if (materials == 1)
  {
    const SubMesh* sub = GetClampedSubMesh(*m_CachedMesh, GetSubsetIndex(0));
    box = sub != nullptr ? sub->localAABB : gEmptyAABB;
    return;
  }
  MinMaxBox joined;
  joined.Init();
  // Joins the corners of each submesh box. Along one axis, boxes with centres 0 and 4 and extent 1
  // give a range of -1 to 5, so centre 2 and extent 3. A box that is still not valid afterwards
  // becomes the empty one.
  for (int i = 0; i < materials; ++i)
    if (const SubMesh* sub = GetClampedSubMesh(*m_CachedMesh, GetSubsetIndex(i)))
    {
      joined.ExtendToPoint(sub->localAABB.center - sub->localAABB.extent);
      joined.ExtendToPoint(sub->localAABB.center + sub->localAABB.extent);
    }
  box = joined.IsValid() ? AABB(joined.GetCenter(), joined.GetExtent()) : gEmptyAABB;
}

void MeshRenderer::DestroyScaledCopy()
{
  if (m_Scaled == nullptr)
    return;
  DeleteObject(m_Scaled->mesh);
  delete m_Scaled;
  m_Scaled = nullptr;
}

Mesh* MeshRenderer::GetMeshForRenderingChecked()
{
  if (m_CachedMesh == nullptr)
    return nullptr;
  // The scale test runs only when the flag asks for it, and never for parts of a static batch.
  // Otherwise the earlier decision stands: the copy if there is one, else the mesh itself.
  if (!m_CheckScale || !GetSubsetIndices().empty())
    return m_Scaled != nullptr ? m_Scaled->mesh : m_CachedMesh;
  m_CheckScale = false;
  Transform* t = GetRenderTransform();
  Matrix4x4f tr, scale;
  float uniform = 1.0f;
  const TransformScaleFlags flags = t != nullptr ? t->GetWorldTRAndScale(tr, scale, uniform) : TransformScaleFlags(kNoScaleTransform);
  // Only non-uniform scale is baked into vertices. No scale or a uniform one draws the original,
  // so a copy left from before is freed. A renderer without a transform counts as unscaled.
  if ((flags & kNonUniformScaleTransform) == 0)
  {
    DestroyScaledCopy();
    m_MeshChanged = false;
    return m_CachedMesh;
  }
  // Reuse needs both an unchanged mesh and the same scale, so a scale that changed and came back
  // before the next draw costs no refill.
  if (m_Scaled != nullptr && !m_MeshChanged && SameScale(m_Scaled->scale, scale))
    return m_Scaled->mesh;
  if (m_Scaled == nullptr)
  {
    Mesh* copy = static_cast<Mesh*>(AssignRuntimeInstanceID(Mesh::Produce(kMemBaseObject, kCreateObjectDefault)));
    copy->Reset();
    copy->Awake(kAwakeInstantiateOrCreate);
    copy->SetHideFlags(kHideInHierarchy | kDontUnload | kNotEditable);
    m_Scaled = new ScaledMeshCache{scale, copy};
  }
  m_MeshChanged = false;
  m_Scaled->scale = scale;
  // Starts from the original each time, so scales do not add up: going from (2,1,1) to (3,1,1)
  // stretches x by 3, not by 6.
  m_Scaled->mesh->CopyTransformed(*m_CachedMesh, scale);
  return m_Scaled->mesh;
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssignments& channels)
{
  Mesh* mesh = GetMeshForRendering();
  if (mesh == nullptr)
    return;
  if (MaterialPropertyBlock* block = GetCustomPropertiesPtr())
    GetGfxDevice().SetGpuProgramParameters(*block);
  DrawMeshSubmesh(channels, *mesh, subsetIndex);
}

// ---------------------------------------------------------------- batches

void MeshRenderer::RenderMultiple(const DrawBatchItem* items, int count, const ChannelAssignments& channels)
{
  const uint32_t m = channels.channelMask;
  const int k = std::popcount(m);
  const BuildSettings* settings = GetBuildSettings();
  const bool dynamicOn = settings != nullptr && settings->GetEnableDynamicBatching();
  int first = 0;
  // Each round takes a run starting at first and moves first past it, so the order of the items is
  // kept and the loop ends even if nothing can be drawn.
  while (first < count)
  {
    const DrawBatchItem& head = items[first];
    const int id = MeshOf(head).GetStaticBatchMeshID();
    const int t = head.transformType;
    Mesh* mesh = MeshOf(head).GetMeshForRendering();
    const SubMesh* sub = mesh != nullptr ? GetClampedSubMesh(*mesh, head.subsetIndex) : nullptr;
    int topology = -1, indexTotal = 0, vertexTotal = 0;
    uint32_t missing = uint32_t(-1);
    VBO* vbo = nullptr;
    if (sub != nullptr)
    {
      topology = int(sub->isTriStrip);
      // Counts an allowance with the indices: 1 for the head, 3 for each follower. Three items of
      // 100 indices give 101 + 103 + 103 = 307, the figure tested against the limit and, for
      // dynamic batches, passed to BeginBatch.
      indexTotal = int(sub->indexCount) + 1;
      vertexTotal = int(sub->vertexCount);
      vbo = mesh->GetSharedVBO(m, missing);
    }
    int next = first + 1;
    if (id != 0)
    {
      for (; next < count; ++next)
      {
        const DrawBatchItem& item = items[next];
        Mesh* itemMesh = MeshOf(item).GetMeshForRendering();
        const SubMesh* itemSub = itemMesh != nullptr ? GetClampedSubMesh(*itemMesh, item.subsetIndex) : nullptr;
        if (itemSub == nullptr)
          break;
        uint32_t itemMissing = 0;
        VBO* itemVBO = itemMesh->GetSharedVBO(m, itemMissing);
        if (itemVBO == nullptr || indexTotal + int(itemSub->indexCount) + 3 > kMaxBatchIndices)
          break;
        // A static run is drawn from one buffer with the head's state, so mesh, buffer, topology,
        // transform type and missing channels must all agree with the head.
        if (MeshOf(item).GetStaticBatchMeshID() != id || itemVBO != vbo || int(itemSub->isTriStrip) != topology ||
            item.transformType != t || itemMissing != missing)
          break;
        indexTotal += int(itemSub->indexCount) + 3;
      }
      if (vbo == nullptr || !RenderStaticBatch(*mesh, *vbo, items + first, next - first, channels, missing))
        DrawOneByOne(items + first, next - first, channels);
      first = next;
      continue;
    }
    if (vbo != nullptr && missing == 0 && dynamicOn && vertexTotal * k <= kMaxDynamicBatchVertexChannels && indexTotal <= kMaxBatchIndices)
    {
      const uint32_t channelMask = mesh->GetChannelMask();
      // The head's mesh has its buffer and nothing missing; a following instance of the
      // same mesh has the same.
      Mesh* checked = mesh;
      // Whether every item draws the head's submesh of the head's mesh.
      bool sameSubMesh = true;
      // Instances of the head's submesh first, with the checks that can differ for them;
      // the loop below takes over at the first other item (and checks it in full).
      const int step = int(sub->indexCount) + 3;
      // With a submesh of 36 indices the head counts 37 and each follower 39, so a run ends at 820
      // instances (31978 indices).
      for (; next < count; ++next)
      {
        const DrawBatchItem& item = items[next];
        if (MeshOf(item).GetMeshForRendering() != mesh || item.subsetIndex != head.subsetIndex || item.transformType != t ||
            indexTotal + step > kMaxBatchIndices || MeshOf(item).GetStaticBatchMeshID() != 0)
          break;
        vertexTotal += int(sub->vertexCount);
        indexTotal += step;
      }
      for (; next < count; ++next)
      {
        const DrawBatchItem& item = items[next];
        Mesh* itemMesh = MeshOf(item).GetMeshForRendering();
        if (itemMesh == nullptr || itemMesh->GetChannelMask() != channelMask)
          break;
        const SubMesh* itemSub = GetClampedSubMesh(*itemMesh, item.subsetIndex);
        uint32_t itemMissing = 0;
        // A mesh just checked is not asked for its buffer again; itemMissing then stays 0, which
        // equals missing in this branch.
        if (itemSub == nullptr || (itemMesh != checked && itemMesh->GetSharedVBO(m, itemMissing) == nullptr))
          break;
        checked = itemMesh;
        const int vertices = int(itemSub->vertexCount);
        const int indices = indexTotal + int(itemSub->indexCount) + 3;
        if (MeshOf(item).GetStaticBatchMeshID() != 0 || vertices * k > kMaxDynamicBatchVertexChannels || indices > kMaxBatchIndices ||
            item.transformType != t || int(itemSub->isTriStrip) != topology || itemMissing != missing)
          break;
        vertexTotal += vertices;
        indexTotal = indices;
        // Compares submesh pointers because clamping can make different indices equal: in a mesh
        // with 2 submeshes, 1 and 5 both give the last.
        sameSubMesh = sameSubMesh && itemMesh == mesh && itemSub == sub;
      }
      if (!RenderDynamicBatch(items + first, next - first, vertexTotal, indexTotal, channelMask, channels, topology != 0,
                              sameSubMesh ? mesh : nullptr, sub))
        DrawOneByOne(items + first, next - first, channels);
      first = next;
      continue;
    }
    DrawOneByOne(items + first, 1, channels);
    first = next;
  }
}

bool MeshRenderer::RenderStaticBatch(Mesh& mesh, VBO& vbo, const DrawBatchItem* items, int count, const ChannelAssignments& channels,
                                     uint32_t missing)
{
  // Each false is returned before BeginStaticBatching, so the caller can draw the items singly
  // without drawing any twice.
  if (count <= 1)
    return false;
  IndexUploadData upload;
  mesh.GetIndexUploadData(upload);
  if (upload.indices == nullptr)
    return false;
  const SubMesh* head = GetClampedSubMesh(mesh, items[0].subsetIndex);
  if (head == nullptr)
    return false;
  IndexBufferData indices;
  indices.indices = upload.indices;
  indices.count = uint32_t(upload.indexCount);
  GfxDevice& device = GetGfxDevice();
  device.BeginStaticBatching(channels, head->isTriStrip != 0);
  uint32_t triangles = 0;
  for (int i = 0; i < count; ++i)
  {
    // Needs no null test: the head lookup showed that the mesh has submeshes, and then clamping
    // finds one for any index.
    const SubMesh* sub = GetClampedSubMesh(mesh, items[i].subsetIndex);
    device.StaticBatchMesh(int(sub->firstVertex), int(sub->vertexCount), indices, int(sub->firstByte), int(sub->indexCount));
    triangles += sub->triangleCount;
  }
  // The head's matrix and transform type serve the whole batch; the items add only their vertex
  // and index ranges.
  device.EndStaticBatching(vbo, items[0].matrix, items[0].transformType, triangles, missing, mesh.GetChannelsInVBO());
  mesh.SetCPUFence(device.InsertCPUFence());
  return true;
}

bool MeshRenderer::RenderDynamicBatch(const DrawBatchItem* items, int count, int vertexTotal, int indexTotal, uint32_t channelMask,
                                      const ChannelAssignments& channels, bool strips, Mesh* sharedMesh, const SubMesh* sharedSub)
{
  if (count <= 1)
    return false;
  if (gGraphicsCaps.noTangentBatching && (channels.channelMask & kTangentChannelBit) != 0)
    return false;
  GfxDevice& device = GetGfxDevice();
  // Asked for before the batch because prepare stamps each mesh with it while the batch is being
  // built; the fence itself is inserted after EndBatch.
  const uint32_t fence = device.GetNextCPUFence();
  // Without the device's buffers nothing is appended: the caller draws the items singly.
  if (!device.BeginBatch(channels, channelMask, vertexTotal, indexTotal, strips))
    return false;
  uint32_t triangles = 0;
  int transformType = 0;
  // Instances of one mesh often follow each other: its upload records are made once for
  // the run (the first one prepared its channels; nothing changes the mesh meanwhile).
  Mesh* previous = nullptr;
  VertexUploadData vertices;
  IndexBufferData indices;
  // Fills the shared records for one mesh. The missing channels are ignored here since
  // RenderMultiple let in only meshes that lack none.
  auto prepare = [&](Mesh& mesh) {
    uint32_t missing = 0;
    mesh.GetVertexUploadData(vertices, channelMask, missing);
    IndexUploadData upload;
    mesh.GetIndexUploadData(upload);
    indices = IndexBufferData();
    indices.indices = upload.indices;
    indices.count = uint32_t(upload.indexCount);
    mesh.SetCPUFence(fence);
  };
  if (sharedMesh != nullptr)
  {
    // One submesh for the whole run (the run check saw each item's): the renderers are
    // not visited again.
    prepare(*sharedMesh);
    const int firstVertex = int(sharedSub->firstVertex), vertexCount = int(sharedSub->vertexCount);
    const int firstByte = int(sharedSub->firstByte), indexCount = int(sharedSub->indexCount);
    for (int i = 0; i < count; ++i)
      device.AppendMeshToBatch(items[i].matrix, vertices, firstVertex, vertexCount, indices, firstByte, indexCount);
    // Five instances of 12 triangles report 60. The last item's transform type stands for all, as
    // the run check required equal ones.
    triangles = sharedSub->triangleCount * uint32_t(count);
    transformType = items[count - 1].transformType;
  }
  else
    for (int i = 0; i < count; ++i)
    {
      Mesh* mesh = MeshOf(items[i]).GetMeshForRendering();
      const SubMesh* sub = mesh != nullptr ? GetClampedSubMesh(*mesh, items[i].subsetIndex) : nullptr;
      if (sub == nullptr)
        continue;
      // Only neighbours share records: meshes in the order A, A, B, A are prepared three times.
      if (mesh != previous)
      {
        prepare(*mesh);
        previous = mesh;
      }
      device.AppendMeshToBatch(items[i].matrix, vertices, int(sub->firstVertex), int(sub->vertexCount), indices, int(sub->firstByte),
                               int(sub->indexCount));
      triangles += sub->triangleCount;
      transformType = items[i].transformType;
    }
  // The vertices arrive scaled: the device must renormalise normals.
  if ((transformType & kUniformScaleTransform) != 0)
    transformType = (transformType & ~kUniformScaleTransform) | kNonUniformScaleTransform;
  device.EndBatch(transformType, triangles);
  device.InsertCPUFence();
  return true;
}

// ---------------------------------------------------------------- draw routines

const SubMesh* GetClampedSubMesh(const Mesh& mesh, int index)
{
  const uint32_t count = mesh.GetSubMeshCount();
  if (count == 0)
    return nullptr;
  // The cast sends negative indices to the end too: with 3 submeshes both 5 and -1 give submesh 2.
  const uint32_t clamped = std::min(uint32_t(index), count - 1);
  return &mesh.GetSubMesh(clamped);
}

void DrawVBOSubmesh(VBO& vbo, const Mesh& mesh, const ChannelAssignments& channels, int subsetIndex, uint32_t missing,
                    uint32_t available)
{
  const SubMesh* sub = GetClampedSubMesh(mesh, subsetIndex);
  if (sub == nullptr)
    return;
  // All bits set in available means that the caller names no channels of its own, so the mesh's
  // are used.
  const uint32_t inVBO = available == uint32_t(-1) ? mesh.GetChannelsInVBO() : available;
  vbo.DrawVBO(channels, sub->firstByte, sub->indexCount, Topology(*sub), sub->firstVertex, sub->vertexCount, sub->triangleCount, missing,
              inVBO);
}

// Sets no world matrix: the caller must have done so before.
void DrawMeshSubmesh(const ChannelAssignments& channels, Mesh& mesh, int subsetIndex)
{
  uint32_t missing = 0;
  VBO* vbo = mesh.GetSharedVBO(channels.channelMask, missing);
  if (vbo == nullptr)
    return;
  DrawVBOSubmesh(*vbo, mesh, channels, subsetIndex, missing, uint32_t(-1));
}

void DrawMeshNowMatrix(const ChannelAssignments& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex, int transformType)
{
  GfxDevice& device = GetGfxDevice();
  const Matrix4x4f savedView = device.GetViewMatrix();
  const Matrix4x4f savedWorld = device.GetWorldMatrix();
  // Without a render manager or a current camera the device's present view stays in use.
  if (RenderManager* manager = GetRenderManagerPtr())
    if (Camera* camera = manager->GetCurrentCamera())
      device.SetViewMatrix(camera->GetWorldToCameraMatrix());
  device.SetWorldMatrixAndType(matrix, transformType);
  uint32_t missing = 0;
  if (VBO* vbo = mesh.GetSharedVBO(channels.channelMask, missing))
  {
    // Tested here because GetClampedSubMesh would turn -1 into the last submesh, while in this
    // function it stands for all of them.
    if (subsetIndex == -1)
    {
      for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
        DrawVBOSubmesh(*vbo, mesh, channels, int(i), missing, uint32_t(-1));
    }
    else
      DrawVBOSubmesh(*vbo, mesh, channels, subsetIndex, missing, uint32_t(-1));
  }
  // Setting the view resets the world matrix: view first.
  device.SetViewMatrix(savedView);
  device.SetWorldMatrix(savedWorld);
}

/*
 * Builds draw records that carry a mesh, a material ID and a fixed matrix without a GameObject,
 * and keeps them in a camera's or the scene's list until that list is cut. A constructor runs
 * Initialize, which fills the transform info, the bounds and the scene node once.
 * AddIntermediateRenderer then takes ownership, Render draws through the installed function, and
 * IntermediateRenderers::Clear deletes the records. Their memory comes from one shared pool, which
 * must exist while records are being freed.
 */
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
  MemoryPool* g_Pool = nullptr;
  constinit ServiceSlot<IntermediateMeshDrawFunction> g_DrawMesh;
  constexpr int kUniformScaleTransformType = 2;
  constexpr int kNonUniformScaleTransformType = 4;
}

void SetIntermediateMeshDrawFunction(IntermediateMeshDrawFunction* function)
{
  g_DrawMesh.Install(function);
}

void CreateIntermediateRendererPool()
{
  // The null test lets start-up and operator new both call this, so whichever comes first makes
  // the pool.
  if (g_Pool == nullptr)
    g_Pool = new MemoryPool(false, "IntermediateRenderer", int(sizeof(IntermediateRenderer)), 65536, kMemRenderer);
}

void DestroyIntermediateRendererPool()
{
  delete g_Pool;
  g_Pool = nullptr;
}

namespace
{
  // Made at start-up and released at exit; an item asked for after that makes it again.
  bool InitializeIntermediateRendererPool()
  {
    CreateIntermediateRendererPool();
    return true;
  }
  REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(IntermediateRendererPool, kRuntimeInitializeIntermediateRendererPool, InitializeIntermediateRendererPool,
                                          DestroyIntermediateRendererPool);
}

void* IntermediateRenderer::operator new(size_t size)
{
  CreateIntermediateRendererPool();
  return g_Pool->AllocateItem(int(size));
}

void IntermediateRenderer::operator delete(void* p)
{
  // Once the pool is destroyed there is nothing to hand the item back to, so the call does
  // nothing.
  if (p != nullptr && g_Pool != nullptr)
    g_Pool->FreeItem(p);
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, int materialInstanceID, int layer, bool castShadows,
                                           bool receiveShadows, int submeshIndex)
  : BaseRenderer(kRendererIntermediate), m_Material(0), m_Layer(0), m_SubmeshIndex(0)
{
  // Without a mesh the record still gets a node, with the empty box as its bounds.
  AABB bounds = mesh != nullptr ? mesh->GetBounds() : gEmptyAABB;
  Initialize(matrix, mesh, bounds, materialInstanceID, layer, castShadows, receiveShadows, submeshIndex);
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, int materialInstanceID,
                                           int layer, bool castShadows, bool receiveShadows, int submeshIndex)
  : BaseRenderer(kRendererIntermediate), m_Material(0), m_Layer(0), m_SubmeshIndex(0)
{
  Initialize(matrix, mesh, localBounds, materialInstanceID, layer, castShadows, receiveShadows, submeshIndex);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& bounds, int materialInstanceID, int layer,
                                      bool castShadows, bool receiveShadows, int submeshIndex)
{
  m_Material = materialInstanceID;
  // GetLayerMask shifts 1 by this value, so it has to stay within 0 to 31; layer 40 or -1 becomes
  // 0.
  m_Layer = layer >= 0 && layer < 32 ? layer : 0;
  m_CastShadows = castShadows;
  m_ReceiveShadows = receiveShadows;
  if (mesh != nullptr)
  {
    // The link holds the mesh pointer and joins the mesh's own list of users, which is how GetMesh
    // can answer null after the mesh is gone.
    m_MeshLink.SetData(mesh);
    mesh->AddIntermediateUser(m_MeshLink);
    // An index the mesh does not have falls back to 0: with 3 submeshes, 2 is kept and 3 becomes
    // 0.
    m_SubmeshIndex = submeshIndex >= 0 && uint32_t(submeshIndex) < mesh->GetSubMeshCount() ? submeshIndex : 0;
  }
  else
    m_SubmeshIndex = submeshIndex;

  TransformInfo& info = m_TransformInfo;
  info.worldMatrix = matrix;
  float uniformScale = 1.0f;
  int kind = matrix.ClassifyScale(0.00001f, uniformScale);
  info.transformType = kind == 3 ? kUniformScaleTransformType : kind == 5 ? kNonUniformScaleTransformType : 1;
  // A uniform scale of 2 stores 0.5 here.
  info.invScale = 1.0f / uniformScale;
  info.localAABB = bounds;
  bounds.TransformByMatrix(matrix, info.worldAABB);

  m_Node.layer = m_Layer;
  // The node points back at this object by raw pointer, so the record must outlive any use of its
  // node.
  m_Node.renderer = this;
  m_Node.isIntermediate = 1;
  BecameVisible();
  // Matrix and boxes are already final, so nothing is left for a later refresh to compute.
  m_TransformDirty = false;
  m_BoundsDirty = false;
}

IntermediateRenderer::~IntermediateRenderer()
{
  // The pointer refers to the member m_Properties, not to a heap block, so it is dropped here and
  // must never be deleted.
  m_CustomProperties = nullptr;
  m_Properties.Clear();
  // Leaves the mesh's user list, which would otherwise keep a link inside freed memory.
  m_MeshLink.RemoveFromList();
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
  m_Properties.CopyFrom(block);
  m_CustomProperties = &m_Properties;
}

void IntermediateRenderer::Render(int, const ChannelAssignments& channels)
{
  Mesh* mesh = GetMesh();
  if (mesh == nullptr || !HasGfxDevice())
    return;
  // The properties have to reach the device before the draw call that uses them.
  if (m_CustomProperties != nullptr)
    GetGfxDevice().SetGpuProgramParameters(*m_CustomProperties);
  if (IntermediateMeshDrawFunction* draw = g_DrawMesh.Get())
    draw(channels, *mesh, m_SubmeshIndex);
}

int AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera)
{
  IntermediateRendererList* list = nullptr;
  if (camera != nullptr)
    list = &camera->GetIntermediateRenderers();
  else if (Scene* scene = GetScenePtr())
    list = &scene->GetIntermediateRenderers();
  if (list == nullptr)
  {
    // Ownership passes to this function even on failure: with no list to hold it the renderer is
    // freed, and the caller must not touch it after a -1.
    delete renderer;
    return -1;
  }
  list->push_back(renderer);
  return int(list->size()) - 1;
}

namespace IntermediateRenderers
{
  // A firstIndex past the end frees nothing and lengthens the list with nulls up to that index.
  void Clear(IntermediateRendererList& list, size_t firstIndex)
  {
    // Entries past an earlier shorter cut are null padding: nothing to free there.
    for (size_t i = firstIndex; i < list.size(); ++i)
      delete list[i];
    list.resize_initialized(firstIndex, nullptr);
  }
}

/*
 * Draws the Cloth component found on the same game object, using a vertex buffer that this
 * renderer creates and deletes. New simulation results pass through UpdateMeshData, which also
 * refreshes the bounds, and then through UpdateVBO, which hands the cloth's arrays to the buffer.
 * Render runs these steps only when the buffer no longer matches what is being drawn. The bounds
 * are kept in world space, and visibility changes can pause and resume the simulation.
 */
#include "Runtime/Filters/MeshRenderers/ClothRenderer.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(ClothRenderer, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)

ClothRenderer::ClothRenderer(MemoryLabel label, CreationKind kind)
  : Renderer(kRendererCloth, label, kind), m_VBO(nullptr), m_UploadedChannels(0), m_MissingChannels(0),
    m_Bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_PauseWhenNotVisible(true), m_PausedByVisibility(false), m_BoundsPending(true),
    m_UploadCount(0)
{
}

// The buffer belongs to the device, so it is deleted only while a device still exists.
ClothRenderer::~ClothRenderer()
{
  if (m_VBO != nullptr && HasGfxDevice())
    GetGfxDevice().DeleteVBO(m_VBO);
}

void ClothRenderer::Reset()
{
  Super::Reset();
  m_PauseWhenNotVisible = true;
}

void ClothRenderer::Awake(AwakeReason reason)
{
  Renderer::Awake(reason);
  // Without a device (batch tools, tests) the buffer waits for the first draw.
  if (m_VBO == nullptr && HasGfxDevice())
  {
    m_VBO = GetGfxDevice().CreateVBO();
    if (m_VBO != nullptr)
      m_VBO->SetVertexStreamMode(1);
  }
  // Forgetting the uploaded channels makes the next draw that requests any channel fill the buffer
  // again, even if the buffer itself was kept.
  m_UploadedChannels = 0;
  m_MissingChannels = 0;
}

// Looked up on each call and not cached, so the component may come and go. Null means there is no
// game object or no Cloth on it, and callers have to test for that.
Cloth* ClothRenderer::FindCloth() const
{
  GameObject* go = GetGameObjectPtr();
  return go != nullptr ? static_cast<Cloth*>(go->FindComponentByClass(ClassID::Cloth)) : nullptr;
}

// The bounds come last, so that they are measured on the positions left by the two cloth calls.
void ClothRenderer::UpdateMeshData()
{
  Cloth* cloth = FindCloth();
  if (cloth == nullptr)
    return;
  cloth->UpdateMeshData();
  cloth->TakeResult();
  UpdateBounds();
}

void ClothRenderer::UpdateBounds()
{
  Cloth* cloth = FindCloth();
  if (cloth == nullptr)
    return;
  const dynamic_array<Vector3f>& positions = cloth->GetRenderVertexSource();
  const size_t count = std::min<size_t>(cloth->GetVertexCount(), positions.size());
  if (count == 0)
    m_Bounds = gEmptyAABB;
  else
  {
    // Starts as a point on the first vertex. Starting at the origin would pull it into the box:
    // vertices at x 2 and 5 must give 2 to 5, not 0 to 5.
    m_Bounds = AABB(positions[0], Vector3f(0, 0, 0));
    for (size_t i = 0; i < count; ++i)
      m_Bounds.ExtendToPoint(positions[i]);
  }
  MarkBoundsDirty();
  m_BoundsPending = false;
}

// Returns the requested channels the cloth has no matching data for, which Render passes on to the
// draw call. The upload structures hold pointers into the cloth's own arrays, not copies.
uint32_t ClothRenderer::UpdateVBO(uint32_t channels)
{
  Cloth* cloth = FindCloth();
  if (cloth == nullptr || m_VBO == nullptr)
    return 0;
  const dynamic_array<Vector3f>& positions = cloth->GetRenderVertexSource();
  const size_t size = positions.size();
  uint32_t missing = 0;
  VertexUploadData vertices;
  for (int c = 0; c < kShaderChannelCount; ++c)
    vertices.channelFormats[c].format = c == kShaderChannelColor ? 7 : 0;
  vertices.vertexCount = int32_t(std::min<size_t>(cloth->GetRenderVertexCount(), size));
  if ((channels & kVertexChannelMaskVertex) != 0)
    vertices.channelData[kShaderChannelVertex] = const_cast<Vector3f*>(positions.data());
  if ((channels & kVertexChannelMaskNormal) != 0)
    vertices.channelData[kShaderChannelNormal] = const_cast<Vector3f*>(cloth->GetRenderNormalSource().data());
  // An optional array counts only if it has one entry per position. With 100 positions and 80
  // texture coordinates, the channel is reported as missing and no pointer to the short array is
  // set.
  auto optional = [&](uint32_t bit, int channel, const void* data, size_t arraySize) {
    if ((channels & bit) == 0)
      return;
    if (arraySize == size && data != nullptr)
      vertices.channelData[channel] = const_cast<void*>(data);
    else
      missing |= bit;
  };
  optional(kVertexChannelMaskTexCoord0, kShaderChannelTexCoord0, cloth->GetUV(0).data(), cloth->GetUV(0).size());
  optional(kVertexChannelMaskTexCoord1, kShaderChannelTexCoord1, cloth->GetUV(1).data(), cloth->GetUV(1).size());
  optional(kVertexChannelMaskTangent, kShaderChannelTangent, cloth->GetTangents().data(), cloth->GetTangents().size());
  if ((channels & kVertexChannelMaskColor) != 0)
  {
    // A cloth without colours draws white.
    dynamic_array<ColorRGBA32>& colors = cloth->GetColors();
    // GetColors returns a reference, so this resizes the cloth's own array, and the pointer taken
    // below outlives this function.
    if (colors.size() != size)
      colors.resize_initialized(size, ColorRGBA32(255, 255, 255, 255));
    vertices.channelData[kShaderChannelColor] = colors.data();
  }
  IndexUploadData indices;
  indices.indices = cloth->GetRenderIndexSource().data();
  indices.indexCount = int32_t(cloth->GetRenderIndexCount());
  indices.bytesPerIndex = 2;
  // Replaces the old mask and includes the missing channels. Otherwise a channel the cloth lacks
  // would look new to Render and cause an upload on every draw.
  m_UploadedChannels = channels;
  m_VBO->UpdateVertexData(vertices);
  m_VBO->UpdateIndexData(indices);
  ++m_UploadCount;
  return missing;
}

// Creates the buffer here if Awake ran without a device. Nothing is drawn while the cloth has
// neither vertices nor a waiting result.
void ClothRenderer::Render(int, const ChannelAssignments& channels)
{
  Cloth* cloth = FindCloth();
  if (m_VBO == nullptr && HasGfxDevice())
  {
    m_VBO = GetGfxDevice().CreateVBO();
    if (m_VBO != nullptr)
      m_VBO->SetVertexStreamMode(1);
  }
  if (cloth == nullptr || m_VBO == nullptr || (cloth->GetVertexCount() == 0 && cloth->GetResultVertexCount() == 0))
    return;
  const uint32_t requested = channels.channelMask;
  // An upload is due when a channel is requested that the last one did not cover, a result is
  // waiting, or the buffer was lost. For example, requested 101 against uploaded 011 in binary
  // leaves 100, so it uploads.
  const bool needed = (requested & ~m_UploadedChannels) != 0 || cloth->GetResultVertexCount() != 0 || m_VBO->IsVertexBufferLost();
  if (needed)
  {
    // Takes the result before UpdateVBO, so the upload sees the new positions.
    if (cloth->GetResultVertexCount() != 0)
      UpdateMeshData();
    m_MissingChannels = UpdateVBO(requested);
  }
  if (MaterialPropertyBlock* block = GetCustomPropertiesPtr())
    GetGfxDevice().SetGpuProgramParameters(*block);
  const uint32_t indexCount = cloth->GetIndexCount();
  // Three indices make a triangle, so 36 indices draw 12.
  m_VBO->DrawVBO(channels, 0, indexCount, kPrimitiveTriangles, 0, cloth->GetRenderVertexCount(), indexCount / 3, m_MissingChannels,
                 m_UploadedChannels);
}

void ClothRenderer::UpdateTransformInfo()
{
  // The cloth is simulated in world space.
  TransformInfo& info = GetTransformInfoForWriting();
  info.worldMatrix.ResetToIdentity();
  info.transformType = 1;
  info.invScale = 1;
  // True until bounds have been computed once. Without a Cloth it stays true, so each later call
  // tries again.
  if (m_BoundsPending)
    UpdateMeshData();
  info.worldAABB = m_Bounds;
  Matrix4x4f worldToLocal;
  if (Transform* t = GetRenderTransform())
    t->GetWorldToLocalMatrixNoScale(worldToLocal);
  else
    worldToLocal.ResetToIdentity();
  // The vertices are already in world space, so the local box is derived from the world box, the
  // reverse of the usual direction. Without a transform the two are equal.
  m_Bounds.TransformByMatrix(worldToLocal, info.localAABB);
}

void ClothRenderer::BecameVisible()
{
  Renderer::BecameVisible();
  // Resumes only a pause made by BecameInvisible, so a cloth paused for another reason stays
  // paused. The setting is not consulted, so turning it off while hidden does not leave the cloth
  // stopped.
  if (m_PausedByVisibility)
  {
    m_PausedByVisibility = false;
    if (Cloth* cloth = FindCloth())
      cloth->PauseSimulation(false);
  }
}

void ClothRenderer::BecameInvisible()
{
  Renderer::BecameInvisible();
  if (m_PauseWhenNotVisible && !m_PausedByVisibility)
  {
    Cloth* cloth = FindCloth();
    if (cloth == nullptr)
      return;
    // Set only once a Cloth is found; otherwise BecameVisible could resume one that this renderer
    // never paused.
    m_PausedByVisibility = true;
    cloth->PauseSimulation(true);
  }
}

/*
 * Keeps a list of points and draws it as a camera-facing strip. The setters change the stored
 * points and parameters, request an update where needed and mark the bounds stale; UpdateLocalAABB
 * then rebuilds the box in local space. Render copies the points, in world space, into a
 * StripScratch and passes them to DrawCameraFacingStrip. That function takes a chunk of the
 * dynamic buffer, has BuildLineStrip fill it, and draws it with an identity view matrix. At least
 * two points are needed, and visibility follows that rule.
 */
#include "Runtime/Particles/Lines/LineRenderer.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr LogSite kSetPositionSite = {"Runtime/Filters/Misc/LineRenderer", 54};

// The stored widths and colours of the strip record ("LineParameters").
struct StoredLineParameters
{
  // A reference, so reading stored data writes straight into the renderer's own parameters, while
  // the fields filled in at draw time stay out of the record.
  LineParameters& p;
  static const char* GetTypeString() { return "LineParameters"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(p.startWidth, "startWidth", TransferMetaFlags(0x800));
    transfer.Transfer(p.endWidth, "endWidth", TransferMetaFlags(0x800));
    transfer.Transfer(p.color1, "m_StartColor", TransferMetaFlags(0x800));
    transfer.Transfer(p.color2, "m_EndColor", TransferMetaFlags(0x800));
  }
};
}

IMPLEMENT_ENGINE_CLASS(LineRenderer, &LineRenderer::InitializeClass, nullptr)

StripScratch::StripScratch(int count) : m_Heap(nullptr)
{
  // A negative count is taken as 0, as it would turn into a huge size_t. With 12-byte points, 166
  // need 1999 bytes and fit on the stack, while 167 need 2011 and go to the heap.
  const size_t bytes = size_t(std::max(count, 0)) * sizeof(Vector3f) + 7;
  if (bytes < sizeof(m_Stack))
    m_Points = reinterpret_cast<Vector3f*>(m_Stack);
  else
  {
    m_Heap = AllocateWithLabel(bytes, 8, kMemRendererTemp, kAllocateOptionNone, __FILE__, __LINE__);
    m_Points = static_cast<Vector3f*>(m_Heap);
  }
}

StripScratch::~StripScratch()
{
  if (m_Heap != nullptr)
    FreeWithLabel(m_Heap, kMemRendererTemp);
}

bool DrawCameraFacingStrip(LineParameters& params, const Vector3f* points, int count, MinMaxBox& box, const ChannelAssignments& channels,
                           const MaterialPropertyBlock* properties)
{
  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  // Asked for first, so a failure returns before params, box or device matrices have been touched.
  if (!vbo.GetChunk(kStripVertexChannels, uint32_t(2 * count), 0, kDrawTriangleStrip, &vertices, &indices))
    return false;
  RenderManager* manager = GetRenderManagerPtr();
  Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
  // Without a current camera the device's view matrix stands in, so it must be read before the
  // identity is set below.
  params.cameraTransform = camera != nullptr ? camera->GetWorldToCameraMatrix() : device.GetViewMatrix();
  params.outVertices = static_cast<StripVertex*>(vertices);
  params.outAABB = &box;
  // Probes the device's colour layout: a colour with red 1 is converted, and if the 1 is no longer
  // in r, red and blue must be exchanged.
  params.bgraColors = ToDeviceVertexColor(ColorRGBA32(1, 0, 0, 0)).r != 1;
  BuildLineStrip(params, points, count);
  // Both pointers hold for this draw alone. The parameters outlive it as a member of the renderer,
  // so they are cleared before the chunk is released.
  params.outVertices = nullptr;
  params.outAABB = nullptr;
  vbo.ReleaseChunk(uint32_t(2 * count), 0);
  // The vertices are already in camera space, so the view must be identity for the draw or it
  // would be applied twice. Both matrices are saved here and put back afterwards for later draws.
  const Matrix4x4f view = device.GetViewMatrix(), world = device.GetWorldMatrix();
  device.SetViewMatrix(Matrix4x4f::Identity());
  if (properties != nullptr)
    device.SetGpuProgramParameters(*properties);
  // A strip has two triangles fewer than vertices: 3 points make 6 vertices and 4 triangles.
  vbo.DrawChunk(channels, uint32_t(2 * count - 2));
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
  return true;
}

LineRenderer::LineRenderer(MemoryLabel label, CreationKind kind) : Renderer(kRendererLine, label, kind), m_UseWorldSpace(true), m_Positions(kMemRenderer)
{
  // There are no points yet, so nothing can be drawn; Reset or Awake turns visibility on.
  SetVisible(false);
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::InitializeClass() { RegisterFieldRename("LineRenderer", "m_WorldSpace", "m_UseWorldSpace"); }

void LineRenderer::Reset()
{
  Super::Reset();
  m_UseWorldSpace = true;
  m_Positions.clear();
  // The default is a line of length 1 along z, two points being the least that can be drawn.
  m_Positions.push_back(Vector3f(0, 0, 0));
  m_Positions.push_back(Vector3f(0, 0, 1));
  m_Parameters.color1 = m_Parameters.color2 = ColorRGBA32(255, 255, 255, 255);
  SetVisible(true);
}

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_Positions, "m_Positions", TransferMetaFlags(0x800));
    StoredLineParameters stored{m_Parameters};
    transfer.Transfer(stored, "m_Parameters", TransferMetaFlags(0x800));
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

void LineRenderer::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // Loading can replace the points, so visibility is worked out again from their number.
  SetVisible(m_Positions.size() > 1);
  if ((int(reason) & 1) == 0)
    MarkBoundsDirty();
}

void LineRenderer::UpdateSceneRegistration()
{
  Renderer::UpdateSceneRegistration();
  // A box still stale when the node was (re)made gets its refresh queued on it; a fresh
  // one is left alone.
  if (m_BoundsDirty)
    MarkBoundsDirty();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
  SetPendingUpdate(true);
  // A bad index logs an error and leaves the points as they were, without growing the list.
  if (index >= 0 && index < int(m_Positions.size()))
    m_Positions[size_t(index)] = position;
  else
    ENGINE_LOG_AT(kSetPositionSite, "LineRenderer.SetPosition index out of bounds!", kLogModeError, GetInstanceID());
  MarkBoundsDirty();
}

void LineRenderer::SetVertexCount(int count)
{
  SetPendingUpdate(true);
  count = std::max(count, 0);
  // Existing points up to the new count are kept, and added ones start at the origin until
  // SetPosition moves them.
  m_Positions.resize_initialized(size_t(count), Vector3f(0, 0, 0));
  SetVisible(count > 1);
  MarkBoundsDirty();
}

void LineRenderer::SetWidth(float start, float end)
{
  m_Parameters.startWidth = start;
  m_Parameters.endWidth = end;
  MarkBoundsDirty();
}

void LineRenderer::SetColors(const ColorRGBAf& start, const ColorRGBAf& end)
{
  // Stored as 8-bit channels. The bounds are left alone, as colour does not change the shape.
  ColorRGBA32::FromColorRGBAf(m_Parameters.color1, start);
  ColorRGBA32::FromColorRGBAf(m_Parameters.color2, end);
}

void LineRenderer::SetUseWorldSpace(bool v)
{
  m_UseWorldSpace = v;
  SetPendingUpdate(true);
  MarkBoundsDirty();
}

void LineRenderer::GetWorldPoints(Vector3f* out) const
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  // The caller must give room for GetVertexCount() points. Without a Transform, local points are
  // passed through unchanged.
  for (size_t i = 0; i < m_Positions.size(); ++i)
    out[i] = m_UseWorldSpace || t == nullptr ? m_Positions[i] : t->TransformPoint(m_Positions[i]);
}

void LineRenderer::UpdateLocalAABB()
{
  MinMaxBox box;
  for (const Vector3f& p : m_Positions)
    box.ExtendToPoint(p);
  // With no points the box is not valid, so an empty one at the origin is used instead.
  AABB bounds = box.IsValid() ? AABB(box) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  AABB& local = GetTransformInfoForWriting().localAABB;
  Transform* t = GetRenderTransform();
  // The renderer's box is kept in local space, so a box of world points has to go through the
  // inverse transform, while local points already fit.
  if (m_UseWorldSpace && t != nullptr)
  {
    Matrix4x4f toLocal;
    t->GetWorldToLocalMatrix(toLocal);
    bounds.TransformByMatrix(toLocal, local);
  }
  else
    local = bounds;
}

void LineRenderer::Render(int, const ChannelAssignments& channels)
{
  const int n = int(m_Positions.size());
  // BuildLineStrip reads the second point and divides by count - 1, so fewer than two must stop
  // here.
  if (n < 2)
    return;
  StripScratch scratch(n);
  GetWorldPoints(scratch.Get());
  // The strip builder needs a box to grow, but this one is dropped after the draw; the stored
  // bounds come from UpdateLocalAABB.
  MinMaxBox box;
  DrawCameraFacingStrip(m_Parameters, scratch.Get(), n, box, channels, GetCustomPropertiesPtr());
}

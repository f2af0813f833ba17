/*
 * Runs a camera's culling pass and keeps its results valid while scripts run in the middle of it.
 * Cull hands the scene a callback that appends records and queues renderers for the will-render
 * message, sends those messages, then fills in placements. The records stay reachable through
 * m_Output after the pass, so a flush can clear them and a dying renderer can be nulled out of
 * them. A process-wide set of cullers lets both reach every camera.
 */
#include "Runtime/Camera/Culling/Culler.h"
#include <set>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Cullers live as long as their cameras; the set only refers to them.
  std::set<Culler*>& AllCullers()
  {
    // A function-local static is built on first use, so a culler constructed during static
    // initialisation still finds the set ready.
    static std::set<Culler*> s_Cullers;
    return s_Cullers;
  }

  float ScalePlane(Plane& plane)
  {
    float len = Magnitude(plane.normal);
    if (len > 0.0f)
    {
      plane.normal /= len;
      plane.distance /= len;
    }
    return len;
  }

  Plane PlaneFromRows(const Vector4f& a, const Vector4f& b, float sign)
  {
    return Plane(a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w);
  }
}

float ExtractPlanesFromMatrix(const Matrix4x4f& m, Plane planes[6])
{
  // Clip space keeps -w <= x <= w, so left is row 3 plus row 0 and right is row 3 minus row 0,
  // normals facing inward. With row 0 (0.5, 0, 0, 0) and row 3 (0, 0, 0, 1) the left plane is
  // (0.5, 0, 0, 1), scaled to normal (1, 0, 0) and distance 2: x >= -2.
  Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
  planes[kPlaneFrustumLeft] = PlaneFromRows(r3, r0, 1.0f);
  planes[kPlaneFrustumRight] = PlaneFromRows(r3, r0, -1.0f);
  planes[kPlaneFrustumBottom] = PlaneFromRows(r3, r1, 1.0f);
  planes[kPlaneFrustumTop] = PlaneFromRows(r3, r1, -1.0f);
  planes[kPlaneFrustumNear] = PlaneFromRows(r3, r2, 1.0f);
  planes[kPlaneFrustumFar] = PlaneFromRows(r3, r2, -1.0f);
  float farLength = 0.0f;
  for (int i = 0; i < 6; ++i)
  {
    float len = ScalePlane(planes[i]);
    if (i == kPlaneFrustumFar)
      farLength = len;
  }
  return farLength;
}

float ExtractNearPlaneFromMatrix(const Matrix4x4f& m, Plane& plane)
{
  plane = PlaneFromRows(m.GetRow(3), m.GetRow(2), 1.0f);
  return ScalePlane(plane);
}

Culler::Culler() : m_Output(nullptr), m_WillRender(kMemSTL), m_CullingInProgress(false)
{
  AllCullers().insert(this);
}

Culler::~Culler()
{
  // Marked first: a Cull still on the stack holds a watch and must learn that its members are
  // gone.
  DestructionWatch::MarkDestroyed(m_Watches);
  Flush();
  AllCullers().erase(this);
}

bool Culler::OnVisibleNode(void* userData, SceneNode& node, const AABB&)
{
  Culler& culler = *static_cast<Culler*>(userData);
  if (!node.isIntermediate && node.needsWillRenderMessage)
    culler.m_WillRender.push_back(node.renderer);
  // The placement stays unfilled here, because scripts that run later in the pass may still move
  // the renderer.
  VisibleNode* record = culler.m_Output->emplace_back();
  record->renderer = node.renderer;
  record->lodFade = GetLODGroupManager().GetLODFade(node.lodGroupIndex, node.lodMask);
  return true;
}

bool Culler::Cull(CullingParameters& parameters, IntermediateRendererList* cameraRenderers, VisibleNodes& output)
{
  if (m_CullingInProgress)
  {
    // The nested call answers true because the culler is still alive; its output gets no records.
    ErrorString("Recursive culling with the same camera is not possible");
    return true;
  }
  DestructionWatch watch(m_Watches);
  AdjustCameraRenderDepth(1);
  m_CullingInProgress = true;
  m_Output = &output;
  m_WillRender.clear();

  // The scene runs its scripts (OnBecameVisible, the animations culled by renderers)
  // last: a script that destroys the camera leaves nothing of this pass to finish.
  Scene* scene = GetScenePtr();
  if (parameters.cullingMask != 0 && scene != nullptr)
    scene->CullScene(parameters, &Culler::OnVisibleNode, this, cameraRenderers);
  if (!watch.Alive())
  {
    // The depth count lives outside the culler, so it is lowered even here; no member may be
    // touched.
    AdjustCameraRenderDepth(-1);
    return false;
  }

  if (scene != nullptr)
    scene->SetCullingInProgress(true);
  MessageArgument none;
  // Indexed: a script may destroy a renderer here, which voids its later entries.
  for (size_t i = 0; watch.Alive() && i < m_WillRender.size(); ++i)
  {
    BaseRenderer* renderer = m_WillRender[i];
    if (renderer == nullptr || renderer->GetRendererType() == kRendererIntermediate)
      continue;
    static_cast<Renderer*>(renderer)->SendEngineMessage(kOnWillRenderObject, none);
  }
  if (scene != nullptr)
    scene->SetCullingInProgress(false);
  const bool alive = watch.Alive();
  if (alive)
    CopyVisiblePlacements(output);
  AdjustCameraRenderDepth(-1);
  if (alive)
    m_CullingInProgress = false;
  return alive;
}

void CopyVisiblePlacements(VisibleNodes& records)
{
  for (VisibleNode& record : records)
  {
    BaseRenderer* renderer = record.renderer;
    if (renderer == nullptr)
      continue;
    if (renderer->IsTransformOrBoundsDirty())
      renderer->RefreshTransformInfo();
    record.transformInfo = renderer->GetTransformInfo();
  }
}

void Culler::Flush()
{
  // Only logs; the records are cleared either way.
  if (GetCameraRenderDepth() != 0 && m_Output != nullptr && !m_Output->empty())
    ErrorString("Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?");
  if (m_Output != nullptr)
    m_Output->clear();
}

void Culler::VoidRenderer(const BaseRenderer* renderer)
{
  if (m_Output != nullptr)
    for (VisibleNode& record : *m_Output)
      if (record.renderer == renderer)
        record.renderer = nullptr;
  // Nulled rather than erased, so indices hold for the loop in Cull that may be running.
  for (BaseRenderer*& entry : m_WillRender)
    if (entry == renderer)
      entry = nullptr;
}

void VoidRendererInAllCullers(const BaseRenderer* renderer)
{
  for (Culler* culler : AllCullers())
    culler->VoidRenderer(renderer);
}

void FlushAllCullers()
{
  if (GetCameraRenderDepth() != 0)
    ErrorString("Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?");
  for (Culler* culler : AllCullers())
    culler->Flush();
  if (Scene* scene = GetScenePtr())
  {
    scene->EndVisibilityFrame();
    scene->ClearVisibility();
  }
}

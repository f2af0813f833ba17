/*
 * Turns the positions of a moving GameObject into a strip of ageing points. The message handler
 * only sets m_WasMoved; Step then drops expired points, samples the Transform if it moved, decides
 * visibility and advances the autodestruct state. Render draws a copy of the points and replaces
 * the world box that Step can only enlarge. m_Points, newest first, is shared by Step and Render,
 * and UpdateTransformInfo hands on the box they maintain.
 */
#include "Runtime/Particles/Lines/TrailRenderer.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Particles/AutodestructTransfer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/Lines/LineRenderer.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

namespace
{
// Presents the five keys as a nested object with five named fields instead of an array. It holds
// only a pointer, so a read through it writes straight into the renderer's m_Colors.
struct StoredTrailGradient
{
  ColorRGBA32* keys;
  static const char* GetTypeString() { return "Gradient"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
    for (int i = 0; i < 5; ++i)
      transfer.Transfer(keys[i], kNames[i]);
  }
};
}

IMPLEMENT_ENGINE_CLASS(TrailRenderer, &TrailRenderer::InitializeClass, nullptr)

TrailRenderer::TrailRenderer(MemoryLabel label, CreationKind kind)
  : Renderer(kRendererTrail, label, kind), m_MinVertexDistance(0.1f), m_WasMoved(true), m_Time(5.0f),
    m_TrailBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_Autodestruct(0)
{
  for (ColorRGBA32& c : m_Colors)
    c = ColorRGBA32(255, 255, 255, 255);
  m_Colors[4].a = 0;
  SetVisible(false);
}

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::OnTransformChangedHandler(Object* receiver, int, MessageArgument&) { static_cast<TrailRenderer*>(receiver)->m_WasMoved = true; }

void TrailRenderer::InitializeClass() { RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedHandler, 0); }

void TrailRenderer::Reset()
{
  Super::Reset();
  for (int i = 0; i < 4; ++i)
    m_Colors[i] = ColorRGBA32(255, 255, 255, 255);
  m_Colors[4] = ColorRGBA32(255, 255, 255, 0);
  m_Time = 5.0f;
  m_MinVertexDistance = 0.1f;
  m_WasMoved = true;
  m_Points.clear();
}

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_Time, "m_Time", TransferMetaFlags(0x800));
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", TransferMetaFlags(0x800));
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", TransferMetaFlags(0x800));
    StoredTrailGradient gradient{m_Colors};
    transfer.Transfer(gradient, "m_Colors", TransferMetaFlags(0x800));
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    TransferAutodestruct(transfer, m_Autodestruct, "m_Autodestruct");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

void TrailRenderer::UpdateSceneRegistration()
{
  TimeManager* time = GetTimeManagerPtr();
  Step(time != nullptr ? time->GetCurTime() : 0.0);
}

void TrailRenderer::Step(double now)
{
  Renderer::UpdateSceneRegistration();
  // The oldest point is at the back, so the loop can stop at the first one still alive. With a
  // lifetime of 5, a point stamped 10 goes once now exceeds 15.
  while (!m_Points.empty() && now > m_Points.back().time + double(m_Time))
    m_Points.pop_back();
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  if (m_WasMoved && t != nullptr)
  {
    const Vector3f p = t->GetPosition();
    // Distance is taken from the last recorded point, so small moves add up: at a minimum of 0.1,
    // steps of 0.04 along a line add a point on the third, at 0.12. An empty queue takes a point
    // at once, which keeps front() valid below.
    if (m_Points.empty() || SqrMagnitude(p - m_Points.front().position) > m_MinVertexDistance * m_MinVertexDistance)
      m_Points.push_front({p, now});
    MinMaxBox box(m_TrailBounds.GetMin(), m_TrailBounds.GetMax());
    box.ExtendToPoint(m_Points.front().position);
    m_TrailBounds = AABB(box);
  }
  MarkBoundsDirty();
  if (m_Points.size() >= 3)
  {
    SetVisible(true);
    // An armed state becomes 2 once the trail has been long enough to show. The branch below
    // destroys the GameObject only from state 2, so a new object is not removed before its trail
    // has grown.
    if (m_Autodestruct != 0)
      m_Autodestruct = 2;
  }
  else
  {
    if (m_Autodestruct == 2 && IsApplicationPlaying() && go != nullptr)
      ScheduleObjectDestroy(go, -100.0f);
    SetVisible(false);
  }
  SetPendingUpdate(true);
  m_WasMoved = false;
}

void TrailRenderer::UpdateTransformInfo() { UpdateTransformInfoFromWorldBounds(m_TrailBounds); }

void TrailRenderer::Render(int, const ChannelAssignments& channels)
{
  const int n = int(m_Points.size());
  if (n < 2)
    return;
  StripScratch scratch(n);
  Vector3f* points = scratch.Get();
  for (int i = 0; i < n; ++i)
    points[i] = m_Points[size_t(i)].position;
  GameObject* go = GetGameObjectPtr();
  // Only the scratch copy's head moves to the live position, closing the gap to the last recorded
  // point; m_Points stays as sampled.
  if (Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr)
    points[0] = t->GetPosition();
  m_Parameters.gradient = m_Colors;
  MinMaxBox box;
  if (!DrawCameraFacingStrip(m_Parameters, points, n, box, channels, GetCustomPropertiesPtr()))
    return;
  AABB bounds(box);
  const float grow = std::max(m_Parameters.startWidth, m_Parameters.endWidth);
  bounds.extent += Vector3f(grow, grow, grow);
  // Assigning rather than merging lets the box shrink after old points have gone.
  m_TrailBounds = bounds;
}

/*
 * Turns a joint's settings and two Transforms into a PhysicsJointDesc and keeps at most one layer
 * joint in step with it. Awake and SetConnectedBody go through CreateJoint while the component is
 * active: the derived kind writes its settings, FinalizeJointDesc adds break limits, actors and
 * frames, and the result is loaded into the living joint or makes a new one. The axis and anchor
 * setters take the shorter way through ApplyFrames, and the break limits go straight to the joint.
 * m_Joint is null while no layer joint is held, and ReleaseKitJoint is what clears it.
 */
#include "Runtime/Dynamics/Joint.h"

#include <cmath>
#include <limits>
#include <utility>
#include "Platform/Bullet/PhysicsJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/GameObjectBoundsQuery.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Graphics/Transform/ComponentTransform.h"

IMPLEMENT_ABSTRACT_ENGINE_CLASS(Joint, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Joint)

float JointBreakLimitToKit(float value)
{
  return value == std::numeric_limits<float>::infinity() ? kJointLargestFloat : value;
}

PhysicsSoftLimit SoftJointLimitToKit(const SoftJointLimit& l, bool angular)
{
  PhysicsSoftLimit k;
  // An angular limit of 90 becomes 90 / 360 * 2 * pi, about 1.571; a linear one is copied as a
  // distance. Spring and damper are passed on without conversion in both cases.
  k.value = angular ? JointDegreesToRadians(l.limit) : l.limit;
  k.restitution = l.bounciness;
  k.spring = l.spring;
  k.damping = l.damper;
  return k;
}

PhysicsJointDrive JointDriveToKit(const JointDrive& d, uint32_t driveType)
{
  PhysicsJointDrive k;
  // The type bits come from the caller alone; d.mode is not looked at here.
  k.driveType = driveType;
  k.spring = d.positionSpring;
  k.damping = d.positionDamper;
  k.forceLimit = d.maximumForce;
  return k;
}

namespace
{
PxVec3 ToPx(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
}

Joint::Joint(MemoryLabel label, CreationKind kind)
  : Component(label, kind), m_Anchor(0, 0, 0), m_Axis(1, 0, 0), m_BreakForce(std::numeric_limits<float>::infinity()),
    m_BreakTorque(std::numeric_limits<float>::infinity()), m_Joint(nullptr), m_DidSetupAxes(false)
{
}

Joint::~Joint()
{
  ReleaseKitJoint();
}

void Joint::ReleaseKitJoint()
{
  if (m_Joint == nullptr)
    return;
  // The scene is asked of the joint itself, so this also works from the destructor. Clearing the
  // pointer afterwards turns a second release into a no-op.
  m_Joint->GetScene().ReleaseJoint(m_Joint);
  m_Joint = nullptr;
}

void Joint::ReleaseBrokenKitJoint()
{
  ReleaseKitJoint();
}

void Joint::Reset()
{
  Super::Reset();
  // The top of what the GameObject shows; the origin without bounds.
  GameObject* go = GetGameObjectPtr();
  AABB bounds;
  // Only the height is used: a center y of 1 with an extent y of 0.5 gives the anchor (0, 1.5, 0),
  // whatever the center's x and z are.
  if (go != nullptr && QueryGameObjectLocalBounds(*go, bounds))
    m_Anchor = Vector3f(0, bounds.center.y + bounds.extent.y, 0);
  else
    m_Anchor = Vector3f(0, 0, 0);
  m_Axis = Vector3f(1, 0, 0);
}

Rigidbody* Joint::ResolveConnectedBody() const
{
  return m_ConnectedBody.GetInstanceID() != 0 ? m_ConnectedBody.Get() : nullptr;
}

void Joint::CheckConsistency()
{
  Super::CheckConsistency();
  GameObject* go = GetGameObjectPtr();
  Rigidbody* own = go != nullptr ? go->QueryComponent<Rigidbody>() : nullptr;
  // A body cannot be joined to itself, so a reference to the joint's own Rigidbody is dropped.
  if (ResolveConnectedBody() == own)
    m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  if (IsActive())
    CreateJoint();
  else
    ReleaseKitJoint();
}

void Joint::Deactivate(DeactivationKind kind)
{
  Super::Deactivate(kind);
  ReleaseKitJoint();
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
  m_ConnectedBody = body;
  // A different actor makes FinalizeJointDesc release the present joint, so the new pair starts
  // with freshly computed frames.
  if (IsActive())
    CreateJoint();
}

void Joint::SetBreakForce(float force)
{
  m_BreakForce = force;
  // The layer takes both limits in one call, so the unchanged torque is passed again. Without a
  // joint the value waits in the field until FinalizeJointDesc reads it.
  if (m_Joint != nullptr)
    m_Joint->SetBreakable(JointBreakLimitToKit(m_BreakForce), JointBreakLimitToKit(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
  m_BreakTorque = torque;
  if (m_Joint != nullptr)
    m_Joint->SetBreakable(JointBreakLimitToKit(m_BreakForce), JointBreakLimitToKit(m_BreakTorque));
}

void Joint::SetAxis(const Vector3f& axis)
{
  m_Axis = axis;
  ApplyFrames(1);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
  m_Anchor = anchor;
  ApplyFrames(2);
}

void Joint::ToWorldFrame(const Vector3f& axisIn, const Vector3f& normalIn, bool axesInWorld, Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
  Transform* t = ComponentTransform(this);
  anchor = t != nullptr ? t->TransformPoint(m_Anchor) : m_Anchor;
  // Without a Transform there is nothing to rotate by, so local directions count as world
  // directions.
  bool world = axesInWorld || t == nullptr;
  axis = world ? axisIn : t->TransformDirection(axisIn);
  normal = world ? normalIn : t->TransformDirection(normalIn);
}

void Joint::GetWorldAnchorAndAxis(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
  // The limit is on the squared length: an axis of length 0.003 gives 0.000009 and is replaced by
  // X for this computation, while m_Axis keeps its value.
  Vector3f a = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
  // The anchor only seeds the normal. Axis (1, 0, 0) with anchor (0, 1.5, 0) gives (0, 0, 1.5),
  // which is then normalized to (0, 0, 1).
  Vector3f n = Cross(a, m_Anchor);
  OrthoNormalizePair(&a, &n);
  ToWorldFrame(a, n, false, anchor, axis, normal);
}

void Joint::SetupAxes(PhysicsJointDesc& desc, int which)
{
  Vector3f anchor, axis, normal;
  GetWorldAnchorAndAxis(anchor, axis, normal);
  Transform* t = ComponentTransform(this);
  if (t == nullptr)
    return;
  Rigidbody* connected = ResolveConnectedBody();
  Transform* c = ComponentTransform(connected);
  if ((which & 2) != 0)
  {
    // Subtracting the position and undoing only the rotation keeps the scale in the result: under
    // a scale of 2, the anchor (0, 1.5, 0) becomes (0, 3, 0) in the actor's unscaled frame. Slot 0
    // is always the joint's own body here; callers swap afterwards if the kind needs it.
    desc.localAnchor[0] = ToPx(t->InverseTransformDirection(anchor - t->GetPosition()));
    desc.localAnchor[1] = ToPx(c != nullptr ? c->InverseTransformDirection(anchor - c->GetPosition()) : anchor);
  }
  if ((which & 1) != 0)
  {
    desc.localAxis[0] = ToPx(t->InverseTransformDirection(axis));
    desc.localNormal[0] = ToPx(t->InverseTransformDirection(normal));
    desc.localAxis[1] = ToPx(c != nullptr ? c->InverseTransformDirection(axis) : axis);
    desc.localNormal[1] = ToPx(c != nullptr ? c->InverseTransformDirection(normal) : normal);
  }
}

bool Joint::FinalizeJointDesc(PhysicsJointDesc& desc, bool swapBodies)
{
  desc.maxForce = JointBreakLimitToKit(m_BreakForce);
  desc.maxTorque = JointBreakLimitToKit(m_BreakTorque);
  desc.userData = this;
  GameObject* go = GetGameObjectPtr();
  Rigidbody* body = go != nullptr ? go->QueryComponent<Rigidbody>() : nullptr;
  if (body == nullptr)
    return false;
  body->CreateActor(true);
  // The frames are computed from the Transforms, so the actors must stand at the same poses before
  // the joint ties them together.
  body->SyncActorPoseFromTransform();
  // With swapped bodies the own actor sits in slot 1 and the connected one in slot 0.
  const int own = swapBodies ? 1 : 0;
  bool changed = false;
  if (desc.actors[own] != body->GetActor())
  {
    desc.actors[own] = body->GetActor();
    changed = true;
  }
  Rigidbody* connected = ResolveConnectedBody();
  PhysicsActor* other = nullptr;
  if (connected != nullptr && connected->IsActive())
  {
    connected->CreateActor(true);
    connected->SyncActorPoseFromTransform();
    other = connected->GetActor();
  }
  if (desc.actors[1 - own] != other)
  {
    desc.actors[1 - own] = other;
    changed = true;
  }
  // A living joint is reused only for the same pair of actors. Once it is released here,
  // CreateJoint finds m_Joint null and makes a new one.
  if (changed)
    ReleaseKitJoint();
  // A reused joint keeps the frames from its read-back description. Recomputing them from the
  // current poses on each settings change would move the rest position to wherever the bodies
  // happen to be.
  if (!m_DidSetupAxes || m_Joint == nullptr)
  {
    SetupAxes(desc, 3);
    m_DidSetupAxes = true;
    // Each slot carries the frame of its own actor.
    if (swapBodies)
    {
      std::swap(desc.localAnchor[0], desc.localAnchor[1]);
      std::swap(desc.localAxis[0], desc.localAxis[1]);
      std::swap(desc.localNormal[0], desc.localNormal[1]);
    }
  }
  return true;
}

void Joint::CreateJoint()
{
  PhysicsScene* scene = GetDynamicsScene();
  if (scene == nullptr)
    return;
  PhysicsJointDesc desc;
  WriteKindSettings(desc);
  if (m_Joint != nullptr && m_Joint->GetState() == kJointSimulating)
  {
    // The read-back brings the actors and frames of the living joint but overwrites the whole
    // description, so the kind's settings have to be written again.
    desc = m_Joint->GetDesc();
    WriteKindSettings(desc);
  }
  if (!FinalizeJointDesc(desc, SwapsBodies()))
    return;
  if (m_Joint != nullptr)
  {
    m_Joint->LoadFromDesc(desc);
    // A joint found broken is made again from the same description.
    if (m_Joint->GetState() != kJointSimulating)
    {
      ReleaseKitJoint();
      // The replacement is framed from the present Transforms. SetupAxes writes in unswapped
      // order, so the swap has to follow again.
      SetupAxes(desc, 3);
      if (SwapsBodies())
      {
        std::swap(desc.localAnchor[0], desc.localAnchor[1]);
        std::swap(desc.localAxis[0], desc.localAxis[1]);
        std::swap(desc.localNormal[0], desc.localNormal[1]);
      }
    }
  }
  if (m_Joint == nullptr)
    m_Joint = scene->CreateJoint(desc);
  // Runs after an update of a living joint as well, not just after a creation.
  AfterCreate();
}

void Joint::ApplyFrames(int which)
{
  if (!IsActive() || m_Joint == nullptr)
    return;
  // Starting from the joint's own description leaves everything but the requested frames as it is.
  PhysicsJointDesc desc = m_Joint->GetDesc();
  FixUpReadBack(desc);
  SetupAxes(desc, which);
  if (SwapsBodies())
  {
    // Only the pairs just rewritten are swapped. The others came back from the joint in slot order
    // already, and swapping them would exchange the two bodies' frames.
    if ((which & 2) != 0)
      std::swap(desc.localAnchor[0], desc.localAnchor[1]);
    if ((which & 1) != 0)
    {
      std::swap(desc.localAxis[0], desc.localAxis[1]);
      std::swap(desc.localNormal[0], desc.localNormal[1]);
    }
  }
  m_Joint->LoadFromDesc(desc);
}

/*
 * Ties a GameObject's transform to an actor in the physics layer and offers scripts the operations
 * on it. Awake creates the actor or moves it between the simulated and the inactive scene, applies
 * the serialized fields, copies the transform's pose in and files the body by hierarchy depth for
 * the manager's write-back. From then on transform changes arrive as messages and are pushed to
 * the actor, while most getters read the actor and fall back to a field or default without one.
 * Mass distribution is queued with the manager, so code that depends on mass flushes the queue
 * entry first.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Graphics/Transform/ComponentTransform.h"

IMPLEMENT_ENGINE_CLASS(Rigidbody, &Rigidbody::InitializeClass, &Rigidbody::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

namespace
{
constexpr float kWakeCounter = 0.4f;
// Used in place of an infinite sweep distance, the same limit the manager applies to its casts.
constexpr float kInfiniteSweepDistance = 1000000.0f;

PxVec3 ToPx(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
PxQuat ToPx(const Quaternionf& q) { return PxQuat(q.x, q.y, q.z, q.w); }
Vector3f FromPx(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }
Quaternionf FromPx(const PxQuat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

// The cast holds because the handler is registered for this class ID.
void OnTransformChangedHandler(Object* receiver, int, MessageArgument& argument)
{
  static_cast<Rigidbody*>(receiver)->TransformChanged(argument.GetInt());
}

// What SweepTestAll hands back: made at class start-up, destroyed at cleanup.
std::vector<RaycastHit>* gSweepResults = nullptr;
}

// No actor is made here. Until Awake creates one, setters at most record their field, and
// operations such as forces and velocities have no effect.
Rigidbody::Rigidbody(MemoryLabel label, CreationKind kind)
  : Component(label, kind), m_Mass(1), m_Drag(0), m_AngularDrag(0.05f), m_UseGravity(true), m_IsKinematic(false), m_Interpolate(0),
    m_Constraints(0), m_CollisionDetection(0), m_DepthNode(this), m_MassDirtyNode(this), m_Actor(nullptr), m_IsInSimulatedScene(false),
    m_ImplicitMassDistribution(true), m_AppliedCollisionDetection(0), m_PoseFromTransform(0),
    m_InterpolationInfo(nullptr)
{
}

Rigidbody::~Rigidbody()
{
  // The manager's list links through this member, so it must be out of the list before the body's
  // memory goes.
  m_MassDirtyNode.RemoveFromList();
  ReleaseActor(false);
  m_DepthNode.RemoveFromList();
}

void Rigidbody::InitializeClass()
{
  RegisterMessageHandler(ClassID::Rigidbody, kTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
  if (gSweepResults == nullptr)
    gSweepResults = new std::vector<RaycastHit>;
}

void Rigidbody::CleanupClass()
{
  delete gSweepResults;
  gSweepResults = nullptr;
}

int Rigidbody::GetHandledMessages()
{
  return kSupportsTransformChanged;
}

void Rigidbody::Reset()
{
  Super::Reset();
  m_Mass = 1;
  m_AngularDrag = 0.05f;
  m_Drag = 0;
  m_Constraints = 0;
  m_IsKinematic = false;
  m_UseGravity = true;
  m_Interpolate = 0;
  // Without an actor there are no shapes to rebuild, so both modes are simply zeroed. With one,
  // SetCollisionDetectionMode at the end compares against the applied mode and rebuilds the shapes
  // if it differs.
  if (m_Actor == nullptr)
  {
    m_CollisionDetection = m_AppliedCollisionDetection = 0;
    return;
  }
  UpdateMassDistribution();
  m_Actor->SetAngularDamping(m_AngularDrag);
  m_Actor->SetLinearDamping(m_Drag);
  m_Actor->ClearBodyFlag(kBodyFrozenMask);
  m_Actor->ClearBodyFlag(kBodyKinematic);
  UpdateInterpolationInfo();
  m_PoseFromTransform = 0;
  m_Actor->ClearBodyFlag(kBodyDisableGravity);
  m_Actor->WakeUp(kWakeCounter);
  SetCollisionDetectionMode(0);
}

void Rigidbody::CheckConsistency()
{
  Super::CheckConsistency();
  // Zero and negative masses become 1e-7. NaN and infinity pass through std::max here, which is
  // why the places that hand m_Mass to the layer test for a finite value and use 1 instead.
  m_Mass = std::max(m_Mass, 1e-7f);
}

// Ends in one of three ways: the actor is already in the wanted scene and nothing happens, it is
// moved over from the other scene, or it is made from the fields. Without a target scene the body
// stays as it is.
void Rigidbody::CreateActor(bool simulated)
{
  PhysicsScene* target = simulated ? GetDynamicsScene() : GetInactiveDynamicsScene();
  if (target == nullptr)
    return;
  if (m_Actor != nullptr && m_IsInSimulatedScene == simulated)
    return;
  if (m_Actor != nullptr)
  {
    // The body keeps its state in the other scene; its colliders move elsewhere first.
    std::vector<Collider*> colliders = AttachedColliders();
    // This walks a copied list, since destroying a shape changes the list held by the actor.
    for (Collider* c : colliders)
      c->DestroyShape();
    target->AdoptActor(m_Actor);
    m_IsInSimulatedScene = simulated;
    for (Collider* c : colliders)
      c->CreateShapeIfActive(this);
  }
  else
  {
    PhysicsBodyDesc body;
    body.mass = m_Mass > 0 && std::isfinite(m_Mass) ? m_Mass : 1.0f;
    body.linearDamping = m_Drag;
    body.angularDamping = m_AngularDrag;
    // Constraint bits go into the layer's body flags untranslated, so the two must share the same
    // bit positions. The mask keeps stray bits in a loaded value from switching on unrelated
    // flags.
    body.flags = (m_UseGravity ? 0u : uint32_t(kBodyDisableGravity)) | (m_IsKinematic ? uint32_t(kBodyKinematic) : 0u) | (UInt32(m_Constraints) & kBodyFrozenMask);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
      body.solverIterationCount = manager->GetSolverIterationCount();
    // The actor starts at the default pose; Awake places it from the transform afterwards, and
    // only when the GameObject is active.
    m_Actor = target->CreateActor(PxPose(), &body, this);
    m_IsInSimulatedScene = simulated;
  }
  // A new or moved actor does not know which collision messages the GameObject handles, so its
  // report group is set again from the current mask.
  if (m_Actor != nullptr && simulated)
    if (GameObject* go = GetGameObjectPtr())
      OnHandledMessagesChanged(go->GetSupportedMessages());
  UpdateInterpolationInfo();
}

// Returns a copy gathered from the shapes' user data, so callers can destroy or rebuild shapes
// while they loop over it. Shapes without a collider are left out.
std::vector<Collider*> Rigidbody::AttachedColliders() const
{
  std::vector<Collider*> colliders;
  if (m_Actor != nullptr)
    for (int i = 0; i < m_Actor->GetShapeCount(); ++i)
      if (Collider* c = static_cast<Collider*>(m_Actor->GetShape(i)->GetUserData()))
        colliders.push_back(c);
  return colliders;
}

void Rigidbody::ReleaseActor(bool recreateColliders)
{
  if (m_Actor != nullptr)
  {
    // The colliders are collected while the actor still has its shapes; afterwards there would be
    // no way to find them for the rebuild below.
    std::vector<Collider*> colliders = AttachedColliders();
    for (Collider* c : colliders)
      c->DestroyShape();
    m_Actor->GetScene().ReleaseActor(m_Actor);
    // Cleared before the colliders are rebuilt, so that none of them can reach the released actor
    // through this body.
    m_Actor = nullptr;
    if (recreateColliders)
      for (Collider* c : colliders)
        c->CreateShapeIfActive(this);
    if (m_InterpolationInfo != nullptr)
    {
      delete m_InterpolationInfo;
      m_InterpolationInfo = nullptr;
    }
    // No shape is left that was built with an older mode, so the wanted mode counts as applied and
    // a later request for it causes no rebuild.
    m_AppliedCollisionDetection = m_CollisionDetection;
  }
  m_DepthNode.RemoveFromList();
}

// Queues the recomputation, so a run of shape changes costs one update; a body already queued is
// not added twice. Bodies whose centre of mass or inertia was set explicitly are skipped, as
// recomputing from shapes would overwrite those values. Without a manager there is no queue and
// the update runs at once.
void Rigidbody::UpdateMassDistribution()
{
  if (!m_ImplicitMassDistribution || m_Actor == nullptr)
    return;
  if (PhysicsManager* manager = GetPhysicsManagerPtr())
    manager->AddPendingMassUpdate(m_MassDirtyNode);
  else
  {
    m_MassDirtyNode.RemoveFromList();
    m_Actor->UpdateMassFromShapes(0, m_Mass > 0 && std::isfinite(m_Mass) ? m_Mass : 1.0f);
  }
}

// Flushes this body's queued update so that the caller sees the current mass. The node leaves the
// list first, so the manager does not repeat the work. The actor is tested again because it may
// have been released since the body was queued.
void Rigidbody::ApplyPendingMassDistribution()
{
  if (!m_MassDirtyNode.IsInList())
    return;
  m_MassDirtyNode.RemoveFromList();
  if (m_ImplicitMassDistribution && m_Actor != nullptr)
    m_Actor->UpdateMassFromShapes(0, m_Mass > 0 && std::isfinite(m_Mass) ? m_Mass : 1.0f);
}

void Rigidbody::OnHandledMessagesChanged(int mask)
{
  if (m_Actor == nullptr)
    return;
  // Bit 1 wins over bit 2: a mask of 1 or 3 gives group 2, a mask of 2 gives group 1, and a mask
  // with neither bit gives 0.
  m_Actor->SetContactReportGroup((mask & 1) != 0 ? 2 : (mask & 2) != 0 ? 1 : 0);
}

// Keeps one rule: an interpolation record exists exactly while interpolation is on and the actor
// is in the simulated scene with a manager present. It must therefore be called after a change to
// any of these. A new record starts out disabled.
void Rigidbody::UpdateInterpolationInfo()
{
  PhysicsManager* manager = GetPhysicsManagerPtr();
  if (m_Interpolate != 0 && m_IsInSimulatedScene && m_Actor != nullptr && manager != nullptr)
  {
    if (m_InterpolationInfo == nullptr)
    {
      m_InterpolationInfo = new RigidbodyInterpolationInfo;
      m_InterpolationInfo->node.SetData(m_InterpolationInfo);
      m_InterpolationInfo->body = this;
      manager->AddInterpolation(*m_InterpolationInfo);
    }
  }
  else if (m_InterpolationInfo != nullptr)
  {
    delete m_InterpolationInfo;
    m_InterpolationInfo = nullptr;
  }
}

void Rigidbody::SyncActorPoseFromTransform()
{
  Transform* t = ComponentTransform(*this);
  if (m_Actor == nullptr || t == nullptr)
    return;
  PxPose pose;
  Vector3f p;
  Quaternionf q;
  t->GetPositionAndRotation(p, q);
  pose.p = ToPx(p);
  pose.q = ToPx(q);
  m_Actor->SetGlobalPose(pose);
  // A kinematic actor also has a move target. Setting it to the same pose keeps the next step from
  // pulling the actor towards an older target.
  if (m_Actor->IsKinematic())
  {
    m_Actor->MoveGlobalPosition(pose.p);
    m_Actor->MoveGlobalOrientation(pose.q);
    m_PoseFromTransform = 1;
  }
}

void Rigidbody::AddToDepthOrder()
{
  // Leaving the old bucket first makes repeated calls harmless and lets a body change depth. A
  // body in the inactive scene ends up in no bucket. A root has depth 0, its grandchild 2.
  m_DepthNode.RemoveFromList();
  PhysicsManager* manager = GetPhysicsManagerPtr();
  Transform* t = ComponentTransform(*this);
  if (m_IsInSimulatedScene && manager != nullptr && t != nullptr)
    manager->AddToDepthBucket(t->CountAncestors(), m_DepthNode);
}

// Carries a transform change over to the actor. A dynamic actor is placed at the new pose; a
// kinematic one is given a move target and, unless bit 0x10 is set, is placed as well.
void Rigidbody::TransformChanged(int mask)
{
  if (m_Actor == nullptr)
    return;
  bool kinematic = m_Actor->IsKinematic();
  PhysicsManager* manager = GetPhysicsManagerPtr();
  // While the manager writes poses back, the change on an awake dynamic body comes from the
  // simulation, and pushing it in again would be an echo. Kinematic and sleeping bodies still
  // follow, for instance when a parent's transform was moved by its own body.
  if (manager != nullptr && manager->IsWritingPoses() && !kinematic && !m_Actor->IsSleeping())
    return;
  Transform* t = ComponentTransform(*this);
  if (t == nullptr)
    return;
  Vector3f p;
  Quaternionf q;
  t->GetPositionAndRotation(p, q);
  bool position = false, rotation = false;
  // Bit 1 asks for position, bit 2 for rotation, and bit 8 for both whatever the others say. So
  // 0x11 updates position only, 0x8 updates both, and 0x10 alone returns without touching the
  // actor.
  if ((mask & 3) == 3 || (mask & 8) != 0)
    position = rotation = true;
  else if (mask == 2 || (mask & 3) == 2)
    rotation = true;
  else if ((mask & 3) == 1)
    position = true;
  else
    return;
  if (kinematic)
  {
    // With 0x10 set only the target changes, so the actor travels there in the next step instead
    // of jumping.
    if ((mask & 0x10) == 0)
    {
      if (position)
        m_Actor->SetGlobalPosition(ToPx(p));
      if (rotation)
        m_Actor->SetGlobalOrientation(ToPx(q));
    }
    if (position)
      m_Actor->MoveGlobalPosition(ToPx(p));
    if (rotation)
      m_Actor->MoveGlobalOrientation(ToPx(q));
    m_PoseFromTransform = 1;
    return;
  }
  if (position && rotation)
  {
    PxPose pose;
    pose.p = ToPx(p);
    pose.q = ToPx(q);
    m_Actor->SetGlobalPose(pose);
  }
  else if (position)
    m_Actor->SetGlobalPosition(ToPx(p));
  else
    m_Actor->SetGlobalOrientation(ToPx(q));
  // The body was placed rather than simulated, so the stored interpolation pose no longer belongs
  // to its motion.
  if (m_InterpolationInfo != nullptr)
    m_InterpolationInfo->disabled = 1;
}

// Brings an existing actor in line with the serialized fields. The caller must have checked
// m_Actor, which is used here without a test.
void Rigidbody::ApplyFieldsToActor()
{
  if (m_IsKinematic)
    m_Actor->RaiseBodyFlag(kBodyKinematic);
  else
    m_Actor->ClearBodyFlag(kBodyKinematic);
  UpdateInterpolationInfo();
  m_PoseFromTransform = 0;
  // With an explicit distribution only the mass value is sent, which leaves the centre of mass and
  // inertia chosen by the caller in place.
  if (m_ImplicitMassDistribution)
    UpdateMassDistribution();
  else
    m_Actor->SetMass(m_Mass);
  m_Actor->SetLinearDamping(m_Drag);
  m_Actor->SetAngularDamping(m_AngularDrag);
  if (m_UseGravity)
  {
    m_Actor->ClearBodyFlag(kBodyDisableGravity);
    // A sleeping body would otherwise hang where it is after gravity is switched back on.
    m_Actor->WakeUp(kWakeCounter);
  }
  else
    m_Actor->RaiseBodyFlag(kBodyDisableGravity);
  // The field is passed to its own setter on purpose: the setter compares with the mode last
  // applied, so a value changed by loading still triggers the rebuild.
  SetCollisionDetectionMode(m_CollisionDetection);
  SetConstraints(m_Constraints);
}

void Rigidbody::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  GameObject* go = GetGameObjectPtr();
  bool active = go != nullptr && go->IsActive();
  // Recorded before CreateActor, which would make the answer true in nearly every case.
  bool existed = m_Actor != nullptr;
  CreateActor(active);
  if (m_Actor == nullptr)
    return;
  // An actor just made during loading was built from these same fields, so applying them again is
  // skipped. An actor that existed before the load has old values and needs them.
  if ((reason & kAwakeDidLoad) == 0 || existed)
    ApplyFieldsToActor();
  UpdateInterpolationInfo();
  if (active)
    SyncActorPoseFromTransform();
  // Only a kinematic body may keep the mark that SyncActorPoseFromTransform sets.
  if (!m_Actor->IsKinematic())
    m_PoseFromTransform = 0;
  // True on activation, and when the body is newly added outside a load. A plain load does not
  // send the message.
  if ((reason & kAwakeActivation) != 0 || ((reason & kAwakeDidLoad) == 0 && !existed))
  {
    // Colliders below that were made before this body move onto it.
    if (Transform* t = ComponentTransform(*this))
    {
      MessageArgument none;
      t->SendEngineMessageToHierarchy(kForceRecreateCollider, none);
    }
  }
  // Comes last because it depends on the scene CreateActor chose; an inactive body is left out of
  // the buckets.
  AddToDepthOrder();
}

void Rigidbody::Deactivate(DeactivationKind kind)
{
  Super::Deactivate(kind);
  // A body that is only switched off is parked in the inactive scene and keeps its actor. When
  // destruction follows, the move is skipped, since the destructor releases the actor.
  if (kind != kWillDestroyGameObjectDeactivate && kind != kWillDestroySingleComponentDeactivate)
    CreateActor(false);
  m_DepthNode.RemoveFromList();
}

// ---------------------------------------------------------------- script-facing operations

Vector3f Rigidbody::GetVelocity() const { return m_Actor != nullptr ? FromPx(m_Actor->GetLinearVelocity()) : Vector3f(0, 0, 0); }
void Rigidbody::SetVelocity(const Vector3f& v) { if (m_Actor != nullptr) m_Actor->SetLinearVelocity(ToPx(v)); }
Vector3f Rigidbody::GetAngularVelocity() const { return m_Actor != nullptr ? FromPx(m_Actor->GetAngularVelocity()) : Vector3f(0, 0, 0); }
void Rigidbody::SetAngularVelocity(const Vector3f& v) { if (m_Actor != nullptr) m_Actor->SetAngularVelocity(ToPx(v)); }
float Rigidbody::GetDrag() const { return m_Actor != nullptr ? m_Actor->GetLinearDamping() : m_Drag; }
float Rigidbody::GetAngularDrag() const { return m_Actor != nullptr ? m_Actor->GetAngularDamping() : m_AngularDrag; }

void Rigidbody::SetDrag(float drag)
{
  m_Drag = drag;
  if (m_Actor != nullptr)
    m_Actor->SetLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
  m_AngularDrag = drag;
  if (m_Actor != nullptr)
    m_Actor->SetAngularDamping(drag);
}

// Reads as const to callers, but first applies a queued distribution to the actor, so the result
// reflects a SetMass made just before.
float Rigidbody::GetMass() const
{
  const_cast<Rigidbody*>(this)->ApplyPendingMassDistribution();
  return m_Actor != nullptr ? m_Actor->GetMass() : m_Mass;
}

// The field takes the value in every case. The test is written as not greater than zero so that
// NaN, which fails every comparison, is sent down the refusal path too.
void Rigidbody::SetMass(float mass)
{
  m_Mass = mass;
  if (m_Actor == nullptr)
    return;
  if (m_ImplicitMassDistribution)
  {
    // The layer refuses what it cannot take, with its message, and keeps the old mass.
    if (!(mass > 0) || !std::isfinite(mass))
      m_Actor->SetMass(mass);
    else
      UpdateMassDistribution();
  }
  else
    m_Actor->SetMass(mass);
}

void Rigidbody::SetDensity(float density)
{
  // The layer takes a density or a total mass, with 0 for the one not used; the mass updates
  // elsewhere pass 0 and m_Mass.
  if (m_Actor != nullptr)
    m_Actor->UpdateMassFromShapes(density, 0);
}

bool Rigidbody::GetUseGravity() const { return m_Actor != nullptr ? (m_Actor->GetBodyFlags() & kBodyDisableGravity) == 0 : m_UseGravity; }

void Rigidbody::SetUseGravity(bool use)
{
  m_UseGravity = use;
  if (m_Actor == nullptr)
    return;
  if (use)
  {
    m_Actor->ClearBodyFlag(kBodyDisableGravity);
    m_Actor->WakeUp(kWakeCounter);
  }
  else
    m_Actor->RaiseBodyFlag(kBodyDisableGravity);
}

bool Rigidbody::GetIsKinematic() const { return m_Actor != nullptr ? m_Actor->IsKinematic() : m_IsKinematic; }

void Rigidbody::SetIsKinematic(bool kinematic)
{
  m_IsKinematic = kinematic;
  if (m_Actor != nullptr)
  {
    if (kinematic)
      m_Actor->RaiseBodyFlag(kBodyKinematic);
    else
      m_Actor->ClearBodyFlag(kBodyKinematic);
  }
  UpdateInterpolationInfo();
  m_PoseFromTransform = 0;
}

int Rigidbody::GetConstraints() const
{
  return m_Actor != nullptr ? int(m_Actor->GetBodyFlags() & kBodyFrozenMask) : (m_Constraints & int(kBodyFrozenMask));
}

void Rigidbody::SetConstraints(int constraints)
{
  int c = constraints & int(kBodyFrozenMask);
  if (m_Actor != nullptr)
  {
    // All frozen bits are cleared before the wanted ones are raised, so the call replaces the
    // constraints instead of adding to them.
    m_Actor->ClearBodyFlag(kBodyFrozenMask);
    if (c != 0)
      m_Actor->RaiseBodyFlag(UInt32(c));
  }
  m_Constraints = c;
}

// True only when all three 0x70 bits are set; a partly frozen 0x30 answers false.
bool Rigidbody::GetFreezeRotation() const { return (GetConstraints() & 0x70) == 0x70; }

void Rigidbody::SetFreezeRotation(bool freeze)
{
  int c = GetConstraints();
  // The 0xe bits survive either way. From 0x12, freezing gives 0x72 and unfreezing gives 0x2,
  // which also drops a rotation bit that was set on its own.
  c = freeze ? ((c & 0xe) | 0x70) : (c & 0xe);
  SetConstraints(c);
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
  if (mode == m_AppliedCollisionDetection)
    return;
  // Both fields are written before the shapes are rebuilt, so that a collider asking this body for
  // its mode during the rebuild gets the new one.
  m_CollisionDetection = m_AppliedCollisionDetection = mode;
  for (Collider* c : AttachedColliders())
    c->RecreateShape();
}

// The forces and torques below first flush a queued mass update, because the motion they cause
// depends on mass and inertia; otherwise they would act on the old distribution.
void Rigidbody::AddForce(const Vector3f& force, int mode) { ApplyPendingMassDistribution(); if (m_Actor != nullptr) m_Actor->AddForce(ToPx(force), mode); }
void Rigidbody::AddRelativeForce(const Vector3f& force, int mode) { ApplyPendingMassDistribution(); if (m_Actor != nullptr) m_Actor->AddLocalForce(ToPx(force), mode); }
void Rigidbody::AddTorque(const Vector3f& torque, int mode) { ApplyPendingMassDistribution(); if (m_Actor != nullptr) m_Actor->AddTorque(ToPx(torque), mode); }
void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode) { ApplyPendingMassDistribution(); if (m_Actor != nullptr) m_Actor->AddLocalTorque(ToPx(torque), mode); }

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
  ApplyPendingMassDistribution();
  if (m_Actor != nullptr)
    m_Actor->AddForceAtPos(ToPx(force), ToPx(position), mode);
}

// Pushes the body away from a point, at the nearest spot on its bounds. Strength depends on the
// distance to the real position, while direction is taken from a centre lowered by
// upwardsModifier, which tilts the push upwards. With force 100, radius 10 and a nearest point 5
// away the falloff is 0.5 and the force 50; at the radius and beyond it is 0.
void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
  ApplyPendingMassDistribution();
  if (m_Actor == nullptr)
    return;
  Vector3f centre = position - Vector3f(0, upwardsModifier, 0);
  Vector3f p;
  float s = 0;
  ClosestPointOnBounds(position, p, s);
  // The point of application is looked up again for the lowered centre, but s keeps the distance
  // found for the real position.
  if (upwardsModifier != 0)
  {
    float unused = 0;
    ClosestPointOnBounds(centre, p, unused);
  }
  // s is a squared distance, hence the root. A radius near zero would divide by almost nothing, so
  // it means full force at any distance.
  float falloff = radius > 1e-5f ? 1.0f - std::clamp(std::sqrt(s) / radius, 0.0f, 1.0f) : 1.0f;
  Vector3f d = p - centre;
  float length = Magnitude(d);
  // When the centre and the nearest point coincide there is no direction to normalise, and the
  // push goes straight up.
  d = length > 1e-5f ? d / length : Vector3f(0, 1, 0);
  if (!m_Actor->IsKinematic())
    m_Actor->AddForceAtPos(ToPx(d * (falloff * force)), ToPx(p), mode);
}

void Rigidbody::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance) const
{
  // With no shapes the centre of mass stands in for the bounds; with no actor the point itself is
  // returned, at distance 0.
  if (m_Actor == nullptr || m_Actor->GetShapeCount() == 0)
  {
    closest = m_Actor != nullptr ? FromPx(m_Actor->GetCenterOfMassGlobal()) : point;
    sqrDistance = SqrMagnitude(closest - point);
    return;
  }
  // Starting from infinity lets the first box with a finite distance fill in the result.
  sqrDistance = std::numeric_limits<float>::infinity();
  for (int i = 0; i < m_Actor->GetShapeCount(); ++i)
  {
    PxVec3 mn, mx;
    m_Actor->GetShape(i)->GetWorldBounds(mn, mx);
    // The box is built from centre and half size: corners (0, 0, 0) and (2, 4, 2) give centre (1,
    // 2, 1) and extent (1, 2, 1). These are world-aligned boxes, so the answer can lie off the
    // real surface of a rotated shape.
    AABB box((FromPx(mn) + FromPx(mx)) * 0.5f, (FromPx(mx) - FromPx(mn)) * 0.5f);
    Vector3f candidate;
    float d = 0;
    CalculateClosestPointOnAABB(point, box, candidate, d);
    if (d < sqrDistance)
    {
      sqrDistance = d;
      closest = candidate;
    }
  }
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
  return m_Actor != nullptr ? FromPx(m_Actor->GetPointVelocity(ToPx(worldPoint))) : Vector3f(0, 0, 0);
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& localPoint) const
{
  return m_Actor != nullptr ? FromPx(m_Actor->GetLocalPointVelocity(ToPx(localPoint))) : Vector3f(0, 0, 0);
}

Vector3f Rigidbody::GetCenterOfMass() const { const_cast<Rigidbody*>(this)->ApplyPendingMassDistribution(); return m_Actor != nullptr ? FromPx(m_Actor->GetCenterOfMassLocal()) : Vector3f(0, 0, 0); }
Vector3f Rigidbody::GetWorldCenterOfMass() const { const_cast<Rigidbody*>(this)->ApplyPendingMassDistribution(); return m_Actor != nullptr ? FromPx(m_Actor->GetCenterOfMassGlobal()) : Vector3f(0, 0, 0); }
Vector3f Rigidbody::GetInertiaTensor() const { const_cast<Rigidbody*>(this)->ApplyPendingMassDistribution(); return m_Actor != nullptr ? FromPx(m_Actor->GetInertiaTensor()) : Vector3f(1, 1, 1); }
Quaternionf Rigidbody::GetInertiaTensorRotation() const { return m_Actor != nullptr ? FromPx(m_Actor->GetInertiaTensorRotation()) : Quaternionf(0, 0, 0, 1); }

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
  // The queued update must run before the flag is cleared. In the other order it would be
  // discarded, and a mass set earlier would not reach the actor. The two inertia setters below
  // keep the same order.
  ApplyPendingMassDistribution();
  m_ImplicitMassDistribution = false;
  if (m_Actor != nullptr)
    m_Actor->SetCenterOfMassLocal(ToPx(centre));
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
  ApplyPendingMassDistribution();
  m_ImplicitMassDistribution = false;
  if (m_Actor != nullptr)
    m_Actor->SetInertiaTensor(ToPx(inertia));
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
  ApplyPendingMassDistribution();
  m_ImplicitMassDistribution = false;
  if (m_Actor != nullptr)
    m_Actor->SetInertiaTensorRotation(ToPx(rotation));
}

// Stored inverted in the layer. Without an actor the answer is true, and a value set then is not
// remembered.
bool Rigidbody::GetDetectCollisions() const { return m_Actor == nullptr || !m_Actor->GetDisableCollision(); }
void Rigidbody::SetDetectCollisions(bool detect) { if (m_Actor != nullptr) m_Actor->SetDisableCollision(!detect); }

Vector3f Rigidbody::GetPosition() const { return m_Actor != nullptr ? FromPx(m_Actor->GetGlobalPose().p) : Vector3f(0, 0, 0); }
Quaternionf Rigidbody::GetRotation() const { return m_Actor != nullptr ? FromPx(m_Actor->GetGlobalPose().q) : Quaternionf(0, 0, 0, 1); }

void Rigidbody::SetPosition(const Vector3f& position)
{
  if (m_Actor == nullptr)
    return;
  if (m_Actor->IsKinematic())
  {
    m_Actor->SetGlobalPosition(ToPx(position));
    // The target is set along with the position, so the next step does not carry the kinematic
    // body back to an older target.
    m_Actor->MoveGlobalPosition(ToPx(position));
    // The pose now comes from the caller, not from the transform, so the mark is cleared.
    m_PoseFromTransform = 0;
    return;
  }
  if (m_InterpolationInfo != nullptr)
    m_InterpolationInfo->disabled = 1;
  m_Actor->SetGlobalPosition(ToPx(position));
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
  if (m_Actor == nullptr)
    return;
  if (m_Actor->IsKinematic())
  {
    m_Actor->SetGlobalOrientation(ToPx(rotation));
    m_Actor->MoveGlobalOrientation(ToPx(rotation));
    m_PoseFromTransform = 0;
    return;
  }
  if (m_InterpolationInfo != nullptr)
    m_InterpolationInfo->disabled = 1;
  m_Actor->SetGlobalOrientation(ToPx(rotation));
}

// A kinematic body only receives a target and gets there during the step. A dynamic one is placed
// at once, but unlike SetPosition this leaves its interpolation record enabled.
void Rigidbody::MovePosition(const Vector3f& position)
{
  if (m_Actor == nullptr)
    return;
  if (m_Actor->IsKinematic())
  {
    m_Actor->MoveGlobalPosition(ToPx(position));
    m_PoseFromTransform = 0;
  }
  else
    m_Actor->SetGlobalPosition(ToPx(position));
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
  if (m_Actor == nullptr)
    return;
  if (m_Actor->IsKinematic())
  {
    m_Actor->MoveGlobalOrientation(ToPx(rotation));
    m_PoseFromTransform = 0;
  }
  else
    m_Actor->SetGlobalOrientation(ToPx(rotation));
}

void Rigidbody::SetInterpolation(int mode)
{
  // Anything that is not 0 after the cut to 8 bits turns interpolation on.
  m_Interpolate = UInt8(mode);
  UpdateInterpolationInfo();
}

void Rigidbody::Sleep() { if (m_Actor != nullptr) m_Actor->PutToSleep(); }
void Rigidbody::WakeUp() { if (m_Actor != nullptr) m_Actor->WakeUp(kWakeCounter); }
bool Rigidbody::IsSleeping() const { return m_Actor != nullptr && m_Actor->IsSleeping(); }
int Rigidbody::GetSolverIterationCount() const { return m_Actor != nullptr ? m_Actor->GetSolverIterationCount() : 0; }
// This and the sleep and angular velocity limits below live in the actor alone; without one a set
// value is lost and the getters answer 0.
void Rigidbody::SetSolverIterationCount(int count) { if (m_Actor != nullptr) m_Actor->SetSolverIterationCount(count); }
float Rigidbody::GetSleepVelocity() const { return m_Actor != nullptr ? m_Actor->GetSleepLinearVelocity() : 0.0f; }
void Rigidbody::SetSleepVelocity(float v) { if (m_Actor != nullptr) m_Actor->SetSleepLinearVelocity(v); }
float Rigidbody::GetSleepAngularVelocity() const { return m_Actor != nullptr ? m_Actor->GetSleepAngularVelocity() : 0.0f; }
void Rigidbody::SetSleepAngularVelocity(float v) { if (m_Actor != nullptr) m_Actor->SetSleepAngularVelocity(v); }
float Rigidbody::GetMaxAngularVelocity() const { return m_Actor != nullptr ? m_Actor->GetMaxAngularVelocity() : 0.0f; }
void Rigidbody::SetMaxAngularVelocity(float v) { if (m_Actor != nullptr) m_Actor->SetMaxAngularVelocity(v); }

// Sweeps the body's shapes through the scene its actor is in, against all layers. hit is written
// only when the result is true.
bool Rigidbody::SweepTest(const Vector3f& direction, float distance, RaycastHit& hit)
{
  if (m_Actor == nullptr)
    return false;
  if (distance == std::numeric_limits<float>::infinity())
    distance = kInfiniteSweepDistance;
  PhysicsRayHit h;
  if (!m_Actor->GetScene().SweepActorClosest(*m_Actor, ToPx(direction), distance, 0xFFFFFFFFu, h))
    return false;
  hit = RaycastHitFromLayerHit(h);
  return true;
}

// The returned list is shared by all bodies and cleared by the next call on any of them, so a
// caller that keeps the hits must copy them. It exists only between InitializeClass and
// CleanupClass.
const std::vector<RaycastHit>& Rigidbody::SweepTestAll(const Vector3f& direction, float distance)
{
  std::vector<RaycastHit>& results = *gSweepResults;
  results.clear();
  if (m_Actor == nullptr)
    return results;
  if (distance == std::numeric_limits<float>::infinity())
    distance = kInfiniteSweepDistance;
  std::vector<PhysicsRayHit> hits;
  m_Actor->GetScene().SweepActorAll(*m_Actor, ToPx(direction), distance, 0xFFFFFFFFu, 128, hits);
  for (const PhysicsRayHit& h : hits)
    results.push_back(RaycastHitFromLayerHit(h));
  return results;
}

bool Rigidbody::GetUseConeFriction() const
{
  // The layer stores the opposite flag, so a body without an actor reports the default, true.
  return m_Actor == nullptr || !m_Actor->GetConeFrictionDisabled();
}

void Rigidbody::SetUseConeFriction(bool use)
{
  if (m_Actor != nullptr)
    m_Actor->SetConeFrictionDisabled(!use);
}

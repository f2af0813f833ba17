/*
 * Drives one actor's Bullet object: its pose, mass, shapes, flags, forces and sleep. The object's
 * world transform is the actor's pose times m_MassFrame, because the kit puts a body's origin at
 * its centre of mass; methods that read or write a pose convert between the two. The actor's
 * fields hold the wanted state, and the Apply methods push it to the kit. A change of shapes or
 * mass frame goes through RebuildCompound, which remakes the collision shape and ends in Reinsert,
 * so that the world drops what it cached about the object. Calls that need a rigid body do nothing
 * on an actor without one.
 */
#include "Platform/Bullet/PhysicsSceneDetail.h"

#include "Platform/Bullet/PhysicsCloth.h"
#include "Platform/Bullet/PhysicsHeightField.h"
#include "Platform/Bullet/PhysicsJoint.h"
#include <algorithm>
#include <cmath>

using namespace PhysicsSceneDetail;

// ---------------------------------------------------------------- actors

namespace
{
// Serves only to share out mass between shapes. A capsule's height is its cylinder part alone:
// radius 0.5 and height 1 give 0.785 + 0.524 = 1.309. Wheels and height fields count as 0, which
// UpdateMassFromShapes raises to a tiny positive value.
float ShapeVolume(const PhysicsShapeDesc& d, const void* kitShape)
{
  const float pi = 3.14159265f;
  switch (d.kind)
  {
  case kPhysicsWheelShape:
    return 0;
  case kPhysicsConvexMeshShape:
  case kPhysicsTriangleMeshShape:
  {
    // The bounds stand in for the mesh's own volume.
    btVector3 mn, mx;
    static_cast<const btCollisionShape*>(kitShape)->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 e = mx - mn;
    // A flat mesh has an extent of 0 on one axis; the lower limit keeps its volume, and so its
    // share of the mass, above zero.
    return std::max(e.x(), kMinExtent) * std::max(e.y(), kMinExtent) * std::max(e.z(), kMinExtent);
  }
  case kPhysicsBoxShape: return 8.0f * d.halfExtents.x * d.halfExtents.y * d.halfExtents.z;
  case kPhysicsSphereShape: return 4.0f / 3.0f * pi * d.radius * d.radius * d.radius;
  case kPhysicsCapsuleShape: return pi * d.radius * d.radius * d.height + 4.0f / 3.0f * pi * d.radius * d.radius * d.radius;
  case kPhysicsHeightFieldShape: return 0;
  }
  return 0;
}
}

PhysicsActor::~PhysicsActor() = default;

// Takes the object out of the world, if it is there, and adds it again. The kit picks a body's
// collision filter from its static and kinematic flags at the moment of adding, and removal drops
// its pairs and contacts, so flags, mass and shape must be final before this call.
void PhysicsActor::Reinsert()
{
  btDiscreteDynamicsWorld& world = m_Scene->m_Impl->world;
  btCollisionObject* o = static_cast<btCollisionObject*>(m_Object);
  btRigidBody* rb = btRigidBody::upcast(o);
  if (m_InWorld)
  {
    if (rb != nullptr)
      world.removeRigidBody(rb);
    else
      world.removeCollisionObject(o);
  }
  if (rb != nullptr)
  {
    world.addRigidBody(rb);
    // Adding a dynamic body gives it the world's gravity, so an actor without gravity has to be
    // zeroed again after each insertion.
    if ((m_BodyFlags & kBodyDisableGravity) != 0)
      rb->setGravity(btVector3(0, 0, 0));
    // The game moves a kinematic body, not forces, so the kit must not put it to sleep for lack of
    // velocity.
    if (IsKinematic())
      rb->forceActivationState(DISABLE_DEACTIVATION);
  }
  else
    world.addCollisionObject(o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
  m_InWorld = true;
}

// Refills the compound from m_Shapes and chooses what the kit object collides with. Needed after a
// change to the shapes or to m_MassFrame, since the children are placed relative to that frame.
// Triggers and wheels are only noted in flags, not added; with no solid shape the empty compound
// is used.
void PhysicsActor::RebuildCompound()
{
  btCompoundShape* compound = static_cast<btCompoundShape*>(m_Compound);
  while (compound->getNumChildShapes() > 0)
    compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
  // Shape poses are given in the actor's frame, the children's in the mass frame. With the mass
  // frame at (0, 1, 0) and a shape at (0, 1, 0), the child lands at the origin, and the shape can
  // then be used without the compound.
  btTransform massInverse = ToBt(m_MassFrame).inverse();
  m_HasTriggers = false;
  m_HasWheels = false;
  for (PhysicsShape* s : m_Shapes)
  {
    m_HasTriggers = m_HasTriggers || s->m_TriggerObject != nullptr;
    m_HasWheels = m_HasWheels || s->m_Wheel != nullptr;
    if (!s->m_Desc.trigger && s->m_Wheel == nullptr)
    {
      // The count before the add is the index the new child gets, so both tags must be set ahead
      // of addChildShape.
      if (s->m_Desc.kind == kPhysicsTriangleMeshShape)
        static_cast<LayerTriangleMeshShape*>(s->m_KitShape)->childTag = compound->getNumChildShapes();
      SetHeightFieldKitShapeChildIndex(s->m_KitShape, compound->getNumChildShapes());
      compound->addChildShape(massInverse * ToBt(s->m_Desc.localPose), static_cast<btCollisionShape*>(s->m_KitShape));
    }
  }
  compound->recalculateLocalAabb();
  // One solid shape in the kit's frame needs no compound: the kit then pairs it by its own
  // algorithms (as it does plain shapes), not through a compound's child tree per pair.
  btCollisionShape* used = compound;
  if (compound->getNumChildShapes() == 1)
  {
    const btTransform& child = compound->getChildTransform(0);
    btQuaternion q = child.getRotation();
    // Only x, y and z of the quaternion are tested: when they are near zero, w is 1 or -1, and
    // both mean no rotation. The limits are on squared lengths, so 1e-12 allows about 1e-6.
    if (child.getOrigin().length2() < 1e-12f && q.x() * q.x() + q.y() * q.y() + q.z() * q.z() < 1e-12f)
      used = compound->getChildShape(0);
  }
  btCollisionObject* o = static_cast<btCollisionObject*>(m_Object);
  o->setCollisionShape(used);
  // DirectPairMayCollide reads this index. A lone shape is filtered by its group there; -1 lets
  // the pair through, and ShapePairCallback then filters the compound's children one by one.
  o->setUserIndex2(used != compound ? static_cast<PhysicsShape*>(used->getUserPointer())->m_Desc.group : -1);
  ApplyContinuousCollision();
  SyncTriggers();
  // The kit's cached pairs name child indices that just changed.
  Reinsert();
}

// Takes the smallest positive radius among the shapes: 0, 0.3 and 0.1 give 0.1. Shapes without a
// radius neither lower it nor count for m_CCDAgainstBodies. If none has one, the threshold stays
// 0, which turns the kit's sweep off.
void PhysicsActor::ApplyContinuousCollision()
{
  m_CCDRadius = 0;
  m_CCDAgainstBodies = false;
  for (PhysicsShape* s : m_Shapes)
  {
    float r = ContinuousRadius(*s);
    if (!(r > 0))
      continue;
    m_CCDRadius = m_CCDRadius > 0 ? std::min(m_CCDRadius, r) : r;
    m_CCDAgainstBodies = m_CCDAgainstBodies || s->m_Desc.dynamicDynamicCCD;
  }
  // A step that moves the body further than its smallest sphere's radius sweeps.
  if (btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(m_Object)))
    rb->setCcdMotionThreshold(m_CCDRadius);
}

// Triggers are collision objects of their own, not children of the compound, so the kit does not
// carry them along with the body. They are placed from the actor's pose, without the mass frame,
// and their bounds are refreshed at once.
void PhysicsActor::SyncTriggers()
{
  if (!m_HasTriggers)
    return;
  btTransform actorPose = ToBt(GetGlobalPose());
  for (PhysicsShape* s : m_Shapes)
    if (btCollisionObject* t = static_cast<btCollisionObject*>(s->m_TriggerObject))
    {
      t->setWorldTransform(actorPose * ToBt(s->m_Desc.localPose));
      m_Scene->m_Impl->world.updateSingleAabb(t);
    }
}

// Hands m_Mass and m_Inertia to the kit, or zero mass while the actor is kinematic. The two fields
// keep their values meanwhile, so clearing the kinematic flag brings the old mass back.
void PhysicsActor::ApplyMassProperties()
{
  btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(m_Object));
  if (rb == nullptr)
    return;
  if (IsKinematic())
  {
    rb->setMassProps(0, btVector3(0, 0, 0));
    // Zero mass makes setMassProps mark the body static, so this must follow it to swap that mark
    // for the kinematic one.
    rb->setCollisionFlags((rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  else
  {
    rb->setMassProps(m_Mass, ToBt(m_Inertia));
    rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  rb->updateInertiaTensor();
}

void PhysicsActor::ApplyFactors()
{
  btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(m_Object));
  if (rb == nullptr)
    return;
  uint32_t f = m_BodyFlags;
  rb->setLinearFactor(btVector3(f & kBodyFrozenPosX ? 0 : 1, f & kBodyFrozenPosY ? 0 : 1, f & kBodyFrozenPosZ ? 0 : 1));
  // The angular factor is in world axes for the kit; the mass frame is kept aligned
  // with the actor while rotations are frozen, so the actor's axes serve.
  rb->setAngularFactor(btVector3(f & kBodyFrozenRotX ? 0 : 1, f & kBodyFrozenRotY ? 0 : 1, f & kBodyFrozenRotZ ? 0 : 1));
}

// Undoes the mass frame: the kit's transform is pose * massFrame, so multiplying by the frame's
// inverse on the right leaves the pose.
PxPose PhysicsActor::GetGlobalPose() const
{
  const btCollisionObject* o = static_cast<const btCollisionObject*>(m_Object);
  return FromBt(o->getWorldTransform() * ToBt(m_MassFrame).inverse());
}

// Places the actor at once, and drops a pending kinematic target so that it does not pull the
// actor away again. Velocities and the sleep state are left alone.
void PhysicsActor::SetGlobalPose(const PxPose& pose)
{
  if (!Finite(pose.p) || !Finite(pose.q))
  {
    Report("Actor::setGlobalPose: the pose must be finite");
    return;
  }
  btCollisionObject* o = static_cast<btCollisionObject*>(m_Object);
  btTransform t = ToBt(pose) * ToBt(m_MassFrame);
  o->setWorldTransform(t);
  // The kit works out a kinematic body's velocity from the difference between these two
  // transforms; setting both keeps a jump from counting as motion.
  o->setInterpolationWorldTransform(t);
  m_HasKinematicTarget = false;
  if (m_InWorld)
    m_Scene->m_Impl->world.updateSingleAabb(o);
  SyncTriggers();
}

void PhysicsActor::SetGlobalPosition(const PxVec3& p)
{
  PxPose pose = GetGlobalPose();
  pose.p = p;
  SetGlobalPose(pose);
}

void PhysicsActor::SetGlobalOrientation(const PxQuat& q)
{
  PxPose pose = GetGlobalPose();
  pose.q = q;
  SetGlobalPose(pose);
}

// Only records a target; the body does not move here. The first move since the last target takes
// the orientation from the current pose, and a later one changes just its own half, so a position
// move followed by an orientation move makes one combined target.
void PhysicsActor::MoveGlobalPosition(const PxVec3& p)
{
  if (!Finite(p))
  {
    Report("Actor::moveGlobalPosition: the position must be finite");
    return;
  }
  if (!m_HasKinematicTarget)
    m_KinematicTarget = GetGlobalPose();
  m_KinematicTarget.p = p;
  m_HasKinematicTarget = true;
}

void PhysicsActor::MoveGlobalOrientation(const PxQuat& q)
{
  if (!Finite(q))
  {
    Report("Actor::moveGlobalOrientation: the orientation must be finite");
    return;
  }
  if (!m_HasKinematicTarget)
    m_KinematicTarget = GetGlobalPose();
  m_KinematicTarget.q = q;
  m_HasKinematicTarget = true;
}

PxVec3 PhysicsActor::GetLinearVelocity() const
{
  const btRigidBody* rb = Body(m_Object);
  return rb != nullptr ? FromBt(rb->getLinearVelocity()) : PxVec3();
}

PxVec3 PhysicsActor::GetAngularVelocity() const
{
  const btRigidBody* rb = Body(m_Object);
  return rb != nullptr ? FromBt(rb->getAngularVelocity()) : PxVec3();
}

void PhysicsActor::SetLinearVelocity(const PxVec3& v)
{
  if (!Finite(v))
  {
    Report("Actor::setLinearVelocity: the velocity must be finite");
    return;
  }
  if (btRigidBody* rb = Body(m_Object))
  {
    rb->setLinearVelocity(ToBt(v));
    // A zero velocity does not wake the body, so stopping a sleeping actor leaves it asleep.
    if (v.x != 0 || v.y != 0 || v.z != 0)
      WakeUp();
  }
}

void PhysicsActor::SetAngularVelocity(const PxVec3& v)
{
  if (!Finite(v))
  {
    Report("Actor::setAngularVelocity: the velocity must be finite");
    return;
  }
  if (btRigidBody* rb = Body(m_Object))
  {
    rb->setAngularVelocity(ToBt(v));
    if (v.x != 0 || v.y != 0 || v.z != 0)
      WakeUp();
  }
}

void PhysicsActor::SetMass(float mass)
{
  if (!m_Dynamic)
    return;
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
  if (!(mass > 0) || !Finite(mass))
  {
    Report("Actor::setMass: the mass must be greater than 0");
    return;
  }
  // Inertia grows in proportion to mass when the shape stays the same: going from mass 2 to 6
  // multiplies it by 3. Without an earlier mass there is no ratio to apply, and the inertia stays
  // as it is.
  if (m_Mass > 0)
  {
    float scale = mass / m_Mass;
    m_Inertia = PxVec3(m_Inertia.x * scale, m_Inertia.y * scale, m_Inertia.z * scale);
  }
  m_Mass = mass;
  ApplyMassProperties();
}

// Works out mass, inertia and mass frame from the solid shapes. A positive totalMass wins over the
// density, which then only weighs the shapes equally by volume; a density of 0 or less counts as
// 1.
void PhysicsActor::UpdateMassFromShapes(float density, float totalMass)
{
  if (!m_Dynamic)
    return;
  // Solid shapes only: triggers carry no mass.
  std::vector<PhysicsShape*> solids;
  for (PhysicsShape* s : m_Shapes)
    if (!s->m_Desc.trigger && s->m_Wheel == nullptr)
      solids.push_back(s);
  float mass = totalMass > 0 ? totalMass : 0;
  if (solids.empty())
  {
    // With no solid shape to measure, the given total is used, then the mass the actor already
    // has, then 1.
    if (mass <= 0)
      mass = m_Mass > 0 ? m_Mass : 1;
    m_Mass = mass;
    // 0.4 times the mass is the inertia of a solid sphere of radius 1.
    m_Inertia = PxVec3(mass * 0.4f, mass * 0.4f, mass * 0.4f);
    m_MassFrame = PxPose();
  }
  else
  {
    btCompoundShape temp(false, int(solids.size()));
    std::vector<btScalar> masses;
    float volume = 0;
    for (PhysicsShape* s : solids)
    {
      // Children go in at their poses in the actor's frame, so the principal transform comes out
      // in that frame and can serve directly as the new m_MassFrame.
      temp.addChildShape(ToBt(s->m_Desc.localPose), static_cast<btCollisionShape*>(s->m_KitShape));
      // The lower limit keeps the sum of the masses above zero, which the division below and the
      // kit's principal axis calculation both need.
      float v = std::max(ShapeVolume(s->m_Desc, s->m_KitShape), 1e-9f);
      masses.push_back(v * (density > 0 ? density : 1));
      volume += v;
    }
    float sum = 0;
    for (btScalar m : masses)
      sum += m;
    if (mass <= 0)
      mass = sum;
    // Rescales the shares to add up to the wanted mass. Volumes 1 and 3 at density 2 weigh 2 and
    // 6; with a totalMass of 4 they become 1 and 3.
    for (btScalar& m : masses)
      m *= mass / sum;
    btTransform principal;
    btVector3 inertia;
    temp.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    // Frozen rotations keep the mass frame aligned with the actor (the kit freezes
    // world axes of the body frame).
    if ((m_BodyFlags & (kBodyFrozenRotX | kBodyFrozenRotY | kBodyFrozenRotZ)) != 0)
      principal.setRotation(btQuaternion::getIdentity());
    m_Mass = mass;
    // The kit reads an inertia of exactly 0 as one that cannot be turned about that axis, so each
    // component is kept slightly above it.
    m_Inertia = PxVec3(std::max(inertia.x(), 1e-7f), std::max(inertia.y(), 1e-7f), std::max(inertia.z(), 1e-7f));
    // Must be read before m_MassFrame changes, as GetGlobalPose depends on it. Writing the
    // transform back with the new frame keeps the actor where it was while the body's origin moves
    // to the new centre of mass.
    PxPose pose = GetGlobalPose();
    m_MassFrame = FromBt(principal);
    btCollisionObject* o = static_cast<btCollisionObject*>(m_Object);
    btTransform t = ToBt(pose) * principal;
    o->setWorldTransform(t);
    o->setInterpolationWorldTransform(t);
    (void)volume;
  }
  ApplyMassProperties();
  RebuildCompound();
}

PxVec3 PhysicsActor::GetCenterOfMassLocal() const { return m_MassFrame.p; }

PxVec3 PhysicsActor::GetCenterOfMassGlobal() const
{
  return FromBt(static_cast<const btCollisionObject*>(m_Object)->getWorldTransform().getOrigin());
}

// Reads the pose with the old frame and sets it again with the new one, so the actor stays in
// place and only the body's origin shifts. The children must then be placed anew. SetGlobalPose
// also drops a pending kinematic target.
void PhysicsActor::SetCenterOfMassLocal(const PxVec3& p)
{
  if (!m_Dynamic || !Finite(p))
    return;
  PxPose pose = GetGlobalPose();
  m_MassFrame.p = p;
  SetGlobalPose(pose);
  RebuildCompound();
}

PxVec3 PhysicsActor::GetInertiaTensor() const { return m_Inertia; }

void PhysicsActor::SetInertiaTensor(const PxVec3& inertia)
{
  if (!m_Dynamic)
    return;
  // Zero is accepted on an axis: the kit then gives it an inverse inertia of 0, so torque does not
  // turn the body about it.
  if (!Finite(inertia) || inertia.x < 0 || inertia.y < 0 || inertia.z < 0)
  {
    Report("Actor::setMassSpaceInertiaTensor: the inertia must be finite and not negative");
    return;
  }
  m_Inertia = inertia;
  ApplyMassProperties();
}

PxQuat PhysicsActor::GetInertiaTensorRotation() const { return m_MassFrame.q; }

void PhysicsActor::SetInertiaTensorRotation(const PxQuat& q)
{
  if (!m_Dynamic || !Finite(q))
    return;
  PxPose pose = GetGlobalPose();
  m_MassFrame.q = q;
  SetGlobalPose(pose);
  RebuildCompound();
}

void PhysicsActor::SetLinearDamping(float d)
{
  if (!(d >= 0) || !Finite(d))
  {
    Report("Actor::setLinearDamping: the damping must not be negative");
    return;
  }
  m_LinearDamping = d;
  if (btRigidBody* rb = Body(m_Object))
    rb->setDamping(m_LinearDamping, m_AngularDamping);
}

void PhysicsActor::SetAngularDamping(float d)
{
  if (!(d >= 0) || !Finite(d))
  {
    Report("Actor::setAngularDamping: the damping must not be negative");
    return;
  }
  m_AngularDamping = d;
  if (btRigidBody* rb = Body(m_Object))
    rb->setDamping(m_LinearDamping, m_AngularDamping);
}

// The flag may combine several bits, and the call is skipped only if all are already set. Only a
// change of the kinematic state needs new mass properties and a reinsertion.
void PhysicsActor::RaiseBodyFlag(uint32_t flag)
{
  if (!m_Dynamic || (m_BodyFlags & flag) == flag)
    return;
  bool kinematicBefore = IsKinematic();
  m_BodyFlags |= flag;
  ApplyFactors();
  if (IsKinematic() != kinematicBefore)
  {
    ApplyMassProperties();
    btRigidBody* rb = Body(m_Object);
    // Leftover velocity and an old interpolation transform would otherwise show as motion of a
    // body that is now only placed.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    Reinsert();
  }
  if ((flag & kBodyDisableGravity) != 0)
    Body(m_Object)->setGravity(btVector3(0, 0, 0));
}

// Skipped only if none of the given bits is set. The mass must be back before Reinsert, since the
// world then files the body as dynamic and gives it gravity.
void PhysicsActor::ClearBodyFlag(uint32_t flag)
{
  if (!m_Dynamic || (m_BodyFlags & flag) == 0)
    return;
  bool kinematicBefore = IsKinematic();
  m_BodyFlags &= ~flag;
  ApplyFactors();
  if (IsKinematic() != kinematicBefore)
  {
    ApplyMassProperties();
    m_HasKinematicTarget = false;
    Reinsert();
    // While kinematic the body was barred from sleeping; forcing the state lifts that, which a
    // plain setActivationState would not. WakeUp works here because the kinematic bit is already
    // cleared.
    Body(m_Object)->forceActivationState(ACTIVE_TAG);
    WakeUp();
  }
  if ((flag & kBodyDisableGravity) != 0)
    Body(m_Object)->setGravity(ToBt(m_Scene->GetGravity()));
}

void PhysicsActor::SetContactReportGroup(int group)
{
  btCollisionObject* o = static_cast<btCollisionObject*>(m_Object);
  bool wasSilent = GroupReportFlags(m_ContactGroup) == 0;
  m_ContactGroup = group;
  // The report walk reads it off the kit object, beside the kind it reads anyway.
  m_Scene->m_Impl->world.SetReportFlags(*o, GroupReportFlags(group));
  // Contacts need entering only when the actor goes from reporting nothing to reporting something
  // while in the world.
  if (!wasSilent || GroupReportFlags(group) == 0 || !m_InWorld)
    return;
  // The walk skips pairs that report nothing: those of this actor touching now are
  // entered as the last walk would have, so they report no start they did not make.
  PhysicsScene::Impl& impl = *m_Scene->m_Impl;
  std::vector<PhysicsScene::Impl::TouchingPair>& touching = impl.touchingActors;
  for (int i = 0; i < impl.dispatcher.getNumManifolds(); ++i)
  {
    const btPersistentManifold* m = impl.dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* other = m->getBody0() == o ? m->getBody1() : m->getBody1() == o ? m->getBody0() : nullptr;
    // Triggers and other kinds of object are passed over; the index check also makes the cast of
    // the user pointer below valid.
    if (other == nullptr || other->getUserIndex() != kActorObject)
      continue;
    bool touches = false;
    for (int p = 0; p < m->getNumContacts() && !touches; ++p)
      touches = m->getContactPoint(p).getDistance() <= kTouchDistance;
    if (!touches)
      continue;
    PhysicsScene::Impl::TouchingPair pair;
    PhysicsActor* b = static_cast<PhysicsActor*>(other->getUserPointer());
    // The lower serial comes first, so a pair has one key whichever actor asks: serials 7 and 3
    // give a = 3 and b = 7.
    pair.a = m_Serial < b->m_Serial ? this : b;
    pair.b = m_Serial < b->m_Serial ? b : this;
    pair.key = SerialPair(pair.a->m_Serial, pair.b->m_Serial);
    // The list is kept sorted by key, so the search finds the insertion point, and a pair already
    // there, perhaps from another manifold, is not entered twice.
    auto at = std::lower_bound(touching.begin(), touching.end(), pair, [](const PhysicsScene::Impl::TouchingPair& x, const PhysicsScene::Impl::TouchingPair& y) {
      return x.key < y.key;
    });
    if (at == touching.end() || at->key != pair.key)
      touching.insert(at, pair);
  }
}

void PhysicsActor::SetDisableCollision(bool disable)
{
  if (m_CollisionDisabled == disable)
    return;
  m_CollisionDisabled = disable;
  // Disabled actors are kept apart in the broad phase, whose existing pairs would outlast the
  // change without a reinsertion.
  Reinsert();
}

// Forces are gathered until the kit's next step, while impulses and velocity changes act on the
// velocity at once. An unknown mode is reported and returns before the wake.
void PhysicsActor::AddForce(const PxVec3& f, int mode, bool wake)
{
  btRigidBody* rb = Body(m_Object);
  if (rb == nullptr || IsKinematic())
    return;
  if (!Finite(f))
  {
    Report("Actor::addForce: the force must be finite");
    return;
  }
  btVector3 v = ToBt(f);
  switch (mode)
  {
  case kForceModeForce: rb->applyCentralForce(v); break;
  case kForceModeImpulse: rb->applyCentralImpulse(v); break;
  // Writing the velocity directly bypasses the kit's own factor, so it is applied here to keep
  // frozen axes still.
  case kForceModeVelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + v * rb->getLinearFactor()); break;
  // The kit divides by the mass again: an acceleration of 2 on mass 5 becomes a force of 10 and
  // gives back 2.
  case kForceModeAcceleration: rb->applyCentralForce(v * m_Mass); break;
  default: Report("Actor::addForce: unknown force mode"); return;
  }
  if (wake)
    WakeUp();
}

void PhysicsActor::AddLocalForce(const PxVec3& f, int mode, bool wake)
{
  // Turns the force by the actor's orientation, not by the mass frame's, which may be rotated
  // against it.
  btQuaternion q = ToBt(GetGlobalPose().q);
  AddForce(FromBt(quatRotate(q, ToBt(f))), mode, wake);
}

void PhysicsActor::AddTorque(const PxVec3& t, int mode, bool wake)
{
  btRigidBody* rb = Body(m_Object);
  if (rb == nullptr || IsKinematic())
    return;
  if (!Finite(t))
  {
    Report("Actor::addTorque: the torque must be finite");
    return;
  }
  btVector3 v = ToBt(t);
  btMatrix3x3 inertiaWorld = rb->getInvInertiaTensorWorld().inverse();
  switch (mode)
  {
  case kForceModeForce: rb->applyTorque(v); break;
  case kForceModeImpulse: rb->applyTorqueImpulse(v); break;
  case kForceModeVelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + v * rb->getAngularFactor()); break;
  // Torque is inertia times angular acceleration, so the world inertia cancels the kit's own
  // inverse and the body gains the given acceleration about its axes.
  case kForceModeAcceleration: rb->applyTorque(inertiaWorld * v); break;
  default: Report("Actor::addTorque: unknown force mode"); return;
  }
  if (wake)
    WakeUp();
}

void PhysicsActor::AddLocalTorque(const PxVec3& t, int mode, bool wake)
{
  btQuaternion q = ToBt(GetGlobalPose().q);
  AddTorque(FromBt(quatRotate(q, ToBt(t))), mode, wake);
}

// The position is in world space, and the kit wants the arm from the centre of mass in world axes.
// The two mass-independent modes scale by mass only: a change of 1 on mass 2 is an impulse of 2,
// which moves the centre by 1, while the spin still follows the inertia.
void PhysicsActor::AddForceAtPos(const PxVec3& f, const PxVec3& pos, int mode, bool wake)
{
  btRigidBody* rb = Body(m_Object);
  if (rb == nullptr || IsKinematic())
    return;
  if (!Finite(f) || !Finite(pos))
  {
    Report("Actor::addForceAtPos: the force and position must be finite");
    return;
  }
  btVector3 rel = ToBt(pos) - rb->getCenterOfMassPosition();
  btVector3 v = ToBt(f);
  switch (mode)
  {
  case kForceModeForce: rb->applyForce(v, rel); break;
  case kForceModeImpulse: rb->applyImpulse(v, rel); break;
  case kForceModeVelocityChange: rb->applyImpulse(v * m_Mass, rel); break;
  case kForceModeAcceleration: rb->applyForce(v * m_Mass, rel); break;
  default: Report("Actor::addForceAtPos: unknown force mode"); return;
  }
  if (wake)
    WakeUp();
}

PxVec3 PhysicsActor::GetPointVelocity(const PxVec3& worldPoint) const
{
  const btRigidBody* rb = Body(m_Object);
  if (rb == nullptr)
    return PxVec3();
  // Adds the spin's share to the linear velocity: turning at 2 about z, a point 3 along x from the
  // centre of mass gains 6 along y.
  return FromBt(rb->getVelocityInLocalPoint(ToBt(worldPoint) - rb->getCenterOfMassPosition()));
}

// The point is in the actor's frame, but the velocity returned is in world axes.
PxVec3 PhysicsActor::GetLocalPointVelocity(const PxVec3& localPoint) const
{
  btVector3 world = ToBt(GetGlobalPose()) * ToBt(localPoint);
  return GetPointVelocity(FromBt(world));
}

bool PhysicsActor::IsSleeping() const
{
  const btRigidBody* rb = Body(m_Object);
  // A body that is merely waiting to be put to sleep still counts as awake.
  return rb != nullptr && rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsActor::PutToSleep()
{
  btRigidBody* rb = Body(m_Object);
  if (rb == nullptr || IsKinematic())
    return;
  // Cleared so that the body does not carry on with its old motion when something wakes it.
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  rb->forceActivationState(ISLAND_SLEEPING);
}

// The counter is how long the body stays awake once it is slow. With a deactivation time of 0.4, a
// counter of 0.1 starts the clock at 0.3, leaving 0.1 to go; counters of 0.4 or more all start it
// at 0.
void PhysicsActor::WakeUp(float wakeCounter)
{
  btRigidBody* rb = Body(m_Object);
  if (rb == nullptr || IsKinematic())
    return;
  if (rb->getActivationState() != ACTIVE_TAG)
    rb->forceActivationState(ACTIVE_TAG);
  // The kit counts time below the thresholds up to its deactivation time.
  rb->setDeactivationTime(std::max(0.0f, gDeactivationTime - wakeCounter));
}

void PhysicsActor::SetSolverIterationCount(int count)
{
  if (count < 1)
  {
    Report("Actor::setSolverIterationCount: the count must be at least 1");
    return;
  }
  m_SolverIterations = count;
}

float PhysicsActor::GetSleepLinearVelocity() const
{
  // A negative m_SleepLinear means the actor has no value of its own and follows the scene's,
  // which is stored squared: 0.0225 gives 0.15.
  return m_SleepLinear >= 0 ? m_SleepLinear : std::sqrt(m_Scene->m_Parameters.sleepLinearVelocitySquared);
}

float PhysicsActor::GetSleepAngularVelocity() const
{
  return m_SleepAngular >= 0 ? m_SleepAngular : std::sqrt(m_Scene->m_Parameters.sleepAngularVelocitySquared);
}

// A negative value is accepted and returns the actor to the scene's threshold. The kit takes both
// thresholds in one call, so the angular one is passed again unchanged.
void PhysicsActor::SetSleepLinearVelocity(float v)
{
  if (!Finite(v))
    return;
  m_SleepLinear = v;
  if (btRigidBody* rb = Body(m_Object))
    rb->setSleepingThresholds(GetSleepLinearVelocity(), GetSleepAngularVelocity());
}

void PhysicsActor::SetSleepAngularVelocity(float v)
{
  if (!Finite(v))
    return;
  m_SleepAngular = v;
  if (btRigidBody* rb = Body(m_Object))
    rb->setSleepingThresholds(GetSleepLinearVelocity(), GetSleepAngularVelocity());
}

float PhysicsActor::GetMaxAngularVelocity() const
{
  return m_MaxAngular >= 0 ? m_MaxAngular : m_Scene->m_Parameters.maxAngularVelocity;
}

// Only stored, not handed to the kit here; a negative value makes GetMaxAngularVelocity fall back
// to the scene's limit.
void PhysicsActor::SetMaxAngularVelocity(float v)
{
  if (!Finite(v))
    return;
  m_MaxAngular = v;
}

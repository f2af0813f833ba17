/*
 * Joins two actors, or one actor and the world, through Bullet constraints, and adds breaking,
 * soft distance ranges, projection and an elliptical swing cone on top of them. A checked
 * description is copied into the joint, Build turns it into a constraint, and the setters edit
 * that copy and write it out again through ApplySettings. Around a world step, BeforeStep comes
 * first to refresh the frames and add spring forces; AfterStep follows to test the solver's
 * feedback for a break and then correct poses. Only a simulating joint holds a constraint:
 * breaking or losing an actor destroys it, while the joint object stays until it is released.
 */
#include "Platform/Bullet/PhysicsJoint.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <algorithm>
#include <cmath>

namespace
{
// The largest finite float. CheckBreak skips its test when both break limits are at or above it,
// infinity included.
constexpr float kLargestFloat = 3.40282347e38f;
// A limited swing below this (radians) is a locked one: a cone of zero width is singular.
constexpr float kLockedSwing = 1e-3f;
// The six-axis joint's middle angle stays within the kit's Euler range.
constexpr float kMaxSwing1 = 1.5533f;

btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const PxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
btTransform ToBt(const PxPose& p) { return btTransform(ToBt(p.q), ToBt(p.p)); }

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const PxVec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const PxQuat& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

void Report(const char* text) { ReportPhysicsMessage(text); }

// Exact, without a tolerance: the smallest change of a mass frame counts, and so does the same
// rotation stored with the opposite sign.
bool SamePose(const PxPose& a, const PxPose& b)
{
  return a.p.x == b.p.x && a.p.y == b.p.y && a.p.z == b.p.z && a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z && a.q.w == b.q.w;
}

// The joint frame of a slot: x along the axis, y along the normal, at the anchor.
btTransform SlotFrame(const PxVec3& anchor, const PxVec3& axis, const PxVec3& normal)
{
  btVector3 x = ToBt(axis);
  // An axis this short has no usable direction, and normalizing it would fill the frame with
  // invalid numbers.
  if (x.length2() < 1e-12f)
    x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y = ToBt(normal);
  // Removes the part of the normal along the axis, so a skewed pair still gives an orthogonal
  // frame: axis (1,0,0) with normal (1,1,0) leaves (0,1,0).
  y -= x * x.dot(y);
  if (y.length2() < 1e-12f)
  {
    // The normal was zero or parallel to the axis, so any perpendicular has to do. This z only
    // fills the call's second output; the real one is computed below.
    btVector3 z;
    btPlaneSpace1(x, y, z);
  }
  y.normalize();
  btVector3 z = x.cross(y);
  // The matrix constructor takes its values row by row, so x, y and z are laid out here as
  // columns: the basis maps joint axes into the slot's space.
  btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  return btTransform(basis, ToBt(anchor));
}

// The kit's XYZ Euler angles of a rotation (the six-axis constraint's own order).
btVector3 EulerXYZ(const btMatrix3x3& m)
{
  // Rounding can push this element slightly beyond 1, where asin gives NaN.
  float fi = btClamped(m[0][2], btScalar(-1), btScalar(1));
  // A turn of 0.5 about z has m[0][1] = -sin 0.5 and m[0][0] = cos 0.5, which comes out as (0, 0,
  // 0.5).
  return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(fi), std::atan2(-m[0][1], m[0][0]));
}

// The minimum and maximum distance of two anchors: one row, pushing or pulling only
// when the distance leaves its range.
class DistanceRow : public btTypedConstraint
{
public:
  // The type handed to the base is only a tag; the behaviour comes from getInfo1 and getInfo2.
  // Body A is slot 1 and body B slot 0, as Build passes them.
  DistanceRow(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
    : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, a, b), m_PivotA(pivotA), m_PivotB(pivotB)
  {
  }
  // In each body's centre-of-mass space, so they go stale when a mass frame moves; ApplyFrames
  // rewrites them in place.
  btVector3 m_PivotA, m_PivotB;
  float m_Min = 0, m_Max = 0;
  // Both stay off for a spring joint; the constraint then asks for no row and BeforeStep supplies
  // the force.
  bool m_UseMin = false, m_UseMax = false;

  void Measure(btVector3& pa, btVector3& pb, btVector3& n, float& d) const
  {
    pa = m_rbA.getCenterOfMassTransform() * m_PivotA;
    pb = m_rbB.getCenterOfMassTransform() * m_PivotB;
    btVector3 delta = pb - pa;
    d = delta.length();
    // Coinciding pivots have no direction between them; a fixed unit vector avoids dividing by
    // zero.
    n = d > 1e-6f ? delta / d : btVector3(1, 0, 0);
  }
  void getInfo1(btConstraintInfo1* info) override
  {
    btVector3 pa, pb, n;
    float d = 0;
    Measure(pa, pb, n, d);
    // A distance inside the range gives no row at all, so the bodies move freely there and the
    // solver has nothing to do.
    bool active = (m_UseMax && d > m_Max) || (m_UseMin && d < m_Min);
    info->m_numConstraintRows = active ? 1 : 0;
    info->nub = active ? 5 : 6;
  }
  // Relies on getInfo1 having asked for a row: if the distance is not beyond an active maximum, it
  // must be below the minimum, which is why the second branch has no test of its own.
  void getInfo2(btConstraintInfo2* info) override
  {
    btVector3 pa, pb, n;
    float d = 0;
    Measure(pa, pb, n, d);
    btVector3 ra = pa - m_rbA.getCenterOfMassPosition();
    btVector3 rb = pb - m_rbB.getCenterOfMassPosition();
    // Row: J v = d', the rate of the distance (n runs from A's pivot to B's).
    btVector3 aa = -(ra.cross(n)), ab = rb.cross(n);
    for (int k = 0; k < 3; ++k)
    {
      info->m_J1linearAxis[k] = -n[k];
      info->m_J1angularAxis[k] = aa[k];
      info->m_J2linearAxis[k] = n[k];
      info->m_J2angularAxis[k] = ab[k];
    }
    // Turns a distance error into a correcting speed. At 60 steps a second and an erp of 0.2, k is
    // 12, so being 0.1 beyond the maximum asks for a rate of -1.2.
    float k = info->fps * info->erp;
    if (m_UseMax && d > m_Max)
    {
      // Too far: back towards the maximum, pulling only.
      info->m_constraintError[0] = k * (m_Max - d);
      // These bounds clamp the row's impulse. A negative impulse shortens the distance, so with 0
      // as the upper bound the row cannot act as a rigid rod.
      info->m_lowerLimit[0] = -SIMD_INFINITY;
      info->m_upperLimit[0] = 0;
    }
    else
    {
      // Too close: out to the minimum, pushing only.
      info->m_constraintError[0] = k * (m_Min - d);
      info->m_lowerLimit[0] = 0;
      info->m_upperLimit[0] = SIMD_INFINITY;
    }
  }
  // The base class declares both as pure virtual; this row has no per-axis parameters to set or
  // report.
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }
};

// Null for an empty slot and for a collision object that is not a rigid body; SlotBody then uses
// the fixed body. The upcast reads the object's type, so an actor must come with its object.
btRigidBody* BodyOf(PhysicsActor* actor, void* object)
{
  if (actor == nullptr)
    return nullptr;
  btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(object));
  return rb;
}
}

// Shared by CreateJoint and LoadFromDesc, and run before either changes anything, so a refused
// description leaves an existing joint as it was.
bool IsValidJointDesc(const PhysicsJointDesc& d)
{
  if (d.actors[0] == nullptr && d.actors[1] == nullptr)
  {
    Report("Scene::createJoint: a joint needs at least one actor");
    return false;
  }
  // Two null actors were refused above, so this catches one actor used in both slots.
  if (d.actors[0] == d.actors[1])
  {
    Report("Scene::createJoint: the two actors of a joint must differ");
    return false;
  }
  // A zero axis or normal passes, because SlotFrame has a fallback for it.
  for (int i = 0; i < 2; ++i)
    if (!Finite(d.localAnchor[i]) || !Finite(d.localAxis[i]) || !Finite(d.localNormal[i]))
    {
      Report("Scene::createJoint: the joint frames must be finite");
      return false;
    }
  // NaN needs its own test, since NaN < 0 is false. Infinity is allowed and means that limit is
  // not reached.
  if (std::isnan(d.maxForce) || std::isnan(d.maxTorque) || d.maxForce < 0 || d.maxTorque < 0)
  {
    Report("Joint::setBreakable: the break force and torque must not be negative");
    return false;
  }
  if (!Finite(d.sixAxis.driveOrientation) || !Finite(d.sixAxis.drivePosition))
  {
    Report("Scene::createJoint: the drive targets must be finite");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- scene entry points

PhysicsJoint* PhysicsScene::CreateJoint(const PhysicsJointDesc& desc)
{
  if (!IsValidJointDesc(desc))
    return nullptr;
  for (int i = 0; i < 2; ++i)
    if (desc.actors[i] != nullptr && &desc.actors[i]->GetScene() != this)
    {
      Report("Scene::createJoint: the joint's actors must be in this scene");
      return nullptr;
    }
  PhysicsJoint* joint = new PhysicsJoint;
  joint->m_Scene = this;
  // The description is copied but its actors are only borrowed; DetachActor has to run before one
  // of them is destroyed.
  joint->m_Desc = desc;
  m_JointSet->joints.push_back(joint);
  joint->Build();
  return joint;
}

// The joint leaves the list before it is deleted, so no later step visits a dead pointer. Null is
// ignored.
void PhysicsScene::ReleaseJoint(PhysicsJoint* joint)
{
  if (joint == nullptr)
    return;
  std::vector<PhysicsJoint*>& joints = m_JointSet->joints;
  joints.erase(std::remove(joints.begin(), joints.end(), joint), joints.end());
  // A report of it still queued names nothing any more.
  for (PhysicsJointBreakEvent& e : m_JointSet->breaks)
    if (e.userData == joint->GetUserData())
      e.userData = nullptr;
  // The destructor takes the constraint out of the world and wakes the bodies it held.
  delete joint;
}

int PhysicsScene::GetJointCount() const { return int(m_JointSet->joints.size()); }

// Hands out the live queue, not a copy: AfterStep appends to it and ReleaseJoint edits its entries
// in place.
std::vector<PhysicsJointBreakEvent>& PhysicsScene::GetJointBreakEvents() { return m_JointSet->breaks; }

// Each joint still in the world reaches it through the scene's pointer to this set, and wakes its
// bodies, so the world, that pointer and the bodies must all still be valid here.
PhysicsJointSet::~PhysicsJointSet()
{
  for (PhysicsJoint* j : joints)
    delete j;
  joints.clear();
}

// Cuts an actor loose from its joints. The constraint refers to the actor's body, so it is
// destroyed before the slot is cleared. The joint stays listed but inactive, and Build will not
// make a constraint for it.
void PhysicsJointSet::DetachActor(PhysicsActor& actor)
{
  for (PhysicsJoint* j : joints)
    for (int i = 0; i < 2; ++i)
      if (j->m_Desc.actors[i] == &actor)
      {
        j->Destroy();
        j->m_Desc.actors[i] = nullptr;
        j->m_State = kJointInactive;
      }
}

void PhysicsJointSet::BeforeStep(float dt)
{
  for (PhysicsJoint* j : joints)
    if (j->m_State == kJointSimulating)
      j->BeforeStep(dt);
}

void PhysicsJointSet::AfterStep(float dt)
{
  for (PhysicsJoint* j : joints)
  {
    float force = 0;
    // The break test comes first, so a joint that gives way in this step gets no pose correction.
    if (j->m_State == kJointSimulating && j->CheckBreak(dt, force))
    {
      j->Destroy();
      j->m_State = kJointBroken;
      PhysicsJointBreakEvent e;
      e.breakForce = force;
      e.userData = j->GetUserData();
      breaks.push_back(e);
    }
    else if (j->m_State == kJointSimulating)
    {
      // The cone correction may set a new pose; Project comes after it and measures the drift from
      // that pose.
      j->KeepSwingInCone();
      j->Project();
    }
  }
}

// ---------------------------------------------------------------- joints

PhysicsJoint::~PhysicsJoint()
{
  Destroy();
}

// Leaves the joint without constraint or feedback, and does nothing more when called again, which
// lets Build, DetachActor, AfterStep and the destructor all use it.
void PhysicsJoint::Destroy()
{
  btTypedConstraint* c = static_cast<btTypedConstraint*>(m_Constraint);
  if (c != nullptr)
  {
    // The world keeps a plain pointer to the constraint, so it has to be taken out before the
    // delete.
    if (m_InWorld)
      static_cast<btDiscreteDynamicsWorld*>(m_Scene->m_JointSet->world)->removeConstraint(c);
    // Bodies held by the joint move freely again at once.
    for (btRigidBody* rb : {&c->getRigidBodyA(), &c->getRigidBodyB()})
      if (rb != &btTypedConstraint::getFixedBody() && rb->getInvMass() > 0)
        rb->activate(true);
    delete c;
  }
  // The constraint only points to this struct and does not own it.
  delete static_cast<btJointFeedback*>(m_Feedback);
  m_Constraint = nullptr;
  m_Feedback = nullptr;
  m_InWorld = false;
}

namespace
{
// The kit body and the frame in its centre-of-mass space of a slot; the world (or a
// static actor) is the kit's fixed body with a world frame.
btRigidBody& SlotBody(PhysicsActor* actor, void* object, const PxPose& massFrame, const PxPose& actorPose, const btTransform& localFrame, btTransform& out)
{
  btRigidBody* rb = BodyOf(actor, object);
  if (rb != nullptr)
  {
    // The kit's body origin is the centre of mass, not the actor's origin. With a mass frame 1 up
    // along y, an anchor at y = 3 lies at y = 2 in the body's space.
    out = ToBt(massFrame).inverse() * localFrame;
    return *rb;
  }
  // The fixed body rests at the world origin, so a static actor's pose is folded into the frame;
  // for an empty slot the description's frame is already in world space.
  out = actor != nullptr ? ToBt(actorPose) * localFrame : localFrame;
  return btTypedConstraint::getFixedBody();
}
}

void PhysicsJoint::Build()
{
  // Done before the state test, so a joint that no longer simulates keeps no old constraint.
  Destroy();
  if (m_State != kJointSimulating)
    return;
  // The kit's first body is slot 1, its second slot 0: the kit measures the second
  // body's frame against the first, which is how the joint's angles are defined.
  btTransform frames[2];
  btRigidBody* bodies[2];
  for (int i = 0; i < 2; ++i)
  {
    PhysicsActor* a = m_Desc.actors[i];
    btTransform local = SlotFrame(m_Desc.localAnchor[i], m_Desc.localAxis[i], m_Desc.localNormal[i]);
    // Remembered so that ApplyFrames can tell when the body's mass frame has changed since.
    m_AppliedMassFrames[i] = a != nullptr ? a->m_MassFrame : PxPose();
    bodies[i] = &SlotBody(a, a != nullptr ? a->m_Object : nullptr, m_AppliedMassFrames[i], a != nullptr ? a->GetGlobalPose() : PxPose(), local, frames[i]);
  }
  btTypedConstraint* c = nullptr;
  // Revolute and six-axis joints share one constraint class, with axes 0 to 2 linear and 3 to 5
  // angular about x, y and z.
  if (m_Desc.kind == kJointDistance)
    c = new DistanceRow(*bodies[1], *bodies[0], frames[1].getOrigin(), frames[0].getOrigin());
  else
    c = new btGeneric6DofSpring2Constraint(*bodies[1], *bodies[0], frames[1], frames[0], RO_XYZ);
  m_Constraint = c;
  // The solver writes the joint's applied forces and torques here during a step; CheckBreak reads
  // them afterwards.
  btJointFeedback* fb = new btJointFeedback;
  m_Feedback = fb;
  c->setJointFeedback(fb);
  c->enableFeedback(true);
  ApplySettings();
  // The second argument switches off collisions between the two joined bodies.
  static_cast<btDiscreteDynamicsWorld*>(m_Scene->m_JointSet->world)->addConstraint(c, true);
  m_InWorld = true;
  for (btRigidBody* rb : bodies)
    if (rb != &btTypedConstraint::getFixedBody() && rb->getInvMass() > 0)
      rb->activate(true);
}

// Rewrites the frames when forced, after a change of description, or when an actor's mass frame
// differs from the one last used. Without that, a shifted centre of mass would drag the anchor
// along with it. The bodies stay the same, so a change of actors needs Build.
void PhysicsJoint::ApplyFrames(bool force)
{
  if (m_Constraint == nullptr)
    return;
  bool changed = force;
  for (int i = 0; i < 2; ++i)
    if (PhysicsActor* a = m_Desc.actors[i])
      changed = changed || !SamePose(a->m_MassFrame, m_AppliedMassFrames[i]);
  if (!changed)
    return;
  btTransform frames[2];
  for (int i = 0; i < 2; ++i)
  {
    PhysicsActor* a = m_Desc.actors[i];
    btTransform local = SlotFrame(m_Desc.localAnchor[i], m_Desc.localAxis[i], m_Desc.localNormal[i]);
    m_AppliedMassFrames[i] = a != nullptr ? a->m_MassFrame : PxPose();
    SlotBody(a, a != nullptr ? a->m_Object : nullptr, m_AppliedMassFrames[i], a != nullptr ? a->GetGlobalPose() : PxPose(), local, frames[i]);
  }
  if (m_Desc.kind == kJointDistance)
  {
    DistanceRow* row = static_cast<DistanceRow*>(m_Constraint);
    // Crossed over as in Build: the kit's A is slot 1, its B slot 0.
    row->m_PivotA = frames[1].getOrigin();
    row->m_PivotB = frames[0].getOrigin();
  }
  else
    static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint)->setFrames(frames[1], frames[0]);
}

namespace
{
void ApplyDrive(btGeneric6DofSpring2Constraint& c, int index, const PhysicsJointDrive& drive, float target, float velocity)
{
  bool position = (drive.driveType & kDrivePosition) != 0;
  bool speed = (drive.driveType & kDriveVelocity) != 0;
  // Both switches are written on each call, so clearing a drive's type bits really turns it off.
  c.enableSpring(index, position);
  if (position)
  {
    c.setStiffness(index, std::max(drive.spring, 0.0f));
    c.setDamping(index, std::max(drive.damping, 0.0f));
    c.setEquilibriumPoint(index, target);
  }
  c.enableMotor(index, speed);
  if (speed)
  {
    c.setTargetVelocity(index, velocity);
    // Cuts an infinite or largest-float limit to a value that leaves room for further arithmetic
    // without overflow.
    c.setMaxMotorForce(index, std::min(drive.forceLimit, 1e30f));
  }
}

// Callers must pass low at or below high, because the kit reads the reverse as a free axis. A
// motion value other than locked or limited counts as free.
void SetMotionLimit(btGeneric6DofSpring2Constraint& c, int index, int motion, float low, float high, float restitution)
{
  if (motion == kMotionLocked)
    c.setLimit(index, 0, 0);
  else if (motion == kMotionLimited)
    c.setLimit(index, low, high);
  else
    c.setLimit(index, 1, -1);   // lower above upper: free
  c.setBounce(index, std::clamp(restitution, 0.0f, 1.0f));
}
}

// Writes the stored description into the existing constraint. It leaves the frames alone, so a
// changed anchor or axis needs ApplyFrames as well.
void PhysicsJoint::ApplySettings()
{
  if (m_Constraint == nullptr)
    return;
  // New settings move sleeping bodies.
  for (PhysicsActor* a : m_Desc.actors)
    if (a != nullptr)
      a->WakeUp();
  if (m_Desc.kind == kJointDistance)
  {
    const PhysicsJointDesc::Distance& d = m_Desc.distance;
    DistanceRow* row = static_cast<DistanceRow*>(m_Constraint);
    // A spring makes the range soft: its forces come before each step instead.
    bool spring = (d.flags & kDistanceSpring) != 0;
    // Sorted, so a description with the two distances swapped still gives a proper range.
    row->m_Min = std::min(d.minDistance, d.maxDistance);
    row->m_Max = std::max(d.minDistance, d.maxDistance);
    row->m_UseMax = !spring && (d.flags & kDistanceMax) != 0;
    row->m_UseMin = !spring && (d.flags & kDistanceMin) != 0;
    return;
  }
  btGeneric6DofSpring2Constraint& c = *static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint);
  if (m_Desc.kind == kJointRevolute)
  {
    const PhysicsJointDesc::Revolute& r = m_Desc.revolute;
    // All linear axes and both swings are locked, which leaves axis 3, the turn about x, as the
    // hinge.
    for (int i = 0; i < 3; ++i)
      c.setLimit(i, 0, 0);
    c.setLimit(4, 0, 0);
    c.setLimit(5, 0, 0);
    // The kit's constraint measures its angles the other way round: every angle and
    // angular speed goes over negated.
    if ((r.flags & kRevoluteLimit) != 0)
    {
      // Negating swaps the two ends: a range of -0.5 to 1.0 becomes -1.0 to 0.5. Without the swap
      // the lower bound would exceed the upper one and free the axis.
      c.setLimit(3, -std::max(r.low.value, r.high.value), -std::min(r.low.value, r.high.value));
      c.setBounce(3, std::clamp(std::max(r.low.restitution, r.high.restitution), 0.0f, 1.0f));
      // Hardness 0 (what stored hinges carry) would be no stop at all: it is a hard one.
      float hardness = std::min(std::max(r.low.hardness, r.high.hardness), 1.0f);
      // Written as a negated test so that NaN ends up here too, along with zero and negative
      // values.
      if (!(hardness > 0))
        hardness = 1;
      // The share of the limit error corrected per step: hardness 1 gives 0.8, hardness 0.5 gives
      // 0.5.
      c.setParam(BT_CONSTRAINT_STOP_ERP, 0.2f + 0.6f * hardness, 3);
    }
    else
      c.setLimit(3, 1, -1);
    bool motor = (r.flags & kRevoluteMotor) != 0;
    c.enableMotor(3, motor);
    if (motor)
    {
      c.setTargetVelocity(3, -r.motor.velocityTarget);
      c.setMaxMotorForce(3, std::max(r.motor.maxForce, 0.0f));
    }
    bool spring = (r.flags & kRevoluteSpring) != 0;
    c.enableSpring(3, spring);
    if (spring)
    {
      c.setStiffness(3, std::max(r.spring.spring, 0.0f));
      c.setDamping(3, std::max(r.spring.damper, 0.0f));
      c.setEquilibriumPoint(3, -r.spring.targetValue);
    }
    return;
  }
  const PhysicsJointDesc::SixAxis& s = m_Desc.sixAxis;
  // A negative limit counts as 0, which holds the axis as if it were locked.
  const float linear = std::max(s.linearLimit.value, 0.0f);
  SetMotionLimit(c, 0, s.xMotion, -linear, linear, s.linearLimit.restitution);
  SetMotionLimit(c, 1, s.yMotion, -linear, linear, s.linearLimit.restitution);
  SetMotionLimit(c, 2, s.zMotion, -linear, linear, s.linearLimit.restitution);
  // Angles negated, as for the revolute joint.
  float low = -std::max(s.twistLow.value, s.twistHigh.value);
  float high = -std::min(s.twistLow.value, s.twistHigh.value);
  SetMotionLimit(c, 3, s.twistMotion, low, high, std::max(s.twistLow.restitution, s.twistHigh.restitution));
  // The swing limits are symmetric, so their sign does not matter. Swing 1 is the middle angle of
  // the XYZ order, which breaks down at a quarter turn (about 1.5708), hence the cap just below
  // it.
  float swing1 = std::min(std::fabs(s.swing1Limit.value), kMaxSwing1);
  float swing2 = std::fabs(s.swing2Limit.value);
  SetMotionLimit(c, 4, s.swing1Motion == kMotionLimited && swing1 < kLockedSwing ? int(kMotionLocked) : s.swing1Motion, -swing1, swing1, s.swing1Limit.restitution);
  SetMotionLimit(c, 5, s.swing2Motion == kMotionLimited && swing2 < kLockedSwing ? int(kMotionLocked) : s.swing2Motion, -swing2, swing2, s.swing2Limit.restitution);
  // Linear targets keep their sign: the kit already measures slot 0's position in slot 1's frame.
  ApplyDrive(c, 0, s.xDrive, s.drivePosition.x, s.driveLinearVelocity.x);
  ApplyDrive(c, 1, s.yDrive, s.drivePosition.y, s.driveLinearVelocity.y);
  ApplyDrive(c, 2, s.zDrive, s.drivePosition.z, s.driveLinearVelocity.z);
  // Normalized because the description check only asks for finite components, not for a unit
  // quaternion.
  btVector3 angles = EulerXYZ(btMatrix3x3(ToBt(s.driveOrientation).normalized()));
  bool slerp = (s.flags & kSixAxisSlerpDrive) != 0;
  // With the slerp flag one drive serves all three angles; otherwise twist and swing each have
  // their own.
  ApplyDrive(c, 3, slerp ? s.slerpDrive : s.twistDrive, -angles.x(), -s.driveAngularVelocity.x);
  ApplyDrive(c, 4, slerp ? s.slerpDrive : s.swingDrive, -angles.y(), -s.driveAngularVelocity.y);
  ApplyDrive(c, 5, slerp ? s.slerpDrive : s.swingDrive, -angles.z(), -s.driveAngularVelocity.z);
}

bool PhysicsJoint::LoadFromDesc(const PhysicsJointDesc& desc)
{
  if (!IsValidJointDesc(desc))
    return false;
  // Has to be worked out before the next line overwrites the old actors.
  bool actorsChanged = desc.actors[0] != m_Desc.actors[0] || desc.actors[1] != m_Desc.actors[1];
  m_Desc = desc;
  // A broken or inactive joint takes the new description but gets no constraint from it.
  if (m_State != kJointSimulating)
    return true;
  // A constraint is tied to its bodies and its class, so new actors or a switch to or from the
  // distance kind need a rebuild. Any other change is written into the constraint in place.
  if (actorsChanged || m_Constraint == nullptr || (m_Desc.kind == kJointDistance) != (dynamic_cast<DistanceRow*>(static_cast<btTypedConstraint*>(m_Constraint)) != nullptr))
    Build();
  else
  {
    ApplyFrames(true);
    ApplySettings();
  }
  return true;
}

void PhysicsJoint::SetBreakable(float maxForce, float maxTorque)
{
  if (std::isnan(maxForce) || std::isnan(maxTorque) || maxForce < 0 || maxTorque < 0)
  {
    Report("Joint::setBreakable: the break force and torque must not be negative");
    return;
  }
  // Only stored: CheckBreak reads the limits from the description after each step, so there is
  // nothing to apply and no body is woken.
  m_Desc.maxForce = maxForce;
  m_Desc.maxTorque = maxTorque;
}

// Like the setters below, it stores first and applies second. Without a constraint ApplySettings
// returns at once and only the stored description changes.
void PhysicsJoint::SetRevoluteLimits(const PhysicsJointLimit& low, const PhysicsJointLimit& high)
{
  m_Desc.revolute.low = low;
  m_Desc.revolute.high = high;
  ApplySettings();
}

void PhysicsJoint::SetRevoluteMotor(const PhysicsJointMotor& motor)
{
  m_Desc.revolute.motor = motor;
  ApplySettings();
}

void PhysicsJoint::SetRevoluteSpring(const PhysicsJointSpring& spring)
{
  m_Desc.revolute.spring = spring;
  ApplySettings();
}

// Replaces the whole set of flags; bits left out are switched off.
void PhysicsJoint::SetRevoluteFlags(uint32_t flags)
{
  m_Desc.revolute.flags = flags;
  ApplySettings();
}

// A target that is not finite is dropped without a message and the old one stays; the three
// setters below do the same. An accepted one wakes both actors, even if it equals the old value.
void PhysicsJoint::SetDrivePosition(const PxVec3& p) { if (Finite(p)) { m_Desc.sixAxis.drivePosition = p; ApplySettings(); } }
void PhysicsJoint::SetDriveOrientation(const PxQuat& q) { if (Finite(q)) { m_Desc.sixAxis.driveOrientation = q; ApplySettings(); } }
void PhysicsJoint::SetDriveLinearVelocity(const PxVec3& v) { if (Finite(v)) { m_Desc.sixAxis.driveLinearVelocity = v; ApplySettings(); } }
void PhysicsJoint::SetDriveAngularVelocity(const PxVec3& w) { if (Finite(w)) { m_Desc.sixAxis.driveAngularVelocity = w; ApplySettings(); } }

namespace
{
// A slot's joint frame in the world.
btTransform WorldFrame(const PhysicsJointDesc& d, int i)
{
  btTransform local = SlotFrame(d.localAnchor[i], d.localAxis[i], d.localNormal[i]);
  // An empty slot's frame is given in world space already.
  return d.actors[i] != nullptr ? ToBt(d.actors[i]->GetGlobalPose()) * local : local;
}
}

float PhysicsJoint::GetRevoluteAngle() const
{
  if (m_State != kJointSimulating)
    return 0;
  // Slot 0's frame seen from slot 1's, turned about the x axis.
  btMatrix3x3 r = WorldFrame(m_Desc, 1).getBasis().transpose() * WorldFrame(m_Desc, 0).getBasis();
  // Reads where slot 0's y axis points in slot 1's y-z plane. After a quarter turn it lies on z,
  // so the arguments are 1 and 0 and the result is half of pi. The range is -pi to pi; full turns
  // are not counted.
  return std::atan2(r[2][1], r[1][1]);
}

float PhysicsJoint::GetRevoluteVelocity() const
{
  if (m_State != kJointSimulating)
    return 0;
  // The axis comes from slot 1 and the speed is slot 0's relative to slot 1, so the sign agrees
  // with GetRevoluteAngle. An empty slot counts as standing still.
  btVector3 axis = WorldFrame(m_Desc, 1).getBasis().getColumn(0);
  btVector3 w0 = m_Desc.actors[0] != nullptr ? ToBt(m_Desc.actors[0]->GetAngularVelocity()) : btVector3(0, 0, 0);
  btVector3 w1 = m_Desc.actors[1] != nullptr ? ToBt(m_Desc.actors[1]->GetAngularVelocity()) : btVector3(0, 0, 0);
  return (w0 - w1).dot(axis);
}

// Worked out from the description and the current poses, so it also answers for a joint that is
// broken.
float PhysicsJoint::GetAnchorDistance() const
{
  return (WorldFrame(m_Desc, 0).getOrigin() - WorldFrame(m_Desc, 1).getOrigin()).length();
}

void PhysicsJoint::BeforeStep(float)
{
  // Cleared first, since the early returns below would otherwise leave the last step's force for
  // CheckBreak to find.
  m_SpringForce = 0;
  ApplyFrames(false);
  if (m_Constraint == nullptr)
    return;
  if (m_Desc.kind == kJointRevolute)
  {
    const PhysicsJointDesc::Revolute& r = m_Desc.revolute;
    if ((r.flags & kRevoluteMotor) != 0 && r.motor.freeSpin != 0)
    {
      // A free-spinning motor only drives: past its target it lets go.
      float v = GetRevoluteVelocity();
      float t = r.motor.velocityTarget;
      // With a target of 2, a speed of 3 switches the motor off; with -2, a speed of -3 does. The
      // switch is set anew before each step, so the motor takes hold again once the speed falls
      // back.
      bool beyond = (t >= 0 && v > t) || (t < 0 && v < t);
      static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint)->enableMotor(3, !beyond);
    }
  }
  else if (m_Desc.kind == kJointDistance && (m_Desc.distance.flags & kDistanceSpring) != 0)
  {
    // The soft range: a spring and damper pull the anchors back into it.
    const PhysicsJointDesc::Distance& d = m_Desc.distance;
    btVector3 p0 = WorldFrame(m_Desc, 0).getOrigin(), p1 = WorldFrame(m_Desc, 1).getOrigin();
    btVector3 delta = p0 - p1;
    float length = delta.length();
    float lo = std::min(d.minDistance, d.maxDistance), hi = std::max(d.minDistance, d.maxDistance);
    // Signed: for a range of 2 to 5, a length of 6 gives 1 and a length of 1.5 gives -0.5, so one
    // formula both pulls and pushes.
    float stretch = 0;
    if ((d.flags & kDistanceMax) != 0 && length > hi)
      stretch = length - hi;
    else if ((d.flags & kDistanceMin) != 0 && length < lo)
      stretch = length - lo;
    if (stretch == 0 || length < 1e-6f)
      return;
    btVector3 n = delta / length;
    PxVec3 v0 = m_Desc.actors[0] != nullptr ? m_Desc.actors[0]->GetPointVelocity(PxVec3(p0.x(), p0.y(), p0.z())) : PxVec3();
    PxVec3 v1 = m_Desc.actors[1] != nullptr ? m_Desc.actors[1]->GetPointVelocity(PxVec3(p1.x(), p1.y(), p1.z())) : PxVec3();
    // Positive while the anchors move apart.
    float rate = (ToBt(v0) - ToBt(v1)).dot(n);
    // The direction runs from slot 1 to slot 0, so a negative factor pulls slot 0 in. Spring 100,
    // damper 10, stretch 0.1 and rate 0.5 give -15.
    btVector3 f = n * (-(d.spring.spring * stretch + d.spring.damper * rate));
    // Kept for CheckBreak, because the solver's feedback does not include forces added from
    // outside.
    m_SpringForce = f.length();
    if (m_Desc.actors[0] != nullptr)
      m_Desc.actors[0]->AddForceAtPos(PxVec3(f.x(), f.y(), f.z()), PxVec3(p0.x(), p0.y(), p0.z()), kForceModeForce, true);
    // The equal and opposite force, so the pair adds no net push to the two bodies together.
    if (m_Desc.actors[1] != nullptr)
      m_Desc.actors[1]->AddForceAtPos(PxVec3(-f.x(), -f.y(), -f.z()), PxVec3(p1.x(), p1.y(), p1.z()), kForceModeForce, true);
  }
}

bool PhysicsJoint::CheckBreak(float, float& force)
{
  const btJointFeedback* fb = static_cast<const btJointFeedback*>(m_Feedback);
  if (fb == nullptr || m_Constraint == nullptr)
    return false;
  if (m_Desc.maxForce >= kLargestFloat && m_Desc.maxTorque >= kLargestFloat)
    return false;
  // A spring's force is added outside the constraint; the joint breaks on both.
  float f = std::max(std::max(fb->m_appliedForceBodyA.length(), fb->m_appliedForceBodyB.length()), m_SpringForce);
  float t = std::max(fb->m_appliedTorqueBodyA.length(), fb->m_appliedTorqueBodyB.length());
  // The force is tested before the torque, and the output holds whichever one broke the joint. It
  // is left untouched when the joint holds.
  if (f > m_Desc.maxForce)
  {
    force = f;
    return true;
  }
  if (t > m_Desc.maxTorque)
  {
    force = t;
    return true;
  }
  return false;
}

// Projection (the kit has none): when the locked linear axes have drifted further
// than the projection distance (and, in point mode, the locked angular ones further
// than the projection angle), the movable body is put back onto the other's frame.
// Slot 0's body moves when it can, else slot 1's; the velocities are kept.
void PhysicsJoint::Project()
{
  if (m_Desc.kind != kJointSixAxis || m_Constraint == nullptr)
    return;
  const PhysicsJointDesc::SixAxis& s = m_Desc.sixAxis;
  // Mode 1 corrects the rotation and the anchor, mode 2 the anchor alone; any other value leaves
  // projection off.
  if (s.projectionMode != 1 && s.projectionMode != 2)
    return;
  auto movable = [](const PhysicsActor* a) { return a != nullptr && a->IsDynamic() && !a->IsKinematic(); };
  const int moved = movable(m_Desc.actors[0]) ? 0 : movable(m_Desc.actors[1]) ? 1 : -1;
  if (moved < 0)
    return;
  const btTransform self = WorldFrame(m_Desc, moved), other = WorldFrame(m_Desc, 1 - moved);
  PhysicsActor& actor = *m_Desc.actors[moved];
  btTransform pose = ToBt(actor.GetGlobalPose());
  bool changed = false;
  // Turning back is only right when all three angles are locked; with one of them open, a
  // difference between the frames may be allowed motion.
  if (s.projectionMode == 1 && s.twistMotion == kMotionLocked && s.swing1Motion == kMotionLocked && s.swing2Motion == kMotionLocked)
  {
    // The world rotation that carries this frame onto the other one.
    const btQuaternion turn = other.getRotation() * self.getRotation().inverse();
    if (turn.getAngleShortestPath() > s.projectionAngle)
    {
      // Turned about the anchor, so the anchor stays where it is.
      const btTransform about(turn, self.getOrigin() - quatRotate(turn, self.getOrigin()));
      pose = about * pose;
      changed = true;
    }
  }
  // The anchor's drift along the locked axes, in the other frame.
  const btTransform now = pose * (ToBt(actor.GetGlobalPose()).inverse() * self);
  const btVector3 drift = other.getBasis().transpose() * (now.getOrigin() - other.getOrigin());
  // Axes that are limited or free count as 0, so their permitted travel is not undone.
  btVector3 locked(s.xMotion == kMotionLocked ? drift.x() : 0, s.yMotion == kMotionLocked ? drift.y() : 0, s.zMotion == kMotionLocked ? drift.z() : 0);
  // Beyond the tolerance the whole drift is removed, not just the excess: a locked drift of (0.3,
  // 0, 0.4) is 0.5 long, and with a distance of 0.1 all of it goes.
  if (locked.length() > s.projectionDistance)
  {
    pose.setOrigin(pose.getOrigin() - other.getBasis() * locked);
    changed = true;
  }
  if (!changed)
    return;
  PxPose p;
  const btVector3& o = pose.getOrigin();
  const btQuaternion q = pose.getRotation();
  p.p = PxVec3(o.x(), o.y(), o.z());
  p.q = PxQuat(q.x(), q.y(), q.z(), q.w());
  // Read before the pose is set and written back after, so the step's velocities survive whatever
  // setting a pose does to them.
  const PxVec3 v = actor.GetLinearVelocity(), w = actor.GetAngularVelocity();
  actor.SetGlobalPose(p);
  actor.SetLinearVelocity(v);
  actor.SetAngularVelocity(w);
}

// The kit limits the two swings one by one (a box of angles); with both limited the
// joint's swing stays within the ellipse of the two limits instead. The swing of slot
// 0's frame about slot 1's (what is left after the twist about x) is brought back onto
// the ellipse and its outward turning taken away.
void PhysicsJoint::KeepSwingInCone()
{
  if (m_Desc.kind != kJointSixAxis || m_Constraint == nullptr)
    return;
  const PhysicsJointDesc::SixAxis& s = m_Desc.sixAxis;
  // The same cap as in ApplySettings, so the ellipse fits inside the box the constraint enforces.
  const float l1 = std::min(std::fabs(s.swing1Limit.value), kMaxSwing1), l2 = std::fabs(s.swing2Limit.value);
  // With one swing free or locked, the per-axis limits are enough. The last two tests also keep
  // the divisions by the limits below away from zero.
  if (s.swing1Motion != kMotionLimited || s.swing2Motion != kMotionLimited || l1 < kLockedSwing || l2 < kLockedSwing)
    return;
  auto movable = [](const PhysicsActor* a) { return a != nullptr && a->IsDynamic() && !a->IsKinematic(); };
  const int moved = movable(m_Desc.actors[0]) ? 0 : movable(m_Desc.actors[1]) ? 1 : -1;
  if (moved < 0)
    return;
  const btTransform f0 = WorldFrame(m_Desc, 0), f1 = WorldFrame(m_Desc, 1);
  const btQuaternion relative = f1.getRotation().inverse() * f0.getRotation();
  // Splits the rotation into a swing after a twist: keeping only x and w and normalizing gives the
  // twist about x.
  btQuaternion twist(relative.x(), 0, 0, relative.w());
  // At a swing of half a turn both parts vanish and the twist is undefined, so nothing is
  // corrected.
  if (twist.length2() < 1e-12f)
    return;
  twist.normalize();
  const btQuaternion swing = relative * twist.inverse();
  const btVector3 sinAxis(swing.x(), swing.y(), swing.z());
  const float sinHalf = sinAxis.length();
  if (sinHalf < 1e-6f)
    return;
  // A quaternion and its negative are the same rotation. Using the size of w, and flipping the
  // axis below when w is negative, picks the shorter turn: w = -0.8 with sinHalf = 0.6 gives about
  // 1.287.
  const float angle = 2 * std::atan2(sinHalf, std::fabs(swing.w()));
  const btVector3 axis = sinAxis / sinHalf * (swing.w() < 0 ? -1.0f : 1.0f);
  const float a1 = angle * axis.y(), a2 = angle * axis.z();
  // Above 1 means outside the ellipse. With limits 0.5 and 1.0, swings of 0.4 and 0.8 each respect
  // their own limit, yet the sum is 0.64 + 0.64 = 1.28.
  const float reach = (a1 / l1) * (a1 / l1) + (a2 / l2) * (a2 / l2);
  if (reach <= 1)
    return;
  // Dividing by the root scales both swings alike and lands on the ellipse: 0.4 and 0.8 become
  // about 0.354 and 0.707. The twist is put back unchanged.
  const btQuaternion inside = btQuaternion(axis, angle / std::sqrt(reach)) * twist;
  PhysicsActor& actor = *m_Desc.actors[moved];
  const btTransform self = moved == 0 ? f0 : f1;
  // Solves the same relative rotation for whichever frame moves; for slot 1 that means turning
  // back from slot 0 by the inverse.
  const btQuaternion target = moved == 0 ? f1.getRotation() * inside : f0.getRotation() * inside.inverse();
  const btQuaternion turn = target * self.getRotation().inverse();
  // Turns about the joint frame's own origin, so the anchor keeps its place.
  const btTransform about(turn, self.getOrigin() - quatRotate(turn, self.getOrigin()));
  const btTransform pose = about * ToBt(actor.GetGlobalPose());
  // The turning that carries the swing further out goes.
  const btVector3 out = quatRotate(f1.getRotation(), axis);
  btVector3 w = ToBt(actor.GetAngularVelocity());
  // Slot 1 turning along this axis reduces the swing, so its sign is flipped. Only a positive
  // value is removed, which leaves turning back inwards and turning about other axes as they were.
  const float outward = w.dot(out) * (moved == 0 ? 1.0f : -1.0f);
  if (outward > 0)
    w -= out * (moved == 0 ? outward : -outward);
  const PxVec3 v = actor.GetLinearVelocity();
  PxPose p;
  p.p = PxVec3(pose.getOrigin().x(), pose.getOrigin().y(), pose.getOrigin().z());
  const btQuaternion q = pose.getRotation();
  p.q = PxQuat(q.x(), q.y(), q.z(), q.w());
  actor.SetGlobalPose(p);
  actor.SetLinearVelocity(v);
  actor.SetAngularVelocity(PxVec3(w.x(), w.y(), w.z()));
}

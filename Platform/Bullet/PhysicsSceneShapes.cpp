/*
 * Builds the kit geometry behind a shape from its descriptor and keeps the two in step when a
 * property changes. Setters write to m_Desc first, then have the kit shape, the trigger object or
 * the actor's compound renewed from it. Solid shapes reach the world through their actor's
 * compound, while a trigger has a collision object of its own. RebuildKitShape destroys the former
 * kit shape, so RebuildCompound has to follow it.
 */
#include "Platform/Bullet/PhysicsSceneDetail.h"

#include "Platform/Bullet/CollisionCooking.h"
#include "Platform/Bullet/PhysicsHeightField.h"
#include "Platform/Bullet/PhysicsWheel.h"
#include <algorithm>
#include <cmath>

using namespace PhysicsSceneDetail;

// ---------------------------------------------------------------- shapes

namespace
{
constexpr float kDefaultMargin = 0.04f;
constexpr float kHullMargin = 0.01f;

// Creates new geometry that the caller owns. Sizes are raised to kMinExtent here, while the
// descriptor keeps the value that was set.
btCollisionShape* MakeKitShape(const PhysicsShapeDesc& d)
{
  btCollisionShape* shape = nullptr;
  switch (d.kind)
  {
  case kPhysicsBoxShape:
  {
    btVector3 h(std::max(d.halfExtents.x, kMinExtent), std::max(d.halfExtents.y, kMinExtent), std::max(d.halfExtents.z, kMinExtent));
    // The margin must stay below the smallest half extent, or the box's inner core would vanish. A
    // half extent of 0.02 gives 0.9 * 0.02 = 0.018 instead of 0.04.
    float margin = std::min(kDefaultMargin, 0.9f * std::min(h.x(), std::min(h.y(), h.z())));
    // The box keeps its outer size: the kit subtracts the margin it is given.
    btBoxShape* box = new btBoxShape(h);
    box->setMargin(margin);
    shape = box;
    break;
  }
  case kPhysicsSphereShape:
    shape = new btSphereShape(std::max(d.radius, kMinExtent));
    break;
  case kPhysicsCapsuleShape:
    // The kit's height is the distance between the cap centres, so 0 is valid and leaves a ball.
    shape = new btCapsuleShape(std::max(d.radius, kMinExtent), std::max(d.height, 0.0f));
    break;
  case kPhysicsConvexMeshShape:
  {
    // A copy of the cooked hull's points: the shape carries its own user pointer.
    const btConvexHullShape* cooked = static_cast<const btConvexHullShape*>(GetConvexMeshShape(*d.convexMesh));
    btConvexHullShape* hull = new btConvexHullShape(&cooked->getUnscaledPoints()[0].getX(), cooked->getNumPoints(), sizeof(btVector3));
    // The kit grows a hull by its margin: a thin one keeps it close to the mesh.
    hull->setMargin(kHullMargin);
    // The bounds cached by the constructor include the default margin, so they are computed again
    // after the margin changes.
    hull->recalcLocalAabb();
    shape = hull;
    break;
  }
  case kPhysicsTriangleMeshShape:
    shape = new LayerTriangleMeshShape(*static_cast<btBvhTriangleMeshShape*>(GetTriangleMeshShape(*d.triangleMesh)));
    break;
  case kPhysicsWheelShape:
    // Bounds only: a wheel takes no part in collisions.
    shape = new btSphereShape(std::max(d.radius, kMinExtent));
    break;
  case kPhysicsHeightFieldShape:
    shape = static_cast<btCollisionShape*>(MakeHeightFieldKitShape(d));
    break;
  }
  return shape;
}
}

PhysicsShape::~PhysicsShape()
{
  delete m_Wheel;
  delete static_cast<btCollisionShape*>(m_KitShape);
}

// Replaces the kit shape and, for a trigger, its collision object. The old trigger object leaves
// the world before the geometry it points to is deleted.
void PhysicsShape::RebuildKitShape()
{
  PhysicsScene& scene = m_Actor->GetScene();
  if (m_TriggerObject != nullptr)
  {
    btCollisionObject* t = static_cast<btCollisionObject*>(m_TriggerObject);
    scene.m_Impl->world.removeCollisionObject(t);
    delete t;
    m_TriggerObject = nullptr;
  }
  delete static_cast<btCollisionShape*>(m_KitShape);
  btCollisionShape* kit = MakeKitShape(m_Desc);
  kit->setUserPointer(this);
  m_KitShape = kit;
  if (m_Desc.trigger)
  {
    // Triggers are objects of their own that take no response and follow their actor.
    btCollisionObject* t = new btCollisionObject;
    t->setCollisionShape(kit);
    t->setUserIndex(kTriggerObject);
    t->setUserIndex2(m_Desc.group);
    t->setUserPointer(this);
    int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // A trigger on a dynamic actor has to move, so it is kinematic; otherwise it is static.
    flags |= m_Actor->m_Dynamic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    t->setCollisionFlags(flags);
    t->setActivationState(DISABLE_DEACTIVATION);
    // The pose is set before the object is added, so the broadphase receives its bounds at the
    // right place.
    t->setWorldTransform(ToBt(GetGlobalPose()));
    m_TriggerObject = t;
    scene.m_Impl->world.addCollisionObject(t);
  }
}

PxPose PhysicsShape::GetGlobalPose() const
{
  return FromBt(ToBt(m_Actor->GetGlobalPose()) * ToBt(m_Desc.localPose));
}

// Stores the pose first, because GetGlobalPose reads it from the descriptor. Moving a shape needs
// no new geometry.
void PhysicsShape::SetLocalPose(const PxPose& pose)
{
  if (!Finite(pose.p) || !Finite(pose.q))
  {
    Report("Shape::setLocalPose: the pose must be finite");
    return;
  }
  m_Desc.localPose = pose;
  if (m_TriggerObject != nullptr)
    m_Actor->SyncTriggers();
  else
    m_Actor->RebuildCompound();
}

namespace
{
// The kit refuses a value that is not finite, with its text, and keeps the old one.
template<class T> bool AssignFinite(T& field, const T& value, const char* refusal)
{
  if (!Finite(value))
  {
    Report(refusal);
    return false;
  }
  field = value;
  return true;
}
}

void PhysicsShape::RebuildDimensions()
{
  RebuildKitShape();
  m_Actor->RebuildCompound();
}

void PhysicsShape::SetBoxHalfExtents(const PxVec3& h)
{
  if (AssignFinite(m_Desc.halfExtents, h, "BoxShape::setDimensions: the dimensions must be finite"))
    RebuildDimensions();
}

void PhysicsShape::SetRadius(float r)
{
  if (AssignFinite(m_Desc.radius, r, "Shape::setRadius: the radius must be finite"))
    RebuildDimensions();
}

void PhysicsShape::SetHeight(float h)
{
  if (AssignFinite(m_Desc.height, h, "CapsuleShape::setHeight: the height must be finite"))
    RebuildDimensions();
}

void PhysicsShape::SetTrigger(bool trigger)
{
  if (m_Desc.trigger == trigger)
    return;
  // The pairs are forgotten while the shape still has its old trigger state; the flag flips
  // afterwards.
  m_Actor->GetScene().ForgetShapePairs(*this);
  m_Desc.trigger = trigger;
  RebuildKitShape();
  m_Actor->RebuildCompound();
}

void PhysicsShape::SetRaycastDisabled(bool disabled)
{
  m_Desc.raycastDisabled = disabled;
}

void PhysicsShape::SetGroup(int group)
{
  // Groups are bit positions in a 32-bit query mask, hence the range 0 to 31.
  if (group < 0 || group > 31)
  {
    Report("Shape::setGroup: the group must be between 0 and 31");
    return;
  }
  m_Desc.group = group;
  if (btCollisionObject* t = static_cast<btCollisionObject*>(m_TriggerObject))
    t->setUserIndex2(group);
  m_Actor->RebuildCompound();
}

void PhysicsShape::SetMaterial(int material)
{
  // An unknown material falls back to 0 without a report.
  m_Desc.material = m_Actor->GetScene().HasMaterial(material) ? material : 0;
}

void PhysicsShape::GetWorldBounds(PxVec3& outMin, PxVec3& outMax) const
{
  btVector3 mn, mx;
  static_cast<btCollisionShape*>(m_KitShape)->getAabb(ToBt(GetGlobalPose()), mn, mx);
  outMin = FromBt(mn);
  outMax = FromBt(mx);
}

// Moves the centre into the shape's space, finds the nearest point of the shape or its core, and
// compares squared distances; touching counts. For a box with half extents 1, a centre at (3,0,0)
// and radius 2, the nearest point is (1,0,0) and 4 <= 4 is a hit.
bool PhysicsShape::OverlapsSphere(const PxVec3& centre, float radius) const
{
  btTransform pose = ToBt(GetGlobalPose());
  btVector3 local = pose.invXform(ToBt(centre));
  switch (m_Desc.kind)
  {
  case kPhysicsConvexMeshShape:
  case kPhysicsTriangleMeshShape:
    // Reached only through the kit's own overlap test of this geometry.
    return true;
  case kPhysicsWheelShape:
    return false;
  case kPhysicsBoxShape:
  {
    btVector3 h(m_Desc.halfExtents.x, m_Desc.halfExtents.y, m_Desc.halfExtents.z);
    btVector3 c(btClamped(local.x(), -h.x(), h.x()), btClamped(local.y(), -h.y(), h.y()), btClamped(local.z(), -h.z(), h.z()));
    return (local - c).length2() <= radius * radius;
  }
  case kPhysicsSphereShape:
  {
    float r = m_Desc.radius + radius;
    return local.length2() <= r * r;
  }
  case kPhysicsCapsuleShape:
  {
    float half = m_Desc.height * 0.5f;
    // The nearest point on the capsule's core segment. With height 2, radius 0.5 and a sphere of
    // radius 0.4 at (0.8,1.5,0), it is (0,1,0); the squared distance 0.89 exceeds 0.81, so they
    // are apart.
    btVector3 c(0, btClamped(local.y(), -half, half), 0);
    float r = m_Desc.radius + radius;
    return (local - c).length2() <= r * r;
  }
  case kPhysicsHeightFieldShape:
  {
    // Tests against the height field's local bounding box, not its surface, so a sphere above the
    // ground but inside the box counts as overlapping.
    btVector3 mn, mx;
    static_cast<btCollisionShape*>(m_KitShape)->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 c(btClamped(local.x(), mn.x(), mx.x()), btClamped(local.y(), mn.y(), mx.y()), btClamped(local.z(), mn.z(), mx.z()));
    return (local - c).length2() <= radius * radius;
  }
  }
  return false;
}

/*
 * Sweeps a sphere for each shape that has a skeleton along a body's predicted motion and keeps the
 * earliest obstacle met. LayerDynamicsWorld runs SweepContinuous twice per step: before the solver
 * to place a predictive contact, and after it to cut the move short. Within a sweep, the callback
 * first filters whole objects in needsCollision, then shapes and directions in addSingleResult.
 */
#include "Platform/Bullet/PhysicsSceneDetail.h"

#include "Platform/Bullet/PhysicsCCDSkeleton.h"
#include <algorithm>

using namespace PhysicsSceneDetail;

// ---------------------------------------------------------------- continuous collision

namespace
{
struct ContinuousSweepCallback : btCollisionWorld::ClosestConvexResultCallback
{
  const btCollisionObject* me;
  const PhysicsActor* actor;
  btOverlappingPairCache* pairs;
  float allowedPenetration;
  bool againstBodies = false;
  // Set together with the base class's closest hit, so it names the shape belonging to
  // m_closestHitFraction.
  const PhysicsShape* shape = nullptr;

  ContinuousSweepCallback(const btCollisionObject& body, const btVector3& from, const btVector3& to, btOverlappingPairCache& cache, float allowed)
    : ClosestConvexResultCallback(from, to), me(&body), actor(PhysicsSceneImpl::ActorOf(&body)), pairs(&cache), allowedPenetration(allowed)
  {
  }
  // Replaces the kit's group and mask test instead of extending it. It dereferences actor, so the
  // swept body must belong to one; SweepContinuous checks that first.
  bool needsCollision(btBroadphaseProxy* proxy) const override
  {
    const btCollisionObject* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const PhysicsActor* other = PhysicsSceneImpl::ActorOf(o);
    if (o == me || other == nullptr || other == actor || PhysicsSceneImpl::TriggerOf(o) != nullptr)
      return false;
    if (other->GetDisableCollision() || actor->GetDisableCollision())
      return false;
    if (!againstBodies && other->IsDynamic())
      return false;
    // What the body already touches is the discrete contacts' business.
    if (btBroadphasePair* pair = pairs->findPair(const_cast<btBroadphaseProxy*>(me->getBroadphaseHandle()), proxy))
      if (pair->m_algorithm != nullptr)
      {
        // A pair whose bounds merely overlap has no contact points yet and must still be swept.
        btManifoldArray manifolds;
        pair->m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i)
          if (manifolds[i]->getNumContacts() > 0)
            return false;
      }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
  {
    // A mesh hit with part 2 and triangle 57 resolves to child 2, a hit with part -1 and index 3
    // to child 3.
    int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_shapePart : -1;
    int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    const PhysicsShape* s = PhysicsSceneImpl::ShapeOfPart(r.m_hitCollisionObject, part, child);
    // Returning 1 without calling the base leaves the closest fraction alone, so a rejected hit
    // cannot hide an accepted one farther along.
    if (s == nullptr || s->GetDesc().trigger)
      return 1;
    // The callback isn't told which shape is sweeping, so one solid, non-wheel shape of the actor
    // that may collide with s is enough.
    bool mayCollide = false;
    for (int i = 0; i < actor->GetShapeCount() && !mayCollide; ++i)
    {
      const PhysicsShape* own = actor->GetShape(i);
      mayCollide = !own->GetDesc().trigger && own->GetWheel() == nullptr && actor->GetScene().ShapesMayCollide(*own, *s);
    }
    if (!mayCollide)
      return 1;
    btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Moving away from the surface (or barely into it) is no impact.
    if (normal.dot(m_convexToWorld - m_convexFromWorld) >= -allowedPenetration)
      return 1;
    shape = s;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};
}

namespace
{
// The radius of the largest sphere about a shape's centre inside it.
float InnerRadius(const PhysicsShape& s)
{
  const PhysicsShapeDesc& d = s.GetDesc();
  switch (d.kind)
  {
  case kPhysicsBoxShape: return std::max(std::min(d.halfExtents.x, std::min(d.halfExtents.y, d.halfExtents.z)), kMinExtent);
  case kPhysicsSphereShape:
  case kPhysicsCapsuleShape: return std::max(d.radius, kMinExtent);
  default:
  {
    PxVec3 mn, mx;
    s.GetWorldBounds(mn, mx);
    // Bounds of 2 x 0.6 x 4 give 0.3. They are world bounds, so the result can change as the shape
    // turns. The floor keeps a flat shape's radius above 0, which would mean no sweep.
    return std::max(0.5f * std::min(mx.x - mn.x, std::min(mx.y - mn.y, mx.z - mn.z)), kMinExtent);
  }
  }
}
}

namespace PhysicsSceneDetail
{
// The sphere a shape sweeps: its skeleton's, never larger than the shape itself (a
// skeleton keeps the unscaled size); 0 when it does not sweep.
float ContinuousRadius(const PhysicsShape& s)
{
  const PhysicsShapeDesc& d = s.GetDesc();
  if (d.trigger || s.GetWheel() != nullptr || d.ccdSkeleton == nullptr)
    return 0;
  return std::min(d.ccdSkeleton->GetInnerRadius(), InnerRadius(s));
}
}

// Writes to hit only when it returns true.
bool PhysicsSceneImpl::SweepContinuous(btCollisionWorld& world, btRigidBody& body, const btTransform& to, ContinuousHit& hit)
{
  const PhysicsActor* actor = ActorOf(&body);
  if (actor == nullptr || !(actor->m_CCDRadius > 0))
    return false;
  // Each shape with a skeleton sweeps a sphere from its centre; the first hit counts.
  btTransform massInverse = ToBt(actor->m_MassFrame).inverse();
  bool found = false;
  for (const PhysicsShape* s : actor->m_Shapes)
  {
    float radius = ContinuousRadius(*s);
    if (!(radius > 0))
      continue;
    btVector3 centre = (massInverse * ToBt(s->m_Desc.localPose)).getOrigin();
    // The path is a straight line between the two centres; rotation during the step only shifts
    // its ends.
    btVector3 from = body.getWorldTransform() * centre, end = to * centre;
    ContinuousSweepCallback cb(body, from, end, *world.getPairCache(), actor->GetScene().GetParameters().ccdEpsilon);
    cb.againstBodies = actor->m_CCDAgainstBodies;
    btSphereShape sphere(radius);
    world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), end), cb);
    if (!cb.hasHit() || !(cb.m_closestHitFraction < 1) || cb.shape == nullptr)
      continue;
    // Each shape gets a fresh callback, so hits are compared here: 0.4 replaces 0.6, and a tie
    // keeps the earlier shape.
    if (found && !(cb.m_closestHitFraction < hit.fraction))
      continue;
    found = true;
    hit.object = cb.m_hitCollisionObject;
    hit.shape = cb.shape;
    hit.ownShape = s;
    hit.centre = centre;
    hit.from = from;
    hit.to = end;
    hit.normal = cb.m_hitNormalWorld;
    hit.fraction = cb.m_closestHitFraction;
  }
  return found;
}

// Needs a hit filled by a successful SweepContinuous, since both shapes are dereferenced. The
// restitution is computed but dropped.
float PhysicsSceneImpl::CombinedFriction(const ContinuousHit& hit)
{
  PhysicsScene& scene = hit.ownShape->GetActor().GetScene();
  float friction = 0, restitution = 0;
  PhysicsScene::CombineMaterials(scene.GetMaterial(hit.ownShape->GetMaterial()), scene.GetMaterial(hit.shape->GetMaterial()), friction, restitution);
  return friction;
}

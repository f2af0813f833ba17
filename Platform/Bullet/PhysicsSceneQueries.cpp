/*
 * Answers ray, sweep, overlap and penetration questions about a scene by running the kit's world
 * tests with custom result callbacks. Public methods first reject bad input, then build a
 * FilterContext and hand it to a callback, which the kit calls back for candidate objects and then
 * for hits. Objects are screened coarsely through ObjectMayHit, and the shape found for a hit is
 * judged by FilterContext::Accepts. What a callback returns steers the kit: a smaller fraction
 * shortens the rest of the search, an unchanged one lets it go on. Lists that gather several hits
 * come out ordered by shape serial, not by distance.
 */
#include "Platform/Bullet/PhysicsSceneDetail.h"

#include "Platform/Bullet/CollisionCooking.h"
#include "Platform/Bullet/PhysicsHeightField.h"
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace PhysicsSceneDetail;

// ---------------------------------------------------------------- queries

namespace
{
// The rules for which shapes a query may report. Callbacks hold a copy, filled in by the query
// before the kit's test starts.
struct FilterContext
{
  const PhysicsScene* scene;
  uint32_t mask;
  bool rays;
  const PhysicsActor* ignoreActor = nullptr;

  bool Accepts(const PhysicsShape* s) const
  {
    if (s == nullptr)
      return false;
    if (ignoreActor != nullptr && &s->GetActor() == ignoreActor)
      return false;
    // The shift binds tighter than the &, so this reads bit number group of the mask. With mask 5
    // (binary 101), group 2 gives 5 >> 2 = 1 and passes, while group 1 gives 2, whose low bit is
    // 0, and is refused. The group must stay within 0 to 31 for the shift to be defined.
    if ((mask >> s->GetDesc().group & 1u) == 0)
      return false;
    // The raycastDisabled flag counts just for triggers and just for rays: a solid shape that
    // carries it is still hit.
    if (rays && s->GetDesc().trigger && s->GetDesc().raycastDisabled)
      return false;
    if (s->GetActor().GetDisableCollision())
      return false;
    return true;
  }
};

// Coarse test on a whole object before the kit does the costly geometry work. The group mask is
// left out here because it belongs to the single shape, which is known only once a hit arrives;
// Accepts checks it then.
bool ObjectMayHit(const FilterContext& f, const btCollisionObject* o)
{
  PhysicsActor* a = PhysicsSceneImpl::ActorOf(o);
  if (a == nullptr || a->GetDisableCollision() || a == f.ignoreActor)
    return false;
  return true;
}

// Where a ray hit its triangle: the weights (u, v) of the triangle's second and third
// corners at the hit point, in the source mesh's corner order (a mirrored mesh was
// cooked with those two corners swapped). Shapes without triangles keep (0, 0).
void FillBarycentric(const PhysicsShape& s, PhysicsRayHit& hit)
{
  const PhysicsShapeDesc& d = s.GetDesc();
  float c[9];
  if (d.kind == kPhysicsTriangleMeshShape && d.triangleMesh != nullptr)
  {
    // The index comes from the kit's hit, so it is checked against the mesh before the corners are
    // read; on a mismatch the weights stay as the caller set them.
    if (hit.faceID >= uint32_t(GetTriangleMeshTriangleCount(*d.triangleMesh)))
      return;
    GetTriangleMeshTriangle(*d.triangleMesh, int(hit.faceID), c);
  }
  else if (d.kind != kPhysicsHeightFieldShape || !GetHeightFieldTriangle(d, hit.faceID, c))
    return;
  // The corners are in the shape's space and the hit point is in world space, so the corners are
  // moved to world space before they are compared.
  btTransform pose = ToBt(s.GetGlobalPose());
  btVector3 a = pose * btVector3(c[0], c[1], c[2]), b = pose * btVector3(c[3], c[4], c[5]), e = pose * btVector3(c[6], c[7], c[8]);
  btVector3 ab = b - a, ae = e - a, ap = ToBt(hit.point) - a;
  // Solves ap = u * ab + v * ae through dot products. For corners (0,0,0), (2,0,0), (0,4,0) and
  // the point (0.5,1,0): d00 = 4, d01 = 0, d11 = 16, d20 = 1, d21 = 4, det = 64, so u = 16 / 64 =
  // 0.25 and v = 16 / 64 = 0.25.
  float d00 = ab.dot(ab), d01 = ab.dot(ae), d11 = ae.dot(ae), d20 = ap.dot(ab), d21 = ap.dot(ae);
  float det = d00 * d11 - d01 * d01;
  // A triangle without area has a zero determinant. Written as a negated comparison, the test also
  // catches NaN, which would pass a plain check for zero.
  if (!(std::fabs(det) > 0))
    return;
  hit.u = (d11 * d20 - d01 * d21) / det;
  hit.v = (d00 * d21 - d01 * d20) / det;
  if (d.kind == kPhysicsTriangleMeshShape && IsTriangleMeshWindingFlipped(*d.triangleMesh))
    std::swap(hit.u, hit.v);
}

// Keeps the nearest accepted hit. Each accepted hit overwrites the last one, which is right
// because the kit reports only hits nearer than m_closestHitFraction. The distance and user data
// are left for RaycastClosestIgnoring to fill in, and a null shape afterwards means nothing was
// hit.
struct ClosestRay : btCollisionWorld::RayResultCallback
{
  FilterContext filter;
  PhysicsRayHit hit;
  const PhysicsShape* shape = nullptr;
  btVector3 from, to;
  bool anyHit = false;
  bool stopAtFirst = false;

  bool needsCollision(btBroadphaseProxy* proxy) const override
  {
    return ObjectMayHit(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
  {
    int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_shapePart : -1;
    int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    const PhysicsShape* s = PhysicsSceneImpl::ShapeOfPart(r.m_collisionObject, part, child);
    // Returning the current fraction leaves the ray at its present length, so a refused shape does
    // not hide what lies behind it.
    if (!filter.Accepts(s))
      return m_closestHitFraction;
    if (stopAtFirst)
      anyHit = true;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    shape = s;
    // The kit gives some normals in the object's space; those are rotated, without translation,
    // into world space.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit.normal = FromBt(n);
    hit.point = FromBt(from.lerp(to, r.m_hitFraction));
    // A mesh's triangle index; primitives have none.
    hit.faceID = part >= 0 ? uint32_t(child) : 0;
    hit.u = hit.v = 0;
    if (part >= 0)
      FillBarycentric(*s, hit);
    return stopAtFirst ? 0 : r.m_hitFraction;
  }
};

// Gathers hits along the whole ray. It returns the fraction unchanged so that the kit does not
// shorten the ray at the first hit. There is no merging by shape, so a mesh crossed in several
// triangles can appear several times.
struct AllRays : btCollisionWorld::RayResultCallback
{
  FilterContext filter;
  btVector3 from, to;
  float length = 0;
  std::vector<std::pair<uint64_t, PhysicsRayHit>> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override
  {
    return ObjectMayHit(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
  {
    int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_shapePart : -1;
    int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    const PhysicsShape* s = PhysicsSceneImpl::ShapeOfPart(r.m_collisionObject, part, child);
    if (!filter.Accepts(s))
      return m_closestHitFraction;
    PhysicsRayHit hit;
    hit.shapeUserData = s->GetUserData();
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit.normal = FromBt(n);
    hit.point = FromBt(from.lerp(to, r.m_hitFraction));
    // A negative part means the child index does not name a triangle, so the face is set to 0 and
    // no weights are computed.
    hit.faceID = part >= 0 ? uint32_t(child) : 0;
    if (part >= 0)
      FillBarycentric(*s, hit);
    // The fraction is relative to the clipped segment, not to the distance the caller asked for.
    // With a segment clipped to 40, a fraction of 0.25 means a distance of 10.
    hit.distance = r.m_hitFraction * length;
    hits.push_back(std::make_pair(s->GetSerial(), hit));
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
};

// The part [0, distance] of the ray that lies inside the box; false when none.
bool ClipRay(const btVector3& origin, const btVector3& dir, float distance, const btVector3& mn, const btVector3& mx, float& outEnd)
{
  // Narrows the interval [t0, t1] axis by axis to where the ray is between both planes. With
  // origin x = -5, direction (1,0,0), distance 100 and a box from -1 to 1, the x axis gives a = 4
  // and b = 6, so outEnd becomes 6. The entry point 4 is not reported: callers still start at the
  // origin.
  float t0 = 0, t1 = distance;
  for (int k = 0; k < 3; ++k)
  {
    float o = origin[k], d = dir[k];
    // A ray parallel to this pair of planes would divide by nearly zero. It either lies between
    // them for its whole length or misses the box.
    if (std::fabs(d) < 1e-12f)
    {
      if (o < mn[k] || o > mx[k])
        return false;
      continue;
    }
    float a = (mn[k] - o) / d, b = (mx[k] - o) / d;
    // With a negative direction the ray meets the far plane first, so the two are put in order.
    if (a > b)
      std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1)
      return false;
  }
  outEnd = t1;
  return true;
}

// Collects sweep hits in two modes. By default it holds one hit, and returning its fraction makes
// the kit look only for nearer ones. With all set, the fraction stays unchanged and the list holds
// one entry per shape serial, the nearest. Triggers are refused in both modes.
struct ConvexHits : btCollisionWorld::ConvexResultCallback
{
  FilterContext filter;
  bool all = false;
  btVector3 from, to;
  float length = 0;
  std::vector<std::pair<uint64_t, PhysicsRayHit>> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override
  {
    return ObjectMayHit(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
  {
    int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_shapePart : -1;
    int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    const PhysicsShape* s = PhysicsSceneImpl::ShapeOfPart(r.m_hitCollisionObject, part, child);
    if (!filter.Accepts(s) || s->GetDesc().trigger)
      return m_closestHitFraction;
    PhysicsRayHit hit;
    hit.shapeUserData = s->GetUserData();
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit.normal = FromBt(n);
    hit.point = FromBt(r.m_hitPointLocal);
    hit.distance = r.m_hitFraction * length;
    if (all)
    {
      // A shape can be reported more than once, by several triangles of a mesh or by several
      // sweeps sharing this collector. Distances 3 and then 2 for one serial leave a single entry
      // at 2.
      for (auto& h : hits)
        if (h.first == s->GetSerial())
        {
          if (hit.distance < h.second.distance)
            h.second = hit;
          return m_closestHitFraction;
        }
      hits.push_back(std::make_pair(s->GetSerial(), hit));
      return m_closestHitFraction;
    }
    hits.assign(1, std::make_pair(s->GetSerial(), hit));
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

// Gathers the shapes that touch the query object. The map is keyed by serial, so several contact
// points on one shape count once and the result has a stable order. Triggers are kept, which is
// why the sweeps that reuse the result skip them themselves.
struct OverlapCollector : btCollisionWorld::ContactResultCallback
{
  FilterContext filter;
  const btCollisionObject* query = nullptr;
  std::map<uint64_t, PhysicsShape*> shapes;
  bool stopAtFirst = false;

  bool needsCollision(btBroadphaseProxy* proxy) const override
  {
    if (stopAtFirst && !shapes.empty())
      return false;
    return ObjectMayHit(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0, const btCollisionObjectWrapper* w1, int, int index1) override
  {
    // The kit also reports points that are still apart, with a positive distance. Exactly 0, mere
    // touching, counts as overlap.
    if (cp.getDistance() > 0)
      return 0;
    // Either side may be the query object, depending on the kit's pair order.
    bool firstIsQuery = w0->getCollisionObject() == query;
    const btCollisionObjectWrapper* w = firstIsQuery ? w1 : w0;
    PhysicsShape* s = const_cast<PhysicsShape*>(WrapperShape(w));
    // Without a shape on the wrapper, the other side's index is used for the lookup, so the index
    // must come from the same side as w.
    if (s == nullptr)
      s = PhysicsSceneImpl::ShapeOf(w->getCollisionObject(), firstIsQuery ? index1 : index0);
    if (filter.Accepts(s))
      shapes[s->GetSerial()] = s;
    return 0;
  }
};

// Builds a capsule whose cap centres are p1 and p2, so the whole body is length plus twice the
// radius long. From (0,0,0) to (0,2,0) with radius 0.5 the centre is (0,1,0), the kit height 2 and
// the total 3. Points that nearly coincide give a sphere, since they have no direction to turn
// towards.
void CapsuleFromSegment(const btVector3& p1, const btVector3& p2, float radius, std::unique_ptr<btConvexShape>& shape, btTransform& pose)
{
  btVector3 axis = p2 - p1;
  float length = axis.length();
  btVector3 centre = (p1 + p2) * 0.5f;
  btQuaternion rotation = btQuaternion::getIdentity();
  if (length > 1e-6f)
  {
    btVector3 up(0, 1, 0);
    btVector3 d = axis / length;
    btVector3 cross = up.cross(d);
    float dot = up.dot(d);
    // The kit's capsule lies along Y. When the segment is parallel to Y the cross product vanishes
    // and gives no axis: pointing up needs no turn, pointing down a half turn about X.
    if (cross.length2() < 1e-12f)
      rotation = dot > 0 ? btQuaternion::getIdentity() : btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    else
      rotation = btQuaternion(cross.normalized(), std::acos(btClamped(dot, -1.0f, 1.0f)));
    shape.reset(new btCapsuleShape(std::max(radius, 1e-5f), length));
  }
  else
    shape.reset(new btSphereShape(std::max(radius, 1e-5f)));
  pose = btTransform(rotation, centre);
}

// A capsule as a collision object of its own, for the contact tests of the queries.
struct CapsuleQueryObject
{
  // The collision object holds a plain pointer to this shape. Declared first, the shape is
  // destroyed last and so outlives the object.
  std::unique_ptr<btConvexShape> shape;
  btCollisionObject object;
  CapsuleQueryObject(const PxVec3& p1, const PxVec3& p2, float radius)
  {
    btTransform pose;
    CapsuleFromSegment(ToBt(p1), ToBt(p2), radius, shape, pose);
    object.setCollisionShape(shape.get());
    object.setWorldTransform(pose);
  }
};
}

bool PhysicsScene::RaycastClosest(const PxVec3& origin, const PxVec3& unitDir, float distance, uint32_t mask, PhysicsRayHit& hit)
{
  return RaycastClosestIgnoring(origin, unitDir, distance, mask, nullptr, hit);
}

bool PhysicsScene::RaycastClosestIgnoring(const PxVec3& origin, const PxVec3& unitDir, float distance, uint32_t mask, const PhysicsActor* ignore, PhysicsRayHit& hit)
{
  // The negated comparison rejects NaN as well as zero and negative distances. Infinity passes
  // here and is cut down below.
  if (mask == 0 || !(distance > 0) || !Finite(origin) || !Finite(unitDir) || std::isnan(distance))
    return false;
  btVector3 mn, mx;
  m_Impl->broadphase.getBroadphaseAabb(mn, mx);
  btVector3 o = ToBt(origin), d = ToBt(unitDir);
  float end = 0;
  // Clipping to the bounds of the broadphase, widened by 1 on each side, turns a very long ray
  // into a short segment, which keeps precision in the hit fractions. A ray that misses the box is
  // answered without a world test.
  if (m_Actors.empty() || !ClipRay(o, d, std::min(distance, std::numeric_limits<float>::max()), mn - btVector3(1, 1, 1), mx + btVector3(1, 1, 1), end))
    return false;
  ClosestRay cb;
  cb.filter = FilterContext{this, mask, true, ignore};
  cb.from = o;
  cb.to = o + d * end;
  m_Impl->world.rayTest(cb.from, cb.to, cb);
  if (cb.shape == nullptr)
    return false;
  hit = cb.hit;
  hit.shapeUserData = cb.shape->GetUserData();
  // The fraction refers to the clipped segment, so it is scaled by end and not by distance.
  hit.distance = cb.m_closestHitFraction * end;
  return true;
}

bool PhysicsScene::RaycastAny(const PxVec3& origin, const PxVec3& unitDir, float distance, uint32_t mask)
{
  PhysicsRayHit hit;
  return RaycastClosest(origin, unitDir, distance, mask, hit);
}

// Reports hits in order of shape serial. Callers who need the nearest must compare the distances,
// and hits on the same shape have no defined order among themselves.
void PhysicsScene::RaycastAll(const PxVec3& origin, const PxVec3& unitDir, float distance, uint32_t mask, std::vector<PhysicsRayHit>& hits)
{
  hits.clear();
  if (mask == 0 || !(distance > 0) || !Finite(origin) || !Finite(unitDir))
    return;
  btVector3 mn, mx;
  m_Impl->broadphase.getBroadphaseAabb(mn, mx);
  btVector3 o = ToBt(origin), d = ToBt(unitDir);
  float end = 0;
  if (m_Actors.empty() || !ClipRay(o, d, distance, mn - btVector3(1, 1, 1), mx + btVector3(1, 1, 1), end))
    return;
  AllRays cb;
  cb.filter = FilterContext{this, mask, true};
  cb.from = o;
  cb.to = o + d * end;
  cb.length = end;
  m_Impl->world.rayTest(cb.from, cb.to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& h : cb.hits)
    hits.push_back(h.second);
}

namespace
{
void SweepShape(btCollisionWorld& world, const btConvexShape& shape, const btTransform& start, const btVector3& dir, float distance, ConvexHits& cb)
{
  btTransform end = start;
  end.setOrigin(start.getOrigin() + dir * distance);
  cb.from = start.getOrigin();
  cb.to = end.getOrigin();
  cb.length = distance;
  // The kit moves the shape in a straight line from start to end without turning it, since both
  // transforms share one rotation. A hit at fraction 0.5 of a distance of 8 is stored as distance
  // 4.
  world.convexSweepTest(&shape, start, end, cb, 0);
}
}

bool PhysicsScene::SweepCapsuleClosest(const PxVec3& p1, const PxVec3& p2, float radius, const PxVec3& unitDir, float distance, uint32_t mask, PhysicsRayHit& hit)
{
  std::vector<PhysicsRayHit> hits;
  // A distance of 0 is allowed, because the overlap check below can still give an answer.
  if (mask == 0 || !Finite(p1) || !Finite(p2) || !Finite(radius) || !Finite(unitDir) || !(distance >= 0) || !Finite(distance))
    return false;
  // A start that already overlaps hits at distance 0.
  std::vector<PhysicsShape*> inside;
  OverlapCapsule(p1, p2, radius, mask, inside);
  // The overlap list is ordered by serial, so the first solid shape in that order is returned.
  // There is no real contact point or normal here: p1 and the reversed direction stand in for
  // them.
  for (PhysicsShape* s : inside)
    if (!s->GetDesc().trigger)
    {
      hit = PhysicsRayHit();
      hit.shapeUserData = s->GetUserData();
      hit.point = p1;
      hit.normal = PxVec3(-unitDir.x, -unitDir.y, -unitDir.z);
      hit.distance = 0;
      return true;
    }
  std::unique_ptr<btConvexShape> shape;
  btTransform pose;
  CapsuleFromSegment(ToBt(p1), ToBt(p2), radius, shape, pose);
  ConvexHits cb;
  cb.filter = FilterContext{this, mask, false};
  SweepShape(m_Impl->world, *shape, pose, ToBt(unitDir), distance, cb);
  if (cb.hits.empty())
    return false;
  hit = cb.hits[0].second;
  return true;
}

void PhysicsScene::SweepCapsuleAll(const PxVec3& p1, const PxVec3& p2, float radius, const PxVec3& unitDir, float distance, uint32_t mask, size_t maxHits, std::vector<PhysicsRayHit>& hits)
{
  hits.clear();
  if (mask == 0 || !Finite(p1) || !Finite(p2) || !Finite(radius) || !Finite(unitDir) || !(distance >= 0) || !Finite(distance))
    return;
  std::vector<PhysicsShape*> inside;
  OverlapCapsule(p1, p2, radius, mask, inside);
  std::unique_ptr<btConvexShape> shape;
  btTransform pose;
  CapsuleFromSegment(ToBt(p1), ToBt(p2), radius, shape, pose);
  ConvexHits cb;
  cb.all = true;
  cb.filter = FilterContext{this, mask, false};
  SweepShape(m_Impl->world, *shape, pose, ToBt(unitDir), distance, cb);
  // An overlap at the start takes the place of what the sweep found for the same shape, so a shape
  // still appears once.
  for (PhysicsShape* s : inside)
    if (!s->GetDesc().trigger)
    {
      PhysicsRayHit h;
      h.shapeUserData = s->GetUserData();
      h.point = p1;
      h.normal = PxVec3(-unitDir.x, -unitDir.y, -unitDir.z);
      auto found = std::find_if(cb.hits.begin(), cb.hits.end(), [s](const auto& e) { return e.first == s->GetSerial(); });
      if (found != cb.hits.end())
        found->second = h;
      else
        cb.hits.push_back(std::make_pair(s->GetSerial(), h));
    }
  std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The limit applies after sorting by serial. With serials 3, 7 and 9 and maxHits 2, the hits for
  // 3 and 7 are returned even if 9 is nearest.
  for (auto& h : cb.hits)
    if (hits.size() < maxHits)
      hits.push_back(h.second);
}

// Sweeps the actor's shapes one by one, ignoring the actor itself, and keeps the nearest hit among
// them. The incoming hit is compared only once found is set, so its former content does not
// matter, and it stays untouched when nothing is hit.
bool PhysicsScene::SweepActorClosest(PhysicsActor& actor, const PxVec3& unitDir, float distance, uint32_t mask, PhysicsRayHit& hit)
{
  std::vector<PhysicsRayHit> hits;
  bool found = false;
  if (!Finite(unitDir) || !(distance >= 0) || !Finite(distance))
    return false;
  for (PhysicsShape* s : actor.m_Shapes)
  {
    // Only convex geometry sweeps.
    if (s->m_Desc.trigger || s->m_Wheel != nullptr || !static_cast<btCollisionShape*>(s->m_KitShape)->isConvex())
      continue;
    ConvexHits cb;
    cb.filter = FilterContext{this, mask, false, &actor};
    SweepShape(m_Impl->world, *static_cast<btConvexShape*>(s->m_KitShape), ToBt(s->GetGlobalPose()), ToBt(unitDir), distance, cb);
    if (!cb.hits.empty() && (!found || cb.hits[0].second.distance < hit.distance))
    {
      hit = cb.hits[0].second;
      found = true;
    }
  }
  return found;
}

void PhysicsScene::SweepActorAll(PhysicsActor& actor, const PxVec3& unitDir, float distance, uint32_t mask, size_t maxHits, std::vector<PhysicsRayHit>& hits)
{
  hits.clear();
  if (!Finite(unitDir) || !(distance >= 0) || !Finite(distance))
    return;
  // One collector serves the sweeps of all the actor's shapes, so a target met by two of them
  // keeps just its nearer hit.
  ConvexHits cb;
  cb.all = true;
  cb.filter = FilterContext{this, mask, false, &actor};
  for (PhysicsShape* s : actor.m_Shapes)
    if (!s->m_Desc.trigger && s->m_Wheel == nullptr && static_cast<btCollisionShape*>(s->m_KitShape)->isConvex())
      SweepShape(m_Impl->world, *static_cast<btConvexShape*>(s->m_KitShape), ToBt(s->GetGlobalPose()), ToBt(unitDir), distance, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& h : cb.hits)
    if (hits.size() < maxHits)
      hits.push_back(h.second);
}

void PhysicsScene::OverlapCapsule(const PxVec3& p1, const PxVec3& p2, float radius, uint32_t mask, std::vector<PhysicsShape*>& shapes)
{
  shapes.clear();
  if (mask == 0 || !Finite(p1) || !Finite(p2) || !Finite(radius))
    return;
  CapsuleQueryObject query(p1, p2, radius);
  OverlapCollector cb;
  cb.query = &query.object;
  cb.filter = FilterContext{this, mask, false};
  m_Impl->world.contactTest(&query.object, cb);
  for (auto& entry : cb.shapes)
    shapes.push_back(entry.second);
}

bool PhysicsScene::CheckCapsule(const PxVec3& p1, const PxVec3& p2, float radius, uint32_t mask)
{
  std::vector<PhysicsShape*> shapes;
  OverlapCapsule(p1, p2, radius, mask, shapes);
  return !shapes.empty();
}

// ---------------------------------------------------------------- character controller queries

namespace
{
// Finds the deepest contact of the query object. Depths of 0.03 and then 0.1 leave 0.1 with its
// direction; contacts are not added up. Unlike OverlapCollector it ignores mere touching and
// triggers.
struct PenetrationCollector : btCollisionWorld::ContactResultCallback
{
  FilterContext filter;
  const btCollisionObject* query = nullptr;
  btVector3 direction = btVector3(0, 0, 0);
  float depth = 0;

  bool needsCollision(btBroadphaseProxy* proxy) const override
  {
    return ObjectMayHit(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0, const btCollisionObjectWrapper* w1, int, int index1) override
  {
    if (!(cp.getDistance() < 0))
      return 0;
    bool firstIsQuery = w0->getCollisionObject() == query;
    const btCollisionObjectWrapper* w = firstIsQuery ? w1 : w0;
    const PhysicsShape* s = static_cast<PhysicsShape*>(w->getCollisionShape()->getUserPointer());
    if (s == nullptr)
      s = PhysicsSceneImpl::ShapeOf(w->getCollisionObject(), firstIsQuery ? index1 : index0);
    if (!filter.Accepts(s) || s->GetDesc().trigger)
      return 0;
    // The normal on B points from B towards A: out of the other shape when the query is A.
    btVector3 out = firstIsQuery ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    // The length check drops normals too short to be a direction, so normalizing is well defined.
    if (-cp.getDistance() > depth && out.length2() > 0.25f)
    {
      depth = -cp.getDistance();
      direction = out.normalized();
    }
    return 0;
  }
};
}

// Unlike SweepCapsuleClosest, this makes no overlap test first and refuses a distance of 0. The
// sweep counter rises only for calls that pass the input checks.
bool PhysicsScene::SweepCapsuleForController(const PxVec3& p1, const PxVec3& p2, float radius, const PxVec3& unitDir, float distance, uint32_t mask, const PhysicsActor* ignore, PhysicsRayHit& hit)
{
  if (mask == 0 || !Finite(p1) || !Finite(p2) || !Finite(radius) || !Finite(unitDir) || !(distance > 0) || !Finite(distance))
    return false;
  ++m_ControllerSweeps;
  std::unique_ptr<btConvexShape> shape;
  btTransform pose;
  CapsuleFromSegment(ToBt(p1), ToBt(p2), radius, shape, pose);
  ConvexHits cb;
  cb.filter = FilterContext{this, mask, false, ignore};
  SweepShape(m_Impl->world, *shape, pose, ToBt(unitDir), distance, cb);
  if (cb.hits.empty())
    return false;
  hit = cb.hits[0].second;
  return true;
}

// Gives the direction that leads out of the other shape and the depth along it, for the deepest
// contact alone. Both outputs are left unwritten when the result is false.
bool PhysicsScene::CapsulePenetration(const PxVec3& p1, const PxVec3& p2, float radius, uint32_t mask, const PhysicsActor* ignore, PxVec3& outDirection, float& outDepth)
{
  if (mask == 0 || !Finite(p1) || !Finite(p2) || !Finite(radius))
    return false;
  CapsuleQueryObject query(p1, p2, radius);
  PenetrationCollector cb;
  cb.query = &query.object;
  cb.filter = FilterContext{this, mask, false, ignore};
  m_Impl->world.contactTest(&query.object, cb);
  if (!(cb.depth > 0))
    return false;
  outDirection = FromBt(cb.direction);
  outDepth = cb.depth;
  return true;
}

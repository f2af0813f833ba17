#include "Platform/Bullet/PhysicsScene.h"

#include "Platform/Bullet/PhysicsHeightField.h"

#include <btBulletDynamicsCommon.h>
#include "Platform/Bullet/CollisionCooking.h"
#include "Platform/Bullet/PhysicsCCDSkeleton.h"
#include "Platform/Bullet/PhysicsJoint.h"
#include "Platform/Bullet/PhysicsCloth.h"
#include "Platform/Bullet/PhysicsWheel.h"
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace
{
PhysicsOutputFunction gOutput = nullptr;

// Collision object kinds (user index).
constexpr int kActorObject = 1;
constexpr int kTriggerObject = 2;
constexpr float kMinExtent = 1e-5f;
constexpr float kDefaultMargin = 0.04f;
constexpr float kHullMargin = 0.01f;
// Contact points within this distance count as touching.
constexpr float kTouchDistance = 0.01f;

void Report(const char* text)
{
  if (gOutput != nullptr)
    gOutput(text);
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const PxVec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const PxQuat& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const PxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
btTransform ToBt(const PxPose& p) { return btTransform(ToBt(p.q), ToBt(p.p)); }
PxVec3 FromBt(const btVector3& v) { return PxVec3(v.x(), v.y(), v.z()); }
PxQuat FromBt(const btQuaternion& q) { return PxQuat(q.x(), q.y(), q.z(), q.w()); }
PxPose FromBt(const btTransform& t)
{
  PxPose p;
  p.p = FromBt(t.getOrigin());
  p.q = FromBt(t.getRotation());
  return p;
}

// A cooked triangle mesh seen through one shape: the mesh's vertices and tree are
// shared, the part number the kit reports for a triangle is the shape's compound child
// index, so contacts and hits name the shape and the mesh's own triangle index.
class LayerTriangleMeshShape : public btBvhTriangleMeshShape
{
public:
  LayerTriangleMeshShape(btBvhTriangleMeshShape& cooked)
    : btBvhTriangleMeshShape(cooked.getMeshInterface(), true, false)
  {
    setOptimizedBvh(cooked.getOptimizedBvh());
    // Not the kit's own mesh type: its queries then come through processAllTriangles.
    m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
  }
  struct Relabel : btTriangleCallback
  {
    btTriangleCallback* inner;
    int part;
    void processTriangle(btVector3* triangle, int, int triangleIndex) override { inner->processTriangle(triangle, part, triangleIndex); }
  };
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax) const override
  {
    Relabel relabel;
    relabel.inner = callback;
    relabel.part = childTag;
    btBvhTriangleMeshShape::processAllTriangles(&relabel, aabbMin, aabbMax);
  }
  // The kit gives concave shapes no inertia: a box around the mesh stands in.
  void calculateLocalInertia(btScalar mass, btVector3& inertia) const override
  {
    btVector3 mn, mx;
    getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 e = mx - mn;
    inertia = btVector3(e.y() * e.y() + e.z() * e.z(), e.x() * e.x() + e.z() * e.z(), e.x() * e.x() + e.y() * e.y()) * (mass / 12.0f);
  }
  int childTag = 0;
};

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
    return std::max(e.x(), kMinExtent) * std::max(e.y(), kMinExtent) * std::max(e.z(), kMinExtent);
  }
  case kPhysicsBoxShape: return 8.0f * d.halfExtents.x * d.halfExtents.y * d.halfExtents.z;
  case kPhysicsSphereShape: return 4.0f / 3.0f * pi * d.radius * d.radius * d.radius;
  case kPhysicsCapsuleShape: return pi * d.radius * d.radius * d.height + 4.0f / 3.0f * pi * d.radius * d.radius * d.radius;
  case kPhysicsHeightFieldShape: return 0;
  }
  return 0;
}

btCollisionShape* MakeKitShape(const PhysicsShapeDesc& d)
{
  btCollisionShape* shape = nullptr;
  switch (d.kind)
  {
  case kPhysicsBoxShape:
  {
    btVector3 h(std::max(d.halfExtents.x, kMinExtent), std::max(d.halfExtents.y, kMinExtent), std::max(d.halfExtents.z, kMinExtent));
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
    shape = new btCapsuleShape(std::max(d.radius, kMinExtent), std::max(d.height, 0.0f));
    break;
  case kPhysicsConvexMeshShape:
  {
    // A copy of the cooked hull's points: the shape carries its own user pointer.
    const btConvexHullShape* cooked = static_cast<const btConvexHullShape*>(GetConvexMeshShape(*d.convexMesh));
    btConvexHullShape* hull = new btConvexHullShape(&cooked->getUnscaledPoints()[0].getX(), cooked->getNumPoints(), sizeof(btVector3));
    // The kit grows a hull by its margin: a thin one keeps it close to the mesh.
    hull->setMargin(kHullMargin);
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

int GroupReportFlags(int group)
{
  return group == 2 ? (kContactStartTouch | kContactEndTouch | kContactTouch) : group == 1 ? (kContactStartTouch | kContactEndTouch) : 0;
}

typedef std::pair<uint64_t, uint64_t> SerialPair;

SerialPair Ordered(uint64_t a, uint64_t b) { return a < b ? SerialPair(a, b) : SerialPair(b, a); }
}

void ReportPhysicsMessage(const char* message)
{
  Report(message);
}

PhysicsOutputFunction SetPhysicsOutputFunction(PhysicsOutputFunction function)
{
  PhysicsOutputFunction previous = gOutput;
  gOutput = function;
  return previous;
}

struct PhysicsSceneImpl
{
  static PhysicsActor* ActorOf(const btCollisionObject* o)
  {
    if (o->getUserIndex() == kActorObject)
      return static_cast<PhysicsActor*>(o->getUserPointer());
    if (o->getUserIndex() == kTriggerObject)
      return static_cast<PhysicsShape*>(o->getUserPointer())->m_Actor;
    return nullptr;
  }
  static PhysicsShape* TriggerOf(const btCollisionObject* o)
  {
    return o->getUserIndex() == kTriggerObject ? static_cast<PhysicsShape*>(o->getUserPointer()) : nullptr;
  }
  // The shape a contact or hit names: a triangle of a mesh carries the mesh's child
  // index as its part (see LayerTriangleMeshShape), other children their index.
  static PhysicsShape* ShapeOfPart(const btCollisionObject* o, int part, int index)
  {
    return ShapeOf(o, part >= 0 ? part : index);
  }
  // The shape of a compound child index of an actor object, or the trigger object's shape.
  static PhysicsShape* ShapeOf(const btCollisionObject* o, int childIndex)
  {
    if (PhysicsShape* trigger = TriggerOf(o))
      return trigger;
    PhysicsActor* actor = ActorOf(o);
    if (actor == nullptr || actor->m_Compound == nullptr)
      return nullptr;
    // An actor of one solid shape hands the kit that shape itself.
    if (o->getCollisionShape() != actor->m_Compound)
      return static_cast<PhysicsShape*>(o->getCollisionShape()->getUserPointer());
    btCompoundShape* compound = static_cast<btCompoundShape*>(actor->m_Compound);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
      return nullptr;
    return static_cast<PhysicsShape*>(compound->getChildShape(childIndex)->getUserPointer());
  }
  static bool ActorMovable(const PhysicsActor* a) { return a != nullptr && a->m_Dynamic && !a->IsKinematic(); }

  // Continuous collision: what a body's swept sphere meets first on its way from where it
  // is to where it is going, through the layer's filters.
  struct ContinuousHit
  {
    const btCollisionObject* object = nullptr;
    const PhysicsShape* shape = nullptr;      // what was met
    const PhysicsShape* ownShape = nullptr;   // the body's shape that met it
    btVector3 centre;                         // that shape's centre in the body's frame
    btVector3 from, to;                       // its sweep in world space
    btVector3 normal;
    float fraction = 1;
  };
  static bool SweepContinuous(btCollisionWorld& world, btRigidBody& body, const btTransform& to, ContinuousHit& hit);
  static float CombinedFriction(const ContinuousHit& hit);
  // The layer's filter for pairs of objects that each carry one shape (see FilterGroup).
  static bool DirectPairMayCollide(const PhysicsScene& scene, const btCollisionObject& o0, const btCollisionObject& o1);
  static void UpdatePairFilter(PhysicsScene& scene);
  // The combined friction and restitution of two materials, the last pair's kept: a
  // step's contact points mostly repeat one pair.
  static void CombinedMaterials(const PhysicsScene& scene, int a, int b, float& friction, float& restitution);
};

namespace
{
// Objects that hand the kit one shape of the layer (an actor's single solid shape, a
// trigger) carry its group as their second user index; compounds carry -1.
int FilterGroup(const btCollisionObject& o) { return o.getUserIndex2(); }
}

namespace
{
// The kit's dispatcher, knowing its scene for the layer's pair filter.
class LayerDispatcher : public btCollisionDispatcher
{
public:
  using btCollisionDispatcher::btCollisionDispatcher;
  const PhysicsScene* scene = nullptr;
  // False while every group pair collides and no shape pair is ignored.
  bool filtersPairs = false;
};

// The kit's world with its continuous mode done the layer's way: the sweeps honour the
// layer's filters (groups, pair ignores, triggers, disabled actors) and a body's choice of
// static actors only or every actor, and they work for bodies of several shapes, where the
// kit's own sweeps convex bodies only.
class LayerDynamicsWorld : public btDiscreteDynamicsWorld
{
public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  // Predictive contacts serve the step that made them; afterwards they would name bodies
  // that may be released before the next step.
  void ReleasePredictiveContacts() { releasePredictiveContacts(); }

  // Objects in the world whose manifolds the report walk reads (triggers and actors that
  // report contacts): with none, a step's manifolds need no walk at all.
  static bool Walked(const btCollisionObject& o) { return o.getUserIndex() != kActorObject || o.getUserIndex3() != 0; }
  int WalkedObjects() const { return m_WalkedObjects; }
  void SetReportFlags(btCollisionObject& o, int flags)
  {
    bool inWorld = o.getBroadphaseHandle() != nullptr;
    if (inWorld && Walked(o))
      --m_WalkedObjects;
    o.setUserIndex3(flags);
    if (inWorld && Walked(o))
      ++m_WalkedObjects;
  }
  void addCollisionObject(btCollisionObject* o, int group = btBroadphaseProxy::StaticFilter, int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) override
  {
    if (o->getBroadphaseHandle() == nullptr && Walked(*o))
      ++m_WalkedObjects;
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  }
  // The kit removes a rigid body through removeRigidBody, which counts it.
  void removeCollisionObject(btCollisionObject* o) override
  {
    if (btRigidBody::upcast(o) == nullptr && o->getBroadphaseHandle() != nullptr && Walked(*o))
      --m_WalkedObjects;
    btDiscreteDynamicsWorld::removeCollisionObject(o);
  }
  void removeRigidBody(btRigidBody* body) override
  {
    if (body->getBroadphaseHandle() != nullptr && Walked(*body))
      --m_WalkedObjects;
    btDiscreteDynamicsWorld::removeRigidBody(body);
  }

protected:
  int m_WalkedObjects = 0;

  bool Sweeps(btRigidBody& body, const btTransform& predicted) const
  {
    if (!getDispatchInfo().m_useContinuous || body.getCcdSquareMotionThreshold() == 0)
      return false;
    return (predicted.getOrigin() - body.getWorldTransform().getOrigin()).length2() > body.getCcdSquareMotionThreshold();
  }

  // Before the solver: a contact ahead of a fast body where its sweep meets something, so
  // the solver stops it there.
  void createPredictiveContacts(btScalar dt) override
  {
    releasePredictiveContacts();
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
      btRigidBody& body = *m_nonStaticRigidBodies[i];
      body.setHitFraction(1);
      if (body.getCcdSquareMotionThreshold() == 0 || !body.isActive() || body.isStaticOrKinematicObject())
        continue;
      body.predictIntegratedTransform(dt, predicted);
      PhysicsSceneImpl::ContinuousHit hit;
      if (!Sweeps(body, predicted) || !PhysicsSceneImpl::SweepContinuous(*this, body, predicted, hit))
        continue;
      // The gap the sphere closes before it touches: the solver lets the body close no more.
      btVector3 motion = (hit.to - hit.from) * hit.fraction;
      btScalar distance = motion.dot(-hit.normal);
      btPersistentManifold* manifold = m_dispatcher1->getNewManifold(&body, hit.object);
      m_predictiveManifolds.push_back(manifold);
      btVector3 pointB = hit.from + motion;
      btManifoldPoint point(hit.centre, hit.object->getWorldTransform().inverse() * pointB, hit.normal, distance);
      btManifoldPoint& added = manifold->getContactPoint(manifold->addManifoldPoint(point, true));
      added.m_combinedRestitution = 0;
      added.m_combinedFriction = PhysicsSceneImpl::CombinedFriction(hit);
      added.m_positionWorldOnA = hit.from;
      added.m_positionWorldOnB = pointB;
    }
  }

  // After the solver: a body whose sweep still meets something moves only that far.
  void integrateTransforms(btScalar dt) override
  {
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
      btRigidBody& body = *m_nonStaticRigidBodies[i];
      body.setHitFraction(1);
      if (!body.isActive() || body.isStaticOrKinematicObject())
        continue;
      body.predictIntegratedTransform(dt, predicted);
      PhysicsSceneImpl::ContinuousHit hit;
      if (Sweeps(body, predicted) && PhysicsSceneImpl::SweepContinuous(*this, body, predicted, hit))
      {
        body.setHitFraction(hit.fraction);
        body.predictIntegratedTransform(dt * hit.fraction, predicted);
        body.setHitFraction(0);
      }
      body.proceedToTransform(predicted);
    }
  }
};
}

struct PhysicsScene::Impl : btOverlapFilterCallback
{
  struct ContactRecord
  {
    SerialPair key;
    size_t order = 0;       // manifold order, so merged points keep the kit's order
    int flags = 0;          // the report flags of the pair: no points are gathered for 0
    int event = -1;         // its event in contactEventScratch when it reports
    PhysicsActor* a = nullptr;
    PhysicsActor* b = nullptr;
  };
  struct TouchingPair
  {
    SerialPair key;
    PhysicsActor* a = nullptr;
    PhysicsActor* b = nullptr;
  };
  struct TriggerRecord
  {
    PhysicsShape* trigger = nullptr;
    PhysicsShape* other = nullptr;
  };

  btDefaultCollisionConfiguration configuration;
  LayerDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  LayerDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::set<SerialPair> ignoredPairs;
  // Actor pairs touching after the last step, by serials (kept sorted), and the step's
  // records, kept between steps so their storage is reused.
  std::vector<TouchingPair> touchingActors;
  std::vector<TouchingPair> touchingScratch;
  std::vector<ContactRecord> contactRecords;
  std::vector<PhysicsContactEvent> contactEventScratch;
  std::map<SerialPair, TriggerRecord> overlappingTriggers;   // trigger serial, other serial
  PhysicsScene* owner = nullptr;
  // The last material pair combined (-1: none; any change of a material forgets it).
  int combinedA = -1, combinedB = -1;
  float combinedFriction = 0, combinedRestitution = 0;

  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
  {
    const btCollisionObject* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const btCollisionObject* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    PhysicsActor* a0 = PhysicsSceneImpl::ActorOf(o0);
    PhysicsActor* a1 = PhysicsSceneImpl::ActorOf(o1);
    if (a0 == nullptr || a1 == nullptr)
      return true;   // query objects
    if (a0 == a1 || a0->m_CollisionDisabled || a1->m_CollisionDisabled)
      return false;
    PhysicsShape* t0 = PhysicsSceneImpl::TriggerOf(o0);
    PhysicsShape* t1 = PhysicsSceneImpl::TriggerOf(o1);
    if (t0 != nullptr && t1 != nullptr)
      return false;
    if (t0 != nullptr || t1 != nullptr)
    {
      // A trigger reports moving bodies, kinematic ones included.
      if (!(a0->m_Dynamic || a1->m_Dynamic))
        return false;
    }
    else if (!PhysicsSceneImpl::ActorMovable(a0) && !PhysicsSceneImpl::ActorMovable(a1))
      return false;
    if (t0 != nullptr && !PhysicsSceneImpl::TriggerOf(o1) && a1->m_Compound == nullptr)
      return false;
    return true;
  }
};

void PhysicsSceneImpl::CombinedMaterials(const PhysicsScene& scene, int a, int b, float& friction, float& restitution)
{
  PhysicsScene::Impl& impl = *scene.m_Impl;
  if (a != impl.combinedA || b != impl.combinedB)
  {
    PhysicsScene::CombineMaterials(scene.GetMaterial(a), scene.GetMaterial(b), impl.combinedFriction, impl.combinedRestitution);
    impl.combinedA = a;
    impl.combinedB = b;
  }
  friction = impl.combinedFriction;
  restitution = impl.combinedRestitution;
}

void PhysicsSceneImpl::UpdatePairFilter(PhysicsScene& scene)
{
  bool everyGroupPair = std::all_of(std::begin(scene.m_GroupTable), std::end(scene.m_GroupTable), [](uint32_t row) { return row == 0xFFFFFFFFu; });
  scene.m_Impl->dispatcher.filtersPairs = !everyGroupPair || !scene.m_Impl->ignoredPairs.empty();
}

bool PhysicsSceneImpl::DirectPairMayCollide(const PhysicsScene& scene, const btCollisionObject& o0, const btCollisionObject& o1)
{
  // Same actor, two triggers and disabled actors never pair in the broad phase; what
  // can change while a pair lasts is the group table and the pair ignores.
  int g0 = FilterGroup(o0), g1 = FilterGroup(o1);
  if (g0 < 0 || g1 < 0)
    return true;
  if ((scene.m_GroupTable[g0] >> g1 & 1u) == 0)
    return false;
  if (scene.m_Impl->ignoredPairs.empty())
    return true;
  const PhysicsShape* a = static_cast<const PhysicsShape*>(o0.getCollisionShape()->getUserPointer());
  const PhysicsShape* b = static_cast<const PhysicsShape*>(o1.getCollisionShape()->getUserPointer());
  return a == nullptr || b == nullptr || !scene.IsShapePairIgnored(*a, *b);
}

namespace
{
bool ShapePairCallback(const btCollisionShape* s0, const btCollisionShape* s1)
{
  const PhysicsShape* a = static_cast<const PhysicsShape*>(s0->getUserPointer());
  const PhysicsShape* b = static_cast<const PhysicsShape*>(s1->getUserPointer());
  if (a == nullptr || b == nullptr)
    return true;
  return a->GetActor().GetScene().ShapesMayCollide(*a, *b);
}

// A triangle of a mesh is a temporary shape under the mesh's wrapper.
const PhysicsShape* WrapperShape(const btCollisionObjectWrapper* w)
{
  for (; w != nullptr; w = w->m_parent)
    if (const void* data = w->getCollisionShape()->getUserPointer())
      return static_cast<const PhysicsShape*>(data);
  return nullptr;
}

// The triangle of a surface that shares the edge a-b with the asking triangle: its
// corner off the edge. A copy of the asking triangle (a mesh of one triangle is cooked
// twice) is no neighbour.
struct EdgeNeighbour : btTriangleCallback
{
  btVector3 a, b, own;
  int self = -1;
  float tolerance2 = 0;
  bool found = false;
  btVector3 far;
  void processTriangle(btVector3* t, int, int index) override
  {
    if (found || index == self)
      return;
    int ia = -1, ib = -1;
    for (int k = 0; k < 3; ++k)
    {
      if ((t[k] - a).length2() <= tolerance2)
        ia = k;
      else if ((t[k] - b).length2() <= tolerance2)
        ib = k;
    }
    if (ia < 0 || ib < 0)
      return;
    const btVector3& other = t[3 - ia - ib];
    if ((other - own).length2() <= tolerance2)
      return;
    far = other;
    found = true;
  }
};

float SegmentDistance2(const btVector3& p, const btVector3& a, const btVector3& b)
{
  btVector3 ab = b - a;
  float t = ab.length2() > 0 ? btClamped((p - a).dot(ab) / ab.length2(), 0.0f, 1.0f) : 0.0f;
  return (p - (a + ab * t)).length2();
}

// A box lying flat on a triangle touches it over the part of its face above the
// triangle; the kit's one point per triangle lands anywhere in that part (often near a
// shared corner), so a box on many triangles is held up on one side. The overlap's
// outermost corner stands for it instead. False when the box is not lying flat or does
// not overlap.
bool FlatBoxContactPoint(const btBoxShape& box, const btTransform& pose, const btVector3 corners[3], const btVector3& up, btVector3& out)
{
  const btMatrix3x3& basis = pose.getBasis();
  int down = 0;
  float best = 0;
  for (int k = 0; k < 3; ++k)
  {
    float d = basis.getColumn(k).dot(up);
    if (std::fabs(d) > std::fabs(best))
    {
      best = d;
      down = k;
    }
  }
  if (std::fabs(best) < 0.9994f)   // within 2 degrees of flat
    return false;
  const btVector3 h = box.getHalfExtentsWithMargin();
  const int a = (down + 1) % 3, b = (down + 2) % 3;
  const btVector3 axisA = basis.getColumn(a), axisB = basis.getColumn(b);
  const btVector3 face = pose.getOrigin() - basis.getColumn(down) * (best > 0 ? h[down] : -h[down]);
  // The triangle in the face's coordinates, clipped to the face's rectangle.
  std::vector<btVector3> polygon;
  for (int k = 0; k < 3; ++k)
    polygon.push_back(btVector3((corners[k] - face).dot(axisA), (corners[k] - face).dot(axisB), 0));
  for (int side = 0; side < 4 && !polygon.empty(); ++side)
  {
    const int axis = side / 2;
    const float sign = side % 2 == 0 ? 1.0f : -1.0f, limit = axis == 0 ? h[a] : h[b];
    std::vector<btVector3> clipped;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
      const btVector3& p = polygon[i];
      const btVector3& q = polygon[(i + 1) % polygon.size()];
      const float dp = limit - sign * p[axis], dq = limit - sign * q[axis];
      if (dp >= 0)
        clipped.push_back(p);
      if ((dp >= 0) != (dq >= 0))
        clipped.push_back(p + (q - p) * (dp / (dp - dq)));
    }
    polygon.swap(clipped);
  }
  if (polygon.empty())
    return false;
  // The overlap's corner furthest from the face's middle: the points the manifold keeps
  // then span the face (its corners where triangles hold them), not one side of it.
  btVector3 far = polygon[0];
  for (const btVector3& p : polygon)
    if (p.length2() > far.length2())
      far = p;
  out = face + axisA * far.x() + axisB * far.y();
  return true;
}

// Internal edges: a body resting on a surface of many triangles (a mesh, a height field)
// meets the edges the triangles share, where the convex-triangle test gives normals across
// the edge (sideways on flat ground), so bodies slide, tilt and never settle. A contact on
// a triangle takes the triangle's own normal unless it lies on an edge that is really
// there: the border of the surface, or a convex fold that drops by more than the
// surface's threshold and whose wedge of normals holds the contact's. One-sided surfaces
// (height fields) always face up.
void AdjustInternalEdgeContact(btManifoldPoint& cp, const btCollisionObjectWrapper& triangle, const btCollisionObjectWrapper& other, bool triangleIsB, float convexThreshold, bool oneSided)
{
  const btTriangleShape& shape = *static_cast<const btTriangleShape*>(triangle.getCollisionShape());
  const btConcaveShape& surface = *static_cast<const btConcaveShape*>(triangle.m_parent->getCollisionShape());
  const btTransform& pose = triangle.getWorldTransform();
  const btVector3* v = shape.m_vertices1;
  btVector3 face = (v[1] - v[0]).cross(v[2] - v[0]);
  if (face.length2() < 1e-12f)
    return;
  face.normalize();
  btVector3 out = pose.getBasis().transpose() * (triangleIsB ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
  if (oneSided ? face.y() < 0 : face.dot(out) < 0)
    face = -face;
  // Already the face's normal: only a flat box's point is still to place.
  const bool alongFace = out.dot(face) > 1 - 1e-7f;
  if (alongFace && other.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
    return;
  float longest = std::sqrt(std::max((v[1] - v[0]).length2(), std::max((v[2] - v[1]).length2(), (v[0] - v[2]).length2())));
  btVector3 point = pose.invXform(triangleIsB ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
  point -= face * face.dot(point - v[0]);
  const float nearEdge = 0.02f * longest + 1e-4f;
  const float weld = 1e-4f * longest + 1e-6f;
  for (int k = 0; k < 3 && !alongFace; ++k)
  {
    const btVector3& a = v[k];
    const btVector3& b = v[(k + 1) % 3];
    if (SegmentDistance2(point, a, b) > nearEdge * nearEdge)
      continue;
    EdgeNeighbour neighbour;
    neighbour.a = a;
    neighbour.b = b;
    neighbour.own = v[(k + 2) % 3];
    neighbour.self = triangle.m_index;
    neighbour.tolerance2 = weld * weld;
    btVector3 pad(weld * 10, weld * 10, weld * 10);
    btVector3 mn = a, mx = a;
    mn.setMin(b);
    mx.setMax(b);
    surface.processAllTriangles(&neighbour, mn - pad, mx + pad);
    if (!neighbour.found)
      return;   // the border of the surface
    // Above T's plane the neighbour rises (a concave or flat edge); below it falls away.
    if (face.dot(neighbour.far - a) >= -convexThreshold)
      continue;
    // A real convex fold: its normals lie between the two faces, across the edge.
    btVector3 edge = (b - a).normalized();
    btVector3 g = edge.cross(neighbour.far - a);
    if (g.length2() < 1e-12f)
      continue;
    g.normalize();
    if (g.dot(neighbour.own - a) > 0)
      g = -g;
    btVector3 across = out - edge * out.dot(edge);
    if (across.length2() < 1e-12f)
      continue;
    across.normalize();
    float cosFold = face.dot(g) - 1e-3f;
    if (across.dot(face) >= cosFold && across.dot(g) >= cosFold)
      return;
  }
  // The face's normal. A round body (sphere, capsule) touches the face's plane straight
  // below its core, whatever point the edge gave: a point off to the side would spin it;
  // a box lying flat touches it at the outermost corner of its face's overlap with the triangle.
  // Other bodies keep their own point; the triangle side's point lies below it.
  btVector3 n = pose.getBasis() * face;
  btVector3 convexPoint = triangleIsB ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB();
  float distance = 0;
  const int kind = other.getCollisionShape()->getShapeType();
  if (kind == SPHERE_SHAPE_PROXYTYPE || kind == CAPSULE_SHAPE_PROXYTYPE)
  {
    const btTransform& body = other.getWorldTransform();
    btVector3 core = body.getOrigin();
    float radius = static_cast<const btSphereShape*>(other.getCollisionShape())->getRadius();
    if (kind == CAPSULE_SHAPE_PROXYTYPE)
    {
      const btCapsuleShape& capsule = *static_cast<const btCapsuleShape*>(other.getCollisionShape());
      btVector3 axis(0, 0, 0);
      axis[capsule.getUpAxis()] = capsule.getHalfHeight();
      btVector3 a = body * -axis, b = body * axis;
      btVector3 ab = b - a;
      float t = ab.length2() > 0 ? btClamped((convexPoint - a).dot(ab) / ab.length2(), 0.0f, 1.0f) : 0.0f;
      core = a + ab * t;
      radius = capsule.getRadius();
    }
    convexPoint = core - n * radius;
  }
  else if (kind == BOX_SHAPE_PROXYTYPE)
  {
    btVector3 corners[3] = {pose * v[0], pose * v[1], pose * v[2]};
    btVector3 centre;
    if (FlatBoxContactPoint(*static_cast<const btBoxShape*>(other.getCollisionShape()), other.getWorldTransform(), corners, n, centre))
      convexPoint = centre;
  }
  // The depth is the point's, below the face's plane.
  distance = (convexPoint - pose * v[0]).dot(n);
  const btCollisionObject* triangleObject = triangle.getCollisionObject();
  const btCollisionObject* convexObject = other.getCollisionObject();
  btVector3 trianglePoint = convexPoint - n * distance;
  cp.m_distance1 = distance;
  if (triangleIsB)
  {
    cp.m_normalWorldOnB = n;
    cp.m_positionWorldOnA = convexPoint;
    cp.m_positionWorldOnB = trianglePoint;
    cp.m_localPointA = convexObject->getWorldTransform().invXform(convexPoint);
    cp.m_localPointB = triangleObject->getWorldTransform().invXform(trianglePoint);
  }
  else
  {
    cp.m_normalWorldOnB = -n;
    cp.m_positionWorldOnA = trianglePoint;
    cp.m_positionWorldOnB = convexPoint;
    cp.m_localPointA = triangleObject->getWorldTransform().invXform(trianglePoint);
    cp.m_localPointB = convexObject->getWorldTransform().invXform(convexPoint);
  }
}

// The surface a triangle of a contact belongs to, and how its edges count.
bool SurfaceOfTriangle(const btCollisionObjectWrapper* w, const PhysicsShape* s, float& convexThreshold, bool& oneSided)
{
  if (w->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE || w->m_parent == nullptr || !w->m_parent->getCollisionShape()->isConcave())
    return false;
  const PhysicsShapeDesc& d = s->GetDesc();
  if (d.kind == kPhysicsHeightFieldShape && d.heightField != nullptr)
  {
    convexThreshold = d.heightField->GetConvexEdgeThreshold() * std::fabs(d.heightScale);
    oneSided = true;
    return true;
  }
  convexThreshold = 0;
  oneSided = false;
  return d.kind == kPhysicsTriangleMeshShape;
}

bool ContactAddedCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int, int)
{
  const PhysicsShape* a = WrapperShape(w0);
  const PhysicsShape* b = WrapperShape(w1);
  if (a == nullptr || b == nullptr)
    return false;
  float convexThreshold = 0;
  bool oneSided = false;
  if (SurfaceOfTriangle(w1, b, convexThreshold, oneSided))
    AdjustInternalEdgeContact(cp, *w1, *w0, true, convexThreshold, oneSided);
  else if (SurfaceOfTriangle(w0, a, convexThreshold, oneSided))
    AdjustInternalEdgeContact(cp, *w0, *w1, false, convexThreshold, oneSided);
  PhysicsScene& scene = a->GetActor().GetScene();
  float friction = 0, restitution = 0;
  PhysicsSceneImpl::CombinedMaterials(scene, a->GetMaterial(), b->GetMaterial(), friction, restitution);
  // Slow approaches do not bounce.
  if (restitution > 0)
  {
    btVector3 v0(0, 0, 0), v1(0, 0, 0);
    if (const btRigidBody* r0 = btRigidBody::upcast(w0->getCollisionObject()))
      v0 = r0->getVelocityInLocalPoint(cp.getPositionWorldOnA() - r0->getCenterOfMassPosition());
    if (const btRigidBody* r1 = btRigidBody::upcast(w1->getCollisionObject()))
      v1 = r1->getVelocityInLocalPoint(cp.getPositionWorldOnB() - r1->getCenterOfMassPosition());
    float approach = -(v0 - v1).dot(cp.m_normalWorldOnB);
    float threshold = -scene.GetParameters().bounceThreshold;
    if (approach < threshold)
      restitution = 0;
  }
  cp.m_combinedFriction = friction;
  cp.m_combinedRestitution = restitution;
  return true;
}

// Shapes the kit meets without a compound (actors of one solid shape, triggers) get the
// layer's pair filter here; the compounds' children get it from the child callbacks.
void LayerNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
  const LayerDispatcher& layer = static_cast<LayerDispatcher&>(dispatcher);
  const btCollisionObject& o0 = *static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const btCollisionObject& o1 = *static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (layer.filtersPairs && !PhysicsSceneImpl::DirectPairMayCollide(*layer.scene, o0, o1))
  {
    // A pair filtered out keeps no contacts from before.
    if (pair.m_algorithm != nullptr)
    {
      pair.m_algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

struct CallbackInstaller
{
  CallbackInstaller()
  {
    gCompoundChildShapePairCallback = &ShapePairCallback;
    gCompoundCompoundChildShapePairCallback = &ShapePairCallback;
    gContactAddedCallback = &ContactAddedCallback;
    // A body whose motion stays below its thresholds this long goes to sleep.
    gDeactivationTime = 0.4f;
  }
};

void InstallKitCallbacks()
{
  static CallbackInstaller installer;
}
}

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
  const PhysicsShape* shape = nullptr;

  ContinuousSweepCallback(const btCollisionObject& body, const btVector3& from, const btVector3& to, btOverlappingPairCache& cache, float allowed)
    : ClosestConvexResultCallback(from, to), me(&body), actor(PhysicsSceneImpl::ActorOf(&body)), pairs(&cache), allowedPenetration(allowed)
  {
  }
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
    int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_shapePart : -1;
    int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    const PhysicsShape* s = PhysicsSceneImpl::ShapeOfPart(r.m_hitCollisionObject, part, child);
    if (s == nullptr || s->GetDesc().trigger)
      return 1;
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
    return std::max(0.5f * std::min(mx.x - mn.x, std::min(mx.y - mn.y, mx.z - mn.z)), kMinExtent);
  }
  }
}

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
    btVector3 from = body.getWorldTransform() * centre, end = to * centre;
    ContinuousSweepCallback cb(body, from, end, *world.getPairCache(), actor->GetScene().GetParameters().ccdEpsilon);
    cb.againstBodies = actor->m_CCDAgainstBodies;
    btSphereShape sphere(radius);
    world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), end), cb);
    if (!cb.hasHit() || !(cb.m_closestHitFraction < 1) || cb.shape == nullptr)
      continue;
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

float PhysicsSceneImpl::CombinedFriction(const ContinuousHit& hit)
{
  PhysicsScene& scene = hit.ownShape->GetActor().GetScene();
  float friction = 0, restitution = 0;
  PhysicsScene::CombineMaterials(scene.GetMaterial(hit.ownShape->GetMaterial()), scene.GetMaterial(hit.shape->GetMaterial()), friction, restitution);
  return friction;
}

// ---------------------------------------------------------------- materials

void PhysicsScene::CombineMaterials(const PhysicsMaterialDesc& a, const PhysicsMaterialDesc& b, float& friction, float& restitution)
{
  auto combine = [](int mode, float x, float y) {
    switch (mode)
    {
    case kCombineMin: return std::min(x, y);
    case kCombineMultiply: return x * y;
    case kCombineMax: return std::max(x, y);
    default: return (x + y) * 0.5f;
    }
  };
  int frictionMode = std::max(a.frictionCombineMode, b.frictionCombineMode);
  int restitutionMode = std::max(a.restitutionCombineMode, b.restitutionCombineMode);
  bool noFriction = (a.flags & 16) != 0 || (b.flags & 16) != 0;
  friction = noFriction ? 0.0f : combine(frictionMode, a.dynamicFriction, b.dynamicFriction);
  restitution = combine(restitutionMode, a.restitution, b.restitution);
}

int PhysicsScene::CreateMaterial(const PhysicsMaterialDesc& desc)
{
  m_Impl->combinedA = -1;
  for (size_t i = 1; i < m_Materials.size(); ++i)
    if (!m_MaterialUsed[i])
    {
      m_Materials[i] = desc;
      m_MaterialUsed[i] = true;
      return int(i);
    }
  m_Materials.push_back(desc);
  m_MaterialUsed.push_back(true);
  return int(m_Materials.size() - 1);
}

void PhysicsScene::ReleaseMaterial(int index)
{
  if (index > 0 && size_t(index) < m_Materials.size())
    m_MaterialUsed[size_t(index)] = false;
  m_Impl->combinedA = -1;
}

void PhysicsScene::SetMaterial(int index, const PhysicsMaterialDesc& desc)
{
  if (HasMaterial(index))
    m_Materials[size_t(index)] = desc;
  m_Impl->combinedA = -1;
}

bool PhysicsScene::HasMaterial(int index) const
{
  return index >= 0 && size_t(index) < m_Materials.size() && m_MaterialUsed[size_t(index)];
}

const PhysicsMaterialDesc& PhysicsScene::GetMaterial(int index) const
{
  return HasMaterial(index) ? m_Materials[size_t(index)] : m_Materials[0];
}

// ---------------------------------------------------------------- scene

PhysicsScene::PhysicsScene() : m_Impl(new Impl)
{
  m_JointSet = new PhysicsJointSet(*this, &m_Impl->world);
  m_ClothSet = new PhysicsClothSet(*this);
  InstallKitCallbacks();
  m_Impl->owner = this;
  m_Impl->world.setGravity(ToBt(m_Gravity));
  m_Impl->world.setForceUpdateAllAabbs(false);
  m_Impl->world.getPairCache()->setOverlapFilterCallback(m_Impl);
  m_Impl->dispatcher.setNearCallback(&LayerNearCallback);
  m_Impl->dispatcher.scene = this;
  m_Impl->world.getSolverInfo().m_splitImpulse = 1;
  for (uint32_t& row : m_GroupTable)
    row = 0xFFFFFFFFu;
  m_Materials.push_back(PhysicsMaterialDesc());
  m_MaterialUsed.push_back(true);
}

PhysicsScene::~PhysicsScene()
{
  // Each actor takes its joints' constraints with it; the joints go after.
  while (!m_Actors.empty())
    ReleaseActor(m_Actors.back());
  delete m_ClothSet;
  m_ClothSet = nullptr;
  delete m_JointSet;
  m_JointSet = nullptr;
  delete m_Impl;
}

void* PhysicsScene::GetKitWorld() const
{
  return &m_Impl->world;
}

void PhysicsScene::SetGravity(const PxVec3& g)
{
  if (!Finite(g))
  {
    Report("Scene::setGravity: gravity must be finite");
    return;
  }
  m_Gravity = g;
  m_Impl->world.setGravity(ToBt(g));
  for (PhysicsActor* actor : m_Actors)
    if (actor->m_Dynamic && (actor->m_BodyFlags & kBodyDisableGravity) != 0)
      static_cast<btRigidBody*>(actor->m_Object)->setGravity(btVector3(0, 0, 0));
}

void PhysicsScene::SetGroupCollisionFlag(int a, int b, bool collide)
{
  if (a < 0 || a > 31 || b < 0 || b > 31)
    return;
  if (collide)
  {
    m_GroupTable[a] |= 1u << b;
    m_GroupTable[b] |= 1u << a;
  }
  else
  {
    m_GroupTable[a] &= ~(1u << b);
    m_GroupTable[b] &= ~(1u << a);
  }
  PhysicsSceneImpl::UpdatePairFilter(*this);
}

bool PhysicsScene::GetGroupCollisionFlag(int a, int b) const
{
  if (a < 0 || a > 31 || b < 0 || b > 31)
    return false;
  return (m_GroupTable[a] >> b & 1u) != 0;
}

void PhysicsScene::SetShapePairIgnored(const PhysicsShape& a, const PhysicsShape& b, bool ignored)
{
  SerialPair key = Ordered(a.m_Serial, b.m_Serial);
  if (ignored)
    m_Impl->ignoredPairs.insert(key);
  else
    m_Impl->ignoredPairs.erase(key);
  PhysicsSceneImpl::UpdatePairFilter(*this);
}

bool PhysicsScene::IsShapePairIgnored(const PhysicsShape& a, const PhysicsShape& b) const
{
  return !m_Impl->ignoredPairs.empty() && m_Impl->ignoredPairs.count(Ordered(a.m_Serial, b.m_Serial)) != 0;
}

bool PhysicsScene::ShapesMayCollide(const PhysicsShape& a, const PhysicsShape& b) const
{
  if (a.m_Actor == b.m_Actor)
    return false;
  if (a.m_Desc.trigger && b.m_Desc.trigger)
    return false;
  if (!GetGroupCollisionFlag(a.m_Desc.group, b.m_Desc.group))
    return false;
  return !IsShapePairIgnored(a, b);
}

PhysicsActor* PhysicsScene::CreateActor(const PxPose& pose, const PhysicsBodyDesc* body, void* userData)
{
  if (!Finite(pose.p) || !Finite(pose.q))
  {
    Report("Scene::createActor: the actor's pose must be finite");
    return nullptr;
  }
  PhysicsActor* actor = new PhysicsActor;
  actor->m_Scene = this;
  actor->m_UserData = userData;
  actor->m_Serial = m_NextSerial++;
  actor->m_Dynamic = body != nullptr;
  btCompoundShape* compound = new btCompoundShape(true, 0);
  actor->m_Compound = compound;
  if (body != nullptr)
  {
    actor->m_Mass = body->mass > 0 && Finite(body->mass) ? body->mass : 1.0f;
    actor->m_LinearDamping = std::max(body->linearDamping, 0.0f);
    actor->m_AngularDamping = std::max(body->angularDamping, 0.0f);
    actor->m_BodyFlags = body->flags;
    actor->m_SolverIterations = std::max(body->solverIterationCount, 1);
    actor->m_Inertia = PxVec3(actor->m_Mass * 0.4f, actor->m_Mass * 0.4f, actor->m_Mass * 0.4f);
    btRigidBody::btRigidBodyConstructionInfo info(actor->m_Mass, nullptr, compound, ToBt(actor->m_Inertia));
    info.m_startWorldTransform = ToBt(pose);
    info.m_friction = 0.6f;
    btRigidBody* rb = new btRigidBody(info);
    rb->setDamping(actor->m_LinearDamping, actor->m_AngularDamping);
    rb->setSleepingThresholds(std::sqrt(m_Parameters.sleepLinearVelocitySquared), std::sqrt(m_Parameters.sleepAngularVelocitySquared));
    actor->m_Object = rb;
  }
  else
  {
    btCollisionObject* o = new btCollisionObject;
    o->setCollisionShape(compound);
    o->setWorldTransform(ToBt(pose));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    actor->m_Object = o;
  }
  btCollisionObject* o = static_cast<btCollisionObject*>(actor->m_Object);
  o->setUserIndex(kActorObject);
  o->setUserIndex3(0);
  o->setUserPointer(actor);
  o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  actor->ApplyMassProperties();
  actor->ApplyFactors();
  m_Actors.push_back(actor);
  actor->Reinsert();
  return actor;
}

void PhysicsScene::ForgetShapePairs(const PhysicsShape& shape)
{
  // Queued records must not outlive what they name.
  void* data = shape.GetUserData();
  if (data != nullptr)
  {
    m_TriggerEvents.erase(std::remove_if(m_TriggerEvents.begin(), m_TriggerEvents.end(), [data](const PhysicsTriggerEvent& e) {
      return e.triggerShapeUserData == data || e.otherShapeUserData == data;
    }), m_TriggerEvents.end());
    for (PhysicsContactEvent& e : m_ContactEvents)
    {
      if (e.firstShapeUserDataA == data)
        e.firstShapeUserDataA = nullptr;
      if (e.firstShapeUserDataB == data)
        e.firstShapeUserDataB = nullptr;
      for (PhysicsContactPoint& p : e.contacts)
      {
        if (p.shapeUserDataA == data)
          p.shapeUserDataA = nullptr;
        if (p.shapeUserDataB == data)
          p.shapeUserDataB = nullptr;
      }
    }
  }
  for (auto it = m_Impl->overlappingTriggers.begin(); it != m_Impl->overlappingTriggers.end();)
    if (it->second.trigger == &shape || it->second.other == &shape)
      it = m_Impl->overlappingTriggers.erase(it);
    else
      ++it;
  for (auto it = m_Impl->ignoredPairs.begin(); it != m_Impl->ignoredPairs.end();)
    if (it->first == shape.m_Serial || it->second == shape.m_Serial)
      it = m_Impl->ignoredPairs.erase(it);
    else
      ++it;
}

void PhysicsScene::ForgetActorPairs(const PhysicsActor& actor)
{
  if (void* data = actor.GetUserData())
    m_ContactEvents.erase(std::remove_if(m_ContactEvents.begin(), m_ContactEvents.end(), [data](const PhysicsContactEvent& e) {
      return e.actorUserDataA == data || e.actorUserDataB == data;
    }), m_ContactEvents.end());
  std::vector<Impl::TouchingPair>& touching = m_Impl->touchingActors;
  touching.erase(std::remove_if(touching.begin(), touching.end(), [&actor](const Impl::TouchingPair& t) {
    return t.key.first == actor.m_Serial || t.key.second == actor.m_Serial;
  }), touching.end());
}

void PhysicsScene::ReleaseActor(PhysicsActor* actor)
{
  if (actor == nullptr)
    return;
  while (!actor->m_Shapes.empty())
    ReleaseShape(actor->m_Shapes.back());
  // Joints on the actor lose it (state 0, no break report) rather than dangle.
  m_JointSet->DetachActor(*actor);
  m_ClothSet->DetachActor(*actor);
  ForgetActorPairs(*actor);
  btCollisionObject* o = static_cast<btCollisionObject*>(actor->m_Object);
  if (actor->m_InWorld)
  {
    if (btRigidBody* rb = btRigidBody::upcast(o))
      m_Impl->world.removeRigidBody(rb);
    else
      m_Impl->world.removeCollisionObject(o);
  }
  m_Actors.erase(std::find(m_Actors.begin(), m_Actors.end(), actor));
  delete o;
  delete static_cast<btCompoundShape*>(actor->m_Compound);
  actor->m_Object = nullptr;
  actor->m_Compound = nullptr;
  delete actor;
}

PhysicsActor* PhysicsScene::AdoptActor(PhysicsActor* actor)
{
  if (actor == nullptr || actor->m_Scene == this)
    return actor;
  PhysicsScene& from = *actor->m_Scene;
  from.m_JointSet->DetachActor(*actor);
  from.m_ClothSet->DetachActor(*actor);
  btCollisionObject* o = static_cast<btCollisionObject*>(actor->m_Object);
  if (actor->m_InWorld)
  {
    if (btRigidBody* rb = btRigidBody::upcast(o))
      from.m_Impl->world.removeRigidBody(rb);
    else
      from.m_Impl->world.removeCollisionObject(o);
    actor->m_InWorld = false;
  }
  from.ForgetActorPairs(*actor);
  for (PhysicsShape* s : actor->m_Shapes)
  {
    from.ForgetShapePairs(*s);
    if (s->m_TriggerObject != nullptr)
      from.m_Impl->world.removeCollisionObject(static_cast<btCollisionObject*>(s->m_TriggerObject));
  }
  from.m_Actors.erase(std::find(from.m_Actors.begin(), from.m_Actors.end(), actor));
  actor->m_Scene = this;
  m_Actors.push_back(actor);
  for (PhysicsShape* s : actor->m_Shapes)
  {
    if (!HasMaterial(s->m_Desc.material))
      s->m_Desc.material = 0;
    if (s->m_TriggerObject != nullptr)
      m_Impl->world.addCollisionObject(static_cast<btCollisionObject*>(s->m_TriggerObject));
  }
  PxVec3 v = actor->GetLinearVelocity(), w = actor->GetAngularVelocity();
  actor->Reinsert();
  actor->SetLinearVelocity(v);
  actor->SetAngularVelocity(w);
  return actor;
}

PhysicsShape* PhysicsScene::CreateShape(PhysicsActor& actor, const PhysicsShapeDesc& input)
{
  PhysicsShapeDesc desc = input;
  if (!Finite(desc.halfExtents) || !Finite(desc.radius) || !Finite(desc.height) || !Finite(desc.localPose.p) || !Finite(desc.localPose.q))
  {
    Report("Actor::createShape: the shape description is not valid (a value is not finite)");
    return nullptr;
  }
  if (desc.group < 0 || desc.group > 31)
  {
    Report("Actor::createShape: the shape group must be between 0 and 31");
    return nullptr;
  }
  if ((desc.kind == kPhysicsConvexMeshShape && desc.convexMesh == nullptr) || (desc.kind == kPhysicsTriangleMeshShape && desc.triangleMesh == nullptr))
  {
    Report("Actor::createShape: the mesh shape has no mesh");
    return nullptr;
  }
  if (!HasMaterial(desc.material))
    desc.material = 0;
  PhysicsShape* shape = new PhysicsShape;
  shape->m_Actor = &actor;
  if (desc.kind == kPhysicsWheelShape)
  {
    desc.trigger = false;
    shape->m_Wheel = new PhysicsWheel;
  }
  shape->m_Desc = desc;
  shape->m_Serial = m_NextSerial++;
  actor.m_Shapes.push_back(shape);
  shape->RebuildKitShape();
  actor.RebuildCompound();
  return shape;
}

void PhysicsScene::ReleaseShape(PhysicsShape* shape)
{
  if (shape == nullptr)
    return;
  PhysicsActor& actor = *shape->m_Actor;
  m_ClothSet->DetachShape(*shape);
  ForgetShapePairs(*shape);
  if (shape->m_TriggerObject != nullptr)
  {
    btCollisionObject* t = static_cast<btCollisionObject*>(shape->m_TriggerObject);
    m_Impl->world.removeCollisionObject(t);
    delete t;
    shape->m_TriggerObject = nullptr;
  }
  actor.m_Shapes.erase(std::find(actor.m_Shapes.begin(), actor.m_Shapes.end(), shape));
  delete shape;
  actor.RebuildCompound();
}

// ---------------------------------------------------------------- shapes

PhysicsShape::~PhysicsShape()
{
  delete m_Wheel;
  delete static_cast<btCollisionShape*>(m_KitShape);
}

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
    flags |= m_Actor->m_Dynamic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    t->setCollisionFlags(flags);
    t->setActivationState(DISABLE_DEACTIVATION);
    t->setWorldTransform(ToBt(GetGlobalPose()));
    m_TriggerObject = t;
    scene.m_Impl->world.addCollisionObject(t);
  }
}

PxPose PhysicsShape::GetGlobalPose() const
{
  return FromBt(ToBt(m_Actor->GetGlobalPose()) * ToBt(m_Desc.localPose));
}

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
  m_Desc.material = m_Actor->GetScene().HasMaterial(material) ? material : 0;
}

void PhysicsShape::GetWorldBounds(PxVec3& outMin, PxVec3& outMax) const
{
  btVector3 mn, mx;
  static_cast<btCollisionShape*>(m_KitShape)->getAabb(ToBt(GetGlobalPose()), mn, mx);
  outMin = FromBt(mn);
  outMax = FromBt(mx);
}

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
    btVector3 c(0, btClamped(local.y(), -half, half), 0);
    float r = m_Desc.radius + radius;
    return (local - c).length2() <= r * r;
  }
  case kPhysicsHeightFieldShape:
  {
    btVector3 mn, mx;
    static_cast<btCollisionShape*>(m_KitShape)->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 c(btClamped(local.x(), mn.x(), mx.x()), btClamped(local.y(), mn.y(), mx.y()), btClamped(local.z(), mn.z(), mx.z()));
    return (local - c).length2() <= radius * radius;
  }
  }
  return false;
}

// ---------------------------------------------------------------- actors

PhysicsActor::~PhysicsActor() = default;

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
    if ((m_BodyFlags & kBodyDisableGravity) != 0)
      rb->setGravity(btVector3(0, 0, 0));
    if (IsKinematic())
      rb->forceActivationState(DISABLE_DEACTIVATION);
  }
  else
    world.addCollisionObject(o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
  m_InWorld = true;
}

void PhysicsActor::RebuildCompound()
{
  btCompoundShape* compound = static_cast<btCompoundShape*>(m_Compound);
  while (compound->getNumChildShapes() > 0)
    compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
  btTransform massInverse = ToBt(m_MassFrame).inverse();
  m_HasTriggers = false;
  m_HasWheels = false;
  for (PhysicsShape* s : m_Shapes)
  {
    m_HasTriggers = m_HasTriggers || s->m_TriggerObject != nullptr;
    m_HasWheels = m_HasWheels || s->m_Wheel != nullptr;
    if (!s->m_Desc.trigger && s->m_Wheel == nullptr)
    {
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
    if (child.getOrigin().length2() < 1e-12f && q.x() * q.x() + q.y() * q.y() + q.z() * q.z() < 1e-12f)
      used = compound->getChildShape(0);
  }
  btCollisionObject* o = static_cast<btCollisionObject*>(m_Object);
  o->setCollisionShape(used);
  o->setUserIndex2(used != compound ? static_cast<PhysicsShape*>(used->getUserPointer())->m_Desc.group : -1);
  ApplyContinuousCollision();
  SyncTriggers();
  // The kit's cached pairs name child indices that just changed.
  Reinsert();
}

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

void PhysicsActor::ApplyMassProperties()
{
  btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(m_Object));
  if (rb == nullptr)
    return;
  if (IsKinematic())
  {
    rb->setMassProps(0, btVector3(0, 0, 0));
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

PxPose PhysicsActor::GetGlobalPose() const
{
  const btCollisionObject* o = static_cast<const btCollisionObject*>(m_Object);
  return FromBt(o->getWorldTransform() * ToBt(m_MassFrame).inverse());
}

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

namespace
{
btRigidBody* Body(void* object) { return btRigidBody::upcast(static_cast<btCollisionObject*>(object)); }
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
  if (!(mass > 0) || !Finite(mass))
  {
    Report("Actor::setMass: the mass must be greater than 0");
    return;
  }
  if (m_Mass > 0)
  {
    float scale = mass / m_Mass;
    m_Inertia = PxVec3(m_Inertia.x * scale, m_Inertia.y * scale, m_Inertia.z * scale);
  }
  m_Mass = mass;
  ApplyMassProperties();
}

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
    if (mass <= 0)
      mass = m_Mass > 0 ? m_Mass : 1;
    m_Mass = mass;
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
      temp.addChildShape(ToBt(s->m_Desc.localPose), static_cast<btCollisionShape*>(s->m_KitShape));
      float v = std::max(ShapeVolume(s->m_Desc, s->m_KitShape), 1e-9f);
      masses.push_back(v * (density > 0 ? density : 1));
      volume += v;
    }
    float sum = 0;
    for (btScalar m : masses)
      sum += m;
    if (mass <= 0)
      mass = sum;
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
    m_Inertia = PxVec3(std::max(inertia.x(), 1e-7f), std::max(inertia.y(), 1e-7f), std::max(inertia.z(), 1e-7f));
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
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    Reinsert();
  }
  if ((flag & kBodyDisableGravity) != 0)
    Body(m_Object)->setGravity(btVector3(0, 0, 0));
}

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
    if (other == nullptr || other->getUserIndex() != kActorObject)
      continue;
    bool touches = false;
    for (int p = 0; p < m->getNumContacts() && !touches; ++p)
      touches = m->getContactPoint(p).getDistance() <= kTouchDistance;
    if (!touches)
      continue;
    PhysicsScene::Impl::TouchingPair pair;
    PhysicsActor* b = static_cast<PhysicsActor*>(other->getUserPointer());
    pair.a = m_Serial < b->m_Serial ? this : b;
    pair.b = m_Serial < b->m_Serial ? b : this;
    pair.key = SerialPair(pair.a->m_Serial, pair.b->m_Serial);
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
  Reinsert();
}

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
  case kForceModeVelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + v * rb->getLinearFactor()); break;
  case kForceModeAcceleration: rb->applyCentralForce(v * m_Mass); break;
  default: Report("Actor::addForce: unknown force mode"); return;
  }
  if (wake)
    WakeUp();
}

void PhysicsActor::AddLocalForce(const PxVec3& f, int mode, bool wake)
{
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
  return FromBt(rb->getVelocityInLocalPoint(ToBt(worldPoint) - rb->getCenterOfMassPosition()));
}

PxVec3 PhysicsActor::GetLocalPointVelocity(const PxVec3& localPoint) const
{
  btVector3 world = ToBt(GetGlobalPose()) * ToBt(localPoint);
  return GetPointVelocity(FromBt(world));
}

bool PhysicsActor::IsSleeping() const
{
  const btRigidBody* rb = Body(m_Object);
  return rb != nullptr && rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsActor::PutToSleep()
{
  btRigidBody* rb = Body(m_Object);
  if (rb == nullptr || IsKinematic())
    return;
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  rb->forceActivationState(ISLAND_SLEEPING);
}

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
  return m_SleepLinear >= 0 ? m_SleepLinear : std::sqrt(m_Scene->m_Parameters.sleepLinearVelocitySquared);
}

float PhysicsActor::GetSleepAngularVelocity() const
{
  return m_SleepAngular >= 0 ? m_SleepAngular : std::sqrt(m_Scene->m_Parameters.sleepAngularVelocitySquared);
}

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

void PhysicsActor::SetMaxAngularVelocity(float v)
{
  if (!Finite(v))
    return;
  m_MaxAngular = v;
}

// ---------------------------------------------------------------- stepping and reports

void PhysicsScene::Simulate(float dt)
{
  if (!(dt >= 0) || !Finite(dt))
  {
    Report("Scene::simulate: the elapsed time must be finite and not negative");
    return;
  }
  LayerDynamicsWorld& world = m_Impl->world;
  // Only contact reports read the velocities before the step: with nothing that reports
  // and no pair to end, the bodies are not read here.
  if (world.WalkedObjects() > 0 || !m_Impl->touchingActors.empty())
    for (PhysicsActor* actor : m_Actors)
      actor->m_VelocityBeforeStep = actor->GetLinearVelocity();
  for (PhysicsActor* actor : m_Actors)
    if (actor->m_HasKinematicTarget && actor->IsKinematic())
    {
      btCollisionObject* o = static_cast<btCollisionObject*>(actor->m_Object);
      o->setWorldTransform(ToBt(actor->m_KinematicTarget) * ToBt(actor->m_MassFrame));
      actor->m_HasKinematicTarget = false;
      world.updateSingleAabb(o);
    }
  if (dt > 0)
  {
    m_JointSet->BeforeStep(dt);
    for (PhysicsActor* actor : m_Actors)
      if (actor->m_HasWheels)
        for (PhysicsShape* s : actor->m_Shapes)
          if (s->m_Wheel != nullptr)
            s->m_Wheel->Step(*s, dt);
    world.getDispatchInfo().m_useContinuous = m_Parameters.continuousCollision;
    world.stepSimulation(dt, 0, dt);
    world.ReleasePredictiveContacts();
    m_JointSet->AfterStep(dt);
    m_ClothSet->Step(dt);
    for (PhysicsActor* actor : m_Actors)
    {
      btRigidBody* rb = Body(actor->m_Object);
      if (rb == nullptr || !rb->isActive())
        continue;
      // The kit has no per-body angular speed limit: clamp it here.
      float limit = actor->GetMaxAngularVelocity();
      btVector3 w = rb->getAngularVelocity();
      if (limit >= 0 && w.length2() > limit * limit)
        rb->setAngularVelocity(w * (limit / w.length()));
      actor->SyncTriggers();
      // Kinematic bodies keep the velocity of their last move only for that step.
      if (actor->IsKinematic())
      {
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
      }
    }
  }
  else
  {
    for (PhysicsActor* actor : m_Actors)
      actor->SyncTriggers();
    world.updateAabbs();
    world.performDiscreteCollisionDetection();
  }
  WalkReports(dt);
}

void PhysicsScene::WalkReports(float dt)
{
  btCollisionDispatcher& dispatcher = m_Impl->dispatcher;
  std::map<SerialPair, Impl::TriggerRecord> triggers;
  std::vector<Impl::ContactRecord>& records = m_Impl->contactRecords;
  std::vector<PhysicsContactEvent>& events = m_Impl->contactEventScratch;
  records.clear();
  events.clear();
  float inverseDt = dt > 0 ? 1.0f / dt : 0.0f;
  // Nothing in the world that reports: every manifold would be skipped.
  int count = m_Impl->world.WalkedObjects() > 0 ? dispatcher.getNumManifolds() : 0;
  for (int i = 0; i < count; ++i)
  {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Two actors that report no contacts: nothing to follow (the walk's main saving on
    // piles of bodies nobody listens to).
    if (o0->getUserIndex() == kActorObject && o1->getUserIndex() == kActorObject && (o0->getUserIndex3() | o1->getUserIndex3()) == 0)
      continue;
    PhysicsActor* a0 = PhysicsSceneImpl::ActorOf(o0);
    PhysicsActor* a1 = PhysicsSceneImpl::ActorOf(o1);
    if (a0 == nullptr || a1 == nullptr || m->getNumContacts() == 0)
      continue;
    PhysicsShape* t0 = PhysicsSceneImpl::TriggerOf(o0);
    PhysicsShape* t1 = PhysicsSceneImpl::TriggerOf(o1);
    if (t0 != nullptr || t1 != nullptr)
    {
      bool firstIsTrigger = t0 != nullptr;
      PhysicsShape* trigger = firstIsTrigger ? t0 : t1;
      for (int p = 0; p < m->getNumContacts(); ++p)
      {
        const btManifoldPoint& cp = m->getContactPoint(p);
        if (cp.getDistance() > 0)
          continue;
        PhysicsShape* other = firstIsTrigger ? PhysicsSceneImpl::ShapeOfPart(o1, cp.m_partId1, cp.m_index1) : PhysicsSceneImpl::ShapeOfPart(o0, cp.m_partId0, cp.m_index0);
        if (other == nullptr || !ShapesMayCollide(*trigger, *other))
          continue;
        Impl::TriggerRecord& r = triggers[SerialPair(trigger->m_Serial, other->m_Serial)];
        r.trigger = trigger;
        r.other = other;
      }
      continue;
    }
    bool firstIsA = a0->m_Serial < a1->m_Serial;
    PhysicsActor* a = firstIsA ? a0 : a1;
    PhysicsActor* b = firstIsA ? a1 : a0;
    Impl::ContactRecord* record = nullptr;
    for (int p = 0; p < m->getNumContacts(); ++p)
    {
      const btManifoldPoint& cp = m->getContactPoint(p);
      if (cp.getDistance() > kTouchDistance)
        continue;
      if (record == nullptr)
      {
        records.emplace_back();
        record = &records.back();
        record->key = SerialPair(a->m_Serial, b->m_Serial);
        record->order = records.size();
        record->a = a;
        record->b = b;
        record->flags = GroupReportFlags(a->m_ContactGroup) | GroupReportFlags(b->m_ContactGroup);
        // A pair that reports nothing needs only to be known as touching.
        if (record->flags == 0)
          break;
        record->event = int(events.size());
        events.emplace_back();
      }
      PhysicsContactEvent& event = events[size_t(record->event)];
      PhysicsShape* s0 = PhysicsSceneImpl::ShapeOfPart(o0, cp.m_partId0, cp.m_index0);
      PhysicsShape* s1 = PhysicsSceneImpl::ShapeOfPart(o1, cp.m_partId1, cp.m_index1);
      // The kit's normal points from its second object to its first.
      btVector3 normal = firstIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
      PhysicsContactPoint point;
      point.shapeUserDataA = firstIsA ? (s0 ? s0->GetUserData() : nullptr) : (s1 ? s1->GetUserData() : nullptr);
      point.shapeUserDataB = firstIsA ? (s1 ? s1->GetUserData() : nullptr) : (s0 ? s0->GetUserData() : nullptr);
      point.point = FromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
      point.normal = FromBt(normal);
      event.contacts.push_back(point);
      btVector3 nf = normal * (cp.getAppliedImpulse() * inverseDt);
      btVector3 ff = (cp.m_lateralFrictionDir1 * cp.m_appliedImpulseLateral1 + cp.m_lateralFrictionDir2 * cp.m_appliedImpulseLateral2) * inverseDt;
      if (!firstIsA)
        ff = -ff;
      event.normalForce = FromBt(ToBt(event.normalForce) + nf);
      event.frictionForce = FromBt(ToBt(event.frictionForce) + ff);
    }
  }

  // Triggers: enter, stay, leave, in serial order.
  std::map<SerialPair, Impl::TriggerRecord>& before = m_Impl->overlappingTriggers;
  auto emitTrigger = [this](int status, const Impl::TriggerRecord& r) {
    PhysicsTriggerEvent e;
    e.status = status;
    e.triggerShapeUserData = r.trigger->GetUserData();
    e.otherShapeUserData = r.other->GetUserData();
    m_TriggerEvents.push_back(e);
  };
  {
    auto c = triggers.begin();
    auto p = before.begin();
    while (c != triggers.end() || p != before.end())
    {
      if (p == before.end() || (c != triggers.end() && c->first < p->first))
        emitTrigger(kTriggerOnEnter, (c++)->second);
      else if (c == triggers.end() || p->first < c->first)
        emitTrigger(kTriggerOnLeave, (p++)->second);
      else
      {
        emitTrigger(kTriggerOnStay, c->second);
        ++c;
        ++p;
      }
    }
  }
  before.swap(triggers);

  // Contacts: one record per actor pair in serial order (a compound's manifolds merged),
  // walked beside the pairs that touched after the last step.
  std::sort(records.begin(), records.end(), [](const Impl::ContactRecord& x, const Impl::ContactRecord& y) {
    return x.key != y.key ? x.key < y.key : x.order < y.order;
  });
  size_t merged = 0;
  for (size_t i = 0; i < records.size(); ++i)
  {
    if (merged > 0 && records[merged - 1].key == records[i].key)
    {
      // The same flags for the same pair: both have events or neither.
      if (records[i].event >= 0)
      {
        PhysicsContactEvent& into = events[size_t(records[merged - 1].event)];
        const PhysicsContactEvent& from = events[size_t(records[i].event)];
        into.contacts.insert(into.contacts.end(), from.contacts.begin(), from.contacts.end());
        into.normalForce = FromBt(ToBt(into.normalForce) + ToBt(from.normalForce));
        into.frictionForce = FromBt(ToBt(into.frictionForce) + ToBt(from.frictionForce));
      }
      continue;
    }
    records[merged++] = records[i];
  }
  records.resize(merged);
  auto fill = [](PhysicsContactEvent& e, PhysicsActor* a, PhysicsActor* b) {
    e.actorUserDataA = a->GetUserData();
    e.actorUserDataB = b->GetUserData();
    e.firstShapeUserDataA = a->m_Shapes.empty() ? nullptr : a->m_Shapes[0]->GetUserData();
    e.firstShapeUserDataB = b->m_Shapes.empty() ? nullptr : b->m_Shapes[0]->GetUserData();
    e.velocityA = a->m_Dynamic ? a->m_VelocityBeforeStep : PxVec3();
    e.velocityB = b->m_Dynamic ? b->m_VelocityBeforeStep : PxVec3();
  };
  std::vector<Impl::TouchingPair>& wasTouching = m_Impl->touchingActors;
  std::vector<Impl::TouchingPair>& touching = m_Impl->touchingScratch;
  touching.clear();
  auto p = wasTouching.begin();
  auto c = records.begin();
  while (c != records.end() || p != wasTouching.end())
  {
    if (c == records.end() || (p != wasTouching.end() && p->key < c->key))
    {
      int flags = GroupReportFlags(p->a->m_ContactGroup) | GroupReportFlags(p->b->m_ContactGroup);
      if ((flags & kContactEndTouch) != 0)
      {
        PhysicsContactEvent e;
        e.events = kContactEndTouch;
        fill(e, p->a, p->b);
        m_ContactEvents.push_back(std::move(e));
      }
      ++p;
      continue;
    }
    bool was = p != wasTouching.end() && p->key == c->key;
    Impl::TouchingPair now;
    now.key = c->key;
    now.a = c->a;
    now.b = c->b;
    touching.push_back(now);
    int reported = ((was ? 0 : kContactStartTouch) | kContactTouch) & c->flags;
    if (reported != 0)
    {
      PhysicsContactEvent& e = events[size_t(c->event)];
      e.events = reported;
      fill(e, c->a, c->b);
      m_ContactEvents.push_back(std::move(e));
    }
    if (was)
      ++p;
    ++c;
  }
  wasTouching.swap(touching);
}

// ---------------------------------------------------------------- queries

namespace
{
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
    if ((mask >> s->GetDesc().group & 1u) == 0)
      return false;
    if (rays && s->GetDesc().trigger && s->GetDesc().raycastDisabled)
      return false;
    if (s->GetActor().GetDisableCollision())
      return false;
    return true;
  }
};

bool ObjectMayHit(const FilterContext& f, const btCollisionObject* o)
{
  PhysicsActor* a = PhysicsSceneImpl::ActorOf(o);
  if (a == nullptr || a->GetDisableCollision() || a == f.ignoreActor)
    return false;
  return true;
}

// Where a ray hit its triangle: the weights (u, v) of the triangle's second and third
// corners at the hit point. Shapes without triangles keep (0, 0).
void FillBarycentric(const PhysicsShape& s, PhysicsRayHit& hit)
{
  const PhysicsShapeDesc& d = s.GetDesc();
  float c[9];
  if (d.kind == kPhysicsTriangleMeshShape && d.triangleMesh != nullptr)
  {
    if (hit.faceID >= uint32_t(GetTriangleMeshTriangleCount(*d.triangleMesh)))
      return;
    GetTriangleMeshTriangle(*d.triangleMesh, int(hit.faceID), c);
  }
  else if (d.kind != kPhysicsHeightFieldShape || !GetHeightFieldTriangle(d, hit.faceID, c))
    return;
  btTransform pose = ToBt(s.GetGlobalPose());
  btVector3 a = pose * btVector3(c[0], c[1], c[2]), b = pose * btVector3(c[3], c[4], c[5]), e = pose * btVector3(c[6], c[7], c[8]);
  btVector3 ab = b - a, ae = e - a, ap = ToBt(hit.point) - a;
  float d00 = ab.dot(ab), d01 = ab.dot(ae), d11 = ae.dot(ae), d20 = ap.dot(ab), d21 = ap.dot(ae);
  float det = d00 * d11 - d01 * d01;
  if (!(std::fabs(det) > 0))
    return;
  hit.u = (d11 * d20 - d01 * d21) / det;
  hit.v = (d00 * d21 - d01 * d20) / det;
}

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
    if (!filter.Accepts(s))
      return m_closestHitFraction;
    if (stopAtFirst)
      anyHit = true;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    shape = s;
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
    hit.faceID = part >= 0 ? uint32_t(child) : 0;
    if (part >= 0)
      FillBarycentric(*s, hit);
    hit.distance = r.m_hitFraction * length;
    hits.push_back(std::make_pair(s->GetSerial(), hit));
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
};

// The part [0, distance] of the ray that lies inside the box; false when none.
bool ClipRay(const btVector3& origin, const btVector3& dir, float distance, const btVector3& mn, const btVector3& mx, float& outEnd)
{
  float t0 = 0, t1 = distance;
  for (int k = 0; k < 3; ++k)
  {
    float o = origin[k], d = dir[k];
    if (std::fabs(d) < 1e-12f)
    {
      if (o < mn[k] || o > mx[k])
        return false;
      continue;
    }
    float a = (mn[k] - o) / d, b = (mx[k] - o) / d;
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
    if (cp.getDistance() > 0)
      return 0;
    // Either side may be the query object, depending on the kit's pair order.
    bool firstIsQuery = w0->getCollisionObject() == query;
    const btCollisionObjectWrapper* w = firstIsQuery ? w1 : w0;
    PhysicsShape* s = const_cast<PhysicsShape*>(WrapperShape(w));
    if (s == nullptr)
      s = PhysicsSceneImpl::ShapeOf(w->getCollisionObject(), firstIsQuery ? index1 : index0);
    if (filter.Accepts(s))
      shapes[s->GetSerial()] = s;
    return 0;
  }
};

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
  if (mask == 0 || !(distance > 0) || !Finite(origin) || !Finite(unitDir) || std::isnan(distance))
    return false;
  btVector3 mn, mx;
  m_Impl->broadphase.getBroadphaseAabb(mn, mx);
  btVector3 o = ToBt(origin), d = ToBt(unitDir);
  float end = 0;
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
  hit.distance = cb.m_closestHitFraction * end;
  return true;
}

bool PhysicsScene::RaycastAny(const PxVec3& origin, const PxVec3& unitDir, float distance, uint32_t mask)
{
  PhysicsRayHit hit;
  return RaycastClosest(origin, unitDir, distance, mask, hit);
}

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
  world.convexSweepTest(&shape, start, end, cb, 0);
}
}

bool PhysicsScene::SweepCapsuleClosest(const PxVec3& p1, const PxVec3& p2, float radius, const PxVec3& unitDir, float distance, uint32_t mask, PhysicsRayHit& hit)
{
  std::vector<PhysicsRayHit> hits;
  if (mask == 0 || !Finite(p1) || !Finite(p2) || !Finite(radius) || !Finite(unitDir) || !(distance >= 0) || !Finite(distance))
    return false;
  // A start that already overlaps hits at distance 0.
  std::vector<PhysicsShape*> inside;
  OverlapCapsule(p1, p2, radius, mask, inside);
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
  for (auto& h : cb.hits)
    if (hits.size() < maxHits)
      hits.push_back(h.second);
}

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
    if (-cp.getDistance() > depth && out.length2() > 0.25f)
    {
      depth = -cp.getDistance();
      direction = out.normalized();
    }
    return 0;
  }
};
}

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

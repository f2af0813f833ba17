#pragma once
// What the pieces of the physics scene share (not for use outside Platform/Bullet): the
// kit objects behind a scene, the conversions, and the helpers more than one piece calls.

#include "Platform/Bullet/PhysicsScene.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace PhysicsSceneDetail
{
// Collision object kinds (user index).
constexpr int kActorObject = 1;
constexpr int kTriggerObject = 2;
constexpr float kMinExtent = 1e-5f;
// Contact points within this distance count as touching.
constexpr float kTouchDistance = 0.01f;

// Through the sink set by SetPhysicsOutputFunction.
void Report(const char* text);

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(const PxVec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const PxQuat& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

inline btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const PxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(const PxPose& p) { return btTransform(ToBt(p.q), ToBt(p.p)); }
inline PxVec3 FromBt(const btVector3& v) { return PxVec3(v.x(), v.y(), v.z()); }
inline PxQuat FromBt(const btQuaternion& q) { return PxQuat(q.x(), q.y(), q.z(), q.w()); }
inline PxPose FromBt(const btTransform& t)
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

inline int GroupReportFlags(int group)
{
  return group == 2 ? (kContactStartTouch | kContactEndTouch | kContactTouch) : group == 1 ? (kContactStartTouch | kContactEndTouch) : 0;
}

typedef std::pair<uint64_t, uint64_t> SerialPair;

inline SerialPair Ordered(uint64_t a, uint64_t b) { return a < b ? SerialPair(a, b) : SerialPair(b, a); }

inline btRigidBody* Body(void* object) { return btRigidBody::upcast(static_cast<btCollisionObject*>(object)); }

// The sphere a shape sweeps: its skeleton's, never larger than the shape itself (a
// skeleton keeps the unscaled size); 0 when it does not sweep.
float ContinuousRadius(const PhysicsShape& s);

// A triangle of a mesh is a temporary shape under the mesh's wrapper.
const PhysicsShape* WrapperShape(const btCollisionObjectWrapper* w);

// Shapes the kit meets without a compound (actors of one solid shape, triggers) get the
// layer's pair filter here; the compounds' children get it from the child callbacks.
void LayerNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

}

struct PhysicsSceneImpl
{
  static PhysicsActor* ActorOf(const btCollisionObject* o)
  {
    if (o->getUserIndex() == PhysicsSceneDetail::kActorObject)
      return static_cast<PhysicsActor*>(o->getUserPointer());
    if (o->getUserIndex() == PhysicsSceneDetail::kTriggerObject)
      return static_cast<PhysicsShape*>(o->getUserPointer())->m_Actor;
    return nullptr;
  }
  static PhysicsShape* TriggerOf(const btCollisionObject* o)
  {
    return o->getUserIndex() == PhysicsSceneDetail::kTriggerObject ? static_cast<PhysicsShape*>(o->getUserPointer()) : nullptr;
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

namespace PhysicsSceneDetail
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
    PhysicsSceneDetail::SerialPair key;
    size_t order = 0;       // manifold order, so merged points keep the kit's order
    int flags = 0;          // the report flags of the pair: no points are gathered for 0
    int event = -1;         // its event in contactEventScratch when it reports
    PhysicsActor* a = nullptr;
    PhysicsActor* b = nullptr;
  };
  struct TouchingPair
  {
    PhysicsSceneDetail::SerialPair key;
    PhysicsActor* a = nullptr;
    PhysicsActor* b = nullptr;
  };
  struct TriggerRecord
  {
    PhysicsShape* trigger = nullptr;
    PhysicsShape* other = nullptr;
  };

  btDefaultCollisionConfiguration configuration;
  PhysicsSceneDetail::LayerDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PhysicsSceneDetail::LayerDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::set<PhysicsSceneDetail::SerialPair> ignoredPairs;
  // Actor pairs touching after the last step, by serials (kept sorted), and the step's
  // records, kept between steps so their storage is reused.
  std::vector<TouchingPair> touchingActors;
  std::vector<TouchingPair> touchingScratch;
  std::vector<ContactRecord> contactRecords;
  std::vector<PhysicsContactEvent> contactEventScratch;
  std::map<PhysicsSceneDetail::SerialPair, TriggerRecord> overlappingTriggers;   // trigger serial, other serial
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

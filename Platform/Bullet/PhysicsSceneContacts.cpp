#include "Platform/Bullet/PhysicsSceneDetail.h"

#include "Platform/Bullet/PhysicsHeightField.h"
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <algorithm>
#include <cmath>
#include <iterator>

using namespace PhysicsSceneDetail;

// ---------------------------------------------------------------- pair filter and contacts

namespace
{
// Objects that hand the kit one shape of the layer (an actor's single solid shape, a
// trigger) carry its group as their second user index; compounds carry -1.
int FilterGroup(const btCollisionObject& o) { return o.getUserIndex2(); }
}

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
}

namespace PhysicsSceneDetail
{
// A triangle of a mesh is a temporary shape under the mesh's wrapper.
const PhysicsShape* WrapperShape(const btCollisionObjectWrapper* w)
{
  for (; w != nullptr; w = w->m_parent)
    if (const void* data = w->getCollisionShape()->getUserPointer())
      return static_cast<const PhysicsShape*>(data);
  return nullptr;
}
}

namespace
{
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
}

namespace PhysicsSceneDetail
{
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
}

namespace
{
// The kit's own deactivation time, put back when the layer's callbacks go.
btScalar gKitDeactivationTime = 0;
// Outside this namespace the name is also the kit's type of the callback.
constexpr auto kLayerContactAdded = &ContactAddedCallback;
}

bool InstallPhysicsKitCallbacks()
{
  if (gContactAddedCallback == kLayerContactAdded)
    return false;
  gCompoundChildShapePairCallback = &ShapePairCallback;
  gCompoundCompoundChildShapePairCallback = &ShapePairCallback;
  gContactAddedCallback = kLayerContactAdded;
  // A body whose motion stays below its thresholds this long goes to sleep.
  gKitDeactivationTime = gDeactivationTime;
  gDeactivationTime = 0.4f;
  return true;
}

void RemovePhysicsKitCallbacks()
{
  if (gContactAddedCallback != kLayerContactAdded)
    return;
  gCompoundChildShapePairCallback = nullptr;
  gCompoundCompoundChildShapePairCallback = nullptr;
  gContactAddedCallback = nullptr;
  gDeactivationTime = gKitDeactivationTime;
}

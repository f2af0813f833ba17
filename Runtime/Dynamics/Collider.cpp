/*
 * Keeps a physics shape in step with its component: builds it, puts it on an actor, moves it with
 * the Transform and releases it. FinalizeCreate takes a description and either adds the shape to
 * the actor of a Rigidbody found on the object or its ancestors, or makes a static actor for this
 * shape alone. The actor's user data tells the two cases apart later: null means static. Settings
 * are stored in members first and pushed to the shape if there is one, so they hold until the next
 * creation. Layer, recreate and transform messages enter through the handlers that InitializeClass
 * registers.
 */
#include "Runtime/Dynamics/Collider.h"

#include <cmath>
#include <limits>
#include "Platform/Bullet/PhysicsCCDSkeleton.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ABSTRACT_ENGINE_CLASS(Collider, &Collider::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Collider)

namespace
{
PxVec3 ToPx(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
PxQuat ToPx(const Quaternionf& q) { return PxQuat(q.x, q.y, q.z, q.w); }
Vector3f FromPx(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }

bool IsFinitePose(const ShapePose& p)
{
  // One NaN or infinite component is enough to refuse the whole pose.
  return IsFinite(p.position) && std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z) && std::isfinite(p.rotation.w);
}

bool IsFiniteDesc(const PhysicsShapeDesc& d)
{
  return std::isfinite(d.halfExtents.x) && std::isfinite(d.halfExtents.y) && std::isfinite(d.halfExtents.z) && std::isfinite(d.radius) && std::isfinite(d.height);
}

void OnLayersChanged(Object* receiver, int, MessageArgument&)
{
  static_cast<Collider*>(receiver)->LayersChanged();
}

void OnForceRecreate(Object* receiver, int, MessageArgument&)
{
  // Only colliders that may have a shape get one.
  Collider* collider = static_cast<Collider*>(receiver);
  if (collider->IsActiveAndEnabled())
    collider->CreateShape(nullptr);
}

void OnTransformChanged(Object* receiver, int, MessageArgument& argument)
{
  // The fixed step's own pose write-back moves shapes with their bodies already.
  PhysicsManager* manager = GetPhysicsManagerPtr();
  if (manager != nullptr && manager->IsWritingPoses())
    return;
  static_cast<Collider*>(receiver)->TransformChanged(argument.GetInt());
}

PhysicMaterial* ResolveMaterial(const PPtr<PhysicMaterial>& material)
{
  // An instance ID of 0 means no material is assigned, so nothing is looked up; callers then use
  // material index 0.
  return material.GetInstanceID() != 0 ? material.Get() : nullptr;
}
}

Collider::Collider(MemoryLabel label, CreationKind kind)
  : Component(label, kind), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true)
{
}

Collider::~Collider()
{
  DestroyShape();
}

void Collider::InitializeClass()
{
  RegisterMessageHandler(ClassID::Collider, kLayersChanged, &OnLayersChanged, 0);
  RegisterMessageHandler(ClassID::Collider, kForceRecreateCollider, &OnForceRecreate, 0);
  // The argument is the int change mask that OnTransformChanged reads with GetInt and passes on to
  // TransformChanged.
  RegisterMessageHandler(ClassID::Collider, kTransformChanged, &OnTransformChanged, kMessageParameterInt);
}

int Collider::GetHandledMessages()
{
  return kSupportsTransformChanged;
}

Transform* Collider::GetTransformPtr() const
{
  GameObject* go = GetGameObjectPtr();
  return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}

bool Collider::IsActiveAndEnabled() const
{
  return m_Enabled && IsActive();
}

void Collider::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  if (IsActiveAndEnabled())
  {
    // A shape that already exists is kept, and the stored material and trigger flag are pushed to
    // it again, since the members may differ from what the shape was built with.
    if (m_Shape != nullptr)
    {
      SetSharedMaterial(m_Material);
      SetIsTrigger(m_IsTrigger);
    }
    else
      CreateShape(nullptr);
  }
  else
    DestroyShape();
}

void Collider::Deactivate(DeactivationKind kind)
{
  Super::Deactivate(kind);
  DestroyShape();
}

void Collider::SetEnabled(bool enabled)
{
  if (m_Enabled == enabled)
    return;
  m_Enabled = enabled;
  DestroyShape();
  if (m_Shape == nullptr && IsActiveAndEnabled())
    CreateShape(nullptr);
}

AABB Collider::GetBounds()
{
  if (m_Shape != nullptr)
  {
    PxVec3 mn, mx;
    m_Shape->GetWorldBounds(mn, mx);
    // AABB takes centre and half size: corners (1,0,0) and (3,4,6) give centre (2,2,3) and extents
    // (1,2,3).
    return AABB((FromPx(mn) + FromPx(mx)) * 0.5f, (FromPx(mx) - FromPx(mn)) * 0.5f);
  }
  // Without a shape the bounds shrink to a point of zero size at the Transform's position, or at
  // the origin when there is no Transform.
  Transform* t = GetTransformPtr();
  return AABB(t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void Collider::DestroyShape()
{
  if (m_Shape == nullptr)
    return;
  PhysicsShape* shape = m_Shape;
  // The member is cleared before the release, and the skeleton and actor are read first because
  // the shape must not be touched once it has gone.
  m_Shape = nullptr;
  PhysicsCCDSkeleton* skeleton = shape->GetDesc().ccdSkeleton;
  PhysicsActor& actor = shape->GetActor();
  // User data means the actor belongs to a Rigidbody and may carry other colliders' shapes, so
  // just this shape is released. A static actor was made for this shape alone and goes as a whole.
  if (actor.GetUserData() != nullptr)
    actor.GetScene().ReleaseShape(shape);
  else
    actor.GetScene().ReleaseActor(&actor);
  // The skeleton is released last, after the shape that referred to it.
  ReleasePhysicsCCDSkeleton(skeleton);
}

PhysicsCCDSkeleton* Collider::MakeCCDSkeleton(const Vector3f* points, int pointCount, const UInt32* triangles, int triangleCount)
{
  // The mesh holds plain pointers, so both arrays must stay alive through the call. Triangles are
  // packed as three UInt32 indices, 12 bytes apart, and counts must not be negative because the
  // casts would make them huge.
  PhysicsSimpleTriangleMesh mesh;
  mesh.numVertices = UInt32(pointCount);
  mesh.numTriangles = UInt32(triangleCount);
  mesh.pointStrideBytes = sizeof(Vector3f);
  mesh.triangleStrideBytes = 3 * sizeof(UInt32);
  mesh.points = points;
  mesh.triangles = triangles;
  return CreatePhysicsCCDSkeleton(mesh);
}

void Collider::RecreateShape()
{
  // With no shape this does nothing, so a disabled or inactive collider does not gain one here.
  if (m_Shape == nullptr)
    return;
  DestroyShape();
  CreateShape(nullptr);
}

void Collider::CreateShapeIfActive(Rigidbody* ignore)
{
  if (IsActiveAndEnabled())
    CreateShape(ignore);
}

Rigidbody* Collider::FindNewAttachedRigidbody(Rigidbody* ignore)
{
  GameObject* go = GetGameObjectPtr();
  if (go == nullptr)
    return nullptr;
  // Passing a body as ignore lets the search act as if it were already gone; bodies on inactive or
  // dying objects are skipped as well.
  auto usable = [ignore](Rigidbody* body) {
    GameObject* owner = body != nullptr ? body->GetGameObjectPtr() : nullptr;
    return body != nullptr && body != ignore && owner != nullptr && owner->IsActive() && !owner->IsBeingDestroyed();
  };
  Rigidbody* own = go->QueryComponent<Rigidbody>();
  if (usable(own))
    return own;
  Transform* t = go->QueryComponent<Transform>();
  // The nearest usable ancestor wins. With bodies on a parent and a grandparent, the parent's is
  // returned, or the grandparent's if the parent's is the ignored one.
  for (Transform* parent = t != nullptr ? t->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
  {
    GameObject* pgo = parent->GetGameObjectPtr();
    Rigidbody* body = pgo != nullptr ? pgo->QueryComponent<Rigidbody>() : nullptr;
    if (usable(body))
      return body;
  }
  return nullptr;
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
  // Reports the body the shape is on now, while FindNewAttachedRigidbody works out the one it
  // should be on. The cast relies on actor user data being either null or a Rigidbody.
  return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->GetActor().GetUserData()) : nullptr;
}

void Collider::FinalizeCreate(PhysicsShapeDesc& desc, bool applyMaterial, Rigidbody* ignoreRigidbody)
{
  PhysicsManager* manager = GetPhysicsManagerPtr();
  PhysicsScene* scene = GetDynamicsScene();
  GameObject* go = GetGameObjectPtr();
  Transform* transform = GetTransformPtr();
  if (scene == nullptr || go == nullptr || transform == nullptr)
    return;
  // These fields come from the component and overwrite whatever the caller put there. The user
  // data pointer is what Raycast later matches to recognise its own hits.
  desc.trigger = m_IsTrigger;
  desc.raycastDisabled = m_IsTrigger && manager != nullptr && !manager->GetRaycastsHitTriggers();
  desc.userData = this;
  // When applyMaterial is false, the material the caller set in the description is left as it is.
  if (applyMaterial)
  {
    PhysicMaterial* material = ResolveMaterial(m_Material);
    desc.material = material != nullptr ? material->GetMaterialIndex() : 0;
  }
  desc.group = go->GetLayer();
  if (!IsFiniteDesc(desc))
  {
    ErrorStringWithInstanceID(kInvalidParameterMessage, GetInstanceID());
    return;
  }
  Rigidbody* body = FindNewAttachedRigidbody(ignoreRigidbody);
  if (body != nullptr)
  {
    // Any mode but 0 asks for a skeleton; mode 2 also turns on the dynamic against dynamic flag.
    if (body->GetCollisionDetectionMode() != 0)
    {
      desc.dynamicDynamicCCD = body->GetCollisionDetectionMode() == 2;
      desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
    }
    // The actor has to exist before a shape can be added, so the body is told to create it before
    // GetActor is read.
    body->CreateActor(true);
    PhysicsActor* actor = body->GetActor();
    if (actor == nullptr)
    {
      // No shape was made to take over the skeleton, so it must be released on this way out too.
      ReleasePhysicsCCDSkeleton(desc.ccdSkeleton);
      ErrorStringWithInstanceID("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", GetInstanceID());
      return;
    }
    Transform* bodyTransform = body->GetGameObjectPtr()->QueryComponent<Transform>();
    ShapePose local;
    if (bodyTransform != nullptr && ComputeLocalPose(*transform, *bodyTransform, local))
    {
      desc.localPose.p = ToPx(local.position);
      desc.localPose.q = ToPx(local.rotation);
      m_Shape = actor->GetScene().CreateShape(*actor, desc);
      if (m_Shape == nullptr)
        ErrorStringWithInstanceID("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.", GetInstanceID());
    }
    // A skeleton no shape took goes with the description.
    if (m_Shape == nullptr)
      ReleasePhysicsCCDSkeleton(desc.ccdSkeleton);
    // The body's mass distribution depends on its solid shapes, so a trigger leaves it alone.
    if (!m_IsTrigger)
      body->UpdateMassDistribution();
    return;
  }
  // A static collider: an actor of its own with this one shape.
  PhysicsActor* actor = scene->CreateActor(PxPose(), nullptr, nullptr);
  if (actor == nullptr)
  {
    ErrorStringWithInstanceID("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", GetInstanceID());
    return;
  }
  m_Shape = scene->CreateShape(*actor, desc);
  if (m_Shape == nullptr)
  {
    // Nothing else refers to the new actor, so it would be left behind in the scene without this.
    scene->ReleaseActor(actor);
    ErrorStringWithInstanceID("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.", GetInstanceID());
    return;
  }
  // The actor was created at the default pose and is moved to the Transform here. A pose that is
  // not finite destroys the shape again, hence the check that follows.
  SyncPoseFromTransform();
  if (m_Shape != nullptr)
    OnHandledMessagesChanged(go->GetSupportedMessages());
}

namespace
{
// A world pose relative to the body's Transform without scale; false (logged) when not finite.
bool RelativeToBody(const Vector3f& position, const Quaternionf& rotation, Transform& bodyTransform, ShapePose& out)
{
  Vector3f bp;
  Quaternionf bq;
  bodyTransform.GetPositionAndRotation(bp, bq);
  Quaternionf inverse = Conjugate(bq);
  // The offset is turned into the body's axes and keeps its world length, as scale is not divided
  // out. With the body at (10,0,0) turned 90 degrees about y, a point at (10,0,5) becomes
  // (-5,0,0).
  out.position = RotateVectorByQuat(inverse, position - bp);
  out.rotation = inverse * rotation;
  if (!IsFinitePose(out))
  {
    ErrorString(kInvalidParameterMessage);
    return false;
  }
  return true;
}
}

bool Collider::ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, ShapePose& out)
{
  // On the same object the answer is exactly the identity, with no rounding from the inverse
  // rotation.
  if (&colliderTransform == &bodyTransform)
  {
    out.position = Vector3f(0, 0, 0);
    out.rotation = Quaternionf(0, 0, 0, 1);
    return true;
  }
  Vector3f p;
  Quaternionf q;
  colliderTransform.GetPositionAndRotation(p, q);
  return RelativeToBody(p, q, bodyTransform, out);
}

bool Collider::ComputeLocalPoseAt(Transform& colliderTransform, Transform& bodyTransform, const Vector3f& centre, ShapePose& out)
{
  // The centre is in the collider's local space, so it goes through the Transform before being
  // made relative to the body.
  return RelativeToBody(colliderTransform.TransformPoint(centre), colliderTransform.GetRotation(), bodyTransform, out);
}

bool Collider::ComputeLocalPoseOf(const ShapePose& world, Transform& bodyTransform, ShapePose& out)
{
  return RelativeToBody(world.position, world.rotation, bodyTransform, out);
}

void Collider::SyncPoseFromTransform()
{
  SyncPoseFromTransformAt(Vector3f(0, 0, 0));
}

void Collider::SyncPoseFromTransformAt(const Vector3f& centre)
{
  Transform* t = GetTransformPtr();
  // This moves the whole actor, so it suits static colliders; shapes on a body go through
  // ApplyPoseToShape, which sets a local pose instead.
  if (m_Shape == nullptr || t == nullptr)
    return;
  ShapePose pose;
  pose.position = t->TransformPoint(centre);
  pose.rotation = t->GetRotation();
  if (!IsFinitePose(pose))
  {
    ErrorStringWithInstanceID(kInvalidParameterMessage, GetInstanceID());
    // A shape whose pose cannot be used is removed rather than left at its old place, so callers
    // must check m_Shape again afterwards.
    DestroyShape();
    return;
  }
  PxPose p;
  p.p = ToPx(pose.position);
  p.q = ToPx(pose.rotation);
  m_Shape->GetActor().SetGlobalPose(p);
}

void Collider::TransformChanged(int mask)
{
  // The body search runs only when bit 0x20 is set, and the shape is rebuilt only if the result
  // differs from the body it is on, for example after moving under another parent.
  if (m_Shape != nullptr && (mask & 0x20) != 0)
    if (FindNewAttachedRigidbody(nullptr) != GetAttachedRigidbody())
      RecreateShape();
}

Rigidbody* Collider::ApplyPoseToShape()
{
  // A body found here implies a live shape, which is why m_Shape is used below without a check.
  Rigidbody* body = GetAttachedRigidbody();
  if (body == nullptr)
  {
    SyncPoseFromTransform();
    return nullptr;
  }
  Transform* t = GetTransformPtr();
  Transform* bt = body->GetGameObjectPtr() != nullptr ? body->GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
  ShapePose local;
  if (t != nullptr && bt != nullptr && ComputeLocalPose(*t, *bt, local))
  {
    PxPose p;
    p.p = ToPx(local.position);
    p.q = ToPx(local.rotation);
    m_Shape->SetLocalPose(p);
  }
  return body;
}

void Collider::ShapeTransformChanged(int mask)
{
  // This runs first because it may rebuild the shape on another actor, or leave none, and the pose
  // below must go to the current one.
  Collider::TransformChanged(mask);
  if (m_Shape == nullptr)
    return;
  // A collider on the body's own object keeps an identity local pose, so plain movement does not
  // affect mass. One on a child shifts relative to the body and does.
  if (Rigidbody* body = ApplyPoseToShape())
    if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & 0x8) != 0 || (mask & kColliderSettingsChanged) != 0)
      UpdateAttachedBodyMass();
  // Checked again because applying a static pose can destroy the shape.
  if (m_Shape != nullptr && (mask & 0x8) != 0)
    ScaleChanged();
}

void Collider::SetIsTrigger(bool trigger)
{
  m_IsTrigger = trigger;
  if (m_Shape == nullptr)
    return;
  PhysicsManager* manager = GetPhysicsManagerPtr();
  m_Shape->SetTrigger(trigger);
  // Rays skip the shape only if it is a trigger and the manager says rays do not hit triggers, the
  // same rule FinalizeCreate uses.
  m_Shape->SetRaycastDisabled(trigger && manager != nullptr && !manager->GetRaycastsHitTriggers());
  UpdateAttachedBodyMass();
}

void Collider::SetSharedMaterial(PPtr<PhysicMaterial> material)
{
  m_Material = material;
  if (m_Shape == nullptr)
    return;
  PhysicMaterial* resolved = ResolveMaterial(material);
  m_Shape->SetMaterial(resolved != nullptr ? resolved->GetMaterialIndex() : 0);
}

PhysicMaterial* Collider::GetMaterial()
{
  PhysicMaterial* shared = ResolveMaterial(m_Material);
  PhysicMaterial* own = PhysicMaterial::GetInstantiatedMaterial(shared, this);
  // A material differing from the shared one is stored as this collider's own and pushed to the
  // shape, so later reads of m_Material find it.
  if (own != shared)
    SetSharedMaterial(PPtr<PhysicMaterial>(own));
  return own;
}

int Collider::GetMaterialIndex() const
{
  PhysicMaterial* material = ResolveMaterial(m_Material);
  return material != nullptr ? material->GetMaterialIndex() : 0;
}

void Collider::UpdateAttachedBodyMass()
{
  if (Rigidbody* body = GetAttachedRigidbody())
    body->UpdateMassDistribution();
}

void Collider::LayersChanged()
{
  if (m_Shape != nullptr)
    if (GameObject* go = GetGameObjectPtr())
      m_Shape->SetGroup(go->GetLayer());
}

void Collider::OnHandledMessagesChanged(int mask)
{
  // Static actors only; an actor with user data belongs to a Rigidbody and its report group is not
  // set from here.
  if (m_Shape == nullptr || m_Shape->GetActor().GetUserData() != nullptr)
    return;
  // Bit 1 takes priority over bit 2: a mask of 3 gives group 2, a mask of 2 gives group 1, and
  // neither bit gives 0.
  m_Shape->GetActor().SetContactReportGroup((mask & 1) != 0 ? 2 : (mask & 2) != 0 ? 1 : 0);
}

void Collider::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance)
{
  if (m_Shape != nullptr)
  {
    CalculateClosestPointOnAABB(point, GetBounds(), closest, sqrDistance);
    return;
  }
  // With no shape the Transform's position stands in as the closest point, and the squared
  // distance is measured to it.
  Transform* t = GetTransformPtr();
  closest = t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
  sqrDistance = SqrMagnitude(closest - point);
}

bool Collider::Raycast(const Ray& ray, float distance, RaycastHit& hit)
{
  if (m_Shape == nullptr)
    return false;
  // An infinite length is replaced by the largest finite float before it reaches the scene.
  if (distance == std::numeric_limits<float>::infinity())
    distance = 3.40282347e38f;
  // The scene's ray, kept to this shape: every hit along it, this one's taken.
  std::vector<PhysicsRayHit> hits;
  // The mask holds just this shape's layer, so layer 5 gives 32; the group must lie in 0 to 31 for
  // the shift. All hits are gathered because another collider on that layer may lie in front of
  // this one.
  m_Shape->GetActor().GetScene().RaycastAll(ToPx(ray.origin), ToPx(ray.direction), distance, 1u << m_Shape->GetDesc().group, hits);
  for (const PhysicsRayHit& h : hits)
    if (h.shapeUserData == this)
    {
      // The output is written only on a match; when false is returned, hit keeps its earlier
      // contents.
      hit = RaycastHitFromLayerHit(h);
      hit.collider = this;
      return true;
    }
  return false;
}

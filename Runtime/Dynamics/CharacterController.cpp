#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/GameObjectBoundsQuery.h"
#include "Runtime/Geometry/AABB.h"

#include <algorithm>
#include <cmath>
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Utilities/IntrusiveList.h"

IMPLEMENT_ENGINE_CLASS(CharacterController, &CharacterController::InitializeClass, &CharacterController::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

namespace
{
// Every controller that has a capsule, in order of creation.
IntrusiveList gControllers;
// Set while the controllers write their Transforms, so that no write comes back.
bool gSyncingTransforms = false;

// Sliding iterations per pass: a corner takes two, a crease three.
constexpr int kMaxSlideIterations = 8;
constexpr float kMinMotion = 1e-5f;

PxVec3 ToPx(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
Vector3f FromPx(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }

void StepSyncControllers()
{
  CharacterController::SyncAllTransforms();
}

void SetScriptField(MonoObject* object, MonoClass* klass, const char* name, void* value)
{
  if (MonoClassField* field = gMono.mono_class_get_field_from_name(klass, name))
    gMono.mono_field_set_value(object, field, value);
}

MonoObject* WrapperOf(Object* object)
{
  return object != nullptr ? GetOrCreateScriptWrapper(object) : nullptr;
}
}

// One sweep pass of a move: its motion, what stops it and the flag its hits raise.
struct CharacterController::Pass
{
  enum Kind { kUp, kSide, kDown } kind;
  Vector3f motion;
  float bottomAtStart;    // the capsule's lowest point when the move began
  bool touched = false;
  bool landedWalkable = false;
  bool touchedSteep = false;
  float landingHeight = 0;
};

CharacterController::CharacterController(MemoryLabel label, CreationKind kind)
  : Collider(label, kind), m_MinMoveDistance(0), m_SkinWidth(0.08f), m_SlopeLimit(45), m_StepOffset(0.3f), m_Height(2),
    m_Radius(0.3f), m_Center(0, 0, 0), m_HasController(false), m_DetectCollisions(true), m_VerticalSpeed(0),
    m_SlopeCosine(0.70710677f), m_KitRadius(0.3f), m_KitHeight(1.4f), m_Position(0, 0, 0), m_Velocity(0, 0, 0),
    m_GroundedVelocity(0, 0, 0), m_CollisionFlags(0), m_MoveFlags(0), m_MoveMask(0), m_ListNode(this)
{
}

CharacterController::~CharacterController()
{
  DestroyShape();
  m_ListNode.RemoveFromList();
}

void CharacterController::InitializeClass()
{
  SetPlayerLoopStep(kStepPhysicsSyncControllerTransforms, &StepSyncControllers);
}

void CharacterController::CleanupClass()
{
  SetPlayerLoopStep(kStepPhysicsSyncControllerTransforms, nullptr);
}

void CharacterController::Reset()
{
  Super::Reset();
  m_Height = 2;
  m_Radius = 0.3f;
  m_SlopeLimit = 45;
  m_StepOffset = 0.3f;
  m_SkinWidth = 0.08f;
  m_MinMoveDistance = 0;
  m_Center = Vector3f(0, 0, 0);
}

void CharacterController::ResetFromContext()
{
  // Fitted to what the GameObject shows: the radius reaches its widest side, the height its top.
  GameObject* go = GetGameObjectPtr();
  AABB bounds;
  if (go != nullptr && QueryGameObjectLocalBounds(*go, bounds))
  {
    const Vector3f c = bounds.center, e = bounds.extent;
    m_Radius = std::max(c.x + e.x, c.z + e.z);
    if (m_HasController)
      ApplySize();
    m_Height = 2 * (c.y + e.y);
  }
  else
  {
    m_Radius = 0.5f;
    if (m_HasController)
      ApplySize();
    m_Height = 2;
  }
  if (m_HasController)
    ApplySize();
}

void CharacterController::Awake(AwakeReason reason)
{
  GameObject* go = GetGameObjectPtr();
  if (go != nullptr && go->IsActive())
    CreateShape(nullptr);
  Collider::Awake(reason);
}

void CharacterController::ComputeControllerSize(float& radius, float& height) const
{
  Transform* t = GetTransformPtr();
  Vector3f s = t != nullptr ? t->GetLossyScale() : Vector3f(1, 1, 1);
  float h = std::max(std::fabs(s.y * m_Height), 0.00001f);
  float r = m_Radius * std::max(std::fabs(s.z), std::fabs(s.x));
  height = std::max(h - 2 * r, 0.00001f);
  radius = std::max(r, 0.00001f);
}

AABB CharacterController::GetBounds()
{
  if (m_Shape == nullptr)
    return Collider::GetBounds();
  Transform* t = GetTransformPtr();
  Vector3f s = t != nullptr ? t->GetLossyScale() : Vector3f(1, 1, 1);
  float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
  float half = std::max(std::fabs(m_Radius * largest), 0.00001f);
  Vector3f centre = t != nullptr ? t->TransformPoint(m_Center) : m_Center;
  return AABB(centre, Vector3f(half, half, half));
}

void CharacterController::CreateShape(Rigidbody*)
{
  DestroyShape();
  PhysicsScene* scene = GetDynamicsScene();
  GameObject* go = GetGameObjectPtr();
  Transform* transform = GetTransformPtr();
  if (scene == nullptr || go == nullptr || transform == nullptr)
    return;
  float slopeCosine = std::cos(m_SlopeLimit / 360.0f * 2.0f * 3.14159265f);
  if (slopeCosine < 0)
    slopeCosine = 0;
  float radius = 0, height = 0;
  ComputeControllerSize(radius, height);
  Vector3f position = transform->TransformPoint(m_Center);
  // What the capsule cannot be made from: a negative skin or step, anything not finite.
  if (!(m_SkinWidth >= 0) || !(m_StepOffset >= 0) || !std::isfinite(m_SkinWidth) || !std::isfinite(m_StepOffset) ||
      !std::isfinite(slopeCosine) || !std::isfinite(radius) || !std::isfinite(height) || !IsFinite(position))
    return;
  PxPose pose;
  pose.p = ToPx(position);
  // A kinematic body that the controller places itself: it meets triggers, static ones
  // too, and pushes bodies, while static geometry and other kinematic bodies let it be.
  PhysicsBodyDesc body;
  body.flags = kBodyKinematic | kBodyDisableGravity;
  PhysicsActor* actor = scene->CreateActor(pose, &body, nullptr);
  if (actor == nullptr)
    return;
  PhysicsShapeDesc desc;
  desc.kind = kPhysicsCapsuleShape;
  desc.radius = radius;
  desc.height = height;
  desc.group = go->GetLayer();
  desc.userData = this;
  m_Shape = scene->CreateShape(*actor, desc);
  if (m_Shape == nullptr)
  {
    scene->ReleaseActor(actor);
    return;
  }
  actor->SetDisableCollision(!m_DetectCollisions);
  m_SlopeCosine = slopeCosine;
  m_KitRadius = radius;
  m_KitHeight = height;
  m_Position = position;
  m_HasController = true;
  gControllers.PushBack(m_ListNode);
}

void CharacterController::DestroyShape()
{
  if (!m_HasController)
    return;
  m_HasController = false;
  m_ListNode.RemoveFromList();
  Collider::DestroyShape();
}

void CharacterController::ApplySize()
{
  if (!m_HasController || m_Shape == nullptr)
    return;
  ComputeControllerSize(m_KitRadius, m_KitHeight);
  m_Shape->SetRadius(m_KitRadius);
  m_Shape->SetHeight(m_KitHeight);
}

void CharacterController::ScaleChanged()
{
  ApplySize();
}

void CharacterController::PlaceActor()
{
  if (m_Shape != nullptr)
    m_Shape->GetActor().SetGlobalPosition(ToPx(m_Position));
}

void CharacterController::SyncPoseFromTransform()
{
  Transform* t = GetTransformPtr();
  if (!m_HasController || t == nullptr)
    return;
  m_Position = t->TransformPoint(m_Center);
  PlaceActor();
}

void CharacterController::TransformChanged(int mask)
{
  if (gSyncingTransforms)
    return;
  Collider::TransformChanged(mask);
  if (!m_HasController)
    return;
  if ((mask & 0x8) != 0)
    ApplySize();
  if ((mask & 0x1) != 0)
  {
    SyncPoseFromTransform();
    m_VerticalSpeed = 0;
  }
}

void CharacterController::SetRadius(float radius)
{
  m_Radius = radius;
  ApplySize();
}

void CharacterController::SetHeight(float height)
{
  m_Height = height;
  ApplySize();
}

void CharacterController::SetCenter(const Vector3f& centre)
{
  m_Center = centre;
  if (m_HasController)
    CreateShape(nullptr);
}

void CharacterController::SetSlopeLimit(float degrees)
{
  m_SlopeLimit = degrees;
  if (m_HasController)
    CreateShape(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
  m_StepOffset = offset;
}

void CharacterController::SetDetectCollisions(bool detect)
{
  m_DetectCollisions = detect;
  if (m_HasController && m_Shape != nullptr)
    m_Shape->GetActor().SetDisableCollision(!detect);
}

// ---------------------------------------------------------------- the move

bool CharacterController::SweepFrom(const Vector3f& centre, const Vector3f& dir, float distance, PhysicsRayHit& hit)
{
  PhysicsScene* scene = GetDynamicsScene();
  if (scene == nullptr || m_Shape == nullptr)
    return false;
  Vector3f half(0, m_KitHeight * 0.5f, 0);
  return scene->SweepCapsuleForController(ToPx(centre + half), ToPx(centre - half), m_KitRadius, ToPx(dir), distance, m_MoveMask, &m_Shape->GetActor(), hit);
}

bool CharacterController::SurfaceUnderIsWalkable(const Vector3f& point, const Vector3f& normal)
{
  PhysicsScene* scene = GetDynamicsScene();
  if (scene == nullptr || m_Shape == nullptr)
    return false;
  // A tiny probe dropped just inside the touched shape, past the contact point.
  Vector3f inward(-normal.x, 0, -normal.z);
  float l = Magnitude(inward);
  // Past the kit's rounded edges (their margin is a few centimetres).
  Vector3f origin = point + Vector3f(0, 0.1f, 0) + (l > 1e-4f ? inward * (0.06f / l) : Vector3f(0, 0, 0));
  PhysicsRayHit hit;
  bool found = scene->SweepCapsuleForController(ToPx(origin), ToPx(origin), 0.001f, PxVec3(0, -1, 0), 0.25f, m_MoveMask, &m_Shape->GetActor(), hit);
  return found && hit.distance > 1e-4f && hit.normal.y >= m_SlopeCosine && hit.normal.y > 0;
}

void CharacterController::Depenetrate()
{
  // Skin recovery: whatever reached into the capsule (a body, a moved collider) pushes
  // it out to the skin. Only a true overlap does: a capsule resting within its skin of a
  // step's edge is not lifted by it.
  PhysicsScene* scene = GetDynamicsScene();
  if (scene == nullptr || m_Shape == nullptr)
    return;
  Vector3f half(0, m_KitHeight * 0.5f, 0);
  for (int i = 0; i < 4; ++i)
  {
    PxVec3 direction;
    float depth = 0;
    if (!scene->CapsulePenetration(ToPx(m_Position + half), ToPx(m_Position - half), m_KitRadius, m_MoveMask, &m_Shape->GetActor(), direction, depth))
      return;
    if (depth < 1e-4f)
      return;
    m_Position += FromPx(direction) * (depth + m_SkinWidth);
  }
}

Vector3f CharacterController::SlidePass(Pass& pass)
{
  Vector3f position = m_Position;
  Vector3f remaining = pass.motion;
  float passLength = Magnitude(pass.motion);
  Vector3f passDirection = passLength > 0 ? pass.motion / passLength : Vector3f(0, 0, 0);
  GameObject* go = GetGameObjectPtr();
  bool record = go != nullptr && go->WillHandleEngineMessage(kControllerColliderHit);
  Vector3f previousNormal(0, 0, 0);
  bool hasPrevious = false;
  for (int i = 0; i < kMaxSlideIterations; ++i)
  {
    float length = Magnitude(remaining);
    if (length < kMinMotion)
      break;
    Vector3f dir = remaining / length;
    PhysicsRayHit hit;
    if (!SweepFrom(position, dir, length + m_SkinWidth, hit))
    {
      position += remaining;
      break;
    }
    Vector3f normal = FromPx(hit.normal);
    // Sideways the skin is kept along the normal (a slanting approach backs off
    // further, at most twice); up and down it is kept vertically, so a capsule on an
    // edge rests a skin above it.
    float facing = pass.kind == Pass::kSide ? std::max(-Dot(dir, normal), 0.5f) : 1.0f;
    float travel = std::min(std::max(hit.distance - m_SkinWidth / facing, 0.0f), length);
    position += dir * travel;
    pass.touched = true;
    if (record)
    {
      ControllerHitRecord r;
      r.collider = static_cast<Collider*>(hit.shapeUserData);
      r.point = FromPx(hit.point);
      r.normal = normal;
      r.moveDirection = passDirection;
      r.moveLength = passLength;
      m_MoveHits.push_back(r);
    }
    bool walkable = normal.y >= m_SlopeCosine && normal.y > 0;
    if (pass.kind == Pass::kUp)
      break;
    if (pass.kind == Pass::kDown)
    {
      // Resting on an edge: what counts is the face under it.
      if (!walkable && normal.y > 0)
        walkable = SurfaceUnderIsWalkable(FromPx(hit.point), normal);
      pass.landedWalkable = walkable;
      pass.touchedSteep = pass.touchedSteep || !walkable;
      pass.landingHeight = hit.point.y;
      if (walkable)
        break;
    }
    else
    {
      // In the side pass only a walkable slope at step height is climbed; anything
      // steeper or higher is a wall.
      bool climbable = walkable && hit.point.y - pass.bottomAtStart <= std::max(m_StepOffset, 0.0f) + 1e-4f;
      if (!climbable)
      {
        normal.y = 0;
        float l = Magnitude(normal);
        if (l < 1e-4f)
          break;
        normal = normal / l;
      }
    }
    Vector3f rest = remaining - dir * travel;
    float into = Dot(rest, normal);
    if (into < 0)
      rest -= normal * into;
    if (hasPrevious && Dot(rest, previousNormal) < 0)
    {
      // A crease between two planes: along their common edge only.
      Vector3f crease = Cross(previousNormal, normal);
      float c = SqrMagnitude(crease);
      rest = c > 1e-8f ? crease * (Dot(rest, crease) / c) : Vector3f(0, 0, 0);
    }
    previousNormal = normal;
    hasPrevious = true;
    remaining = rest;
  }
  return position;
}

void CharacterController::RunMove(const Vector3f& motion)
{
  Depenetrate();
  Vector3f side(motion.x, 0, motion.z);
  bool hasSide = SqrMagnitude(side) > kMinMotion * kMinMotion;
  float rise = std::max(motion.y, 0.0f);
  float fall = std::max(-motion.y, 0.0f);
  Vector3f start = m_Position;
  size_t hitsAtStart = m_MoveHits.size();
  float bottom = start.y - m_KitHeight * 0.5f - m_KitRadius;
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    float lift = hasSide && attempt == 0 ? std::max(m_StepOffset, 0.0f) : 0;
    m_Position = start;
    m_MoveHits.resize(hitsAtStart);
    m_MoveFlags = 0;
    float raised = 0;
    if (rise + lift > 0)
    {
      Pass up{Pass::kUp, Vector3f(0, rise + lift, 0), bottom};
      Vector3f p = SlidePass(up);
      raised = p.y - m_Position.y;
      m_Position = p;
      if (up.touched && rise > 0 && raised < rise + lift - 1e-5f)
        m_MoveFlags |= kControllerCollidedAbove;
    }
    float liftApplied = std::max(raised - rise, 0.0f);
    if (hasSide)
    {
      Pass across{Pass::kSide, side, bottom};
      m_Position = SlidePass(across);
      if (across.touched)
        m_MoveFlags |= kControllerCollidedSides;
    }
    float down = liftApplied + fall;
    bool refused = false;
    if (down > 0)
    {
      Pass descent{Pass::kDown, Vector3f(0, -down, 0), bottom};
      m_Position = SlidePass(descent);
      if (descent.touched)
        m_MoveFlags |= kControllerCollidedBelow;
      // Where the lifted capsule came down: higher above the ground it stood on than
      // the step offset, or over anything too steep to stand on, is no step.
      float ground = bottom - m_SkinWidth;
      refused = descent.touched && (descent.touchedSteep || descent.landingHeight - ground > m_StepOffset + 1e-4f);
    }
    // A refused step is undone: the move runs again at the height it began.
    if (lift > 0 && refused)
      continue;
    break;
  }
  PlaceActor();
}

int CharacterController::Move(const Vector3f& motion)
{
  if (!m_HasController)
    return 0;
  PhysicsManager* manager = GetPhysicsManagerPtr();
  GameObject* go = GetGameObjectPtr();
  Vector3f oldPosition = m_Position;
  m_MoveMask = manager != nullptr && go != nullptr ? manager->GetLayerCollisionMask(go->GetLayer()) : 0xffffffffu;
  // A move that is not made touches nothing: no flags of an earlier one carry over.
  m_MoveFlags = 0;
  if (IsFinite(motion) && !(m_MinMoveDistance > 0 && Magnitude(motion) < m_MinMoveDistance))
    RunMove(motion);
  int flags = m_MoveFlags;

  bool disableDestroy = GetDisableImmediateDestroy();
  SetDisableImmediateDestroy(true);
  // Taken out, so that a Move made by a handler collects into a fresh list.
  std::vector<ControllerHitRecord> hits;
  hits.swap(m_MoveHits);
  MonoClass* hitClass = GetCommonScriptingClasses().controllerColliderHit;
  for (const ControllerHitRecord& r : hits)
  {
    if (hitClass == nullptr)
      break;
    MonoObject* object = gMono.mono_object_new(gMono.mono_domain_get(), hitClass);
    if (object == nullptr)
      break;
    Vector3f point = r.point, normal = r.normal, direction = r.moveDirection;
    float length = r.moveLength;
    int push = 0;
    SetScriptField(object, hitClass, "m_Controller", WrapperOf(this));
    SetScriptField(object, hitClass, "m_Collider", WrapperOf(r.collider));
    SetScriptField(object, hitClass, "m_Point", &point);
    SetScriptField(object, hitClass, "m_Normal", &normal);
    SetScriptField(object, hitClass, "m_MoveDirection", &direction);
    SetScriptField(object, hitClass, "m_MoveLength", &length);
    SetScriptField(object, hitClass, "m_Push", &push);
    MessageArgument argument = MessageArgument::FromPointer(kMessageParameterControllerHit, object);
    SendEngineMessage(kControllerColliderHit, argument);
    if (!m_HasController)
    {
      // A handler took the capsule away: the move ends here, nothing else is kept.
      SetDisableImmediateDestroy(disableDestroy);
      return flags;
    }
  }
  SetDisableImmediateDestroy(disableDestroy);

  m_CollisionFlags = flags;
  if ((flags & kControllerCollidedBelow) != 0 && m_VerticalSpeed < 0)
    m_VerticalSpeed = 0;
  TimeManager* time = GetTimeManagerPtr();
  float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
  m_Velocity = (m_Position - oldPosition) * inverseDelta;
  if (Transform* t = GetTransformPtr())
    t->SetPositionNoNotify(m_Position + (t->GetPosition() - t->TransformPoint(m_Center)));
  return flags;
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
  TimeManager* time = GetTimeManagerPtr();
  float dt = time != nullptr ? time->GetDeltaTime() : 0;
  PhysicsManager* manager = GetPhysicsManagerPtr();
  Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
  m_VerticalSpeed += dt * gravity.y;
  Vector3f v;
  if ((m_CollisionFlags & kControllerCollidedBelow) != 0)
  {
    v = Vector3f(speed.x, m_VerticalSpeed, speed.z);
    m_GroundedVelocity = v;
  }
  else
    v = Vector3f(m_GroundedVelocity.x, m_VerticalSpeed, m_GroundedVelocity.z);
  Move(v * dt);
  return (m_CollisionFlags & kControllerCollidedBelow) != 0;
}

void CharacterController::SyncAllTransforms()
{
  gSyncingTransforms = true;
  for (IntrusiveListNode* n = gControllers.First(); n != gControllers.End(); n = n->GetNext())
  {
    CharacterController* c = n->GetData<CharacterController>();
    if (Transform* t = c->GetTransformPtr())
      t->SetPositionWithLocalOffset(c->m_Position, c->m_Center * -1.0f);
  }
  gSyncingTransforms = false;
}

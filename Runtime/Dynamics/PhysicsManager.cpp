/*
 * Runs the physics of the process: owns the scenes and their parameters, hooks into the player
 * loop and answers ray, sweep and overlap queries. The scenes live in one file-level world that
 * InitializeClass fills and CleanupClass empties, while the manager object holds settings, body
 * lists and event queues. A fixed step applies pending masses, simulates, writes poses to
 * transforms, then collects the scene's reports and delivers them as messages. Update smooths
 * poses between fixed steps, and skinned cloth is stepped apart from this in scenes of its own.
 * The simulated scene may be absent, so code that uses it checks HasPhysicsKit or the pointer
 * first.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <thread>
#include "Platform/Bullet/PhysicsCloth.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Platform/Bullet/PhysicsJoint.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsScripting.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Dynamics/SkinnedClothRendererFunctions.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/FormatToString.h"

IMPLEMENT_ENGINE_CLASS(PhysicsManager, &PhysicsManager::InitializeClass, &PhysicsManager::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

const char* const kInvalidParameterMessage = "Invalid parameter because it was infinity or nan.";

namespace
{
// The process's physics: the simulated scene, the inactive one that is never stepped,
// and the kit parameters, which outlive every scene.
struct PhysicsWorld
{
  PhysicsScene* dynamics = nullptr;
  PhysicsScene* inactive = nullptr;
  PhysicsSceneParameters parameters;
  // Skinned cloth: scenes made on demand, stepped one job each (empty entries allowed).
  // A fixed array, not a vector: its pointers stay where a process that ends without
  // the class cleanup (a test's) still finds them, no buffer freed at exit hides them.
  static constexpr size_t kMaxClothScenes = 32;
  PhysicsScene* clothScenes[kMaxClothScenes] = {};
  // Zero until SizeClothScenes runs and again after the class cleanup; UpdateSkinnedCloth then
  // steps nothing.
  size_t clothSceneCount = 0;
};
PhysicsWorld gWorld;

// Covers the slots in use, not the whole array. Loops take the entries by reference so that they
// can fill or null a slot.
std::span<PhysicsScene*> ClothScenes() { return {gWorld.clothScenes, gWorld.clothSceneCount}; }

constexpr float kLargestFloat = 3.40282347e38f;
constexpr float kInfiniteCastDistance = 1000000.0f;
// Limit handed to the sweep that collects all hits; RaycastAll passes no such limit.
constexpr size_t kMaxCastHits = 128;

void KitMessage(const char* message)
{
  ErrorString(message);
}

// The standard lets hardware_concurrency return 0 when the number is unknown, so 0 and 1 both give
// one scene. Four processors give 16 scenes, and eight or more reach the cap of 32.
void SizeClothScenes()
{
  const unsigned processors = std::thread::hardware_concurrency();
  gWorld.clothSceneCount = processors < 2 ? 1 : std::min<size_t>(4 * size_t(processors), PhysicsWorld::kMaxClothScenes);
}

// A job: one skinned-cloth scene stepped and its cloths' results written back. Reads
// only what nothing changes while the main thread waits for the group.
struct ClothSceneJob
{
  // No two jobs of a pass share a scene, so they can run side by side.
  PhysicsScene* scene;
  Vector3f gravity;
  float fixedDeltaTime;
  float frameTime;
};

void* SimulateClothScene(void* data)
{
  const ClothSceneJob& job = *static_cast<const ClothSceneJob*>(data);
  PhysicsScene& scene = *job.scene;
  // Scales accelerations so that one step of frameTime gains the speed of one fixed step: with
  // 0.02 fixed and 0.01 per frame, gravity doubles for half the time. A frame time of zero uses 1
  // and avoids the division.
  const float s = job.frameTime > 0 ? job.fixedDeltaTime / job.frameTime : 1.0f;
  scene.SetGravity(PxVec3(job.gravity.x * s, job.gravity.y * s, job.gravity.z * s));
  for (int i = 0; i < scene.GetClothCount(); ++i)
  {
    PhysicsCloth* c = scene.GetCloth(i);
    const PxVec3 a = c->GetExternalAcceleration();
    c->SetExternalAcceleration(PxVec3(a.x * s, a.y * s, a.z * s));
  }
  scene.SimulateCloths(job.frameTime);
  // The user data holds a Cloth pointer, so the cast from void* must name Cloth first; going
  // straight to SkinnedCloth would skip any pointer adjustment between the two.
  for (int i = 0; i < scene.GetClothCount(); ++i)
    if (SkinnedCloth* cloth = static_cast<SkinnedCloth*>(static_cast<Cloth*>(scene.GetCloth(i)->GetUserData())))
      cloth->WriteBackSkinnedVertices();
  return nullptr;
}

void ReleaseClothScenes()
{
  for (PhysicsScene*& scene : ClothScenes())
  {
    if (scene == nullptr)
      continue;
    // A cloth still in the scene lets go of it first, so it never reaches a freed scene.
    while (scene->GetClothCount() != 0)
    {
      // Takes index 0 on each pass because the list shrinks as cloths leave. The qualified call
      // below bypasses an override in a derived class.
      PhysicsCloth* c = scene->GetCloth(0);
      // Only the kit cloth: the cloth's GameObject may be half gone at shutdown.
      if (Cloth* cloth = static_cast<Cloth*>(c->GetUserData()))
        cloth->Cloth::DestroyCloth();
      // Releases the cloth if it has no owner or is still first in the scene; otherwise the loop
      // would meet it again forever.
      if (scene->GetClothCount() != 0 && scene->GetCloth(0) == c)
        scene->ReleaseCloth(c);
    }
    delete scene;
    scene = nullptr;
  }
}

// The loop takes plain function pointers, so this and the similar functions below look the manager
// up on each call and do nothing while there is none.
void StepSkinnedCloth() { if (PhysicsManager* m = GetPhysicsManagerPtr()) m->UpdateSkinnedCloth(); }

// Keeps an inactive scene that already exists, so RecreateWorld replaces the simulated one alone.
// The dynamics pointer is overwritten, so the caller must have deleted the old scene.
void CreatePhysicsScene()
{
  if (gWorld.inactive == nullptr)
  {
    gWorld.inactive = new PhysicsScene;
    gWorld.inactive->GetParameters() = gWorld.parameters;
  }
  gWorld.dynamics = new PhysicsScene;
  gWorld.dynamics->GetParameters() = gWorld.parameters;
  gWorld.dynamics->SetGravity(PxVec3(0, -9.81f, 0));
  // Materials 1 (no friction, no bounce) and 2 (friction disabled) follow the default.
  PhysicsMaterialDesc none;
  none.dynamicFriction = none.staticFriction = none.restitution = 0;
  // These two calls must come before any other CreateMaterial on the new scene, or the fixed
  // indices 1 and 2 would go to other materials.
  gWorld.dynamics->CreateMaterial(none);
  none.flags = 16;
  gWorld.dynamics->CreateMaterial(none);
  // Holds until ApplyLayerCollisionMatrix runs, which writes every layer pair, (3, 3) included.
  gWorld.dynamics->SetGroupCollisionFlag(3, 3, false);
}

// A scene works from its own copy of the parameters, so a change to gWorld.parameters must be
// followed by this call. Skinned-cloth scenes are not updated here; they take their copy when
// made.
void PushParameters()
{
  if (gWorld.dynamics != nullptr)
    gWorld.dynamics->GetParameters() = gWorld.parameters;
  if (gWorld.inactive != nullptr)
    gWorld.inactive->GetParameters() = gWorld.parameters;
}

void StepZero() { if (PhysicsManager* m = GetPhysicsManagerPtr()) m->SimulateZeroStep(); }
void StepResetInterpolations() { if (PhysicsManager* m = GetPhysicsManagerPtr()) m->ResetInterpolations(); }
void StepFixedUpdate() { if (PhysicsManager* m = GetPhysicsManagerPtr()) m->FixedUpdate(); }
void StepUpdate() { if (PhysicsManager* m = GetPhysicsManagerPtr()) m->Update(); }
void RecreatePhysicsWorld() { if (PhysicsManager* m = GetPhysicsManagerPtr()) m->RecreateWorld(); }

PxVec3 ToPx(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
Vector3f FromPx(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }

// Gives the turn made by spinning at w for dt seconds: axis w / r, angle r * dt. For w = (0,
// 3.1416, 0) and dt = 0.5, h is 0.785 and the result about (0, 0.707, 0, 0.707), a quarter turn. A
// speed of 1e-5 or less gives the identity, which avoids dividing by a tiny r.
Quaternionf QuaternionFromAngularVelocity(const Vector3f& w, float dt)
{
  float r = Magnitude(w);
  if (r > 1e-5f)
  {
    float h = r * dt * 0.5f;
    float s = std::sin(h);
    Quaternionf q(w.x * s / r, w.y * s / r, w.z * s / r, std::cos(h));
    float m = Magnitude(q);
    return m > 1e-6f ? q / m : Quaternionf(0, 0, 0, 1);
  }
  return Quaternionf(0, 0, 0, 1);
}
}

RaycastHit RaycastHitFromLayerHit(const PhysicsRayHit& h)
{
  RaycastHit hit;
  hit.point = FromPx(h.point);
  hit.normal = FromPx(h.normal);
  hit.faceID = h.faceID;
  hit.distance = h.distance;
  // The barycentric coordinates in the hit triangle; texture coordinates come from them.
  hit.uv = Vector2f(h.u, h.v);
  // The cast is unchecked: a shape's user data has to be a Collider pointer or null.
  hit.collider = static_cast<Collider*>(h.shapeUserData);
  return hit;
}

PhysicsScene* GetDynamicsScene() { return gWorld.dynamics; }
PhysicsScene* GetInactiveDynamicsScene() { return gWorld.inactive; }
bool HasPhysicsKit() { return gWorld.dynamics != nullptr; }

PhysicsManager* GetPhysicsManagerPtr()
{
  return dynamic_pptr_cast<PhysicsManager>(GetManagerBySlotIfPresent(kPhysicsManager));
}

// The manager slot must be filled, as the pointer is dereferenced untested. Code that may run
// without a manager uses GetPhysicsManagerPtr.
PhysicsManager& GetPhysicsManager()
{
  return *GetPhysicsManagerPtr();
}

// The message output and kit callbacks are installed before the first scene is made, so they are
// in place for its creation. No manager object is needed yet.
void PhysicsManager::InitializeClass()
{
  SetPhysicsOutputFunction(&KitMessage);
  InstallPhysicsKitCallbacks();
  CreatePhysicsScene();
  SizeClothScenes();
  SetPlayerLoopStep(kStepPhysicsSkinnedClothUpdate, &StepSkinnedCloth);
  SetPlayerLoopStep(kStepPhysicsZeroStep, &StepZero);
  SetPlayerLoopStep(kStepPhysicsResetInterpolations, &StepResetInterpolations);
  SetPlayerLoopStep(kStepPhysicsFixedUpdate, &StepFixedUpdate);
  SetPlayerLoopStep(kStepPhysicsUpdate, &StepUpdate);
  GetLevelLoadHooks().recreatePhysicsWorld = &RecreatePhysicsWorld;
  InstallCollisionScripting();
}

// Unhooks scripting and the loop steps before freeing anything, so no step can run on a deleted
// scene.
void PhysicsManager::CleanupClass()
{
  RemoveCollisionScripting();
  GetLevelLoadHooks().recreatePhysicsWorld = nullptr;
  SetPlayerLoopStep(kStepPhysicsZeroStep, nullptr);
  SetPlayerLoopStep(kStepPhysicsResetInterpolations, nullptr);
  SetPlayerLoopStep(kStepPhysicsFixedUpdate, nullptr);
  SetPlayerLoopStep(kStepPhysicsUpdate, nullptr);
  SetPlayerLoopStep(kStepPhysicsSkinnedClothUpdate, nullptr);
  ReleaseClothScenes();
  ObjectList materials;
  FindObjectsOfClass(ClassID::PhysicMaterial, &materials, false);
  // Material objects can outlive the scene; -1 stops them from using an old index in a later one.
  for (Object* o : materials)
    static_cast<PhysicMaterial*>(o)->SetKitMaterialIndex(-1);
  delete gWorld.dynamics;
  delete gWorld.inactive;
  // Nulls the scene pointers, which makes HasPhysicsKit false, and returns the parameters and the
  // cloth scene count to their defaults.
  gWorld = PhysicsWorld();
  RemovePhysicsKitCallbacks();
  SetPhysicsOutputFunction(nullptr);
}

// The layer matrix is 32 rows of 32 bits; all ones means that every layer collides with every
// other.
PhysicsManager::PhysicsManager(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind), m_Gravity(0, -9.81f, 0), m_SolverIterationCount(6), m_RaycastsHitTriggers(true),
    m_LayerCollisionMatrix(32, 0xFFFFFFFFu), m_WritingPoses(false), m_DefaultMaterialObject(nullptr)
{
  // The parameters belong to the process, not to this object, so a new manager sets these three
  // again and pushes them to the scenes.
  if (HasPhysicsKit())
  {
    gWorld.parameters.skinWidth = 0.01f;
    gWorld.parameters.continuousCollision = true;
    gWorld.parameters.ccdEpsilon = 0.01f;
    PushParameters();
  }
}

// Unlinks the remaining nodes, since they would otherwise keep pointing at list heads that die
// with the manager.
PhysicsManager::~PhysicsManager()
{
  for (IntrusiveList& bucket : m_DepthBuckets)
    while (!bucket.empty())
      bucket.front()->RemoveFromList();
  while (!m_InterpolationList.empty())
    m_InterpolationList.front()->RemoveFromList();
  while (!m_PendingMassUpdates.empty())
    m_PendingMassUpdates.front()->RemoveFromList();
}

// ApplyPendingMassDistribution has to take the body off the list; the loop ends only when the list
// is empty.
void PhysicsManager::ApplyPendingMassUpdates()
{
  while (!m_PendingMassUpdates.empty())
    m_PendingMassUpdates.front()->GetData<Rigidbody>()->ApplyPendingMassDistribution();
}

void PhysicsManager::Reset()
{
  Super::Reset();
  m_Gravity = Vector3f(0, -9.81f, 0);
  // Adds missing rows with all bits set; rows already present keep their bits.
  if (m_LayerCollisionMatrix.size() < 32)
    m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
  m_SolverIterationCount = 6;
  gWorld.parameters.skinWidth = 0.01f;
  PushParameters();
}

void PhysicsManager::Awake(AwakeReason)
{
  if (!HasPhysicsKit())
    return;
  gWorld.dynamics->SetGravity(ToPx(m_Gravity));
  ApplyLayerCollisionMatrix();
  // Only the manager that occupies the slot may set the scene's default material.
  if (GetManagerBySlotIfPresent(kPhysicsManager) == this)
    ApplyDefaultMaterial();
}

void PhysicsManager::SetDefaultMaterial(PhysicMaterial* material)
{
  m_DefaultMaterial = material;
  ApplyDefaultMaterial();
}

// Resolves the reference before the kit check, so the cached object is current even without a
// scene. With no default chosen, slot 0 goes back to the descriptor's own defaults.
void PhysicsManager::ApplyDefaultMaterial()
{
  m_DefaultMaterialObject = m_DefaultMaterial.Get();
  if (!HasPhysicsKit())
    return;
  if (m_DefaultMaterialObject != nullptr)
    m_DefaultMaterialObject->ApplyToDefaultMaterial();
  else
    gWorld.dynamics->SetMaterial(0, PhysicsMaterialDesc());
}

// Row i, bit j says whether layers i and j collide: 0xFFFFFFF7 in row 2 has bit 3 clear, so layers
// 2 and 3 pass through each other. Bit 2 of row 3 is not read. A matrix with fewer than 32 rows is
// filled up first, as the loop indexes them all.
void PhysicsManager::ApplyLayerCollisionMatrix()
{
  if (m_LayerCollisionMatrix.size() < 32)
    m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
  if (!HasPhysicsKit())
    return;
  // The upper triangle with the diagonal decides each pair.
  for (int i = 0; i < 32; ++i)
    for (int j = i; j < 32; ++j)
      gWorld.dynamics->SetGroupCollisionFlag(i, j, (m_LayerCollisionMatrix[size_t(i)] >> j & 1u) != 0);
}

// A layer outside the matrix gets a full mask, so it counts as colliding with everything.
UInt32 PhysicsManager::GetLayerCollisionMask(int layer) const
{
  if (layer < 0 || layer >= int(m_LayerCollisionMatrix.size()))
    return 0xFFFFFFFFu;
  return m_LayerCollisionMatrix[size_t(layer)];
}

// The field is kept even without a scene: Awake pushes it into a rebuilt world, and the cloth jobs
// get their gravity from it.
void PhysicsManager::SetGravity(const Vector3f& gravity)
{
  m_Gravity = gravity;
  if (HasPhysicsKit())
    gWorld.dynamics->SetGravity(ToPx(gravity));
}

// The kit keeps the bounce threshold negated and the sleep speeds squared, and the getters undo
// this. Setting a sleep velocity of 0.5 stores 0.25 and reads back as 0.5.
float PhysicsManager::GetBounceThreshold() const { return -gWorld.parameters.bounceThreshold; }
float PhysicsManager::GetSleepVelocity() const { return std::sqrt(gWorld.parameters.sleepLinearVelocitySquared); }
float PhysicsManager::GetSleepAngularVelocity() const { return std::sqrt(gWorld.parameters.sleepAngularVelocitySquared); }
float PhysicsManager::GetMaxAngularVelocity() const { return gWorld.parameters.maxAngularVelocity; }
float PhysicsManager::GetMinPenetrationForPenalty() const { return HasPhysicsKit() ? gWorld.parameters.skinWidth : 1.0f; }

void PhysicsManager::SetBounceThreshold(float value)
{
  if (!HasPhysicsKit())
    return;
  gWorld.parameters.bounceThreshold = -value;
  PushParameters();
}

void PhysicsManager::SetSleepVelocity(float value)
{
  if (!HasPhysicsKit())
    return;
  gWorld.parameters.sleepLinearVelocitySquared = value * value;
  PushParameters();
}

void PhysicsManager::SetSleepAngularVelocity(float value)
{
  if (!HasPhysicsKit())
    return;
  gWorld.parameters.sleepAngularVelocitySquared = value * value;
  PushParameters();
}

void PhysicsManager::SetMaxAngularVelocity(float value)
{
  if (!HasPhysicsKit())
    return;
  gWorld.parameters.maxAngularVelocity = value;
  PushParameters();
}

void PhysicsManager::SetMinPenetrationForPenalty(float value)
{
  if (!HasPhysicsKit())
    return;
  gWorld.parameters.skinWidth = value;
  PushParameters();
}

// Out-of-range counts are clamped, not refused: 0 becomes 1 and 250 becomes 100.
void PhysicsManager::SetSolverIterationCount(int count)
{
  if (!HasPhysicsKit())
    return;
  m_SolverIterationCount = std::clamp(count, 1, 100);
}

void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
  {
    ErrorString(FormatToString("layer numbers must be between 0 and %d", 32));
    return;
  }
  if (HasPhysicsKit())
    gWorld.dynamics->SetGroupCollisionFlag(layer1, layer2, !ignore);
  if (m_LayerCollisionMatrix.size() < 32)
    m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
  if (ignore)
  {
    // Both rows change so that the matrix stays symmetric and argument order does not matter:
    // ignoring (5, 2) clears bit 2 of row 5 and bit 5 of row 2. ApplyLayerCollisionMatrix later
    // reads only row 2 for this pair.
    m_LayerCollisionMatrix[size_t(layer1)] &= ~(1u << layer2);
    m_LayerCollisionMatrix[size_t(layer2)] &= ~(1u << layer1);
  }
  else
  {
    m_LayerCollisionMatrix[size_t(layer1)] |= 1u << layer2;
    m_LayerCollisionMatrix[size_t(layer2)] |= 1u << layer1;
  }
}

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
  {
    ErrorString(FormatToString("layer numbers must be between 0 and %d", 32));
    return false;
  }
  // Asks the scene, not the matrix, so without a scene nothing counts as ignored.
  return HasPhysicsKit() && !gWorld.dynamics->GetGroupCollisionFlag(layer1, layer2);
}

void PhysicsManager::IgnoreCollision(Collider& collider1, Collider& collider2, bool ignore)
{
  PhysicsShape* a = collider1.GetShape();
  PhysicsShape* b = collider2.GetShape();
  if (a == nullptr || b == nullptr)
  {
    ErrorString("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
    return;
  }
  // The pair is recorded between the two shapes, in the first one's scene, which is why both
  // colliders need a shape at this moment.
  a->GetActor().GetScene().SetShapePairIgnored(*a, *b, ignore);
}

// ---------------------------------------------------------------- the frame's steps

void PhysicsManager::AddToDepthBucket(int depth, IntrusiveListNode& node)
{
  // Depths from 63 up share the last bucket, where filing order alone decides, so a child may be
  // written before its parent.
  int bucket = std::min(depth, 63);
  if (depth >= 63)
    ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
  m_DepthBuckets[bucket].PushBack(node);
}

void PhysicsManager::FixedUpdate()
{
  if (!HasPhysicsKit())
    return;
  for (IntrusiveListNode* n = m_InterpolationList.First(); n != m_InterpolationList.End(); n = n->GetNext())
  {
    RigidbodyInterpolationInfo* info = n->GetData<RigidbodyInterpolationInfo>();
    // Lets Update smooth this body again from this step on.
    info->disabled = 0;
    if (info->body->GetInterpolation() == 1)
    {
      // The pose before the step is the one that Update blends from.
      info->position = info->body->GetPosition();
      info->rotation = info->body->GetRotation();
    }
  }
  ApplyPendingMassUpdates();
  TimeManager* time = GetTimeManagerPtr();
  float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
  gWorld.dynamics->Simulate(dt);
  // Marks the transform changes below as the manager's own pose writing; Update sets the flag in
  // the same way.
  m_WritingPoses = true;
  // Parents before children: bucket by bucket, each in filing order.
  for (IntrusiveList& bucket : m_DepthBuckets)
    for (IntrusiveListNode* n = bucket.First(); n != bucket.End(); n = n->GetNext())
    {
      Rigidbody* body = n->GetData<Rigidbody>();
      // A sleeping body has nothing new to write, and one that takes its pose from the transform
      // must not overwrite its source.
      if (body->IsSleeping() || body->IsPoseFromTransform())
        continue;
      GameObject* go = body->GetGameObjectPtr();
      if (Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr)
        t->SetPositionAndRotation(body->GetPosition(), body->GetRotation());
    }
  m_WritingPoses = false;
  // The reports leave the scene's queues before the first handler runs, since a handler may itself
  // change the scene.
  CollectReports();
  DeliverReports();
}

void PhysicsManager::Update()
{
  TimeManager* time = GetTimeManagerPtr();
  if (time == nullptr || m_InterpolationList.empty())
    return;
  m_WritingPoses = true;
  // The difference of the two clocks in double: the counters grow past float precision.
  float d = float(time->GetCurTime() - time->GetFixedTime());
  float fixedDelta = time->GetFixedDeltaTime();
  // The share of a fixed step that has passed since the last one: 0.005 s into a 0.02 s step gives
  // 0.25. The clamp stops a late frame from overshooting, and a fixed step of zero shows the
  // current pose.
  float t = fixedDelta > 0 ? std::clamp(d / fixedDelta, 0.0f, 1.0f) : 1.0f;
  for (IntrusiveListNode* n = m_InterpolationList.First(); n != m_InterpolationList.End(); n = n->GetNext())
  {
    RigidbodyInterpolationInfo* info = n->GetData<RigidbodyInterpolationInfo>();
    Rigidbody* body = info->body;
    if (info->disabled != 0 || body->IsSleeping())
      continue;
    GameObject* go = body->GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
      continue;
    Vector3f position = body->GetPosition();
    Quaternionf rotation = body->GetRotation();
    // Mode 1 moves from the pose before the last step to the one after it, so what is shown trails
    // the simulation by up to one step.
    if (body->GetInterpolation() == 1)
    {
      Quaternionf blended;
      SlerpQuaternion(blended, info->rotation, rotation, t);
      transform->SetPositionAndRotation(position * t + info->position * (1.0f - t), blended);
    }
    else if (body->GetInterpolation() == 2)
    {
      // Mode 2 runs ahead of the last step by d seconds, without the clamp: a velocity of (3, 0,
      // 0) and 0.01 s add 0.03 to x. The turn stands on the left so that it acts about world axes.
      Quaternionf turn = QuaternionFromAngularVelocity(body->GetAngularVelocity(), d);
      transform->SetPositionAndRotation(position + body->GetVelocity() * d, turn * rotation);
    }
  }
  m_WritingPoses = false;
}

// Undoes Update's smoothing by giving the transforms the simulated poses again, through the call
// that does not notify.
void PhysicsManager::ResetInterpolations()
{
  for (IntrusiveListNode* n = m_InterpolationList.First(); n != m_InterpolationList.End(); n = n->GetNext())
  {
    Rigidbody* body = n->GetData<RigidbodyInterpolationInfo>()->body;
    if (body->IsSleeping())
      continue;
    GameObject* go = body->GetGameObjectPtr();
    if (Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr)
      t->SetPositionAndRotationNoNotify(body->GetPosition(), body->GetRotation());
  }
}

void PhysicsManager::SimulateZeroStep()
{
  // The records wait in the layer for the next fixed step.
  if (!HasPhysicsKit())
    return;
  ApplyPendingMassUpdates();
  // A step of no length; unlike FixedUpdate it writes no poses and delivers no messages.
  gWorld.dynamics->Simulate(0);
}

// Returns the scene with the fewest particles and makes scenes one at a time. With loads of 500
// and 300 and a null third slot, the third is created, has load 0 and ends the search. Once no
// slot is empty or unloaded, 300 would win.
PhysicsScene* PhysicsManager::GetClothScene()
{
  if (!HasPhysicsKit())
    return nullptr;
  PhysicsScene* best = nullptr;
  int bestLoad = 0;
  for (PhysicsScene*& scene : ClothScenes())
  {
    if (scene == nullptr)
    {
      scene = new PhysicsScene;
      scene->GetParameters() = gWorld.parameters;
      // A starting value only; SimulateClothScene sets the gravity anew before each step.
      scene->SetGravity(PxVec3(0, -9.81f, 0));
    }
    const int load = scene->GetClothParticleCount();
    if (best == nullptr || load < bestLoad)
    {
      best = scene;
      bestLoad = load;
    }
    if (load == 0)
      break;
  }
  return best;
}

void PhysicsManager::UpdateSkinnedCloth()
{
  TimeManager* time = GetTimeManagerPtr();
  const float dt = time != nullptr ? time->GetDeltaTime() : 0;
  // A running average in which the newest frame weighs 1 percent: at 0.02, a spike of 0.12 moves
  // it only to 0.021. While it is still zero, dt is taken whole.
  m_SmoothedFrameTime = m_SmoothedFrameTime == 0 ? dt : 0.99f * m_SmoothedFrameTime + 0.01f * dt;
  if (gWorld.clothSceneCount == 0)
    return;
  // Skinning comes before the jobs and the upload after the group has completed, so the upload
  // reads finished results.
  const SkinnedClothRendererFunctions* renderers = GetSkinnedClothRendererFunctions();
  if (renderers != nullptr)
    renderers->skinClothPass();
  // The queued jobs point into this local array, so the group must be completed before the
  // function returns.
  ClothSceneJob jobs[PhysicsWorld::kMaxClothScenes];
  int count = 0;
  for (PhysicsScene*& scene : ClothScenes())
  {
    if (scene == nullptr)
      continue;
    if (scene->GetClothCount() == 0)
    {
      // Frees a scene whose last cloth has gone; GetClothScene can fill the slot again.
      delete scene;
      scene = nullptr;
      continue;
    }
    jobs[count++] = ClothSceneJob{scene, m_Gravity, time != nullptr ? time->GetFixedDeltaTime() : 0.02f, m_SmoothedFrameTime};
  }
  JobScheduler* scheduler = GetJobSchedulerInstance();
  // A group of -1 means that the scenes are stepped right here, one after another. A single job
  // that cannot be queued is run the same way.
  const int group = scheduler != nullptr && count > 0 ? scheduler->OpenJobGroup(1) : -1;
  for (int i = 0; i < count; ++i)
    if (group < 0 || !scheduler->EnqueueJob(group, &SimulateClothScene, &jobs[i]))
      SimulateClothScene(&jobs[i]);
  if (group >= 0)
    scheduler->CompleteJobGroup(group);
  if (renderers != nullptr)
    renderers->uploadClothResults();
}

void PhysicsManager::RecreateWorld()
{
  // Actors, joints and cloths point into the scene, so it is replaced only when none are left.
  if (!HasPhysicsKit() || gWorld.dynamics->GetActorCount() != 0 || gWorld.dynamics->GetJointCount() != 0 ||
      gWorld.dynamics->GetClothCount() != 0)
    return;
  ObjectList materials;
  FindObjectsOfClass(ClassID::PhysicMaterial, &materials, false);
  // The skinned-cloth scenes go with the level's world; new ones are made on demand.
  ReleaseClothScenes();
  delete gWorld.dynamics;
  gWorld.dynamics = nullptr;
  CreatePhysicsScene();
  for (Object* o : materials)
  {
    PhysicMaterial* material = static_cast<PhysicMaterial*>(o);
    PhysicsMaterialDesc desc;
    material->FillDesc(desc);
    // The old index died with the old scene. Setting the new one before Awake lets ApplyToKit
    // update this slot instead of making a second.
    material->SetKitMaterialIndex(gWorld.dynamics->CreateMaterial(desc));
    material->Awake(kAwakeNoReason);
  }
  // The new scene starts with default gravity, layer flags and default material; the manager's
  // Awake puts its settings back.
  if (PhysicsManager* manager = GetPhysicsManagerPtr())
    manager->Awake(kAwakeNoReason);
}

// ---------------------------------------------------------------- reports

void PhysicsManager::CollectReports()
{
  if (!HasPhysicsKit())
    return;
  for (const PhysicsTriggerEvent& e : gWorld.dynamics->GetTriggerEvents())
    m_TriggerEvents.push_back(TriggerEvent{e.status, static_cast<Collider*>(e.triggerShapeUserData), static_cast<Collider*>(e.otherShapeUserData)});
  // Cleared once copied, so that the next collection does not report these events again.
  gWorld.dynamics->GetTriggerEvents().clear();
  for (const PhysicsContactEvent& e : gWorld.dynamics->GetContactEvents())
  {
    CollisionEvent c;
    c.events = e.events;
    c.rigidbodyA = static_cast<Rigidbody*>(e.actorUserDataA);
    c.rigidbodyB = static_cast<Rigidbody*>(e.actorUserDataB);
    c.colliderA = static_cast<Collider*>(e.firstShapeUserDataA);
    c.colliderB = static_cast<Collider*>(e.firstShapeUserDataB);
    c.normalForce = FromPx(e.normalForce);
    c.frictionForce = FromPx(e.frictionForce);
    // The velocity of A as seen from B: (5, 0, 0) against (2, 0, 0) gives (3, 0, 0).
    c.relativeVelocity = FromPx(e.velocityA) - FromPx(e.velocityB);
    c.contacts.reserve(e.contacts.size());
    for (const PhysicsContactPoint& p : e.contacts)
      c.contacts.push_back(ContactPointRecord{static_cast<Collider*>(p.shapeUserDataA), static_cast<Collider*>(p.shapeUserDataB), FromPx(p.point), FromPx(p.normal)});
    m_CollisionEvents.push_back(std::move(c));
  }
  gWorld.dynamics->GetContactEvents().clear();
  // A broken joint of the layer goes at once; its component waits for the delivery.
  std::vector<PhysicsJointBreakEvent> breaks;
  // Taking the list out first keeps this loop independent of what releasing a joint does to the
  // scene's queue.
  breaks.swap(gWorld.dynamics->GetJointBreakEvents());
  for (const PhysicsJointBreakEvent& e : breaks)
    if (Joint* joint = static_cast<Joint*>(e.userData))
    {
      joint->ReleaseBrokenKitJoint();
      // Keeps the instance ID, not the pointer, because a handler that runs earlier in the
      // delivery may destroy the joint.
      m_JointBreakEvents.push_back(JointBreakEvent{e.breakForce, joint->GetInstanceID()});
    }
}

void PhysicsManager::DeliverReports()
{
  // Nothing in the queues may be destroyed while messages run.
  SetDisableImmediateDestroy(true);
  std::vector<TriggerEvent> triggers;
  // The local copy keeps the loop valid if a handler causes new events to be queued; those wait
  // for the next delivery. The other two queues are treated alike.
  triggers.swap(m_TriggerEvents);
  for (const TriggerEvent& e : triggers)
  {
    // A status that is neither enter nor leave is sent as stay.
    const MessageIdentifier& message = e.status == kTriggerOnEnter ? kTriggerEnter : e.status == kTriggerOnLeave ? kTriggerExit : kTriggerStay;
    Component* other = e.otherCollider;
    // The other side's message goes to its rigidbody if it has one, while the trigger's goes to
    // the trigger collider itself.
    if (Rigidbody* body = e.otherCollider->GetAttachedRigidbody())
      other = body;
    MessageArgument toTrigger = MessageArgument::FromPointer(ClassID::Collider, e.otherCollider);
    e.triggerCollider->SendEngineMessage(message, toTrigger);
    MessageArgument toOther = MessageArgument::FromPointer(ClassID::Collider, e.triggerCollider);
    other->SendEngineMessage(message, toOther);
  }
  std::vector<CollisionEvent> collisions;
  collisions.swap(m_CollisionEvents);
  // Fixes the order within one event: if the start and end bits are both set, the enter message
  // precedes the exit, and stay comes last.
  static const struct { int bit; const MessageIdentifier* message; } kOrder[] = {
    {kContactStartTouch, &kEnterContact}, {kContactEndTouch, &kExitContact}, {kContactTouch, &kStayContact}};
  for (CollisionEvent& e : collisions)
    for (const auto& step : kOrder)
    {
      if ((e.events & step.bit) == 0)
        continue;
      MessageArgument argument = MessageArgument::FromPointer(kMessageParameterCollision, &e);
      // The argument points at the event itself, so this field must be switched before each send
      // to tell the receiver which side it is.
      e.receiverIsSecond = 0;
      if (Component* a = e.rigidbodyA != nullptr ? static_cast<Component*>(e.rigidbodyA) : e.colliderA)
        a->SendEngineMessage(*step.message, argument);
      e.receiverIsSecond = 1;
      if (Component* b = e.rigidbodyB != nullptr ? static_cast<Component*>(e.rigidbodyB) : e.colliderB)
        b->SendEngineMessage(*step.message, argument);
    }
  std::vector<JointBreakEvent> breaks;
  breaks.swap(m_JointBreakEvents);
  for (const JointBreakEvent& e : breaks)
  {
    if (e.jointID == 0)
      continue;
    Joint* joint = dynamic_instanceID_cast<Joint>(e.jointID);
    if (joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->IsActive())
    {
      MessageArgument argument = MessageArgument::FromFloat(e.breakForce);
      joint->GetGameObjectPtr()->SendEngineMessage(kJointBreak, argument);
    }
    // The handler may have destroyed it already.
    joint = dynamic_instanceID_cast<Joint>(e.jointID);
    // An inactive joint gets no break message but is still destroyed here.
    if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
    {
      // Immediate destruction is allowed for this one call, then blocked again for the events that
      // follow.
      SetDisableImmediateDestroy(false);
      DestroyObjectImmediate(joint, true);
      SetDisableImmediateDestroy(true);
    }
  }
  SetDisableImmediateDestroy(false);
}

// ---------------------------------------------------------------- queries

namespace
{
// Only exact infinity is replaced, by the largest finite float for rays and by 1000000 for sweeps;
// a finite distance passes unchanged.
float RayDistance(float distance) { return distance == std::numeric_limits<float>::infinity() ? kLargestFloat : distance; }
float CastDistance(float distance) { return distance == std::numeric_limits<float>::infinity() ? kInfiniteCastDistance : distance; }
}

bool PhysicsManager::RaycastTest(const Ray& ray, float distance, int layerMask)
{
  return HasPhysicsKit() && gWorld.dynamics->RaycastAny(ToPx(ray.origin), ToPx(ray.direction), RayDistance(distance), UInt32(layerMask));
}

bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& hit, int layerMask)
{
  // Results land in a local first, so on a miss the caller's hit keeps its old contents.
  PhysicsRayHit h;
  if (!HasPhysicsKit() || !gWorld.dynamics->RaycastClosest(ToPx(ray.origin), ToPx(ray.direction), RayDistance(distance), UInt32(layerMask), h))
    return false;
  hit = RaycastHitFromLayerHit(h);
  return true;
}

// Returns a reference to a member that CapsuleCastAll also uses; the next call of either
// overwrites it, so copy what must last.
const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float distance, int layerMask)
{
  m_HitResults.clear();
  if (!HasPhysicsKit())
    return m_HitResults;
  std::vector<PhysicsRayHit> hits;
  gWorld.dynamics->RaycastAll(ToPx(ray.origin), ToPx(ray.direction), RayDistance(distance), UInt32(layerMask), hits);
  for (const PhysicsRayHit& h : hits)
    m_HitResults.push_back(RaycastHitFromLayerHit(h));
  return m_HitResults;
}

bool PhysicsManager::CapsuleCast(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, float distance, RaycastHit& hit, int layerMask)
{
  PhysicsRayHit h;
  if (!HasPhysicsKit() || !gWorld.dynamics->SweepCapsuleClosest(ToPx(p1), ToPx(p2), radius, ToPx(direction), CastDistance(distance), UInt32(layerMask), h))
    return false;
  hit = RaycastHitFromLayerHit(h);
  return true;
}

const std::vector<RaycastHit>& PhysicsManager::CapsuleCastAll(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, float distance, int layerMask)
{
  m_HitResults.clear();
  if (!HasPhysicsKit())
    return m_HitResults;
  std::vector<PhysicsRayHit> hits;
  gWorld.dynamics->SweepCapsuleAll(ToPx(p1), ToPx(p2), radius, ToPx(direction), CastDistance(distance), UInt32(layerMask), kMaxCastHits, hits);
  for (const PhysicsRayHit& h : hits)
    m_HitResults.push_back(RaycastHitFromLayerHit(h));
  return m_HitResults;
}

bool PhysicsManager::CheckSphere(const Vector3f& position, float radius, int layerMask)
{
  // A sphere is passed as a capsule whose two ends coincide.
  return HasPhysicsKit() && gWorld.dynamics->CheckCapsule(ToPx(position), ToPx(position), radius, UInt32(layerMask));
}

bool PhysicsManager::CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, int layerMask)
{
  return HasPhysicsKit() && gWorld.dynamics->CheckCapsule(ToPx(start), ToPx(end), radius, UInt32(layerMask));
}

const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& position, float radius, int layerMask)
{
  // The returned list is reused as well, so it is valid only until the next OverlapSphere.
  m_OverlapResults.clear();
  if (!HasPhysicsKit())
    return m_OverlapResults;
  std::vector<PhysicsShape*> shapes;
  gWorld.dynamics->OverlapCapsule(ToPx(position), ToPx(position), radius, UInt32(layerMask), shapes);
  // Only shapes whose own geometry meets the sphere.
  for (PhysicsShape* s : shapes)
    if (s->OverlapsSphere(ToPx(position), radius))
      m_OverlapResults.push_back(static_cast<Collider*>(s->GetUserData()));
  return m_OverlapResults;
}

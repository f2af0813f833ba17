#pragma once
// The rigid-body half of the physics layer: scenes of actors (static, dynamic or
// kinematic) carrying shapes (box, sphere, capsule) with a per-shape trigger flag,
// group (layer) and material, the 32x32 group table and pair ignores, material
// combining, enter/stay/exit reports from a walk over the contacts after each step,
// and ray, sweep and overlap queries. Plain floats only: this layer sees no engine types.
//
// Actor poses are in the actor frame; the kit body lives in the centre-of-mass frame
// and the layer keeps the offset. Every list handed up (events, hits) is ordered by the
// creation serials of the objects, never by address.

#include <cstddef>
#include <cstdint>
#include <vector>

struct PxVec3
{
  float x = 0, y = 0, z = 0;
  PxVec3() = default;
  PxVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct PxQuat
{
  float x = 0, y = 0, z = 0, w = 1;
  PxQuat() = default;
  PxQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct PxPose
{
  PxVec3 p;
  PxQuat q;
};

enum PhysicsShapeKind
{
  kPhysicsBoxShape,
  kPhysicsSphereShape,
  kPhysicsCapsuleShape,  // along the local Y axis
  // Cooked meshes (Platform/Bullet/CollisionCooking.h), shared: the shape never owns them.
  kPhysicsConvexMeshShape,
  kPhysicsTriangleMeshShape,  // collides with convex partners only
  // A wheel (Platform/Bullet/PhysicsWheel.h): no collision child, stepped by the scene.
  kPhysicsWheelShape,
  kPhysicsHeightFieldShape   // a PhysicsHeightField's grid, rows along local X, heights along +Y
};

// Body flag bits (the values the engine stores).
enum PhysicsBodyFlags : uint32_t
{
  kBodyDisableGravity = 0x1,
  kBodyFrozenPosX = 0x2, kBodyFrozenPosY = 0x4, kBodyFrozenPosZ = 0x8,
  kBodyFrozenRotX = 0x10, kBodyFrozenRotY = 0x20, kBodyFrozenRotZ = 0x40,
  kBodyFrozenMask = 0x7e,
  kBodyKinematic = 0x80
};

enum PhysicsForceMode
{
  kForceModeForce = 0,
  kForceModeImpulse = 1,
  kForceModeVelocityChange = 2,
  kForceModeAcceleration = 5
};

enum PhysicsCombineMode
{
  kCombineAverage = 0,
  kCombineMin = 1,
  kCombineMultiply = 2,
  kCombineMax = 3
};

enum PhysicsTriggerStatus
{
  kTriggerOnEnter = 1,
  kTriggerOnLeave = 2,
  kTriggerOnStay = 4
};

enum PhysicsContactEventBits
{
  kContactStartTouch = 2,
  kContactEndTouch = 4,
  kContactTouch = 8
};

struct PhysicsMaterialDesc
{
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float restitution = 0;
  float dynamicFrictionV = 0;
  float staticFrictionV = 0;
  PxVec3 dirOfAnisotropy = PxVec3(1, 0, 0);
  uint32_t flags = 0;        // 1: anisotropic, 16: friction disabled
  int frictionCombineMode = kCombineAverage;
  int restitutionCombineMode = kCombineAverage;
};

class PhysicsConvexMesh;
class PhysicsTriangleMesh;
class PhysicsCCDSkeleton;

struct PhysicsShapeDesc
{
  PhysicsShapeKind kind = kPhysicsBoxShape;
  PxVec3 halfExtents = PxVec3(0.5f, 0.5f, 0.5f);   // box
  float radius = 0.5f;                             // sphere, capsule
  float height = 1;                                // capsule: the cylinder between the caps
  PxPose localPose;                                // in the actor frame
  bool trigger = false;
  bool raycastDisabled = false;
  int group = 0;                                   // 0..31
  int material = 0;
  void* userData = nullptr;
  PhysicsConvexMesh* convexMesh = nullptr;       // kPhysicsConvexMeshShape
  PhysicsTriangleMesh* triangleMesh = nullptr;   // kPhysicsTriangleMeshShape
  uint32_t meshFlags = 0;                          // 1: smooth sphere contacts (kept, not used)
  // Height fields: the grid (not owned; it must outlive the shape), the world size of a
  // height unit, a row step and a column step, the triangle material that is a hole.
  const class PhysicsHeightField* heightField = nullptr;
  float heightScale = 1, rowScale = 1, columnScale = 1;
  int materialIndexHighBits = 0;
  int holeMaterial = -1;
  // Continuous collision detection for a body's shape (Platform/Bullet/PhysicsCCDSkeleton.h):
  // the skeleton, not owned (the caller releases it after the shape), and whether the
  // body's sweeps meet other bodies too rather than static actors only.
  PhysicsCCDSkeleton* ccdSkeleton = nullptr;
  bool dynamicDynamicCCD = false;
};

struct PhysicsBodyDesc
{
  float mass = 1;
  float linearDamping = 0;
  float angularDamping = 0.05f;
  uint32_t flags = 0;
  float wakeUpCounter = 0.4f;
  int solverIterationCount = 6;
};

class PhysicsScene;
class PhysicsActor;
class PhysicsShape;
class PhysicsWheel;
class PhysicsJoint;
struct PhysicsJointDesc;
class PhysicsCloth;
struct PhysicsClothDesc;
struct PhysicsClothSet;
struct PhysicsJointBreakEvent;
struct PhysicsJointSet;

// Kit messages (refused values and the like) go to this sink; null drops them.
// Returns the sink it replaces, so a temporary one can be put back.
typedef void (*PhysicsOutputFunction)(const char* message);
PhysicsOutputFunction SetPhysicsOutputFunction(PhysicsOutputFunction function);
// A message to that sink, for the layer's other parts (joints, cooking).
void ReportPhysicsMessage(const char* message);
// The kit's own globals that scenes rely on (pair filter of compound children, contact
// materials and internal edges, the deactivation time). The physics manager installs
// them at class start-up and removes them at cleanup; code that makes scenes without the
// engine (the layer's tests, benchmarks) installs them itself. Install returns false
// when they were installed already, so the caller removes only what it installed.
bool InstallPhysicsKitCallbacks();
void RemovePhysicsKitCallbacks();

struct PhysicsSceneParameters
{
  float bounceThreshold = -2;            // stored negated, as the kit parameter
  float sleepLinearVelocitySquared = 0.15f * 0.15f;
  float sleepAngularVelocitySquared = 0.14f * 0.14f;
  float maxAngularVelocity = 7;
  float skinWidth = 0.01f;
  // Continuous collision detection on the whole (bodies still need skeletons), and how far
  // a sweep may reach into what it meets before it counts as a hit.
  bool continuousCollision = false;
  float ccdEpsilon = 0.01f;
};

struct PhysicsTriggerEvent
{
  int status = 0;
  void* triggerShapeUserData = nullptr;
  void* otherShapeUserData = nullptr;
};

struct PhysicsContactPoint
{
  void* shapeUserDataA = nullptr;
  void* shapeUserDataB = nullptr;
  PxVec3 point;
  PxVec3 normal;   // from B towards A
};

struct PhysicsContactEvent
{
  int events = 0;
  void* actorUserDataA = nullptr;
  void* actorUserDataB = nullptr;
  void* firstShapeUserDataA = nullptr;
  void* firstShapeUserDataB = nullptr;
  PxVec3 normalForce;
  PxVec3 frictionForce;
  PxVec3 velocityA, velocityB;   // before the step (the approach); zero for static actors
  std::vector<PhysicsContactPoint> contacts;
};

struct PhysicsRayHit
{
  void* shapeUserData = nullptr;
  PxVec3 point;
  PxVec3 normal;
  float distance = 0;
  uint32_t faceID = 0;
  // Rays on meshes and height fields: where in the hit triangle, as the weights of its
  // second and third corners; (0, 0) elsewhere.
  float u = 0, v = 0;
};

class PhysicsShape
{
public:
  PhysicsActor& GetActor() const { return *m_Actor; }
  const PhysicsShapeDesc& GetDesc() const { return m_Desc; }
  void* GetUserData() const { return m_Desc.userData; }
  uint64_t GetSerial() const { return m_Serial; }
  void SetLocalPose(const PxPose& pose);
  // Half extents are floored at 1e-5; the margin stays within 0.9 x the smallest.
  void SetBoxHalfExtents(const PxVec3& halfExtents);
  void SetRadius(float radius);
  void SetHeight(float height);
  void SetTrigger(bool trigger);
  void SetRaycastDisabled(bool disabled);
  void SetGroup(int group);
  void SetMaterial(int material);
  int GetMaterial() const { return m_Desc.material; }
  // World bounds {min, max}.
  void GetWorldBounds(PxVec3& outMin, PxVec3& outMax) const;
  PxPose GetGlobalPose() const;
  // Whether the point (world) lies within the shape, and the closest point on it.
  bool OverlapsSphere(const PxVec3& centre, float radius) const;
  // A wheel shape's wheel; null for the others.
  PhysicsWheel* GetWheel() const { return m_Wheel; }

private:
  friend class PhysicsScene;
  friend class PhysicsActor;
  friend struct PhysicsSceneImpl;
  PhysicsShape() = default;
  ~PhysicsShape();
  PhysicsActor* m_Actor = nullptr;
  PhysicsShapeDesc m_Desc;
  uint64_t m_Serial = 0;
  void* m_KitShape = nullptr;     // child shape (solid) or the trigger object's shape
  void* m_TriggerObject = nullptr;
  PhysicsWheel* m_Wheel = nullptr;
  void RebuildKitShape();
  void RebuildDimensions();
};

class PhysicsActor
{
public:
  bool IsDynamic() const { return m_Dynamic; }
  void* GetUserData() const { return m_UserData; }
  void SetUserData(void* userData) { m_UserData = userData; }
  uint64_t GetSerial() const { return m_Serial; }
  PhysicsScene& GetScene() const { return *m_Scene; }
  int GetShapeCount() const { return int(m_Shapes.size()); }
  PhysicsShape* GetShape(int i) const { return m_Shapes[size_t(i)]; }

  PxPose GetGlobalPose() const;
  void SetGlobalPose(const PxPose& pose);   // a teleport
  void SetGlobalPosition(const PxVec3& p);
  void SetGlobalOrientation(const PxQuat& q);
  // Kinematic bodies: the pose reached by the next step.
  void MoveGlobalPosition(const PxVec3& p);
  void MoveGlobalOrientation(const PxQuat& q);

  // Bodies only; static actors answer zero and ignore the calls.
  PxVec3 GetLinearVelocity() const;
  PxVec3 GetAngularVelocity() const;
  void SetLinearVelocity(const PxVec3& v);
  void SetAngularVelocity(const PxVec3& v);
  float GetMass() const { return m_Mass; }
  void SetMass(float mass);   // keeps centre and inertia
  // Mass, centre and inertia from the solid shapes: total mass when > 0, else density.
  void UpdateMassFromShapes(float density, float totalMass);
  PxVec3 GetCenterOfMassLocal() const;
  PxVec3 GetCenterOfMassGlobal() const;
  void SetCenterOfMassLocal(const PxVec3& p);
  PxVec3 GetInertiaTensor() const;
  void SetInertiaTensor(const PxVec3& inertia);
  PxQuat GetInertiaTensorRotation() const;
  // The smallest radius of the spheres the continuous sweeps move (0 when no solid shape
  // has a skeleton): a step that moves the body further sweeps.
  float GetContinuousSweepRadius() const { return m_CCDRadius; }
  void SetInertiaTensorRotation(const PxQuat& q);
  float GetLinearDamping() const { return m_LinearDamping; }
  float GetAngularDamping() const { return m_AngularDamping; }
  void SetLinearDamping(float d);
  void SetAngularDamping(float d);
  uint32_t GetBodyFlags() const { return m_BodyFlags; }
  void RaiseBodyFlag(uint32_t flag);
  void ClearBodyFlag(uint32_t flag);
  bool IsKinematic() const { return (m_BodyFlags & kBodyKinematic) != 0; }
  // Actor flag 1: the actor takes part in no collision.
  void SetDisableCollision(bool disable);
  bool GetDisableCollision() const { return m_CollisionDisabled; }
  // Actor flag 0x20: cone friction off. The kit's solver has one friction model, the
  // same either way; the flag lives with the actor for whoever reads it back.
  void SetConeFrictionDisabled(bool disabled) { m_ConeFrictionDisabled = disabled; }
  bool GetConeFrictionDisabled() const { return m_ConeFrictionDisabled; }
  void AddForce(const PxVec3& f, int mode, bool wake = true);
  void AddLocalForce(const PxVec3& f, int mode, bool wake = true);
  void AddTorque(const PxVec3& t, int mode, bool wake = true);
  void AddLocalTorque(const PxVec3& t, int mode, bool wake = true);
  void AddForceAtPos(const PxVec3& f, const PxVec3& pos, int mode, bool wake = true);
  PxVec3 GetPointVelocity(const PxVec3& worldPoint) const;
  PxVec3 GetLocalPointVelocity(const PxVec3& localPoint) const;
  bool IsSleeping() const;
  void PutToSleep();
  void WakeUp(float wakeCounter = 0.4f);
  int GetSolverIterationCount() const { return m_SolverIterations; }
  void SetSolverIterationCount(int count);
  // Negative: the scene's value.
  float GetSleepLinearVelocity() const;
  float GetSleepAngularVelocity() const;
  void SetSleepLinearVelocity(float v);
  void SetSleepAngularVelocity(float v);
  float GetMaxAngularVelocity() const;
  void SetMaxAngularVelocity(float v);
  // Contact report group 0..2 (nothing, start and end, also persisting). Pairs of actors
  // that both report nothing are not followed at all: one that starts reporting while
  // touching gets its start then.
  void SetContactReportGroup(int group);
  int GetContactReportGroup() const { return m_ContactGroup; }

private:
  friend class PhysicsScene;
  friend class PhysicsShape;
  friend struct PhysicsSceneImpl;
  friend class PhysicsJoint;
  friend struct PhysicsJointSet;
  friend class PhysicsCloth;
  PhysicsActor() = default;
  ~PhysicsActor();
  PhysicsScene* m_Scene = nullptr;
  void* m_UserData = nullptr;
  uint64_t m_Serial = 0;
  bool m_Dynamic = false;
  bool m_CollisionDisabled = false;
  bool m_ConeFrictionDisabled = false;
  bool m_ExplicitMassFrame = false;
  bool m_HasKinematicTarget = false;
  int m_ContactGroup = 0;
  int m_SolverIterations = 6;
  float m_Mass = 0;
  float m_LinearDamping = 0, m_AngularDamping = 0.05f;
  float m_SleepLinear = -1, m_SleepAngular = -1, m_MaxAngular = -1;
  uint32_t m_BodyFlags = 0;
  PxVec3 m_Inertia = PxVec3(1, 1, 1);
  PxPose m_MassFrame;             // centre-of-mass frame in the actor frame
  PxPose m_KinematicTarget;
  PxVec3 m_VelocityBeforeStep;
  // Continuous collision: the smallest swept sphere's radius (0: off) and whether the
  // sweeps meet bodies as well as static actors.
  float m_CCDRadius = 0;
  bool m_CCDAgainstBodies = false;
  std::vector<PhysicsShape*> m_Shapes;
  void* m_Object = nullptr;       // btRigidBody or btCollisionObject
  void* m_Compound = nullptr;     // btCompoundShape of the solid shapes
  bool m_InWorld = false;
  bool m_HasTriggers = false;     // any shape is a trigger object that follows the actor
  bool m_HasWheels = false;       // any shape is a wheel the step drives
  void RebuildCompound();
  void ApplyMassProperties();
  void ApplyFactors();
  void SyncTriggers();
  void Reinsert();
  void ApplyContinuousCollision();
};

class PhysicsScene
{
public:
  PhysicsScene();
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  PhysicsSceneParameters& GetParameters() { return m_Parameters; }
  void SetGravity(const PxVec3& g);
  PxVec3 GetGravity() const { return m_Gravity; }

  // Null body: a static actor.
  PhysicsActor* CreateActor(const PxPose& pose, const PhysicsBodyDesc* body, void* userData);
  // Releases the actor and its shapes; its pairs go without exit events.
  void ReleaseActor(PhysicsActor* actor);
  int GetActorCount() const { return int(m_Actors.size()); }
  // Moves an actor (with its shapes, velocities and state) in from another scene.
  PhysicsActor* AdoptActor(PhysicsActor* actor);

  // Null for an invalid description (non-finite values, group outside 0..31).
  PhysicsShape* CreateShape(PhysicsActor& actor, const PhysicsShapeDesc& desc);
  void ReleaseShape(PhysicsShape* shape);

  // Material 0 is the default material and exists from the start.
  int CreateMaterial(const PhysicsMaterialDesc& desc);
  void ReleaseMaterial(int index);
  void SetMaterial(int index, const PhysicsMaterialDesc& desc);
  // Material 0 for an index that is missing.
  const PhysicsMaterialDesc& GetMaterial(int index) const;
  bool HasMaterial(int index) const;
  int GetMaterialCount() const { return int(m_Materials.size()); }
  // The combined values of two materials ("the higher mode wins").
  static void CombineMaterials(const PhysicsMaterialDesc& a, const PhysicsMaterialDesc& b, float& friction, float& restitution);

  void SetGroupCollisionFlag(int a, int b, bool collide);
  bool GetGroupCollisionFlag(int a, int b) const;
  void SetShapePairIgnored(const PhysicsShape& a, const PhysicsShape& b, bool ignored);
  bool IsShapePairIgnored(const PhysicsShape& a, const PhysicsShape& b) const;
  // Whether two shapes may collide: groups, pair ignores, actor flags, triggers.
  bool ShapesMayCollide(const PhysicsShape& a, const PhysicsShape& b) const;

  // One step of exactly dt; dt == 0 runs collision detection and reports only.
  void Simulate(float dt);
  std::vector<PhysicsTriggerEvent>& GetTriggerEvents() { return m_TriggerEvents; }
  std::vector<PhysicsContactEvent>& GetContactEvents() { return m_ContactEvents; }

  // Queries. The mask is over groups (bit n: group n). Distances are clipped to the
  // scene's bounds, so a ray of any finite length is safe.
  bool RaycastAny(const PxVec3& origin, const PxVec3& unitDir, float distance, uint32_t mask);
  bool RaycastClosest(const PxVec3& origin, const PxVec3& unitDir, float distance, uint32_t mask, PhysicsRayHit& hit);
  // The same, past the shapes of one actor (a wheel's own body).
  bool RaycastClosestIgnoring(const PxVec3& origin, const PxVec3& unitDir, float distance, uint32_t mask, const PhysicsActor* ignore, PhysicsRayHit& hit);
  void RaycastAll(const PxVec3& origin, const PxVec3& unitDir, float distance, uint32_t mask, std::vector<PhysicsRayHit>& hits);
  // Capsule p1-p2 (a sphere when they are equal) moved along unitDir for distance. A
  // start inside a shape hits it at distance 0.
  bool SweepCapsuleClosest(const PxVec3& p1, const PxVec3& p2, float radius, const PxVec3& unitDir, float distance, uint32_t mask, PhysicsRayHit& hit);
  void SweepCapsuleAll(const PxVec3& p1, const PxVec3& p2, float radius, const PxVec3& unitDir, float distance, uint32_t mask, size_t maxHits, std::vector<PhysicsRayHit>& hits);
  // Sweeps of an actor's solid shapes (the actor itself ignored).
  bool SweepActorClosest(PhysicsActor& actor, const PxVec3& unitDir, float distance, uint32_t mask, PhysicsRayHit& hit);
  void SweepActorAll(PhysicsActor& actor, const PxVec3& unitDir, float distance, uint32_t mask, size_t maxHits, std::vector<PhysicsRayHit>& hits);
  bool CheckCapsule(const PxVec3& p1, const PxVec3& p2, float radius, uint32_t mask);
  void OverlapCapsule(const PxVec3& p1, const PxVec3& p2, float radius, uint32_t mask, std::vector<PhysicsShape*>& shapes);

  // The character controller's queries (its collide-and-slide is ours, not the kit's).
  // A capsule swept from where it stands: an overlap at the start is no hit (the
  // controller recovers from overlaps itself), triggers and the ignored actor are skipped.
  bool SweepCapsuleForController(const PxVec3& p1, const PxVec3& p2, float radius, const PxVec3& unitDir, float distance, uint32_t mask, const PhysicsActor* ignore, PhysicsRayHit& hit);
  // The deepest overlap of a capsule with solid shapes: the way out and its depth.
  bool CapsulePenetration(const PxVec3& p1, const PxVec3& p2, float radius, uint32_t mask, const PhysicsActor* ignore, PxVec3& outDirection, float& outDepth);
  // Sweeps made by SweepCapsuleForController since the scene was made.
  uint64_t GetControllerSweepCount() const { return m_ControllerSweeps; }

  // Kit internals for benchmarks that put the kit's own step beside the layer's.
  void* GetKitWorld() const;

  // Joints between two actors or an actor and the world (Platform/Bullet/PhysicsJoint.h).
  // Null when refused (both slots empty or the same actor, a value not finite).
  PhysicsJoint* CreateJoint(const PhysicsJointDesc& desc);
  void ReleaseJoint(PhysicsJoint* joint);
  int GetJointCount() const;
  // Joints that broke in the last step (each once; the joint stays, broken, until released).
  std::vector<PhysicsJointBreakEvent>& GetJointBreakEvents();

  // Cloths (Platform/Bullet/PhysicsCloth.h), stepped after the bodies. Null when refused.
  PhysicsCloth* CreateCloth(const PhysicsClothDesc& desc);
  void ReleaseCloth(PhysicsCloth* cloth);
  int GetClothCount() const;
  PhysicsCloth* GetCloth(int index) const;
  // The particles of all its cloths (how loaded a cloth scene is).
  int GetClothParticleCount() const;
  // Steps the cloths alone, never the bodies: for scenes that hold only skinned cloth,
  // safe on a worker thread while nothing else touches this scene.
  void SimulateCloths(float dt);

private:
  friend class PhysicsActor;
  friend class PhysicsShape;
  friend struct PhysicsSceneImpl;
  friend class PhysicsJoint;
  friend class PhysicsCloth;
  struct Impl;
  Impl* m_Impl;
  PhysicsSceneParameters m_Parameters;
  PxVec3 m_Gravity = PxVec3(0, -9.81f, 0);
  uint32_t m_GroupTable[32];
  std::vector<PhysicsActor*> m_Actors;
  std::vector<PhysicsMaterialDesc> m_Materials;
  std::vector<bool> m_MaterialUsed;
  std::vector<PhysicsTriggerEvent> m_TriggerEvents;
  std::vector<PhysicsContactEvent> m_ContactEvents;
  uint64_t m_NextSerial = 1;
  PhysicsJointSet* m_JointSet = nullptr;
  PhysicsClothSet* m_ClothSet = nullptr;
  uint64_t m_ControllerSweeps = 0;
  void ForgetShapePairs(const PhysicsShape& shape);
  void ForgetActorPairs(const PhysicsActor& actor);
  void WalkReports(float dt);
};

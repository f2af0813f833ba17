#pragma once
// Joints of the physics layer: revolute (limit with bounce, motor with free spin,
// spring), the six-axis joint (per-axis motions, soft limits, drives, slerp drive,
// projection of our own: past the distance, or the angle, a body is put back; the two
// limited swings bound an elliptic cone of our own, not the kit's box of angles) and
// the distance joint (a one-row minimum and maximum distance constraint of our own).
// Each joint holds two actor slots (an empty slot is the world) with a local frame per
// slot (anchor, axis, normal in the actor frame); the layer keeps the description, so
// a joint answers it back whole. Break force and break torque are checked after each
// step against what the kit applied: a joint over either breaks once (state 2, one
// report) and stops acting. Plain floats only: this layer sees no engine types.

#include <cstdint>
#include "Platform/Bullet/PhysicsScene.h"

enum PhysicsJointKind
{
  kJointRevolute,
  kJointSixAxis,
  kJointDistance
};

enum PhysicsJointState
{
  kJointInactive = 0,     // lost an actor: does nothing, reports nothing
  kJointSimulating = 1,
  kJointBroken = 2
};

enum PhysicsMotion
{
  kMotionLocked = 0,
  kMotionLimited = 1,
  kMotionFree = 2
};

// Flags of the revolute joint and of the distance joint.
enum PhysicsRevoluteFlags : uint32_t { kRevoluteLimit = 1, kRevoluteMotor = 2, kRevoluteSpring = 4 };
enum PhysicsDistanceFlags : uint32_t { kDistanceMax = 1, kDistanceMin = 2, kDistanceSpring = 4 };
enum PhysicsSixAxisFlags : uint32_t { kSixAxisSlerpDrive = 1 };
// Drive type bits.
enum PhysicsDriveType : uint32_t { kDrivePosition = 1, kDriveVelocity = 2 };

struct PhysicsJointLimit
{
  float value = 0;          // radians (angles) or a distance
  float restitution = 0;
  float hardness = 1;       // revolute limits; (0, 1], 0 taken as 1 (a hard stop)
};

struct PhysicsSoftLimit
{
  float value = 0;          // radians (angles) or a distance
  float restitution = 0;
  float spring = 0;         // 0: a hard limit
  float damping = 0;
};

struct PhysicsJointSpring
{
  float spring = 0;
  float damper = 0;
  float targetValue = 0;    // radians for the revolute joint
};

struct PhysicsJointMotor
{
  float velocityTarget = 0; // radians per second
  float maxForce = 0;
  int freeSpin = 0;         // 1: the motor only drives, never brakes
};

struct PhysicsJointDrive
{
  uint32_t driveType = 0;
  float spring = 0;
  float damping = 0;
  float forceLimit = 3.40282347e38f;
};

struct PhysicsJointDesc
{
  PhysicsJointKind kind = kJointSixAxis;
  PhysicsActor* actors[2] = {nullptr, nullptr};
  PxVec3 localNormal[2] = {PxVec3(0, 1, 0), PxVec3(0, 1, 0)};
  PxVec3 localAxis[2] = {PxVec3(1, 0, 0), PxVec3(1, 0, 0)};
  PxVec3 localAnchor[2];
  float maxForce = 3.40282347e38f;
  float maxTorque = 3.40282347e38f;
  void* userData = nullptr;

  struct Revolute
  {
    PhysicsJointLimit low, high;
    PhysicsJointMotor motor;
    PhysicsJointSpring spring;
    uint32_t flags = 0;
  } revolute;

  struct Distance
  {
    float minDistance = 0;
    float maxDistance = 0;
    PhysicsJointSpring spring;
    uint32_t flags = 0;
  } distance;

  struct SixAxis
  {
    int xMotion = kMotionFree, yMotion = kMotionFree, zMotion = kMotionFree;
    int twistMotion = kMotionFree, swing1Motion = kMotionFree, swing2Motion = kMotionFree;
    PhysicsSoftLimit linearLimit, swing1Limit, swing2Limit, twistLow, twistHigh;
    PhysicsJointDrive xDrive, yDrive, zDrive, swingDrive, twistDrive, slerpDrive;
    PxVec3 drivePosition;
    PxQuat driveOrientation;
    PxVec3 driveLinearVelocity;
    PxVec3 driveAngularVelocity;
    int projectionMode = 0;
    float projectionDistance = 1;
    float projectionAngle = 0.0872f;
    uint32_t flags = 0;
  } sixAxis;
};

struct PhysicsJointBreakEvent
{
  float breakForce = 0;     // the force (or torque) that broke it
  void* userData = nullptr;
};

class PhysicsJoint
{
public:
  PhysicsScene& GetScene() const { return *m_Scene; }
  const PhysicsJointDesc& GetDesc() const { return m_Desc; }
  int GetState() const { return m_State; }
  void* GetUserData() const { return m_Desc.userData; }
  // The whole description again (actors and frames included); false, and nothing
  // changed, when refused. A broken or inactive joint takes it and stays as it is.
  bool LoadFromDesc(const PhysicsJointDesc& desc);
  void SetBreakable(float maxForce, float maxTorque);
  // Revolute.
  void SetRevoluteLimits(const PhysicsJointLimit& low, const PhysicsJointLimit& high);
  void SetRevoluteMotor(const PhysicsJointMotor& motor);
  void SetRevoluteSpring(const PhysicsJointSpring& spring);
  void SetRevoluteFlags(uint32_t flags);
  // The angle (radians) of slot 0's frame about the axis relative to slot 1's, and its speed.
  float GetRevoluteAngle() const;
  float GetRevoluteVelocity() const;
  // Six-axis drive targets.
  void SetDrivePosition(const PxVec3& p);
  void SetDriveOrientation(const PxQuat& q);
  void SetDriveLinearVelocity(const PxVec3& v);
  void SetDriveAngularVelocity(const PxVec3& w);
  // The distance between the two anchors in the world.
  float GetAnchorDistance() const;

private:
  friend class PhysicsScene;
  friend struct PhysicsJointSet;
  PhysicsJoint() = default;
  ~PhysicsJoint();
  PhysicsScene* m_Scene = nullptr;
  PhysicsJointDesc m_Desc;
  int m_State = kJointSimulating;
  void* m_Constraint = nullptr;   // btTypedConstraint
  void* m_Feedback = nullptr;     // btJointFeedback
  // The spring force a distance joint added before this step: part of what it applies.
  float m_SpringForce = 0;
  PxPose m_AppliedMassFrames[2];
  bool m_InWorld = false;
  void Build();
  void Destroy();
  void ApplySettings();
  void ApplyFrames(bool force);
  void BeforeStep(float dt);
  bool CheckBreak(float dt, float& force);
  void Project();
  void KeepSwingInCone();
};

// Validates a description: both slots empty or the same actor, or a value that is not
// finite, refuse it (with the kit's message).
bool IsValidJointDesc(const PhysicsJointDesc& desc);

// A scene's joints (the scene owns it).
struct PhysicsJointSet
{
  PhysicsJointSet(PhysicsScene& scene, void* kitWorld) : scene(scene), world(kitWorld) {}
  ~PhysicsJointSet();
  PhysicsScene& scene;
  void* world;
  std::vector<PhysicsJoint*> joints;
  std::vector<PhysicsJointBreakEvent> breaks;
  void DetachActor(PhysicsActor& actor);
  void BeforeStep(float dt);
  void AfterStep(float dt);
};

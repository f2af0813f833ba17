#pragma once
// The project's physics world (manager slot 10): the world settings stored with the
// project, pushed into the physics layer's scenes (the simulated one and an inactive
// one that is never stepped), the fixed step with pose write-back by hierarchy depth,
// interpolation between steps, the zero step, report delivery to the GameObjects
// (triggers, then collisions, then joint breaks) and the scene queries.
// Main thread only.

#include <vector>
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/IntrusiveList.h"

class Collider;
class PhysicMaterial;
class PhysicsScene;
class Rigidbody;
struct PhysicsContactEvent;

struct RaycastHit
{
  Vector3f point;
  Vector3f normal;
  UInt32 faceID;
  float distance;
  Vector2f uv;
  Collider* collider;
};

struct PhysicsRayHit;
// A hit of the physics layer as the engine's record (uv zero: primitives have none).
RaycastHit RaycastHitFromLayerHit(const PhysicsRayHit& hit);

struct ContactPointRecord
{
  Collider* colliderA;
  Collider* colliderB;
  Vector3f point;
  Vector3f normal;
};

struct CollisionEvent
{
  int events = 0;
  UInt8 receiverIsSecond = 0;
  Rigidbody* rigidbodyA = nullptr;
  Rigidbody* rigidbodyB = nullptr;
  Collider* colliderA = nullptr;
  Collider* colliderB = nullptr;
  Vector3f normalForce = Vector3f(0, 0, 0);
  Vector3f frictionForce = Vector3f(0, 0, 0);
  Vector3f relativeVelocity = Vector3f(0, 0, 0);
  std::vector<ContactPointRecord> contacts;
};

struct TriggerEvent
{
  int status;
  Collider* triggerCollider;
  Collider* otherCollider;
};

struct JointBreakEvent
{
  float breakForce;
  int jointID;
};

// What a Rigidbody keeps while it is interpolated.
struct RigidbodyInterpolationInfo
{
  IntrusiveListNode node;
  Vector3f position = Vector3f(0, 0, 0);
  Quaternionf rotation = Quaternionf(0, 0, 0, 1);
  Rigidbody* body = nullptr;
  int disabled = 1;
};

class PhysicsManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(PhysicsManager, GlobalGameManager, 55)
  DECLARE_OBJECT_SERIALIZE()
public:
  PhysicsManager(MemoryLabel label, CreationKind kind);
  ~PhysicsManager() override;

  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  void Reset() override;

  // The frame's physics steps.
  void FixedUpdate();
  void Update();
  void ResetInterpolations();
  void SimulateZeroStep();
  void RecreateWorld();
  // Once a frame: skins the renderers that feed skinned cloth, steps every skinned-cloth
  // scene as a job of its own and writes the results back, then uploads them.
  void UpdateSkinnedCloth();
  // The least loaded skinned-cloth scene (by particles), made on demand; null without a kit.
  PhysicsScene* GetClothScene();
  float GetSmoothedFrameTime() const { return m_SmoothedFrameTime; }

  bool IsWritingPoses() const { return m_WritingPoses; }
  bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
  void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
  UInt32 GetLayerCollisionMask(int layer) const;
  void ApplyDefaultMaterial();
  void ApplyLayerCollisionMatrix();
  PhysicMaterial* GetDefaultMaterialObject() const { return m_DefaultMaterialObject; }
  void SetDefaultMaterial(PhysicMaterial* material);

  Vector3f GetGravity() const { return m_Gravity; }
  void SetGravity(const Vector3f& gravity);
  float GetBounceThreshold() const;
  void SetBounceThreshold(float value);
  float GetSleepVelocity() const;
  void SetSleepVelocity(float value);
  float GetSleepAngularVelocity() const;
  void SetSleepAngularVelocity(float value);
  float GetMaxAngularVelocity() const;
  void SetMaxAngularVelocity(float value);
  float GetMinPenetrationForPenalty() const;
  void SetMinPenetrationForPenalty(float value);
  int GetSolverIterationCount() const { return m_SolverIterationCount; }
  void SetSolverIterationCount(int count);
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  void IgnoreCollision(Collider& collider1, Collider& collider2, bool ignore);

  // Queries on the simulated scene. Distances of +infinity become the largest float
  // (rays) or 1e6 (casts).
  bool RaycastTest(const Ray& ray, float distance, int layerMask);
  bool Raycast(const Ray& ray, float distance, RaycastHit& hit, int layerMask);
  const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float distance, int layerMask);
  bool CapsuleCast(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, float distance, RaycastHit& hit, int layerMask);
  const std::vector<RaycastHit>& CapsuleCastAll(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, float distance, int layerMask);
  bool CheckSphere(const Vector3f& position, float radius, int layerMask);
  bool CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, int layerMask);
  const std::vector<Collider*>& OverlapSphere(const Vector3f& position, float radius, int layerMask);

  // Bodies by hierarchy depth for the write-back (bucket 63 takes every deeper one).
  void AddToDepthBucket(int depth, IntrusiveListNode& node);
  void AddInterpolation(RigidbodyInterpolationInfo& info) { m_InterpolationList.PushBack(info.node); }
  // Bodies whose mass distribution waits: one update each, however many shapes changed.
  void AddPendingMassUpdate(IntrusiveListNode& node) { if (!node.IsInList()) m_PendingMassUpdates.PushBack(node); }
  void ApplyPendingMassUpdates();

  std::vector<TriggerEvent>& GetTriggerEvents() { return m_TriggerEvents; }
  std::vector<CollisionEvent>& GetCollisionEvents() { return m_CollisionEvents; }
  // Takes the layer's records into the queues, then delivers them (the last step of
  // the fixed step).
  void CollectReports();
  void DeliverReports();

  Vector3f m_Gravity;
  PPtr<PhysicMaterial> m_DefaultMaterial;
  int m_SolverIterationCount;
  bool m_RaycastsHitTriggers;
  std::vector<UInt32> m_LayerCollisionMatrix;

private:
  bool m_WritingPoses;
  float m_SmoothedFrameTime = 0;
  PhysicMaterial* m_DefaultMaterialObject;
  std::vector<Collider*> m_OverlapResults;
  std::vector<RaycastHit> m_HitResults;
  std::vector<TriggerEvent> m_TriggerEvents;
  std::vector<CollisionEvent> m_CollisionEvents;
  std::vector<JointBreakEvent> m_JointBreakEvents;
  IntrusiveList m_InterpolationList;
  IntrusiveList m_PendingMassUpdates;
  IntrusiveList m_DepthBuckets[64];
};

PhysicsManager* GetPhysicsManagerPtr();
PhysicsManager& GetPhysicsManager();
// The layer's scenes; null before the class starts and after it stops.
PhysicsScene* GetDynamicsScene();
PhysicsScene* GetInactiveDynamicsScene();
// Whether the process has a physics kit at all.
bool HasPhysicsKit();

// A collider's kit parameters that are not finite log this and make nothing.
extern const char* const kInvalidParameterMessage;

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Gravity, "m_Gravity", TransferMetaFlags(0x800));
  transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", TransferMetaFlags(0x800));
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  else
  {
    float bounce = GetBounceThreshold();
    float sleep = GetSleepVelocity();
    float sleepAngular = GetSleepAngularVelocity();
    float maxAngular = GetMaxAngularVelocity();
    float penetration = GetMinPenetrationForPenalty();
    int solver = m_SolverIterationCount;
    transfer.Transfer(bounce, "m_BounceThreshold");
    transfer.Transfer(sleep, "m_SleepVelocity");
    transfer.Transfer(sleepAngular, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngular, "m_MaxAngularVelocity");
    transfer.Transfer(penetration, "m_MinPenetrationForPenalty");
    transfer.Transfer(solver, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.AlignTo4();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", TransferMetaFlags(1));
    if constexpr (TransferFunction::kIsReading)
    {
      if (HasPhysicsKit())
      {
        SetBounceThreshold(bounce);
        SetSleepVelocity(sleep);
        SetSleepAngularVelocity(sleepAngular);
        SetMaxAngularVelocity(maxAngular);
        SetMinPenetrationForPenalty(penetration);
        SetSolverIterationCount(solver);
      }
    }
  }
}

/*
 * Holds an agent's saved settings and its session state, and declares the calls that carry both to
 * the crowd. m_AgentIndex ties the component to its crowd member, and the script operations pass
 * it along with every order they give. Most setters store a field and then call UpdateCrowdParams,
 * so a change made while walking reaches the crowd. Transfer covers the settings alone: crowd
 * index, target, destination, update flags and yaw are not saved.
 */
#pragma once
// A GameObject walking on the level's navigation mesh: while enabled on an active
// GameObject it is one member of the crowd; each frame after the crowd's step it
// re-paths, stops, and writes the member's position and heading to its Transform.
#include <cstdint>
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Serialize/SerializeMacros.h"

class dtAgentCrowd;
struct dtCrowdMember;
struct dtMemberParams;
class Transform;

struct OffMeshLinkData
{
  int32_t valid;
  int32_t activated;
  int32_t owner;
  int32_t linkType;
  Vector3f startPos;
  Vector3f endPos;
};
// Four 4-byte integers and two 12-byte vectors make 16 + 24 = 40 bytes. The check stops the build
// when a field is added or resized.
static_assert(sizeof(OffMeshLinkData) == 40);

// The agent keeps -1 for "no polygon", the crowd 0: every conversion goes here.
constexpr int64_t kAgentNoPolygon = -1;
// Crowd id 0 becomes -1 and any other id keeps its value, so 25 stays 25. The function below is
// the reverse.
inline int64_t AgentPolyFromCrowd(dtPolyId id) { return id == 0 ? kAgentNoPolygon : int64_t(id); }
inline dtPolyId CrowdPolyFromAgent(int64_t id) { return id == kAgentNoPolygon ? 0 : dtPolyId(id); }

class NavMeshAgent : public Behaviour
{
  DECLARE_ENGINE_CLASS(NavMeshAgent, Behaviour, 195)
  DECLARE_OBJECT_SERIALIZE()
public:
  static constexpr float kMaxSpeed = 1e15f;

  NavMeshAgent(MemoryLabel label, CreationKind kind);
  ~NavMeshAgent() override;

  void Reset() override;
  void ResetFromContext() override;
  void Awake(AwakeReason reason) override;
  // The update-list hooks carry crowd membership: these two overrides join and leave the crowd.
  void AddToUpdateLists() override { AddToCrowd(); }
  void RemoveFromUpdateLists() override { RemoveFromCrowd(); }
  static void InitializeClass();
  int GetHandledMessages() override { return kSupportsTransformChanged; }

  // Crowd membership and the frame.
  void AddToCrowd();
  void RemoveFromCrowd();
  void UpdateFromCrowd(float dt);
  bool InCrowd() const { return m_AgentIndex != -1; }
  int GetAgentIndex() const { return m_AgentIndex; }
  void FillAgentParams(dtMemberParams& out);
  void UpdateCrowdParams();
  Vector3f GetPositionFromTransform() const;
  void SetTransformFromPosition(const Vector3f& position);
  void OnTransformChanged(int mask);

  // Paths and movement (the script operations).
  bool SetDestination(const Vector3f& target);
  Vector3f GetDestination() const;
  void ResetPath();
  float GetRemainingDistance() const;
  bool HasPath() const;
  bool PathPending() const;
  bool IsPathStale() const;
  int GetPathStatus() const;
  Vector3f GetPathEndPosition() const;
  Vector3f GetSteeringTarget() const;
  Vector3f GetNextPosition() const;
  void SetNextPosition(const Vector3f& p);
  Vector3f GetVelocity() const;
  void SetVelocity(const Vector3f& v);
  Vector3f GetDesiredVelocity() const;
  void Move(const Vector3f& offset);
  void Stop(bool stopUpdates);
  void Resume();
  bool SetPath(const NavMeshPath& path);
  void CopyPathTo(NavMeshPath& path) const;
  int CalculatePolygonPath(const Vector3f& target, NavMeshPath& path);
  bool DistanceToEdge(NavSurfaceHit& hit);
  bool Raycast(const Vector3f& target, NavSurfaceHit& hit);
  bool SamplePathPosition(uint32_t passableMask, float maxDistance, NavSurfaceHit& hit);
  void SetLayerCost(unsigned layer, float cost);
  float GetLayerCost(unsigned layer) const;
  bool IsOnOffMeshLink() const;
  void ActivateCurrentOffMeshLink(bool activated);
  OffMeshLinkData GetCurrentOffMeshLinkData() const;
  void CompleteOffMeshLink();

  // Settings.
  float GetRadius() const { return m_Radius; }
  // UpdateCrowdParams takes no arguments, so the field has to be assigned before the call. The
  // other one-line setters that call it keep the same order.
  void SetRadius(float v) { m_Radius = v; UpdateCrowdParams(); }
  float GetHeight() const { return m_Height; }
  void SetHeight(float v) { m_Height = v; UpdateCrowdParams(); }
  float GetSpeed() const { return m_Speed; }
  void SetSpeed(float v);
  float GetAcceleration() const { return m_Acceleration; }
  void SetAcceleration(float v) { m_Acceleration = v; UpdateCrowdParams(); }
  float GetAngularSpeed() const { return m_AngularSpeed; }
  void SetAngularSpeed(float v) { m_AngularSpeed = v; UpdateCrowdParams(); }
  int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
  void SetObstacleAvoidanceType(int v) { m_ObstacleAvoidanceType = v; UpdateCrowdParams(); }
  bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
  void SetAutoTraverseOffMeshLink(bool v) { m_AutoTraverseOffMeshLink = v; UpdateCrowdParams(); }
  float GetStoppingDistance() const { return m_StoppingDistance; }
  // Only stored: this setter and SetAutoRepath do not call UpdateCrowdParams.
  void SetStoppingDistance(float v) { m_StoppingDistance = v; }
  bool GetAutoRepath() const { return m_AutoRepath; }
  void SetAutoRepath(bool v) { m_AutoRepath = v; }
  uint32_t GetWalkableMask() const { return m_WalkableMask; }
  void SetWalkableMask(uint32_t mask);
  float GetBaseOffset() const { return m_BaseOffset; }
  void SetBaseOffset(float v);
  bool GetUpdatePosition() const { return m_UpdatePosition; }
  void SetUpdatePosition(bool v);
  bool GetUpdateRotation() const { return m_UpdateRotation; }
  void SetUpdateRotation(bool v);
  float GetYaw() const { return m_Yaw; }

private:
  dtAgentCrowd* Crowd() const;
  // Callers take null to mean "not in the crowd" and dereference Crowd() only after this has
  // returned a member.
  dtCrowdMember* Member() const;
  // Logs "\"<operation>\" can only be called on an active agent ..." when not in the crowd.
  dtCrowdMember* MemberOrLog(const char* operation) const;
  uint32_t CurrentPolygonFlags() const;
  float TransformYaw() const;
  void AfterRead();
  void SetDefaults();

  // From here to m_ObstacleAvoidanceType are the serialized settings. A new one also needs a line
  // in Transfer, or its value is lost on save.
  float m_Radius;
  float m_Speed;
  float m_Acceleration;
  float m_AngularSpeed;
  float m_StoppingDistance;
  bool m_AutoTraverseOffMeshLink;
  bool m_AutoRepath;
  float m_Height;
  float m_BaseOffset;
  uint32_t m_WalkableMask;
  int m_ObstacleAvoidanceType;

  // Session state starts here. -1 means no crowd member, which is what InCrowd tests.
  int m_AgentIndex = -1;
  // Polygon of the last accepted destination, in the agent's form. SetDestination compares against
  // it to choose between a new order and a retarget, and HasPath is false while it is -1.
  int64_t m_TargetPolyRef = kAgentNoPolygon;
  // The destination after snapping to the mesh, not the point the caller passed. GetDestination
  // falls back to it while a path is pending or absent.
  Vector3f m_Destination;
  // Both flags are cleared by Stop(true) and set again by Resume.
  bool m_UpdatePosition = true;
  bool m_UpdateRotation = true;
  float m_Yaw;
};

// The order of these calls is the order of the fields in the stream, so moving one changes the
// saved layout.
template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Radius);
  TRANSFER(m_Speed);
  TRANSFER(m_Acceleration);
  TRANSFER(m_AngularSpeed);
  TRANSFER(m_StoppingDistance);
  TRANSFER(m_AutoTraverseOffMeshLink);
  TRANSFER(m_AutoRepath);
  // Two bools come just before, so the stream is padded to a 4-byte boundary before the next
  // float.
  transfer.AlignTo4();
  TRANSFER(m_Height);
  TRANSFER(m_BaseOffset);
  transfer.TransferWithTypeString(m_WalkableMask, "m_WalkableMask", "UInt32");
  TRANSFER(m_ObstacleAvoidanceType);
  // Compiled only into transfers that read, and placed last so that AfterRead sees every setting
  // already loaded.
  if constexpr (TransferFunction::kIsReading)
    AfterRead();
}

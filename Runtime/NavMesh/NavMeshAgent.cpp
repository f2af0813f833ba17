/*
 * Connects a game object to one member of the crowd. AddToCrowd registers the agent and stores its
 * member index, after which setting changes are pushed to the member as a full parameter set. Each
 * frame the crowd manager calls UpdateFromCrowd, which repaths or stops if needed and then writes
 * position and heading to the Transform. Transform changes from elsewhere travel the other way and
 * move the member. An index of -1 means the agent is in no crowd, and most of the class checks for
 * that first.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/Crowd/AgentCrowd.h"
#include "Runtime/NavMesh/CrowdManager.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(NavMeshAgent, &NavMeshAgent::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)

namespace
{
  const float kInf = std::numeric_limits<float>::infinity();
  constexpr float kMinimumSize = 1e-5f;
  constexpr int kMaxAvoidanceType = 4;

  void OnTransformChangedHandler(Object* receiver, int, MessageArgument& argument)
  {
    static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(argument.GetInt());
  }

  // max(v, 1e-5) that lets no NaN through.
  float AtLeastMinimum(float v) { return v >= kMinimumSize ? v : kMinimumSize; }

  // NaN passes through unchanged, while an infinite speed is cut to the limit of its sign.
  float ClampSpeed(float v) { return std::isnan(v) ? v : std::clamp(v, -NavMeshAgent::kMaxSpeed, NavMeshAgent::kMaxSpeed); }

  // The agents' own Transform writes must not come back as OnTransformChanged; the
  // class's support bit is restored however the frame's writes end.
  class TransformMessageMute
  {
  public:
    // Remembers whether the message was supported. A mute created inside another sees false and
    // does nothing, so it cannot switch the message back on early.
    TransformMessageMute() : m_Handler(GetMessageHandler()), m_Was(m_Handler.HasMessageCallback(kTransformChanged.messageID, NavMeshAgent::kClassID))
    {
      if (m_Was)
        m_Handler.SetMessageSupported(kTransformChanged.messageID, NavMeshAgent::kClassID, false);
    }
    ~TransformMessageMute()
    {
      if (m_Was)
        m_Handler.SetMessageSupported(kTransformChanged.messageID, NavMeshAgent::kClassID, true);
    }
    TransformMessageMute(const TransformMessageMute&) = delete;
    TransformMessageMute& operator=(const TransformMessageMute&) = delete;

  private:
    // Must stay declared before m_Was: members are initialised in declaration order, and m_Was is
    // computed through the handler.
    MessageHandler& m_Handler;
    bool m_Was;
  };

  // (-pi, pi]
  float WrapAngle(float a)
  {
    const float twoPi = 6.2831855f, pi = 3.1415927f;
    // Taking off whole turns leaves a value from 0 up to 2 pi, and the upper half is then shifted
    // down. 4 becomes about -2.28, while -4 first becomes 2.28 and stays there.
    a = a - std::floor(a / twoPi) * twoPi;
    if (a > pi)
      a -= twoPi;
    return a;
  }

  const char kNotInCrowdSuffix[] = "\" can only be called on an active agent that has been placed on a NavMesh.";
}

void NavMeshAgent::InitializeClass()
{
  RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
}

// An infinite destination means none has been set, and an infinite yaw means the heading has yet
// to be read from the Transform.
NavMeshAgent::NavMeshAgent(MemoryLabel label, CreationKind kind) : Behaviour(label, kind), m_Destination(kInf, kInf, kInf), m_Yaw(kInf)
{
  SetDefaults();
}

void NavMeshAgent::SetDefaults()
{
  m_Radius = 0.5f;
  m_Speed = 3.5f;
  m_Acceleration = 8.0f;
  m_AngularSpeed = 120.0f;
  m_StoppingDistance = 0.0f;
  m_AutoTraverseOffMeshLink = true;
  m_AutoRepath = true;
  m_Height = 2.0f;
  m_BaseOffset = 0.0f;
  m_WalkableMask = 0xFFFFFFFFu;
  m_ObstacleAvoidanceType = kMaxAvoidanceType;
  m_UpdatePosition = true;
  m_UpdateRotation = true;
}

NavMeshAgent::~NavMeshAgent()
{
  // The member holds a raw pointer to this agent in userData, so it must be gone before the agent
  // is.
  RemoveFromCrowd();
}

void NavMeshAgent::Reset()
{
  Super::Reset();
  SetDefaults();
}

void NavMeshAgent::AfterRead()
{
  // Stored speeds get the setter's bounds.
  m_Speed = ClampSpeed(m_Speed);
}

void NavMeshAgent::ResetFromContext()
{
  GameObject* go = GetGameObjectPtr();
  AABB bounds;
  if (go != nullptr && GetGameObjectLocalAABB(*go, bounds))
  {
    // Sizes come from the upper corner of the local bounds. A box centred on the origin with
    // extents 0.5, 1 and 0.5 gives radius 0.5, height 2 and base offset 1.
    const Vector3f top = bounds.center + bounds.extent;
    SetRadius(top.z > top.x ? top.z : top.x);
    SetHeight(2.0f * top.y);
    SetBaseOffset(top.y);
  }
  else
  {
    SetRadius(0.5f);
    SetHeight(2.0f);
    SetBaseOffset(0.0f);
  }
}

void NavMeshAgent::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // Does nothing for an agent outside the crowd; for a member it passes on values that loading may
  // have changed.
  UpdateCrowdParams();
}

dtAgentCrowd* NavMeshAgent::Crowd() const
{
  CrowdManager* manager = GetCrowdManagerPtr();
  return manager != nullptr ? manager->GetCrowd() : nullptr;
}

dtCrowdMember* NavMeshAgent::Member() const
{
  // The index alone is not enough, as the manager or its crowd may already be gone. Callers must
  // handle null.
  if (m_AgentIndex == -1)
    return nullptr;
  dtAgentCrowd* crowd = Crowd();
  return crowd != nullptr ? crowd->member(m_AgentIndex) : nullptr;
}

dtCrowdMember* NavMeshAgent::MemberOrLog(const char* operation) const
{
  dtCrowdMember* member = Member();
  if (member == nullptr)
  {
    EngineString text("\"");
    text += operation;
    text += kNotInCrowdSuffix;
    ErrorStringObject(text.c_str(), this);
  }
  return member;
}

void NavMeshAgent::FillAgentParams(dtMemberParams& out)
{
  Vector3f s(1, 1, 1);
  if (GameObject* go = GetGameObjectPtr())
    if (Transform* t = go->QueryComponent<Transform>())
      s = t->GetLossyScale();
  // Absolute values keep a mirrored object's size positive, and the larger horizontal scale makes
  // the disc cover both axes. Radius 0.5 under scale (2, 1, -3) gives 1.5.
  const float sx = std::fabs(s.x), sy = std::fabs(s.y), sz = std::fabs(s.z);
  const float horizontal = sz > sx ? sz : sx;
  out.radius = AtLeastMinimum(m_Radius * horizontal);
  out.height = AtLeastMinimum(m_Height * sy);
  out.maxAcceleration = m_Acceleration;
  out.maxSpeed = m_Speed;
  out.updateFlags = MEMBER_SEPARATE | MEMBER_SHORTCUT | MEMBER_LOCAL_REPLAN;
  // Type 0 switches avoidance off; the other types leave it on and differ in the planner slot
  // chosen below.
  if (m_ObstacleAvoidanceType != 0)
    out.updateFlags |= MEMBER_AVOID;
  if (m_AutoTraverseOffMeshLink)
    out.updateFlags |= MEMBER_AUTO_LINK;
  // Only the four sets the crowd manager installs (and slot 0) are chosen.
  out.plannerSlot = uint8_t(std::clamp(m_ObstacleAvoidanceType, 0, kMaxAvoidanceType));
  out.walkableMask = m_WalkableMask;
  // The way back from a member to its agent: the crowd manager casts this pointer to NavMeshAgent,
  // so nothing else may be stored here.
  out.userData = this;
}

void NavMeshAgent::UpdateCrowdParams()
{
  dtAgentCrowd* crowd = m_AgentIndex != -1 ? Crowd() : nullptr;
  if (crowd == nullptr)
    return;
  dtMemberParams params;
  FillAgentParams(params);
  crowd->setMemberParams(m_AgentIndex, params);
}

Vector3f NavMeshAgent::GetPositionFromTransform() const
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  if (t == nullptr)
    return Vector3f(0, 0, 0);
  const Vector3f p = t->GetPosition();
  if (m_BaseOffset == 0.0f)
    return p;
  // The inverse of SetTransformFromPosition. With offset 1, no rotation and unit scale, a
  // Transform at height 1 stands for an agent position at height 0.
  return t->TransformPointWithLocalOffset(p, Vector3f(0, -m_BaseOffset, 0));
}

void NavMeshAgent::SetTransformFromPosition(const Vector3f& position)
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  if (t == nullptr)
    return;
  if (m_BaseOffset == 0.0f)
    t->SetPosition(position);
  else
    t->SetPositionWithLocalOffset(position, Vector3f(0, m_BaseOffset, 0));
}

float NavMeshAgent::TransformYaw() const
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  if (t == nullptr)
    return 0.0f;
  Vector3f euler;
  QuaternionToEulerRad(euler, t->GetRotation());
  return euler.y;
}

void NavMeshAgent::OnTransformChanged(int mask)
{
  dtAgentCrowd* crowd = m_AgentIndex != -1 ? Crowd() : nullptr;
  if (crowd == nullptr)
    return;
  if ((mask & kPositionChanged) != 0)
  {
    // Reached for moves made by others, since UpdateFromCrowd mutes the message around its own
    // writes. The member is moved to where the Transform now is.
    const Vector3f p = GetPositionFromTransform();
    crowd->setMemberPosition(m_AgentIndex, p.GetPtr());
  }
  // Radius and height depend on the world scale, so they are worked out again.
  if ((mask & kScaleChanged) != 0)
    UpdateCrowdParams();
}

// ---------------------------------------------------------------- membership

void NavMeshAgent::AddToCrowd()
{
  CrowdManager* manager = GetCrowdManagerPtr();
  dtAgentCrowd* crowd = manager != nullptr && manager->GetQuery() != nullptr ? manager->GetCrowd() : nullptr;
  if (crowd == nullptr)
  {
    ErrorStringObject("Failed to create agent because there is no valid NavMesh", this);
    return;
  }
  // Adding twice would leave the first member behind with no index pointing to it.
  if (m_AgentIndex != -1)
    return;
  dtMemberParams params;
  FillAgentParams(params);
  const Vector3f position = GetPositionFromTransform();
  const int index = crowd->addMember(position.GetPtr(), params);
  if (index == -1)
  {
    ErrorStringObject("Failed to create agent because it is not close enough to the NavMesh", this);
    return;
  }
  m_AgentIndex = index;
  dtCrowdMember* member = crowd->member(index);
  m_TargetPolyRef = AgentPolyFromCrowd(member->corridor.firstPoly());
  // The agent starts with its own place on the mesh as destination, so it has nowhere to go until
  // one is set.
  m_Destination = Vector3f(member->corridor.position());
  // The filter belongs to the member, so the layer costs can be filled in only after it has been
  // added.
  dtAreaFilter& filter = crowd->memberFilter(*member);
  if (NavMeshLayers* layers = GetNavMeshLayers())
    for (int i = 0; i < kNavMeshLayerCount; ++i)
      filter.areaCost[i] = layers->GetLayerCost(unsigned(i));
  // The heading is read again from the Transform at the first update, not carried over from an
  // earlier stay in the crowd.
  m_Yaw = kInf;
}

void NavMeshAgent::RemoveFromCrowd()
{
  if (m_AgentIndex == -1)
    return;
  // The index is cleared below even when the crowd is gone, because in a later crowd the same
  // number could belong to another agent.
  if (dtAgentCrowd* crowd = Crowd())
    crowd->removeMember(m_AgentIndex);
  m_AgentIndex = -1;
  m_TargetPolyRef = kAgentNoPolygon;
}

float NavMeshAgent::GetRemainingDistance() const
{
  const dtCrowdMember* m = MemberOrLog("GetRemainingDistance");
  if (m == nullptr)
    return kInf;
  const Vector3f position(m->position);
  if (m->turnCount > 0)
  {
    const int last = m->turnCount - 1;
    // The known corners may stop short of the destination. Unless the last one is flagged as the
    // end, the distance is unknown and reported as infinite.
    if ((m->turnFlags[last] & kDtCornerEnd) == 0)
      return kInf;
    return Magnitude(Vector3f(&m->turnPoints[last * 3]) - position);
  }
  // With no corners but a corridor of one polygon, the straight line to the target stays inside
  // that polygon.
  if (m->corridor.pathCount() == 1)
    return Magnitude(Vector3f(m->corridor.target()) - position);
  return kInf;
}

void NavMeshAgent::UpdateFromCrowd(float dt)
{
  dtAgentCrowd* crowd = Crowd();
  dtCrowdMember* m = Member();
  GameObject* go = GetGameObjectPtr();
  Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  if (crowd == nullptr || m == nullptr || transform == nullptr)
    return;
  // Taken once before any repath, so both decisions below use the distance from the same moment.
  // Infinity passes neither distance test.
  const float remaining = GetRemainingDistance();

  if (m_AutoRepath)
  {
    const bool valid = m->corridor.valid();
    const bool onLink = m->state == MEMBER_ON_LINK;
    const bool partial = (m->corridor.flags() & kCorridorPartial) != 0;
    const bool stale = IsPathStale();
    // An invalid corridor is replanned at once. A partial path waits until it is stale and the
    // agent has come within its radius of the end: with radius 0.5, a remaining 0.3 replans and 2
    // does not. An agent crossing a link is not interrupted for that.
    if (!valid || (!onLink && partial && stale && m->params.radius >= remaining))
    {
      // Copied first, so that the new order uses the destination as it was before the reset.
      const Vector3f destination = m_Destination;
      ResetPath();
      SetDestination(destination);
    }
  }
  // Stops the agent inside its stopping distance. A pending order is spared, since the distance
  // may still describe the old path.
  if (remaining > 0.0f && m_StoppingDistance > remaining && !m->orderPending)
    ResetPath();

  // Lives until the function returns, so it covers both the position and the rotation write.
  // Without it each write would come back as a move of the member.
  TransformMessageMute mute;
  if (m_UpdatePosition)
    SetTransformFromPosition(Vector3f(m->position));
  if (m_UpdateRotation)
  {
    if (m_Yaw == kInf)
      m_Yaw = TransformYaw();
    const float vx = m->velocity[0], vz = m->velocity[2];
    const float speedSq = vx * vx + vz * vz;
    // Below a speed of about 0.03 the direction of the velocity means little, so the heading is
    // held.
    if (speedSq > 0.001f)
    {
      // Arguments in this order make yaw 0 face +z and a quarter turn face +x.
      const float target = std::atan2(vx, vz);
      const float d = WrapAngle(target - m_Yaw);
      const float maxRate = m_AngularSpeed / 360.0f * 2.0f * kPI;
      // The turn slows as the heading gets close and is capped by the angular speed. At 120
      // degrees per second the cap is about 2.09 radians per second: at speed 3.5, an error of 1
      // asks for 4.5 and is capped, while 0.1 gives 0.45.
      const float rate = std::min((std::sqrt(speedSq) + 1.0f) * std::fabs(d), maxRate);
      // A long frame cannot turn past the target.
      const float turn = std::min(std::fabs(d), dt * rate);
      // Kept in (-pi, pi]: an agent turning one way for hours keeps its precision.
      m_Yaw = WrapAngle(d >= 0.0f ? m_Yaw + turn : m_Yaw - turn);
    }
    // Rotation about the y axis alone, built from the half angle, so any tilt the Transform had is
    // dropped.
    transform->SetRotationUnnormalized(Quaternionf(0, std::sin(m_Yaw * 0.5f), 0, std::cos(m_Yaw * 0.5f)));
  }
}

// ---------------------------------------------------------------- settings

void NavMeshAgent::SetSpeed(float v)
{
  m_Speed = ClampSpeed(v);
  UpdateCrowdParams();
}

void NavMeshAgent::SetWalkableMask(uint32_t mask)
{
  // Setting the same mask again must not mark a good path stale.
  if (mask == m_WalkableMask)
    return;
  m_WalkableMask = mask;
  if (dtAgentCrowd* crowd = Crowd())
    crowd->markPathStale(m_AgentIndex);
  UpdateCrowdParams();
}

void NavMeshAgent::SetBaseOffset(float v)
{
  m_BaseOffset = v;
  // The member stays where it is; only the Transform moves, to stand at the new offset from it.
  if (const dtCrowdMember* m = Member())
    if (m_UpdatePosition)
      SetTransformFromPosition(Vector3f(m->position));
}

void NavMeshAgent::SetUpdatePosition(bool v)
{
  m_UpdatePosition = v;
  // While updates were off the Transform may have been moved on its own, so the member is brought
  // to it. Otherwise the next update would pull the object back to the member.
  if (v && m_AgentIndex != -1)
    if (dtAgentCrowd* crowd = Crowd())
    {
      const Vector3f p = GetPositionFromTransform();
      crowd->setMemberPosition(m_AgentIndex, p.GetPtr());
    }
}

void NavMeshAgent::SetUpdateRotation(bool v)
{
  m_UpdateRotation = v;
  // Turning resumes from the object's present rotation, not from the yaw held when updates were
  // switched off.
  if (v)
    m_Yaw = TransformYaw();
}

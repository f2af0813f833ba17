// The agent's path, movement, query and link operations (the script calls).
#include <cmath>
#include <limits>
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/NavMesh/Crowd/AgentCrowd.h"
#include "Runtime/NavMesh/CrowdManager.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Fallback for the getters when the agent has no crowd member. Without a GameObject or Transform
  // it gives the origin.
  Vector3f TransformPositionOf(const NavMeshAgent& agent)
  {
    GameObject* go = agent.GetGameObjectPtr();
    Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    return t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
  }
}

// Snaps the target to the nearest polygon the member's filter accepts, then orders a move there. A
// failed lookup or a refused order returns false and leaves m_Destination and m_TargetPolyRef as
// they were.
bool NavMeshAgent::SetDestination(const Vector3f& target)
{
  dtCrowdMember* m = MemberOrLog("SetDestination");
  if (m == nullptr)
    return false;
  dtAgentCrowd& crowd = *Crowd();
  const dtAreaFilter& filter = crowd.memberFilter(*m);
  dtPolyId poly = 0;
  Vector3f nearest = target;
  if (dtFailed(crowd.query()->locateNearestPolyKeepingClear(target.GetPtr(), crowd.queryExtents(), filter, poly, nearest.GetPtr())))
    return false;
  // A first target or a different polygon needs a full move order. With the same polygon, say 25
  // after 25, only the end point changes and retargetMove is enough.
  if (m_TargetPolyRef == kAgentNoPolygon || CrowdPolyFromAgent(m_TargetPolyRef) != poly)
  {
    if (!crowd.orderMove(m_AgentIndex, poly, nearest.GetPtr()))
      return false;
    // Recorded only once the order is accepted; otherwise the next call for this polygon would
    // wrongly take the retarget branch.
    m_TargetPolyRef = AgentPolyFromCrowd(poly);
  }
  else if (!crowd.retargetMove(m_AgentIndex, poly, nearest.GetPtr()))
    return false;
  m_Destination = nearest;
  // Lifts a halt left by Stop, so a new destination sets the agent walking again. The update flags
  // are not touched here.
  crowd.resumeMember(m_AgentIndex);
  return true;
}

Vector3f NavMeshAgent::GetDestination() const
{
  const dtCrowdMember* m = Member();
  // The corridor's target is used only once a path exists and no order is pending; until then the
  // stored destination answers.
  if (m != nullptr && m_TargetPolyRef != kAgentNoPolygon && HasPath() && !PathPending())
    return Vector3f(m->corridor.target());
  return m_Destination;
}

void NavMeshAgent::ResetPath()
{
  if (MemberOrLog("ResetPath") == nullptr)
    return;
  Crowd()->dropPath(m_AgentIndex);
  // Without this the next SetDestination to the same polygon would try to retarget a path that has
  // been dropped.
  m_TargetPolyRef = kAgentNoPolygon;
}

bool NavMeshAgent::HasPath() const
{
  const dtCrowdMember* m = Member();
  // Either a remaining turn point or a corridor of more than one polygon counts as a path,
  // provided a target polygon is set.
  return m != nullptr && m_TargetPolyRef != kAgentNoPolygon && (m->turnCount > 0 || m->corridor.pathCount() > 1);
}

bool NavMeshAgent::PathPending() const
{
  const dtCrowdMember* m = Member();
  return m != nullptr && m->orderPending != 0;
}

bool NavMeshAgent::IsPathStale() const
{
  const dtCrowdMember* m = Member();
  const dtAgentCrowd* crowd = m != nullptr ? Crowd() : nullptr;
  if (crowd == nullptr || crowd->mesh() == nullptr)
    return false;
  const uint32_t version = m->corridor.meshVersion();
  // The corridor remembers the mesh's link-state counter. A different counter, or a version of 0,
  // makes the path stale: version 7 against counter 8 returns true.
  return version == 0 || version != crowd->mesh()->linkStateCounter();
}

int NavMeshAgent::GetPathStatus() const
{
  const dtCrowdMember* m = Member();
  // An agent outside the crowd and a corridor that is not valid both report kPathInvalid; the
  // partial flag is read only after that.
  if (m == nullptr || !m->corridor.valid())
    return kPathInvalid;
  return (m->corridor.flags() & kCorridorPartial) != 0 ? kPathPartial : kPathComplete;
}

Vector3f NavMeshAgent::GetPathEndPosition() const
{
  const dtCrowdMember* m = Member();
  return m != nullptr ? Vector3f(m->corridor.target()) : Vector3f(0, 0, 0);
}

Vector3f NavMeshAgent::GetSteeringTarget() const
{
  const dtCrowdMember* m = Member();
  return m != nullptr ? Vector3f(Crowd()->steerPoint(*m)) : TransformPositionOf(*this);
}

Vector3f NavMeshAgent::GetNextPosition() const
{
  const dtCrowdMember* m = Member();
  if (m == nullptr)
    return TransformPositionOf(*this);
  const Vector3f p(m->position);
  if (m_BaseOffset == 0.0f)
    return p;
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  // The crowd position lies on the mesh, so the base offset is added through the Transform. With
  // an offset of zero the lookup is skipped.
  return t != nullptr ? t->TransformPointWithLocalOffset(p, Vector3f(0, m_BaseOffset, 0)) : p;
}

void NavMeshAgent::SetNextPosition(const Vector3f& p)
{
  if (Member() == nullptr)
    return;
  // Takes the base offset off the height before the crowd sees the point: y = 5 with an offset of
  // 0.5 becomes 4.5.
  const Vector3f base(p.x, p.y - m_BaseOffset, p.z);
  Crowd()->moveMember(m_AgentIndex, base.GetPtr());
}

Vector3f NavMeshAgent::GetVelocity() const
{
  const dtCrowdMember* m = Member();
  // Velocity as measured by the crowd; GetDesiredVelocity returns the planned one, and the two can
  // differ.
  return m != nullptr ? Vector3f(m->measuredVelocity) : Vector3f(0, 0, 0);
}

void NavMeshAgent::SetVelocity(const Vector3f& v)
{
  if (Member() != nullptr)
    Crowd()->setMemberVelocity(m_AgentIndex, v.GetPtr());
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
  const dtCrowdMember* m = Member();
  return m != nullptr ? Vector3f(m->plannedVelocity) : Vector3f(0, 0, 0);
}

void NavMeshAgent::Move(const Vector3f& offset)
{
  dtCrowdMember* m = MemberOrLog("Move");
  if (m == nullptr)
    return;
  const Vector3f target = Vector3f(m->position) + offset;
  Crowd()->moveMember(m_AgentIndex, target.GetPtr());
  // The position is read again from the member after the move, so the Transform gets what the
  // crowd settled on and not the raw target.
  if (m_UpdatePosition)
    SetTransformFromPosition(Vector3f(m->position));
}

void NavMeshAgent::Stop(bool stopUpdates)
{
  if (MemberOrLog("Stop") == nullptr)
    return;
  dtAgentCrowd& crowd = *Crowd();
  crowd.haltMember(m_AgentIndex);
  // A plain stop only halts the member. With stopUpdates the velocity is also zeroed and the
  // Transform is released, so other code can drive it until Resume.
  if (stopUpdates)
  {
    const float zero[3] = {0, 0, 0};
    crowd.setMemberVelocity(m_AgentIndex, zero);
    m_UpdatePosition = false;
    m_UpdateRotation = false;
  }
}

void NavMeshAgent::Resume()
{
  if (MemberOrLog("Resume") == nullptr)
    return;
  dtAgentCrowd& crowd = *Crowd();
  crowd.resumeMember(m_AgentIndex);
  if (!m_UpdatePosition)
  {
    m_UpdatePosition = true;
    const Vector3f p = GetPositionFromTransform();
    // The Transform may have been moved while updates were off. The member is placed where the
    // Transform now stands, or the next position write would pull the object back.
    crowd.setMemberPosition(m_AgentIndex, p.GetPtr());
  }
  if (!m_UpdateRotation)
  {
    m_UpdateRotation = true;
    // Taken from the Transform for the same reason: the stored yaw is out of date after a spell
    // without rotation updates.
    m_Yaw = TransformYaw();
  }
}

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
  if (Member() == nullptr)
    return false;
  dtAgentCrowd& crowd = *Crowd();
  // The record comes from a script: a count past its polygons or an id the mesh
  // does not know is refused before the corridor takes it.
  if (path.polygonCount < 0 || path.polygonCount > kNavMeshPathMaxPolygons)
    return false;
  // An invalid path is never handed to the corridor, so its ids need no check. Without a mesh no
  // id can be confirmed and a path with polygons is refused.
  if (path.status != kPathInvalid)
    for (int i = 0; i < path.polygonCount; ++i)
      if (crowd.mesh() == nullptr || !crowd.mesh()->isValidPolyId(path.polygons[i]))
        return false;
  // Runs after the checks, so a refused path leaves the current one in place. An empty or invalid
  // path passes them, clears the agent's path and returns true.
  ResetPath();
  if (path.polygonCount == 0 || path.status == kPathInvalid)
    return true;
  crowd.assignPath(m_AgentIndex, path.targetPosition.GetPtr(), path.polygons, path.polygonCount, path.status == kPathPartial);
  return true;
}

void NavMeshAgent::CopyPathTo(NavMeshPath& path) const
{
  const dtCrowdMember* m = Member();
  if (m == nullptr)
  {
    // Only the count and status are written here; the record's positions and polygons keep their
    // earlier contents.
    path.polygonCount = 0;
    path.status = kPathInvalid;
    return;
  }
  // The record holds at most kNavMeshPathMaxPolygons ids, so a longer corridor is cut to its first
  // polygons rather than written past the array.
  const int count = std::min(m->corridor.pathCount(), kNavMeshPathMaxPolygons);
  std::copy(m->corridor.path(), m->corridor.path() + count, path.polygons);
  path.polygonCount = count;
  path.targetPosition = Vector3f(m->corridor.target());
  path.sourcePosition = Vector3f(m->corridor.position());
  path.status = GetPathStatus();
}

int NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath& path)
{
  dtCrowdMember* m = MemberOrLog("CalculatePolygonPath");
  if (m == nullptr)
    return 0;
  NavMesh* navMesh = GetSceneNavMesh();
  // The search starts at the corridor's position and uses the member's own filter, so its layer
  // costs and mask apply. Without a scene mesh the result is 0.
  return navMesh != nullptr ? navMesh->CalculatePolygonPath(Vector3f(m->corridor.position()), target, Crowd()->memberFilter(*m), path) : 0;
}

bool NavMeshAgent::DistanceToEdge(NavSurfaceHit& hit)
{
  dtCrowdMember* m = MemberOrLog("DistanceToEdge");
  if (m == nullptr)
    return false;
  NavMesh* navMesh = GetSceneNavMesh();
  return navMesh != nullptr && navMesh->FindClosestEdge(Vector3f(m->corridor.position()), hit, Crowd()->memberFilter(*m));
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavSurfaceHit& hit)
{
  dtCrowdMember* m = MemberOrLog("Raycast");
  if (m == nullptr)
    return false;
  NavMesh* navMesh = GetSceneNavMesh();
  return navMesh != nullptr && navMesh->Raycast(Vector3f(m->corridor.position()), target, hit, Crowd()->memberFilter(*m));
}

uint32_t NavMeshAgent::CurrentPolygonFlags() const
{
  dtCrowdMember* m = Member();
  dtAgentCrowd* crowd = Crowd();
  if (m == nullptr || crowd->query() == nullptr)
    return 0;
  // On a link the flags come from the link's polygon; otherwise from the first polygon of the
  // corridor.
  if (m->state == MEMBER_ON_LINK)
    return crowd->query()->polyFlags(crowd->linkTraversal(m_AgentIndex)->linkPoly);
  return crowd->query()->polyFlags(m->corridor.firstPoly());
}

// Walks the turn points up to maxDistance and returns true when something blocks the way. The last
// field of hit carries the same answer as the 0 or 1 written in the early exits.
bool NavMeshAgent::SamplePathPosition(uint32_t passableMask, float maxDistance, NavSurfaceHit& hit)
{
  dtCrowdMember* m = MemberOrLog("SamplePathPosition");
  if (m == nullptr)
    return false;
  dtAgentCrowd& crowd = *Crowd();
  // A copy, so narrowing it leaves the member's filter alone. The masks are combined with AND:
  // 0111 with 0101 gives 0101, and the caller cannot add a layer the agent excludes.
  dtAreaFilter filter = crowd.memberFilter(*m);
  filter.includeMask &= passableMask;
  const Vector3f start(m->corridor.position());
  const Vector3f zero(0, 0, 0);
  if (m->turnCount == 0 || maxDistance <= 0.0f)
  {
    hit = {Vector3f(m->position), zero, 0.0f, CurrentPolygonFlags(), 0};
    return false;
  }
  // The start polygon itself is outside the narrowed mask, so the path is blocked at distance 0.
  if (!crowd.query()->polyPassesFilter(m->corridor.firstPoly(), filter))
  {
    hit = {start, zero, 0.0f, CurrentPolygonFlags(), 1};
    return true;
  }
  NavMesh* navMesh = GetSceneNavMesh();
  float travelled = 0.0f;
  Vector3f p = start;
  for (int i = 0; i < m->turnCount; ++i)
  {
    const Vector3f c(&m->turnPoints[i * 3]);
    if (navMesh != nullptr && navMesh->Raycast(p, c, hit, filter) && travelled + hit.distance <= maxDistance)
    {
      // Raycast measures from the start of this leg, so earlier legs are added: 3 walked plus 1 on
      // this leg gives 4.
      hit.distance = travelled + hit.distance;
      return true;
    }
    const float len = Magnitude(c - p);
    if (travelled + len > maxDistance)
    {
      // With maxDistance 5 and legs of 3 and 4, the second leg gives t = (5 - 3) / 4 = 0.5, its
      // midpoint. The distance walked has not passed maxDistance so far, so len is above zero
      // here.
      const float t = (maxDistance - travelled) / len;
      hit = {p + (c - p) * t, zero, maxDistance, crowd.query()->polyFlags(m->turnPolys[i]), 0};
      return false;
    }
    travelled += len;
    p = c;
  }
  return false;
}

void NavMeshAgent::SetLayerCost(unsigned layer, float cost)
{
  dtCrowdMember* m = MemberOrLog("SetLayerCost");
  if (m == nullptr)
    return;
  // Must precede the array access. The index is unsigned, so a -1 from a caller arrives as a huge
  // value and is refused as well.
  if (layer >= 32u)
  {
    ErrorStringObject("Index out of bounds", this);
    return;
  }
  Crowd()->memberFilter(*m).areaCost[layer] = cost;
}

float NavMeshAgent::GetLayerCost(unsigned layer) const
{
  dtCrowdMember* m = MemberOrLog("GetLayerCost");
  if (m == nullptr)
    return 0.0f;
  if (layer >= 32u)
  {
    ErrorStringObject("Index out of bounds", this);
    return 0.0f;
  }
  return Crowd()->memberFilter(*m).areaCost[layer];
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
  const dtCrowdMember* m = Member();
  return m != nullptr && m->state == MEMBER_ON_LINK;
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
  if (!IsOnOffMeshLink())
    return;
  dtAgentCrowd& crowd = *Crowd();
  const dtPolyId link = crowd.linkTraversal(m_AgentIndex)->linkPoly;
  uint32_t state = 0;
  if (crowd.mesh() == nullptr || dtFailed(crowd.mesh()->getOffMeshLinkState(link, state)))
    return;
  // A link with an owner is switched through its OffMeshLink component, and one without through
  // the scene's settings. If the owner id no longer resolves to a component, nothing changes.
  if ((state & kDtLinkOwnerSet) != 0)
  {
    uint32_t owner = 0;
    crowd.mesh()->getOffMeshLinkOwner(link, owner);
    if (OffMeshLink* component = dynamic_instanceID_cast<OffMeshLink>(int(owner)))
      component->SetActivated(activated);
    return;
  }
  if (NavMeshSettings* settings = GetNavMeshSettings())
    settings->SetOffMeshLinkActivated(link, activated);
}

OffMeshLinkData NavMeshAgent::GetCurrentOffMeshLinkData() const
{
  OffMeshLinkData data = {0, 0, 0, 0, Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
  // The zeroed record has valid = 0, which is how a caller tells that the agent is not on a link.
  if (!IsOnOffMeshLink())
    return data;
  dtAgentCrowd& crowd = *Crowd();
  const dtLinkTraversal& traversal = *crowd.linkTraversal(m_AgentIndex);
  const dtTileMesh* mesh = crowd.mesh();
  uint32_t state = 0, type = 0, owner = 0;
  // Without a mesh, state, type and owner stay 0, while the end points still come from the
  // traversal.
  if (mesh != nullptr)
  {
    mesh->getOffMeshLinkState(traversal.linkPoly, state);
    mesh->getOffMeshLinkType(traversal.linkPoly, type);
    if (dtFailed(mesh->getOffMeshLinkOwner(traversal.linkPoly, owner)))
      owner = 0;
  }
  data.valid = 1;
  // This is the masked flag bit, so nonzero means activated.
  data.activated = int32_t(state & kDtLinkActivated);
  data.owner = int32_t(owner);
  data.linkType = int32_t(type);
  data.startPos = Vector3f(traversal.linkStart);
  data.endPos = Vector3f(traversal.linkEnd);
  return data;
}

void NavMeshAgent::CompleteOffMeshLink()
{
  // Only crowd membership is tested here; finishLink gets the call whatever state the member is
  // in.
  if (MemberOrLog("CompleteOffMeshLink") == nullptr)
    return;
  Crowd()->finishLink(m_AgentIndex);
}

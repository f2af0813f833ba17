// dtAgentCrowd: creation, growth and the member operations the owner calls
// between steps.
#include "Runtime/NavMesh/Crowd/AgentCrowd.h"
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/NavMesh/TileMesh/NavMeshAlloc.h"
#include "Runtime/NavMesh/Crowd/ProximityGrid.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

namespace
{
bool Finite3(const float* p)
{
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

void Zero3(float* v)
{
  v[0] = v[1] = v[2] = 0.0f;
}

// Everything of a member but its corridor, walls and parameters, as addMember
// leaves it.
void ResetMotion(dtCrowdMember& m)
{
  m.neighbourCount = 0;
  m.turnCount = 0;
  Zero3(m.position);
  Zero3(m.displacement);
  Zero3(m.desiredVelocity);
  Zero3(m.velocity);
  Zero3(m.plannedVelocity);
  Zero3(m.measuredVelocity);
  m.queryRadius = m.replanTimer = m.stepSpeed = 0.0f;
  m.state = MEMBER_NO_PATH;
  m.active = m.halted = m.snapVelocity = m.orderPending = 0;
}

// Puts a slot without a member into a defined state. The corridor is left as constructed, since
// addMember initialises it.
void EmptySlot(dtCrowdMember& m)
{
  m.walls.clear();
  std::memset(&m.params, 0, sizeof(m.params));
  ResetMotion(m);
}

// Returns raw memory: no constructor runs, so callers construct or fill the elements themselves. A
// count of 0 still asks for one element, so a null result means that the allocation failed.
template<class T>
T* AllocateArray(int n)
{
  return static_cast<T*>(dtAllocate(sizeof(T) * size_t(n > 0 ? n : 1)));
}
}

dtAgentCrowd::dtAgentCrowd()
    : m_Capacity(0), m_SearchBudget(0), m_Members(nullptr), m_ActiveList(nullptr), m_ActiveCount(0),
      m_LinkTraversals(nullptr), m_Filters(nullptr), m_Planner(nullptr), m_Grid(nullptr), m_PathBuffer(nullptr),
      m_QueryExtents{0, 0, 0}, m_MaxMemberRadius(0.0f), m_SampleCount(0), m_StepDt(0.0f), m_Orders(nullptr), m_OrderCount(0),
      m_Query(nullptr), m_Mesh(nullptr)
{
  for (dtPlannerParams& p : m_PlannerParams)
    p = dtDefaultPlannerParams();
}

dtAgentCrowd::~dtAgentCrowd()
{
  release();
}

// Destroys the members and frees every per-member array and the grid.
void dtAgentCrowd::releaseMemberArrays()
{
  // The loop relies on m_Capacity still being the size of the old array. This method leaves it
  // unchanged, so callers set the new value only afterwards.
  if (m_Members != nullptr)
    for (int i = 0; i < m_Capacity; ++i)
      m_Members[i].~dtCrowdMember();
  dtRelease(m_Members);
  dtRelease(m_ActiveList);
  dtRelease(m_LinkTraversals);
  dtRelease(m_Filters);
  dtRelease(m_Orders);
  m_Members = nullptr;
  m_ActiveList = nullptr;
  m_LinkTraversals = nullptr;
  m_Filters = nullptr;
  m_Orders = nullptr;
  dtDestroyProximityGrid(m_Grid);
  m_Grid = nullptr;
  m_ActiveCount = 0;
}

// Returns the crowd to capacity 0 but keeps m_Mesh, which is not freed here, and the radius and
// planner parameters. Until init runs again there is no query, so addMember returns -1 even though
// it can still grow the arrays.
void dtAgentCrowd::release()
{
  releaseMemberArrays();
  dtRelease(m_PathBuffer);
  m_PathBuffer = nullptr;
  dtDestroyVelocityPlanner(m_Planner);
  m_Planner = nullptr;
  dtDestroyTileMeshQuery(m_Query);
  m_Query = nullptr;
  m_Requests.release();
  m_Capacity = 0;
  m_OrderCount = 0;
}

// Can be called again on a used crowd, since everything held is released first. On failure the
// parts already made stay in place until the next release, init or destruction. A capacity of 0 or
// less also gives false, because reserve reports success only when it grows.
bool dtAgentCrowd::init(int capacity, float maxMemberRadius, dtTileMesh* mesh, int searchBudget)
{
  release();
  m_Mesh = mesh;
  m_MaxMemberRadius = maxMemberRadius;
  m_SearchBudget = searchBudget;
  // The extents addMember uses to look for a polygon near the requested position: a radius of 0.5
  // gives 1.0, 0.75 and 1.0.
  m_QueryExtents[0] = maxMemberRadius * 2.0f;
  m_QueryExtents[1] = maxMemberRadius * 1.5f;
  m_QueryExtents[2] = maxMemberRadius * 2.0f;
  m_Planner = dtCreateVelocityPlanner();
  if (m_Planner == nullptr || !m_Planner->init(dtCrowdMember::kMaxNeighbours, dtNearWalls::kMaxPieces))
    return false;
  for (dtPlannerParams& p : m_PlannerParams)
    p = dtDefaultPlannerParams();
  m_PathBuffer = AllocateArray<dtPolyId>(kMaxPath);
  if (m_PathBuffer == nullptr)
    return false;
  if (!m_Requests.init(kMaxPath, 4096, mesh))
    return false;
  m_Query = dtCreateTileMeshQuery();
  if (m_Query == nullptr || dtFailed(m_Query->init(mesh, 512)))
    return false;
  m_OrderCount = 0;
  return reserve(capacity);
}

// Grows the per-member arrays and never shrinks them. Everything new is allocated before the old
// arrays are touched, so a failed call leaves the crowd as it was. Slot indices survive growth,
// but dtCrowdMember, filter and link pointers obtained earlier do not. At kMaxCapacity a larger
// request is clamped to the current size and returns false.
bool dtAgentCrowd::reserve(int newCapacity)
{
  if (newCapacity > kMaxCapacity)
    newCapacity = kMaxCapacity;
  if (newCapacity <= m_Capacity)
    return false;
  dtCrowdMember* members = AllocateArray<dtCrowdMember>(newCapacity);
  dtMoveOrder* orders = AllocateArray<dtMoveOrder>(newCapacity);
  dtAreaFilter* filters = AllocateArray<dtAreaFilter>(newCapacity);
  dtLinkTraversal* traversals = AllocateArray<dtLinkTraversal>(newCapacity);
  dtCrowdMember** active = AllocateArray<dtCrowdMember*>(newCapacity);
  dtProximityGrid* grid = dtCreateProximityGrid();
  bool ok = members != nullptr && orders != nullptr && filters != nullptr && traversals != nullptr &&
            active != nullptr && grid != nullptr && grid->init(newCapacity * 4, m_MaxMemberRadius * 1.1f);
  if (!ok)
  {
    // No member has been constructed in the new block yet, so it is freed without running
    // destructors.
    dtRelease(members);
    dtRelease(orders);
    dtRelease(filters);
    dtRelease(traversals);
    dtRelease(active);
    dtDestroyProximityGrid(grid);
    return false;
  }
  // The move assignments below need live objects on their left side, so every new slot is
  // constructed first.
  for (int i = 0; i < newCapacity; ++i)
    new (&members[i]) dtCrowdMember();
  // The corridors' path buffers move with their records.
  for (int i = 0; i < m_Capacity; ++i)
    members[i] = static_cast<dtCrowdMember&&>(m_Members[i]);
  // At capacity 0 the old arrays are null, and memcpy must not be given null pointers even for
  // zero bytes.
  if (m_Capacity > 0)
  {
    std::memcpy(orders, m_Orders, sizeof(dtMoveOrder) * size_t(m_Capacity));
    std::memcpy(filters, m_Filters, sizeof(dtAreaFilter) * size_t(m_Capacity));
    std::memcpy(traversals, m_LinkTraversals, sizeof(dtLinkTraversal) * size_t(m_Capacity));
  }
  for (int i = m_Capacity; i < newCapacity; ++i)
  {
    new (&filters[i]) dtAreaFilter();
    EmptySlot(members[i]);
    std::memset(&traversals[i], 0, sizeof(dtLinkTraversal));
    std::memset(&orders[i], 0, sizeof(dtMoveOrder));
  }
  // The active list points into the old array; the next step rebuilds it.
  releaseMemberArrays();
  // The members are swapped in only after releaseMemberArrays has destroyed the old ones and
  // nulled the pointers. m_OrderCount is not touched, so the copied orders stay in force.
  m_Members = members;
  m_Orders = orders;
  m_Filters = filters;
  m_LinkTraversals = traversals;
  m_ActiveList = active;
  m_Grid = grid;
  m_Capacity = newCapacity;
  return true;
}

// Takes the lowest free slot, growing the crowd when there is none, and returns its index or -1.
// The member starts at the nearest point found on the mesh, not at the exact position passed in. A
// failure after growth keeps the larger capacity.
int dtAgentCrowd::addMember(const float* position, const dtMemberParams& params)
{
  if (!Finite3(position))
    return -1;
  int index = -1;
  for (int i = 0; i < m_Capacity && index < 0; ++i)
    if (!m_Members[i].active)
      index = i;
  if (index < 0)
  {
    // Capacity 0 grows to 4 and capacity 10 to 20; the first new slot then has the old capacity as
    // its index.
    int old = m_Capacity;
    // A crowd released or made with no slots doubles from a few, not from 0.
    int grown = old * 2 > kMinGrowth ? old * 2 : kMinGrowth;
    if (!reserve(grown))
      return -1;
    index = old;
  }
  if (m_Query == nullptr || m_Query->mesh() == nullptr)
    return -1;
  // A temporary filter is enough here: the slot's own filter is brought up to date by
  // refreshFilter before it is used.
  dtAreaFilter filter(params.walkableMask);
  dtPolyId poly = 0;
  float nearest[3];
  // The returned status is not needed, because poly stays 0 when no polygon is found.
  m_Query->locateNearestPoly(position, m_QueryExtents, filter, poly, nearest);
  if (poly == 0)
    return -1;
  dtCrowdMember& m = m_Members[index];
  // The path buffer is obtained before the slot is marked active, so a failure leaves the slot
  // free.
  if (!m.corridor.init(m_Query->mesh(), kMaxPath))
    return -1;
  m.corridor.reset(poly, nearest);
  m.walls.clear();
  m.params = params;
  ResetMotion(m);
  // Position and the active flag must be set after ResetMotion, which clears both.
  std::memcpy(m.position, nearest, 12);
  m.active = 1;
  return index;
}

// Frees the slot for reuse; the other fields keep their old values until addMember overwrites
// them. The member's move order is not removed here.
void dtAgentCrowd::removeMember(int index)
{
  if (!validIndex(index))
    return;
  finishLink(index);
  m_Members[index].active = 0;
  m_Members[index].corridor.releaseBuffer();
}

// Checks only the index range, so a free slot is returned too; callers look at its active flag.
// The pointer holds until the arrays grow or are released.
dtCrowdMember* dtAgentCrowd::member(int index)
{
  return validIndex(index) ? &m_Members[index] : nullptr;
}

const dtCrowdMember* dtAgentCrowd::member(int index) const
{
  return validIndex(index) ? &m_Members[index] : nullptr;
}

dtLinkTraversal* dtAgentCrowd::linkTraversal(int index)
{
  return validIndex(index) ? &m_LinkTraversals[index] : nullptr;
}

// The slot's filter is derived from the member's parameters and query radius, and setMemberParams
// changes only the parameters. Methods here that pass a stored filter to a query therefore call
// this first.
void dtAgentCrowd::refreshFilter(dtCrowdMember& m)
{
  dtAreaFilter& f = m_Filters[slotOf(&m)];
  f.includeMask = m.params.walkableMask;
  f.radius = m.queryRadius;
}

// The argument must be an element of this crowd's member array, since its slot is found by pointer
// difference.
dtAreaFilter& dtAgentCrowd::memberFilter(const dtCrowdMember& m)
{
  dtCrowdMember& member = m_Members[slotOf(&m)];
  refreshFilter(member);
  return m_Filters[slotOf(&m)];
}

void dtAgentCrowd::setMemberParams(int index, const dtMemberParams& params)
{
  if (validIndex(index))
    m_Members[index].params = params;
}

// Changes only the stored position; the corridor stays where it was. moveMember moves both
// together.
void dtAgentCrowd::setMemberPosition(int index, const float* position)
{
  if (validIndex(index) && Finite3(position))
    std::memcpy(m_Members[index].position, position, 12);
}

void dtAgentCrowd::setMemberVelocity(int index, const float* velocity)
{
  if (validIndex(index) && Finite3(velocity))
    std::memcpy(m_Members[index].velocity, velocity, 12);
}

int dtAgentCrowd::collectActive(dtCrowdMember** out, int max)
{
  int n = 0;
  for (int i = 0; i < m_Capacity && n < max; ++i)
    if (m_Members[i].active)
      out[n++] = &m_Members[i];
  return n;
}

// Slides the corridor's start towards the target and, for a member with a query radius, then away
// from walls. The position is copied back from the corridor, so it may differ from the target but
// always agrees with the path.
void dtAgentCrowd::moveMember(int index, const float* target)
{
  if (!validIndex(index) || !Finite3(target) || m_Query == nullptr)
    return;
  dtCrowdMember& m = m_Members[index];
  refreshFilter(m);
  const dtAreaFilter& filter = m_Filters[index];
  m.corridor.moveStart(target, *m_Query, filter);
  if (m.queryRadius > 0.0f)
  {
    dtPolyId poly = m.corridor.firstPoly();
    float pushed[3];
    if (dtSucceeded(m_Query->pushClearOfWalls(poly, m.corridor.position(), filter, target, pushed)))
      m.corridor.moveStart(pushed, *m_Query, filter);
  }
  std::memcpy(m.position, m.corridor.position(), 12);
}

void dtAgentCrowd::haltMember(int index)
{
  if (validIndex(index))
    m_Members[index].halted = 1;
}

void dtAgentCrowd::resumeMember(int index)
{
  if (validIndex(index))
    m_Members[index].halted = 0;
}

void dtAgentCrowd::finishLink(int index)
{
  if (!validIndex(index))
    return;
  dtCrowdMember& m = m_Members[index];
  dtLinkTraversal& link = m_LinkTraversals[index];
  m.state = MEMBER_WALKING;
  Zero3(m.velocity);
  if (m_Mesh != nullptr)
    m_Mesh->setOffMeshLinkOccupied(link.linkPoly, false);
  link.active = 0;
}

// Shrinks the corridor to its first polygon at the member's position. The current velocity, the
// halted flag and any move order are kept.
void dtAgentCrowd::dropPath(int index)
{
  if (!validIndex(index))
    return;
  dtCrowdMember& m = m_Members[index];
  m.turnCount = 0;
  m.corridor.reset(m.corridor.firstPoly(), m.position);
  m.state = MEMBER_NO_PATH;
  Zero3(m.desiredVelocity);
  m_LinkTraversals[index].active = 0;
}

// Installs a path computed elsewhere. The member must stand on one of its polygons, or reach its
// own polygon when the corridor is moved to its position; otherwise it ends with no path.
void dtAgentCrowd::assignPath(int index, const float* target, const dtPolyId* path, int count, bool partial)
{
  if (!validIndex(index) || m_Query == nullptr)
    return;
  dtCrowdMember& m = m_Members[index];
  dtRouteCorridor& c = m.corridor;
  m_LinkTraversals[index].active = 0;
  m.turnCount = 0;
  dtPolyId current = c.firstPoly();
  // Keeps the member on its current polygon, with the corridor marked invalid.
  auto noPath = [&]() {
    c.reset(current, m.position);
    c.setValid(false);
    m.state = MEMBER_NO_PATH;
  };
  // A path the corridor cannot hold is no path at all.
  if (count <= 0 || path == nullptr || count > c.capacity() || !Finite3(target))
  {
    noPath();
    return;
  }
  // The part of the path behind the member is skipped: with path {5, 7, 9} and the member on 7, i
  // is 1 and the corridor gets {7, 9}. A member without a polygon takes the whole path.
  int i = -1;
  if (current == 0)
    i = 0;
  else
    for (int k = 0; k < count && i < 0; ++k)
      if (path[k] == current)
        i = k;
  if (i >= 0)
  {
    c.assign(target, path + i, count - i, partial);
    m.state = MEMBER_WALKING;
    return;
  }
  // The path does not contain the member's polygon. The whole path is loaded and its start moved
  // to the member; the result counts only if the corridor then begins with the polygon the member
  // was on.
  const float far[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  c.reset(path[0], far);
  c.assign(target, path, count, partial);
  refreshFilter(m);
  c.moveStart(m.position, *m_Query, m_Filters[index]);
  if (c.firstPoly() == current)
    m.state = MEMBER_WALKING;
  else
    noPath();
}

// The first turn point when there are any, else the corridor's target.
const float* dtAgentCrowd::steerPoint(const dtCrowdMember& m) const
{
  return m.turnCount > 0 ? m.turnPoints : m.corridor.target();
}

void dtAgentCrowd::markPathStale(int index)
{
  if (validIndex(index))
    m_Members[index].corridor.markStale(true);
}

const dtPlannerParams* dtAgentCrowd::plannerParams(int slot) const
{
  // The cast folds both bounds into one test, as a negative slot becomes a huge unsigned value.
  return unsigned(slot) < unsigned(kMaxPlannerSlots) ? &m_PlannerParams[slot] : nullptr;
}

void dtAgentCrowd::setPlannerParams(int slot, const dtPlannerParams& params)
{
  if (unsigned(slot) < unsigned(kMaxPlannerSlots))
    m_PlannerParams[slot] = params;
}

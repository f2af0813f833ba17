/*
 * Owns the single crowd and keeps it tied to one tile mesh. CreateCrowd empties the old crowd,
 * sizes the new one from the mesh's first tile, gives its query a height source and installs the
 * avoidance settings. Update then steps the simulation and lets the agents of active members read
 * their results back. Agents leave before the crowd is released, rebuilt or deleted, because
 * members and agents refer to each other.
 */
#include "Runtime/NavMesh/CrowdManager.h"

#include <cmath>
#include "Runtime/NavMesh/Crowd/AgentCrowd.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

namespace
{
  constexpr int kInitialCapacity = 4;
  constexpr int kSearchBudget = 100;
  constexpr float kMaxRadiusFactor = 10.0f;

  // Made and destroyed by the NavMeshSettings class's start-up and cleanup.
  CrowdManager* g_CrowdManager = nullptr;

  struct PlannerSlotSetup
  {
    uint8_t ringDivisions, ringCount, refineDepth;
  };
  // Sampling settings for crowd slots 1 to 4, so slot n reads entry n - 1: slot 4 gets 7
  // divisions, 3 rings and depth 3.
  constexpr PlannerSlotSetup kPlannerSlots[4] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
}

CrowdManager* GetCrowdManagerPtr()
{
  return g_CrowdManager;
}

void CreateCrowdManager()
{
  if (g_CrowdManager == nullptr)
    g_CrowdManager = new CrowdManager();
}

void DestroyCrowdManager()
{
  // The pointer is cleared after the delete, because the destructor makes the agents leave and
  // they reach the crowd through GetCrowdManagerPtr.
  delete g_CrowdManager;
  g_CrowdManager = nullptr;
}

CrowdManager::CrowdManager() = default;

CrowdManager::~CrowdManager()
{
  RemoveAllAgents();
  delete m_Crowd;
  delete m_HeightMeshQuery;
}

dtTileMeshQuery* CrowdManager::GetQuery() const
{
  return m_Crowd != nullptr ? m_Crowd->query() : nullptr;
}

const dtTileMesh* CrowdManager::GetMesh() const
{
  dtTileMeshQuery* query = GetQuery();
  return query != nullptr ? query->mesh() : nullptr;
}

void CrowdManager::RemoveAllAgents()
{
  if (m_Crowd == nullptr)
    return;
  for (int i = 0; i < m_Crowd->capacity(); ++i)
  {
    dtCrowdMember* member = m_Crowd->member(i);
    if (member == nullptr || !member->active)
      continue;
    // An agent takes itself out so that its stored index is cleared too; a member without an agent
    // is removed directly.
    if (NavMeshAgent* agent = static_cast<NavMeshAgent*>(member->params.userData))
      agent->RemoveFromCrowd();
    else
      m_Crowd->removeMember(i);
  }
}

void CrowdManager::Release()
{
  RemoveAllAgents();
  if (m_Crowd != nullptr)
    m_Crowd->release();
  // The height source points into the NavMesh's list: never past that NavMesh.
  if (m_HeightMeshQuery != nullptr)
    m_HeightMeshQuery->Clear();
}

void CrowdManager::CleanupForMesh(const dtTileMesh* mesh)
{
  if (mesh != nullptr && GetMesh() == mesh)
    Release();
}

void CrowdManager::CreateCrowd(dtTileMesh* mesh, const std::vector<HeightmapData>* heightmaps)
{
  CleanupForMesh(mesh);
  if (mesh == nullptr)
  {
    Release();
    return;
  }
  const dtTile* first = mesh->tileAt(0);
  // Without a first tile there is no header to take the agent radius, climb height and flags from,
  // so no crowd is set up.
  if (mesh->tileCount() == 0 || first == nullptr || first->header == nullptr)
    return;
  if (m_Crowd == nullptr)
    m_Crowd = new dtAgentCrowd();
  RemoveAllAgents();
  // The height source still points to the previous query and terrain list, so it is emptied before
  // the crowd is set up again.
  if (m_HeightMeshQuery != nullptr)
    m_HeightMeshQuery->Clear();
  const dtTileHeader& header = *first->header;
  // The radius limit follows the bake: a baked agent radius of 0.5 gives 5.
  m_Crowd->init(kInitialCapacity, header.agentRadius * kMaxRadiusFactor, mesh, kSearchBudget);
  dtTileMeshQuery* query = m_Crowd->query();

  if (query != nullptr)
  {
    // Bit 0 of the first tile's flags asks for the source even when there are no terrains.
    // Otherwise the query's source is set to null.
    if ((heightmaps != nullptr && !heightmaps->empty()) || (header.flags & 1) != 0)
    {
      if (m_HeightMeshQuery == nullptr)
        m_HeightMeshQuery = new HeightMeshQuery();
      m_HeightMeshQuery->Init(query, heightmaps, header.climbHeight);
      query->setHeightSource(m_HeightMeshQuery);
    }
    else
      query->setHeightSource(nullptr);
  }

  // Every baked link starts activated and unowned; the links re-apply theirs on waking.
  for (int t = 0; t < mesh->maxTileCount(); ++t)
  {
    const dtTile* tile = mesh->tileAt(t);
    if (tile == nullptr || tile->header == nullptr)
      continue;
    for (int i = 0; i < tile->header->offMeshCount; ++i)
    {
      // Polygon firstOffMeshPoly + i and link record i belong to the same link, so both are reset
      // in one pass.
      dtPolygon& poly = tile->polys[tile->header->firstOffMeshPoly + i];
      if (!poly.isOffMesh())
        continue;
      poly.vertices[4] = kDtLinkActivated;
      // The record too: a link waking with the override it had before sets it again.
      tile->offMeshLinks[i].costOverride = -1.0f;
      tile->offMeshLinks[i].owner = 0;
    }
  }

  if (const dtPlannerParams* base = m_Crowd->plannerParams(0))
    for (int slot = 1; slot <= 4; ++slot)
    {
      // Slot 0 supplies the values that the table does not replace.
      dtPlannerParams params = *base;
      params.ringDivisions = kPlannerSlots[slot - 1].ringDivisions;
      params.ringCount = kPlannerSlots[slot - 1].ringCount;
      params.refineDepth = kPlannerSlots[slot - 1].refineDepth;
      m_Crowd->setPlannerParams(slot, params);
    }
}

void CrowdManager::Update(float dt)
{
  if (m_Crowd == nullptr || m_Crowd->query() == nullptr)
    return;
  m_Crowd->step(dt, nullptr, nullptr);
  for (int i = 0; i < m_Crowd->capacity(); ++i)
  {
    dtCrowdMember* member = m_Crowd->member(i);
    if (member != nullptr && member->active)
      if (NavMeshAgent* agent = static_cast<NavMeshAgent*>(member->params.userData))
        agent->UpdateFromCrowd(dt);
  }
}

void CrowdManager::SetLayerCost(int layer, float cost)
{
  // The unsigned cast turns a negative layer into a large number, so one test rejects both ends of
  // the range.
  if (m_Crowd == nullptr || unsigned(layer) >= 32u)
    return;
  for (int i = 0; i < m_Crowd->capacity(); ++i)
  {
    dtCrowdMember* member = m_Crowd->member(i);
    if (member == nullptr || !member->active)
      continue;
    dtAreaFilter& filter = m_Crowd->memberFilter(*member);
    const float current = filter.areaCost[layer];
    // An equal cost leaves the path alone. A different one, or a NaN, is stored and marks the
    // member's path stale.
    if (current != cost || std::isnan(current) || std::isnan(cost))
    {
      filter.areaCost[layer] = cost;
      m_Crowd->markPathStale(i);
    }
  }
}

/*
 * Turns the stored tile bytes into a tile mesh with a query over it, and answers path, ray,
 * nearest point and edge questions from that pair. Reading may first convert the byte order, and
 * Awake then builds the mesh and, for the level's own NavMesh, the crowd on top of it. The queries
 * first snap the given points onto a polygon, except for the corner query, which works from a
 * stored path. Without a built mesh they return 0 or false.
 */
#include "Runtime/NavMesh/NavMesh.h"

#include <cmath>
#include <limits>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/NavMesh/CrowdManager.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(NavMesh, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NavMesh)

namespace
{
  constexpr int kPathSearchNodes = 2048;
  constexpr int kPathSearchIterations = 65535;

  const float kInf = std::numeric_limits<float>::infinity();

  // A miss is written as infinite position and distance, so a caller comparing distances never
  // takes it for a near hit.
  void MissHit(NavSurfaceHit& hit)
  {
    hit.position = Vector3f(kInf, kInf, kInf);
    hit.normal = Vector3f(0, 0, 0);
    hit.distance = kInf;
    hit.mask = 0;
    hit.hit = 0;
  }

  // Succeeds only when the status is plain success and a polygon was found, since a search can end
  // without one and leave id at 0.
  bool Located(const dtTileMeshQuery& query, const Vector3f& point, const Vector3f& extents,
               const dtAreaFilter& filter, dtPolyId& id, Vector3f& nearest)
  {
    id = 0;
    dtResult status = query.locateNearestPoly(point.GetPtr(), extents.GetPtr(), filter, id, nearest.GetPtr());
    return status == kDtSucceeded && id != 0;
  }
}

NavMesh* GetSceneNavMesh()
{
  NavMeshSettings* settings = GetNavMeshSettings();
  return settings != nullptr ? settings->GetNavMesh() : nullptr;
}

NavMesh::NavMesh(MemoryLabel label, CreationKind kind) : NamedObject(label, kind)
{
}

NavMesh::~NavMesh()
{
  DestroyMesh();
}

void NavMesh::DestroyMesh()
{
  // No crowd may outlive the mesh it walks on.
  if (m_Mesh != nullptr)
    if (CrowdManager* manager = GetCrowdManagerPtr())
      manager->CleanupForMesh(m_Mesh);
  // The query goes before the mesh it was initialised on. Both pointers are nulled so that a later
  // call, from Create or the destructor, does not free them twice.
  dtDestroyTileMeshQuery(m_Query);
  dtDestroyTileMesh(m_Mesh);
  m_Query = nullptr;
  m_Mesh = nullptr;
}

void NavMesh::AfterRead(bool swapBytes)
{
  // Cleared on each read, so a failed conversion does not block data read later.
  m_MeshDataUnreadable = false;
  if (!swapBytes || m_MeshData.empty())
    return;
  if (!dtNavMeshSetSwapEndian(m_MeshData.data(), m_MeshData.size(), true))
  {
    ErrorString("!dtNavMeshSetSwapEndian (&data[0], data.size ())");
    m_MeshDataUnreadable = true;
  }
}

void NavMesh::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // Create destroys the old mesh, which also releases a crowd walking on it, so the crowd has to
  // be built again below.
  Create();
  // A level's settings may wake before the NavMesh they name: the crowd then goes
  // onto the mesh as soon as there is one.
  if (m_Mesh != nullptr && GetSceneNavMesh() == this)
    if (CrowdManager* manager = GetCrowdManagerPtr())
      manager->CreateCrowd(m_Mesh, &m_Heightmaps);
}

void NavMesh::Create()
{
  DestroyMesh();
  // An asset without data is not an error: it simply has no mesh, and the queries report nothing.
  if (m_MeshData.empty())
    return;
  bool built = false;
  dtResult loaded = kDtFailed;
  if (!m_MeshDataUnreadable)
  {
    m_Mesh = dtCreateTileMesh();
    m_Query = dtCreateTileMeshQuery();
    if (m_Mesh != nullptr)
      loaded = m_Mesh->loadTileSet(m_MeshData.data(), m_MeshData.size());
    // The order of the tests matters: the query is initialised only on a mesh whose tiles have
    // loaded.
    built = m_Mesh != nullptr && m_Query != nullptr && !dtFailed(loaded) && !dtFailed(m_Query->init(m_Mesh, kPathSearchNodes));
  }
  if (!built)
  {
    if ((loaded & kDtDamagedGrid) != 0)
      ErrorStringObject("NavMesh data is damaged: its tile size is not finite and positive.", this);
    ErrorString("Creating NavMesh failed");
    // Frees whichever half was made, so that m_Query is never left set without a usable mesh
    // behind it.
    DestroyMesh();
    return;
  }
  const dtTile* first = m_Mesh->tileAt(0);
  // The box used to snap points is as wide as the baked agent's radius and as tall as its height,
  // so points further off than that find no polygon.
  if (first != nullptr && first->header != nullptr)
    m_QueryExtents = Vector3f(first->header->agentRadius, first->header->agentHeight, first->header->agentRadius);
  else
    m_QueryExtents = Vector3f(1, 1, 1);
}

int NavMesh::CalculatePolygonPath(const Vector3f& source, const Vector3f& target, const dtAreaFilter& filter,
                                  NavMeshPath& path) const
{
  if (m_Query == nullptr)
    return 0;
  dtPolyId endRef = 0, startRef = 0;
  Vector3f endPos, startPos;
  // Both ends must lie on the mesh. The target is looked up first, and a failure at either end
  // returns before the path record is written.
  m_Query->locateNearestPoly(target.GetPtr(), m_QueryExtents.GetPtr(), filter, endRef, endPos.GetPtr());
  if (endRef == 0)
    return 0;
  m_Query->locateNearestPoly(source.GetPtr(), m_QueryExtents.GetPtr(), filter, startRef, startPos.GetPtr());
  if (startRef == 0)
    return 0;

  // The caller's filter still decides which polygons may be walked, but its costs are replaced in
  // this copy by the project's layer costs when those exist.
  dtAreaFilter costs = filter;
  if (NavMeshLayers* layers = GetNavMeshLayers())
    for (int i = 0; i < kNavMeshLayerCount; ++i)
      costs.areaCost[i] = layers->GetLayerCost(unsigned(i));

  int count = 0;
  // The search runs in three stages, and a failure in one skips the next. The large iteration
  // budget is meant to let a single call do the work that could otherwise be spread over several.
  dtResult status = m_Query->beginPathSearch(startRef, endRef, startPos.GetPtr(), endPos.GetPtr(), costs);
  if (!dtFailed(status))
    status = m_Query->continuePathSearch(kPathSearchIterations, nullptr);
  if (!dtFailed(status))
    status = m_Query->finishPathSearch(path.polygons, kNavMeshPathMaxPolygons, count);

  // Remembers the link state the path was computed under, so that a later change of the counter
  // can be noticed.
  path.timestamp = m_Mesh->linkStateCounter();
  path.polygonCount = dtFailed(status) ? 0 : count;
  // The snapped points are stored, not the caller's, because the corners are later computed
  // between them.
  path.sourcePosition = startPos;
  path.targetPosition = endPos;
  if (dtFailed(status))
  {
    path.status = kPathInvalid;
    return 0;
  }
  // A path that ends on a polygon other than the target's is partial: ending on polygon 7 when the
  // target lies on 9 gives kPathPartial.
  path.status = count >= 1 && path.polygons[count - 1] != endRef ? kPathPartial : kPathComplete;
  return count;
}

int NavMesh::CalculatePathCorners(const NavMeshPath& path, Vector3f* corners, int maxCorners) const
{
  // Scripts hand in counts: a count past the record's polygons is refused.
  if (m_Query == nullptr || corners == nullptr || maxCorners <= 0 || path.polygonCount <= 0 ||
      path.polygonCount > kNavMeshPathMaxPolygons)
    return 0;
  // A path over 256 polygons is allowed 258 corners, leaving room for the start and the end.
  if (maxCorners > kNavMeshPathMaxPolygons + 2)
    maxCorners = kNavMeshPathMaxPolygons + 2;
  // The record may be older than the current mesh, so one polygon id that is no longer valid
  // rejects the whole path.
  for (int i = 0; i < path.polygonCount; ++i)
    if (!m_Mesh->isValidPolyId(path.polygons[i]))
      return 0;
  int count = 0;
  dtResult status = m_Query->straightPath(path.sourcePosition.GetPtr(), path.targetPosition.GetPtr(), path.polygons,
                                          path.polygonCount, corners->GetPtr(), nullptr, nullptr, maxCorners, count);
  return status == kDtSucceeded ? count : 0;
}

// True means the way is blocked. False means either a clear ray, with hit filled in at the target,
// or no mesh or start polygon, with hit left untouched.
bool NavMesh::Raycast(const Vector3f& source, const Vector3f& target, NavSurfaceHit& hit, const dtAreaFilter& filter) const
{
  if (m_Query == nullptr)
    return false;
  dtPolyId startRef;
  Vector3f start;
  if (!Located(*m_Query, source, m_QueryExtents, filter, startRef, start))
    return false;
  float t = 1.0f, cost = 0.0f;
  uint32_t mask = 0;
  Vector3f normal(0, 0, 0);
  m_Query->castRayWithCost(startRef, start.GetPtr(), target.GetPtr(), filter, t, normal.GetPtr(), mask, cost);
  if (t < 1.0f)
  {
    hit.mask = mask;
    hit.hit = 1;
    // t is the fraction travelled from the snapped start: from x = 0 to x = 10, t = 0.3 gives x =
    // 3. The distance is measured from the caller's original point.
    hit.position = start + (target - start) * t;
    hit.distance = Magnitude(hit.position - source);
    hit.normal = normal;
    return true;
  }
  hit.mask = 0;
  hit.hit = 0;
  hit.position = target;
  hit.distance = Magnitude(target - source);
  hit.normal = Vector3f(0, 0, 0);
  return false;
}

bool NavMesh::SamplePosition(const Vector3f& point, NavSurfaceHit& hit, const dtAreaFilter& filter, float maxDistance) const
{
  if (m_Query == nullptr)
    return false;
  const Vector3f extents(maxDistance, maxDistance, maxDistance);
  dtPolyId ref = 0;
  Vector3f nearest(0, 0, 0);
  m_Query->locateNearestPoly(point.GetPtr(), extents.GetPtr(), filter, ref, nearest.GetPtr());
  const float d = Magnitude(nearest - point);
  // NaN distances fail as well.
  if (ref == 0 || !(d <= maxDistance))
  {
    MissHit(hit);
    return false;
  }
  hit.position = nearest;
  hit.normal = Vector3f(0, 0, 0);
  hit.distance = d;
  hit.mask = m_Query->polyFlags(ref);
  hit.hit = 1;
  return true;
}

bool NavMesh::FindClosestEdge(const Vector3f& point, NavSurfaceHit& hit, const dtAreaFilter& filter) const
{
  if (m_Query == nullptr)
    return false;
  dtPolyId startRef;
  Vector3f start;
  if (!Located(*m_Query, point, m_QueryExtents, filter, startRef, start))
    return false;
  hit.distance = kInf;
  uint32_t mask = hit.mask;
  dtResult status = m_Query->findClosestEdge(startRef, start.GetPtr(), filter, hit.position.GetPtr(), hit.normal.GetPtr(), mask);
  hit.mask = mask;
  // Measured from the caller's point, not from the snapped start the edge search began at.
  hit.distance = Magnitude(hit.position - point);
  hit.hit = status == kDtSucceeded ? 1 : 0;
  return hit.hit != 0;
}

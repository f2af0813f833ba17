/*
 * Holds a path of polygon ids with a position at each end and keeps them in step as either end
 * moves. The mesh query runs the walk, ray or search and hands back the polygons it went through;
 * the free splice functions merge that list into the path in place, and their result becomes the
 * new count. init has to supply the buffer first: until then the count is 0 and the moving and
 * replanning methods return at once.
 */
#include "Runtime/NavMesh/Crowd/RouteCorridor.h"
#include <cmath>
#include <cstring>
#include "Runtime/NavMesh/TileMesh/NavMeshAlloc.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

namespace
{
void Copy3(float* out, const float* in)
{
  std::memcpy(out, in, 12);
}

int Min(int a, int b)
{
  return a < b ? a : b;
}

int Max(int a, int b)
{
  return a > b ? a : b;
}

// The highest path index holding any listed id, with the smallest list index
// that matches it; false when nothing matches.
bool FindFromStart(const dtPolyId* path, int count, const dtPolyId* list, int listCount, int& i, int& j)
{
  // Going from the back finds the match that skips most of the path.
  for (i = count - 1; i >= 0; --i)
  {
    // The inner loop runs on after a match, so j ends at the smallest index: list 7, 8, 7 and path
    // polygon 7 give j = 0.
    j = -1;
    for (int k = listCount - 1; k >= 0; --k)
      if (path[i] == list[k])
        j = k;
    if (j >= 0)
      return true;
  }
  return false;
}
}

// Joins a walk to the front. The list runs from the old start to the new one, so it is written
// backwards: path 10, 11, 12 with list 10, 20 gives i = 0, j = 0, req = 2 and the path 20, 10, 11,
// 12. List 10, 11 matches at i = 1, j = 1 and shortens the path to 11, 12.
int dtSpliceMovedStart(dtPolyId* path, int count, int capacity, const dtPolyId* list, int listCount)
{
  int i, j;
  if (!FindFromStart(path, count, list, listCount, i, j))
    return count;
  int req = listCount - j;
  // A walk longer than the whole buffer keeps its latest polygons only.
  if (req > capacity)
    req = capacity;
  int keep = Max(0, count - Min(i + 1, count));
  keep = Min(keep, capacity - req);
  // The kept tail must move before the walk is written over its old place.
  if (keep > 0)
    std::memmove(&path[req], &path[i + 1], sizeof(dtPolyId) * size_t(keep));
  for (int m = 0; m < req; ++m)
    path[m] = list[listCount - 1 - m];
  return req + keep;
}

// Joins a walk to the back, at the first path polygon the list also holds. Path 10, 11, 12 with
// list 12, 11 joins at 11 and returns 2; with list 12, 13 it joins at 12 and returns 4.
int dtSpliceMovedEnd(dtPolyId* path, int count, int capacity, const dtPolyId* list, int listCount)
{
  for (int i = 0; i < count; ++i)
  {
    int j = -1;
    for (int k = listCount - 1; k >= 0; --k)
      if (path[i] == list[k])
        j = k;
    if (j < 0)
      continue;
    // Polygons that do not fit behind the join are dropped.
    int n = Min(listCount - (j + 1), capacity - (i + 1));
    if (n < 0)
      n = 0;
    if (n > 0)
      std::memmove(&path[i + 1], &list[j + 1], sizeof(dtPolyId) * size_t(n));
    return i + 1 + n;
  }
  return count;
}

// Puts the list's first j ids before the shared polygon, which stays as the head of the kept tail.
// Path 10, 11, 12, 13 with list 10, 20, 13 gives i = 3, j = 2 and the path 10, 20, 13. With j == 0
// the list has nothing to put there.
int dtSpliceShortcut(dtPolyId* path, int count, int capacity, const dtPolyId* list, int listCount)
{
  int i, j;
  if (!FindFromStart(path, count, list, listCount, i, j) || j == 0)
    return count;
  if (j > capacity)
    j = capacity;
  int keep = Max(0, count - i);
  keep = Min(keep, capacity - j);
  if (keep > 0)
    std::memmove(&path[j], &path[i], sizeof(dtPolyId) * size_t(keep));
  std::memcpy(path, list, sizeof(dtPolyId) * size_t(j));
  return j + keep;
}

dtRouteCorridor::dtRouteCorridor()
    : m_Position{0, 0, 0}, m_Target{0, 0, 0}, m_Mesh(nullptr), m_Path(nullptr), m_PathCount(0), m_Capacity(0),
      m_Flags(kCorridorValid), m_MeshVersion(0)
{
}

dtRouteCorridor::~dtRouteCorridor()
{
  releaseBuffer();
}

// Delegating to the default constructor gives the assignment a null buffer to release instead of
// an unset pointer.
dtRouteCorridor::dtRouteCorridor(dtRouteCorridor&& other) noexcept : dtRouteCorridor()
{
  *this = static_cast<dtRouteCorridor&&>(other);
}

dtRouteCorridor& dtRouteCorridor::operator=(dtRouteCorridor&& other) noexcept
{
  if (this == &other)
    return *this;
  releaseBuffer();
  Copy3(m_Position, other.m_Position);
  Copy3(m_Target, other.m_Target);
  m_Mesh = other.m_Mesh;
  m_Path = other.m_Path;
  m_PathCount = other.m_PathCount;
  m_Capacity = other.m_Capacity;
  m_Flags = other.m_Flags;
  m_MeshVersion = other.m_MeshVersion;
  // Without this both destructors would release the same buffer.
  other.m_Path = nullptr;
  other.m_PathCount = other.m_Capacity = 0;
  return *this;
}

void dtRouteCorridor::releaseBuffer()
{
  dtRelease(m_Path);
  m_Path = nullptr;
  m_PathCount = 0;
  m_Capacity = 0;
}

uint32_t dtRouteCorridor::currentMeshVersion() const
{
  return m_Mesh != nullptr ? m_Mesh->linkStateCounter() : 0;
}

// The earlier buffer goes first, so a failed init leaves capacity 0.
bool dtRouteCorridor::init(const dtTileMesh* mesh, int capacity)
{
  releaseBuffer();
  m_Mesh = mesh;
  if (capacity <= 0)
    return false;
  m_Path = static_cast<dtPolyId*>(dtAllocate(sizeof(dtPolyId) * size_t(capacity)));
  if (m_Path == nullptr)
    return false;
  m_Capacity = capacity;
  m_PathCount = 0;
  m_Flags = kCorridorValid;
  m_MeshVersion = currentMeshVersion();
  return true;
}

void dtRouteCorridor::reset(dtPolyId poly, const float* pos)
{
  Copy3(m_Position, pos);
  Copy3(m_Target, pos);
  if (m_Capacity > 0)
  {
    m_Path[0] = poly;
    m_PathCount = 1;
  }
  m_Flags = kCorridorValid;
  m_MeshVersion = currentMeshVersion();
}

bool dtRouteCorridor::assign(const float* target, const dtPolyId* path, int count, bool partial)
{
  if (count < 0 || count > m_Capacity)
    return false;
  Copy3(m_Target, target);
  // The ids may already sit in this buffer, or overlap it, hence the test and memmove.
  if (count > 0 && path != m_Path)
    std::memmove(m_Path, path, sizeof(dtPolyId) * size_t(count));
  m_PathCount = count;
  m_Flags = uint8_t(kCorridorValid | (partial ? kCorridorPartial : 0));
  return true;
}

void dtRouteCorridor::arrive()
{
  Copy3(m_Position, m_Target);
  if (m_PathCount > 0)
  {
    m_Path[0] = m_Path[m_PathCount - 1];
    m_PathCount = 1;
  }
}

void dtRouteCorridor::setValid(bool valid)
{
  m_Flags = valid ? uint8_t(m_Flags | kCorridorValid) : uint8_t(m_Flags & ~kCorridorValid);
}

void dtRouteCorridor::markStale(bool stale)
{
  // 0 is also the version reported when there is no mesh.
  m_MeshVersion = stale ? 0 : currentMeshVersion();
}

void dtRouteCorridor::setPosition(const float* pos)
{
  Copy3(m_Position, pos);
}

// Takes the point the slide reached, which may fall short of pos. Purely vertical moves are
// ignored, and a failed slide changes nothing.
void dtRouteCorridor::moveStart(const float* pos, const dtTileMeshQuery& query, const dtAreaFilter& filter)
{
  float dx = pos[0] - m_Position[0], dz = pos[2] - m_Position[2];
  if (dx * dx + dz * dz == 0.0f || m_PathCount == 0)
    return;
  float result[3];
  dtPolyId visited[kMaxWalk];
  int visitedCount = 0;
  if (dtFailed(query.slideAlongSurface(m_Path[0], m_Position, pos, filter, result, visited, kMaxWalk,
                                       visitedCount)))
    return;
  m_PathCount = dtSpliceMovedStart(m_Path, m_PathCount, m_Capacity, visited, visitedCount);
  // Looked up after the splice, which has put the polygon walked onto at m_Path[0].
  float height = m_Position[1];
  if (dtSucceeded(query.polyHeight(m_Path[0], result, height)))
    result[1] = height;
  else
    result[1] = m_Position[1];
  Copy3(m_Position, result);
}

void dtRouteCorridor::moveEnd(const float* pos, const dtTileMeshQuery& query, const dtAreaFilter& filter)
{
  if (m_PathCount == 0)
    return;
  float result[3];
  dtPolyId visited[kMaxWalk];
  int visitedCount = 0;
  if (dtFailed(query.slideAlongSurface(m_Path[m_PathCount - 1], m_Target, pos, filter, result, visited, kMaxWalk,
                                       visitedCount)))
    return;
  m_PathCount = dtSpliceMovedEnd(m_Path, m_PathCount, m_Capacity, visited, visitedCount);
  Copy3(m_Target, result);
}

int dtRouteCorridor::turnPoints(float* points, uint8_t* flags, dtPolyId* polys, int max,
                                const dtTileMeshQuery& query, const dtAreaFilter& filter) const
{
  (void)filter;
  if (m_PathCount == 0 || max <= 0)
    return 0;
  int count = 0;
  if (dtFailed(query.straightPath(m_Position, m_Target, m_Path, m_PathCount, points, flags, polys, max, count)))
    return 0;
  // Points within 0.01 of the position (1e-4 squared) count as reached and leave the three arrays
  // together. An off-mesh corner stays however close, since the link still has to be taken.
  while (count > 0)
  {
    if (flags[0] & kDtCornerOffMesh)
      break;
    float dx = points[0] - m_Position[0], dz = points[2] - m_Position[2];
    if (dx * dx + dz * dz > 1e-4f)
      break;
    --count;
    std::memmove(points, points + 3, sizeof(float) * 3 * size_t(count));
    std::memmove(flags, flags + 1, size_t(count));
    std::memmove(polys, polys + 1, sizeof(dtPolyId) * size_t(count));
  }
  // An off-mesh corner, if there is one, becomes the last point returned.
  for (int i = 0; i < count; ++i)
    if (flags[i] & kDtCornerOffMesh)
    {
      count = i + 1;
      break;
    }
  return count;
}

void dtRouteCorridor::shortcut(const float* next, float range, const dtTileMeshQuery& query,
                               const dtAreaFilter& filter)
{
  if (m_PathCount == 0)
    return;
  float dx = next[0] - m_Position[0], dz = next[2] - m_Position[2];
  float dist = std::sqrt(dx * dx + dz * dz);
  if (dist < 0.01f)
    return;
  // The ray is stretched past next to skip more of the path. With range 10 and next 2 away, dist
  // becomes 2.01 and the goal lies about 9.95 away. A next beyond range gives a factor of 1.
  dist = std::fmin(dist + 0.01f, range);
  float goal[3];
  for (int k = 0; k < 3; ++k)
    goal[k] = m_Position[k] + (next[k] - m_Position[k]) * (range / dist);
  dtPolyId collected[kMaxShortcut];
  int collectedCount = 0;
  float t = 0.0f, hit[3], normal[3];
  dtResult r = query.castThickRay(m_Path[0], m_Position, goal, filter, filter.radius, t, hit, normal, collected,
                                  kMaxShortcut, &collectedCount);
  if (dtFailed(r))
    return;
  // The ray must have run practically its whole length for its polygons to replace the path's
  // front.
  if (collectedCount > 1 && t > 0.99f)
    m_PathCount = dtSpliceShortcut(m_Path, m_PathCount, m_Capacity, collected, collectedCount);
}

bool dtRouteCorridor::localReplan(dtTileMeshQuery& query, const dtAreaFilter& filter)
{
  // Shorter paths have no polygon between their ends to save.
  if (m_PathCount < 3)
    return false;
  dtResult status = query.beginPathSearch(m_Path[0], m_Path[m_PathCount - 1], m_Position, m_Target, filter);
  if (!dtFailed(status))
    status = query.continuePathSearch(kReplanIterations, nullptr);
  if (!dtSucceeded(status))
    return false;
  dtPolyId ids[kReplanIterations];
  int n = 0;
  status = query.finishPartialPathSearch(m_Path, m_PathCount, ids, kReplanIterations, n);
  if (!dtSucceeded(status) || n <= 0)
    return false;
  m_PathCount = dtSpliceShortcut(m_Path, m_PathCount, m_Capacity, ids, n);
  return true;
}

void dtRouteCorridor::abandonAfterDroppedLink()
{
  setValid(false);
}

// Cuts the path up to and including the link: 10, 11, 90, 12 with link 90 gives k = 2, drop = 3,
// refs 11 and 90, and the path 12. A link at index 0 is not cut and gives 0 as the polygon before
// it. A link ending a longer path is refused with nothing changed.
bool dtRouteCorridor::crossLink(dtPolyId link, dtPolyId* refs, float* start, float* end,
                                const dtTileMeshQuery& query)
{
  (void)query;
  int k = -1;
  for (int i = 0; i < m_PathCount; ++i)
    if (m_Path[i] == link)
    {
      k = i;
      break;
    }
  if (k < 0 || (k >= 1 && k == m_PathCount - 1))
    return false;
  dtPolyId before = 0;
  if (k >= 1)
  {
    before = m_Path[k - 1];
    int drop = k + 1;
    m_PathCount -= drop;
    std::memmove(m_Path, m_Path + drop, sizeof(dtPolyId) * size_t(m_PathCount));
  }
  refs[0] = before;
  refs[1] = link;
  if (m_Mesh == nullptr || dtFailed(m_Mesh->offMeshEndpoints(before, link, start, end)))
  {
    // The path may be cut already, so the corridor is given up instead of restored.
    abandonAfterDroppedLink();
    return false;
  }
  Copy3(m_Position, end);
  return true;
}

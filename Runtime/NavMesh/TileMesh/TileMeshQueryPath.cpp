// dtTileMeshQuery: the sliced path search, portals and straight paths.
#include <cfloat>
#include <cmath>
#include <cstring>
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

namespace
{
// Just under 1, so that rounding does not push the estimate above the real distance; with travel
// costing at least one per unit, the estimate stays a lower bound.
const float kHeuristicScale = 0.999f;
// Compared with squared distances: points closer than 1/16384 of a unit count as the same.
const float kSamePointSq = 1.0f / (16384.0f * 16384.0f);

float Dist3(const float* a, const float* b)
{
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool SamePoint(const float* a, const float* b)
{
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz < kSamePointSq;
}

// Twice the signed area of the triangle in the xz plane, ignoring height. Looking along +z from a
// to b, a point c at greater x gives a positive value, which straightPath reads as lying to the
// right.
float Area2(const float* a, const float* b, const float* c)
{
  return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

bool Finite3(const float* p)
{
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

void Copy3(float* out, const float* in)
{
  std::memcpy(out, in, 12);
}
}

void dtTileMeshQuery::clearSearchState()
{
  // Zero is not in progress, so continuePathSearch does nothing until a new search begins.
  m_Status = 0;
  m_BestNode = nullptr;
  m_BestNodeHeuristic = 0.0f;
  m_StartId = m_EndId = 0;
  std::memset(m_StartPos, 0, sizeof(m_StartPos));
  std::memset(m_EndPos, 0, sizeof(m_EndPos));
  m_Filter = nullptr;
}

float dtTileMeshQuery::travelCost(const float* from, const float* to, const dtTile* tile, const dtPolygon* poly,
                                  const dtAreaFilter& filter) const
{
  float factor = filter.areaCost[poly->area()];
  // An off-mesh link can carry its own cost in place of the area's. Links are numbered from the
  // tile's first off-mesh polygon: polygon 12 with firstOffMeshPoly 10 uses entry 2.
  if (poly->isOffMesh() && (poly->vertices[4] & kDtLinkCostOverride))
    factor = tile->offMeshLinks[int(poly - tile->polys) - tile->header->firstOffMeshPoly].costOverride;
  // Costs below the heuristic's scale would overestimate what is left, and costs
  // of zero or less (or NaN) would let a search loop: one per unit is the floor.
  if (!(factor >= 1.0f))
    factor = 1.0f;
  return Dist3(from, to) * factor;
}

dtResult dtTileMeshQuery::beginPathSearch(dtPolyId startId, dtPolyId endId, const float* startPos,
                                          const float* endPos, const dtAreaFilter& filter)
{
  clearSearchState();
  // Set before the checks, so that after a rejected call the later continue and finish calls fail
  // instead of running on old state.
  m_Status = kDtFailed;
  m_StartId = startId;
  m_EndId = endId;
  Copy3(m_StartPos, startPos);
  Copy3(m_EndPos, endPos);
  m_Filter = &filter;
  if (m_Mesh == nullptr || m_NodePool == nullptr || startId == 0 || endId == 0 || !m_Mesh->isValidPolyId(startId) ||
      !m_Mesh->isValidPolyId(endId) || !Finite3(startPos) || !Finite3(endPos))
    return kDtFailed | kDtInvalidParam;
  // Nothing to search: the pool stays untouched, and the finish calls recognise this case by the
  // equal ids.
  if (startId == endId)
  {
    m_Status = kDtSucceeded;
    return kDtSucceeded;
  }
  m_NodePool->clear();
  m_OpenList->clear();
  float closest[3];
  // Estimates from the point of the start polygon nearest to the goal rather than from startPos.
  closestPointOnPolyOrLink(startId, endPos, closest);
  float h = kHeuristicScale * Dist3(endPos, closest);
  dtSearchNode* start = m_NodePool->acquire(startId);
  Copy3(start->pos, startPos);
  start->cost = 0.0f;
  start->total = h;
  start->parentAndFlags = kDtNodeOpen;
  m_OpenList->push(start);
  m_Status = kDtInProgress;
  // Starting with the start node gives finishPathSearch a chain to return even before the first
  // slice.
  m_BestNode = start;
  m_BestNodeHeuristic = h;
  return m_Status;
}

dtResult dtTileMeshQuery::continuePathSearch(int maxIterations, int* iterationsDone)
{
  int iterations = 0;
  if (iterationsDone != nullptr)
    *iterationsDone = 0;
  if (!dtInProgress(m_Status))
    return m_Status;
  // The mesh may have changed between slices, so both ends are checked again before any node is
  // expanded.
  if (!m_Mesh->isValidPolyId(m_StartId) || !m_Mesh->isValidPolyId(m_EndId))
  {
    m_Status = kDtFailed;
    return kDtFailed;
  }
  const dtAreaFilter& filter = *m_Filter;
  while (iterations < maxIterations && !m_OpenList->empty())
  {
    dtSearchNode* best = m_OpenList->pop();
    ++iterations;
    best->parentAndFlags = (best->parentAndFlags & ~kDtNodeOpen) | kDtNodeClosed;
    // The search stops when the end polygon is popped, not when it is first reached, since a
    // cheaper way in may still turn up while it is open.
    if (best->id == m_EndId)
    {
      m_BestNode = best;
      m_Status = kDtSucceeded | (m_Status & kDtDetailMask);
      break;
    }
    const dtTile* bestTile;
    const dtPolygon* bestPoly;
    if (dtFailed(m_Mesh->resolvePolyId(best->id, bestTile, bestPoly)))
    {
      m_Status = kDtFailed;
      break;
    }
    dtSearchNode* parentNode = m_NodePool->atIndexPlusOne(best->parent());
    dtPolyId parentId = parentNode != nullptr ? parentNode->id : 0;
    if (parentId != 0 && !m_Mesh->isValidPolyId(parentId))
    {
      m_Status = kDtFailed;
      break;
    }
    for (uint32_t l = bestPoly->firstLink; l != kDtNullLink; l = bestTile->links[l].next)
    {
      dtPolyId neighbourId = bestTile->links[l].target;
      // Stepping straight back to the parent cannot shorten the way.
      if (neighbourId == 0 || neighbourId == parentId)
        continue;
      const dtTile* nTile;
      const dtPolygon* nPoly;
      m_Mesh->resolvePolyIdUnchecked(neighbourId, nTile, nPoly);
      if (!filter.passes(neighbourId, nTile, nPoly))
        continue;
      dtSearchNode* node = m_NodePool->acquire(neighbourId);
      // The search goes on with the nodes it has, and the detail bit tells the caller that the
      // path may not be the best one.
      if (node == nullptr)
      {
        m_Status |= kDtOutOfNodes;
        continue;
      }
      // The position is fixed the first time a polygon is reached; a cheaper way found later keeps
      // it and changes only cost and parent.
      if (!node->isOpen() && !node->isClosed())
      {
        float left[3], right[3];
        if (dtFailed(portalPoints(best->id, bestPoly, bestTile, neighbourId, nPoly, nTile, left, right)))
        {
          // A link without its portal: the search cannot go on soundly.
          m_Status = kDtFailed;
          if (iterationsDone != nullptr)
            *iterationsDone = iterations;
          return kDtFailed;
        }
        float d[3] = {right[0] - left[0], right[1] - left[1], right[2] - left[2]};
        float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // A portal shorter than 0.01 units has no useful direction, and dividing by its squared
        // length would be unstable, so its left end is used.
        if (len2 > 0.0001f)
        {
          float t = ((best->pos[0] - left[0]) * d[0] + (best->pos[1] - left[1]) * d[1] +
                     (best->pos[2] - left[2]) * d[2]) / len2;
          // Crosses at the portal point nearest to the current position, kept 5% away from both
          // ends. On a portal from x = 0 to x = 10 reached from x = -3, t is -0.3, clamped to
          // 0.05, and the crossing lies at x = 0.5.
          t = t < 0.05f ? 0.05f : (t > 0.95f ? 0.95f : t);
          for (int k = 0; k < 3; ++k)
            node->pos[k] = left[k] + d[k] * t;
        }
        else
          Copy3(node->pos, left);
      }
      // The stretch to the portal lies in the polygon being left, so that polygon sets the price.
      float cost = best->cost + travelCost(best->pos, node->pos, bestTile, bestPoly, filter);
      float heuristic;
      // The last leg to the end position is known here, so it is added as real cost and nothing is
      // left to estimate.
      if (neighbourId == m_EndId)
      {
        cost += travelCost(node->pos, m_EndPos, nTile, nPoly, filter);
        heuristic = 0.0f;
      }
      else
      {
        float closest[3];
        closestPointOnPolyOrLink(neighbourId, m_EndPos, closest);
        heuristic = kHeuristicScale * Dist3(m_EndPos, closest);
      }
      float total = cost + heuristic;
      // Tracks the node estimated closest to the goal, whatever its cost, as the end of a partial
      // path.
      if (heuristic < m_BestNodeHeuristic)
      {
        m_BestNodeHeuristic = heuristic;
        m_BestNode = node;
      }
      if ((node->isOpen() || node->isClosed()) && total >= node->total)
        continue;
      // Read before the flags change: an open node is already in the list and must be reordered
      // there, not pushed a second time.
      bool wasOpen = node->isOpen();
      node->setParent(m_NodePool->indexPlusOne(best));
      node->cost = cost;
      node->total = total;
      // A closed node reached more cheaply is opened again, so that the saving spreads to its
      // neighbours.
      node->parentAndFlags &= ~kDtNodeClosed;
      if (wasOpen)
        m_OpenList->modify(node);
      else
      {
        node->parentAndFlags |= kDtNodeOpen;
        if (!m_OpenList->push(node))
          m_Status |= kDtOutOfNodes;
      }
    }
  }
  // All that could be reached has been expanded without popping the end. This counts as success;
  // finishPathSearch marks the result partial when the best node is not the end polygon.
  if (dtInProgress(m_Status) && m_OpenList->empty())
    m_Status = kDtSucceeded | (m_Status & kDtDetailMask);
  if (iterationsDone != nullptr)
    *iterationsDone = iterations;
  return m_Status;
}

namespace
{
// Reverses the parent chain ending at `last` and stores it from the start.
dtResult StoreChain(dtSearchNodePool& pool, dtSearchNode* last, dtPolyId* path, int maxPath, int& count)
{
  // Reverses the parent links in place instead of using a second buffer. Afterwards they lead from
  // the start towards the end, so the chain cannot be read again in its old direction.
  dtSearchNode* prev = nullptr;
  dtSearchNode* node = last;
  // Bounds the walk by the number of nodes in use, so a chain that loops back on itself still
  // ends.
  int guard = pool.used();
  while (node != nullptr && guard-- >= 0)
  {
    // Has to be read before setParent overwrites the link.
    dtSearchNode* next = pool.atIndexPlusOne(node->parent());
    node->setParent(pool.indexPlusOne(prev));
    prev = node;
    node = next;
  }
  dtResult details = 0;
  count = 0;
  node = prev;
  guard = pool.used();
  while (node != nullptr && guard-- >= 0)
  {
    if (count >= maxPath)
    {
      details |= kDtBufferTooSmall;
      break;
    }
    path[count++] = node->id;
    // Filling the last slot sets the flag at once, so a path of 4 polygons in a buffer of 4 is
    // complete and still reported as too small.
    if (count >= maxPath)
    {
      details |= kDtBufferTooSmall;
      break;
    }
    node = pool.atIndexPlusOne(node->parent());
  }
  return details;
}
}

dtResult dtTileMeshQuery::finishPathSearch(dtPolyId* path, int maxPath, int& count)
{
  count = 0;
  // A search still in progress is not a failure, which allows a caller to stop early and take the
  // best path so far.
  if (dtFailed(m_Status) || path == nullptr || maxPath <= 0)
  {
    clearSearchState();
    return kDtFailed | (path == nullptr || maxPath <= 0 ? kDtInvalidParam : 0);
  }
  dtResult details = m_Status & kDtDetailMask;
  if (m_StartId == m_EndId)
  {
    path[0] = m_StartId;
    count = 1;
  }
  else
  {
    // The chain ends at the polygon estimated closest to the goal instead of the goal itself.
    if (m_BestNode->id != m_EndId)
      details |= kDtPartialResult;
    details |= StoreChain(*m_NodePool, m_BestNode, path, maxPath, count);
  }
  clearSearchState();
  return kDtSucceeded | details;
}

dtResult dtTileMeshQuery::finishPartialPathSearch(const dtPolyId* existing, int existingCount, dtPolyId* path,
                                                  int maxPath, int& count)
{
  count = 0;
  if (existingCount <= 0 || existing == nullptr || path == nullptr || maxPath <= 0)
    return kDtFailed;
  if (dtFailed(m_Status))
  {
    clearSearchState();
    return kDtFailed;
  }
  dtResult details = m_Status & kDtDetailMask;
  if (m_StartId == m_EndId)
  {
    path[0] = m_StartId;
    count = 1;
  }
  else
  {
    dtSearchNode* node = nullptr;
    // Goes backwards through the old path to the furthest polygon this search has reached. For an
    // old path A, B, C, D with nodes for A, B and C, the new path ends at C.
    for (int i = existingCount - 1; i >= 0 && node == nullptr; --i)
      node = m_NodePool->lookup(existing[i]);
    if (node == nullptr)
      return kDtFailed;
    details |= StoreChain(*m_NodePool, node, path, maxPath, count);
  }
  clearSearchState();
  return kDtSucceeded | details;
}

dtResult dtTileMeshQuery::portalPoints(dtPolyId fromId, const dtPolygon* fromPoly, const dtTile* fromTile,
                                       dtPolyId toId, const dtPolygon* toPoly, const dtTile* toTile, float* left,
                                       float* right) const
{
  // The first link to the target decides, so with several links between the same two polygons the
  // later ones are not looked at.
  const dtPolyLink* link = nullptr;
  for (uint32_t l = fromPoly->firstLink; l != kDtNullLink; l = fromTile->links[l].next)
    if (fromTile->links[l].target == toId)
    {
      link = &fromTile->links[l];
      break;
    }
  if (link == nullptr)
    return kDtFailed | kDtInvalidParam;
  if (fromPoly->isOffMesh())
  {
    // An off-mesh polygon has two end vertices, and the link's edge says which one it leaves from.
    // Its portal is that single point, so left and right are equal.
    if (link->edge > 1)
      return kDtFailed | kDtInvalidParam;
    const float* v = &fromTile->verts[fromPoly->vertices[link->edge] * 3];
    Copy3(left, v);
    Copy3(right, v);
    return kDtSucceeded;
  }
  if (toPoly->isOffMesh())
  {
    // Entering an off-mesh polygon, the end vertex is recorded on its link back to the ground
    // polygon, so the search runs from the other side.
    for (uint32_t l = toPoly->firstLink; l != kDtNullLink; l = toTile->links[l].next)
      if (toTile->links[l].target == fromId && toTile->links[l].edge <= 1)
      {
        const float* v = &toTile->verts[toPoly->vertices[toTile->links[l].edge] * 3];
        Copy3(left, v);
        Copy3(right, v);
        return kDtSucceeded;
      }
    return kDtFailed | kDtInvalidParam;
  }
  int e = link->edge;
  if (e >= fromPoly->vertexCount)
    return kDtFailed | kDtInvalidParam;
  const float* va = &fromTile->verts[fromPoly->vertices[e] * 3];
  const float* vb = &fromTile->verts[fromPoly->vertices[(e + 1) % fromPoly->vertexCount] * 3];
  Copy3(left, va);
  Copy3(right, vb);
  // The whole edge is open, so its corners are the portal.
  if (link->side == 0xFF || (link->portalMin == 0 && link->portalMax == 255))
    return kDtSucceeded;
  const float s = 0.003921569f;
  // The bytes divide the edge into 255 parts. Since s is rounded, a product could land just past
  // 1, and the clamp keeps the portal on the edge. On an edge 5 units long, 51 and 204 put left at
  // 1 and right at 4.
  float tmin = std::fmax(0.0f, link->portalMin * s), tmax = std::fmin(1.0f, link->portalMax * s);
  for (int k = 0; k < 3; ++k)
  {
    left[k] = va[k] + (vb[k] - va[k]) * tmin;
    right[k] = va[k] + (vb[k] - va[k]) * tmax;
  }
  return kDtSucceeded;
}

dtResult dtTileMeshQuery::portalMidpoint(dtPolyId fromId, const dtPolygon* fromPoly, const dtTile* fromTile,
                                         dtPolyId toId, const dtPolygon* toPoly, const dtTile* toTile,
                                         float* mid) const
{
  float left[3], right[3];
  if (dtFailed(portalPoints(fromId, fromPoly, fromTile, toId, toPoly, toTile, left, right)))
    return kDtFailed | kDtInvalidParam;
  // For an off-mesh portal both points coincide, and the midpoint is the vertex itself.
  for (int k = 0; k < 3; ++k)
    mid[k] = (left[k] + right[k]) * 0.5f;
  return kDtSucceeded;
}

namespace
{
// Appends corners to the caller's arrays and merges repeated points. The caller has to stop once
// add returns true, because add itself does not check for room before it writes.
struct CornerWriter
{
  float* corners;
  uint8_t* flags;
  dtPolyId* ids;
  int maxCorners;
  int n;

  // True when the path is complete: the end was stored or the buffer is full.
  bool add(const float* pt, uint8_t flag, dtPolyId id)
  {
    // A corner at the same place as the last one replaces its flag and id instead of taking a
    // slot, so the later meaning wins.
    if (n > 0 && SamePoint(&corners[(n - 1) * 3], pt))
    {
      if (flags != nullptr)
        flags[n - 1] = flag;
      if (ids != nullptr)
        ids[n - 1] = id;
      return false;
    }
    Copy3(&corners[n * 3], pt);
    if (flags != nullptr)
      flags[n] = flag;
    if (ids != nullptr)
      ids[n] = id;
    ++n;
    return flag == kDtCornerEnd || n >= maxCorners;
  }
};
}

// Pulls a string through the portals with a funnel: from the apex, a left and a right side are
// narrowed portal by portal. When one side crosses the other, the crossed side's point becomes a
// corner and the new apex, and the scan resumes behind it. Start and end are first moved onto the
// first and last polygon.
dtResult dtTileMeshQuery::straightPath(const float* startPos, const float* endPos, const dtPolyId* path,
                                       int pathCount, float* corners, uint8_t* flags, dtPolyId* ids,
                                       int maxCorners, int& count) const
{
  count = 0;
  if (maxCorners <= 0 || pathCount <= 0 || path == nullptr || path[0] == 0 || corners == nullptr ||
      !Finite3(startPos) || !Finite3(endPos))
    return kDtFailed | kDtInvalidParam;
  float startPoint[3], endPoint[3];
  if (dtFailed(closestPointOnPolyOrLink(path[0], startPos, startPoint)))
    return kDtFailed | kDtInvalidParam;
  CornerWriter out = {corners, flags, ids, maxCorners, 0};
  auto finish = [&]() {
    count = out.n;
    return kDtSucceeded | (out.n >= maxCorners ? kDtBufferTooSmall : 0);
  };
  Copy3(corners, startPoint);
  if (flags != nullptr)
    flags[0] = kDtCornerStart;
  if (ids != nullptr)
    ids[0] = path[0];
  out.n = 1;
  if (maxCorners == 1)
  {
    count = 1;
    return kDtSucceeded | kDtBufferTooSmall;
  }
  // Failing here leaves count at 0 although the start corner has already been written.
  if (dtFailed(closestPointOnPolyOrLink(path[pathCount - 1], endPos, endPoint)))
    return kDtFailed | kDtInvalidParam;

  // Within a single polygon there is no portal to pass, so the corners are just the start and the
  // end.
  if (pathCount >= 2)
  {
    float apex[3], portalLeft[3], portalRight[3];
    Copy3(apex, startPoint);
    Copy3(portalLeft, startPoint);
    Copy3(portalRight, startPoint);
    int apexIndex = 0, leftIndex = 0, rightIndex = 0;
    uint8_t leftType = 0, rightType = 0;
    dtPolyId leftId = path[0], rightId = path[0];
    // The apex moves to a side's end: a corner, then the funnel restarts there.
    // True when the path is complete.
    auto turnAt = [&](const float* side, int sideIndex, dtPolyId sideId, uint8_t sideType) {
      // side refers to portalLeft or portalRight, which are overwritten below, so its value has to
      // be saved in apex first.
      Copy3(apex, side);
      apexIndex = sideIndex;
      // Only the end position carries id 0, so a turn at a side with that id is the end of the
      // path.
      uint8_t flag = sideId == 0 ? kDtCornerEnd : (sideType == kDtPolyTypeOffMesh ? kDtCornerOffMesh : 0);
      if (out.add(apex, flag, sideId))
        return true;
      Copy3(portalLeft, apex);
      Copy3(portalRight, apex);
      leftIndex = rightIndex = apexIndex;
      return false;
    };
    // Each restart moves the apex on; the bound only matters for non-finite geometry.
    int budget = 4 * pathCount + maxCorners;
    for (int i = 0; i < pathCount && budget-- > 0; ++i)
    {
      float left[3], right[3];
      uint8_t nextType = 0;
      if (i + 1 < pathCount)
      {
        const dtTile* fromTile;
        const dtPolygon* fromPoly;
        const dtTile* toTile;
        const dtPolygon* toPoly;
        bool ok = !dtFailed(m_Mesh->resolvePolyId(path[i], fromTile, fromPoly)) &&
                  !dtFailed(m_Mesh->resolvePolyId(path[i + 1], toTile, toPoly)) &&
                  !dtFailed(portalPoints(path[i], fromPoly, fromTile, path[i + 1], toPoly, toTile, left, right));
        if (!ok)
        {
          // The rest of the path is gone: end on the rim of the last usable polygon.
          float q[3];
          // The corner stored here gets flag 0 and the polygon's own id, which lets a caller tell
          // it from a real end.
          if (dtFailed(closestPointOnPolyRim(path[i], endPos, q)))
            return kDtFailed | kDtInvalidParam;
          if (out.n < maxCorners)
          {
            Copy3(&corners[out.n * 3], q);
            if (flags != nullptr)
              flags[out.n] = 0;
            if (ids != nullptr)
              ids[out.n] = path[i];
            ++out.n;
          }
          return finish();
        }
        nextType = toPoly->type();
        float t;
        // The start lies within 0.001 units of the first portal. A funnel opened from there would
        // have almost no direction, so the portal is skipped.
        if (i == 0 && dtDistPtSegSq2D(apex, left, right, t) < 0.000001f)
          continue;
      }
      else
      {
        // Treats the end position as a last portal without width, so the same tests decide whether
        // a corner is still needed before it.
        Copy3(left, endPoint);
        Copy3(right, endPoint);
      }
      dtPolyId nextId = i + 1 < pathCount ? path[i + 1] : 0;

      if (Area2(apex, portalRight, right) <= 0.0f)
      {
        // The right side may narrow when the funnel has just restarted at the apex or when the new
        // point is still to the right of the left side.
        if (SamePoint(apex, portalRight) || Area2(apex, portalLeft, right) > 0.0f)
        {
          Copy3(portalRight, right);
          rightId = nextId;
          rightType = nextType;
          rightIndex = i;
        }
        else
        {
          // The new right point has crossed the left side, so the string bends round the left
          // point.
          if (turnAt(portalLeft, leftIndex, leftId, leftType))
            return finish();
          // Scanning resumes at the portal after the one that supplied the corner, because the
          // portals in between have to be tested again from the new apex.
          i = apexIndex;
          continue;
        }
      }
      if (Area2(apex, portalLeft, left) >= 0.0f)
      {
        if (SamePoint(apex, portalLeft) || Area2(apex, portalRight, left) < 0.0f)
        {
          Copy3(portalLeft, left);
          leftId = nextId;
          leftType = nextType;
          leftIndex = i;
        }
        else
        {
          // Mirror case: the new left point has crossed the right side. With the apex at the
          // origin, a portal from x = -1 to 1 at z = 1 and the next from x = 3 to 4 at z = 2, the
          // new left point gives 3 * 1 - 1 * 2 = 1, not below 0, so the path turns at x = 1, z =
          // 1.
          if (turnAt(portalRight, rightIndex, rightId, rightType))
            return finish();
          i = apexIndex;
          continue;
        }
      }
    }
  }
  // A last corner already at the end is taken back and stored again below, so that it carries the
  // end flag and id 0.
  if (out.n > 0 && SamePoint(&corners[(out.n - 1) * 3], endPoint))
    --out.n;
  if (out.n < maxCorners)
  {
    Copy3(&corners[out.n * 3], endPoint);
    if (flags != nullptr)
      flags[out.n] = kDtCornerEnd;
    if (ids != nullptr)
      ids[out.n] = 0;
    ++out.n;
  }
  return finish();
}

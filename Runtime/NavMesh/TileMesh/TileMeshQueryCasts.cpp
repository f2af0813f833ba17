// dtTileMeshQuery: rays along the surface and the walls around a point.
#include <cfloat>
#include <cmath>
#include <cstring>
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"
#include "Runtime/NavMesh/TileMesh/NavQueryHelpers.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

using namespace navquery;

namespace
{
// A ray running along an edge could bounce between two polygons for ever.
const int kMaxRaySteps = 1024;

// Where the point nearest to pos lies along edge ab, in 2D, clamped to the edge.
float EdgeParameter(const float* pos, const float* a, const float* b)
{
  // Projects pos onto the edge in the xz plane. With a at x = 0 and b at x = 4, a point at x = 3
  // gives 12 / 16 = 0.75, and one at x = 6 gives 1.5, clamped to 1.
  float ex = b[0] - a[0], ez = b[2] - a[2];
  float len2 = ex * ex + ez * ez;
  float s = (pos[0] - a[0]) * ex + (pos[2] - a[2]) * ez;
  // For an edge without length s is already 0, so skipping the division returns point a instead of
  // NaN.
  if (len2 > 0.0f)
    s /= len2;
  return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
}

}

// Walks from polygon to polygon along the segment: clips it against the current polygon, takes the
// edge it leaves through and looks for a link over that edge that the ray can use. No such link
// means a wall, and t is the fraction travelled. The start polygon itself is not put to the
// filter.
dtResult dtTileMeshQuery::castRay(dtPolyId startId, const float* startPos, const float* endPos,
                                  const dtAreaFilter& filter, float& t, float* hitPos, float* hitNormal,
                                  dtPolyId* path, int maxPath, int* pathCount) const
{
  t = 0.0f;
  if (pathCount != nullptr)
    *pathCount = 0;
  // A rejected call returns before hitNormal is cleared, so then only t and pathCount have been
  // written.
  if (m_Mesh == nullptr || startId == 0 || !m_Mesh->isValidPolyId(startId) || !Finite3(startPos) || !Finite3(endPos))
    return kDtFailed | kDtInvalidParam;
  hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
  dtResult status = kDtSucceeded;
  int n = 0;
  dtPolyId current = startId;
  for (int step = 0; step < kMaxRaySteps; ++step)
  {
    const dtTile* tile;
    const dtPolygon* poly;
    // The unchecked lookup relies on the start id having been validated above; later ids come
    // straight from the mesh's own links.
    m_Mesh->resolvePolyIdUnchecked(current, tile, poly);
    float verts[kDtMaxPolyCorners * 3];
    int nv = CopyCorners(tile, poly, verts);
    float tmin, tmax;
    int segMin, segMax;
    bool hit = dtClipSegmentByPoly2D(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax);
    if (!hit && segMax != -1)
      break;
    // t only grows, so rounding in a later clip cannot move the ray backwards.
    if (tmax > t)
      t = tmax;
    // Without a path buffer nothing is stored and nothing is too small.
    if (path != nullptr)
    {
      // A full buffer does not stop the walk: t and the hit are still worked out, and only the
      // path is cut short.
      if (n < maxPath)
        path[n++] = current;
      else
        status |= kDtBufferTooSmall;
    }
    // The segment has no exit edge, so it ends inside this polygon. FLT_MAX tells the caller that
    // no wall was hit; hitPos is not written.
    if (segMax == -1)
    {
      t = FLT_MAX;
      break;
    }
    dtPolyId next = 0;
    for (uint32_t l = poly->firstLink; l != kDtNullLink; l = tile->links[l].next)
    {
      const dtPolyLink& link = tile->links[l];
      if (link.edge != segMax)
        continue;
      const dtTile* nTile;
      const dtPolygon* nPoly;
      m_Mesh->resolvePolyIdUnchecked(link.target, nTile, nPoly);
      // Rays stay on the ground: off-mesh polygons are passed over even when the filter would
      // allow them.
      if (nPoly->isOffMesh() || !filter.passesFlags(nPoly->flags))
        continue;
      // The link spans the whole edge, so leaving through the edge is enough and no position test
      // is needed.
      bool accept = link.side == 0xFF || (link.portalMin == 0 && link.portalMax == 255);
      if (!accept && (link.side == 0 || link.side == 4 || link.side == 2 || link.side == 6))
      {
        // The portal covers only part of a tile border, so the crossing point is compared along
        // the axis in which that border runs. On an edge from z = 0 to z = 10, portalMin 51 and
        // portalMax 204 give the range 2 to 8: a ray crossing at z = 5 goes through, one at z = 9
        // tries the next link.
        int axis = (link.side == 0 || link.side == 4) ? 2 : 0;
        const float* e0 = &verts[segMax * 3];
        const float* e1 = &verts[((segMax + 1) % nv) * 3];
        const float s = 1.0f / 255.0f;
        float lo = e0[axis] + (e1[axis] - e0[axis]) * link.portalMin * s;
        float hi = e0[axis] + (e1[axis] - e0[axis]) * link.portalMax * s;
        // The edge may run against the axis, which turns the range round.
        if (lo > hi)
          std::swap(lo, hi);
        float x = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
        accept = x >= lo && x <= hi;
      }
      if (accept)
      {
        next = link.target;
        break;
      }
    }
    if (next != 0)
    {
      current = next;
      continue;
    }
    const float* a = &verts[segMax * 3];
    const float* b = &verts[((segMax + 1) % nv) * 3];
    hitNormal[0] = b[2] - a[2];
    hitNormal[1] = 0.0f;
    hitNormal[2] = -(b[0] - a[0]);
    dtNormalize3(hitNormal);
    for (int k = 0; k < 3; ++k)
      hitPos[k] = startPos[k] + (endPos[k] - startPos[k]) * t;
    float ex = b[0] - a[0], ez = b[2] - a[2];
    float len2 = ex * ex + ez * ez;
    float u = len2 > 0.0f ? ((hitPos[0] - a[0]) * ex + (hitPos[2] - a[2]) * ez) / len2 : 0.0f;
    // The line from start to end does not follow the surface, so the height is taken from the edge
    // at the hit's projected position; an edge without length gives the height of a.
    hitPos[1] = a[1] + (b[1] - a[1]) * u;
    break;
  }
  if (pathCount != nullptr)
    *pathCount = n;
  return status;
}

void dtTileMeshQuery::relaxNode(dtPolyId id, float cost, dtSearchNode* parent, int edge) const
{
  // The pool finds nodes by id, so edges with no polygon beyond, which have id 0, share one node.
  // It keeps the cheapest such edge, which is enough because the walk ends at the first wall
  // popped.
  if (dtSearchNode* node = m_NodePool->lookup(id))
  {
    if (node->isClosed() || cost >= node->total)
      return;
    node->total = cost;
    node->setParent(m_NodePool->indexPlusOne(parent));
    // In edge searches pos[0] holds the index of the parent's edge, not a coordinate. It has to
    // change together with the parent, since parentEdge reads the two as a pair.
    node->pos[0] = float(edge);
    m_OpenList->modify(node);
    return;
  }
  // With the pool exhausted the edge is dropped and the walk goes on with the nodes it has.
  dtSearchNode* node = m_NodePool->acquire(id);
  if (node == nullptr)
    return;
  node->total = cost;
  node->setParent(m_NodePool->indexPlusOne(parent));
  node->pos[0] = float(edge);
  node->parentAndFlags |= kDtNodeOpen;
  m_OpenList->push(node);
}

void dtTileMeshQuery::beginEdgeSearch(dtPolyId startId) const
{
  m_NodePool->clear();
  m_OpenList->clear();
  dtSearchNode* start = m_NodePool->acquire(startId);
  start->total = 0.0f;
  // No edge led to the start. If the filter refuses the start polygon, it is popped as a wall,
  // parentEdge finds no edge for it, and the search fails.
  start->pos[0] = -1.0f;
  start->parentAndFlags = kDtNodeOpen;
  m_OpenList->push(start);
}

// Pops the nearest node of an edge search; true when it is a wall (no polygon, or
// one the filter refuses), with mask set; otherwise its tile and polygon.
bool dtTileMeshQuery::popEdgeSearch(const dtAreaFilter& filter, dtSearchNode*& node, const dtTile*& tile,
                                    const dtPolygon*& poly, uint32_t& mask, dtResult& failure) const
{
  node = m_OpenList->pop();
  node->parentAndFlags = (node->parentAndFlags & ~kDtNodeOpen) | kDtNodeClosed;
  failure = 0;
  // Nothing lies beyond the edge, so there are no polygon flags to report; tile and poly are left
  // as they were.
  if (node->id == 0)
  {
    mask = 0;
    return true;
  }
  if (dtFailed(m_Mesh->resolvePolyId(node->id, tile, poly)))
  {
    failure = kDtFailed;
    return true;
  }
  if (!filter.passes(node->id, tile, poly))
  {
    mask = poly->flags;
    return true;
  }
  return false;
}

// The edge an edge search reached a wall through: the held edge of the node's parent.
dtResult dtTileMeshQuery::parentEdge(const dtSearchNode* node, const float*& a, const float*& b) const
{
  const dtSearchNode* parent = m_NodePool->atIndexPlusOne(node->parent());
  const dtTile* tile;
  const dtPolygon* poly;
  if (parent == nullptr || dtFailed(m_Mesh->resolvePolyId(parent->id, tile, poly)))
    return kDtFailed;
  // The index was stored as a float, which holds such small whole numbers exactly.
  int edge = int(node->pos[0]);
  if (edge < 0 || edge >= poly->vertexCount)
    return kDtFailed;
  // Edge i runs from corner i to the next one, wrapping round: in a polygon of four corners, edge
  // 3 joins corners 3 and 0.
  a = &tile->verts[poly->vertices[edge] * 3];
  b = &tile->verts[poly->vertices[(edge + 1) % poly->vertexCount] * 3];
  return kDtSucceeded;
}

void dtTileMeshQuery::edgeNormal(const float* a, const float* b, float* normal)
{
  // The edge direction turned by a quarter in the xz plane. An edge from z = 0 to z = 4 at x = 0
  // gives (4, 0, 0), normalised to (1, 0, 0), which points to the side castCircle requires its
  // start to be on.
  normal[0] = b[2] - a[2];
  normal[1] = 0.0f;
  normal[2] = a[0] - b[0];
  dtNormalize3(normal);
}

// The cost-ordered walk of the closest-edge search and the circle cast: from the
// start outwards edge by edge, the cost of an edge given by `cost` (false skips it),
// until a wall is popped; `hit` stays null when the walk runs out first.
dtResult dtTileMeshQuery::edgeSearch(dtPolyId startId, const dtAreaFilter& filter, uint32_t& mask,
                                     EdgeCost cost, const void* context, const dtSearchNode*& hit, const float*& a,
                                     const float*& b) const
{
  hit = nullptr;
  beginEdgeSearch(startId);
  while (!m_OpenList->empty())
  {
    dtSearchNode* node;
    const dtTile* tile = nullptr;
    const dtPolygon* poly = nullptr;
    dtResult failure;
    if (popEdgeSearch(filter, node, tile, poly, mask, failure))
    {
      if (failure != 0 || dtFailed(parentEdge(node, a, b)))
        return kDtFailed;
      hit = node;
      return kDtSucceeded;
    }
    float verts[kDtMaxPolyCorners * 3];
    int nv = CopyCorners(tile, poly, verts);
    // j trails i by one, so the loop begins with the closing edge from the last corner to corner
    // 0.
    for (int i = 0, j = nv - 1; i < nv; j = i++)
    {
      dtPolyId neighbour = LastLinkAcross(tile, poly, j);
      const dtSearchNode* existing = m_NodePool->lookup(neighbour);
      if (existing != nullptr && existing->isClosed())
        continue;
      // The cost belongs to this edge alone and is not added to the node's total. The walk is
      // therefore ordered by each edge's own distance or touch time, not by a length along the
      // chain.
      float c;
      if (cost(context, &verts[j * 3], &verts[i * 3], c))
        relaxNode(neighbour, c, node, j);
    }
  }
  return kDtSucceeded;
}

dtResult dtTileMeshQuery::findClosestEdge(dtPolyId startId, const float* pos, const dtAreaFilter& filter,
                                          float* hitPos, float* hitNormal, uint32_t& mask) const
{
  if (m_Mesh == nullptr || !m_Mesh->isValidPolyId(startId) || !Finite3(pos))
    return kDtFailed;
  // The 3D distance from pos to the edge's nearest point.
  auto distance = [](const void* context, const float* a, const float* b, float& cost) {
    const float* p = static_cast<const float*>(context);
    float s = EdgeParameter(p, a, b);
    // The nearest point is chosen in the xz plane but measured in 3D. For an edge from (0, 0, 0)
    // to (4, 0, 0) and p = (2, 3, 4), s is 0.5, q is (2, 0, 0) and the cost is sqrt(9 + 16) = 5.
    float q[3] = {a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s, a[2] + (b[2] - a[2]) * s};
    float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    cost = std::sqrt(dx * dx + dy * dy + dz * dz);
    return true;
  };
  const dtSearchNode* hit;
  const float *a, *b;
  dtResult status = edgeSearch(startId, filter, mask, distance, pos, hit, a, b);
  if (dtFailed(status) || hit == nullptr)
    return status;
  // The node keeps only the edge index and the distance, so the point is worked out again from the
  // edge.
  float s = EdgeParameter(pos, a, b);
  for (int k = 0; k < 3; ++k)
    hitPos[k] = a[k] + (b[k] - a[k]) * s;
  edgeNormal(a, b, hitNormal);
  return kDtSucceeded;
}

dtResult dtTileMeshQuery::castCircle(dtPolyId startId, const float* startPos, const float* endPos, float radius,
                                     const dtAreaFilter& filter, uint32_t& mask, float* hitNormal, float& t) const
{
  t = 1.0f;
  // A nonzero id that no longer resolves is not caught here but when the start node is popped,
  // which also ends in failure.
  if (m_Mesh == nullptr || startId == 0 || !Finite3(startPos) || !Finite3(endPos))
    return kDtFailed;
  struct Sweep
  {
    const float* start;
    const float* end;
    float radius;
  } sweep = {startPos, endPos, radius};
  // The fraction of the sweep at which the circle touches the edge.
  auto touch = [](const void* context, const float* a, const float* b, float& cost) {
    const Sweep& w = *static_cast<const Sweep*>(context);
    // From outside this edge's side the circle cannot reach it first.
    if ((b[2] - a[2]) * (w.start[0] - a[0]) - (w.start[2] - a[2]) * (b[0] - a[0]) < 0.0f)
      return false;
    // Only a touch within the sweep counts. Edges the circle does not touch are skipped, so the
    // polygons behind them are not visited through them.
    return dtSweepCircleEdge(a, b, w.start, w.end, w.radius, cost) && cost >= 0.0f && cost < 1.0f;
  };
  const dtSearchNode* hit;
  const float *a, *b;
  dtResult status = edgeSearch(startId, filter, mask, touch, &sweep, hit, a, b);
  if (dtFailed(status) || hit == nullptr)
    return status;
  edgeNormal(a, b, hitNormal);
  // Costs are not summed, so the total is the touch fraction itself.
  t = hit->total;
  return kDtSucceeded;
}

dtResult dtTileMeshQuery::polyWallSegments(dtPolyId id, const dtAreaFilter& filter, float* segments, dtPolyId* ids,
                                           int maxSegments, int& count) const
{
  count = 0;
  const dtTile* tile;
  const dtPolygon* poly;
  if (dtFailed(resolveValid(id, tile, poly)))
    return kDtFailed | kDtInvalidParam;
  dtResult status = kDtSucceeded;
  // Neighbours inside a tile are stored as polygon index plus one, with 0 for none. Code 5 is
  // polygon 4 of the same tile, and or-ing it into the tile's base id gives the full id.
  dtPolyId base = m_Mesh->polyIdBase(tile);
  auto store = [&](const float* a, const float* b, float t0, float t1, dtPolyId beyond) {
    // Once the buffer is full count stays at maxSegments, and further segments only set the flag.
    if (count >= maxSegments)
    {
      status |= kDtBufferTooSmall;
      return;
    }
    float* seg = &segments[count * 6];
    for (int k = 0; k < 3; ++k)
    {
      seg[k] = a[k] + (b[k] - a[k]) * t0;
      seg[3 + k] = a[k] + (b[k] - a[k]) * t1;
    }
    if (ids != nullptr)
      ids[count] = beyond;
    ++count;
  };
  struct Interval
  {
    int lo, hi;
    dtPolyId id;
  };
  const int kMaxIntervals = 16;
  for (int i = 0, j = poly->vertexCount - 1; i < poly->vertexCount; j = i++)
  {
    const float* a = &tile->verts[poly->vertices[j] * 3];
    const float* b = &tile->verts[poly->vertices[i] * 3];
    uint16_t code = poly->neighbours[j];
    if (!(code & kDtBorderEdge))
    {
      dtPolyId beyond = code != 0 ? (base | uint32_t(code - 1)) : 0;
      // Without ids the caller could not tell a passage from a wall, so an edge with a passable
      // neighbour is left out.
      if (beyond != 0 && ids == nullptr)
      {
        const dtTile* nt;
        const dtPolygon* np;
        m_Mesh->resolvePolyIdUnchecked(beyond, nt, np);
        if (filter.passes(beyond, nt, np))
          continue;
        beyond = 0;
      }
      store(a, b, 0.0f, 1.0f, beyond);
      continue;
    }
    // Room for the 16 intervals and both sentinels.
    Interval list[kMaxIntervals + 2];
    int n = 0;
    auto insert = [&](int lo, int hi, dtPolyId target) {
      if (n >= kMaxIntervals + 2)
        return;
      // Keeps the list sorted along the edge by shifting later entries up; this relies on the
      // intervals not overlapping.
      int at = 0;
      while (at < n && list[at].lo < hi)
        ++at;
      for (int k = n; k > at; --k)
        list[k] = list[k - 1];
      list[at] = {lo, hi, target};
      ++n;
    };
    for (uint32_t l = poly->firstLink; l != kDtNullLink; l = tile->links[l].next)
    {
      const dtPolyLink& link = tile->links[l];
      // Stopping at kMaxIntervals leaves the last two slots free for the sentinels, without which
      // the gaps at the edge's ends would be lost.
      if (link.edge != j || link.target == 0 || n >= kMaxIntervals)
        continue;
      const dtTile* nt;
      const dtPolygon* np;
      m_Mesh->resolvePolyIdUnchecked(link.target, nt, np);
      if (filter.passes(link.target, nt, np))
        insert(link.portalMin, link.portalMax, link.target);
    }
    // Empty-handed neighbours just outside the 0 to 255 range, so that the gaps before the first
    // and after the last portal come out of the same loop.
    insert(-1, 0, 0);
    insert(255, 256, 0);
    for (int k = 1; k < n; ++k)
    {
      if (ids != nullptr && list[k].id != 0)
        store(a, b, list[k].lo / 255.0f, list[k].hi / 255.0f, list[k].id);
      // What lies between two neighbouring intervals is wall. One portal from 51 to 204 leaves
      // walls from 0 to 0.2 and from 0.8 to 1 of the edge; no portal leaves the whole edge, and a
      // portal from 0 to 255 leaves nothing.
      int lo = list[k - 1].hi, hi = list[k].lo;
      if (lo != hi)
        store(a, b, lo / 255.0f, hi / 255.0f, 0);
    }
  }
  return status;
}

// dtTileMeshQuery: walks over the surface (slides, wide, costed and circle casts),
// the polygons around a point, wall distances and placements clear of walls.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"
#include "Runtime/NavMesh/TileMesh/NavQueryHelpers.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

using namespace navquery;

namespace
{
// Local walks keep at most this many polygons waiting (first in, first out).
const int kMaxWaiting = 48;
// A costed ray running along an edge could bounce between two polygons for ever.
const int kMaxCostSteps = 1024;

// A fixed first-in-first-out list of waiting nodes.
struct WaitingList
{
  dtSearchNode* nodes[kMaxWaiting];
  int count = 0;
  bool full() const { return count >= kMaxWaiting; }
  // There is no bounds check here, so callers ask full() first. Only StartLocalWalk pushes without
  // asking, and its list is still empty.
  void push(dtSearchNode* n) { nodes[count++] = n; }
  // Needs count > 0, which the walking loops test. The remaining pointers move down one place, so
  // slot 0 is again the oldest: with three waiting, two are moved.
  dtSearchNode* popFront()
  {
    dtSearchNode* n = nodes[0];
    --count;
    std::memmove(nodes, nodes + 1, sizeof(dtSearchNode*) * size_t(count));
    return n;
  }
};

// Only the two state bits change, so the parent stored in the same field survives.
void MarkClosed(dtSearchNode* n)
{
  n->parentAndFlags = (n->parentAndFlags & ~kDtNodeOpen) | kDtNodeClosed;
}

// A local walk starts from its polygon alone, closed, on a cleared small pool.
void StartLocalWalk(dtSearchNodePool& pool, dtPolyId startId, WaitingList& waiting)
{
  pool.clear();
  dtSearchNode* start = pool.acquire(startId);
  // Plain assignment also leaves the parent empty, which is what ends the parent chain at the
  // start polygon when slideAlongSurface follows it back.
  start->parentAndFlags = kDtNodeClosed;
  waiting.push(start);
}
}

// Walks breadth first from the start polygon through edges the filter lets it cross, staying near
// the move. If a polygon holding endPos is reached, endPos itself is the result, height included;
// otherwise it is the nearest edge point met on the way. The polygons leading there go into
// visited, start first.
dtResult dtTileMeshQuery::slideAlongSurface(dtPolyId startId, const float* startPos, const float* endPos,
                                            const dtAreaFilter& filter, float* resultPos, dtPolyId* visited,
                                            int maxVisited, int& visitedCount) const
{
  visitedCount = 0;
  if (m_Mesh == nullptr || startId == 0 || !m_Mesh->isValidPolyId(startId) || !Finite3(startPos) ||
      !Finite3(endPos))
    return kDtFailed | kDtInvalidParam;
  WaitingList waiting;
  StartLocalWalk(*m_SmallPool, startId, waiting);

  float best[3];
  Copy3(best, startPos);
  dtSearchNode* bestNode = nullptr;
  float bestDist = FLT_MAX;
  float searchPos[3];
  // The walk is limited to a circle around the middle of the move that just holds both ends. A
  // move from x = 0 to x = 4 gives centre 2 and radius 2.001, the extra bit absorbing rounding at
  // the ends.
  for (int k = 0; k < 3; ++k)
    searchPos[k] = (startPos[k] + endPos[k]) * 0.5f;
  float dx = endPos[0] - startPos[0], dy = endPos[1] - startPos[1], dz = endPos[2] - startPos[2];
  float searchRad = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz) + 0.001f;
  float searchRadSq = searchRad * searchRad;

  while (waiting.count > 0)
  {
    dtSearchNode* node = waiting.popFront();
    const dtTile* tile;
    const dtPolygon* poly;
    m_Mesh->resolvePolyIdUnchecked(node->id, tile, poly);
    float verts[kDtMaxPolyCorners * 3];
    int nv = CopyCorners(tile, poly, verts);
    if (dtPointInConvexPoly(endPos, verts, nv))
    {
      bestNode = node;
      Copy3(best, endPos);
      break;
    }
    dtPolyId base = m_Mesh->polyIdBase(tile);
    for (int i = 0, j = nv - 1; i < nv; j = i++)
    {
      const int kMaxAcross = 8;
      dtPolyId across[kMaxAcross];
      int acrossCount = 0;
      // The edge code has three forms: 0 for no neighbour, the border flag for neighbours found
      // through links, and otherwise the index plus one of a polygon in the same tile. Code 5
      // therefore means polygon 4.
      uint16_t code = poly->neighbours[j];
      if (code & kDtBorderEdge)
      {
        // A border edge may have several polygons across it, so every link is searched for this
        // edge, up to the eight that fit.
        for (uint32_t l = poly->firstLink; l != kDtNullLink && acrossCount < kMaxAcross; l = tile->links[l].next)
        {
          const dtPolyLink& link = tile->links[l];
          if (link.edge != j || link.target == 0)
            continue;
          const dtTile* nt;
          const dtPolygon* np;
          m_Mesh->resolvePolyIdUnchecked(link.target, nt, np);
          if (filter.passes(link.target, nt, np))
            across[acrossCount++] = link.target;
        }
      }
      else if (code != 0)
      {
        dtPolyId n = base | uint32_t(code - 1);
        const dtTile* nt;
        const dtPolygon* np;
        m_Mesh->resolvePolyIdUnchecked(n, nt, np);
        if (filter.passes(n, nt, np))
          across[acrossCount++] = n;
      }
      const float* vj = &verts[j * 3];
      const float* vi = &verts[i * 3];
      float t;
      float d = dtDistPtSegSq2D(endPos, vj, vi, t);
      // The node is kept along with the point, so that the visited path ends at the polygon owning
      // the chosen edge. On equal distances the first one found stays.
      if (d < bestDist)
      {
        bestDist = d;
        for (int k = 0; k < 3; ++k)
          best[k] = vj[k] + (vi[k] - vj[k]) * t;
        bestNode = node;
      }
      for (int a = 0; a < acrossCount; ++a)
      {
        dtSearchNode* next = m_SmallPool->acquire(across[a]);
        if (next == nullptr || next->isClosed())
          continue;
        float tt;
        // A polygon skipped here or for lack of room is not closed, so it can still be entered
        // later through another edge.
        if (dtDistPtSegSq2D(searchPos, vj, vi, tt) > searchRadSq)
          continue;
        if (waiting.full())
          continue;
        next->setParent(m_SmallPool->indexPlusOne(node));
        // Closing on entry to the list, not on removal, keeps a polygon from being queued twice
        // and its parent from being overwritten.
        next->parentAndFlags |= kDtNodeClosed;
        waiting.push(next);
      }
    }
  }

  dtResult status = kDtSucceeded;
  if (bestNode != nullptr)
  {
    // Reverse the parent chain so that it runs from the start.
    dtSearchNode* prev = nullptr;
    dtSearchNode* node = bestNode;
    while (node != nullptr)
    {
      // The old parent must be read before setParent replaces it. A chain C to B to A becomes A to
      // B to C, and prev ends up on the start node.
      dtSearchNode* next = m_SmallPool->atIndexPlusOne(node->parent());
      node->setParent(m_SmallPool->indexPlusOne(prev));
      prev = node;
      node = next;
    }
    for (node = prev; node != nullptr; node = m_SmallPool->atIndexPlusOne(node->parent()))
    {
      if (visitedCount >= maxVisited)
        break;
      visited[visitedCount++] = node->id;
      if (visitedCount >= maxVisited)
      {
        status |= kDtBufferTooSmall;
        break;
      }
    }
  }
  Copy3(resultPos, best);
  return status;
}

// Stands in for a wide shape with parallel thin rays on both sides of the move, spaced by the
// agent radius of the mesh. The side ray stopped earliest decides t, the normal and the hit
// height; a last cast along the centre line up to that point fills the path.
dtResult dtTileMeshQuery::castThickRay(dtPolyId startId, const float* startPos, const float* endPos,
                                       const dtAreaFilter& filter, float radius, float& t, float* hitPos,
                                       float* hitNormal, dtPolyId* path, int maxPath, int* pathCount) const
{
  // Written as a negation so that NaN also takes the thin ray, as zero and negative radii do.
  if (!(radius > 0.0f))
    return castRay(startId, startPos, endPos, filter, t, hitPos, hitNormal, path, maxPath, pathCount);
  t = 0.0f;
  if (pathCount != nullptr)
    *pathCount = 0;
  if (m_Mesh == nullptr || m_Mesh->maxTileCount() == 0)
    return kDtFailed;
  // The spacing is read from tile slot 0 alone, so the cast fails when that slot holds no tile.
  const dtTile* slot0 = m_Mesh->tileAt(0);
  if (slot0 == nullptr || slot0->header == nullptr)
    return kDtFailed;
  float step = slot0->header->agentRadius;
  float dir[3] = {endPos[0] - startPos[0], endPos[1] - startPos[1], endPos[2] - startPos[2]};
  float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  // A tile without an agent radius or a ray of no length gives no side rays to
  // space out: the thin ray is all there is.
  if (!(step > 0.0f) || !(len > 0.0f) || !std::isfinite(radius))
    return castRay(startId, startPos, endPos, filter, t, hitPos, hitNormal, path, maxPath, pathCount);
  // Counts the rays per side, rounding up unless the remainder is within 0.001. Radius 1.0 with
  // step 0.4 gives 2, then 3 for the remaining 0.2, and the offsets below become 0.4, 0.8 and 1.0,
  // the last one held to the radius by fmin.
  int k = int(radius / step);
  if (radius - float(k) * step > 0.001f)
    ++k;
  float u[3] = {dir[0] / len, dir[1] / len, dir[2] / len};
  // The direction turned by a quarter in the ground plane. It has no height part, so side rays
  // start level with the centre.
  float side[3] = {u[2], 0.0f, -u[0]};
  dtNormalize3(side);

  float best = FLT_MAX, keptHeight = 0.0f, keptNormal[3] = {0, 0, 0};
  for (int s = 0; s < 2; ++s)
  {
    float sign = s == 0 ? 1.0f : -1.0f;
    for (int j = 1; j <= k; ++j)
    {
      float offset = std::fmin(float(j) * step, radius) * sign;
      float a[3], b[3];
      for (int c = 0; c < 3; ++c)
      {
        a[c] = startPos[c] + side[c] * offset;
        // The far end is pushed on by the radius, so that the rays also cover the front of the
        // wide shape and not just its centre.
        b[c] = endPos[c] + side[c] * offset + u[c] * radius;
      }
      float rt, rhit[3] = {0, 0, 0}, rnormal[3];
      dtResult r = castRay(startId, a, b, filter, rt, rhit, rnormal, nullptr, 0, nullptr);
      if (dtFailed(r))
        return r;
      if (rt < 1.0f)
        rt = (rt * len - radius) / len;
      if (rt < best)
      {
        best = rt;
        keptHeight = rhit[1];
        Copy3(keptNormal, rnormal);
      }
    }
  }
  float hitPoint[3];
  // The stop is placed on the centre line, not on the side ray that was hit: a best of 0.25 on a
  // move from 0 to 8 gives 2. With best at 1 or more the whole move is used.
  for (int c = 0; c < 3; ++c)
    hitPoint[c] = best < 1.0f ? startPos[c] + (endPos[c] - startPos[c]) * best : endPos[c];
  float ignoredT, ignoredHit[3], ignoredNormal[3];
  // This cast is wanted for its path and status. Its own hit values are dropped, since the side
  // rays have already decided them.
  dtResult status =
      castRay(startId, startPos, hitPoint, filter, ignoredT, ignoredHit, ignoredNormal, path, maxPath, pathCount);
  // hitPos and hitNormal are written here only when something was hit, so callers must look at t
  // before using them. The height comes from the side ray that struck.
  if (best < 1.0f)
  {
    hitPos[0] = hitPoint[0];
    hitPos[1] = keptHeight;
    hitPos[2] = hitPoint[2];
    Copy3(hitNormal, keptNormal);
  }
  t = best;
  return status;
}

// Follows the ray from polygon to polygon in the ground plane, adding the length inside each one
// times its area cost. A blocked ray still returns success: t below 1 tells where it stopped, and
// mask holds the flags of a refused polygon, or stays 0 at a wall.
dtResult dtTileMeshQuery::castRayWithCost(dtPolyId startId, const float* startPos, const float* endPos,
                                          const dtAreaFilter& filter, float& t, float* hitNormal, uint32_t& mask,
                                          float& cost) const
{
  if (m_Mesh == nullptr || startId == 0 || !m_Mesh->isValidPolyId(startId) || !Finite3(startPos) ||
      !Finite3(endPos))
    return kDtFailed | kDtInvalidParam;
  t = 0.0f;
  cost = 0.0f;
  mask = 0;
  hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
  const float d[2] = {endPos[0] - startPos[0], endPos[2] - startPos[2]};
  const float dd = d[0] * d[0] + d[1] * d[1];
  const float len = std::sqrt(dd);
  dtPolyId current = startId;
  for (int step = 0; step < kMaxCostSteps && current != 0; ++step)
  {
    const dtTile* tile;
    const dtPolygon* poly;
    m_Mesh->resolvePolyIdUnchecked(current, tile, poly);
    // At this point t and hitNormal still describe the edge crossed to get here, so breaking
    // reports the hit at the border of the refused polygon. Off-mesh polygons also need the
    // activation bit held in vertices[4].
    if (!filter.passesFlags(poly->flags) || (poly->isOffMesh() && (poly->vertices[4] & kDtLinkActivated) == 0))
    {
      mask = poly->flags;
      break;
    }
    float entry = t;
    // These defaults stand when no exit edge is found: the ray then ends in this polygon and the
    // rest of its length is charged to it.
    float segment = (1.0f - entry) * len;
    float exit = 1.0f;
    dtPolyId next = 0;
    bool chosen = false;
    const int nv = poly->vertexCount;
    for (int i = 0, j = nv - 1; i < nv; j = i++)
    {
      const float* pj = &tile->verts[poly->vertices[j] * 3];
      const float* pi = &tile->verts[poly->vertices[i] * 3];
      float vj[2] = {pj[0] - startPos[0], pj[2] - startPos[2]};
      float vi[2] = {pi[0] - startPos[0], pi[2] - startPos[2]};
      // Cross products telling on which side of the ray each corner lies. An exit edge goes from
      // the positive side to the negative one. At least one corner must be off the line by more
      // than 0.0001, so sj - si below cannot be zero; a ray of no ground length has no exit edge
      // and never divides by dd.
      float sj = d[0] * vj[1] - d[1] * vj[0];
      float si = d[0] * vi[1] - d[1] * vi[0];
      bool exitEdge = (sj > 0.0001f && si <= 0.0f) || (sj >= 0.0f && si < -0.0001f);
      if (!exitEdge)
        continue;
      // Finds where the edge meets the ray, as a fraction of the ray. For d = (4, 0), vj = (2, 1)
      // and vi = (2, -1), sj is 4 and si is -4, which gives 64 / 8 / 16 = 0.5.
      float e = ((vi[0] * d[0] + vi[1] * d[1]) * sj - (vj[0] * d[0] + vj[1] * d[1]) * si) / (sj - si) / dd;
      // The nearest exit wins. Since exit starts at 1, edges crossed beyond the end of the ray are
      // ignored, while one exactly at the end is accepted once.
      if (e < exit || (e == exit && !chosen))
      {
        exit = e;
        chosen = true;
        // Must be reset, as an edge chosen earlier may have set it. If no link is found it stays
        // 0, which ends the outer loop as a wall.
        next = 0;
        for (uint32_t l = poly->firstLink; l != kDtNullLink; l = tile->links[l].next)
          if (tile->links[l].edge == j)
          {
            next = tile->links[l].target;
            break;
          }
        // The edge direction turned by a quarter, pointing back into the polygon: the edge from
        // (2, 1) to (2, -1) gives (-2, 0, 0). It gets unit length after the loop.
        hitNormal[0] = vi[1] - vj[1];
        hitNormal[1] = 0.0f;
        hitNormal[2] = vj[0] - vi[0];
        segment = (e - entry) * len;
      }
    }
    // With entry 0.25, exit 0.75, length 8 and area cost 2, this adds 4 * 2 = 8.
    cost += segment * filter.areaCost[poly->area()];
    // Leaving within the last 0.0001 counts as arriving, so the normal of the edge just met is
    // cleared again.
    if (exit > 0.9999f)
    {
      t = 1.0f;
      hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
      return kDtSucceeded;
    }
    // A start slightly outside its polygon can give a negative exit; t must not go below 0.
    t = std::fmax(exit, 0.0f);
    current = next;
  }
  if (hitNormal[0] != 0.0f || hitNormal[1] != 0.0f || hitNormal[2] != 0.0f)
    dtNormalize3(hitNormal);
  return kDtSucceeded;
}

// Collects the polygons whose connecting edges come within radius of the centre, breadth first,
// and leaves out those that overlap ones already collected when seen from above. The result is
// thus a flat patch without stacked floors.
dtResult dtTileMeshQuery::localNeighbourhood(dtPolyId startId, const float* centerPos, float radius,
                                             const dtAreaFilter& filter, dtPolyId* resultIds,
                                             dtPolyId* resultParents, int maxResult, int& count) const
{
  count = 0;
  if (m_Mesh == nullptr || startId == 0 || !m_Mesh->isValidPolyId(startId) || !Finite3(centerPos))
    return kDtFailed | kDtInvalidParam;
  WaitingList waiting;
  StartLocalWalk(*m_SmallPool, startId, waiting);
  dtResult status = kDtSucceeded;
  int n = 0;
  // The start polygon takes the first slot with parent 0. Without room for it the walk still runs,
  // but nothing is stored.
  if (maxResult <= 0)
    status |= kDtBufferTooSmall;
  else
  {
    resultIds[0] = startId;
    if (resultParents != nullptr)
      resultParents[0] = 0;
    n = 1;
  }
  const float radiusSq = radius * radius;
  while (waiting.count > 0)
  {
    dtSearchNode* node = waiting.popFront();
    const dtTile* tile;
    const dtPolygon* poly;
    m_Mesh->resolvePolyIdUnchecked(node->id, tile, poly);
    for (uint32_t l = poly->firstLink; l != kDtNullLink; l = tile->links[l].next)
    {
      dtPolyId m = tile->links[l].target;
      if (m == 0)
        continue;
      dtSearchNode* next = m_SmallPool->acquire(m);
      if (next == nullptr || next->isClosed())
        continue;
      const dtTile* mt;
      const dtPolygon* mp;
      m_Mesh->resolvePolyIdUnchecked(m, mt, mp);
      if (mp->isOffMesh() || !filter.passesFlags(mp->flags))
        continue;
      float left[3], right[3];
      if (dtFailed(portalPoints(node->id, poly, tile, m, mp, mt, left, right)))
        continue;
      float tt;
      if (dtDistPtSegSq2D(centerPos, left, right, tt) > radiusSq)
        continue;
      // Closed before the overlap test, so a polygon rejected for overlapping is not tried again
      // from another neighbour.
      next->parentAndFlags |= kDtNodeClosed;
      next->setParent(m_SmallPool->indexPlusOne(node));

      float mverts[kDtMaxPolyCorners * 3];
      int mn = CopyCorners(mt, mp, mverts);
      bool overlaps = false;
      for (int r = 0; r < n && !overlaps; ++r)
      {
        dtPolyId other = resultIds[r];
        // Polygons joined by a link of the current one do not count as overlapping.
        bool connected = false;
        for (uint32_t k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
          if (tile->links[k].target == other)
          {
            connected = true;
            break;
          }
        if (connected)
          continue;
        const dtTile* ot;
        const dtPolygon* op;
        m_Mesh->resolvePolyIdUnchecked(other, ot, op);
        float overts[kDtMaxPolyCorners * 3];
        int on = CopyCorners(ot, op, overts);
        overlaps = dtPolysOverlap2D(mverts, mn, overts, on);
      }
      if (overlaps)
        continue;
      // A full result buffer only sets the flag; the walk goes on without storing more.
      if (n < maxResult)
      {
        resultIds[n] = m;
        if (resultParents != nullptr)
          resultParents[n] = node->id;
        ++n;
      }
      else
        status |= kDtBufferTooSmall;
      // When the list is full the polygon keeps its place in the result, but the walk does not
      // continue from it.
      if (!waiting.full())
        waiting.push(next);
    }
  }
  count = n;
  return status;
}

// Searches outward from the start polygon, shortest route first, and shrinks the search radius to
// each nearer wall it finds. With no wall in range hitDist is maxRadius and hitPos is not written,
// yet hitNormal is computed from it, so the caller must fill hitPos beforehand as pushClearOfWalls
// does.
dtResult dtTileMeshQuery::measureWallDistance(dtPolyId startId, const float* centerPos, float maxRadius,
                                              const dtAreaFilter& filter, float& hitDist, float* hitPos,
                                              float* hitNormal) const
{
  if (m_Mesh == nullptr || startId == 0 || !m_Mesh->isValidPolyId(startId) || !Finite3(centerPos))
    return kDtFailed | kDtInvalidParam;
  m_NodePool->clear();
  m_OpenList->clear();
  dtSearchNode* start = m_NodePool->acquire(startId);
  Copy3(start->pos, centerPos);
  start->cost = 0.0f;
  start->total = 0.0f;
  start->parentAndFlags = kDtNodeOpen;
  m_OpenList->push(start);
  float radiusSq = maxRadius * maxRadius;
  dtResult status = kDtSucceeded;
  while (!m_OpenList->empty())
  {
    dtSearchNode* node = m_OpenList->pop();
    MarkClosed(node);
    const dtTile* tile;
    const dtPolygon* poly;
    m_Mesh->resolvePolyIdUnchecked(node->id, tile, poly);
    const dtSearchNode* parentNode = m_NodePool->atIndexPlusOne(node->parent());
    dtPolyId parentId = parentNode != nullptr ? parentNode->id : 0;
    dtPolyId base = m_Mesh->polyIdBase(tile);

    for (int i = 0, j = poly->vertexCount - 1; i < poly->vertexCount; j = i++)
    {
      uint16_t code = poly->neighbours[j];
      // An edge counts as a wall unless the filter accepts a polygon on its other side, so refused
      // areas stop the search like the rim of the mesh.
      bool passable = false;
      if (code & kDtBorderEdge)
      {
        for (uint32_t l = poly->firstLink; l != kDtNullLink; l = tile->links[l].next)
          if (tile->links[l].edge == j)
          {
            dtPolyId target = tile->links[l].target;
            if (target != 0)
            {
              const dtTile* nt;
              const dtPolygon* np;
              m_Mesh->resolvePolyIdUnchecked(target, nt, np);
              passable = filter.passes(target, nt, np);
            }
            break;
          }
      }
      else if (code != 0)
      {
        dtPolyId n = base | uint32_t(code - 1);
        const dtTile* nt;
        const dtPolygon* np;
        m_Mesh->resolvePolyIdUnchecked(n, nt, np);
        passable = filter.passes(n, nt, np);
      }
      if (passable)
        continue;
      const float* vj = &tile->verts[poly->vertices[j] * 3];
      const float* vi = &tile->verts[poly->vertices[i] * 3];
      float t;
      float d = dtDistPtSegSq2D(centerPos, vj, vi, t);
      // From here on only nearer walls matter. With maxRadius 2, a wall at 1.5 lowers radiusSq
      // from 4 to 2.25.
      if (d <= radiusSq)
      {
        radiusSq = d;
        for (int k = 0; k < 3; ++k)
          hitPos[k] = vj[k] + (vi[k] - vj[k]) * t;
      }
    }

    for (uint32_t l = poly->firstLink; l != kDtNullLink; l = tile->links[l].next)
    {
      const dtPolyLink& link = tile->links[l];
      dtPolyId m = link.target;
      if (m == 0 || m == parentId)
        continue;
      const dtTile* mt;
      const dtPolygon* mp;
      m_Mesh->resolvePolyIdUnchecked(m, mt, mp);
      if (mp->isOffMesh())
        continue;
      // Links of a ground polygon always name one of its edges.
      if (link.edge >= poly->vertexCount)
        continue;
      const float* va = &tile->verts[poly->vertices[link.edge] * 3];
      const float* vb = &tile->verts[poly->vertices[(link.edge + 1) % poly->vertexCount] * 3];
      float t;
      // Tested against the radius as already shrunk by the walls of this polygon, which prunes
      // edges farther away than the best wall.
      if (dtDistPtSegSq2D(centerPos, va, vb, t) > radiusSq)
        continue;
      if (!filter.passes(m, mt, mp))
        continue;
      dtSearchNode* next = m_NodePool->acquire(m);
      if (next == nullptr)
      {
        status |= kDtOutOfNodes;
        continue;
      }
      if (next->isClosed())
        continue;
      // The position is set once, at the middle of the edge through which the polygon was first
      // met. Cheaper routes found later reuse it.
      if (!next->isOpen())
      {
        if (dtFailed(portalMidpoint(node->id, poly, tile, m, mp, mt, next->pos)))
          continue;
      }
      float dx = next->pos[0] - node->pos[0], dy = next->pos[1] - node->pos[1], dz = next->pos[2] - node->pos[2];
      float total = node->total + std::sqrt(dx * dx + dy * dy + dz * dz);
      if (next->isOpen() && total >= next->total)
        continue;
      next->id = m;
      next->parentAndFlags &= ~kDtNodeClosed;
      next->total = total;
      next->setParent(m_NodePool->indexPlusOne(node));
      // A node already in the open list has to be moved to match its lower total; pushing it would
      // enter it twice.
      if (next->isOpen())
        m_OpenList->modify(next);
      else
      {
        next->parentAndFlags |= kDtNodeOpen;
        m_OpenList->push(next);
      }
    }
  }
  hitNormal[0] = centerPos[0] - hitPos[0];
  hitNormal[1] = 0.0f;
  hitNormal[2] = centerPos[2] - hitPos[2];
  // A centre within 0.01 of the wall leaves the normal unscaled and tiny, which pushClearOfWalls
  // recognises by its length.
  if (hitNormal[0] * hitNormal[0] + hitNormal[2] * hitNormal[2] > 0.0001f)
    dtNormalize3(hitNormal);
  hitDist = std::sqrt(radiusSq);
  return status;
}

// Moves a point away from the nearest wall until it is at least the filter radius clear, in at
// most three passes, because leaving one wall can bring it close to another. point is written only
// on success, but id may already have moved on when a later pass fails.
dtResult dtTileMeshQuery::pushClearOfWalls(dtPolyId& id, const float* start, const dtAreaFilter& filter,
                                           const float* reference, float* point) const
{
  const float radius = filter.radius;
  float p[3];
  Copy3(p, start);
  for (int pass = 0; pass < 3; ++pass)
  {
    float dist, hit[3], normal[3];
    // With no wall in range hit stays equal to p, and the distance comes back as twice the radius,
    // which ends the loop below.
    Copy3(hit, p);
    dtResult r = measureWallDistance(id, p, 2.0f * radius, filter, dist, hit, normal);
    if (dtFailed(r))
      return r;
    if (dist >= radius)
      break;
    // The point lies practically on the wall, so the wall gives no direction. The line from the
    // reference position to the wall point is used in its place.
    if (normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2] < 0.001f)
    {
      normal[0] = hit[0] - reference[0];
      normal[1] = 0.0f;
      normal[2] = hit[2] - reference[2];
      dtNormalize3(normal);
    }
    float target[3];
    for (int k = 0; k < 3; ++k)
      target[k] = p[k] + normal[k] * 1.1f * radius;
    const int kMaxPath = 32;
    dtPolyId path[kMaxPath];
    int pathCount = 0;
    float t, rayHit[3], rayNormal[3];
    dtResult cast = castRay(id, p, target, filter, t, rayHit, rayNormal, path, kMaxPath, &pathCount);
    // The whole step must be free and the path complete, since its last entry becomes the polygon
    // of the moved point.
    if (dtFailed(cast) || (cast & kDtBufferTooSmall) || t < 1.0f || pathCount == 0)
      return kDtFailed;
    id = path[pathCount - 1];
    Copy3(p, target);
  }
  Copy3(point, p);
  return kDtSucceeded;
}

dtResult dtTileMeshQuery::locateNearestPolyKeepingClear(const float* pos, const float* extents,
                                                        const dtAreaFilter& filter, dtPolyId& id,
                                                        float* point) const
{
  dtResult status = locateNearestPoly(pos, extents, filter, id, point);
  if (id == 0)
  {
    // With no polygon found the caller gets its own position back, along with an id of 0.
    Copy3(point, pos);
    return status;
  }
  // point serves as both start and output, which works because pushClearOfWalls copies the start
  // first. The position asked for becomes the reference for points lying on a wall.
  if (filter.radius > 0.0f)
    return pushClearOfWalls(id, point, filter, pos, point);
  return kDtSucceeded;
}

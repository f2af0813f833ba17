/*
 * Answers spatial questions about a tile mesh: which polygons touch a box, which one is nearest,
 * and where the closest point and the height on a polygon lie. Calls that take an id resolve it
 * through the mesh first and fail if it does not resolve, so init has to supply the mesh before
 * anything else. A nearest search collects filtered candidates tile by tile, projects the centre
 * onto each and keeps the closest. Heights come from the detail triangles, either directly or
 * through an installed height source.
 */
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"
#include "Runtime/NavMesh/TileMesh/NavMeshAlloc.h"

namespace
{
const int kNearestCandidates = 128;

float DistSq3(const float* a, const float* b)
{
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

int CopyCorners(const dtTile* tile, const dtPolygon* poly, float* out)
{
  for (int i = 0; i < poly->vertexCount; ++i)
    std::memcpy(&out[i * 3], &tile->verts[poly->vertices[i] * 3], 12);
  // The caller's buffer must hold three floats per corner.
  return poly->vertexCount;
}

uint32_t PolyIndex(const dtTile* tile, const dtPolygon* poly)
{
  // Valid only for a polygon that lies in this tile's own array.
  return uint32_t(poly - tile->polys);
}

template<class T>
T* NewNav(int a, int b)
{
  // Memory comes from dtAllocate, so the object is built in place and has to go back through
  // DeleteNav rather than delete. Null means the allocation failed; a failure inside the
  // constructor shows up in valid().
  void* mem = dtAllocate(sizeof(T));
  return mem != nullptr ? new (mem) T(a, b) : nullptr;
}

template<class T>
void DeleteNav(T* p)
{
  if (p == nullptr)
    return;
  p->~T();
  dtRelease(p);
}
}

dtResult dtHeightSource::polyHeight(dtPolyId id, const float* pos, float& height) const
{
  if (m_Query == nullptr)
    return kDtFailed;
  // Goes to heightOnDetail because dtTileMeshQuery::polyHeight forwards to the installed source
  // and would call back here without end.
  return m_Query->heightOnDetail(id, pos, height);
}

dtTileMeshQuery::dtTileMeshQuery()
    : m_Mesh(nullptr), m_HeightSource(nullptr), m_Status(0), m_BestNode(nullptr), m_BestNodeHeuristic(0),
      m_StartId(0), m_EndId(0), m_StartPos{0, 0, 0}, m_EndPos{0, 0, 0}, m_Filter(nullptr), m_SmallPool(nullptr),
      m_NodePool(nullptr), m_OpenList(nullptr)
{
}

// Frees the pools and the open list only; the mesh and the height source are left alone.
dtTileMeshQuery::~dtTileMeshQuery()
{
  DeleteNav(m_SmallPool);
  DeleteNav(m_NodePool);
  if (m_OpenList != nullptr)
  {
    m_OpenList->~dtSearchOpenList();
    dtRelease(m_OpenList);
  }
}

dtTileMeshQuery* dtCreateTileMeshQuery()
{
  void* mem = dtAllocate(sizeof(dtTileMeshQuery));
  return mem != nullptr ? new (mem) dtTileMeshQuery() : nullptr;
}

void dtDestroyTileMeshQuery(dtTileMeshQuery* query)
{
  if (query == nullptr)
    return;
  query->~dtTileMeshQuery();
  dtRelease(query);
}

// Can be called again on the same query: pools that are large enough are cleared and kept, so
// their capacity may exceed maxNodes. maxNodes must be between 1 and 65534.
dtResult dtTileMeshQuery::init(const dtTileMesh* mesh, int maxNodes)
{
  if (mesh == nullptr || maxNodes <= 0 || maxNodes >= 0xFFFF)
    return kDtFailed | kDtInvalidParam;
  m_Mesh = mesh;
  clearSearchState();
  if (m_NodePool != nullptr && m_NodePool->capacity() >= maxNodes)
    m_NodePool->clear();
  else
  {
    DeleteNav(m_NodePool);
    int chains = 1;
    // Rounds the chain count up to a power of two, about one chain per four nodes: 2048 nodes give
    // 512 chains.
    while (chains < maxNodes / 4)
      chains <<= 1;
    m_NodePool = NewNav<dtSearchNodePool>(maxNodes, chains);
    if (m_NodePool == nullptr || !m_NodePool->valid())
      return kDtFailed | kDtOutOfMemory;
  }
  if (m_SmallPool != nullptr)
    m_SmallPool->clear();
  else
  {
    m_SmallPool = NewNav<dtSearchNodePool>(64, 32);
    if (m_SmallPool == nullptr || !m_SmallPool->valid())
      return kDtFailed | kDtOutOfMemory;
  }
  if (m_OpenList != nullptr && m_OpenList->capacity() >= maxNodes)
    m_OpenList->clear();
  else
  {
    if (m_OpenList != nullptr)
    {
      m_OpenList->~dtSearchOpenList();
      dtRelease(m_OpenList);
    }
    void* mem = dtAllocate(sizeof(dtSearchOpenList));
    m_OpenList = mem != nullptr ? new (mem) dtSearchOpenList(maxNodes) : nullptr;
    if (m_OpenList == nullptr || !m_OpenList->valid())
      return kDtFailed | kDtOutOfMemory;
  }
  return kDtSucceeded;
}

dtResult dtTileMeshQuery::resolveValid(dtPolyId id, const dtTile*& tile, const dtPolygon*& poly) const
{
  if (m_Mesh == nullptr)
    return kDtFailed | kDtInvalidParam;
  return m_Mesh->resolvePolyId(id, tile, poly);
}

bool dtTileMeshQuery::polyPassesFilter(dtPolyId id, const dtAreaFilter& filter) const
{
  const dtTile* tile;
  const dtPolygon* poly;
  if (dtFailed(resolveValid(id, tile, poly)))
    return false;
  return filter.passes(id, tile, poly);
}

uint32_t dtTileMeshQuery::polyFlags(dtPolyId id) const
{
  const dtTile* tile;
  const dtPolygon* poly;
  // An id that does not resolve reports all sixteen bits set, not zero.
  if (dtFailed(resolveValid(id, tile, poly)))
    return 0xFFFF;
  return poly->flags;
}

int dtTileMeshQuery::polysInTileFiltered(const dtTile* tile, const float* qmin, const float* qmax,
                                         const dtAreaFilter& filter, dtPolyId* out, int maxCount) const
{
  return m_Mesh->polysInTileBounds(tile, qmin, qmax, out, maxCount, &filter);
}

// Writes the ids of polygons that touch the box and pass the filter. No tiles in reach is a
// success with a count of 0.
dtResult dtTileMeshQuery::queryPolys(const float* center, const float* extents, const dtAreaFilter& filter,
                                     dtPolyId* out, int maxCount, int& count) const
{
  count = 0;
  if (m_Mesh == nullptr || out == nullptr || maxCount < 0)
    return kDtFailed | kDtInvalidParam;
  float qmin[3], qmax[3];
  for (int k = 0; k < 3; ++k)
  {
    // A NaN would defeat the comparisons further down, so it is refused before any cell is
    // computed.
    if (std::isnan(center[k]) || std::isnan(extents[k]))
      return kDtFailed | kDtInvalidParam;
    qmin[k] = center[k] - extents[k];
    qmax[k] = center[k] + extents[k];
  }
  int minX, minY, maxX, maxY, cMinX, cMinY, cMaxX, cMaxY;
  if (!m_Mesh->occupiedCells(cMinX, cMinY, cMaxX, cMaxY))
    return kDtSucceeded;
  m_Mesh->cellOfPoint(qmin, minX, minY);
  m_Mesh->cellOfPoint(qmax, maxX, maxY);
  // Only cells with tiles can answer: an infinite box walks no empty cells.
  minX = std::max(minX, cMinX), minY = std::max(minY, cMinY);
  maxX = std::min(maxX, cMaxX), maxY = std::min(maxY, cMaxY);
  if (minX > maxX || minY > maxY)
    return kDtSucceeded;
  // Tiles far apart leave the range mostly empty: past the tile count, the tiles are
  // walked instead of the cells.
  const int64_t cells = (int64_t(maxX) - minX + 1) * (int64_t(maxY) - minY + 1);
  // Tiles at cells (0, 0) and (999, 999) span a million cells; with room for 64 tiles, checking
  // the 64 slots is far cheaper.
  if (cells > int64_t(m_Mesh->maxTileCount()))
  {
    for (int t = 0; t < m_Mesh->maxTileCount(); ++t)
    {
      const dtTile* tile = m_Mesh->tileAt(t);
      // Slots without a header hold no tile; the others must lie in the clipped cell range, so
      // both walks consider the same cells.
      if (tile->header == nullptr || tile->header->x < minX || tile->header->x > maxX || tile->header->y < minY || tile->header->y > maxY)
        continue;
      count += polysInTileFiltered(tile, qmin, qmax, filter, out + count, maxCount - count);
      // Reported as soon as the buffer is full, even when the results fit exactly.
      if (count >= maxCount)
        return kDtSucceeded | kDtBufferTooSmall;
    }
    return kDtSucceeded;
  }
  const dtTile* tiles[kDtMaxTilesPerCell];
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x)
    {
      int n = m_Mesh->tilesAtCell(x, y, tiles, kDtMaxTilesPerCell);
      for (int i = 0; i < n; ++i)
      {
        count += polysInTileFiltered(tiles[i], qmin, qmax, filter, out + count, maxCount - count);
        if (count >= maxCount)
          return kDtSucceeded | kDtBufferTooSmall;
      }
    }
  return kDtSucceeded;
}

// Success does not mean a polygon was found: id stays 0 and nearest is not written when the box
// holds none. Only the first 128 candidates are compared, so a large box in a dense area may miss
// a closer polygon.
dtResult dtTileMeshQuery::locateNearestPoly(const float* center, const float* extents, const dtAreaFilter& filter,
                                            dtPolyId& id, float* nearest) const
{
  id = 0;
  dtPolyId polys[kNearestCandidates];
  int count = 0;
  if (dtFailed(queryPolys(center, extents, filter, polys, kNearestCandidates, count)))
    return kDtFailed | kDtInvalidParam;
  float best = FLT_MAX;
  for (int i = 0; i < count; ++i)
  {
    float pt[3];
    closestPointOnPolyOrLink(polys[i], center, pt);
    float d = DistSq3(center, pt);
    if (d < best)
    {
      best = d;
      id = polys[i];
      if (nearest != nullptr)
        std::memcpy(nearest, pt, 12);
    }
  }
  return kDtSucceeded;
}

// Works from the polygon's corners alone. A position inside the outline is returned as it is,
// height included; otherwise the result lies on the nearest edge.
dtResult dtTileMeshQuery::closestPointOnPolyRim(dtPolyId id, const float* pos, float* closest) const
{
  const dtTile* tile;
  const dtPolygon* poly;
  if (dtFailed(resolveValid(id, tile, poly)))
    return kDtFailed | kDtInvalidParam;
  float verts[kDtMaxPolyCorners * 3], ed[kDtMaxPolyCorners], et[kDtMaxPolyCorners];
  int n = CopyCorners(tile, poly, verts);
  if (dtPolyEdgeDistances(pos, verts, n, ed, et))
  {
    std::memcpy(closest, pos, 12);
    return kDtSucceeded;
  }
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (ed[i] < ed[best])
      best = i;
  const float* a = &verts[best * 3];
  const float* b = &verts[((best + 1) % n) * 3];
  // et is the fraction along the chosen edge, so 0.25 lands a quarter of the way from a to b, in
  // height as well.
  for (int k = 0; k < 3; ++k)
    closest[k] = a[k] + (b[k] - a[k]) * et[best];
  return kDtSucceeded;
}

// First settles the horizontal position with closestPointOnPolyRim, then replaces its height with
// that of the surface. An id that does not resolve leaves closest unwritten, and there is no
// status to show it.
void dtTileMeshQuery::closestPointOnPolygon(dtPolyId id, const float* pos, float* closest) const
{
  const dtTile* tile;
  const dtPolygon* poly;
  if (dtFailed(resolveValid(id, tile, poly)))
    return;
  closestPointOnPolyRim(id, pos, closest);
  // If the detail surface gives no height, tiles with flag bit 0 try the plain polygon. When that
  // fails too, the height from the rim step stays.
  float h;
  if (!dtFailed(polyHeight(id, closest, h)))
    closest[1] = h;
  else if ((tile->header->flags & 1) && !dtFailed(heightOnPolyFan(tile, poly, closest, h)))
    closest[1] = h;
}

dtResult dtTileMeshQuery::closestPointOnPolyOrLink(dtPolyId id, const float* pos, float* closest) const
{
  const dtTile* tile;
  const dtPolygon* poly;
  if (dtFailed(resolveValid(id, tile, poly)))
    return kDtFailed | kDtInvalidParam;
  if (!poly->isOffMesh())
  {
    closestPointOnPolygon(id, pos, closest);
    return kDtSucceeded;
  }
  const float* a = &tile->verts[poly->vertices[0] * 3];
  const float* b = &tile->verts[poly->vertices[1] * 3];
  // An off-mesh link is represented by its two ends only, never a point between them; on a tie the
  // end vertex is taken.
  std::memcpy(closest, DistSq3(a, pos) < DistSq3(b, pos) ? a : b, 12);
  return kDtSucceeded;
}

dtResult dtTileMeshQuery::polyHeight(dtPolyId id, const float* pos, float& height) const
{
  const dtTile* tile;
  const dtPolygon* poly;
  if (dtFailed(resolveValid(id, tile, poly)))
    return kDtFailed | kDtInvalidParam;
  if (poly->isOffMesh())
  {
    const float* a = &tile->verts[poly->vertices[0] * 3];
    const float* b = &tile->verts[poly->vertices[1] * 3];
    // The height is blended by the distances to both ends: heights 0 and 10 with distances 1 and 3
    // give 10 * 1 / 4 = 2.5.
    float da = std::sqrt(DistSq3(a, pos)), db = std::sqrt(DistSq3(b, pos));
    // Both ends at pos (a link of no length): the start's height.
    height = da + db > 0.0f ? a[1] + (b[1] - a[1]) * da / (da + db) : a[1];
    return kDtSucceeded;
  }
  // An installed source replaces the detail lookup for ground polygons; off-mesh links were
  // already answered above.
  if (m_HeightSource != nullptr)
    return m_HeightSource->polyHeight(id, pos, height);
  return heightOnDetail(id, pos, height);
}

// Looks for detail triangles that cover pos and reads the height there. It fails for off-mesh
// links, for polygons without detail triangles and when no triangle covers pos.
dtResult dtTileMeshQuery::heightOnDetail(dtPolyId id, const float* pos, float& height) const
{
  const dtTile* tile;
  const dtPolygon* poly;
  if (dtFailed(resolveValid(id, tile, poly)) || poly->isOffMesh())
    return kDtFailed | kDtInvalidParam;
  const dtDetailMesh& dm = tile->detailMeshes[PolyIndex(tile, poly)];
  if (dm.triangleCount == 0)
    return kDtFailed | kDtInvalidParam;
  // Flag bit 0 makes the search go through all triangles and keep the highest hit; without it the
  // first hit is returned.
  bool highest = (tile->header->flags & 1) != 0;
  bool found = false;
  for (int t = 0; t < dm.triangleCount; ++t)
  {
    // Each triangle takes four entries, of which the first three are corners. Indices below
    // vertexCount mean the polygon's own corners, higher ones its extra detail vertices: with 5
    // corners, index 7 is detail vertex vertexBase + 2.
    const uint16_t* tri = &tile->detailTris[(dm.triangleBase + t) * 4];
    const float* v[3];
    for (int k = 0; k < 3; ++k)
      v[k] = tri[k] < poly->vertexCount ? &tile->verts[poly->vertices[tri[k]] * 3]
                                        : &tile->detailVerts[(dm.vertexBase + (tri[k] - poly->vertexCount)) * 3];
    float h;
    if (dtTriangleHeightAt(pos, v[0], v[1], v[2], h))
    {
      if (!highest)
      {
        height = h;
        return kDtSucceeded;
      }
      height = found ? std::max(height, h) : h;
      found = true;
    }
  }
  return found ? kDtSucceeded : (kDtFailed | kDtInvalidParam);
}

// Reads the height from the polygon's corners instead of its detail mesh, using triangles around
// corner 0. The first triangle that covers pos decides, and height is not written on failure.
dtResult dtTileMeshQuery::heightOnPolyFan(const dtTile* tile, const dtPolygon* poly, const float* pos,
                                          float& height) const
{
  const float* v0 = &tile->verts[poly->vertices[0] * 3];
  for (int i = 2; i < poly->vertexCount; ++i)
  {
    float h;
    if (dtTriangleHeightAt(pos, v0, &tile->verts[poly->vertices[i - 1] * 3], &tile->verts[poly->vertices[i] * 3], h))
    {
      height = h;
      return kDtSucceeded;
    }
  }
  return kDtFailed;
}

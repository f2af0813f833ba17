// The links of dtTileMesh: inside a tile, across tile borders and through
// off-mesh links, and the in-tile lookups they use.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"
#include "Runtime/NavMesh/TileMesh/TileMesh.h"

namespace
{
// Upper limit on the candidates nearestPolyInTile weighs; polygons found after the array is full
// are not considered.
const int kMaxNearestCandidates = 128;

const float* Corner(const dtTile* tile, const dtPolygon& poly, int i)
{
  // Vertices are packed as three floats each, so the polygon's vertex index is scaled by 3.
  return &tile->verts[poly.vertices[i] * 3];
}

// Truncation to the 16-bit quantised range; NaN and far values stay defined.
uint16_t Quantise(float v)
{
  if (!(v > 0.0f))
    return 0;
  if (v >= 65535.0f)
    return 65535;
  return uint16_t(v);
}

float Clamp(float v, float lo, float hi)
{
  // A NaN fails both comparisons and is returned unchanged; in the bounds query it then ends up as
  // 0 in Quantise.
  return v < lo ? lo : (v > hi ? hi : v);
}

// Portal fraction as a byte; NaN (a degenerate edge) becomes 0.
uint8_t PortalByte(float t)
{
  if (!(t > 0.0f))
    return 0;
  if (t >= 1.0f)
    return 255;
  // The product is truncated, so a fraction of 0.5 gives 127.5 and is stored as 127.
  return uint8_t(t * 255.0f);
}

float DistSq3(const float* a, const float* b)
{
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// The two segments of a border, in (first, height) coordinates, overlap.
bool OverlapSlabs(const float* a, const float* b, const float* c, const float* d, float px, float py)
{
  // Both ends are pulled in by px, so segments that only touch do not count: 0..10 against 10..20
  // with px 0.01 gives 10.01 > 9.99. The same test rejects a segment narrower than 2 * px, which
  // keeps the slope divisions below away from a zero width.
  float minx = std::fmax(a[0] + px, c[0] + px);
  float maxx = std::fmin(b[0] - px, d[0] - px);
  if (!(minx <= maxx))
    return false;
  float ad = (b[1] - a[1]) / (b[0] - a[0]);
  float ak = a[1] - ad * a[0];
  float bd = (d[1] - c[1]) / (d[0] - c[0]);
  float bk = c[1] - bd * c[0];
  float aminy = ad * minx + ak, amaxy = ad * maxx + ak;
  float bminy = bd * minx + bk, bmaxy = bd * maxx + bk;
  float dmin = bminy - aminy, dmax = bmaxy - amaxy;
  // The height difference changes sign between the two ends of the shared span, so the segments
  // cross.
  if (dmin * dmax < 0.0f)
    return true;
  // Squared on both sides to ignore the sign. With py 0.5 the limit is 1.0, so a height gap of 0.9
  // at either end (0.81) still connects.
  float thr = (py * 2.0f) * (py * 2.0f);
  return dmin * dmin <= thr || dmax * dmax <= thr;
}

// A border point in the side's plane: (position along the edge, height).
void SlabPoint(const float* v, int side, float* out)
{
  out[0] = (side == 0 || side == 4) ? v[2] : v[0];
  out[1] = v[1];
}

float SlabPosition(const float* v, int side)
{
  // The coordinate across the border, which is the one SlabPoint leaves out for the same side.
  return (side == 0 || side == 4) ? v[0] : v[2];
}
}

// Moves one link from the tile's free list to the front of the polygon's chain. Returns null once
// the tile has no free links. The caller fills in target, edge, side and portal range, since only
// next is set here.
dtPolyLink* dtTileMesh::takeLink(dtTile* tile, dtPolygon& poly)
{
  uint32_t index = tile->freeLink;
  if (index == kDtNullLink)
    return nullptr;
  dtPolyLink* link = &tile->links[index];
  // The free list runs through the same next field as the chains, so it has to be advanced before
  // next is overwritten.
  tile->freeLink = link->next;
  link->next = poly.firstLink;
  poly.firstLink = index;
  return link;
}

// Sets firstLink of every polygon, off-mesh ones included, to the null link before adding edges.
// It therefore has to run before the other linking steps for this tile, or the chains they built
// would be lost.
void dtTileMesh::linkInternalEdges(dtTile* tile)
{
  const dtTileHeader& h = *tile->header;
  dtPolyId base = polyIdBase(tile);
  for (int32_t i = 0; i < h.polyCount; ++i)
  {
    dtPolygon& poly = tile->polys[i];
    poly.firstLink = kDtNullLink;
    if (poly.isOffMesh())
      continue;
    // takeLink prepends, so going from the last edge down leaves the chain in rising edge order.
    for (int j = poly.vertexCount - 1; j >= 0; --j)
    {
      uint16_t code = poly.neighbours[j];
      if (code == 0 || (code & kDtBorderEdge))
        continue;
      dtPolyLink* link = takeLink(tile, poly);
      if (link == nullptr)
        continue;
      // Neighbour codes inside a tile are one-based because 0 means no neighbour: code 5 is
      // polygon 4. The polygon index fills the low bits of the id, so it can be or-ed onto the
      // tile's base.
      link->target = base | uint32_t(code - 1);
      link->edge = uint8_t(j);
      link->side = 0xFF;
      link->portalMin = link->portalMax = 0;
    }
  }
}

// Ties the ends of this tile's off-mesh links to the ground polygons under them. The end point is
// handled here only when record.side is 0xFF; other ends are matched against a neighbouring tile
// by linkOffMeshEnds.
void dtTileMesh::linkOffMeshStarts(dtTile* tile)
{
  const dtTileHeader& h = *tile->header;
  dtPolyId base = polyIdBase(tile);
  for (int32_t i = 0; i < h.offMeshCount; ++i)
  {
    dtOffMeshLinkRecord& record = tile->offMeshLinks[i];
    dtPolygon& poly = tile->polys[record.poly];
    for (int j = 0; j < 2; ++j)
    {
      if (j == 1 && record.side != 0xFF)
        continue;
      const float* p = j == 0 ? record.start : record.end;
      float extents[3] = {record.radius, h.climbHeight, record.radius};
      float nearest[3];
      dtPolyId ref = nearestPolyInTile(tile, p, extents, nearest);
      if (ref == 0)
        continue;
      float dx = nearest[0] - p[0], dz = nearest[2] - p[2];
      // The search box is square in x and z, so its corners reach past the radius. With radius 0.5
      // an offset of (0.4, 0.4) fits the box but fails here, as 0.32 > 0.25. Height is left out of
      // this test.
      if (!(dx * dx + dz * dz <= record.radius * record.radius))
        continue;
      // The link polygon's vertex is moved onto the ground point found. The record keeps its
      // authored position, so the search itself does not depend on the moved vertex.
      std::memcpy(&tile->verts[poly.vertices[j] * 3], nearest, 12);
      if (dtPolyLink* link = takeLink(tile, poly))
      {
        link->target = ref;
        link->edge = uint8_t(j);
        link->side = 0xFF;
        link->portalMin = link->portalMax = 0;
      }
      // The ground always leads into the link at its start, but at its end only when the link can
      // be travelled both ways.
      if (j == 0 || (record.flags & kDtOffMeshBidirectional))
      {
        dtPolygon& ground = tile->polys[ref & ((1u << m_PolyBits) - 1)];
        if (dtPolyLink* link = takeLink(tile, ground))
        {
          link->target = base | record.poly;
          // 0xFF is no edge of the ground polygon: the link is entered from its surface, not
          // across a side.
          link->edge = 0xFF;
          link->side = 0xFF;
          link->portalMin = link->portalMax = 0;
        }
      }
    }
  }
}

// Links the border edges of tile to polygons of target, in that direction only; the way back needs
// a call with the tiles swapped. A side of -1 accepts border edges of every direction, any other
// value only edges facing that side.
void dtTileMesh::linkBorderEdges(dtTile* tile, dtTile* target, int side)
{
  const dtTileHeader& h = *tile->header;
  for (int32_t i = 0; i < h.polyCount; ++i)
  {
    dtPolygon& poly = tile->polys[i];
    if (poly.isOffMesh())
      continue;
    int n = poly.vertexCount;
    for (int j = 0; j < n; ++j)
    {
      uint16_t code = poly.neighbours[j];
      if (!(code & kDtBorderEdge))
        continue;
      int d = code & 0xFF;
      if (side != -1 && d != side)
        continue;
      const float* va = Corner(tile, poly, j);
      const float* vb = Corner(tile, poly, (j + 1) % n);
      dtPolyId ids[4];
      float ranges[8];
      // Directions run from 0 to 7, so adding 4 gives the side facing back: 6 becomes 2. An edge
      // gets at most four neighbours.
      int found = findBorderNeighbours(va, vb, target, (d + 4) & 7, ids, ranges, 4);
      for (int k = 0; k < found; ++k)
      {
        dtPolyLink* link = takeLink(tile, poly);
        if (link == nullptr)
          break;
        link->target = ids[k];
        link->edge = uint8_t(j);
        link->side = uint8_t(d);
        if (d == 0 || d == 4 || d == 2 || d == 6)
        {
          int axis = (d == 0 || d == 4) ? 2 : 0;
          float span = vb[axis] - va[axis];
          float tmin = 0.0f, tmax = 1.0f;
          // An edge with no extent along the border would divide by zero.
          if (std::fabs(span) > 1e-12f)
          {
            // The shared range becomes fractions of the edge from va to vb. An edge from z 0 to 10
            // with a range of 2.5 to 5 gives 0.25 and 0.5, stored as 63 and 127.
            tmin = (ranges[k * 2] - va[axis]) / span;
            tmax = (ranges[k * 2 + 1] - va[axis]) / span;
          }
          // An edge that runs towards lower coordinates has a negative span, which makes the first
          // fraction the larger one.
          if (tmin > tmax)
          {
            float swap = tmin;
            tmin = tmax;
            tmax = swap;
          }
          link->portalMin = PortalByte(tmin);
          link->portalMax = PortalByte(tmax);
        }
      }
    }
  }
}

// Finds the polygons of target whose border edge faces the edge va-vb, and writes each id with the
// overlapping range along the border. outRanges needs two floats per id. An absent or empty target
// gives 0.
int dtTileMesh::findBorderNeighbours(const float* va, const float* vb, const dtTile* target, int side,
                                     dtPolyId* outIds, float* outRanges, int maxCount) const
{
  if (target == nullptr || target->header == nullptr)
    return 0;
  float a[2], b[2];
  SlabPoint(va, side, a);
  SlabPoint(vb, side, b);
  if (a[0] > b[0])
    std::swap(a, b);
  float position = SlabPosition(va, side);
  const float px = 0.01f, py = target->header->climbHeight;
  uint16_t wanted = uint16_t(kDtBorderEdge | side);
  dtPolyId base = polyIdBase(target);
  int n = 0;
  for (int32_t i = 0; i < target->header->polyCount; ++i)
  {
    const dtPolygon& poly = target->polys[i];
    if (poly.isOffMesh())
      continue;
    int nv = poly.vertexCount;
    for (int k = 0; k < nv; ++k)
    {
      if (poly.neighbours[k] != wanted)
        continue;
      const float* vc = Corner(target, poly, k);
      const float* vd = Corner(target, poly, (k + 1) % nv);
      // Both edges must lie in the same border plane, within 0.01 units.
      if (!(std::fabs(position - SlabPosition(vc, side)) <= 0.01f))
        continue;
      float c[2], d[2];
      SlabPoint(vc, side, c);
      SlabPoint(vd, side, d);
      if (c[0] > d[0])
        std::swap(c, d);
      if (!OverlapSlabs(a, b, c, d, px, py))
        continue;
      if (n < maxCount)
      {
        // The range is the plain intersection of both edges, without the px margin used for the
        // overlap test.
        outRanges[n * 2] = std::fmax(a[0], c[0]);
        outRanges[n * 2 + 1] = std::fmin(b[0], d[0]);
        outIds[n++] = base | uint32_t(i);
      }
      // One matching edge is enough, so a polygon is reported at most once.
      break;
    }
  }
  return n;
}

// Connects the far ends of target's off-mesh links that land in tile. The roles are reversed
// compared with linkBorderEdges: the records come from target, the ground polygons from tile.
void dtTileMesh::linkOffMeshEnds(dtTile* tile, dtTile* target, int side)
{
  int opposite = (side - 4) & 7;
  const dtTileHeader& th = *target->header;
  dtPolyId targetBase = polyIdBase(target);
  for (int32_t i = 0; i < th.offMeshCount; ++i)
  {
    dtOffMeshLinkRecord& record = target->offMeshLinks[i];
    if (record.side != opposite)
      continue;
    dtPolygon& poly = target->polys[record.poly];
    float extents[3] = {record.radius, th.climbHeight, record.radius};
    float nearest[3];
    dtPolyId ref = nearestPolyInTile(tile, record.end, extents, nearest);
    if (ref == 0)
      continue;
    float dx = nearest[0] - record.end[0], dz = nearest[2] - record.end[2];
    if (!(dx * dx + dz * dz <= record.radius * record.radius))
      continue;
    // Vertex 1 is the link's end; the vertex belongs to target even though the ground point was
    // found in tile.
    std::memcpy(&target->verts[poly.vertices[1] * 3], nearest, 12);
    if (dtPolyLink* link = takeLink(target, poly))
    {
      link->target = ref;
      link->edge = 1;
      link->side = uint8_t(opposite);
      link->portalMin = link->portalMax = 0;
    }
    if (record.flags & kDtOffMeshBidirectional)
    {
      dtPolygon& ground = tile->polys[ref & ((1u << m_PolyBits) - 1)];
      // Link indices are local to a tile, so the ground polygon must draw from tile's free list,
      // while the off-mesh polygon above drew from target's.
      if (dtPolyLink* link = takeLink(tile, ground))
      {
        link->target = targetBase | record.poly;
        link->edge = 0xFF;
        link->side = uint8_t(side);
        link->portalMin = link->portalMax = 0;
      }
    }
  }
}

// Collects ids of polygons whose bounds touch the box, through the tile's bounds tree when there
// is one and by measuring each polygon otherwise. At most maxCount are written, and nothing tells
// the caller that more were found.
int dtTileMesh::polysInTileBounds(const dtTile* tile, const float* qmin, const float* qmax, dtPolyId* out,
                                  int maxCount, const dtAreaFilter* filter) const
{
  const dtTileHeader& h = *tile->header;
  dtPolyId base = polyIdBase(tile);
  int n = 0;
  if (tile->boundsTree != nullptr)
  {
    const float* tbmin = h.boundsMin;
    const float* tbmax = h.boundsMax;
    float qfac = h.boundsQuantScale;
    uint16_t bmin[3], bmax[3];
    for (int k = 0; k < 3; ++k)
    {
      float lo = Clamp(qmin[k], tbmin[k], tbmax[k]) - tbmin[k];
      float hi = Clamp(qmax[k], tbmin[k], tbmax[k]) - tbmin[k];
      // The minimum is rounded down to even and the maximum up to odd, so quantising can only
      // widen the box. With a scale of 10, a value of 0.5 becomes 4 as a minimum and 7 as a
      // maximum.
      bmin[k] = uint16_t(Quantise(qfac * lo) & 0xFFFE);
      bmax[k] = uint16_t(Quantise(qfac * hi + 1.0f) | 1);
    }
    int i = 0;
    while (i < h.boundsNodeCount)
    {
      const dtBoundsNode& node = tile->boundsTree[i];
      bool overlap = bmin[0] <= node.max[0] && bmax[0] >= node.min[0] && bmin[1] <= node.max[1] &&
                     bmax[1] >= node.min[1] && bmin[2] <= node.max[2] && bmax[2] >= node.min[2];
      bool leaf = node.index >= 0;
      if (leaf && overlap && n < maxCount &&
          (filter == nullptr || filter->passes(base | uint32_t(node.index), tile, &tile->polys[node.index])))
        out[n++] = base | uint32_t(node.index);
      // A negative index is the distance to the next node outside this subtree: -5 at node 2
      // continues at node 7 when the box misses it.
      if (overlap || leaf)
        ++i;
      else
        i += -node.index;
    }
    return n;
  }
  for (int32_t i = 0; i < h.polyCount; ++i)
  {
    const dtPolygon& poly = tile->polys[i];
    if (poly.isOffMesh() || (filter != nullptr && !filter->passesFlags(poly.flags)))
      continue;
    float bmin[3], bmax[3];
    std::memcpy(bmin, Corner(tile, poly, 0), 12);
    std::memcpy(bmax, bmin, 12);
    for (int j = 1; j < poly.vertexCount; ++j)
    {
      const float* v = Corner(tile, poly, j);
      for (int k = 0; k < 3; ++k)
      {
        bmin[k] = std::fmin(bmin[k], v[k]);
        bmax[k] = std::fmax(bmax[k], v[k]);
      }
    }
    bool overlap = qmin[0] <= bmax[0] && qmax[0] >= bmin[0] && qmin[1] <= bmax[1] && qmax[1] >= bmin[1] &&
                   qmin[2] <= bmax[2] && qmax[2] >= bmin[2];
    if (overlap && n < maxCount)
      out[n++] = base | uint32_t(i);
  }
  return n;
}

// Splits the polygon into triangles around corner 0 and keeps the closest point of them all. With
// fewer than three corners, as in an off-mesh link, closest stays at FLT_MAX.
void dtTileMesh::closestPointOnPolyFan(const dtTile* tile, int polyIndex, const float* pos, float* closest) const
{
  const dtPolygon& poly = tile->polys[polyIndex];
  closest[0] = closest[1] = closest[2] = FLT_MAX;
  float best = FLT_MAX;
  for (int i = 1; i + 1 < poly.vertexCount; ++i)
  {
    float pt[3];
    dtClosestPointOnTriangle(pt, pos, Corner(tile, poly, 0), Corner(tile, poly, i), Corner(tile, poly, i + 1));
    float d = DistSq3(pos, pt);
    if (d < best)
    {
      best = d;
      std::memcpy(closest, pt, 12);
    }
  }
}

// Returns 0 and leaves nearest untouched when no candidate is found. Distance is measured in all
// three axes, and on a tie the earlier candidate stays.
dtPolyId dtTileMesh::nearestPolyInTile(const dtTile* tile, const float* center, const float* extents,
                                       float* nearest) const
{
  float qmin[3] = {center[0] - extents[0], center[1] - extents[1], center[2] - extents[2]};
  float qmax[3] = {center[0] + extents[0], center[1] + extents[1], center[2] + extents[2]};
  dtPolyId ids[kMaxNearestCandidates];
  int count = polysInTileBounds(tile, qmin, qmax, ids, kMaxNearestCandidates);
  dtPolyId best = 0;
  float bestDist = FLT_MAX;
  uint32_t polyMask = (1u << m_PolyBits) - 1;
  for (int i = 0; i < count; ++i)
  {
    float pt[3];
    closestPointOnPolyFan(tile, int(ids[i] & polyMask), center, pt);
    float d = DistSq3(center, pt);
    // A point left at FLT_MAX gives an infinite squared distance, which fails this test, so
    // off-mesh polygons are never picked.
    if (d < bestDist)
    {
      bestDist = d;
      best = ids[i];
      if (nearest != nullptr)
        std::memcpy(nearest, pt, 12);
    }
  }
  return best;
}

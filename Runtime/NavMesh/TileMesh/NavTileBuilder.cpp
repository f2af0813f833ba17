/*
 * Turns polygon soup and off-mesh links into the flat byte block of a navigation tile, and packs
 * such blocks into a tile set. BuildNavTile first finds each edge's neighbour, then appends link
 * polygons, fans the ground polygons into triangles and optionally builds a bounds tree. The
 * header is filled last because it needs all the counts. The arrays follow it in a fixed order,
 * which a reader must step through in the same way.
 */
#include "Runtime/NavMesh/TileMesh/NavTileBuilder.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const float kOnSide = 1e-4f;

// Copies the value's bytes as they lie in memory, so struct layout, padding and byte order become
// part of the format.
template<class T>
void Append(std::vector<uint8_t>& out, const T& value)
{
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

// Both ends must lie on the same side of the bounds. Sides are numbered 0 for +x, 2 for +z, 4 for
// -x and 6 for -z, so opposite sides differ by 4; -1 means an edge that is not on the border.
int BorderSide(const float* a, const float* b, const float* bmin, const float* bmax)
{
  if (std::fabs(a[0] - bmax[0]) < kOnSide && std::fabs(b[0] - bmax[0]) < kOnSide)
    return 0;
  if (std::fabs(a[2] - bmax[2]) < kOnSide && std::fabs(b[2] - bmax[2]) < kOnSide)
    return 2;
  if (std::fabs(a[0] - bmin[0]) < kOnSide && std::fabs(b[0] - bmin[0]) < kOnSide)
    return 4;
  if (std::fabs(a[2] - bmin[2]) < kOnSide && std::fabs(b[2] - bmin[2]) < kOnSide)
    return 6;
  return -1;
}

struct BoundsItem
{
  uint16_t min[3], max[3];
  int index;
};

// Writes the tree in depth-first order, a parent directly before its subtree. The range must not
// be empty: one item makes a leaf, and two or more split into halves that each hold at least one.
void BuildTree(std::vector<BoundsItem>& items, int begin, int end, std::vector<dtBoundsNode>& nodes)
{
  dtBoundsNode node = {};
  int at = int(nodes.size());
  nodes.push_back(node);
  dtBoundsNode& n = nodes[at];
  if (end - begin == 1)
  {
    std::memcpy(n.min, items[begin].min, 6);
    std::memcpy(n.max, items[begin].max, 6);
    n.index = items[begin].index;
    return;
  }
  uint16_t lo[3] = {0xFFFF, 0xFFFF, 0xFFFF}, hi[3] = {0, 0, 0};
  for (int i = begin; i < end; ++i)
    for (int k = 0; k < 3; ++k)
    {
      lo[k] = std::min(lo[k], items[i].min[k]);
      hi[k] = std::max(hi[k], items[i].max[k]);
    }
  std::memcpy(n.min, lo, 6);
  std::memcpy(n.max, hi, 6);
  // Splits along the longer horizontal side, ordering items by min + max, which is twice the box
  // centre.
  int axis = (hi[0] - lo[0] >= hi[2] - lo[2]) ? 0 : 2;
  std::sort(items.begin() + begin, items.begin() + end, [axis](const BoundsItem& a, const BoundsItem& b) {
    return a.min[axis] + a.max[axis] < b.min[axis] + b.max[axis];
  });
  int mid = begin + (end - begin) / 2;
  BuildTree(items, begin, mid, nodes);
  BuildTree(items, mid, end, nodes);
  // A leaf holds a polygon number of 0 or more; an inner node holds minus the size of its subtree,
  // so a search that misses its box can skip that many nodes. Two items give a root of -3. The
  // node is indexed afresh because the recursion may have moved the vector's storage.
  nodes[at].index = -(int(nodes.size()) - at);
}
}

std::vector<uint8_t> BuildNavTile(const NavTileSource& source)
{
  std::vector<float> verts = source.vertices;
  const int groundCount = int(source.polygons.size());
  std::vector<dtPolygon> polys;
  int borderEdges = 0, internalEdges = 0;
  for (int i = 0; i < groundCount; ++i)
  {
    const NavTileSource::Polygon& src = source.polygons[i];
    dtPolygon p;
    std::memset(&p, 0, sizeof(p));
    p.firstLink = kDtNullLink;
    p.vertexCount = uint8_t(src.corners.size());
    p.flags = src.flags;
    p.areaAndType = uint8_t(src.area & 0x3F);
    int n = int(src.corners.size());
    for (int j = 0; j < n; ++j)
    {
      p.vertices[j] = src.corners[j];
      uint16_t a = src.corners[j], b = src.corners[(j + 1) % n];
      // Neighbouring polygons run along a shared edge in opposite directions, so the match is b
      // followed by a. Corners are compared by index, not position, and the first polygon found
      // wins. The stored number is one higher than the polygon's, as 0 means no neighbour.
      for (int o = 0; o < groundCount && p.neighbours[j] == 0; ++o)
      {
        const std::vector<uint16_t>& c = source.polygons[o].corners;
        for (size_t k = 0; o != i && k < c.size(); ++k)
          if (c[k] == b && c[(k + 1) % c.size()] == a)
          {
            p.neighbours[j] = uint16_t(o + 1);
            ++internalEdges;
            break;
          }
      }
      if (p.neighbours[j] == 0)
      {
        int side = BorderSide(&verts[a * 3], &verts[b * 3], source.boundsMin, source.boundsMax);
        if (side >= 0)
        {
          p.neighbours[j] = uint16_t(kDtBorderEdge | side);
          ++borderEdges;
        }
      }
    }
    polys.push_back(p);
  }
  std::vector<dtOffMeshLinkRecord> records;
  for (size_t i = 0; i < source.offMeshLinks.size(); ++i)
  {
    const NavTileSource::OffMeshLink& src = source.offMeshLinks[i];
    dtPolygon p;
    std::memset(&p, 0, sizeof(p));
    p.firstLink = kDtNullLink;
    p.vertexCount = 2;
    p.vertices[0] = uint16_t(verts.size() / 3);
    verts.insert(verts.end(), src.start, src.start + 3);
    p.vertices[1] = uint16_t(verts.size() / 3);
    verts.insert(verts.end(), src.end, src.end + 3);
    // For a link polygon this slot holds state bits instead of a corner. dtAreaFilter::passes
    // tests the activated bit here, so a new link can be used at once.
    p.vertices[4] = kDtLinkActivated;
    p.vertices[5] = src.type;
    p.flags = src.flags;
    p.areaAndType = uint8_t((src.area & 0x3F) | (kDtPolyTypeOffMesh << 6));
    dtOffMeshLinkRecord r;
    std::memset(&r, 0, sizeof(r));
    std::memcpy(r.start, src.start, 12);
    std::memcpy(r.end, src.end, 12);
    r.radius = src.radius;
    r.costOverride = -1.0f;
    // Taken before the polygon is appended, so it is the index the polygon is about to get. Links
    // come after all ground polygons, which firstOffMeshPoly in the header relies on.
    r.poly = uint16_t(polys.size());
    r.flags = src.bidirectional ? kDtOffMeshBidirectional : 0;
    r.side = src.side;
    records.push_back(r);
    polys.push_back(p);
  }

  std::vector<dtDetailMesh> detailMeshes;
  std::vector<uint16_t> detailTris;
  for (int i = 0; i < groundCount; ++i)
  {
    dtDetailMesh dm;
    dm.vertexBase = 0;
    dm.triangleBase = uint32_t(detailTris.size() / 4);
    dm.vertexCount = 0;
    int n = polys[i].vertexCount;
    dm.triangleCount = uint16_t(n - 2);
    // Fans out from corner 0: a quad gives (0,1,2) and (0,2,3). No extra detail vertices are made,
    // so the indices refer to the polygon's own corners.
    for (int k = 1; k + 1 < n; ++k)
    {
      uint16_t tri[4] = {0, uint16_t(k), uint16_t(k + 1), 0};
      detailTris.insert(detailTris.end(), tri, tri + 4);
    }
    detailMeshes.push_back(dm);
  }

  float extent = 0.0f;
  for (int k = 0; k < 3; ++k)
    extent = std::max(extent, source.boundsMax[k] - source.boundsMin[k]);
  // Keeps scaled coordinates within 16 bits. An extent of 1000 uses the full 20 steps per unit,
  // while 6500 gets 10 and so tops out at 65000.
  float quant = extent > 0.0f ? std::min(20.0f, 65000.0f / extent) : 20.0f;
  std::vector<dtBoundsNode> nodes;
  if (source.boundsTree && groundCount > 0)
  {
    std::vector<BoundsItem> items;
    for (int i = 0; i < groundCount; ++i)
    {
      BoundsItem it;
      it.index = i;
      for (int k = 0; k < 3; ++k)
      {
        float lo = 1e30f, hi = -1e30f;
        for (int j = 0; j < polys[i].vertexCount; ++j)
        {
          float v = verts[polys[i].vertices[j] * 3 + k];
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
        float qlo = (lo - source.boundsMin[k]) * quant, qhi = (hi - source.boundsMin[k]) * quant;
        // Rounding the low side down and the high side up means the stored box doesn't cut into a
        // polygon within the bounds.
        it.min[k] = uint16_t(std::clamp(std::floor(qlo), 0.0f, 65535.0f));
        it.max[k] = uint16_t(std::clamp(std::ceil(qhi), 0.0f, 65535.0f));
      }
      items.push_back(it);
    }
    BuildTree(items, 0, int(items.size()), nodes);
  }

  dtTileHeader h;
  std::memset(&h, 0, sizeof(h));
  h.magic = kDtTileMagic;
  h.version = kDtTileVersion;
  h.x = source.x;
  h.y = source.y;
  h.layer = source.layer;
  h.polyCount = int32_t(polys.size());
  h.vertCount = int32_t(verts.size() / 3);
  // A shared edge was counted once from each side, so it gets one link per direction; a border
  // edge and an off-mesh link each get room for four. A 1 by 1 grid tile has 2 internal and 4
  // border edges, giving 2 + 16 = 18 plus extraLinks.
  h.linkCapacity = internalEdges + borderEdges * 4 + int32_t(records.size()) * 4 + source.extraLinks;
  h.detailMeshCount = groundCount;
  h.detailVertCount = 0;
  h.detailTriCount = int32_t(detailTris.size() / 4);
  h.boundsNodeCount = int32_t(nodes.size());
  h.offMeshCount = int32_t(records.size());
  h.firstOffMeshPoly = groundCount;
  h.agentHeight = source.agentHeight;
  h.agentRadius = source.agentRadius;
  h.climbHeight = source.climbHeight;
  std::memcpy(h.boundsMin, source.boundsMin, 12);
  std::memcpy(h.boundsMax, source.boundsMax, 12);
  h.boundsQuantScale = quant;

  std::vector<uint8_t> out;
  Append(out, h);
  for (float v : verts)
    Append(out, v);
  for (const dtPolygon& p : polys)
    Append(out, p);
  // Only reserves zeroed room for the links; none are filled in here.
  out.resize(out.size() + sizeof(dtPolyLink) * size_t(h.linkCapacity), 0);
  for (const dtDetailMesh& d : detailMeshes)
    Append(out, d);
  for (uint16_t t : detailTris)
    Append(out, t);
  for (const dtBoundsNode& n : nodes)
    Append(out, n);
  for (const dtOffMeshLinkRecord& r : records)
    Append(out, r);
  return out;
}

// Each block is preceded by its tile ID and byte size, so a reader can step from one tile to the
// next.
std::vector<uint8_t> BuildNavTileSet(const dtTileGridParams& params, const std::vector<NavTileSetEntry>& tiles)
{
  std::vector<uint8_t> out;
  Append(out, kDtTileSetMagic);
  Append(out, kDtTileSetVersion);
  Append(out, int32_t(tiles.size()));
  Append(out, params);
  for (const NavTileSetEntry& t : tiles)
  {
    Append(out, t.tileId);
    Append(out, int32_t(t.block.size()));
    out.insert(out.end(), t.block.begin(), t.block.end());
  }
  return out;
}

// Puts the tile index above the polygon bits and a 1 above both, so tile 0 doesn't get ID 0. With
// maxTiles 5 (3 bits) and maxPolys 100 (7 bits), index 2 gives 1024 + 256 = 1280. The two widths
// must add up to less than 32.
uint32_t NavTileSetTileId(const dtTileGridParams& params, uint32_t index)
{
  auto bits = [](int32_t count) {
    uint32_t b = 0;
    while (count > 1 && (1u << b) < uint32_t(count))
      ++b;
    return b;
  };
  uint32_t tileBits = bits(params.maxTiles), polyBits = bits(params.maxPolys);
  return (1u << (tileBits + polyBits)) | (index << polyBits);
}

// Makes a flat grid of w by h unit cells with two triangles each, so cell (i, j) owns polygons 2 *
// (j * w + i) and the one after. Cells beyond the end of areas get area 0. The grid may have at
// most 65536 vertices, since corner indices are 16 bits wide.
NavTileSource MakeNavGridTile(int w, int h, const std::vector<uint8_t>& areas)
{
  NavTileSource s;
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i)
      s.vertices.insert(s.vertices.end(), {float(i), 0.0f, float(j)});
  auto v = [w](int i, int j) { return uint16_t(j * (w + 1) + i); };
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
    {
      size_t cell = size_t(j * w + i);
      uint8_t area = cell < areas.size() ? areas[cell] : 0;
      NavTileSource::Polygon a, b;
      // Both triangles use the corner order dtPointInConvexPoly expects and run along the diagonal
      // in opposite directions, which is what lets BuildNavTile join them.
      a.corners = {v(i, j), v(i, j + 1), v(i + 1, j + 1)};
      b.corners = {v(i, j), v(i + 1, j + 1), v(i + 1, j)};
      a.area = b.area = area;
      s.polygons.push_back(a);
      s.polygons.push_back(b);
    }
  s.boundsMin[0] = 0, s.boundsMin[1] = 0, s.boundsMin[2] = 0;
  s.boundsMax[0] = float(w), s.boundsMax[1] = 0, s.boundsMax[2] = float(h);
  return s;
}

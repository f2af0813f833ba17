/*
 * Holds the tiles of a navigation mesh in a fixed array of slots and finds them by cell or by
 * polygon id. A block comes in through insertTile, directly or from loadTileSet, is checked by
 * validateTile, and is then used in place through pointers to its sections. A slot is either on
 * the free list or in a bucket chain, and both use its next field. Polygon ids pack salt, slot and
 * polygon index, with field widths fixed by init, which must succeed before tiles are inserted.
 * The off-mesh setters at the end write their state into the tile block itself.
 */
#include "Runtime/NavMesh/TileMesh/TileMesh.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/NavMesh/TileMesh/NavMeshAlloc.h"

namespace
{
// Cell offsets of the eight sides. Side (s + 4) & 7 is the opposite one: side 1 is (1, 1) and side
// 5 is (-1, -1).
const int kSideDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
const int kSideDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// Rounds up to a power of two by copying the top set bit into every lower bit. 5 becomes 4, then
// 7, then 8; the initial decrement keeps 8 at 8.
uint32_t NextPow2(uint32_t v)
{
  if (v == 0)
    return 1;
  --v;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}

uint32_t Log2(uint32_t v)
{
  uint32_t r = 0;
  while (v > 1)
  {
    v >>= 1;
    ++r;
  }
  return r;
}

// Bits for ids of `count` entries: 0 or 1 entries need none.
uint32_t BitsFor(int32_t count)
{
  // 1000 entries round up to 1024 and need 10 bits.
  return count <= 1 ? 0 : Log2(NextPow2(uint32_t(count)));
}
}

// A minimum cell above the maximum marks the occupied box as empty until the first tile arrives.
dtTileMesh::dtTileMesh()
    : m_Params(), m_Origin{0, 0, 0}, m_TileWidth(0), m_TileHeight(0), m_MaxTiles(0), m_LookupSize(0),
      m_LookupMask(0), m_TileCount(0), m_Buckets(nullptr), m_NextFree(nullptr), m_Tiles(nullptr),
      m_SaltBits(0), m_TileBits(0), m_PolyBits(0), m_LinkStateCounter(1), m_CellMin{1, 1}, m_CellMax{0, 0}
{
}

// Releases only blocks flagged kDtTileOwnsData; the others stay with whoever supplied them.
// m_MaxTiles stays 0 until the slots exist, so a mesh that was never initialised skips the loop.
dtTileMesh::~dtTileMesh()
{
  for (int i = 0; i < m_MaxTiles; ++i)
  {
    if (m_Tiles[i].flags & kDtTileOwnsData)
    {
      dtRelease(m_Tiles[i].data);
      m_Tiles[i].data = nullptr;
      m_Tiles[i].dataSize = 0;
    }
  }
  dtRelease(m_Buckets);
  dtRelease(m_Tiles);
}

// Memory comes from dtAllocate and the object from placement new, so it must go back through
// dtDestroyTileMesh and not through delete.
dtTileMesh* dtCreateTileMesh()
{
  void* mem = dtAllocate(sizeof(dtTileMesh));
  return mem != nullptr ? new (mem) dtTileMesh() : nullptr;
}

void dtDestroyTileMesh(dtTileMesh* mesh)
{
  if (mesh == nullptr)
    return;
  mesh->~dtTileMesh();
  dtRelease(mesh);
}

// Works once per mesh. maxTiles sets the number of slots, while params.maxTiles and
// params.maxPolys only set the widths of the id fields; the two tile counts may differ.
dtResult dtTileMesh::init(const dtTileGridParams& params, int maxTiles)
{
  if (m_Tiles != nullptr || maxTiles < 0 || params.maxTiles < 0 || params.maxPolys < 0)
    return kDtFailed | kDtInvalidParam;
  // A cell of no or infinite size puts every point in one far cell and every query walks
  // between them.
  const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  if (!positive(params.tileWidth) || !positive(params.tileHeight) || !std::isfinite(params.origin[0]) || !std::isfinite(params.origin[1]) ||
      !std::isfinite(params.origin[2]))
    return kDtFailed | kDtInvalidParam | kDtDamagedGrid;
  m_Params = params;
  std::memcpy(m_Origin, params.origin, sizeof(m_Origin));
  m_TileWidth = params.tileWidth;
  m_TileHeight = params.tileHeight;

  // For 256 tiles and 4096 polygons the fields take 8 and 12 bits, which leaves 12 for the salt.
  m_TileBits = BitsFor(params.maxTiles);
  m_PolyBits = BitsFor(params.maxPolys);
  // Ids keep at least 10 bits of salt.
  if (m_TileBits + m_PolyBits > 22)
    return kDtFailed | kDtInvalidParam;
  m_SaltBits = 32 - m_TileBits - m_PolyBits;
  // With no tile or polygon bits the salt would get all 32, and the shift 1u << 32 in decodePolyId
  // would be undefined.
  if (m_SaltBits > 31)
    m_SaltBits = 31;

  // About one bucket per four slots, as a power of two so that a mask can replace the modulo. 100
  // slots give 25, rounded up to 32 buckets; fewer than 4 slots give one bucket.
  m_LookupSize = int(NextPow2(uint32_t(maxTiles / 4)));
  m_LookupMask = m_LookupSize - 1;
  m_Buckets = static_cast<dtTile**>(dtAllocate(sizeof(dtTile*) * size_t(m_LookupSize)));
  if (m_Buckets == nullptr)
    return kDtFailed | kDtOutOfMemory;
  std::memset(m_Buckets, 0, sizeof(dtTile*) * size_t(m_LookupSize));
  // At least one slot is allocated even for zero tiles, so a non-null m_Tiles always means that
  // init got this far.
  m_Tiles = static_cast<dtTile*>(dtAllocate(sizeof(dtTile) * size_t(maxTiles > 0 ? maxTiles : 1)));
  if (m_Tiles == nullptr)
    return kDtFailed | kDtOutOfMemory;
  std::memset(static_cast<void*>(m_Tiles), 0, sizeof(dtTile) * size_t(maxTiles > 0 ? maxTiles : 1));
  m_MaxTiles = maxTiles;
  m_NextFree = nullptr;
  // Built from the last slot backwards, so slot 0 is handed out first. Salts start at 1 because
  // salt 0 could produce the id 0.
  for (int i = maxTiles - 1; i >= 0; --i)
  {
    m_Tiles[i].salt = 1;
    m_Tiles[i].next = m_NextFree;
    m_NextFree = &m_Tiles[i];
  }
  return kDtSucceeded;
}

// Copies every tile out of the set, so the caller may free it afterwards. If an entry fails, the
// tiles inserted before it remain in the mesh and are released with it.
dtResult dtTileMesh::loadTileSet(const uint8_t* set, size_t size)
{
  if (set == nullptr || size < size_t(kDtTileSetHeadSize))
    return kDtFailed | kDtInvalidParam;
  uint32_t magic;
  int32_t version, tileCount;
  dtTileGridParams params;
  std::memcpy(&magic, set, 4);
  std::memcpy(&version, set + 4, 4);
  std::memcpy(&tileCount, set + 8, 4);
  std::memcpy(&params, set + 12, sizeof(params));
  // This is kDtTileSetMagic with its bytes reversed, the mark of a set written in the other byte
  // order.
  if (magic == 0x5445534D)
    return loadForeignTileSet(set, size);
  if (magic != kDtTileSetMagic)
    return kDtFailed | kDtWrongMagic;
  if (version != kDtTileSetVersion)
    return kDtFailed | kDtWrongVersion;
  // Each entry needs its 8 bytes: a count beyond that cannot be real.
  if (tileCount < 0 || size_t(tileCount) > (size - kDtTileSetHeadSize) / kDtTileSetEntrySize)
    return kDtFailed | kDtInvalidParam;
  // An empty set succeeds without calling init, so the mesh still has no slots and insertTile will
  // refuse tiles.
  if (tileCount == 0)
  {
    m_TileCount = 0;
    return kDtSucceeded;
  }
  dtResult status = init(params, tileCount);
  if (dtFailed(status))
    return status;

  size_t at = kDtTileSetHeadSize;
  for (int32_t i = 0; i < tileCount; ++i)
  {
    if (size - at < size_t(kDtTileSetEntrySize))
      return kDtFailed | kDtInvalidParam;
    dtTileSetEntry entry;
    std::memcpy(&entry, set + at, sizeof(entry));
    at += kDtTileSetEntrySize;
    if (entry.tileId == 0 || entry.dataSize == 0)
      continue;
    if (entry.dataSize < int32_t(sizeof(dtTileHeader)) || size - at < size_t(entry.dataSize))
      return kDtFailed | kDtInvalidParam;
    // The mesh writes into its tiles, so each one needs a private copy of its part of the const
    // input.
    uint8_t* copy = static_cast<uint8_t*>(dtAllocate(size_t(entry.dataSize)));
    if (copy == nullptr)
      return kDtFailed | kDtOutOfMemory;
    std::memcpy(copy, set + at, size_t(entry.dataSize));
    at += size_t(entry.dataSize);
    // Passing the stored id puts the tile in the same slot with the same salt, so polygon ids
    // built from that tile id resolve in this mesh.
    status = insertTile(copy, entry.dataSize, kDtTileOwnsData, entry.tileId, nullptr);
    if (dtFailed(status))
    {
      // insertTile takes ownership only when it succeeds, so a refused copy is still ours to free.
      dtRelease(copy);
      return status;
    }
  }
  m_TileCount = tileCount;
  return kDtSucceeded;
}

// Calls back into loadTileSet at most once, because the converted copy carries the native magic.
// The copy can be freed even on success, since each tile has been copied out of it.
dtResult dtTileMesh::loadForeignTileSet(const uint8_t* set, size_t size)
{
  // A set written on a machine of the other byte order: convert a copy first.
  uint8_t* copy = static_cast<uint8_t*>(dtAllocate(size));
  if (copy == nullptr)
    return kDtFailed | kDtOutOfMemory;
  std::memcpy(copy, set, size);
  dtResult status = kDtFailed | kDtInvalidParam;
  if (dtNavMeshSetSwapEndian(copy, size, true))
    status = loadTileSet(copy, size);
  dtRelease(copy);
  return status;
}

// Checks the indices in the block before insertTile builds pointers into it, because later
// accesses such as resolvePolyIdUnchecked do not check again. It depends on m_PolyBits, so init
// must come first. Records are read through memcpy, which needs no alignment.
dtResult dtTileMesh::validateTile(const uint8_t* data, int dataSize) const
{
  if (data == nullptr || dataSize < int(sizeof(dtTileHeader)))
    return kDtFailed | kDtInvalidParam;
  dtTileHeader h;
  std::memcpy(&h, data, sizeof(h));
  if (h.magic != kDtTileMagic)
    return kDtFailed | kDtWrongMagic;
  if (h.version != kDtTileVersion)
    return kDtFailed | kDtWrongVersion;
  const dtResult bad = kDtFailed | kDtInvalidParam;
  dtTileLayout layout;
  if (!dtComputeTileLayout(h, layout) || layout.end > dataSize)
    return bad;
  // Polygon indices must fit their id field, or two polygons would share an id.
  if (int64_t(h.polyCount) > (int64_t(1) << m_PolyBits))
    return bad;
  // With no off-mesh records firstOffMeshPoly is ignored, whatever it holds.
  if (h.offMeshCount > 0 &&
      (h.firstOffMeshPoly < 0 || int64_t(h.firstOffMeshPoly) + h.offMeshCount > h.polyCount))
    return bad;

  for (int32_t i = 0; i < h.polyCount; ++i)
  {
    dtPolygon p;
    std::memcpy(&p, data + layout.polys + int64_t(i) * sizeof(dtPolygon), sizeof(p));
    if (p.area() >= 32 || p.type() > kDtPolyTypeOffMesh)
      return bad;
    // Off-mesh polygons must fill exactly this range: one outside it is refused, and so is a
    // ground polygon inside it.
    bool inOffMeshRange = h.offMeshCount > 0 && i >= h.firstOffMeshPoly && i < h.firstOffMeshPoly + h.offMeshCount;
    if (p.isOffMesh())
    {
      if (p.vertexCount != 2 || !inOffMeshRange || p.vertices[0] >= h.vertCount || p.vertices[1] >= h.vertCount)
        return bad;
      continue;
    }
    if (inOffMeshRange)
      return bad;
    // Ground polygon i uses detail mesh i, so there must be a detail mesh at that index.
    if (p.vertexCount < 3 || p.vertexCount > kDtMaxPolyCorners || i >= h.detailMeshCount)
      return bad;
    for (int j = 0; j < p.vertexCount; ++j)
    {
      if (p.vertices[j] >= h.vertCount)
        return bad;
      // 0 means no neighbour, a set top bit means a border edge with its side in the low byte, and
      // other values are a polygon index plus one. So 5 names polygon 4 and 0x8002 is a border on
      // side 2.
      uint16_t code = p.neighbours[j];
      if (code & kDtBorderEdge)
      {
        if ((code & 0x7F00) != 0 || (code & 0xFF) > 7)
          return bad;
      }
      else if (code != 0 && int32_t(code - 1) >= h.polyCount)
        return bad;
    }
    dtDetailMesh dm;
    std::memcpy(&dm, data + layout.detailMeshes + int64_t(i) * sizeof(dtDetailMesh), sizeof(dm));
    if (int64_t(dm.triangleBase) + dm.triangleCount > h.detailTriCount)
      return bad;
    for (int t = 0; t < dm.triangleCount; ++t)
    {
      uint16_t tri[4];
      std::memcpy(tri, data + layout.detailTris + (int64_t(dm.triangleBase) + t) * 8, 8);
      // Indices below vertexCount name the polygon's own corners, and higher ones count on from
      // vertexBase. With 4 corners and vertexBase 10, index 5 is detail vertex 11.
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= p.vertexCount && int64_t(dm.vertexBase) + (tri[k] - p.vertexCount) >= h.detailVertCount)
          return bad;
    }
  }
  for (int32_t i = 0; i < h.offMeshCount; ++i)
  {
    dtOffMeshLinkRecord r;
    std::memcpy(&r, data + layout.offMeshLinks + int64_t(i) * sizeof(r), sizeof(r));
    // Record i must belong to polygon firstOffMeshPoly + i, because resolveOffMesh finds the
    // record from the polygon's position alone.
    if (r.poly != h.firstOffMeshPoly + i || (r.side != 0xFF && r.side > 7))
      return bad;
  }
  for (int32_t i = 0; i < h.boundsNodeCount; ++i)
  {
    dtBoundsNode n;
    std::memcpy(&n, data + layout.boundsTree + int64_t(i) * sizeof(n), sizeof(n));
    // A negative index is a jump forward by its magnitude and may land at most one past the last
    // node. At node 2 of 5, -3 leads to 5, the end, and is accepted, while -4 is refused.
    if (n.index >= 0)
    {
      // Leaves name ground polygons only.
      if (n.index >= h.polyCount || (h.offMeshCount > 0 && n.index >= h.firstOffMeshPoly &&
                                     n.index < h.firstOffMeshPoly + h.offMeshCount))
        return bad;
    }
    else if (n.index == INT32_MIN || int64_t(i) - n.index > h.boundsNodeCount)
      return bad;
  }
  return kDtSucceeded;
}

// Unsigned arithmetic lets negative cells wrap in a defined way. Different cells can share a
// bucket, so readers must compare the coordinates too.
uint32_t dtTileMesh::cellBucket(int x, int y) const
{
  return (uint32_t(x) * 0x8DA6B343u + uint32_t(y) * 0xD8163841u) & uint32_t(m_LookupMask);
}

// Returns every layer stored at the cell, newest first, and silently drops whatever exceeds
// maxCount.
int dtTileMesh::tilesAtCell(int x, int y, const dtTile** out, int maxCount) const
{
  if (m_Buckets == nullptr)
    return 0;
  int n = 0;
  for (const dtTile* t = m_Buckets[cellBucket(x, y)]; t != nullptr; t = t->next)
  {
    if (t->header != nullptr && t->header->x == x && t->header->y == y && n < maxCount)
      out[n++] = t;
  }
  return n;
}

void dtTileMesh::cellOfPoint(const float* pos, int& x, int& y) const
{
  // Clamped so that far, infinite or NaN points give a defined cell.
  auto cell = [](float v) {
    // Written as a negated comparison so that NaN, which fails every comparison, takes this branch
    // as well.
    if (!(v > -1e9f))
      return -1000000000;
    if (!(v < 1e9f))
      return 1000000000;
    // Rounds down, not towards zero, so -0.5 falls in cell -1 and not in cell 0.
    return int(std::floor(v));
  };
  x = cell((pos[0] - m_Origin[0]) / m_TileWidth);
  y = cell((pos[2] - m_Origin[2]) / m_TileHeight);
}

// False until a tile has been inserted; the outputs are then left untouched. insertTile only
// widens this box.
bool dtTileMesh::occupiedCells(int& minX, int& minY, int& maxX, int& maxY) const
{
  if (m_CellMin[0] > m_CellMax[0])
    return false;
  minX = m_CellMin[0], minY = m_CellMin[1];
  maxX = m_CellMax[0], maxY = m_CellMax[1];
  return true;
}

// Salt takes the high bits, then the slot, then the polygon. With 8 tile bits and 12 polygon bits,
// salt 1, slot 2 and polygon 3 give 0x102003. Nothing is masked, so each part must already fit its
// field.
dtPolyId dtTileMesh::encodePolyId(uint32_t salt, uint32_t tileIndex, uint32_t polyIndex) const
{
  return (salt << (m_PolyBits + m_TileBits)) | (tileIndex << m_PolyBits) | polyIndex;
}

void dtTileMesh::decodePolyId(dtPolyId id, uint32_t& salt, uint32_t& tileIndex, uint32_t& polyIndex) const
{
  uint32_t saltMask = (1u << m_SaltBits) - 1;
  uint32_t tileMask = (1u << m_TileBits) - 1;
  uint32_t polyMask = (1u << m_PolyBits) - 1;
  salt = (id >> (m_PolyBits + m_TileBits)) & saltMask;
  tileIndex = (id >> m_PolyBits) & tileMask;
  polyIndex = id & polyMask;
}

// Both outputs are null on failure. Id 0, which means no polygon, fails without kDtInvalidParam,
// unlike an id that is out of range or stale.
dtResult dtTileMesh::resolvePolyId(dtPolyId id, const dtTile*& tile, const dtPolygon*& poly) const
{
  tile = nullptr;
  poly = nullptr;
  if (id == 0)
    return kDtFailed;
  uint32_t salt, ti, pi;
  decodePolyId(id, salt, ti, pi);
  if (ti >= uint32_t(m_MaxTiles))
    return kDtFailed | kDtInvalidParam;
  const dtTile& t = m_Tiles[ti];
  // The salt tells ids of an earlier use of the slot from current ones, and a null header marks a
  // slot that holds no tile.
  if (t.salt != salt || t.header == nullptr || pi >= uint32_t(t.header->polyCount))
    return kDtFailed | kDtInvalidParam;
  tile = &t;
  poly = &t.polys[pi];
  return kDtSucceeded;
}

// Only for ids already known to be valid: a stale or foreign id would index outside the arrays or
// go through a null pointer.
void dtTileMesh::resolvePolyIdUnchecked(dtPolyId id, const dtTile*& tile, const dtPolygon*& poly) const
{
  uint32_t salt, ti, pi;
  decodePolyId(id, salt, ti, pi);
  tile = &m_Tiles[ti];
  poly = &m_Tiles[ti].polys[pi];
}

bool dtTileMesh::isValidPolyId(dtPolyId id) const
{
  const dtTile* tile;
  const dtPolygon* poly;
  return !dtFailed(resolvePolyId(id, tile, poly));
}

// The id of the tile's polygon 0. The polygon field is zero, so other ids follow by adding the
// polygon index.
dtPolyId dtTileMesh::polyIdBase(const dtTile* tile) const
{
  if (tile == nullptr)
    return 0;
  return encodePolyId(tile->salt, uint32_t(tile - m_Tiles), 0);
}

// Uses the block in place and writes to it, so it must stay alive, writable and aligned for its
// records while the tile is in the mesh. A lastId of 0 takes the next free slot; any other value
// asks for that exact slot and salt. On failure the block still belongs to the caller.
dtResult dtTileMesh::insertTile(uint8_t* data, int dataSize, int flags, dtPolyId lastId, dtPolyId* outId)
{
  if (m_Tiles == nullptr)
    return kDtFailed | kDtInvalidParam;
  dtResult valid = validateTile(data, dataSize);
  if (dtFailed(valid))
    return valid;
  dtTileHeader* header = reinterpret_cast<dtTileHeader*>(data);
  const dtTile* same[kDtMaxTilesPerCell];
  int sameCount = tilesAtCell(header->x, header->y, same, kDtMaxTilesPerCell);
  // Tiles may share a cell only on different layers.
  for (int i = 0; i < sameCount; ++i)
    if (same[i]->header->layer == header->layer)
      return kDtFailed;

  dtTile* tile = nullptr;
  if (lastId == 0)
  {
    if (m_NextFree == nullptr)
      return kDtFailed | kDtOutOfMemory;
    tile = m_NextFree;
    m_NextFree = tile->next;
    tile->next = nullptr;
  }
  else
  {
    uint32_t salt, ti, pi;
    // Only the salt and slot of lastId matter; its polygon part is ignored.
    decodePolyId(lastId, salt, ti, pi);
    // Salt 0 would give polygon 0 of tile 0 the id 0, which means no polygon.
    if (salt == 0)
      return kDtFailed | kDtInvalidParam;
    if (ti >= uint32_t(m_MaxTiles))
      return kDtFailed | kDtOutOfMemory;
    dtTile* target = &m_Tiles[ti];
    dtTile* prev = nullptr;
    dtTile* t = m_NextFree;
    // The wanted slot must still be on the free list, since a slot in use cannot be taken over.
    // The walk keeps the previous entry so that the slot can be unlinked from the middle.
    while (t != nullptr && t != target)
    {
      prev = t;
      t = t->next;
    }
    if (t == nullptr)
      return kDtFailed | kDtOutOfMemory;
    (prev != nullptr ? prev->next : m_NextFree) = t->next;
    tile = t;
    tile->salt = salt;
  }
  // More slots than the tile field can tell apart would alias ids.
  if (uint64_t(tile - m_Tiles) >= (uint64_t(1) << m_TileBits))
  {
    // Puts the slot back so that the refusal does not lose it. With 2 tile bits, slot 4 would read
    // back as slot 0.
    tile->next = m_NextFree;
    m_NextFree = tile;
    return kDtFailed | kDtInvalidParam;
  }

  // The first tile sets both corners to its own cell; otherwise the starting values that mark an
  // empty box would be merged into it.
  if (m_CellMin[0] > m_CellMax[0])
  {
    m_CellMin[0] = m_CellMax[0] = header->x;
    m_CellMin[1] = m_CellMax[1] = header->y;
  }
  m_CellMin[0] = std::min(m_CellMin[0], header->x);
  m_CellMin[1] = std::min(m_CellMin[1], header->y);
  m_CellMax[0] = std::max(m_CellMax[0], header->x);
  m_CellMax[1] = std::max(m_CellMax[1], header->y);
  uint32_t bucket = cellBucket(header->x, header->y);
  // From here next belongs to the bucket chain, which is why the slot had to leave the free list
  // first.
  tile->next = m_Buckets[bucket];
  m_Buckets[bucket] = tile;

  dtTileLayout layout;
  // The result can be ignored because validateTile has already accepted this same header.
  dtComputeTileLayout(*header, layout);
  tile->header = header;
  tile->verts = reinterpret_cast<float*>(data + layout.verts);
  tile->polys = reinterpret_cast<dtPolygon*>(data + layout.polys);
  tile->links = reinterpret_cast<dtPolyLink*>(data + layout.links);
  tile->detailMeshes = reinterpret_cast<dtDetailMesh*>(data + layout.detailMeshes);
  tile->detailVerts = reinterpret_cast<float*>(data + layout.detailVerts);
  tile->detailTris = reinterpret_cast<uint16_t*>(data + layout.detailTris);
  tile->boundsTree = header->boundsNodeCount > 0 ? reinterpret_cast<dtBoundsNode*>(data + layout.boundsTree) : nullptr;
  tile->offMeshLinks = reinterpret_cast<dtOffMeshLinkRecord*>(data + layout.offMeshLinks);

  // Stored link contents are never trusted: start from zeroes.
  std::memset(tile->links, 0, sizeof(dtPolyLink) * size_t(header->linkCapacity));
  // Chains all link records into a free list through next. With a capacity of 3, record 0 leads to
  // 1, 1 to 2, and 2 to kDtNullLink.
  tile->freeLink = header->linkCapacity > 0 ? 0 : kDtNullLink;
  for (int32_t i = 0; i < header->linkCapacity; ++i)
    tile->links[i].next = i + 1 < header->linkCapacity ? uint32_t(i + 1) : kDtNullLink;
  tile->data = data;
  tile->dataSize = dataSize;
  tile->flags = flags;

  // By now the section pointers and the free link list are in place, so the linking steps see a
  // complete tile.
  linkInternalEdges(tile);
  linkOffMeshStarts(tile);

  const dtTile* found[kDtMaxTilesPerCell];
  // The tile is already in its bucket, so this lookup finds it too and the loop has to skip it.
  int count = tilesAtCell(header->x, header->y, found, kDtMaxTilesPerCell);
  for (int i = 0; i < count; ++i)
  {
    dtTile* other = tileForWrite(found[i]);
    if (other == tile)
      continue;
    // Called once in each direction, so that both tiles get their turn as the source. Side -1
    // stands for another layer of the same cell.
    linkBorderEdges(tile, other, -1);
    linkBorderEdges(other, tile, -1);
    linkOffMeshEnds(tile, other, -1);
    linkOffMeshEnds(other, tile, -1);
  }
  for (int s = 0; s < 8; ++s)
  {
    // Cells wrap in 32 bits, as the bucket hash does.
    const int nx = int(uint32_t(header->x) + uint32_t(kSideDx[s])), ny = int(uint32_t(header->y) + uint32_t(kSideDy[s]));
    count = tilesAtCell(nx, ny, found, kDtMaxTilesPerCell);
    for (int i = 0; i < count; ++i)
    {
      dtTile* other = tileForWrite(found[i]);
      // What the new tile sees across side s, the neighbour sees across the opposite side: 0 pairs
      // with 4, and 3 with 7.
      int opposite = (s + 4) & 7;
      linkBorderEdges(tile, other, s);
      linkBorderEdges(other, tile, opposite);
      linkOffMeshEnds(tile, other, s);
      linkOffMeshEnds(other, tile, opposite);
    }
  }
  if (outId != nullptr)
    *outId = polyIdBase(tile);
  return kDtSucceeded;
}

// Gives the endpoints in travel order for someone arriving from previousId.
dtResult dtTileMesh::offMeshEndpoints(dtPolyId previousId, dtPolyId id, float* start, float* end) const
{
  const dtTile* tile;
  const dtPolygon* poly;
  if (dtFailed(resolvePolyId(id, tile, poly)) || !poly->isOffMesh())
    return kDtFailed;
  int first = 0, second = 1;
  for (uint32_t l = poly->firstLink; l != kDtNullLink; l = tile->links[l].next)
  {
    // The link on edge 0 belongs to the stored start. If it does not lead to previousId, the link
    // was entered from the other end and the endpoints are exchanged. Without such a link the
    // stored order stands.
    if (tile->links[l].edge == 0)
    {
      if (tile->links[l].target != previousId)
        first = 1, second = 0;
      break;
    }
  }
  std::memcpy(start, &tile->verts[poly->vertices[first] * 3], 12);
  std::memcpy(end, &tile->verts[poly->vertices[second] * 3], 12);
  return kDtSucceeded;
}

// Common lookup for the off-mesh accessors; it fails for ground polygons. It casts away const so
// that the setters can write, which means const callers must only read.
dtResult dtTileMesh::resolveOffMesh(dtPolyId id, dtTile*& tile, dtPolygon*& poly, dtOffMeshLinkRecord** record) const
{
  const dtTile* t;
  const dtPolygon* p;
  if (dtFailed(resolvePolyId(id, t, p)) || !p->isOffMesh())
    return kDtFailed;
  tile = const_cast<dtTile*>(t);
  poly = const_cast<dtPolygon*>(p);
  if (record != nullptr)
  {
    // The record's index is the polygon's distance from the first off-mesh polygon: with
    // firstOffMeshPoly 10, polygon 12 uses record 2.
    int index = int(p - t->polys) - t->header->firstOffMeshPoly;
    if (index < 0 || index >= t->header->offMeshCount)
      return kDtFailed;
    *record = &tile->offMeshLinks[index];
  }
  return kDtSucceeded;
}

void dtTileMesh::advanceLinkStateCounter()
{
  // Skips 0 when the counter wraps, so 0 is never a current value.
  if (++m_LinkStateCounter == 0)
    m_LinkStateCounter = 1;
}

// Fails when the link is already in the requested state, so the counter moves only on a real
// change.
dtResult dtTileMesh::setOffMeshLinkActivated(dtPolyId id, bool on)
{
  dtTile* tile;
  dtPolygon* poly;
  if (dtFailed(resolveOffMesh(id, tile, poly, nullptr)))
    return kDtFailed;
  // Off-mesh polygons have just two corners, which leaves entry 4 of the array free for the state
  // bits.
  uint16_t& state = poly->vertices[4];
  if (((state & kDtLinkActivated) != 0) == on)
    return kDtFailed;
  state = on ? uint16_t(state | kDtLinkActivated) : uint16_t(state & ~kDtLinkActivated);
  advanceLinkStateCounter();
  return kDtSucceeded;
}

// Unlike activation, repeating the same value succeeds, and the link state counter does not move.
dtResult dtTileMesh::setOffMeshLinkOccupied(dtPolyId id, bool on)
{
  dtTile* tile;
  dtPolygon* poly;
  if (dtFailed(resolveOffMesh(id, tile, poly, nullptr)))
    return kDtFailed;
  uint16_t& state = poly->vertices[4];
  state = on ? uint16_t(state | kDtLinkOccupied) : uint16_t(state & ~kDtLinkOccupied);
  return kDtSucceeded;
}

// Zero is a valid override, and a negative cost removes the override.
dtResult dtTileMesh::setOffMeshCostOverride(dtPolyId id, float cost)
{
  dtTile* tile;
  dtPolygon* poly;
  dtOffMeshLinkRecord* record;
  if (dtFailed(resolveOffMesh(id, tile, poly, &record)))
    return kDtFailed;
  // All negative costs are stored as -1, so asking for -5 when -1 is already stored counts as no
  // change and fails below. NaN fails there too, before anything is written.
  float stored = cost >= 0.0f ? cost : -1.0f;
  if (cost == record->costOverride || (cost < 0.0f && record->costOverride == -1.0f) || std::isnan(cost))
    return kDtFailed;
  uint16_t& state = poly->vertices[4];
  state = cost >= 0.0f ? uint16_t(state | kDtLinkCostOverride) : uint16_t(state & ~kDtLinkCostOverride);
  record->costOverride = stored;
  advanceLinkStateCounter();
  return kDtSucceeded;
}

// The separate state bit records that an owner was set, so owner 0 can be told apart from no
// owner.
dtResult dtTileMesh::setOffMeshLinkOwner(dtPolyId id, uint32_t owner)
{
  dtTile* tile;
  dtPolygon* poly;
  dtOffMeshLinkRecord* record;
  if (dtFailed(resolveOffMesh(id, tile, poly, &record)))
    return kDtFailed;
  poly->vertices[4] |= kDtLinkOwnerSet;
  record->owner = owner;
  return kDtSucceeded;
}

// kDtNoLinkOwner separates a link without an owner from an id that is not an off-mesh link; owner
// is left unchanged in both cases.
dtResult dtTileMesh::getOffMeshLinkOwner(dtPolyId id, uint32_t& owner) const
{
  dtTile* tile;
  dtPolygon* poly;
  dtOffMeshLinkRecord* record;
  if (dtFailed(resolveOffMesh(id, tile, poly, &record)))
    return kDtFailed;
  if (!(poly->vertices[4] & kDtLinkOwnerSet))
    return kDtFailed | kDtNoLinkOwner;
  owner = record->owner;
  return kDtSucceeded;
}

// Returns all the state bits together; the caller tests them with the kDtLink constants.
dtResult dtTileMesh::getOffMeshLinkState(dtPolyId id, uint32_t& state) const
{
  dtTile* tile;
  dtPolygon* poly;
  if (dtFailed(resolveOffMesh(id, tile, poly, nullptr)))
    return kDtFailed;
  state = poly->vertices[4];
  return kDtSucceeded;
}

dtResult dtTileMesh::getOffMeshLinkType(dtPolyId id, uint32_t& type) const
{
  dtTile* tile;
  dtPolygon* poly;
  if (dtFailed(resolveOffMesh(id, tile, poly, nullptr)))
    return kDtFailed;
  // Entry 5, also unused by a two-corner polygon, carries the link type.
  type = poly->vertices[5];
  return kDtSucceeded;
}

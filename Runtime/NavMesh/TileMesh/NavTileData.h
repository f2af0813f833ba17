#pragma once
// The stored layout of navigation tiles ("DNAV" 13) and tile sets ("MSET" 1),
// in the byte order of the machine that wrote them. Every record below has the
// exact stored size; sections follow the header unpadded in this order:
// vertices, polygons, links, detail meshes, detail vertices, detail triangles,
// bounds nodes, off-mesh records.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kDtTileMagic = 0x444E4156;   // "DNAV"
constexpr int32_t kDtTileVersion = 13;
constexpr uint32_t kDtTileSetMagic = 0x4D534554;   // "MSET"
constexpr int32_t kDtTileSetVersion = 1;
constexpr int kDtTileSetHeadSize = 40;
constexpr int kDtTileSetEntrySize = 8;
constexpr int kDtMaxPolyCorners = 6;
constexpr uint32_t kDtNullLink = 0xFFFFFFFF;
constexpr uint16_t kDtBorderEdge = 0x8000;
constexpr uint8_t kDtPolyTypeGround = 0;
constexpr uint8_t kDtPolyTypeOffMesh = 1;
// Off-mesh polygon state bits (entry 4 of its vertices).
constexpr uint16_t kDtLinkActivated = 1;
constexpr uint16_t kDtLinkOccupied = 2;
constexpr uint16_t kDtLinkOwnerSet = 4;
constexpr uint16_t kDtLinkCostOverride = 8;
constexpr uint8_t kDtOffMeshBidirectional = 1;

struct dtTileGridParams
{
  float origin[3];
  float tileWidth;
  float tileHeight;
  int32_t maxTiles;
  int32_t maxPolys;
};
static_assert(sizeof(dtTileGridParams) == 28);

struct dtTileSetEntry
{
  uint32_t tileId;
  int32_t dataSize;
};
static_assert(sizeof(dtTileSetEntry) == 8);

struct dtTileHeader
{
  uint32_t magic;
  int32_t version;
  int32_t x, y, layer;
  uint32_t userWord;
  int32_t polyCount;
  int32_t vertCount;
  int32_t linkCapacity;
  int32_t detailMeshCount;
  int32_t detailVertCount;
  int32_t detailTriCount;
  int32_t boundsNodeCount;
  int32_t offMeshCount;
  int32_t firstOffMeshPoly;
  uint32_t flags;
  float agentHeight;
  float agentRadius;
  float climbHeight;
  float boundsMin[3];
  float boundsMax[3];
  float boundsQuantScale;
};
static_assert(sizeof(dtTileHeader) == 104);

struct dtPolygon
{
  uint32_t firstLink;
  uint16_t vertices[kDtMaxPolyCorners];
  uint16_t neighbours[kDtMaxPolyCorners];
  uint32_t flags;
  uint8_t vertexCount;
  uint8_t areaAndType;
  uint8_t reserved[2];

  uint8_t area() const { return areaAndType & 0x3F; }
  uint8_t type() const { return areaAndType >> 6; }
  bool isOffMesh() const { return type() == kDtPolyTypeOffMesh; }
};
static_assert(sizeof(dtPolygon) == 36);

struct dtPolyLink
{
  uint32_t target;
  uint32_t next;
  uint8_t edge;
  uint8_t side;
  uint8_t portalMin;
  uint8_t portalMax;
};
static_assert(sizeof(dtPolyLink) == 12);

struct dtDetailMesh
{
  uint32_t vertexBase;
  uint32_t triangleBase;
  uint16_t vertexCount;
  uint16_t triangleCount;
};
static_assert(sizeof(dtDetailMesh) == 12);

struct dtBoundsNode
{
  uint16_t min[3];
  uint16_t max[3];
  int32_t index;
};
static_assert(sizeof(dtBoundsNode) == 16);

struct dtOffMeshLinkRecord
{
  float start[3];
  float end[3];
  float radius;
  float costOverride;
  uint16_t poly;
  uint8_t flags;
  uint8_t side;
  uint32_t owner;
};
static_assert(sizeof(dtOffMeshLinkRecord) == 40);

// Byte offsets of the eight sections, and the implied block size; false when a
// count is negative or the size does not fit in 31 bits.
struct dtTileLayout
{
  int64_t verts, polys, links, detailMeshes, detailVerts, detailTris, boundsTree, offMeshLinks, end;
};
bool dtComputeTileLayout(const dtTileHeader& header, dtTileLayout& layout);

// Converts one tile block between byte orders. The counts are read from the
// header as the block holds them (native or foreign), checked against `size`
// before a byte is moved, so a hostile block fails unchanged.
bool swapTileHeader(uint8_t* data);
bool swapTileBody(uint8_t* data, int size);

// Converts a whole tile set in place: from this machine's order to the other one
// (the stored assets' direction), or back with `toNative`.
bool dtNavMeshSetSwapEndian(uint8_t* data, size_t size, bool toNative = false);

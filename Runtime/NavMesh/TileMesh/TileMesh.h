#pragma once
// The tiled navigation mesh: tile slots addressed by polygon ids (salt, tile
// index, polygon index), a hash of occupied cells, and the links between
// polygons built when a tile is inserted. Tile blocks are validated once on
// insertion; afterwards every id is decoded through resolvePolyId.
#include <cstddef>
#include <cstdint>
#include "Runtime/NavMesh/TileMesh/AreaFilter.h"
#include "Runtime/NavMesh/TileMesh/NavMeshStatus.h"
#include "Runtime/NavMesh/TileMesh/NavTileData.h"

struct dtTile
{
  uint32_t salt;
  uint32_t freeLink;
  dtTileHeader* header;
  dtPolygon* polys;
  float* verts;
  dtPolyLink* links;
  dtDetailMesh* detailMeshes;
  float* detailVerts;
  uint16_t* detailTris;
  dtBoundsNode* boundsTree;
  dtOffMeshLinkRecord* offMeshLinks;
  uint8_t* data;
  int32_t dataSize;
  int32_t flags;
  dtTile* next;
};

constexpr int kDtTileOwnsData = 1;
constexpr int kDtMaxTilesPerCell = 32;

class dtTileMesh
{
public:
  dtTileMesh();
  ~dtTileMesh();
  dtTileMesh(const dtTileMesh&) = delete;
  dtTileMesh& operator=(const dtTileMesh&) = delete;

  dtResult init(const dtTileGridParams& params, int maxTiles);
  // Fills an empty mesh from a tile set of `size` bytes, in either byte order.
  dtResult loadTileSet(const uint8_t* set, size_t size);
  dtResult insertTile(uint8_t* data, int dataSize, int flags, dtPolyId lastId, dtPolyId* outId);

  const dtTile* tileAt(int i) const { return i >= 0 && i < m_MaxTiles ? &m_Tiles[i] : nullptr; }
  int tilesAtCell(int x, int y, const dtTile** out, int maxCount) const;
  void cellOfPoint(const float* pos, int& x, int& y) const;
  // The cells that hold tiles, as a box; false while the mesh has none.
  bool occupiedCells(int& minX, int& minY, int& maxX, int& maxY) const;
  const dtTileGridParams& params() const { return m_Params; }
  int maxTileCount() const { return m_MaxTiles; }
  int tileCount() const { return m_TileCount; }
  uint32_t saltBits() const { return m_SaltBits; }
  uint32_t tileBits() const { return m_TileBits; }
  uint32_t polyBits() const { return m_PolyBits; }
  uint32_t linkStateCounter() const { return m_LinkStateCounter; }

  dtPolyId encodePolyId(uint32_t salt, uint32_t tileIndex, uint32_t polyIndex) const;
  void decodePolyId(dtPolyId id, uint32_t& salt, uint32_t& tileIndex, uint32_t& polyIndex) const;
  dtResult resolvePolyId(dtPolyId id, const dtTile*& tile, const dtPolygon*& poly) const;
  void resolvePolyIdUnchecked(dtPolyId id, const dtTile*& tile, const dtPolygon*& poly) const;
  bool isValidPolyId(dtPolyId id) const;
  dtPolyId polyIdBase(const dtTile* tile) const;

  dtResult offMeshEndpoints(dtPolyId previousId, dtPolyId id, float* start, float* end) const;
  dtResult setOffMeshLinkActivated(dtPolyId id, bool on);
  dtResult setOffMeshLinkOccupied(dtPolyId id, bool on);
  dtResult setOffMeshCostOverride(dtPolyId id, float cost);
  dtResult setOffMeshLinkOwner(dtPolyId id, uint32_t owner);
  dtResult getOffMeshLinkOwner(dtPolyId id, uint32_t& owner) const;
  dtResult getOffMeshLinkState(dtPolyId id, uint32_t& state) const;
  dtResult getOffMeshLinkType(dtPolyId id, uint32_t& type) const;

  // In-tile lookups the linking uses and the queries reuse.
  // With a filter, only polygons that pass it are returned.
  int polysInTileBounds(const dtTile* tile, const float* qmin, const float* qmax, dtPolyId* out, int maxCount,
                        const dtAreaFilter* filter = nullptr) const;
  void closestPointOnPolyFan(const dtTile* tile, int polyIndex, const float* pos, float* closest) const;
  dtPolyId nearestPolyInTile(const dtTile* tile, const float* center, const float* extents, float* nearest) const;
  int findBorderNeighbours(const float* va, const float* vb, const dtTile* target, int side,
                           dtPolyId* outIds, float* outRanges, int maxCount) const;

private:
  dtResult loadForeignTileSet(const uint8_t* set, size_t size);
  dtResult validateTile(const uint8_t* data, int dataSize) const;
  dtTile* tileForWrite(const dtTile* tile) { return const_cast<dtTile*>(tile); }
  dtResult resolveOffMesh(dtPolyId id, dtTile*& tile, dtPolygon*& poly, dtOffMeshLinkRecord** record) const;
  void advanceLinkStateCounter();
  uint32_t cellBucket(int x, int y) const;
  dtPolyLink* takeLink(dtTile* tile, dtPolygon& poly);

  void linkInternalEdges(dtTile* tile);
  void linkOffMeshStarts(dtTile* tile);
  void linkBorderEdges(dtTile* tile, dtTile* target, int side);
  void linkOffMeshEnds(dtTile* tile, dtTile* target, int side);

  dtTileGridParams m_Params;
  float m_Origin[3];
  float m_TileWidth, m_TileHeight;
  int m_MaxTiles;
  int m_LookupSize;
  int m_LookupMask;
  int m_TileCount;
  dtTile** m_Buckets;
  dtTile* m_NextFree;
  dtTile* m_Tiles;
  uint32_t m_SaltBits, m_TileBits, m_PolyBits;
  uint32_t m_LinkStateCounter;
  int m_CellMin[2], m_CellMax[2];
};

dtTileMesh* dtCreateTileMesh();
void dtDestroyTileMesh(dtTileMesh* mesh);

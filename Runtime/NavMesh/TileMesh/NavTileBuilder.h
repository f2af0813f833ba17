#pragma once
// Writes navigation tiles and tile sets from simple polygon soups: convex
// polygons over shared vertices, one tile cell each. Neighbours come from shared
// edges, border edges from edges on the tile's bounding box sides, heights from
// a fan of each polygon's own corners, and a bounds tree over the polygons.
#include <cstdint>
#include <vector>
#include "Runtime/NavMesh/TileMesh/NavTileData.h"

struct NavTileSource
{
  struct Polygon
  {
    // 3 to 6 vertex indices, wound like (0, 0), (0, 1), (1, 1), (1, 0) in (x, z)
    std::vector<uint16_t> corners;
    uint8_t area = 0;
    uint32_t flags = 1;
  };
  struct OffMeshLink
  {
    float start[3];
    float end[3];
    float radius = 0.5f;
    bool bidirectional = true;
    uint8_t area = 0;
    uint32_t flags = 1;
    uint8_t side = 0xFF;   // side of the cell holding the end, 0xFF inside this tile
    uint16_t type = 0;
  };

  int x = 0, y = 0, layer = 0;
  std::vector<float> vertices;   // x, y, z per vertex
  std::vector<Polygon> polygons;
  std::vector<OffMeshLink> offMeshLinks;
  float boundsMin[3] = {0, 0, 0};
  float boundsMax[3] = {0, 0, 0};
  float agentHeight = 2.0f, agentRadius = 0.5f, climbHeight = 0.5f;
  bool boundsTree = true;
  int extraLinks = 0;   // link records beyond what the polygons need
};

// The tile block, in this machine's byte order.
std::vector<uint8_t> BuildNavTile(const NavTileSource& source);

struct NavTileSetEntry
{
  uint32_t tileId;
  std::vector<uint8_t> block;
};
std::vector<uint8_t> BuildNavTileSet(const dtTileGridParams& params, const std::vector<NavTileSetEntry>& tiles);

// The id under which tile slot `index` is stored, with salt 1, for `params`.
uint32_t NavTileSetTileId(const dtTileGridParams& params, uint32_t index);

// A square grid of w x h unit cells in one tile, two triangles per cell; each cell's
// area is areas[cell] (0 when the list is short). Vertices at y = 0.
NavTileSource MakeNavGridTile(int w, int h, const std::vector<uint8_t>& areas);

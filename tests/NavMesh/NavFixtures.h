#pragma once
// Tile sets of the navigation tests, made by the tile builder: (a) one tile of two
// triangles, (b) two tiles side by side whose border the second covers only half
// of, (c) (a) with one off-mesh link between its triangles.
#include <cstdio>
#include <string>
#include <vector>
#include "Runtime/NavMesh/TileMesh/NavTileBuilder.h"
#include "Runtime/NavMesh/TileMesh/TileMesh.h"

inline dtTileGridParams NavFixtureParams(int maxTiles = 4, int maxPolys = 64)
{
  dtTileGridParams p = {{0, 0, 0}, 2.0f, 2.0f, maxTiles, maxPolys};
  return p;
}

// A 2 x 2 square at the origin in cell (0, 0), split along its diagonal.
inline NavTileSource NavSquareTile()
{
  NavTileSource s;
  s.vertices = {0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 0};
  s.polygons.resize(2);
  s.polygons[0].corners = {0, 1, 2};
  s.polygons[1].corners = {0, 2, 3};
  s.boundsMax[0] = 2, s.boundsMax[2] = 2;
  return s;
}

// Cell (1, 0), with polygons over its lower half only (z 0 to 1).
inline NavTileSource NavHalfTile()
{
  NavTileSource s;
  s.x = 1;
  s.vertices = {2, 0, 0, 2, 0, 1, 4, 0, 1, 4, 0, 0};
  s.polygons.resize(2);
  s.polygons[0].corners = {0, 1, 2};
  s.polygons[1].corners = {0, 2, 3};
  s.boundsMin[0] = 2;
  s.boundsMax[0] = 4, s.boundsMax[2] = 2;
  return s;
}

inline NavTileSource NavSquareTileWithLink(bool bidirectional = true)
{
  NavTileSource s = NavSquareTile();
  NavTileSource::OffMeshLink link = {{0.5f, 0, 1.5f}, {1.5f, 0, 0.5f}};
  link.bidirectional = bidirectional;
  link.type = 7;
  s.offMeshLinks.push_back(link);
  return s;
}

inline std::vector<uint8_t> NavFixtureSet(char which)
{
  dtTileGridParams params = NavFixtureParams();
  std::vector<NavTileSetEntry> tiles;
  if (which == 'a')
    tiles.push_back({NavTileSetTileId(params, 0), BuildNavTile(NavSquareTile())});
  else if (which == 'b')
  {
    tiles.push_back({NavTileSetTileId(params, 0), BuildNavTile(NavSquareTile())});
    tiles.push_back({NavTileSetTileId(params, 1), BuildNavTile(NavHalfTile())});
  }
  else
    tiles.push_back({NavTileSetTileId(params, 0), BuildNavTile(NavSquareTileWithLink())});
  return BuildNavTileSet(params, tiles);
}

// Every link of every occupied slot, one polygon a line, in list order.
inline std::string DumpNavLinks(const dtTileMesh& mesh)
{
  std::string out;
  char line[96];
  for (int t = 0; t < mesh.maxTileCount(); ++t)
  {
    const dtTile* tile = mesh.tileAt(t);
    if (tile->header == nullptr)
      continue;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
      std::snprintf(line, sizeof(line), "%d.%d:", t, i);
      out += line;
      for (uint32_t l = tile->polys[i].firstLink; l != kDtNullLink; l = tile->links[l].next)
      {
        const dtPolyLink& k = tile->links[l];
        std::snprintf(line, sizeof(line), " %x/e%d/s%d/%d-%d", k.target, k.edge == 0xFF ? -1 : k.edge,
                      k.side == 0xFF ? -1 : k.side, k.portalMin, k.portalMax);
        out += line;
      }
      out += "\n";
    }
  }
  return out;
}

#pragma once
// Meshes of the crowd tests: a grid of w x h unit cells (two triangles each) in
// one tile, optionally with some cells flagged 2 (walls for a filter including
// only flag 1) and off-mesh links; its polygon ids follow the builder's order.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/NavMesh/TileMesh/NavTileBuilder.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

struct GridNav
{
  dtTileMesh mesh;
  dtTileMeshQuery query;
  int w, h;

  GridNav(int w_, int h_, const std::vector<int>& blockedCells = {},
          const std::vector<NavTileSource::OffMeshLink>& links = {}, const std::vector<uint8_t>& areas = {})
      : w(w_), h(h_)
  {
    NavTileSource s = MakeNavGridTile(w, h, areas);
    for (int cell : blockedCells)
    {
      s.polygons[size_t(cell * 2)].flags = 2;
      s.polygons[size_t(cell * 2 + 1)].flags = 2;
    }
    s.offMeshLinks = links;
    dtTileGridParams params = {{0, 0, 0}, float(w), float(h), 1, 1024};
    std::vector<uint8_t> set = BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(s)}});
    EXPECT_EQ(mesh.loadTileSet(set.data(), set.size()), kDtSucceeded);
    EXPECT_EQ(query.init(&mesh, 2048), kDtSucceeded);
  }

  // Polygon k of the tile (cell c has polygons 2c, 2c + 1).
  dtPolyId poly(int k) const { return mesh.polyIdBase(mesh.tileAt(0)) | uint32_t(k); }
  dtPolyId polyAt(float x, float z) const
  {
    dtAreaFilter filter;
    const float p[3] = {x, 0, z}, ext[3] = {0.1f, 0.5f, 0.1f};
    dtPolyId id = 0;
    float nearest[3];
    query.locateNearestPoly(p, ext, filter, id, nearest);
    return id;
  }
  // The off-mesh polygon of link i (they follow the ground polygons).
  dtPolyId linkPoly(int i) const { return poly(w * h * 2 + i); }
  // The ground polygon link i leaves from (end 0) or arrives on (end 1).
  dtPolyId linkGround(int i, int end) const
  {
    const dtTile* tile;
    const dtPolygon* p;
    if (dtFailed(mesh.resolvePolyId(linkPoly(i), tile, p)))
      return 0;
    for (uint32_t l = p->firstLink; l != kDtNullLink; l = tile->links[l].next)
      if (tile->links[l].edge == end)
        return tile->links[l].target;
    return 0;
  }
  // Polygons 0, 1, 2, ... up to and including `last` (a row of cells).
  std::vector<dtPolyId> run(dtPolyId first, dtPolyId last) const
  {
    std::vector<dtPolyId> out;
    for (int k = 0; k < w * h * 2; ++k)
    {
      if (poly(k) == first || !out.empty())
        out.push_back(poly(k));
      if (!out.empty() && poly(k) == last)
        break;
    }
    return out;
  }
};

// Any bytes as a navigation tile set: loaded into a mesh (both byte orders), its
// links walked and a few in-tile lookups run; then converted to the other byte
// order and back. Seeds are the builder's fixtures in both orders.
#include <cstring>
#include <vector>
#include "FuzzSupport.h"
#include "Runtime/NavMesh/TileMesh/NavTileBuilder.h"
#include "Runtime/NavMesh/TileMesh/TileMesh.h"

namespace
{
dtTileGridParams SeedParams()
{
  dtTileGridParams p = {{0, 0, 0}, 2.0f, 2.0f, 4, 64};
  return p;
}

NavTileSource Square(int x, bool link)
{
  NavTileSource s;
  float x0 = float(x) * 2.0f;
  s.x = x;
  s.vertices = {x0, 0, 0, x0, 0, 2, x0 + 2, 0, 2, x0 + 2, 0, 0};
  s.polygons.resize(2);
  s.polygons[0].corners = {0, 1, 2};
  s.polygons[1].corners = {0, 2, 3};
  s.boundsMin[0] = x0;
  s.boundsMax[0] = x0 + 2, s.boundsMax[2] = 2;
  if (link)
  {
    NavTileSource::OffMeshLink l = {{x0 + 0.5f, 0, 1.5f}, {x0 + 1.5f, 0, 0.5f}};
    s.offMeshLinks.push_back(l);
  }
  return s;
}

void WriteSeeds(FuzzSeeds& seeds)
{
  dtTileGridParams p = SeedParams();
  std::vector<FuzzBytes> sets;
  sets.push_back(BuildNavTileSet(p, {{NavTileSetTileId(p, 0), BuildNavTile(Square(0, false))}}));
  sets.push_back(BuildNavTileSet(p, {{NavTileSetTileId(p, 0), BuildNavTile(Square(0, false))},
                                     {NavTileSetTileId(p, 1), BuildNavTile(Square(1, true))}}));
  NavTileSource grid = MakeNavGridTile(3, 2, {0, 1, 2});
  sets.push_back(BuildNavTileSet(p, {{NavTileSetTileId(p, 0), BuildNavTile(grid)}}));
  for (const FuzzBytes& set : sets)
  {
    seeds.Add(set);
    FuzzBytes foreign = set;
    dtNavMeshSetSwapEndian(foreign.data(), foreign.size());
    seeds.Add(foreign);
  }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // A copy of the exact size, so reads past the end are caught.
  std::vector<uint8_t> bytes(data, data + size);
  dtTileMesh mesh;
  mesh.loadTileSet(bytes.data(), bytes.size());
  unsigned visited = 0;
  for (int t = 0; t < mesh.maxTileCount(); ++t)
  {
    const dtTile* tile = mesh.tileAt(t);
    if (tile->header == nullptr)
      continue;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
      // Every link target resolves, and lists end within the tile's records.
      int steps = 0;
      for (uint32_t l = tile->polys[i].firstLink; l != kDtNullLink && steps <= tile->header->linkCapacity;
           l = tile->links[l].next, ++steps)
      {
        if (!mesh.isValidPolyId(tile->links[l].target))
          __builtin_trap();
        ++visited;
      }
    }
    const float center[3] = {tile->header->boundsMin[0], 0, tile->header->boundsMin[2]};
    const float extents[3] = {1, 1, 1};
    float nearest[3];
    mesh.nearestPolyInTile(tile, center, extents, nearest);
  }
  std::vector<uint8_t> swapped(data, data + size);
  if (dtNavMeshSetSwapEndian(swapped.data(), swapped.size()) &&
      (!dtNavMeshSetSwapEndian(swapped.data(), swapped.size(), true) ||
       std::memcmp(swapped.data(), data, size) != 0))
    __builtin_trap();   // a set converted out and back comes back byte for byte
  return int(visited & 0);
}

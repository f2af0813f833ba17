// Any bytes as a navigation tile set: loaded into a mesh (both byte orders), its
// links walked and a few in-tile lookups run, then the first queries a game makes:
// polygons in a box over everything, the nearest polygon to two points and a path
// search between them in bounded slices (each must end well within the run's time
// limit however far apart the tiles are); then converted to the other byte order and
// back. Seeds are the builder's fixtures in both orders, and two tiles in cells far
// apart.
#include <cstring>
#include <vector>
#include "FuzzSupport.h"
#include "Runtime/NavMesh/TileMesh/NavTileBuilder.h"
#include "Runtime/NavMesh/TileMesh/TileMesh.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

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
  NavTileSource far = Square(1, false);
  far.x = 654311424;
  sets.push_back(BuildNavTileSet(p, {{NavTileSetTileId(p, 0), BuildNavTile(Square(0, false))}, {NavTileSetTileId(p, 1), BuildNavTile(far)}}));
  for (const FuzzBytes& set : sets)
  {
    seeds.Add(set);
    FuzzBytes foreign = set;
    dtNavMeshSetSwapEndian(foreign.data(), foreign.size());
    seeds.Add(foreign);
  }
}

// The queries a game makes first, each bounded whatever the set holds.
void RunFirstQueries(const dtTileMesh& mesh)
{
  const dtTile* first = nullptr;
  const dtTile* last = nullptr;
  for (int t = 0; t < mesh.maxTileCount(); ++t)
    if (const dtTile* tile = mesh.tileAt(t); tile->header != nullptr)
    {
      first = first != nullptr ? first : tile;
      last = tile;
    }
  dtTileMeshQuery query;
  if (first == nullptr || dtFailed(query.init(&mesh, 256)))
    return;
  const dtAreaFilter filter;
  const float inf = __builtin_inff();
  const float centre[3] = {0, 0, 0}, everywhere[3] = {inf, inf, inf}, extents[3] = {2, 2, 2};
  dtPolyId polys[32];
  int count = 0;
  query.queryPolys(centre, everywhere, filter, polys, 32, count);
  const float from[3] = {first->header->boundsMin[0], first->header->boundsMin[1], first->header->boundsMin[2]};
  const float to[3] = {last->header->boundsMax[0], last->header->boundsMax[1], last->header->boundsMax[2]};
  dtPolyId start = 0, end = 0;
  float startPos[3], endPos[3];
  query.locateNearestPoly(from, extents, filter, start, startPos);
  query.locateNearestPoly(to, extents, filter, end, endPos);
  if (start == 0 || end == 0 || dtFailed(query.beginPathSearch(start, end, startPos, endPos, filter)))
    return;
  for (int slice = 0; slice < 64 && dtInProgress(query.continuePathSearch(64, nullptr)); ++slice)
  {
  }
  dtPolyId path[64];
  int length = 0;
  query.finishPathSearch(path, 64, length);
  float corners[3 * 16];
  int cornerCount = 0;
  if (length > 0)
    query.straightPath(startPos, endPos, path, length, corners, nullptr, nullptr, 16, cornerCount);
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
  RunFirstQueries(mesh);
  std::vector<uint8_t> swapped(data, data + size);
  if (dtNavMeshSetSwapEndian(swapped.data(), swapped.size()) &&
      (!dtNavMeshSetSwapEndian(swapped.data(), swapped.size(), true) ||
       std::memcmp(swapped.data(), data, size) != 0))
    __builtin_trap();   // a set converted out and back comes back byte for byte
  return int(visited & 0);
}

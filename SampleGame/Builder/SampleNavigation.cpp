/*
 * Builds a navigation mesh of one tile over a flat floor of 12 by 12 m and hands it to the level's
 * settings. The description supplies only the terrain and its position; the floor's shape is fixed
 * in the code. Both checks come before the first change, so a failure leaves the mesh and the
 * settings as they were.
 */
#include "SampleGame/Builder/SampleNavigation.h"

#include <sstream>
#include <vector>
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/TileMesh/NavTileBuilder.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
  // The floor's walkable square, in metres: x -6..6, z -4..8, cells of 1 m.
  constexpr int kMinX = -6, kMinZ = -4, kCellsX = 12, kCellsZ = 12;

  // A cell is named by its lower corner, so x = -4 stands for -4..-3, and the crate centred at 2.5
  // lies in cell 2.
  bool Walkable(int x, int z)
  {
    // The gap: the column x -4..-3.
    if (x == -4)
      return false;
    // The crates: (2.5, 2.5) and (-1.5, 5.5), a cell each.
    if ((x == 2 && z == 2) || (x == -2 && z == 5))
      return false;
    return true;
  }
}

bool ConfigureSampleNavigation(NavMeshSettings& settings, NavMesh& navMesh, const std::string& description,
                               const std::map<std::string, Object*>& namedAssets, std::string& problem)
{
  std::istringstream in(description);
  std::string terrainName;
  Vector3f terrainPosition(0, 0, 0);
  if (!(in >> terrainName >> terrainPosition.x >> terrainPosition.y >> terrainPosition.z))
    return problem = "navmesh = <TerrainData asset> <x y z>", false;
  auto terrain = namedAssets.find(terrainName);
  if (terrain == namedAssets.end() || terrain->second->GetClassID() != TerrainData::kClassID)
    return problem = "\"" + terrainName + "\" is no TerrainData asset described before", false;

  NavTileSource tile;
  for (int j = 0; j <= kCellsZ; ++j)
    for (int i = 0; i <= kCellsX; ++i)
      tile.vertices.insert(tile.vertices.end(), {float(kMinX + i), 0.0f, float(kMinZ + j)});
  // Must match the order in which the vertices were added, x running fastest with 13 to a row:
  // corner(2, 1) is 15. The largest index is 168. Neighbouring quads refer to the same corners by
  // index.
  auto corner = [](int i, int j) { return uint16_t(j * (kCellsX + 1) + i); };
  for (int j = 0; j < kCellsZ; ++j)
    for (int i = 0; i < kCellsX; ++i)
      if (Walkable(kMinX + i, kMinZ + j))
      {
        NavTileSource::Polygon quad;
        quad.corners = {corner(i, j), corner(i, j + 1), corner(i + 1, j + 1), corner(i + 1, j)};
        tile.polygons.push_back(quad);
      }
  // Over the gap, both ways.
  NavTileSource::OffMeshLink jump = {{-4.5f, 0, 1.5f}, {-2.5f, 0, 1.5f}};
  // The link's ends sit at the centres of walkable cells, 0.5 m from the edges of the gap.
  jump.radius = 0.5f;
  tile.offMeshLinks.push_back(jump);
  tile.boundsMin[0] = float(kMinX), tile.boundsMin[1] = -1, tile.boundsMin[2] = float(kMinZ);
  tile.boundsMax[0] = float(kMinX + kCellsX), tile.boundsMax[1] = 1, tile.boundsMax[2] = float(kMinZ + kCellsZ);
  tile.agentRadius = 0.4f;
  tile.agentHeight = 2.0f;
  tile.climbHeight = 0.4f;
  // The grid is a single tile as large as the floor, so its origin is the floor's lowest corner
  // and the tile takes index 0.
  const dtTileGridParams params = {{float(kMinX), 0, float(kMinZ)}, float(kCellsX), float(kCellsZ), 1, 1024};
  navMesh.SetName("TowerNavigation");
  navMesh.SetMeshData(BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(tile)}}));
  navMesh.GetHeightmaps().push_back({terrainPosition, PPtr<Object>(terrain->second)});
  settings.SetNavMesh(&navMesh);
  return true;
}

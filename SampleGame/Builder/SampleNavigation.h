#pragma once
// The tower level's navigation mesh, from a "manager NavMeshSettings" line
//   navmesh = <TerrainData asset> <terrain position x y z>
// Walkable polygons laid by hand over the floor in front of the keep (1 m cells), with
// holes where the two crates of the patrol stand and a gap 1 m wide cut through the
// west side, crossed by one off-mesh link; the terrain is listed for the heights.

#include <map>
#include <string>

class NavMesh;
class NavMeshSettings;
class Object;

bool ConfigureSampleNavigation(NavMeshSettings& settings, NavMesh& navMesh, const std::string& description,
                               const std::map<std::string, Object*>& namedAssets, std::string& problem);

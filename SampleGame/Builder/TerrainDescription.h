#pragma once
// The terrain part of the game description (see GameDescription.h):
//   asset TerrainData Hills      (a terrain the build generates)
//     resolution = 65            (heightmap samples a side: 33, 65, 129, ...)
//     size = 60 6 60             (world size x, height range, z)
//     hills = bowl               (the generated heights: a low middle rising to hills)
//     splat0 = GrassTex 6 6      (splat layers 0 and 1: a Texture2D asset before it and its tile
//     splat1 = EarthTex 4 4       size; layer 1 paints the slopes, layer 0 the rest)
//   object ...
//     terrain = Hills            (a TerrainCollider of that terrain; the player draws it)

#include <string>
#include <vector>
#include "SampleGame/Builder/GameDescription.h"
#include "SampleGame/Builder/PhysicsDescription.h"

bool IsTerrainObjectField(const std::string& key);
// The companions (the alpha maps) are stored before the terrain data.
Object* MakeDescribedTerrainData(const DescribedAsset& described, const std::map<std::string, Object*>& named, const MakeObjectFunction& make,
                                 std::vector<Object*>& companions, std::string& problem);
bool MakeTerrainComponents(const DescribedObject& described, const std::map<std::string, Object*>& named, const MakeObjectFunction& make,
                           GameObject& gameObject, std::vector<Component*>& components, std::string& problem);

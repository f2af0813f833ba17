#pragma once
// Visibility data for the occlusion tests, written by the runtime's own writer.

#include <cstdint>
#include <vector>
#include "Runtime/Occlusion/PVSDataWriter.h"

namespace OcclusionTestScenes
{
// A level of [-extent, extent]^3 split at x = 0 into two tiles with one view cell
// each, whose rows list westRow and eastRow; no objects yet.
inline Occlusion::PVSWriterScene TwoRoomLevel(float extent, const std::vector<int>& westRow, const std::vector<int>& eastRow)
{
  Occlusion::PVSWriterScene scene;
  for (int k = 0; k < 3; ++k)
  {
    scene.minimum[k] = -extent;
    scene.maximum[k] = extent;
  }
  scene.codes = {0, 3, 3};
  for (int t = 0; t < 2; ++t)
  {
    Occlusion::PVSWriterTile tile;
    for (int k = 0; k < 3; ++k)
    {
      tile.minimum[k] = scene.minimum[k];
      tile.maximum[k] = scene.maximum[k];
    }
    (t == 0 ? tile.maximum : tile.minimum)[0] = 0.0f;
    tile.viewCellOfLeaf = {0};
    tile.rows = {t == 0 ? westRow : eastRow};
    scene.tiles.push_back(tile);
  }
  return scene;
}

// The level of 10 with three objects inside the unit cube and one outside it: the
// west cell sees objects 0 and 3, the east cell sees 1 and 3.
inline Occlusion::PVSWriterScene TwoRooms()
{
  Occlusion::PVSWriterScene scene = TwoRoomLevel(10.0f, {0, 3}, {1, 3});
  const float centres[4][3] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {5, 0, 0}};
  for (uint32_t i = 0; i < 4; ++i)
  {
    Occlusion::PVSWriterObject object;
    for (int k = 0; k < 3; ++k)
    {
      object.minimum[k] = centres[i][k] - 0.1f;
      object.maximum[k] = centres[i][k] + 0.1f;
    }
    object.sourceIndex = 10 + i;
    scene.objects.push_back(object);
  }
  scene.portalSources = {4, 5};
  return scene;
}

inline void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
  for (int k = 0; k < 4; ++k)
    bytes[at + size_t(k)] = uint8_t(value >> (8 * k));
}
}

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

namespace OcclusionTestScenes
{
// Rooms of size 10 in a row along x from x = 0, one cell each, joined by a window
// (a portal rectangle in the wall, y and z within +-window) or, where doors[i] is
// set, by door i (no geometry: its state bit decides). objectRoom[i]: the room of
// static object i (a box of 1 at the room's middle, moved by i along y).
inline Occlusion::PVSWriterScene RoomRow(int rooms, const std::vector<int>& objectRoom, const std::vector<bool>& doors, float window = 2.0f)
{
  Occlusion::PVSWriterScene scene;
  scene.minimum[0] = 0;
  scene.maximum[0] = 10.0f * float(rooms);
  for (int k = 1; k < 3; ++k)
  {
    scene.minimum[k] = -5;
    scene.maximum[k] = 5;
  }
  Occlusion::PVSWriterTile tile;
  for (int k = 0; k < 3; ++k)
  {
    tile.minimum[k] = scene.minimum[k];
    tile.maximum[k] = scene.maximum[k];
  }
  // A tree whose leaves are the rooms when rooms is a power of two (else the last
  // leaves are rooms of their own ranges, mapped to the nearest room).
  int leaves = 1;
  while (leaves < rooms)
    leaves *= 2;
  tile.codes.assign(size_t(2 * leaves - 1), 3);
  for (int i = 0; i < leaves - 1; ++i)
    tile.codes[size_t(i)] = 0;
  for (int leaf = 0; leaf < leaves; ++leaf)
    tile.cellOfLeaf.push_back(leaf * rooms / leaves);
  scene.maximum[0] = tile.maximum[0] = 10.0f * float(rooms);
  for (int r = 0; r < rooms; ++r)
  {
    Occlusion::PVSWriterCell cell;
    cell.minimum[0] = 10.0f * float(r);
    cell.maximum[0] = 10.0f * float(r + 1);
    for (int k = 1; k < 3; ++k)
    {
      cell.minimum[k] = -5;
      cell.maximum[k] = 5;
    }
    for (int side = 0; side < 2; ++side)
    {
      const int other = side == 0 ? r + 1 : r - 1;
      if (other < 0 || other >= rooms)
        continue;
      const int wall = side == 0 ? r : r - 1;
      Occlusion::PVSWriterPortal portal;
      portal.targetCell = uint32_t(other);
      portal.axis = 0;
      portal.plane = 10.0f * float(wall + 1);
      portal.minimum[0] = portal.minimum[1] = -window;
      portal.maximum[0] = portal.maximum[1] = window;
      portal.fromLowSide = side == 0;
      if (size_t(wall) < doors.size() && doors[size_t(wall)])
      {
        portal.door = true;
        portal.portalNumber = uint32_t(wall);
      }
      cell.portals.push_back(portal);
    }
    tile.cells.push_back(cell);
  }
  for (size_t i = 0; i < objectRoom.size(); ++i)
  {
    Occlusion::PVSWriterObject object;
    const float x = 10.0f * float(objectRoom[i]) + 5.0f, y = float(i % 7) - 3.0f;
    object.minimum[0] = x - 0.5f;
    object.maximum[0] = x + 0.5f;
    object.minimum[1] = y - 0.5f;
    object.maximum[1] = y + 0.5f;
    object.minimum[2] = -0.5f;
    object.maximum[2] = 0.5f;
    object.sourceIndex = uint32_t(i);
    tile.cells[size_t(objectRoom[i])].objects.push_back(int(i));
    scene.objects.push_back(object);
  }
  for (size_t d = 0; d < doors.size(); ++d)
    scene.portalSources.push_back(uint32_t(objectRoom.size() + d));
  scene.tiles.push_back(tile);
  return scene;
}
}

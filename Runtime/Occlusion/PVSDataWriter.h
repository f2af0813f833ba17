#pragma once
// Writes visibility data in the loader's layout from a description of cells: the
// level's tiles, their trees and view cells, plain visibility rows and the static
// objects. Used by the tests and by the sample game's build tool.

#include <cstdint>
#include <vector>

namespace Occlusion
{
struct PVSWriterTile
{
  float minimum[3] = {0, 0, 0};
  float maximum[3] = {1, 1, 1};
  std::vector<uint8_t> codes = {3};  // breadth-first node codes
  std::vector<float> splits;         // split position per node (stored negated); empty: midpoints
  std::vector<uint32_t> viewCellOfLeaf;  // per tree leaf; absent map when empty
  std::vector<std::vector<int>> rows;    // per view cell: the static objects it may see
  bool rowsHaveObjects = true;
  // Rows as a compressed stream in blocks of 2^blockShift rows, the view-cell map packed.
  bool compressed = false;
  uint32_t blockShift = 2;
};

struct PVSWriterObject
{
  float minimum[3];
  float maximum[3];
  uint32_t sourceIndex;
};

struct PVSWriterScene
{
  float minimum[3] = {0, 0, 0};
  float maximum[3] = {1, 1, 1};
  std::vector<uint8_t> codes = {3};
  std::vector<PVSWriterTile> tiles;  // one per top-level leaf
  std::vector<PVSWriterObject> objects;
  bool writeObjectBounds = true;
  std::vector<uint32_t> portalSources;
  uint32_t revision = 5;
};

std::vector<uint8_t> WritePVSData(const PVSWriterScene& scene);
}

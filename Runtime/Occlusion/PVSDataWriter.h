#pragma once
// Writes visibility data in the loader's layout from a description of cells: the
// level's tiles, their trees and view cells, plain visibility rows and the static
// objects. Used by the tests and by the sample game's build tool.

#include <cstdint>
#include <vector>

namespace Occlusion
{
// A portal of a cell: a rectangle on a plane, or a door (no geometry) whose state is
// portal bit portalNumber.
struct PVSWriterPortal
{
  uint32_t targetTile = 0;
  uint32_t targetCell = 0;
  bool door = false;
  uint32_t portalNumber = 0;
  int axis = 0;
  float plane = 0.0f;
  float minimum[2] = {0, 0};  // on axes (axis + 1) % 3 and (axis + 2) % 3
  float maximum[2] = {0, 0};
  bool fromLowSide = true;  // the portal's cell lies below the plane
};

struct PVSWriterCell
{
  std::vector<int> objects;
  std::vector<PVSWriterPortal> portals;
  float minimum[3] = {0, 0, 0};
  float maximum[3] = {0, 0, 0};
};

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
  bool maskRows = false;  // compressed rows code only the positions some row sets
  // A voxel grid for dynamic objects (compressed rows only): per view cell the lit
  // voxels (x + dimX (y + dimY z)).
  uint32_t voxelDimensions[3] = {0, 0, 0};
  float voxelMinimum[3] = {0, 0, 0};
  float voxelMaximum[3] = {0, 0, 0};
  std::vector<std::vector<uint32_t>> litVoxels;
  // The portal graph: fine cells, the fine cell of each tree leaf (-1 none) and the
  // first fine cell of each coarse cell (empty: one coarse cell when there are cells).
  std::vector<PVSWriterCell> cells;
  std::vector<int> cellOfLeaf;
  std::vector<uint32_t> coarseStart;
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
  // The coarse graph by global coarse cell (portals in the scene's bounds).
  std::vector<PVSWriterCell> coarseCells;
  std::vector<uint32_t> alwaysTested;
};

std::vector<uint8_t> WritePVSData(const PVSWriterScene& scene);
}

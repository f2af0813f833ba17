#pragma once
// The older layout of visibility data: one bit stream (marker 0xBAADC0DE, version 5)
// holding a k-d tree of view cells and a quadtree-coded matrix of cell-to-group
// visibility. It is converted on load into a blob of the current layout with one tile:
// the stream's tree with stored splits and plain object rows.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Occlusion
{
constexpr uint32_t kOlderStreamMarker = 0xBAADC0DE;

bool IsOlderPVSStream(const uint8_t* bytes, size_t length);
// The size of the converted blob, written to destination when it is given; 0 when the
// stream is invalid: a header that does not match, reads past the stored bytes, a tree
// whose children loop or leave it, more than 65535 view cells or objects per row, or a
// matrix or rows too large to convert.
size_t ConvertOlderPVSStream(const uint8_t* bytes, size_t length, uint8_t* destination);

// Our own writer of the older stream, for the tests: a description of what it holds.
struct OlderStreamNode
{
  bool leaf = true;
  uint32_t leafValue = 0;      // leaf: index into the leaf-value table
  uint32_t lower = 0, upper = 0;  // inner: children
  uint32_t axis = 0;
  float split = 0.0f;
};
struct OlderStreamDescription
{
  uint32_t groups = 0;
  uint32_t viewCells = 0;
  std::vector<int32_t> leafValues;   // view cell per leaf value, -1 none
  std::vector<int32_t> objectGroup;  // group of each object, -1 none
  std::vector<uint32_t> staticSources;
  std::vector<uint8_t> matrix;       // groups x viewCells, bit (g, v) at g + v groups
  float minimum[3] = {0, 0, 0};
  float maximum[3] = {1, 1, 1};
  std::vector<OlderStreamNode> nodes;
};
std::vector<uint8_t> WriteOlderPVSStream(const OlderStreamDescription& description);
}

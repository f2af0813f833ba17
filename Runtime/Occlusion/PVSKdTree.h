#pragma once
// The k-d trees of the visibility data: 2-bit node codes in breadth-first order
// (0, 1, 2 split on x, y, z; 3 leaf) followed by a rank directory that counts
// inner nodes in constant time.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Occlusion
{
struct PVSKdTree
{
  const uint8_t* codes = nullptr;  // code words, then the rank directory
  uint32_t nodeCount = 0;
  const float* minimum = nullptr;  // the owner's bounds (3 floats each)
  const float* maximum = nullptr;
  const uint8_t* splits = nullptr;  // negated split position per node, or null for midpoints

  static size_t CodeWords(uint32_t n) { return (size_t(n) * 2 + 31) / 32; }
  static size_t DirectoryWords(uint32_t n) { return n / 65536 + ((n / 256) - (n / 65536) + 1) / 2 + ((n / 16) - (n / 256) + 3) / 4; }
  static size_t Bytes(uint32_t n) { return (CodeWords(n) + DirectoryWords(n)) * 4; }
  static std::vector<uint32_t> BuildRankDirectory(const uint32_t* codeWords, uint32_t n);

  uint32_t Code(uint32_t node) const;
  // Inner nodes among nodes 0..node.
  uint32_t CountInnerNodes(uint32_t node) const;
  // The leaf number holding the point, or -1 when it lies outside the bounds.
  int Locate(const float point[3]) const;
  // Codes agree with the directory and every child lies inside the tree; the leaf count out.
  bool Check(uint32_t* leafCount) const;
};
}

/*
 * Ranks and walks k-d trees stored as packed 2-bit codes without child pointers. The count of
 * inner nodes up to a node yields both its children and a leaf's number, so each step of a descent
 * rests on the rank directory. Builder and counting query share one three-level layout, and Check
 * rebuilds the directory to compare it with the stored one.
 */
#include "Runtime/Occlusion/PVSKdTree.h"
#include <cstring>
#include "Runtime/Occlusion/PVSData.h"

namespace Occlusion
{
namespace
{
uint32_t InnerCodes(uint32_t word, uint32_t count)
{
  uint32_t inner = 0;
  for (uint32_t k = 0; k < count; ++k)
    inner += ((word >> (2 * k)) & 3u) != 3u;
  return inner;
}
}

std::vector<uint32_t> PVSKdTree::BuildRankDirectory(const uint32_t* codeWords, uint32_t n)
{
  // Boundaries fall every 16 nodes: 32-bit totals at multiples of 65536, 16-bit counts since then
  // at other multiples of 256, 8-bit counts since then at the rest. These reach at most 65280 and
  // 240, so they fit.
  const size_t w32 = n / 65536, w16 = ((n / 256) - (n / 65536) + 1) / 2;
  std::vector<uint32_t> directory(DirectoryWords(n), 0u);
  uint32_t total = 0, since65536 = 0, since256 = 0;
  for (uint32_t b = 16; b <= n; b += 16)
  {
    const uint32_t inner = InnerCodes(codeWords[b / 16 - 1], 16);
    total += inner;
    since65536 += inner;
    since256 += inner;
    if (b % 65536 == 0)
    {
      directory[b / 65536 - 1] = total;
      since65536 = since256 = 0;
    }
    else if (b % 256 == 0)
    {
      // Subtracting skips boundaries held one level up: b = 512 gives e = 1, the high half of the
      // first 16-bit word.
      const size_t e = b / 256 - b / 65536 - 1;
      directory[w32 + e / 2] |= (since65536 & 0xFFFFu) << (16 * (e % 2));
      since256 = 0;
    }
    else
    {
      const size_t e = b / 16 - b / 256 - 1;
      directory[w32 + w16 + e / 4] |= (since256 & 0xFFu) << (8 * (e % 4));
    }
  }
  return directory;
}

uint32_t PVSKdTree::Code(uint32_t node) const
{
  return (ReadWord(codes + size_t(node / 16) * 4) >> ((node % 16) * 2)) & 3u;
}

uint32_t PVSKdTree::CountInnerNodes(uint32_t node) const
{
  // Node 299 gives a = 300: the 16-bit count at 256, the 8-bit count at 288, then 12 codes of word
  // 18.
  const uint32_t a = node + 1;
  const uint8_t* directory = codes + CodeWords(nodeCount) * 4;
  const size_t w32 = nodeCount / 65536, w16 = ((nodeCount / 256) - (nodeCount / 65536) + 1) / 2;
  uint32_t count = a >= 65536 ? ReadWord(directory + size_t(a / 65536 - 1) * 4) : 0;
  if (a & 0xFF00u)
  {
    const size_t e = a / 256 - a / 65536 - 1;
    count += (ReadWord(directory + (w32 + e / 2) * 4) >> (16 * (e % 2))) & 0xFFFFu;
  }
  if (a & 0xF0u)
  {
    const size_t e = a / 16 - a / 256 - 1;
    count += (ReadWord(directory + (w32 + w16 + e / 4) * 4) >> (8 * (e % 4))) & 0xFFu;
  }
  if (a % 16 != 0)
    count += InnerCodes(ReadWord(codes + size_t(a / 16) * 4), a % 16);
  return count;
}

int PVSKdTree::Locate(const float point[3]) const
{
  if (codes == nullptr || nodeCount == 0)
    return -1;
  float lo[3], hi[3];
  for (int axis = 0; axis < 3; ++axis)
  {
    // Written so that a NaN coordinate is outside too.
    if (!(point[axis] >= minimum[axis] && point[axis] <= maximum[axis]))
      return -1;
    lo[axis] = minimum[axis];
    hi[axis] = maximum[axis];
  }
  uint32_t node = 0;
  for (int depth = 0; depth < kMaxTreeDepth; ++depth)
  {
    const uint32_t code = Code(node);
    if (code == 3)
      break;
    const uint32_t r = CountInnerNodes(node);
    bool lower;
    float split;
    if (splits != nullptr)
    {
      split = -ReadFloat(splits + size_t(node) * 4);
      // A point exactly on a stored split goes low, but on a midpoint it goes high.
      lower = point[code] <= split;
    }
    else
    {
      split = (lo[code] + hi[code]) * 0.5f;
      lower = split > point[code];
    }
    if (lower)
    {
      hi[code] = split;
      // The r-th inner node has children 2r - 1 and 2r; the root (r = 1) has 1 and 2.
      node = 2 * r - 1;
    }
    else
    {
      lo[code] = split;
      node = 2 * r;
    }
  }
  // Counts the leaves before this one: codes 0, 3, 3 ending at node 2 give 2 - 1 = leaf 1.
  return int(node - CountInnerNodes(node));
}

bool PVSKdTree::Check(uint32_t* leafCount) const
{
  if (codes == nullptr || nodeCount == 0)
    return false;
  std::vector<uint32_t> words(CodeWords(nodeCount));
  for (size_t k = 0; k < words.size(); ++k)
    words[k] = ReadWord(codes + k * 4);
  const std::vector<uint32_t> directory = BuildRankDirectory(words.data(), nodeCount);
  for (size_t k = 0; k < directory.size(); ++k)
    if (ReadWord(codes + (words.size() + k) * 4) != directory[k])
      return false;
  uint32_t inner = 0;
  for (uint32_t i = 0; i < nodeCount; ++i)
  {
    if (Code(i) == 3)
      continue;
    ++inner;
    // The highest child index is 2 * inner; 64 bits keep the doubling from wrapping.
    if (uint64_t(2) * inner >= nodeCount)
      return false;
  }
  *leafCount = nodeCount - inner;
  return true;
}
}

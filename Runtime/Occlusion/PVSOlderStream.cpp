/*
 * Turns a bit stream of the older layout into a current blob, and writes such streams from a
 * description. Convert pulls the fields through one BitReader in exact stream order, so a read
 * added, dropped or moved shifts everything after it. The reader's failure flag is sticky, so it
 * is tested after whole sections rather than after each read. The tree is then renumbered breadth
 * first, groups are expanded to object bits, and Blob lays out the tables. WriteOlderPVSStream
 * must emit the bits that Convert reads, so the two change together.
 */
#include "Runtime/Occlusion/PVSOlderStream.h"
#include <cstring>
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSKdTree.h"

namespace Occlusion
{
namespace
{
// Our limits: view cells and objects per row fit the tile's 16-bit fields; the matrix
// and the rows stay below 64 Mbit each.
constexpr uint32_t kMaxCount = 65535;
constexpr uint64_t kMaxBits = uint64_t(1) << 26;
// A full tree over all byte symbols has 256 leaves and 255 inner nodes, 511 in all, so it still
// fits.
constexpr int kMaxCodeTreeNodes = 512;

// Bits from bit 0 of each byte; a read past the stored bytes marks the stream invalid.
class BitReader
{
public:
  BitReader(const uint8_t* bytes, size_t length) : m_Bytes(bytes), m_Bits(uint64_t(length) * 8) {}
  // The first bit read becomes bit 0 of the result: Read(3) at bit 6 takes bits 6 and 7 of the
  // first byte and bit 0 of the next. A width of 0 gives 0 and cannot fail.
  uint32_t Read(int n)
  {
    uint32_t value = 0;
    for (int i = 0; i < n; ++i)
    {
      if (m_At >= m_Bits)
      {
        m_Failed = true;
        return 0;
      }
      // Widths above 32 keep their low 32 bits.
      if (i < 32)
        value |= uint32_t((m_Bytes[m_At / 8] >> (m_At % 8)) & 1u) << i;
      ++m_At;
    }
    return value;
  }
  bool Failed() const { return m_Failed; }
  void Fail() { m_Failed = true; }

private:
  const uint8_t* m_Bytes;
  uint64_t m_Bits;
  uint64_t m_At = 0;
  bool m_Failed = false;
};

// A prefix code with byte symbols. Nodes lie in the array in the order they are read, parent
// before children, so the root is node 0. An absent tree costs no bits and decodes to symbol 0, an
// empty block at any size.
struct CodeTree
{
  struct Node
  {
    int first = -1, second = -1;  // -1: leaf
    uint8_t symbol = 0;
  };
  Node nodes[kMaxCodeTreeNodes];
  int count = 0;
  bool present = false;

  int ReadNode(BitReader& in, int depth)
  {
    if (count >= kMaxCodeTreeNodes || depth > kMaxCodeTreeNodes || in.Failed())
    {
      in.Fail();
      return -1;
    }
    const int at = count++;
    nodes[at] = Node{};
    if (in.Read(1))
    {
      // The calls stand in separate statements because the stream holds the whole first subtree
      // before the second. Decode follows first on a 1 bit and second on a 0 bit.
      const int first = ReadNode(in, depth + 1);
      const int second = ReadNode(in, depth + 1);
      nodes[at].first = first;
      nodes[at].second = second;
    }
    else
      nodes[at].symbol = uint8_t(in.Read(8));
    return at;
  }
  uint32_t Decode(BitReader& in) const
  {
    if (!present || count == 0)
      return 0;
    int at = 0;
    while (nodes[at].first >= 0 && !in.Failed())
      at = in.Read(1) ? nodes[at].first : nodes[at].second;
    return at >= 0 ? nodes[at].symbol : 0;
  }
};

struct Matrix
{
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bits;
  void Set(uint32_t x, uint32_t y)
  {
    if (x < width && y < height)
    {
      const uint64_t i = uint64_t(x) + uint64_t(y) * width;
      bits[size_t(i / 8)] |= uint8_t(1u << (i % 8));
    }
  }
  bool Get(uint32_t x, uint32_t y) const
  {
    const uint64_t i = uint64_t(x) + uint64_t(y) * width;
    return x < width && y < height && ((bits[size_t(i / 8)] >> (i % 8)) & 1u);
  }
  void Fill(uint32_t x, uint32_t y, uint32_t size)
  {
    for (uint32_t j = y; j < y + size && j < height; ++j)
      for (uint32_t i = x; i < x + size && i < width; ++i)
        Set(i, j);
  }
};

void DecodeBlock(BitReader& in, const CodeTree trees[3], Matrix& m, uint32_t x, uint32_t y, uint32_t size)
{
  // The stream holds no symbol for a block that starts outside the matrix; decoding one would
  // shift the rest of the stream.
  if (x >= m.width || y >= m.height || in.Failed())
    return;
  const uint32_t symbol = trees[size == 2 ? 0 : (size == 4 ? 1 : 2)].Decode(in);
  if (size == 2)
  {
    if (symbol & 1u)
      m.Set(x, y);
    if (symbol & 2u)
      m.Set(x + 1, y);
    if (symbol & 4u)
      m.Set(x, y + 1);
    if (symbol & 8u)
      m.Set(x + 1, y + 1);
    return;
  }
  const uint32_t h = size / 2;
  // The lowest base-3 digit belongs to the far corner quadrant and the highest to the one at (x,
  // y). Digit 0 leaves a quadrant clear, 1 fills it, 2 descends. Symbol 5 is 2 + 1 * 3: descend
  // into (x + h, y + h), fill (x, y + h), leave the other two clear.
  const uint32_t qx[4] = {x + h, x, x + h, x}, qy[4] = {y + h, y + h, y, y};
  uint32_t digits = symbol;
  for (int q = 0; q < 4; ++q, digits /= 3)
  {
    const uint32_t digit = digits % 3;
    if (digit == 1)
      m.Fill(qx[q], qy[q], h);
    else if (digit == 2)
      DecodeBlock(in, trees, m, qx[q], qy[q], h);
  }
}

// The width has 5 bits and so is at most 31, which keeps stored values non-negative and -1 free
// for a missing entry. After a failed read the table can be shorter than count; Convert gives up
// before it indexes one.
std::vector<int32_t> ReadNullableTable(BitReader& in, uint32_t count)
{
  const int width = int(in.Read(5));
  std::vector<int32_t> table;
  for (uint32_t i = 0; i < count && !in.Failed(); ++i)
    table.push_back(in.Read(1) ? int32_t(in.Read(width)) : -1);
  return table;
}

struct Node
{
  bool leaf;
  uint32_t first, upper, axis, split;
};

bool ReadNode(BitReader& in, Node& node)
{
  node.leaf = in.Read(1) != 0;
  node.first = in.Read(32);
  if (!node.leaf)
  {
    node.upper = in.Read(32);
    node.axis = in.Read(2);
    node.split = in.Read(32);
  }
  return !in.Failed();
}

class Blob
{
public:
  size_t Reserve(size_t bytes)
  {
    // Starts and sizes are rounded up to 16: Reserve(4) takes 16 bytes, and Reserve(0) just gives
    // the current end.
    m_Bytes.resize((m_Bytes.size() + 15) & ~size_t(15), 0);
    const size_t at = m_Bytes.size();
    m_Bytes.resize(at + ((bytes + 15) & ~size_t(15)), 0);
    return at;
  }
  void Put(size_t at, uint32_t value)
  {
    for (int k = 0; k < 4; ++k)
      m_Bytes[at + size_t(k)] = uint8_t(value >> (8 * k));
  }
  size_t Words(const std::vector<uint32_t>& words)
  {
    const size_t at = Reserve(words.size() * 4);
    for (size_t k = 0; k < words.size(); ++k)
      Put(at + k * 4, words[k]);
    return at;
  }
  std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
  std::vector<uint8_t> m_Bytes;
};

bool Convert(const uint8_t* bytes, size_t length, std::vector<uint8_t>& out)
{
  BitReader in(bytes, length);
  if (in.Read(32) != kOlderStreamMarker || in.Read(16) != 5)
    return false;
  const int w = int(in.Read(5));
  const int32_t G = int32_t(in.Read(w)), V = int32_t(in.Read(w)), N = int32_t(in.Read(w)), A = int32_t(in.Read(w));
  const uint32_t S = in.Read(32), T = in.Read(32);
  in.Read(32);
  const int32_t T2 = int32_t(in.Read(32));
  if (in.Failed() || G < 0 || V < 0 || N < 0 || A < 0 || int32_t(T) < 0 || T2 < 0)
    return false;
  // A leaf value takes at least one bit and a node record at least 33, so a count above the
  // stream's bit length cannot be real. Sources may have width 0 and use no bits; the same bound
  // then limits their loop. T must not be 0, as the walk starts at node 0. T2 sizes nothing, and
  // its loop stops at the first failed read.
  if (uint32_t(V) > kMaxCount || uint32_t(N) > kMaxCount || uint64_t(G) * uint64_t(V) > kMaxBits ||
      uint64_t(V) * uint64_t(N) > kMaxBits || S > length * 8 || T == 0 || T > length * 8 || uint32_t(A) > length * 8)
    return false;
  const std::vector<int32_t> leafValues = ReadNullableTable(in, uint32_t(A));
  const std::vector<int32_t> objectGroup = ReadNullableTable(in, uint32_t(N));
  std::vector<uint32_t> sources;
  const int sourceWidth = int(in.Read(6));
  for (uint32_t i = 0; i < S && !in.Failed(); ++i)
    sources.push_back(in.Read(sourceWidth));
  Matrix matrix;
  matrix.width = uint32_t(G);
  matrix.height = uint32_t(V);
  matrix.bits.assign(size_t((uint64_t(G) * uint64_t(V) + 7) / 8), 0);
  if (!matrix.bits.empty())
  {
    CodeTree trees[3];
    for (CodeTree& tree : trees)
    {
      tree.count = 0;
      tree.present = in.Read(1) != 0;
      if (tree.present)
        tree.ReadNode(in, 0);
    }
    // The smallest power of two, from 2 up, that covers both sides: 5 groups and 3 view cells give
    // 8. The writer must find the same size or the blocks do not line up.
    uint32_t h = 2;
    while (h < uint32_t(G) || h < uint32_t(V))
      h *= 2;
    DecodeBlock(in, trees, matrix, 0, 0, h);
  }
  uint32_t bounds[6];
  for (uint32_t& b : bounds)
    b = in.Read(32);
  std::vector<Node> nodes(T);
  for (uint32_t i = 0; i < T && !in.Failed(); ++i)
    ReadNode(in, nodes[i]);
  for (int32_t i = 0; i < T2 && !in.Failed(); ++i)
  {
    Node ignored;
    ReadNode(in, ignored);
  }
  if (in.Failed())
    return false;

  // Breadth first from node 0; a child seen twice (a loop or a shared node) or outside
  // the records makes the stream invalid.
  std::vector<uint32_t> order = {0};
  std::vector<uint8_t> seen(T, 0);
  seen[0] = 1;
  // The list grows while it is walked, so it is indexed by position. The two children are appended
  // together: the inner node with r inner nodes before it has them at 2r + 1 and 2r + 2, so their
  // places follow from a rank and need no stored links.
  for (size_t k = 0; k < order.size(); ++k)
  {
    const Node& node = nodes[order[k]];
    if (node.leaf)
      continue;
    if (node.axis > 2)
      return false;
    for (uint32_t child : {node.first & 0x3FFFFFFFu, node.upper})
    {
      if (child >= T || seen[child])
        return false;
      seen[child] = 1;
      order.push_back(child);
    }
  }
  const uint32_t n = uint32_t(order.size());
  std::vector<uint32_t> codeWords(PVSKdTree::CodeWords(n), 0u), splits(n, 0u), leafMap;
  for (uint32_t i = 0; i < n; ++i)
  {
    const Node& node = nodes[order[i]];
    // Two bits per node, 16 nodes per word: the split axis, or 3 for a leaf. A root split on axis
    // 1 over two leaves packs to 1 + 12 + 48 = 61.
    codeWords[i / 16] |= (node.leaf ? 3u : node.axis) << ((i % 16) * 2);
    // Leaves keep a split of 0 and add one entry to the map, in the order leaves occur. A value of
    // -1 and an index past the table both become 0xFFFFFFFF, which the query rejects as no view
    // cell.
    if (!node.leaf)
      splits[i] = node.split;
    else
      leafMap.push_back(node.first < leafValues.size() ? uint32_t(leafValues[node.first]) : 0xFFFFFFFFu);
  }
  const std::vector<uint32_t> directory = PVSKdTree::BuildRankDirectory(codeWords.data(), n);
  codeWords.insert(codeWords.end(), directory.begin(), directory.end());

  const uint32_t rowWords = (uint32_t(N) + 31) / 32;
  std::vector<uint32_t> rows(size_t(V) * rowWords, 0u);
  for (uint32_t y = 0; y < uint32_t(V); ++y)
    for (uint32_t j = 0; j < uint32_t(N); ++j)
      if (objectGroup[j] >= 0 && matrix.Get(uint32_t(objectGroup[j]), y))
        rows[size_t(y) * rowWords + j / 32] |= 1u << (j % 32);

  Blob blob;
  const size_t header = blob.Reserve(kHeaderSize);
  const size_t scene = blob.Reserve(kSceneSize);
  const size_t sceneCodes = blob.Words({3u});
  const size_t tileTable = blob.Reserve(4);
  const size_t tile = blob.Reserve(kTileSize);
  const size_t tileCodes = blob.Words(codeWords);
  const size_t splitTable = blob.Words(splits);
  const size_t rowTable = blob.Words(rows.empty() ? std::vector<uint32_t>{0u} : rows);
  const size_t mapTable = blob.Words(leafMap);
  const size_t sceneEnd = tile;
  // Taken before the sources are added, so the tile's size covers its own tables and not theirs.
  const size_t tileEnd = blob.Reserve(0);
  const size_t sourceTable = S > 0 ? blob.Words(sources) : 0;
  const size_t total = blob.Reserve(0);
  if (total > 0x7FFFFFFFu)
    return false;
  blob.Put(header, 0xD6000005u);
  blob.Put(header + 4, uint32_t(total));
  blob.Put(header + 8, uint32_t(scene));
  blob.Put(header + 12, uint32_t(tileTable));
  blob.Put(header + 16, uint32_t(sourceTable));
  for (int k = 0; k < 3; ++k)
  {
    blob.Put(scene + size_t(k) * 4, bounds[k]);
    blob.Put(scene + 16 + size_t(k) * 4, bounds[3 + k]);
    blob.Put(tile + size_t(k) * 4, bounds[k]);
    blob.Put(tile + 16 + size_t(k) * 4, bounds[3 + k]);
  }
  blob.Put(scene + kSceneNodeCount, 1);
  blob.Put(scene + kSceneCodes, uint32_t(sceneCodes - scene));
  blob.Put(scene + 32, uint32_t(sceneEnd - scene));
  blob.Put(scene + kSceneLeafCount, 1);
  blob.Put(scene + kSceneTileCount, 1);
  blob.Put(scene + kSceneStaticCount, S);
  blob.Put(tileTable, uint32_t(tile));
  blob.Put(tile + kTileNodeCount, n);
  blob.Put(tile + kTileCodes, uint32_t(tileCodes - tile));
  // The low 8 bits hold flags and the size sits above them. kTileCompressed is not set, so the
  // query reads the rows and the map as plain words.
  blob.Put(tile + kTileFlagsAndSize, uint32_t(tileEnd - tile) << 8 | kTileRowsHaveObjects | kTileStoredSplits);
  blob.Put(tile + 60, uint32_t(splitTable - tile));
  blob.Put(tile + kTileViewCells, uint32_t(V) | uint32_t(N) << 16);
  blob.Put(tile + kTileViewCellMap, uint32_t(mapTable - tile));
  blob.Put(tile + kTileRows, uint32_t(rowTable - tile));
  out = std::move(blob.Bytes());
  return true;
}

// The counterpart of BitReader, low bit first: Write(5, 3) and then Write(1, 1) leave the byte 13.
// Unused bits of the last byte are 0. Take hands the bytes over without resetting the position, so
// it comes last.
class BitWriter
{
public:
  void Write(uint32_t value, int n)
  {
    for (int i = 0; i < n; ++i, ++m_Bit)
    {
      if (m_Bit % 8 == 0)
        m_Bytes.push_back(0);
      m_Bytes.back() |= uint8_t(((value >> i) & 1u) << (m_Bit % 8));
    }
  }
  std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
  std::vector<uint8_t> m_Bytes;
  uint64_t m_Bit = 0;
};

// A complete tree of 256 leaves: a symbol is its 8 bits, the highest first.
void WriteCodeTree(BitWriter& out, uint32_t prefix, int depth)
{
  if (depth == 8)
  {
    out.Write(0, 1);
    out.Write(prefix, 8);
    return;
  }
  out.Write(1, 1);
  WriteCodeTree(out, prefix * 2 + 1, depth + 1);
  WriteCodeTree(out, prefix * 2, depth + 1);
}

void WriteSymbol(BitWriter& out, uint32_t symbol)
{
  // High bit first, to follow the tree from its root: symbol 5 goes out as 0, 0, 0, 0, 0, 1, 0, 1.
  for (int b = 7; b >= 0; --b)
    out.Write((symbol >> b) & 1u, 1);
}

void WriteNullable(BitWriter& out, const std::vector<int32_t>& table)
{
  out.Write(31, 5);
  for (int32_t value : table)
  {
    out.Write(value >= 0, 1);
    if (value >= 0)
      out.Write(uint32_t(value), 31);
  }
}

bool MatrixBit(const OlderStreamDescription& d, uint32_t x, uint32_t y)
{
  // Bits the description does not hold are clear.
  const size_t i = size_t(x) + size_t(y) * d.groups;
  return x < d.groups && y < d.viewCells && i / 8 < d.matrix.size() && ((d.matrix[i / 8] >> (i % 8)) & 1u);
}

void WriteBlock(BitWriter& out, const OlderStreamDescription& d, uint32_t x, uint32_t y, uint32_t size)
{
  if (x >= d.groups || y >= d.viewCells)
    return;
  if (size == 2)
  {
    WriteSymbol(out, uint32_t(MatrixBit(d, x, y)) | uint32_t(MatrixBit(d, x + 1, y)) << 1 | uint32_t(MatrixBit(d, x, y + 1)) << 2 |
                         uint32_t(MatrixBit(d, x + 1, y + 1)) << 3);
    return;
  }
  const uint32_t h = size / 2;
  const uint32_t qx[4] = {x + h, x, x + h, x}, qy[4] = {y + h, y + h, y, y};
  uint32_t symbol = 0, scale = 1;
  uint32_t digits[4];
  for (int q = 0; q < 4; ++q, scale *= 3)
  {
    bool any = false, all = true;
    // The scan is clipped to the matrix, so a quadrant that hangs over the edge still counts as
    // full when its cells inside are set; Fill clips in the same way. One wholly outside finds
    // nothing set and gets digit 0.
    for (uint32_t j = qy[q]; j < qy[q] + h && j < d.viewCells; ++j)
      for (uint32_t i = qx[q]; i < qx[q] + h && i < d.groups; ++i)
      {
        any = any || MatrixBit(d, i, j);
        all = all && MatrixBit(d, i, j);
      }
    digits[q] = !any ? 0 : (all ? 1 : 2);
    symbol += digits[q] * scale;
  }
  WriteSymbol(out, symbol);
  for (int q = 0; q < 4; ++q)
    if (digits[q] == 2)
      WriteBlock(out, d, qx[q], qy[q], h);
}
}

bool IsOlderPVSStream(const uint8_t* bytes, size_t length)
{
  return length >= 6 && ReadWord(bytes) == kOlderStreamMarker && (uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8) == 5;
}

size_t ConvertOlderPVSStream(const uint8_t* bytes, size_t length, uint8_t* destination)
{
  // The full conversion runs on each call, also when destination is null and just the size is
  // wanted. The buffer must hold the returned size; it is untouched on failure.
  std::vector<uint8_t> blob;
  if (bytes == nullptr || !Convert(bytes, length, blob))
    return 0;
  if (destination != nullptr)
    std::memcpy(destination, blob.data(), blob.size());
  return blob.size();
}

std::vector<uint8_t> WriteOlderPVSStream(const OlderStreamDescription& d)
{
  BitWriter out;
  out.Write(kOlderStreamMarker, 32);
  out.Write(5, 16);
  out.Write(31, 5);
  out.Write(d.groups, 31);
  out.Write(d.viewCells, 31);
  out.Write(uint32_t(d.objectGroup.size()), 31);
  out.Write(uint32_t(d.leafValues.size()), 31);
  out.Write(uint32_t(d.staticSources.size()), 32);
  out.Write(uint32_t(d.nodes.size()), 32);
  out.Write(0, 32);
  out.Write(0, 32);
  WriteNullable(out, d.leafValues);
  WriteNullable(out, d.objectGroup);
  out.Write(32, 6);
  for (uint32_t source : d.staticSources)
    out.Write(source, 32);
  if (uint64_t(d.groups) * d.viewCells > 0)
  {
    for (int t = 0; t < 3; ++t)
    {
      out.Write(1, 1);
      WriteCodeTree(out, 0, 0);
    }
    uint32_t h = 2;
    while (h < d.groups || h < d.viewCells)
      h *= 2;
    WriteBlock(out, d, 0, 0, h);
  }
  for (int k = 0; k < 6; ++k)
  {
    const float value = k < 3 ? d.minimum[k] : d.maximum[k - 3];
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    out.Write(bits, 32);
  }
  for (const OlderStreamNode& node : d.nodes)
  {
    out.Write(node.leaf ? 1 : 0, 1);
    out.Write(node.leaf ? node.leafValue : node.lower, 32);
    if (!node.leaf)
    {
      out.Write(node.upper, 32);
      out.Write(node.axis, 2);
      // The stream holds the split negated: 2.5 is stored as -2.5. Convert copies the bits
      // unchanged into the split table.
      const float stored = -node.split;
      uint32_t bits;
      std::memcpy(&bits, &stored, 4);
      out.Write(bits, 32);
    }
  }
  return out.Take();
}
}

/*
 * Builds the byte block that the loader and the queries read, from a description of the scene.
 * WritePVSData reserves the header and scene record, has WriteScene append the scene's tables,
 * adds the source lists and the tile table, and then writes the tiles in turn. The helpers share
 * one growing Writer and pass places as byte offsets, because its storage may move. A record is
 * reserved first, its data is appended behind it, and the offset is then stored back into the
 * record. Fields left at zero read as absent, and sizes are stored once everything they cover is
 * in place.
 */
#include "Runtime/Occlusion/PVSDataWriter.h"
#include <cmath>
#include <cstring>
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSKdTree.h"
#include "Runtime/Occlusion/PVSRowCodec.h"

namespace Occlusion
{
namespace
{
// A byte buffer addressed by offset. Put and PutFloat never enlarge it, so their target must have
// been reserved before, and they store the low byte first on any host.
class Writer
{
public:
  size_t Size() const { return m_Bytes.size(); }
  void Align16() { m_Bytes.resize((m_Bytes.size() + 15) & ~size_t(15), 0); }
  // New space starts on a 16-byte boundary and is filled with zeros: with 70 bytes in use, it
  // begins at 80.
  size_t Reserve(size_t bytes)
  {
    Align16();
    const size_t at = m_Bytes.size();
    m_Bytes.resize(at + bytes, 0);
    return at;
  }
  void Put(size_t at, uint32_t value)
  {
    for (int k = 0; k < 4; ++k)
      m_Bytes[at + size_t(k)] = uint8_t(value >> (8 * k));
  }
  void PutFloat(size_t at, float value)
  {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put(at, bits);
  }
  // An empty list still returns an offset, that of the aligned end. A caller that wants the table
  // to read as absent must test for emptiness and leave the field alone.
  size_t AppendWords(const std::vector<uint32_t>& words)
  {
    const size_t at = Reserve(words.size() * 4);
    for (size_t k = 0; k < words.size(); ++k)
      Put(at + k * 4, words[k]);
    Align16();
    return at;
  }
  // Codes then rank directory.
  size_t AppendTree(const std::vector<uint8_t>& codes)
  {
    const uint32_t n = uint32_t(codes.size());
    std::vector<uint32_t> words(PVSKdTree::CodeWords(n), 0u);
    // Sixteen 2-bit codes share a word, so node 17 lands in bits 2 and 3 of word 1. The directory
    // follows the code words directly because the record stores a single offset for both.
    for (uint32_t i = 0; i < n; ++i)
      words[i / 16] |= uint32_t(codes[i] & 3u) << ((i % 16) * 2);
    const std::vector<uint32_t> directory = PVSKdTree::BuildRankDirectory(words.data(), n);
    words.insert(words.end(), directory.begin(), directory.end());
    return AppendWords(words);
  }
  // The words at 12 and 28 are left untouched, since scene and tile records keep their node count
  // and codes offset there.
  void PutBounds(size_t at, const float minimum[3], const float maximum[3])
  {
    for (int k = 0; k < 3; ++k)
    {
      PutFloat(at + size_t(k) * 4, minimum[k]);
      PutFloat(at + 16 + size_t(k) * 4, maximum[k]);
    }
  }
  // Moves the storage out, so this must be the last use of the writer.
  std::vector<uint8_t> Take()
  {
    Align16();
    return std::move(m_Bytes);
  }

private:
  std::vector<uint8_t> m_Bytes;
};

// The place must not lie before the base. This holds because an owner's record is reserved before
// the data that hangs from it.
uint32_t Rel(size_t at, size_t base) { return uint32_t(at - base); }

// Maps lo..hi to 0..65535, rounding down, to the nearest or up for a negative, zero or positive
// mode. In 0..10 the value 2.5 gives 16383.75, stored as 16383, 16384 or 16384. Results outside
// the range are clamped, and a range without extent gives 0.
uint32_t Quantise(float x, float lo, float hi, int rounding)
{
  const double q = hi > lo ? (double(x) - lo) / (double(hi) - lo) * 65535.0 : 0.0;
  const double r = rounding < 0 ? std::floor(q) : (rounding > 0 ? std::ceil(q) : std::floor(q + 0.5));
  return uint32_t(r < 0 ? 0 : (r > 65535 ? 65535 : r));
}

// Cell records, portal records and object lists of one graph, in its owner's bounds.
void WriteGraph(Writer& w, size_t owner, const std::vector<PVSWriterCell>& cells, const float lo[3], const float hi[3],
                uint32_t recordsField, uint32_t portalsField, uint32_t objectsField)
{
  std::vector<uint32_t> records, portals, objects;
  for (const PVSWriterCell& cell : cells)
  {
    // The start is taken before this cell's portals are added; four words make one portal. After a
    // cell with 2 portals, one with 3 gets 2 << 12 | 3 = 0x2003. A count must stay below 4096 or
    // it would run into the start index.
    records.push_back(uint32_t(portals.size() / 4) << 12 | uint32_t(cell.portals.size()));
    records.push_back(uint32_t(objects.size()) << 12 | uint32_t(cell.objects.size()));
    records.push_back(0);
    for (int object : cell.objects)
      objects.push_back(uint32_t(object));
    for (const PVSWriterPortal& p : cell.portals)
    {
      // The two axes in the portal's plane follow in cyclic order, so axis 1 is paired with 2 and
      // then 0. The rectangle's words below depend on this order.
      const int a = p.axis, a1 = (a + 1) % 3, a2 = (a + 2) % 3;
      // The target tile must stay within bits 0 to 26, as the flags begin at bit 27 and the axis
      // takes the top two bits.
      portals.push_back(p.targetTile | (p.door ? 1u << 27 : 0u) | (p.fromLowSide ? 1u << 29 : 0u) | uint32_t(a) << 30);
      portals.push_back(Quantise(p.plane, lo[a], hi[a], 0) | p.targetCell << 16);
      // A door stores its portal number in place of a rectangle. The zero word keeps each portal
      // at four words, which the start index above relies on.
      if (p.door)
      {
        portals.push_back(p.portalNumber);
        portals.push_back(0);
      }
      else
      {
        // The minimum is rounded down and the maximum up, so within the owner's bounds the stored
        // rectangle is never smaller than the real one.
        portals.push_back(Quantise(p.minimum[0], lo[a1], hi[a1], -1) << 16 | Quantise(p.maximum[0], lo[a1], hi[a1], 1));
        portals.push_back(Quantise(p.minimum[1], lo[a2], hi[a2], -1) << 16 | Quantise(p.maximum[1], lo[a2], hi[a2], 1));
      }
    }
  }
  w.Put(owner + recordsField, Rel(w.AppendWords(records), owner));
  // Without portals the field stays 0, which StructureCheck accepts because the counts in the
  // records are then 0 too.
  if (!portals.empty())
    w.Put(owner + portalsField, Rel(w.AppendWords(portals), owner));
  if (!objects.empty())
    w.Put(owner + objectsField, Rel(w.AppendWords(objects), owner));
}

uint32_t CoarseCount(const PVSWriterTile& tile)
{
  // A tile with cells but no coarse starts counts as one coarse cell, matching the single start of
  // 0 that WriteTileCells writes for it.
  return tile.cells.empty() ? 0u : uint32_t(tile.coarseStart.empty() ? 1 : tile.coarseStart.size());
}

// `count` values of `width` bits each, packed from the low bit of the first word up.
template <typename ValueOf>
std::vector<uint32_t> PackBits(size_t count, uint32_t width, ValueOf valueOf)
{
  std::vector<uint32_t> packed((count * width + 31) / 32, 0u);
  for (size_t leaf = 0; leaf < count; ++leaf)
  {
    const uint32_t value = valueOf(leaf);
    // Going bit by bit lets a value cross a word boundary: at width 5, entry 6 takes bits 30 to
    // 34, two in the first word and three in the second. Bits above the width are dropped.
    for (uint32_t b = 0; b < width; ++b)
      if ((value >> b) & 1u)
        packed[(leaf * width + b) / 32] |= 1u << ((leaf * width + b) % 32);
  }
  return packed;
}

// Each static object's box as two points with w = 1.
void WriteObjectBounds(Writer& w, size_t scene, const std::vector<PVSWriterObject>& objects)
{
  const uint32_t statics = uint32_t(objects.size());
  const size_t bounds = w.Reserve(size_t(statics) * kObjectBoundsSize);
  for (uint32_t i = 0; i < statics; ++i)
  {
    const size_t at = bounds + size_t(i) * kObjectBoundsSize;
    for (int k = 0; k < 3; ++k)
    {
      w.PutFloat(at + size_t(k) * 4, objects[i].minimum[k]);
      w.PutFloat(at + 16 + size_t(k) * 4, objects[i].maximum[k]);
    }
    w.PutFloat(at + 12, 1.0f);
    w.PutFloat(at + 28, 1.0f);
  }
  w.Put(scene + kSceneObjectBounds, Rel(bounds, scene));
}

// Where each tile's fine and coarse cells start in the scene's numbering, and the
// coarse graph; only when some tile has cells.
void WriteCellBases(Writer& w, size_t scene, const PVSWriterScene& desc)
{
  bool graphs = false;
  for (const PVSWriterTile& tile : desc.tiles)
    graphs = graphs || !tile.cells.empty();
  if (!graphs)
    return;
  // Running sums with one entry more than there are tiles, so a tile's cell count is the next
  // entry less its own, even for the last tile.
  std::vector<uint32_t> fineBase = {0}, coarseBase = {0};
  for (const PVSWriterTile& tile : desc.tiles)
  {
    fineBase.push_back(fineBase.back() + uint32_t(tile.cells.size()));
    coarseBase.push_back(coarseBase.back() + CoarseCount(tile));
  }
  w.Put(scene + kSceneFineBase, Rel(w.AppendWords(fineBase), scene));
  w.Put(scene + kSceneCoarseBase, Rel(w.AppendWords(coarseBase), scene));
  // The coarse graph is quantised in the scene's bounds, not a tile's, and is written only when
  // some tile has cells of its own.
  if (!desc.coarseCells.empty())
    WriteGraph(w, scene, desc.coarseCells, desc.minimum, desc.maximum, 80, 84, 88);
}

// The scene record and what hangs from it, ending with its size.
void WriteScene(Writer& w, size_t scene, const PVSWriterScene& desc)
{
  const uint32_t statics = uint32_t(desc.objects.size());
  uint32_t inner = 0;
  // Code 3 marks a leaf and other codes an inner node. The loader counts the leaves again and
  // refuses the data if this number differs.
  for (uint8_t code : desc.codes)
    inner += (code & 3u) != 3u;
  const uint32_t leaves = uint32_t(desc.codes.size()) - inner;

  w.PutBounds(scene, desc.minimum, desc.maximum);
  w.Put(scene + kSceneNodeCount, uint32_t(desc.codes.size()));
  w.Put(scene + kSceneCodes, Rel(w.AppendTree(desc.codes), scene));
  w.Put(scene + kSceneLeafCount, leaves);
  w.Put(scene + kSceneTileCount, uint32_t(desc.tiles.size()));
  w.Put(scene + kSceneStaticCount, statics);
  w.Put(scene + kScenePortalCount, uint32_t(desc.portalSources.size()));
  w.Put(scene + kSceneDataRevision, desc.revision);
  // Leaving the bounds out keeps the offset at 0, which is what HasObjectBounds tests.
  if (desc.writeObjectBounds && statics > 0)
    WriteObjectBounds(w, scene, desc.objects);
  WriteCellBases(w, scene, desc);
  if (!desc.alwaysTested.empty())
  {
    w.Put(scene + kSceneAlwaysTestedCount, uint32_t(desc.alwaysTested.size()));
    w.Put(scene + kSceneAlwaysTested, Rel(w.AppendWords(desc.alwaysTested), scene));
  }
  // Must come after the last append for the scene. The source lists, tile table and tiles follow
  // later and are not part of this size.
  w.Put(scene + 32, Rel(w.Size(), scene));
}

// The split positions, stored negated.
void WriteSplits(Writer& w, size_t at, const std::vector<float>& splits)
{
  std::vector<uint32_t> negated;
  for (float split : splits)
  {
    const float stored = -split;
    uint32_t bits;
    std::memcpy(&bits, &stored, 4);
    negated.push_back(bits);
  }
  w.Put(at + 60, Rel(w.AppendWords(negated), at));
}

// The view cells' rows (bits of the static objects, then of the lit voxels) and the
// leaves' view cells, coded or plain; the flags they add and the bits of a row.
uint32_t WriteTileRows(Writer& w, size_t at, const PVSWriterTile& tile, uint32_t statics, uint32_t& rowBits)
{
  uint32_t flags = 0;
  // Rounding to whole words lets the voxels start at a word of their own. With 40 objects and 100
  // voxels the sections take 64 and 128 bits, and voxel 35 is bit 3 of word 2 + 1 = 3.
  const uint32_t objectBits = tile.rowsHaveObjects ? (statics + 31) / 32 * 32 : 0;
  const bool voxels = tile.compressed && !tile.litVoxels.empty();
  const uint32_t voxelCount = tile.voxelDimensions[0] * tile.voxelDimensions[1] * tile.voxelDimensions[2];
  rowBits = objectBits + (voxels ? (voxelCount + 31) / 32 * 32 : 0);
  const size_t rowWords = (rowBits + 31) / 32;
  if (voxels)
    flags |= kTileRowsHaveVoxels;
  std::vector<std::vector<uint32_t>> rowWordsOf(tile.rows.size(), std::vector<uint32_t>(rowWords, 0u));
  for (size_t v = 0; v < tile.rows.size(); ++v)
  {
    // Object numbers outside the scene's static objects are dropped, as a bit for them could fall
    // into the voxel section or past the row.
    for (int object : tile.rows[v])
      if (tile.rowsHaveObjects && object >= 0 && uint32_t(object) < statics)
        rowWordsOf[v][size_t(object) / 32] |= 1u << (object % 32);
    // The voxel lists may be fewer than the rows; a row without one gets no voxel bits.
    for (uint32_t voxel : v < tile.litVoxels.size() && voxels ? tile.litVoxels[v] : std::vector<uint32_t>())
      if (voxel < voxelCount)
        rowWordsOf[v][objectBits / 32 + voxel / 32] |= 1u << (voxel % 32);
  }
  if (tile.compressed)
  {
    flags |= kTileCompressed;
    const uint32_t width = BitLength(uint32_t(tile.rows.size()));
    // A tile without rows has width 0 and gets no map, since there is no view cell a leaf could
    // name.
    if (!tile.viewCellOfLeaf.empty() && width > 0)
    {
      // All ones means no view cell, and it cannot clash with a real number: 3 rows give width 2,
      // numbers 0 to 2 and the marker 3. Numbers out of range become the marker too.
      const uint32_t none = (1u << width) - 1;
      const std::vector<uint32_t> packed = PackBits(tile.viewCellOfLeaf.size(), width, [&](size_t leaf)
        { return tile.viewCellOfLeaf[leaf] < tile.rows.size() ? tile.viewCellOfLeaf[leaf] : none; });
      w.Put(at + kTileViewCellMap, Rel(w.AppendWords(packed), at));
    }
    // The grid's corners are kept as raw float bits. The last word gives each dimension 8 bits, so
    // one above 255 would lose its upper part.
    uint32_t grid[7] = {};
    for (int k = 0; k < 3; ++k)
    {
      std::memcpy(&grid[k], &tile.voxelMinimum[k], 4);
      std::memcpy(&grid[3 + k], &tile.voxelMaximum[k], 4);
      grid[6] |= (tile.voxelDimensions[k] & 0xFFu) << (8 * k);
    }
    // The stream is written even for a tile without rows, unlike the plain form below.
    w.Put(at + kTileRows, Rel(w.AppendWords(EncodeRowStream(rowWordsOf, uint32_t(rowWords), tile.blockShift, grid, tile.maskRows)), at));
    return flags;
  }
  if (!tile.viewCellOfLeaf.empty())
    w.Put(at + kTileViewCellMap, Rel(w.AppendWords(tile.viewCellOfLeaf), at));
  if (!tile.rows.empty())
  {
    std::vector<uint32_t> words;
    for (const std::vector<uint32_t>& row : rowWordsOf)
      words.insert(words.end(), row.begin(), row.end());
    // Rows of no width would leave the list empty; one zero word gives the offset something stored
    // to point at.
    if (words.empty())
      words.push_back(0);
    w.Put(at + kTileRows, Rel(w.AppendWords(words), at));
  }
  return flags;
}

// The tile's portal cells: counts, the leaves' cells, the graph and each cell's box.
void WriteTileCells(Writer& w, size_t at, const PVSWriterTile& tile)
{
  const uint32_t fine = uint32_t(tile.cells.size()), coarse = CoarseCount(tile);
  w.Put(at + kTileCellCounts, fine | coarse << 16);
  // The coarse starts come first and the leaf entries right behind them, which is how the reader
  // finds the entries from the coarse count alone.
  std::vector<uint32_t> table = tile.coarseStart.empty() ? std::vector<uint32_t>{0} : tile.coarseStart;
  const uint32_t width = BitLength(fine) + 1;
  if (tile.compressed)
  {
    // The cell number sits above a clear refinement bit: with 5 cells the width is 4, cell 4
    // becomes 8 and no cell becomes 15. The plain form shifts by 4 instead, which leaves its
    // refinement bits 0 and 3 clear.
    const std::vector<uint32_t> packed = PackBits(tile.cellOfLeaf.size(), width, [&](size_t leaf)
      { return tile.cellOfLeaf[leaf] >= 0 ? uint32_t(tile.cellOfLeaf[leaf]) << 1 : (1u << width) - 1; });
    table.insert(table.end(), packed.begin(), packed.end());
  }
  else
    for (int cell : tile.cellOfLeaf)
      table.push_back(cell >= 0 ? uint32_t(cell) << 4 : 0xFFFFFFFFu);
  w.Put(at + 44, Rel(w.AppendWords(table), at));
  WriteGraph(w, at, tile.cells, tile.minimum, tile.maximum, 56, 60, 64);
  std::vector<uint32_t> bounds;
  for (const PVSWriterCell& cell : tile.cells)
  {
    uint32_t q[6];
    for (int k = 0; k < 3; ++k)
    {
      // Limits are rounded outward, so a cell's stored box does not shrink. The six values then go
      // two to a word, the earlier one in the upper half.
      q[k] = Quantise(cell.minimum[k], tile.minimum[k], tile.maximum[k], -1);
      q[3 + k] = Quantise(cell.maximum[k], tile.minimum[k], tile.maximum[k], 1);
    }
    bounds.push_back(q[0] << 16 | q[1]);
    bounds.push_back(q[2] << 16 | q[3]);
    bounds.push_back(q[4] << 16 | q[5]);
  }
  w.Put(at + 80, Rel(w.AppendWords(bounds), at));
}

// One tile's record at `at` and what hangs from it, ending with its flags and size.
void WriteTile(Writer& w, size_t at, const PVSWriterTile& tile, uint32_t owner, uint32_t statics)
{
  w.PutBounds(at, tile.minimum, tile.maximum);
  w.Put(at + kTileNodeCount, uint32_t(tile.codes.size()));
  w.Put(at + kTileCodes, Rel(w.AppendTree(tile.codes), at));
  w.Put(at + kTileOwner, owner);
  uint32_t flags = tile.rowsHaveObjects ? kTileRowsHaveObjects : 0u;
  if (!tile.splits.empty())
  {
    flags |= kTileStoredSplits;
    WriteSplits(w, at, tile.splits);
  }
  uint32_t rowBits = 0;
  flags |= WriteTileRows(w, at, tile, statics, rowBits);
  if (!tile.cells.empty())
    WriteTileCells(w, at, tile);
  // Both numbers have 16 bits, so the view cells and the bits of a row must each stay below 65536.
  // The row length is known only once WriteTileRows has run.
  w.Put(at + kTileViewCells, uint32_t(tile.rows.size()) | rowBits << 16);
  // Stored last, when the flags are complete and the tile's data has been appended. The size has
  // 24 bits above the flags, so a tile must stay below 16 MiB.
  w.Put(at + kTileFlagsAndSize, flags | Rel(w.Size(), at) << 8);
}
}

std::vector<uint8_t> WritePVSData(const PVSWriterScene& desc)
{
  Writer w;
  // Reserved first, so the header lies at 0 and the offsets stored in it count from the blob's
  // start.
  const size_t header = w.Reserve(kHeaderSize);
  const size_t scene = w.Reserve(kSceneSize);
  w.Put(header + 8, uint32_t(scene));
  WriteScene(w, scene, desc);

  const uint32_t statics = uint32_t(desc.objects.size());
  const uint32_t tiles = uint32_t(desc.tiles.size());
  std::vector<uint32_t> sources;
  for (const PVSWriterObject& object : desc.objects)
    sources.push_back(object.sourceIndex);
  if (statics > 0)
    w.Put(header + 16, uint32_t(w.AppendWords(sources)));
  if (!desc.portalSources.empty())
    w.Put(header + 20, uint32_t(w.AppendWords(desc.portalSources)));
  // The table is reserved whole before the first tile, and its entries are filled in as the tiles
  // get their places. Without tiles its offset stays 0.
  const size_t tileTable = tiles > 0 ? w.Reserve(size_t(tiles) * 4) : 0;
  w.Put(header + 12, uint32_t(tileTable));
  for (uint32_t t = 0; t < tiles; ++t)
  {
    const size_t at = w.Reserve(kTileSize);
    w.Put(tileTable + size_t(t) * 4, uint32_t(at));
    WriteTile(w, at, desc.tiles[t], t, statics);
  }

  std::vector<uint8_t> bytes = w.Take();
  // Revision 5 gives 0xD6000005, stored as the bytes 05 00 00 D6.
  const uint32_t magic = kPVSMagic << 16 | (desc.revision & 0xFFFFu);
  for (int k = 0; k < 4; ++k)
  {
    bytes[size_t(k)] = uint8_t(magic >> (8 * k));
    // The size is written after Take because the final padding counts towards it.
    bytes[4 + size_t(k)] = uint8_t(uint32_t(bytes.size()) >> (8 * k));
  }
  return bytes;
}
}

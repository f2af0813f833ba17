/*
 * Turns the bytes of a visibility file into an aligned, checked block and answers lookups in it by
 * offset arithmetic. LoadPVSData copies the input, ValidatePVSData settles byte order, size and
 * revision, and StructureCheck then walks the scene, its tables and its tiles. When the input
 * proves to be an older stream, it is converted into a second block that must pass the structure
 * check too. The PVSDataView lookups do little checking of their own and depend on that walk
 * having succeeded. Blocks made here must go back through FreePVSData with the same allocator.
 */
#include "Runtime/Occlusion/PVSData.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "Runtime/Occlusion/PVSKdTree.h"
#include "Runtime/Occlusion/PVSOlderStream.h"
#include "Runtime/Occlusion/PVSRowCodec.h"

namespace Occlusion
{
float ReadFloat(const uint8_t* p)
{
  // ReadWord builds the word from single bytes, so p needs no alignment and the result is the same
  // on hosts of either byte order.
  const uint32_t bits = ReadWord(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// Judges only the pointer and the first word, which holds the magic in its upper half and the
// revision in its lower. Four readable bytes are enough; comparing sizes is left to
// ValidatePVSData.
int GetPVSDataStatus(const uint8_t* blob)
{
  if (blob == nullptr)
    return kPVSNull;
  if (reinterpret_cast<uintptr_t>(blob) % 16 != 0)
    return kPVSMisaligned;
  const uint32_t word = ReadWord(blob);
  // A big-endian blob of revision 5 begins with the bytes D6 00 00 05. They read as 0x050000D6,
  // and its two lowest bytes exchanged give 0xD600.
  if (word >> 16 != kPVSMagic)
    return (((word & 0xFFu) << 8) | ((word >> 8) & 0xFFu)) == kPVSMagic ? kPVSByteSwapped : kPVSBadMagicOrSize;
  const uint32_t revision = word & 0xFFFFu;
  if (revision > 5)
    return kPVSTooNew;
  if (revision < 3)
    return kPVSOlderLayout;
  return kPVSOk;
}

void SwapPVSDataEndian(uint8_t* blob, size_t bytes)
{
  // Up to three bytes after the last whole word stay as they are. A second run over the same range
  // restores the blob.
  for (size_t i = 0; i + 4 <= bytes; i += 4)
  {
    std::swap(blob[i], blob[i + 3]);
    std::swap(blob[i + 1], blob[i + 2]);
  }
}

namespace
{
uint32_t Swapped(uint32_t w)
{
  return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

// Bounds checks over one blob; every offset and count is untrusted.
class StructureCheck
{
public:
  // The declared size is read at once, so the blob must hold at least eight bytes. The checks
  // measure against that size and not against the real buffer, which is why ValidatePVSData
  // compares the two beforehand.
  explicit StructureCheck(const uint8_t* blob) : m_Blob(blob), m_Total(ReadWord(blob + 4)) {}

  // The order matters: the scene record must fit before its counts are read, and the leaf, tile,
  // static and coarse cell counts must be set before the tables and tiles that are measured by
  // them.
  bool Run()
  {
    if (m_Total < kHeaderSize)
      return false;
    const uint32_t sceneOffset = ReadWord(m_Blob + 8);
    if (sceneOffset == 0 || !Fits(sceneOffset, kSceneSize))
      return false;
    m_Scene = sceneOffset;
    const uint8_t* scene = m_Blob + sceneOffset;
    if (!BoundsAreSound(scene))
      return false;
    m_Leaves = ReadWord(scene + kSceneLeafCount);
    m_Tiles = ReadWord(scene + kSceneTileCount);
    m_Statics = ReadWord(scene + kSceneStaticCount);
    const uint32_t portals = ReadWord(scene + kScenePortalCount);
    // No count may exceed the blob's size in bytes. This bounds the loops further down before the
    // tables themselves are measured.
    if (m_Leaves > m_Total || m_Tiles > m_Total || m_Statics > m_Total || portals > m_Total)
      return false;
    uint32_t leaves = 0;
    // The leaves found by walking the codes must equal the stored count, because the leaf-to-tile
    // table is sized by the stored one.
    if (!TreeIsSound(sceneOffset, ReadWord(scene + kSceneNodeCount), ReadWord(scene + kSceneCodes), nullptr, &leaves) ||
        leaves != m_Leaves)
      return false;
    // Header offsets count from the blob's start, hence the base of 0. Scene and tile offsets
    // count from their own record.
    if (!Table(ReadWord(m_Blob + 16), m_Statics, 4, 0) || !Table(ReadWord(m_Blob + 20), portals, 4, 0))
      return false;
    if (!SceneTable(kSceneObjectBounds, uint64_t(m_Statics) * kObjectBoundsSize, false))
      return false;
    const uint32_t alwaysTested = ReadWord(scene + kSceneAlwaysTestedCount);
    if (alwaysTested > m_Statics || !SceneTable(kSceneAlwaysTested, uint64_t(alwaysTested) * 4, false))
      return false;
    if (const uint32_t list = ReadWord(scene + kSceneAlwaysTested); list != 0)
      for (uint32_t i = 0; i < alwaysTested; ++i)
        if (ReadWord(scene + list + size_t(i) * 4) >= m_Statics)
          return false;
    if (!BaseTable(kSceneCoarseBase, &m_CoarseTotal) || !BaseTable(kSceneFineBase, nullptr))
      return false;
    // Only the extent of this table is checked. FindTile compares an entry with the tile count
    // when it reads it.
    if (!SceneTable(kSceneLeafToTile, uint64_t(m_Leaves) * 4, false))
      return false;
    const uint32_t tileTable = ReadWord(m_Blob + 12);
    if (!Table(tileTable, m_Tiles, 4, 0))
      return false;
    if (!CellRecordsAreSound(sceneOffset, ReadWord(scene + 80), m_CoarseTotal, ReadWord(scene + 84), ReadWord(scene + 88)))
      return false;
    // A zero entry stands for a tile without data and is skipped; FindTile returns null for it.
    for (uint32_t t = 0; t < m_Tiles && tileTable != 0; ++t)
      if (const uint32_t tile = ReadWord(m_Blob + tileTable + size_t(t) * 4); tile != 0 && !TileIsSound(tile))
        return false;
    return true;
  }

private:
  // The 64-bit sum keeps large offsets from wrapping: 0xFFFFFFFC plus 8 gives 0x100000004 and is
  // refused, where 32 bits would give 4. A range may end exactly at the blob's end.
  bool Fits(uint64_t offset, uint64_t bytes) const { return offset % 4 == 0 && offset + bytes <= m_Total; }

  // A table at a header offset: absent only when it has no entries.
  bool Table(uint32_t offset, uint64_t count, uint32_t stride, uint32_t base) const
  {
    if (count == 0)
      return true;
    return offset != 0 && Fits(uint64_t(base) + offset, count * stride);
  }

  bool SceneTable(uint32_t field, uint64_t bytes, bool required) const
  {
    const uint32_t offset = ReadWord(m_Blob + m_Scene + field);
    if (offset == 0)
      return !required;
    return Fits(uint64_t(m_Scene) + offset, bytes);
  }

  // Tile count + 1 entries from 0, never decreasing.
  bool BaseTable(uint32_t field, uint32_t* total) const
  {
    // For tiles with 2, 0 and 3 cells the table reads 0, 2, 2, 5, and the last entry is handed
    // back as the total. An absent table gives a total of 0.
    const uint32_t offset = ReadWord(m_Blob + m_Scene + field);
    if (total != nullptr)
      *total = 0;
    if (offset == 0)
      return true;
    if (!Fits(uint64_t(m_Scene) + offset, (uint64_t(m_Tiles) + 1) * 4))
      return false;
    const uint8_t* table = m_Blob + m_Scene + offset;
    uint32_t previous = 0;
    for (uint32_t t = 0; t <= m_Tiles; ++t)
    {
      const uint32_t value = ReadWord(table + size_t(t) * 4);
      if (value < previous || value > m_Total * 8u)
        return false;
      previous = value;
    }
    if (total != nullptr)
      *total = previous;
    return true;
  }

  static bool BoundsAreSound(const uint8_t* owner)
  {
    for (int axis = 0; axis < 3; ++axis)
    {
      // A NaN would slip through lo > hi, since that comparison is false for it, so both ends must
      // be finite as well. A flat box with lo equal to hi is accepted.
      const float lo = ReadFloat(owner + axis * 4), hi = ReadFloat(owner + 16 + axis * 4);
      if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi)
        return false;
    }
    return true;
  }

  bool TreeIsSound(uint32_t owner, uint32_t nodes, uint32_t codes, const uint8_t* splits, uint32_t* leaves) const
  {
    // Codes take two bits, so a byte holds four nodes and a larger count cannot be real. The whole
    // range given by PVSKdTree::Bytes must fit before Check reads from it.
    if (nodes == 0 || codes == 0 || nodes > m_Total * 4u || !Fits(uint64_t(owner) + codes, PVSKdTree::Bytes(nodes)))
      return false;
    PVSKdTree tree;
    tree.codes = m_Blob + owner + codes;
    tree.nodeCount = nodes;
    tree.splits = splits;
    return tree.Check(leaves);
  }

  bool TileIsSound(uint32_t tile) const
  {
    if (!Fits(tile, kTileSize))
      return false;
    const uint8_t* p = m_Blob + tile;
    if (!BoundsAreSound(p))
      return false;
    const uint32_t flags = ReadWord(p + kTileFlagsAndSize) & 0xFFu;
    const uint32_t nodes = ReadWord(p + kTileNodeCount);
    const uint8_t* splits = nullptr;
    if (flags & kTileStoredSplits)
    {
      // The table holds one 4-byte split per node, whether the node is a leaf or not.
      const uint32_t table = ReadWord(p + 60);
      if (table == 0 || nodes > m_Total || !Fits(uint64_t(tile) + table, uint64_t(nodes) * 4))
        return false;
      splits = p + table;
    }
    uint32_t leaves = 0;
    if (!TreeIsSound(tile, nodes, ReadWord(p + kTileCodes), splits, &leaves))
      return false;
    const bool compressed = (flags & kTileCompressed) != 0;
    if (!TileGraphIsSound(tile, leaves, compressed))
      return false;
    const uint32_t viewCellsAndLength = ReadWord(p + kTileViewCells);
    // The upper half is the length of a row in bits. A packed map is rounded up to whole words: 5
    // view cells need 3 bits per leaf, so 20 leaves use 60 bits and occupy 8 bytes.
    const uint32_t viewCells = viewCellsAndLength & 0xFFFFu, rowBits = viewCellsAndLength >> 16;
    // Packed maps hold entries of the view cell count's bit length.
    const uint64_t mapBytes = compressed ? (uint64_t(leaves) * BitLength(viewCells) + 31) / 32 * 4 : uint64_t(leaves) * 4;
    if (const uint32_t map = ReadWord(p + kTileViewCellMap); map != 0 && !Fits(uint64_t(tile) + map, mapBytes))
      return false;
    const uint32_t rows = ReadWord(p + kTileRows);
    if (rows == 0)
      return true;
    // Each section of a row fills whole words, so 40 objects claim 64 bits. Rows too short for the
    // sections their flags announce are refused, as a reader would run into the next row.
    const uint64_t rowWords = (uint64_t(rowBits) + 31) / 32;
    uint64_t needed = 0;
    if (flags & kTileRowsHaveObjects)
      needed += (uint64_t(m_Statics) + 31) / 32 * 32;
    if (flags & kTileRowsHaveCoarseCells)
      needed += (uint64_t(m_CoarseTotal) + 31) / 32 * 32;
    if (needed > rowWords * 32)
      return false;
    if (compressed)
    {
      RowStream stream;
      // Eight bytes must remain behind the rows offset. This test comes first because it also
      // keeps the length handed to Parse from wrapping below zero.
      return Fits(uint64_t(tile) + rows, 8) && stream.Parse(p + rows, m_Total - (uint64_t(tile) + rows), viewCells);
    }
    return Fits(uint64_t(tile) + rows, rowWords * 4 * viewCells);
  }

  // Cell records whose portal and object ranges lie inside their arrays; objects name
  // static objects. Portal targets and door numbers are checked where they are read.
  bool CellRecordsAreSound(uint64_t owner, uint32_t records, uint64_t count, uint32_t portals, uint32_t objects) const
  {
    if (records == 0 || count == 0)
      return true;
    if (!Fits(owner + records, count * 12))
      return false;
    for (uint64_t c = 0; c < count; ++c)
    {
      const uint8_t* record = m_Blob + owner + records + c * 12;
      // Both words hold a start index above a 12-bit count. 0x5003 means entries 5 to 7, so the
      // end is 8 and a portal array must reach 8 * 16 = 128 bytes. With a count of 0 the start is
      // ignored.
      const uint32_t portalList = ReadWord(record), objectList = ReadWord(record + 4);
      const uint64_t portalEnd = uint64_t(portalList >> 12) + (portalList & 0xFFFu);
      const uint64_t objectEnd = uint64_t(objectList >> 12) + (objectList & 0xFFFu);
      if ((portalList & 0xFFFu) != 0 && (portals == 0 || !Fits(owner + portals, portalEnd * 16)))
        return false;
      if ((objectList & 0xFFFu) != 0 && (objects == 0 || !Fits(owner + objects, objectEnd * 4)))
        return false;
      // The entries can be read here because the range was fitted just above. An empty list has
      // its end equal to its start, so the loop does not run.
      for (uint64_t k = objectList >> 12; k < objectEnd; ++k)
        if (ReadWord(m_Blob + owner + objects + k * 4) >= m_Statics)
          return false;
    }
    return true;
  }

  bool TileGraphIsSound(uint32_t tile, uint32_t leaves, bool packed) const
  {
    const uint8_t* p = m_Blob + tile;
    const uint32_t counts = ReadWord(p + kTileCellCounts);
    const uint32_t fine = counts & 0xFFFFu, coarse = counts >> 16;
    const uint32_t table = ReadWord(p + 44);
    // The table opens with one start word per coarse cell, so it may be missing only when there
    // are no coarse cells.
    if (table == 0 && coarse != 0)
      return false;
    if (table != 0)
    {
      // One bit is added for the refinement flag at the bottom of a packed entry. With 5 fine
      // cells the width is 4 and the entry for no cell is 15.
      const uint32_t width = BitLength(fine) + 1;
      const uint64_t leafBytes = packed ? (uint64_t(leaves) * width + 31) / 32 * 4 : uint64_t(leaves) * 4;
      if (!Fits(uint64_t(tile) + table, uint64_t(coarse) * 4 + leafBytes))
        return false;
      const uint8_t* leafTable = p + table + size_t(coarse) * 4;
      const uint32_t none = (1u << width) - 1;
      uint64_t refined = 0;
      for (uint32_t i = 0; i < leaves; ++i)
      {
        const uint32_t e = packed ? ReadPackedEntry(leafTable, size_t(leafBytes / 4), i, width) : ReadWord(leafTable + size_t(i) * 4);
        // As the traversal reads the entry: a plain one's refinement bit is bit 3 or bit 0.
        const uint32_t refineBit = packed ? e & 1u : ((e >> 3) | e) & 1u;
        // The entry for no cell has all bits set, the refinement bit among them. Without the first
        // test it would be counted as a refined leaf.
        if (e != (packed ? none : 0xFFFFFFFFu) && refineBit != 0)
          ++refined;
      }
      const uint32_t refinements = ReadWord(p + 48), triangles = ReadWord(p + 52);
      if (refined != 0 && (refinements == 0 || !Fits(uint64_t(tile) + refinements, refined * 12)))
        return false;
      // The first two words of a record are a start and a count in the triangle array, whose items
      // take 36 bytes. They are added in 64 bits so that the end cannot wrap.
      for (uint64_t r = 0; r < refined; ++r)
      {
        const uint8_t* record = p + refinements + r * 12;
        const uint64_t end = uint64_t(ReadWord(record)) + ReadWord(record + 4);
        if (ReadWord(record + 4) != 0 && (triangles == 0 || !Fits(uint64_t(tile) + triangles, end * 36)))
          return false;
      }
    }
    // Each fine cell has three words here: six 16-bit box limits, as WriteTileCells packs them.
    if (const uint32_t bounds = ReadWord(p + 80); bounds != 0 && !Fits(uint64_t(tile) + bounds, uint64_t(fine) * 12))
      return false;
    return CellRecordsAreSound(tile, ReadWord(p + 56), fine, ReadWord(p + 60), ReadWord(p + 64));
  }

  const uint8_t* m_Blob;
  uint32_t m_Total;
  uint32_t m_Scene = 0;
  uint32_t m_Leaves = 0;
  uint32_t m_Tiles = 0;
  uint32_t m_Statics = 0;
  uint32_t m_CoarseTotal = 0;
};

uint8_t* AllocateAligned(size_t length, const PVSAllocator* allocator)
{
  void* memory = allocator != nullptr ? allocator->allocate(length + 20, allocator->user) : std::malloc(length + 20);
  if (memory == nullptr)
    return nullptr;
  uint8_t* base = static_cast<uint8_t*>(memory);
  // The distance lies between 4 and 19, which the 20 extra bytes cover. A base on a 16-byte
  // boundary gives 4 + 12 = 16, and one 8 bytes past it gives 4 + 4 = 8. At least four bytes thus
  // precede the block, and they keep the distance for FreePVSData.
  const size_t distance = 4 + (16 - (reinterpret_cast<uintptr_t>(base) + 4) % 16) % 16;
  uint8_t* block = base + distance;
  const uint32_t stored = uint32_t(distance);
  std::memcpy(block - 4, &stored, 4);
  return block;
}
}

int ValidatePVSData(uint8_t* blob, size_t length)
{
  if (blob == nullptr)
    return kPVSNull;
  // The older stream is looked for first, before the bytes are taken for a header with a size at
  // offset 4.
  if (IsOlderPVSStream(blob, length))
    return kPVSOlderLayout;
  if (length < kHeaderSize)
    return kPVSBadMagicOrSize;
  // Only the declared size is swapped, in the caller's own memory. When that size does not fit the
  // buffer, the bytes stay as they came.
  if (GetPVSDataStatus(blob) == kPVSByteSwapped && Swapped(ReadWord(blob + 4)) <= length)
    SwapPVSDataEndian(blob, Swapped(ReadWord(blob + 4)));
  if (length < ReadWord(blob + 4))
    return kPVSBadMagicOrSize;
  return GetPVSDataStatus(blob);
}

bool CheckPVSDataStructure(const uint8_t* blob)
{
  // The status must be settled first, since the StructureCheck constructor already reads through
  // the pointer. The real buffer length is unknown here, so the caller must make sure that the
  // declared size is present.
  return GetPVSDataStatus(blob) == kPVSOk && StructureCheck(blob).Run();
}

uint8_t* LoadPVSData(const uint8_t* bytes, size_t length, const PVSAllocator* allocator)
{
  if (bytes == nullptr || length == 0 || length > 0x7FFFFFFFu)
    return nullptr;
  // A copy provides the alignment that the status test demands and leaves the caller's bytes
  // unswapped.
  uint8_t* block = AllocateAligned(length, allocator);
  if (block == nullptr)
    return nullptr;
  std::memcpy(block, bytes, length);
  const int status = ValidatePVSData(block, length);
  if (status == kPVSOk && StructureCheck(block).Run())
    return block;
  FreePVSData(block, allocator);
  // The older bit stream: measured, then converted into a block of its own. A
  // new-layout blob of a revision below 3 is no valid stream and measures 0.
  if (status != kPVSOlderLayout || !IsOlderPVSStream(bytes, length))
    return nullptr;
  // With a null destination the converter only measures. The second call below must report the
  // same size, or the block is given up.
  const size_t converted = ConvertOlderPVSStream(bytes, length, nullptr);
  if (converted < kHeaderSize)
    return nullptr;
  block = AllocateAligned(converted, allocator);
  if (block == nullptr)
    return nullptr;
  if (ConvertOlderPVSStream(bytes, length, block) != converted || GetPVSDataStatus(block) != kPVSOk || !StructureCheck(block).Run())
  {
    FreePVSData(block, allocator);
    return nullptr;
  }
  return block;
}

void FreePVSData(uint8_t* blob, const PVSAllocator* allocator)
{
  if (blob == nullptr)
    return;
  // Reads the distance that AllocateAligned left in front of the block, so the pointer must be one
  // that LoadPVSData returned.
  uint32_t distance;
  std::memcpy(&distance, blob - 4, 4);
  uint8_t* memory = blob - distance;
  if (allocator != nullptr)
    allocator->release(memory, allocator->user);
  else
    std::free(memory);
}

int PVSDataView::GetStaticObjectSourceIndex(int i) const
{
  if (i < 0 || i >= GetStaticObjectCount())
    return -1;
  // The table must exist whenever there are static objects, which the structure check has made
  // sure of.
  return int(ReadWord(m_Blob + ReadWord(m_Blob + 16) + size_t(i) * 4));
}

int PVSDataView::GetPortalSourceIndex(int j) const
{
  if (j < 0 || j >= GetPortalCount())
    return -1;
  return int(ReadWord(m_Blob + ReadWord(m_Blob + 20) + size_t(j) * 4));
}

void PVSDataView::GetObjectBounds(int i, float out[8]) const
{
  // Neither i nor the table's presence is tested. Without bounds the offset is 0 and the scene
  // record itself would be read, so HasObjectBounds must be asked first.
  const uint8_t* p = Scene() + SceneWord(kSceneObjectBounds) + size_t(i) * kObjectBoundsSize;
  for (int k = 0; k < 8; ++k)
    out[k] = ReadFloat(p + k * 4);
}

const uint8_t* PVSDataView::FindTile(uint32_t leaf) const
{
  const uint32_t tiles = SceneWord(kSceneTileCount), leaves = SceneWord(kSceneLeafCount);
  const uint32_t leafToTile = SceneWord(kSceneLeafToTile);
  uint32_t i = leaf;
  // With as many tiles as leaves, or without a table, the number is taken as the tile's own.
  // Otherwise it is mapped: with 8 leaves and 3 tiles, leaf 6 with the entry 2 gives tile 2.
  if (tiles != leaves && leafToTile != 0)
  {
    if (i >= leaves)
      return nullptr;
    i = ReadWord(Scene() + leafToTile + size_t(i) * 4);
  }
  const uint32_t table = ReadWord(m_Blob + 12);
  if (i >= tiles || table == 0)
    return nullptr;
  const uint32_t offset = ReadWord(m_Blob + table + size_t(i) * 4);
  return offset != 0 ? m_Blob + offset : nullptr;
}
}

/*
 * Checks what the loader accepts and what it hands back: a writer turns a small scene into bytes,
 * the bytes are damaged or byte-swapped, and LoadPVSData returns an owned blob or null. Accepted
 * blobs are then read through PVSDataView or queried. The k-d tree tests work below that level, on
 * packed codes with a rank directory behind them.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <random>
#include "OcclusionTestScenes.h"
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSKdTree.h"
#include "Runtime/Occlusion/PVSQuery.h"

using namespace Occlusion;
using OcclusionTestScenes::PutWord;

namespace
{
struct BlobDeleter
{
  void operator()(uint8_t* blob) const { FreePVSData(blob); }
};
using Blob = std::unique_ptr<uint8_t, BlobDeleter>;

// The length is passed apart from the vector, so a case can claim fewer bytes than the buffer
// holds. A refused load becomes an empty Blob, for which no deleter runs.
Blob Load(const std::vector<uint8_t>& bytes, size_t length)
{
  return Blob(LoadPVSData(bytes.data(), length));
}

TEST(PVSDataTest, StatusCodesDecideWhatLoads)
{
  const std::vector<uint8_t> good = WritePVSData(OcclusionTestScenes::TwoRooms());
  struct Case
  {
    const char* name;
    uint32_t word0;
    size_t shorten;
    bool loads;
  };
  const Case cases[] = {
    {"revision 5", 0xD6000005u, 0, true},
    {"revision 4", 0xD6000004u, 0, true},
    {"revision 3", 0xD6000003u, 0, true},
    {"revision 2 is refused", 0xD6000002u, 0, false},
    {"revision 6 is refused", 0xD6000006u, 0, false},
    {"another magic", 0xD7000005u, 0, false},
    {"one byte short of the declared size", 0xD6000005u, 1, false},
    {"the older stream's marker is not converted", 0xBAADC0DEu, 0, false},
  };
  for (const Case& k : cases)
  {
    std::vector<uint8_t> bytes = good;
    PutWord(bytes, 0, k.word0);
    if (k.word0 == 0xBAADC0DEu)
      PutWord(bytes, 4, 5);
    EXPECT_EQ(Load(bytes, bytes.size() - k.shorten) != nullptr, k.loads) << k.name;
  }
  EXPECT_EQ(GetPVSDataStatus(nullptr), kPVSNull);
  Blob loaded = Load(good, good.size());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(loaded.get()) % 16, 0u);
  std::vector<uint8_t> shifted(good.size() + 16);
  // Skips to the next 16-byte boundary, then 4 further. An address of 8 modulo 16 needs 8 bytes of
  // padding, so the step is 12 and the result 4 modulo 16; the outer modulo keeps the padding at 0
  // for an address already aligned.
  uint8_t* odd = shifted.data() + (16 - reinterpret_cast<uintptr_t>(shifted.data()) % 16) % 16 + 4;
  std::memcpy(odd, good.data(), good.size());
  EXPECT_EQ(GetPVSDataStatus(odd), kPVSMisaligned);
  EXPECT_EQ(GetPVSDataStatus(loaded.get()), kPVSOk);
  std::vector<uint8_t> swappedMagic = good;
  SwapPVSDataEndian(swappedMagic.data(), 4);
  // The swapped word goes to odd - 4, the 16-byte boundary itself, so alignment passes and the
  // byte order decides the status.
  std::memcpy(odd - 4, swappedMagic.data(), 4);
  EXPECT_EQ(GetPVSDataStatus(odd - 4), kPVSByteSwapped);
}

TEST(PVSDataTest, ABigEndianBlobLoadsAsItsLittleEndianForm)
{
  const std::vector<uint8_t> little = WritePVSData(OcclusionTestScenes::TwoRooms());
  std::vector<uint8_t> big = little;
  SwapPVSDataEndian(big.data(), big.size());
  EXPECT_EQ(big[0], 0xD6);
  EXPECT_EQ(big[1], 0x00);
  Blob a = Load(little, little.size()), b = Load(big, big.size());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::memcmp(a.get(), b.get(), little.size()), 0);
  PVSDataView view(b.get());
  EXPECT_EQ(view.GetStaticObjectCount(), 4);
  EXPECT_EQ(view.GetPortalCount(), 2);
  EXPECT_EQ(view.GetPortalStateBytes(), 4u);
  EXPECT_EQ(view.GetStaticObjectSourceIndex(3), 13);
  EXPECT_EQ(view.GetPortalSourceIndex(1), 5);
  EXPECT_EQ(view.GetStaticObjectSourceIndex(4), -1);
}

// Offsets and counts are untrusted: each broken field makes the load fail.
TEST(PVSDataTest, BrokenStructureIsRefused)
{
  const std::vector<uint8_t> good = WritePVSData(OcclusionTestScenes::TwoRooms());
  Blob loaded = Load(good, good.size());
  ASSERT_NE(loaded, nullptr);
  // Byte 8 holds the offset of the scene and byte 12 that of the tile table, whose first entry is
  // the offset of tile 0. The field constants are added to these, so the cases hold wherever the
  // writer places things.
  const uint32_t scene = ReadWord(good.data() + 8);
  const uint32_t tile0 = ReadWord(good.data() + ReadWord(good.data() + 12));
  struct Case
  {
    const char* name;
    size_t at;
    uint32_t value;
  };
  // The last two cases write floats into the first bound, a NaN and 20.0. An always-tested count
  // of 5 is one more than the scene's four objects.
  const Case cases[] = {
    {"scene past the end", 8, uint32_t(good.size())},
    {"no scene", 8, 0},
    {"huge static count", scene + kSceneStaticCount, 0x10000000u},
    {"static count past the source table", scene + kSceneStaticCount, 40},
    {"leaf count not the tree's", scene + kSceneLeafCount, 3},
    {"tree codes past the end", scene + kSceneCodes, uint32_t(good.size())},
    {"more nodes than the codes hold", scene + kSceneNodeCount, 200000},
    {"a child outside the tree", scene + kSceneNodeCount, 2},
    {"tile table past the end", 12, uint32_t(good.size() - 4)},
    {"tile outside the blob", ReadWord(good.data() + 12), uint32_t(good.size() - 8)},
    {"tile tree broken", tile0 + kTileNodeCount, 3},
    {"rows past the end", tile0 + kTileRows, uint32_t(good.size())},
    {"row narrower than its object part", tile0 + kTileViewCells, 1},
    {"more rows than stored", tile0 + kTileViewCells, 400 | (32u << 16)},
    {"view-cell map past the end", tile0 + kTileViewCellMap, uint32_t(good.size())},
    {"always-tested list longer than the objects", scene + kSceneAlwaysTestedCount, 5},
    {"object bounds past the end", scene + kSceneObjectBounds, uint32_t(good.size() - scene - 40)},
    {"unaligned offset", scene + kSceneObjectBounds, 2},
    {"non-finite bounds", scene + 0, 0x7FC00000u},
    {"minimum above maximum", scene + 0, 0x41A00000u},
  };
  for (const Case& k : cases)
  {
    std::vector<uint8_t> bytes = good;
    PutWord(bytes, k.at, k.value);
    EXPECT_EQ(Load(bytes, bytes.size()), nullptr) << k.name;
  }
}

// Packs one code per input byte into two bits each, sixteen to a word, lowest bits first: {0, 3,
// 3} becomes 0x3C. Codes 0 to 2 are inner nodes with that split axis, 3 is a leaf. The tree points
// into this object's own arrays, so a copied fixture would still refer to the original.
struct TreeFixture
{
  explicit TreeFixture(const std::vector<uint8_t>& codes)
  {
    const uint32_t n = uint32_t(codes.size());
    words.assign(PVSKdTree::CodeWords(n), 0u);
    for (uint32_t i = 0; i < n; ++i)
      words[i / 16] |= uint32_t(codes[i]) << ((i % 16) * 2);
    const std::vector<uint32_t> directory = PVSKdTree::BuildRankDirectory(words.data(), n);
    words.insert(words.end(), directory.begin(), directory.end());
    // Taken only after the insert, which may reallocate the vector and leave an earlier pointer
    // dangling.
    tree.codes = reinterpret_cast<const uint8_t*>(words.data());
    tree.nodeCount = n;
    tree.minimum = minimum;
    tree.maximum = maximum;
  }
  std::vector<uint32_t> words;
  float minimum[3] = {0, 0, 0};
  float maximum[3] = {2, 2, 2};
  PVSKdTree tree;
};

TEST(PVSKdTreeTest, DescentFollowsMidpointsAndStoredSplits)
{
  TreeFixture single({3});
  const float centre[3] = {1, 1, 1};
  EXPECT_EQ(single.tree.Locate(centre), 0);
  uint32_t leaves = 0;
  EXPECT_TRUE(single.tree.Check(&leaves));
  EXPECT_EQ(leaves, 1u);

  TreeFixture halves({0, 3, 3});
  struct Case
  {
    float x;
    const float* splits;
    int leaf;
  };
  const float split[3] = {-0.5f, 0, 0};  // stored negated: position 0.5
  // A point exactly on a split goes to the upper leaf at a midpoint (1.0 gives leaf 1) but to the
  // lower leaf at a stored split (0.5 gives leaf 0). The box is closed: 2.0 is inside, 2.01 gives
  // -1.
  const Case cases[] = {
    {0.9f, nullptr, 0}, {1.0f, nullptr, 1}, {1.1f, nullptr, 1}, {2.0f, nullptr, 1}, {2.01f, nullptr, -1}, {-0.01f, nullptr, -1},
    {0.5f, split, 0}, {0.51f, split, 1}, {0.0f, split, 0},
  };
  for (const Case& k : cases)
  {
    halves.tree.splits = reinterpret_cast<const uint8_t*>(k.splits);
    const float p[3] = {k.x, 1, 1};
    EXPECT_EQ(halves.tree.Locate(p), k.leaf) << k.x << (k.splits ? " stored split" : " midpoint");
  }
  // Ordered comparisons with a NaN are false, so a check that only looks for coordinates outside
  // the box would let it through.
  const float nan[3] = {std::nanf(""), 1, 1};
  EXPECT_EQ(halves.tree.Locate(nan), -1);
}

TEST(PVSKdTreeTest, RankDirectoryCountsAcrossEveryBoundary)
{
  // A complete tree of 65537 nodes: inner nodes first, then leaves.
  const uint32_t n = 65537;
  std::vector<uint8_t> codes(n, 3);
  // The first 32768 nodes are inner and cycle through the three axes; the other 32769 stay leaves.
  // Node 32767 has nodes 65535 and 65536 as its children, which completes the tree.
  for (uint32_t i = 0; i < n / 2; ++i)
    codes[i] = uint8_t(i % 3);
  TreeFixture big(codes);
  // One 32-bit entry, 255 16-bit entries in 128 words and 3840 8-bit entries in 960 words: 1089 in
  // all.
  EXPECT_EQ(PVSKdTree::DirectoryWords(n), 1u + (256 - 1 + 1) / 2 + (4096 - 256 + 3) / 4);
  EXPECT_EQ(big.words[PVSKdTree::CodeWords(n)], n / 2) << "the 32-bit entry counts nodes 0..65535";
  uint32_t expected = 0;
  for (uint32_t i = 0; i < n; ++i)
  {
    expected += codes[i] != 3;
    // 997 is odd, so its multiples fall at varying places within the blocks; the other terms pick
    // block ends and the last node. The count includes node i itself.
    if (i % 997 == 0 || i % 256 == 255 || i + 1 == n || i == 65535)
    {
      ASSERT_EQ(big.tree.CountInnerNodes(i), expected) << i;
    }
  }
  uint32_t leaves = 0;
  EXPECT_TRUE(big.tree.Check(&leaves));
  EXPECT_EQ(leaves, n - n / 2);
  // The tree reads this same vector, so a bit flipped in place reaches it without a rebuild.
  big.words[PVSKdTree::CodeWords(n) + 3] ^= 1;
  EXPECT_FALSE(big.tree.Check(&leaves)) << "a directory that disagrees with the codes";
}

// Any blob the loader accepts answers every mode of query without reading outside it.
TEST(PVSDataTest, MutatedBlobsLoadAsNullOrAnswerEveryQuery)
{
  PVSWriterScene compressed = OcclusionTestScenes::TwoRooms();
  for (PVSWriterTile& tile : compressed.tiles)
    tile.compressed = true;
  const std::vector<uint8_t> bases[2] = {WritePVSData(OcclusionTestScenes::TwoRooms()), WritePVSData(compressed)};
  std::mt19937 random(1);
  int loaded = 0;
  for (int round = 0; round < 500; ++round)
  {
    std::vector<uint8_t> bytes = bases[round % 2];
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e)
    {
      const size_t at = random() % bytes.size();
      // Half the edits scramble one byte; the others put 0 to 511 on a word boundary, small enough
      // to pass for a count or an offset.
      if (random() % 2)
        bytes[at] = uint8_t(random());
      else
        PutWord(bytes, at & ~size_t(3), uint32_t(random() % 512));
    }
    Blob blob(LoadPVSData(bytes.data(), bytes.size() - (random() % 8 == 0 ? random() % 64 : 0)));
    if (blob == nullptr)
      continue;
    ++loaded;
    PVSQuery query(blob.get());
    const int count = PVSDataView(blob.get()).GetStaticObjectCount();
    // The spare element keeps data() usable when a damaged blob holds zero objects.
    std::vector<int> items(size_t(count) + 1);
    alignas(16) static uint8_t scratch[kQueryScratchSize];
    PVSQueryScratch::Init(scratch);
    query.SetScratch(scratch);
    for (uint32_t mode : {0u, 1u, 2u, 3u, 4u, 5u})
    {
      PVSCameraSetup setup;
      const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      const float position[3] = {float(int(random() % 25) - 12), 0.5f, 0.0f};
      setup.SetMatrix(identity, position);
      PVSVisibleList list(items.data(), count);
      query.Run(setup, mode, &list);
      ASSERT_LE(list.count, count);
      for (int i = 0; i < list.count; ++i)
        ASSERT_TRUE(items[size_t(i)] >= 0 && items[size_t(i)] < count);
    }
  }
  // Without this the test would pass even if the loader refused all 500 blobs.
  EXPECT_GT(loaded, 0);
}
}

/*
 * Checks the row codec from three sides: encoded rows must decode to the same words, single code
 * bytes must give known bits or a failure, and a compressed scene must answer queries as the plain
 * one does. A stream comes from EncodeRowStream, is parsed with its row count and is then decoded
 * row by row into the caller's buffer.
 */
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include "OcclusionTestScenes.h"
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSQuery.h"
#include "Runtime/Occlusion/PVSRowCodec.h"

using namespace Occlusion;

namespace
{
std::vector<uint8_t> AsBytes(const std::vector<uint32_t>& words)
{
  std::vector<uint8_t> bytes(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i)
    OcclusionTestScenes::PutWord(bytes, i * 4, words[i]);
  return bytes;
}

TEST(PVSRowCodecTest, RowsRoundTripThroughTheStreamForEveryBlockSize)
{
  std::mt19937 random(3);
  const uint32_t grid[7] = {1, 2, 3, 4, 5, 6, 0x030201};
  for (uint32_t rowWords : {1u, 3u, 9u})
    for (uint32_t shift : {0u, 2u, 4u})
    {
      std::vector<std::vector<uint32_t>> rows(21, std::vector<uint32_t>(rowWords));
      // Rows cycle through all zeros, all ones and two of random words, so long runs and literal
      // bits both occur.
      for (size_t r = 0; r < rows.size(); ++r)
        for (uint32_t& w : rows[r])
          w = r % 4 == 0 ? 0u : r % 4 == 1 ? 0xFFFFFFFFu : uint32_t(random());
      const std::vector<uint8_t> stream = AsBytes(EncodeRowStream(rows, rowWords, shift, grid));
      RowStream parsed;
      ASSERT_TRUE(parsed.Parse(stream.data(), stream.size(), uint32_t(rows.size())));
      for (uint32_t r = 0; r < rows.size(); ++r)
      {
        // The filler makes a word that the decoder left unwritten show up, even in a row of zeros.
        std::vector<uint32_t> out(rowWords, 0xDEADu);
        uint32_t header[7] = {};
        ASSERT_TRUE(parsed.DecodeRow(r, rowWords, out.data(), header)) << r;
        EXPECT_EQ(out, rows[r]) << "row " << r << " words " << rowWords << " shift " << shift;
        EXPECT_EQ(header[6], grid[6]);
      }
      EXPECT_FALSE(parsed.Parse(stream.data(), stream.size() - 4, uint32_t(rows.size()))) << "the grid header cut off";
    }
}

TEST(PVSRowCodecTest, AMaskSectionCodesOnlyThePositionsItSets)
{
  std::mt19937 random(8);
  const uint32_t grid[7] = {};
  for (uint32_t rowWords : {1u, 4u})
    for (uint32_t shift : {0u, 3u})
    {
      // Rows that set only some positions: bit 5, and in wider rows a few random ones.
      std::vector<std::vector<uint32_t>> rows(13, std::vector<uint32_t>(rowWords, 0u));
      for (size_t r = 0; r < rows.size(); ++r)
      {
        rows[r][0] = (r % 2) ? 1u << 5 : 0u;
        if (rowWords > 1)
          rows[r][2] = uint32_t(random()) & 0x00F0F00Fu;
      }
      const std::vector<uint8_t> stream = AsBytes(EncodeRowStream(rows, rowWords, shift, grid, true));
      RowStream parsed;
      ASSERT_TRUE(parsed.Parse(stream.data(), stream.size(), uint32_t(rows.size())));
      ASSERT_TRUE(parsed.HasMask());
      std::vector<uint32_t> mask(rowWords);
      for (uint32_t r = 0; r < rows.size(); ++r)
      {
        std::vector<uint32_t> out(rowWords, 0xDEADu);
        ASSERT_TRUE(parsed.DecodeRow(r, rowWords, out.data(), nullptr, mask.data())) << r;
        EXPECT_EQ(out, rows[r]) << "row " << r << " words " << rowWords << " shift " << shift;
      }
      // The mask is the union over all rows: in word 0 the odd rows set bit 5 and nothing else is
      // set.
      EXPECT_EQ(mask[0], 1u << 5);
      std::vector<uint32_t> out(rowWords);
      EXPECT_FALSE(parsed.DecodeRow(0, rowWords, out.data(), nullptr, nullptr)) << "a mask needs its buffer";
    }
}

TEST(PVSRowCodecTest, CodeBytesAndTheirFaults)
{
  struct Case
  {
    const char* name;
    std::vector<uint8_t> codes;
    bool ok;
    uint32_t first;
  };
  // A byte below 0x80 carries seven literal bits; 0x80 | n is a run of n zeros and 0xC0 | n a run
  // of n ones. In the first case the fifth byte starts at bit 28, so four of its seven ones fit
  // and the value is 0xF0000001. In the third, 4 zeros and 28 ones make 0xFFFFFFF0.
  const Case cases[] = {
    {"literals, bit 0 first", {0x01, 0x00, 0x00, 0x00, 0x7F}, true, 0x1u | (0x7Fu << 28)},
    {"a zero-length run adds no bits", {0x80, 0x80, 0xC0 | 32}, true, 0xFFFFFFFFu},
    {"a run of zeros then ones", {0x80 | 4, 0xC0 | 28}, true, 0xFFFFFFF0u},
    {"the stream ends before 32 bits", {0xC0 | 31}, false, 0},
  };
  for (const Case& k : cases)
  {
    std::vector<uint8_t> data = k.codes;
    // The reader takes its length in words, so the bytes are padded with 0x80, a zero-length run,
    // which cannot supply the bit missing from the last case.
    while (data.size() % 4 != 0)
      data.push_back(0x80);
    RowCodeReader reader(data.data(), uint32_t(data.size() / 4), 1);
    const uint32_t value = reader.Read32();
    EXPECT_EQ(!reader.Failed(), k.ok) << k.name;
    if (k.ok)
    {
      EXPECT_EQ(value, k.first) << k.name;
    }
  }
  // A run of ones longer than the window's free part fails instead of overwriting.
  std::vector<uint8_t> longRun = {0xC0 | 63, 0xC0 | 63, 0xC0 | 63, 0xC0 | 63};
  // The last argument multiplies run lengths: at 255 a single byte stands for 63 * 255 = 16065
  // ones.
  RowCodeReader flood(longRun.data(), 1, 255);
  flood.Read32();
  EXPECT_TRUE(flood.Failed());
}

TEST(PVSRowCodecTest, StreamFieldsOutOfRangeAreRefusedAtLoad)
{
  PVSWriterScene scene = OcclusionTestScenes::TwoRooms();
  for (PVSWriterTile& tile : scene.tiles)
    tile.compressed = true;
  const std::vector<uint8_t> good = WritePVSData(scene);
  std::unique_ptr<uint8_t, void (*)(uint8_t*)> loaded(LoadPVSData(good.data(), good.size()), [](uint8_t* b) { FreePVSData(b); });
  ASSERT_NE(loaded, nullptr);
  const uint32_t tile = ReadWord(good.data() + ReadWord(good.data() + 12));
  const uint32_t stream = tile + ReadWord(good.data() + tile + kTileRows);
  const uint32_t header = ReadWord(good.data() + stream);
  struct Case
  {
    const char* name;
    size_t at;
    uint32_t value;
  };
  // The header's top byte is k and the byte below it the run unit; the first two cases change one
  // of these and keep the other bits.
  const Case cases[] = {
    {"k above 16", stream, (header & 0x00FFFFFFu) | (17u << 24)},
    {"run unit 0", stream, header & ~0x00FF0000u},
    {"more data words than the blob", stream + 4, 0x10000},
  };
  for (const Case& k : cases)
  {
    std::vector<uint8_t> bytes = good;
    OcclusionTestScenes::PutWord(bytes, k.at, k.value);
    EXPECT_EQ(LoadPVSData(bytes.data(), bytes.size()), nullptr) << k.name;
  }
}

TEST(PVSRowCodecTest, CompressedTilesAnswerAsPlainOnes)
{
  for (bool compressed : {false, true})
  {
    PVSWriterScene scene = OcclusionTestScenes::TwoRooms();
    // Four view cells in the east tile, one per leaf of a tree split on x then y.
    PVSWriterTile& east = scene.tiles[1];
    // Nodes are stored level by level: x is split first, then y in each half. The leaves come out
    // as low x with low y, low x with high y, high x with low y and high x with high y, and
    // viewCellOfLeaf follows that order.
    east.codes = {0, 1, 1, 3, 3, 3, 3};
    east.viewCellOfLeaf = {0, 1, 2, 0xFFFFFFFFu};
    // View cell 2 has an empty row, which is a valid answer with no objects; the leaf without a
    // view cell gives its own status and the fallback instead.
    east.rows = {{0}, {1, 2}, {}};
    for (PVSWriterTile& tile : scene.tiles)
      tile.compressed = compressed;
    const std::vector<uint8_t> bytes = WritePVSData(scene);
    std::unique_ptr<uint8_t, void (*)(uint8_t*)> blob(LoadPVSData(bytes.data(), bytes.size()), [](uint8_t* b) { FreePVSData(b); });
    ASSERT_NE(blob, nullptr);
    PVSQuery query(blob.get());
    struct Case
    {
      float x, y;
      int status;
      std::vector<int> listed;
    };
    const Case cases[] = {
      {2, -5, kQueryOk, {0}}, {2, 5, kQueryOk, {1, 2}}, {7, -5, kQueryOk, {}}, {7, 5, kQueryNoViewCell, {0, 1, 2}}, {-2, 0, kQueryOk, {0}},
    };
    for (const Case& k : cases)
    {
      PVSCameraSetup setup;
      const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      const float position[3] = {k.x, k.y, 0};
      setup.SetMatrix(identity, position);
      int items[8];
      PVSVisibleList list(items, 4);
      EXPECT_EQ(query.Run(setup, kQueryRows, &list), k.status) << k.x << "," << k.y << (compressed ? " compressed" : " plain");
      // Nothing is sorted here, so both forms must also list the objects in ascending order.
      EXPECT_EQ(std::vector<int>(items, items + list.count), k.listed) << k.x << "," << k.y << (compressed ? " compressed" : " plain");
    }
  }
}
}

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <thread>
#include "Runtime/Geometry/RadixSorter.h"
#include "Runtime/Geometry/ScratchBlocks.h"
#include "Runtime/Geometry/StripBuilder.h"
#include "Runtime/Geometry/TriangleStrips.h"

typedef std::array<uint32_t, 3> Tri;

// Rotated so the smallest index leads: the same triangle with the same winding compares equal.
static Tri Canonical(uint32_t a, uint32_t b, uint32_t c)
{
  if (b < a && b < c)
    return {b, c, a};
  if (c < a && c < b)
    return {c, a, b};
  return {a, b, c};
}

static std::vector<Tri> SortedTriangles(const std::vector<uint32_t>& list)
{
  std::vector<Tri> tris;
  for (size_t i = 0; i + 2 < list.size(); i += 3)
    tris.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
  std::sort(tris.begin(), tris.end());
  return tris;
}

static std::vector<uint32_t> Expand(const UInt32Array& strip)
{
  std::vector<uint16_t> s16(strip.begin(), strip.end());
  UInt32Array out;
  AppendStripAsTriangles(s16.data(), static_cast<int>(s16.size()), out);
  return std::vector<uint32_t>(out.begin(), out.end());
}

TEST(TriangleStrips, CountAndExpandFollowTheParityRule)
{
  const uint16_t strip[] = {0, 1, 2, 2, 3, 4};
  EXPECT_EQ(CountStripTriangles16(strip, 6), 2);
  EXPECT_EQ(CountStripTriangles16(strip, 2), 0);
  EXPECT_EQ(CountStripTriangles16(strip, 0), 0);

  const uint16_t quad[] = {0, 1, 2, 3};
  uint16_t out16[6];
  StripToTriangles16(quad, 4, out16);
  const uint16_t expected[] = {0, 1, 2, 2, 1, 3};
  EXPECT_TRUE(std::equal(out16, out16 + 6, expected));

  uint32_t out32[6];
  StripToTriangles16To32(strip, 6, out32);
  // Triangle 3 is odd: read as (3, 2, 4).
  const uint32_t expected32[] = {0, 1, 2, 3, 2, 4};
  EXPECT_TRUE(std::equal(out32, out32 + 6, expected32));

  UInt32Array list{7, 8, 9};
  AppendStripAsTriangles(quad, 4, list);
  EXPECT_EQ(std::vector<uint32_t>(list.begin(), list.end()), (std::vector<uint32_t>{7, 8, 9, 0, 1, 2, 2, 1, 3}));
}

TEST(TriangleStrips, TwoTrianglesSharingAnEdgeMakeOneStripOfFour)
{
  const uint32_t tris[] = {0, 1, 2, 2, 1, 3};
  UInt32Array strip;
  ASSERT_TRUE(GenerateSingleStrip(tris, 6, strip));
  EXPECT_EQ(strip.size(), 4u);
  EXPECT_EQ(strip.capacity(), strip.size());
  EXPECT_EQ(SortedTriangles(Expand(strip)), SortedTriangles({0, 1, 2, 2, 1, 3}));
}

TEST(TriangleStrips, SeparateTrianglesAreJoinedKeepingTheirWinding)
{
  const std::vector<uint32_t> cases[] = {
    {0, 1, 2, 3, 4, 5},
    {0, 1, 2, 3, 4, 5, 6, 7, 8},
    {0, 1, 2, 2, 1, 3, 10, 11, 12},          // a strip of 4 and one of 3
    {0, 1, 2, 2, 1, 3, 2, 3, 4, 20, 21, 22},  // odd first strip
  };
  for (const auto& tris : cases)
  {
    UInt32Array strip;
    ASSERT_TRUE(GenerateSingleStrip(tris.data(), static_cast<uint32_t>(tris.size()), strip));
    EXPECT_EQ(SortedTriangles(Expand(strip)), SortedTriangles(tris)) << tris.size();
  }
}

TEST(TriangleStrips, OppositeWindingNeighboursGoToDifferentStrips)
{
  // (0, 1, 2) and (1, 2, 3) share the edge 1-2 in the same direction: opposite windings.
  const uint32_t tris[] = {0, 1, 2, 1, 2, 3};
  UInt32Array strip;
  ASSERT_TRUE(GenerateSingleStrip(tris, 6, strip));
  EXPECT_GT(strip.size(), 4u);  // not one strip of four: joined with degenerates
  EXPECT_EQ(SortedTriangles(Expand(strip)), SortedTriangles({0, 1, 2, 1, 2, 3}));
}

TEST(TriangleStrips, FailuresLeaveTheOutputAlone)
{
  UInt32Array strip{42};
  const uint32_t fan[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};  // edge 0-1 in three triangles
  EXPECT_FALSE(GenerateSingleStrip(fan, 9, strip));
  EXPECT_FALSE(GenerateSingleStrip(fan, 2, strip));  // no whole triangle
  EXPECT_FALSE(GenerateSingleStrip(nullptr, 0, strip));
  EXPECT_EQ(strip.size(), 1u);
  EXPECT_EQ(strip[0], 42u);
  // A remainder after the last whole triangle is ignored.
  EXPECT_TRUE(GenerateSingleStrip(fan, 4, strip));
  EXPECT_EQ(SortedTriangles(Expand(strip)), SortedTriangles({0, 1, 2}));
}

// A grid with holes, flipped triangles, shuffled order and rotated vertex order.
static std::vector<uint32_t> RandomGridMesh(std::mt19937& rng, int w, int h, float holes = 0.05f, float flips = 0.1f)
{
  std::vector<uint32_t> tris;
  std::uniform_real_distribution<float> u(0, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
      const uint32_t quad[2][3] = {{a, b, c}, {c, b, d}};
      for (const auto& t : quad)
      {
        if (u(rng) < holes)
          continue;
        Tri tri = {t[0], t[1], t[2]};
        if (u(rng) < flips)
          std::swap(tri[1], tri[2]);
        std::rotate(tri.begin(), tri.begin() + (rng() % 3), tri.end());
        tris.insert(tris.end(), tri.begin(), tri.end());
      }
    }
  // Shuffle whole triangles.
  std::vector<Tri> grouped;
  for (size_t i = 0; i < tris.size(); i += 3)
    grouped.push_back({tris[i], tris[i + 1], tris[i + 2]});
  std::shuffle(grouped.begin(), grouped.end(), rng);
  tris.clear();
  for (const Tri& t : grouped)
    tris.insert(tris.end(), t.begin(), t.end());
  return tris;
}

TEST(TriangleStrips, ExpansionEqualsTheInputTriangles)
{
  std::mt19937 rng(1234);
  for (int i = 0; i < 40; ++i)
  {
    int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 40);
    std::vector<uint32_t> tris = RandomGridMesh(rng, w, h);
    if (tris.empty())
      continue;
    UInt32Array strip;
    ASSERT_TRUE(GenerateSingleStrip(tris.data(), static_cast<uint32_t>(tris.size()), strip));
    EXPECT_EQ(SortedTriangles(Expand(strip)), SortedTriangles(tris)) << w << "x" << h;
  }
}

TEST(TriangleStrips, AnIntactGridNeedsFewIndicesPerTriangle)
{
  std::mt19937 rng(99);
  std::vector<uint32_t> tris = RandomGridMesh(rng, 30, 30, 0.0f, 0.0f);
  UInt32Array strip;
  ASSERT_TRUE(GenerateSingleStrip(tris.data(), static_cast<uint32_t>(tris.size()), strip));
  EXPECT_EQ(SortedTriangles(Expand(strip)), SortedTriangles(tris));
  // A list takes three per triangle; strips along the rows take little more than one.
  EXPECT_LT(strip.size(), tris.size() / 2);
}

TEST(TriangleStrips, SparseVertexRefsTakeTheSameRoad)
{
  // Refs far beyond the triangle count: adjacency by the byte-wise sort, same result.
  std::mt19937 rng(77);
  std::vector<uint32_t> tris = RandomGridMesh(rng, 12, 9);
  std::vector<uint32_t> sparse(tris);
  for (uint32_t& i : sparse)
    i = i * 40503u + 3000000000u;
  UInt32Array dense, wide;
  ASSERT_TRUE(GenerateSingleStrip(tris.data(), static_cast<uint32_t>(tris.size()), dense));
  ASSERT_TRUE(GenerateSingleStrip(sparse.data(), static_cast<uint32_t>(sparse.size()), wide));
  ASSERT_EQ(dense.size(), wide.size());
  for (size_t i = 0; i < dense.size(); ++i)
    EXPECT_EQ(wide[i], dense[i] * 40503u + 3000000000u) << i;

  const uint32_t fan[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
  std::vector<uint32_t> sparseFan(fan, fan + 9);
  for (uint32_t& i : sparseFan)
    i = i * 1000000u + 7u;
  EXPECT_FALSE(GenerateSingleStrip(sparseFan.data(), 9, wide));
}

TEST(StripBuilder, SixteenAndThirtyTwoBitListsGiveTheSameStrip)
{
  std::mt19937 rng(5);
  std::vector<uint32_t> tris = RandomGridMesh(rng, 20, 20);
  std::vector<uint16_t> tris16(tris.begin(), tris.end());
  const uint32_t count = static_cast<uint32_t>(tris.size() / 3);
  StripBuilder a, b;
  StripResult ra, rb;
  ASSERT_TRUE(a.Init(count, nullptr, tris.data()));
  ASSERT_TRUE(b.Init(count, tris16.data(), nullptr));
  ASSERT_TRUE(a.Compute(ra));
  ASSERT_TRUE(b.Compute(rb));
  ASSERT_EQ(ra.stripCount, 1u);
  ASSERT_EQ(ra.lengths[0], rb.lengths[0]);
  EXPECT_TRUE(std::equal(ra.indices, ra.indices + ra.lengths[0], rb.indices));

  // Compute without a successful Init fails; Init again replaces the earlier state.
  StripBuilder empty;
  StripResult none;
  EXPECT_FALSE(empty.Compute(none));
  const uint32_t one[] = {4, 5, 6};
  ASSERT_TRUE(a.Init(1, nullptr, one));
  ASSERT_TRUE(a.Compute(ra));
  EXPECT_EQ(ra.lengths[0], 3u);
}

TEST(RadixSorter, SignedStableAndChained)
{
  const int32_t keys[] = {5, -1, 3, -7, 3, 0, 2147483647, -2147483647 - 1};
  RadixSorter sorter;
  const uint32_t* ranks = sorter.Sort(reinterpret_cast<const uint32_t*>(keys), 8, true).GetRanks();
  ASSERT_NE(ranks, nullptr);
  const uint32_t expected[] = {7, 3, 1, 5, 2, 4, 0, 6};  // the two 3s keep their order
  EXPECT_TRUE(std::equal(ranks, ranks + 8, expected));

  RadixSorter unsignedSorter;
  ranks = unsignedSorter.Sort(reinterpret_cast<const uint32_t*>(keys), 8, false).GetRanks();
  const uint32_t expectedUnsigned[] = {5, 2, 4, 0, 6, 7, 3, 1};
  EXPECT_TRUE(std::equal(ranks, ranks + 8, expectedUnsigned));

  // Chained: by the last key, then by the first.
  const uint32_t first[] = {2, 1, 2, 1, 0};
  const uint32_t second[] = {300, 300, 100, 100, 300};
  RadixSorter chained;
  ranks = chained.Sort(first, 5, true).Sort(second, 5, true).GetRanks();
  const uint32_t expectedChain[] = {3, 2, 4, 1, 0};
  EXPECT_TRUE(std::equal(ranks, ranks + 5, expectedChain));
}

// The strips stored in files and the tests above come from this exact output: a faster
// builder must give the same indices, not only an equivalent strip. A portable generator
// (not the standard distributions) keeps the inputs the same on every library.
static uint64_t StripHash(const UInt32Array& strip)
{
  uint64_t h = 1469598103934665603ull;
  for (uint32_t i : strip)
  {
    h ^= i;
    h *= 1099511628211ull;
  }
  return h;
}

static std::vector<uint32_t> PinnedMesh(uint32_t seed, int w, int h, bool damaged)
{
  uint32_t state = seed;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::vector<Tri> grouped;
  // Degenerate triangles reach a vertex of their own: sharing a real edge would put it
  // in three triangles.
  uint32_t spare = uint32_t((w + 1) * (h + 1));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      const uint32_t a = uint32_t(y * (w + 1) + x), b = a + 1, c = a + uint32_t(w) + 1, d = c + 1;
      const Tri quad[2] = {{a, b, c}, {c, b, d}};
      for (Tri t : quad)
      {
        if (damaged)
        {
          const uint32_t roll = next() % 100;
          if (roll < 5)
            continue;  // a hole
          if (roll < 15)
            std::swap(t[1], t[2]);  // flipped winding
          else if (roll < 17)
            grouped.push_back({t[0], t[0], spare++});
          std::rotate(t.begin(), t.begin() + next() % 3, t.end());
        }
        grouped.push_back(t);
      }
    }
  if (damaged)
    for (size_t i = grouped.size(); i > 1; --i)
      std::swap(grouped[i - 1], grouped[next() % i]);
  std::vector<uint32_t> tris;
  for (const Tri& t : grouped)
    tris.insert(tris.end(), t.begin(), t.end());
  return tris;
}

TEST(TriangleStrips, OutputIsPinned)
{
  // A small grid in full, then hashes of a larger grid and of a damaged, shuffled mesh.
  const std::vector<uint32_t> small = PinnedMesh(0, 3, 2, false);
  UInt32Array strip;
  ASSERT_TRUE(GenerateSingleStrip(small.data(), static_cast<uint32_t>(small.size()), strip));
  EXPECT_EQ(std::vector<uint32_t>(strip.begin(), strip.end()), (std::vector<uint32_t>{7, 7, 3, 6, 2, 5, 1, 4, 0, 0, 4, 4, 8, 5, 9, 6, 10, 7, 11}));

  struct Case
  {
    uint32_t seed;
    int w, h;
    bool damaged, sparse;
    size_t length;
    uint64_t hash;
  };
  const Case cases[] = {
    {0, 60, 45, false, false, 5579, 0x27505b246e46f0d0ull},
    {7, 50, 40, true, false, 8849, 0x6fd15dbf4bd58bb8ull},
    {7, 50, 40, true, true, 8849, 0xfef841ca9b092df2ull},
  };
  for (const Case& c : cases)
  {
    std::vector<uint32_t> tris = PinnedMesh(c.seed, c.w, c.h, c.damaged);
    if (c.sparse)
      for (uint32_t& i : tris)
        i = i * 40503u + 3000000000u;
    ASSERT_TRUE(GenerateSingleStrip(tris.data(), static_cast<uint32_t>(tris.size()), strip));
    EXPECT_EQ(strip.size(), c.length) << c.seed;
    EXPECT_EQ(StripHash(strip), c.hash) << c.seed << (c.sparse ? " sparse" : "");
  }
}

TEST(ScratchBlocks, AReturnedBlockServesTheNextRequestThatFits)
{
  // On a thread of its own: nothing kept from earlier builds.
  std::thread([] {
    void* a = ScratchBlocks::Take(100000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    std::memset(a, 1, 100000);
    ScratchBlocks::Give(a);
    void* b = ScratchBlocks::Take(50000);
    EXPECT_EQ(b, a);
    void* c = ScratchBlocks::Take(50000);  // the kept one is out: a block of its own
    EXPECT_NE(c, a);
    ScratchBlocks::Give(c);
    ScratchBlocks::Give(b);
    // The smallest that fits, not the first kept.
    EXPECT_EQ(ScratchBlocks::Take(50000), c);
    EXPECT_EQ(ScratchBlocks::Take(50000), a);
    ScratchBlocks::Give(a);
    ScratchBlocks::Give(c);
    ScratchBlocks::Give(nullptr);
  }).join();
}

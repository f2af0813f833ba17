// The portal walks over generated rooms: doors and windows decide what a camera
// reaches, the depth buffer hides dynamic boxes behind a closed door, and the two
// kernel sets agree.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <xmmintrin.h>
#include "OcclusionQueryFixture.h"
#include "Support/AllocationCount.h"
#include "OcclusionTestScenes.h"
#include "Runtime/Occlusion/PVSKernelOps.h"
#include "Runtime/Occlusion/PVSKernels.h"
#include "Runtime/Occlusion/PVSQuery.h"

using namespace Occlusion;

namespace
{
// Looking along +x from the position with a 90 degree view, near 0.1, far 200: clip z
// runs from 0 to w.
void LookAlongX(PVSCameraSetup& setup, float px, float py, float pz, float turn = 0.0f, float f = 200.0f)
{
  // At distance n the clip z is a * n - a * n = 0, and at distance f it is a * (f - n) = f, which
  // equals w there. With 0.1 and 200, a is about 1.0005.
  const float n = 0.1f, a = f / (f - n);
  // Rows in view space (forward along x turned by `turn` towards +y).
  const float c = std::cos(turn), s = std::sin(turn);
  const float forward[3] = {c, s, 0}, right[3] = {-s, c, 0};
  // The last element of each row is minus the dot product with the position, so the camera itself
  // maps to the view origin. The w row is the distance along forward, and unscaled x and y rows
  // give the 90 degrees: |x| <= w is 45 to each side.
  const float rows[4][4] = {
    {right[0], right[1], right[2], -(right[0] * px + right[1] * py)},
    {0, 0, 1, -pz},
    {a * forward[0], a * forward[1], a * forward[2], -a * (forward[0] * px + forward[1] * py) - a * n},
    {forward[0], forward[1], forward[2], -(forward[0] * px + forward[1] * py)},
  };
  float m[16];
  // The rows are written out transposed: clip row r, column col lands at col * 4 + r, so the
  // translation ends up in elements 12 to 15.
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col)
      m[col * 4 + r] = rows[r][col];
  const float position[3] = {px, py, pz};
  setup.SetMatrix(m, position);
}

class PVSTraversalTest : public OcclusionQueryFixture
{
protected:
  // Hides the fixture's Use and adds doors and scratch to it. A fatal assertion only leaves the
  // function it stands in, so the failure has to be asked for here before m_Query is touched. All
  // 128 door bits start at 0, which means closed.
  void Use(const PVSWriterScene& scene)
  {
    OcclusionQueryFixture::Use(scene);
    if (HasFatalFailure())
      return;
    m_Doors.assign(4, 0u);
    // The query reads the door words through this pointer, so tests change m_Doors in place
    // between runs. Growing the vector would leave the pointer stale.
    m_Query->SetPortalState(m_Doors.data());
    PVSQueryScratch::Init(m_Scratch);
    m_Query->SetScratch(m_Scratch);
  }
  template<class K>
  std::vector<int> Run(const PVSCameraSetup& setup, uint32_t mode, int* status = nullptr)
  {
    // The list's capacity is the scene's object count, not the buffer's size, so a scene used with
    // Run must not hold more than 256 static objects.
    std::vector<int> items(256);
    PVSVisibleList list(items.data(), PVSDataView(m_Blob.get()).GetStaticObjectCount());
    const int result = m_Query->RunWith<K>(setup, mode, &list);
    if (status != nullptr)
      *status = result;
    items.resize(size_t(list.count));
    // Sorted, so that comparisons depend on which objects were found and not on the order the walk
    // met them.
    std::sort(items.begin(), items.end());
    return items;
  }
  // Tests a cube against what the last query left in m_Scratch, so a Run has to come first, with
  // the camera in question.
  bool Sees(float x, float y, float z, float extent = 0.5f) const
  {
    const float lo[3] = {x - extent, y - extent, z - extent}, hi[3] = {x + extent, y + extent, z + extent};
    return TestBoxWithScratch(m_Scratch, lo, hi);
  }

  std::vector<uint32_t> m_Doors;
  // One buffer serves all tests of the class, and Use initialises it again for each scene. The
  // 16-byte alignment is what aligned SSE loads and stores require.
  alignas(16) static inline uint8_t m_Scratch[kQueryScratchSize];
};

// Runs the same expectations for whichever kernel set the two callbacks wrap. The sees calls read
// the depth written by the run before them, so the door must be changed first, then the camera
// run, then the boxes tested.
void DoorCase(std::vector<uint32_t>& doors, const std::function<std::vector<int>(const PVSCameraSetup&)>& run,
              const std::function<bool(float, float, float)>& sees)
{
  PVSCameraSetup camera;
  LookAlongX(camera, 2, 0, 0);
  doors[0] = 0;
  EXPECT_EQ(run(camera), (std::vector<int>{0})) << "a closed door is never crossed";
  EXPECT_FALSE(sees(15, 0, 0)) << "a box behind the closed door";
  EXPECT_FALSE(sees(25, 0, 0));
  EXPECT_TRUE(sees(6, 1, 0)) << "a box in the camera's room";
  // The box is at most 4.5 ahead of the camera but about 40 below it, far beyond the 45 degrees
  // the view reaches to each side.
  EXPECT_FALSE(sees(6, 1, -40)) << "a box outside the planes";
  // Bit 0 of word 0 is door 0. The window behind it has no bit to set, so opening this one door
  // brings in both further rooms.
  doors[0] = 1;
  EXPECT_EQ(run(camera), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(sees(15, 0, 0));
  EXPECT_TRUE(sees(25, 0, 0)) << "through the open door and the window";
}

TEST_F(PVSTraversalTest, ADoorDecidesWhatTheWalkAndTheDepthTestReach)
{
  // Three rooms: a door between rooms 0 and 1, a window between 1 and 2.
  Use(OcclusionTestScenes::RoomRow(3, {0, 1, 2}, {true, false}, 4.0f));
  for (bool packed : {false, true})
  {
    SCOPED_TRACE(packed ? "packed" : "scalar");
    // The kernel set is a template argument, so the loop's run-time flag has to pick between two
    // instantiations, here for the walk and below for the box test.
    auto run = [&](const PVSCameraSetup& s) { return packed ? Run<PackedKernels>(s, kQueryPortalTraversal) : Run<ScalarKernels>(s, kQueryPortalTraversal); };
    auto sees = [&](float x, float y, float z) {
      const float lo[3] = {x - 0.5f, y - 0.5f, z - 0.5f}, hi[3] = {x + 0.5f, y + 0.5f, z + 0.5f};
      return packed ? TestBoxWithScratchUsing<PackedKernels>(m_Scratch, lo, hi) : TestBoxWithScratchUsing<ScalarKernels>(m_Scratch, lo, hi);
    };
    DoorCase(m_Doors, run, sees);
  }
  // Without portal bits every door counts as open; the ray-sampled walk agrees.
  m_Query->SetPortalState(nullptr);
  PVSCameraSetup camera;
  LookAlongX(camera, 2, 0, 0);
  EXPECT_EQ(Run<PackedKernels>(camera, kQueryPortalTraversal), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Run<PackedKernels>(camera, kQueryRaySampled), (std::vector<int>{0, 1, 2}));
  // With the door words attached again, clearing the bit afterwards is enough to close the door
  // for the next query.
  m_Query->SetPortalState(m_Doors.data());
  m_Doors[0] = 0;
  EXPECT_EQ(Run<ScalarKernels>(camera, kQueryRaySampled), (std::vector<int>{0})) << "a closed door stops every beam";
}

TEST_F(PVSTraversalTest, ADoorNumberOutsideThePortalsIsNeverCrossed)
{
  // The data declares no portals, so door 0 has no state bit to read.
  PVSWriterScene scene = OcclusionTestScenes::RoomRow(2, {0, 1}, {true});
  // The room row still has its door, but the list that declares portals is emptied, so door number
  // 0 is already out of range.
  scene.portalSources.clear();
  Use(scene);
  // Every bit is set, so a walk that read a bit for the undeclared door would find it open and
  // list object 1 too. Four words fit the storage the query already points at.
  m_Doors.assign(4, 0xFFFFFFFFu);
  PVSCameraSetup camera;
  LookAlongX(camera, 2, 0, 0);
  EXPECT_EQ(Run<PackedKernels>(camera, kQueryPortalTraversal), (std::vector<int>{0}));
  EXPECT_EQ(Run<ScalarKernels>(camera, kQueryRaySampled), (std::vector<int>{0}));
}

TEST_F(PVSTraversalTest, AMatrixWithoutAnInverseLeavesTheRaysToTheFallback)
{
  Use(OcclusionTestScenes::RoomRow(2, {0, 1}, {true}));
  PVSCameraSetup camera;
  // The first four elements are zero, which makes one column of the matrix zero and its
  // determinant with it.
  const float singular[16] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float position[3] = {2, 0, 0};
  camera.SetMatrix(singular, position);
  // Starts at a value the test does not expect, so a status that was never written cannot pass for
  // a result.
  int status = -1;
  Run<PackedKernels>(camera, kQueryRaySampled, &status);
  EXPECT_EQ(status, kQueryNothingToDo);
}

TEST_F(PVSTraversalTest, AWindowShowsWhatLiesInItsView)
{
  // Seven objects in the third room at y = -3 .. 3; two windows of +-1 between.
  Use(OcclusionTestScenes::RoomRow(3, {2, 2, 2, 2, 2, 2, 2}, {}, 1.0f));
  PVSCameraSetup camera;
  LookAlongX(camera, 2, 0, 0);
  for (bool packed : {false, true})
  {
    SCOPED_TRACE(packed ? "packed" : "scalar");
    const std::vector<int> listed = packed ? Run<PackedKernels>(camera, kQueryPortalTraversal) : Run<ScalarKernels>(camera, kQueryPortalTraversal);
    // Object 3 lies at y = 0, straight ahead of the camera, while 0 and 6 lie at y = -3 and 3. The
    // objects between them are near the edge of the view and are not asserted.
    EXPECT_TRUE(std::count(listed.begin(), listed.end(), 3)) << "straight through both windows";
    EXPECT_FALSE(std::count(listed.begin(), listed.end(), 0)) << "beside the windows";
    EXPECT_FALSE(std::count(listed.begin(), listed.end(), 6));
  }
  // Looking away from the windows: the camera's own room only.
  LookAlongX(camera, 8, 0, 0, 3.14159f);
  // A turn of pi looks back along -x. All seven objects are in the third room, so the list for the
  // camera's own room is empty.
  EXPECT_TRUE(Run<PackedKernels>(camera, kQueryPortalTraversal).empty());
  EXPECT_FALSE(Sees(25, 0, 0));
  // Outside the data: the fallback of every object in the planes.
  LookAlongX(camera, -3, 0, 0);
  // At x = -3 the camera is in front of the first room, in no cell at all, and the status has to
  // say so.
  int status = -1;
  Run<PackedKernels>(camera, kQueryPortalTraversal, &status);
  EXPECT_EQ(status, kQueryOutside);
}

TEST_F(PVSTraversalTest, BothKernelSetsGiveTheSameLists)
{
  // A fixed seed repeats the same levels in each run of a build, so a difference that shows up can
  // be reproduced.
  std::mt19937 random(11);
  int differences = 0, compared = 0;
  for (int level = 0; level < 50; ++level)
  {
    // This gives 2 to 7 rooms with 5 to 24 objects spread over them. About a third of the openings
    // become doors, the rest are windows.
    const int rooms = 2 + int(random() % 6);
    std::vector<int> objects(size_t(5 + random() % 20));
    for (int& room : objects)
      room = int(random() % uint32_t(rooms));
    std::vector<bool> doors(size_t(rooms - 1));
    for (size_t d = 0; d < doors.size(); ++d)
      doors[d] = random() % 3 == 0;
    Use(OcclusionTestScenes::RoomRow(rooms, objects, doors, 0.5f + float(random() % 40) / 10.0f));
    // Random words leave about half of the doors open, so walks stop at different depths.
    for (uint32_t& word : m_Doors)
      word = uint32_t(random());
    for (int c = 0; c < 20; ++c)
    {
      PVSCameraSetup camera;
      // x is drawn from the whole row, at 10 units a room, and y from -4 to 3.9, so cameras start
      // in different rooms.
      const float x = float(random() % uint32_t(rooms * 100)) / 10.0f, y = float(int(random() % 80) - 40) / 10.0f;
      LookAlongX(camera, x, y, float(int(random() % 60) - 30) / 10.0f, float(int(random() % 628)) / 100.0f);
      // The ray-sampled walk sends 4096 beams: two cameras a level.
      for (uint32_t mode : {kQueryPortalTraversal, c % 10 == 0 ? kQueryRaySampled : kQueryPortalTraversal})
      {
        ++compared;
        // Mismatches are counted instead of asserted one by one, so a failure reports how
        // widespread it is.
        differences += Run<ScalarKernels>(camera, mode) != Run<PackedKernels>(camera, mode);
      }
    }
  }
  EXPECT_EQ(differences, 0) << "of " << compared;
}

TEST_F(PVSTraversalTest, AWalkPastTwoHundredCellsGoesOnOnTheCoarseGraphOrFallsBack)
{
  // 256 rooms in a row, the camera at the start looking down it.
  PVSWriterScene scene = OcclusionTestScenes::RoomRow(256, {0, 255}, {}, 5.0f);
  Use(scene);
  PVSCameraSetup camera;
  // The far distance is raised to 5000 because 256 rooms of 10 units reach to x = 2560, and the
  // default of 200 would cut the row off long before the limit on cells matters.
  LookAlongX(camera, 2, 0, 0, 0.0f, 5000.0f);
  int status = -1;
  // No coarse graph: the walk cannot go on past cell 201, so the fallback lists all.
  EXPECT_EQ(Run<PackedKernels>(camera, kQueryPortalTraversal, &status), (std::vector<int>{0, 1}));
  // The lists are the same with and without the coarse graph, so only the status tells a fallback
  // from a finished walk.
  EXPECT_EQ(status, kQueryNothingToDo);
  // One coarse cell holding every room and both objects: the walk finishes on it.
  PVSWriterCell everything;
  everything.objects = {0, 1};
  scene.coarseCells = {everything};
  Use(scene);
  EXPECT_EQ(Run<PackedKernels>(camera, kQueryPortalTraversal, &status), (std::vector<int>{0, 1}));
  EXPECT_EQ(status, kQueryOk);
  // A short row never reaches the limit.
  Use(OcclusionTestScenes::RoomRow(8, {0, 7}, {}, 5.0f));
  EXPECT_EQ(Run<ScalarKernels>(camera, kQueryPortalTraversal, &status), (std::vector<int>{0, 1}));
  EXPECT_EQ(status, kQueryOk);
}

TEST_F(PVSTraversalTest, ThePackedQueryRestoresTheCallersExceptionMasks)
{
  Use(OcclusionTestScenes::RoomRow(2, {0}, {}));
  // The caller's control word is kept so that the thread can be put back as it was. Bits 7 to 12
  // (0x1F80) are the exception masks; clearing bit 8 unmasks the denormal operand, which leaves
  // 0x1E80 as the value to find after each query.
  const unsigned before = _mm_getcsr();
  // The denormal-operand exception unmasked by the caller.
  _mm_setcsr((before | 0x1F80u) & ~0x0100u);
  PVSCameraSetup camera;
  LookAlongX(camera, 2, 0, 0);
  std::vector<int> items(4);
  PVSVisibleList list(items.data(), 1);
  m_Query->SetScratch(nullptr);
  PVSVisibleList none(nullptr, 0);
  // A list without room makes the query return early, and that path has to restore the masks as
  // well as the full one does.
  const int early = m_Query->RunWith<PackedKernels>(camera, kQueryPortalTraversal, &none);
  const unsigned afterEarly = _mm_getcsr();
  m_Query->Run(camera, kQueryPortalTraversal, &none);
  const unsigned afterRun = _mm_getcsr();
  m_Query->Run(camera, kQueryPortalTraversal, &list);
  const unsigned afterFull = _mm_getcsr();
  // Put back before the expectations, so that the test framework and later tests run under the
  // original masks even when a check fails.
  _mm_setcsr(before);
  EXPECT_EQ(early, kQueryNothingToDo);
  // Only the mask bits are compared, because the sticky status flags in the low bits may change
  // with any arithmetic.
  EXPECT_EQ(afterEarly & 0x1F80u, 0x1E80u);
  EXPECT_EQ(afterRun & 0x1F80u, 0x1E80u);
  EXPECT_EQ(afterFull & 0x1F80u, 0x1E80u);
}

// Coverage holds one byte per pixel, where 0 is closed and a higher value counts open layers.
// Rectangles include both their corners. The cases share one buffer and build on each other, so
// their order matters.
template<class K>
void CoverageCases()
{
  alignas(16) uint8_t coverage[kCoverageBytes];
  std::memset(coverage, 0, sizeof(coverage));
  EXPECT_FALSE(CoverageAddRect<K>(coverage, ScreenRect{0, 0, 127, 127})) << "all closed: nothing changes";
  EXPECT_FALSE(CoverageTestRect<K>(coverage, ScreenRect{0, 0, 127, 127}));
  coverage[PixelIndex(127, 127)] = 200;
  EXPECT_TRUE(CoverageTestRect<K>(coverage, ScreenRect{127, 127, 127, 127}));
  // Adding raises only pixels that are already open: the one at 200 becomes 201 and its closed
  // neighbours stay 0. The result says whether anything changed.
  EXPECT_TRUE(CoverageAddRect<K>(coverage, ScreenRect{120, 120, 127, 127}));
  EXPECT_EQ(coverage[PixelIndex(127, 127)], 201);
  EXPECT_EQ(coverage[PixelIndex(126, 127)], 0);
  coverage[PixelIndex(5, 6)] = 255;
  CoverageAddRect<K>(coverage, ScreenRect{5, 6, 5, 6});
  EXPECT_EQ(coverage[PixelIndex(5, 6)], 255) << "held at 255";
  std::memset(coverage, 1, sizeof(coverage));
  // The second subtraction takes pixels that are already 0. They have to stay there, since a byte
  // that wrapped round to 255 would open them again.
  CoverageSubtractRect<K>(coverage, ScreenRect{3, 2, 8, 9});
  CoverageSubtractRect<K>(coverage, ScreenRect{3, 2, 8, 9});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
    {
      const bool inside = x >= 3 && x <= 8 && y >= 2 && y <= 9;
      ASSERT_EQ(coverage[PixelIndex(x, y)], inside ? 0 : 1) << x << "," << y;
    }
  EXPECT_FALSE(CoverageTestRect<K>(coverage, ScreenRect{3, 2, 8, 9}));
  // One column wider than the closed block: x = 9 is still 1, and a single open pixel is enough.
  EXPECT_TRUE(CoverageTestRect<K>(coverage, ScreenRect{3, 2, 9, 9}));
  EXPECT_FALSE(CoverageTestRect<K>(coverage, ScreenRect{5, 5, 4, 5})) << "an empty rectangle";
  alignas(16) uint16_t depth[kDepthElements] = {};
  depth[PixelIndex(1, 1)] = 900;
  // The rectangle is one pixel, but depth is written for its whole 4 x 4 tile, x and y from 0 to
  // 3. Pixel (0, 4) is open too, yet belongs to the next tile and stays 0.
  DepthWriteMaxRect<K>(coverage, ScreenRect{1, 1, 1, 1}, depth, 500);
  EXPECT_EQ(depth[PixelIndex(0, 0)], 500) << "the whole tile of the pixel";
  EXPECT_EQ(depth[PixelIndex(2, 3)], 500);
  EXPECT_EQ(depth[PixelIndex(1, 1)], 900) << "never lowered";
  EXPECT_EQ(depth[PixelIndex(4, 4)], 0) << "closed pixels keep theirs";
  EXPECT_EQ(depth[PixelIndex(0, 4)], 0);
}

TEST(PVSKernelTest, CoverageAndDepthBuffersOnBothSets)
{
  CoverageCases<ScalarKernels>();
  CoverageCases<PackedKernels>();
}

// Projects one box with a chosen constant w and returns its pixel rectangle. The rectangle starts
// at -1, so a projection that leaves x0 unwritten fails the caller's check against 0.
template<class K>
ScreenRect ProjectWithW(float w)
{
  PVSBuiltSetup c;
  PVSCameraSetup setup;
  // Clip x = 1e30 x, w = a constant: a huge or undefined quotient.
  setup.matrix[0] = 1e30f;
  setup.matrix[15] = w;
  c.Build(setup);
  ScreenRect r{-1, -1, -1, -1};
  const float lo[4] = {0.5f, -0.5f, 0.1f, 1}, hi[4] = {0.6f, 0.5f, 0.2f, 1};
  ProjectBoxForDepthTest<K>(c, r, lo, hi);
  return r;
}

TEST(PVSKernelTest, HugeQuotientsAreClampedAndWZeroAgrees)
{
  // The box's x of 0.5 becomes 5e29 in clip space. Divided by 1 it is finite but too large for an
  // int, divided by 1e-30 it overflows a float, and a w of 0 has no quotient at all.
  for (float w : {0.0f, 1.0f, 1e-30f})
  {
    const ScreenRect a = ProjectWithW<ScalarKernels>(w), b = ProjectWithW<PackedKernels>(w);
    EXPECT_EQ(a.x0, b.x0) << w;
    EXPECT_EQ(a.x1, b.x1) << w;
    EXPECT_GE(a.x0, 0);
    EXPECT_LE(a.x1, 131);
  }
  EXPECT_TRUE(HasSSE2());
}

TEST(PVSKernelTest, InvertingAMatrixInPlaceMatchesTwoMatrices)
{
  // The determinant is 2 * 3 * (4 * 1 - 3 * 1) = 6, so the inverse exists.
  const float m[16] = {2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 0, 0, 1, 1};
  float a[16], b[16];
  InvertMatrix4x4(a, m);
  std::memcpy(b, m, sizeof(b));
  // Source and target are the same array, so an inverse that wrote results before reading all of
  // its input would differ from a.
  InvertMatrix4x4(b, b);
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(a[i], b[i]);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  InvertMatrix4x4(a, identity);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(a[i], identity[i]);
  // Bit 4 of word 1 is bit 36 of the range. The end is exclusive: 36 to 36 is empty, 36 to 37
  // holds the bit, and 37 to 96 begins just after it.
  uint32_t bits[3] = {0, 0x10, 0};
  EXPECT_FALSE(TestBitRangeAny(bits, 36, 36));
  EXPECT_TRUE(TestBitRangeAny(bits, 36, 37));
  EXPECT_FALSE(TestBitRangeAny(bits, 37, 96));
  EXPECT_TRUE(TestBitRangeAny(bits, 32, 64));
}

TEST(PVSCellLocationTest, ARefinedLeafTakesItsAlternativeCellInFrontOfItsTriangles)
{
  PVSWriterScene scene = OcclusionTestScenes::RoomRow(2, {0, 1}, {});
  std::vector<uint8_t> bytes = WritePVSData(scene);
  // The tile is reached in two steps: the word at byte 12 gives the place of a table, and that
  // table's first word gives the tile's offset.
  const uint32_t tile = ReadWord(bytes.data() + ReadWord(bytes.data() + 12));
  // Leaf 0 (room 0) gets a refinement record: cell 1 in front of the plane x = 5.
  const uint32_t leafTable = tile + ReadWord(bytes.data() + tile + 44) + 4;  // after one coarse cell
  OcclusionTestScenes::PutWord(bytes, leafTable, (0u << 4) | 1u);
  const uint32_t records = uint32_t(bytes.size());
  // Three words and nine floats take 12 + 36 = 48 bytes.
  bytes.resize(bytes.size() + 48, 0);
  OcclusionTestScenes::PutWord(bytes, records, 0);      // first triangle
  OcclusionTestScenes::PutWord(bytes, records + 4, 1);  // one triangle
  OcclusionTestScenes::PutWord(bytes, records + 8, 1);  // the alternative cell
  const float triangle[9] = {5, 0, 0, 5, 1, 0, 5, 0, 1};
  for (int k = 0; k < 9; ++k)
  {
    // PutWord takes integers, so the float's bit pattern is copied into one unchanged.
    uint32_t bits;
    std::memcpy(&bits, &triangle[k], 4);
    OcclusionTestScenes::PutWord(bytes, records + 12 + uint32_t(k) * 4, bits);
  }
  // Rounds the size up to a multiple of 16, and the size word at byte 4 is then rewritten to match
  // the longer data.
  bytes.resize((bytes.size() + 15) & ~size_t(15), 0);
  // Both offsets count from the tile, not from the start of the data. The vertices follow the
  // record's three words, hence the 12.
  OcclusionTestScenes::PutWord(bytes, tile + 48, records - tile);
  OcclusionTestScenes::PutWord(bytes, tile + 52, records + 12 - tile);
  OcclusionTestScenes::PutWord(bytes, 4, uint32_t(bytes.size()));
  std::unique_ptr<uint8_t, void (*)(uint8_t*)> blob(LoadPVSData(bytes.data(), bytes.size()), [](uint8_t* b) { FreePVSData(b); });
  ASSERT_NE(blob, nullptr);
  const PVSDataView view(blob.get());
  struct Case
  {
    float x;
    int status;
    int cell;
  };
  // x = 3 is before the plane at 5 and keeps cell 0, x = 7 is past it and takes cell 1, and a
  // camera exactly on the plane keeps cell 0. x = 15 is in room 1 anyway.
  const Case cases[] = {{3, kQueryOk, 0}, {7, kQueryOk, 1}, {5, kQueryOk, 0}, {15, kQueryOk, 1}, {-1, kQueryOutside, -1}};
  for (const Case& k : cases)
  {
    PVSStartCell start{0, -1, 0};
    const float position[3] = {k.x, 0, 0};
    EXPECT_EQ(FindCameraStartCell(view, position, start), k.status) << k.x;
    if (k.status == kQueryOk)
    {
      EXPECT_EQ(start.localCell, k.cell) << k.x;
      EXPECT_EQ(start.globalCell, uint32_t(k.cell)) << k.x;
    }
  }
  // A record past the data is refused at load.
  OcclusionTestScenes::PutWord(bytes, records + 4, 1000);
  // A count of 1000 triangles at 36 bytes each would need 36000 bytes, where the data ends after
  // one.
  EXPECT_EQ(LoadPVSData(bytes.data(), bytes.size()), nullptr);
}
}

// A camera's query runs every frame: once its arena and ring cache are set up, no walk
// and no box test asks the heap for anything.
TEST_F(PVSTraversalTest, QueriesAndBoxTestsAllocateNothingOnceWarm)
{
  if (!TestSupport::EngineAllocatorServesNew())
    GTEST_SKIP() << "the engine's allocator does not serve new in this build (a sanitizer's does)";
  Use(OcclusionTestScenes::RoomRow(3, {0, 1, 2}, {true, false}, 4.0f));
  m_Doors[0] = 1;
  // A plain array instead of the fixture's Run, whose vector would allocate and spoil the count.
  int items[256];
  const uint32_t modes[] = {kQueryRows, kQueryPortalTraversal, kQueryRaySampled, kQueryRows | kQueryPortalTraversal};
  auto Pass = [&](float x, float turn) {
    PVSCameraSetup camera;
    LookAlongX(camera, x, 0.5f, 0.25f, turn);
    int found = 0;
    for (uint32_t mode : modes)
    {
      // Both lists write into the same array, which is fine because only their counts are used.
      PVSVisibleList packed(items, PVSDataView(m_Blob.get()).GetStaticObjectCount());
      m_Query->RunWith<PackedKernels>(camera, mode, &packed);
      PVSVisibleList scalar(items, PVSDataView(m_Blob.get()).GetStaticObjectCount());
      m_Query->RunWith<ScalarKernels>(camera, mode, &scalar);
      found += packed.count + scalar.count;
      found += Sees(15, 0, 0) ? 1 : 0;
      found += Sees(6, 1, 0) ? 1 : 0;
    }
    return found;
  };
  // The first pass may allocate while it sets things up, so the count is taken after it.
  Pass(2, 0);
  const uint64_t warm = GetThreadAllocationCount();
  int found = 0;
  // The camera moves from x = 1 to 18.1, out of the first room into the second, with turns from
  // -0.1 to 0.1, so that the warm state is not tied to one view.
  for (int i = 0; i < 20; ++i)
    found += Pass(1.0f + 0.9f * float(i), 0.05f * float(i % 5) - 0.1f);
  EXPECT_EQ(GetThreadAllocationCount(), warm);
  // Guards against a pass that allocates nothing only because it finds nothing.
  EXPECT_GT(found, 0);
}

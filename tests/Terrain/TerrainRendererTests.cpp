// The patch renderer's three steps for a camera, across neighbouring terrains, and
// the patch meshes it makes: stitched index lists, vertices, seam normals.
#include <cmath>
#include <set>
#include "Filters/Mesh/MeshTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Terrain/TerrainPatchMesh.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Shaders/ShaderMaterialTestSupport.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// A set bit in the mask means a full edge, a clear bit a stitched one. Mask 5 (binary 0101) has
// two clear bits among the low four, so the result is 2; mask 15 gives 0 and mask 0 gives 4.
int StitchedEdges(int mask)
{
  int n = 0;
  for (int b = 0; b < 4; ++b)
    n += (mask >> b & 1) == 0;
  return n;
}

TEST(TerrainPatchMesh, EveryMaskCoversThePatchOnceAndStitchedEdgesUseEvenVerticesOnly)
{
  for (int mask = 0; mask < 16; ++mask)
  {
    const std::vector<uint32_t> t = BuildPatchTriangles(mask);
    // A patch has 16 x 16 quads, or 512 triangles. Each stitched edge uses 8 long segments in
    // place of 16 short ones and so saves 8 triangles: mask 0 leaves 512 - 32 = 480, which is 1440
    // indices.
    ASSERT_EQ(t.size(), size_t(3 * (512 - 8 * StitchedEdges(mask)))) << mask;
    double area = 0;
    for (size_t k = 0; k < t.size(); k += 3)
    {
      int i[3], j[3];
      for (int v = 0; v < 3; ++v)
      {
        // A vertex index is i * 17 + j, so division and remainder give back the grid position:
        // index 56 is i = 3, j = 5.
        i[v] = int(t[k + size_t(v)]) / 17;
        j[v] = int(t[k + size_t(v)]) % 17;
        // The bits in order stand for the edges i = 0, i = 16, j = 16 and j = 0. The same order
        // holds for the renderer's edge masks, with i running along x and j along y.
        const bool onStitched = (i[v] == 0 && !(mask & 1)) || (i[v] == 16 && !(mask & 2)) || (j[v] == 16 && !(mask & 4)) || (j[v] == 0 && !(mask & 8));
        if (onStitched)
        {
          // Picks the coordinate that runs along the stitched edge: j on an i edge, i on a j edge.
          // Corners may take either, since both of their coordinates are 0 or 16 and therefore
          // even.
          const int along = (i[v] == 0 || i[v] == 16) && !((j[v] == 0 && !(mask & 8)) || (j[v] == 16 && !(mask & 4))) ? j[v] : i[v];
          EXPECT_EQ(along % 2, 0) << "mask " << mask << " vertex " << i[v] << "," << j[v];
        }
      }
      // One winding for all, as the interior quads: (i, j) -> (i, j + 1) -> (i + 1, j + 1).
      const double signedArea = 0.5 * ((i[1] - i[0]) * (j[2] - j[0]) - (j[1] - j[0]) * (i[2] - i[0]));
      // The interior triangle (0, 0), (0, 1), (1, 1) gives -0.5, so every triangle must come out
      // negative. A zero would be a degenerate triangle, a positive value a flipped one.
      EXPECT_LT(signedArea, 0) << "mask " << mask << " triangle " << k / 3;
      area -= signedArea;
    }
    // The full patch is 16 x 16 = 256. As no triangle has the opposite sign, a gap or an overlap
    // cannot be cancelled by a flipped triangle. All areas are multiples of one half, so the sum
    // is exact.
    EXPECT_DOUBLE_EQ(area, 256.0) << mask;
  }
}

TEST(TerrainPatchMesh, TheCachedStripsDrawTheSameTriangles)
{
  for (int mask : {0, 5, 15})
  {
    // Only the low four bits choose the entry: 5 + 16 = 21 must give the very same cached object
    // as 5, which the address comparison below checks.
    const PatchIndexStrip& entry = GetPatchIndexStrip(mask + 16);
    ASSERT_TRUE(entry.strip);
    EXPECT_EQ(&GetPatchIndexStrip(mask), &entry);
    // The strip has to hold as many triangles as the list: 480, 496 and 512 for the masks 0, 5 and
    // 15.
    EXPECT_EQ(CountStripTriangles16(entry.indices.data(), int(entry.indices.size())), 512 - 8 * StitchedEdges(mask));
  }
}

TEST(TerrainPatchMesh, AListNoStripCanHoldIsKeptAsATriangleListAndSaid)
{
  // Three triangles on one edge: no single strip.
  const std::vector<uint32_t> fan = {0, 1, 2, 0, 1, 3, 0, 1, 4};
  // Stands before the build so that the message is caught. The 3 passed below has no bearing on
  // these indices and is expected back in the text as the edge mask.
  LogCapture log;
  PatchIndexStrip entry = BuildPatchIndexStrip(fan, 3);
  EXPECT_FALSE(entry.strip);
  EXPECT_EQ(entry.indices, (std::vector<uint16_t>{0, 1, 2, 0, 1, 3, 0, 1, 4}));
  EXPECT_EQ(log.Count("Terrain patch strip for edge mask 3 could not be built; drawing a triangle list"), 1u);
}

// Base classes are constructed in the order they are listed, so ClassesStartedFirst has run before
// the shader test base is constructed.
class TerrainRendererTest : private ClassesStartedFirst, public ShaderSystemTest<>
{
protected:
  void SetUp() override
  {
    ShaderSystemTest<>::SetUp();
    shaders = std::make_unique<TerrainShaderMapper>(std::initializer_list<const char*>{kSplatFirstPassShaderText, kSplatAddPassShaderText, kDiffuseShaderText});
  }
  // Takes things down in the reverse order of use: the renderers hold plain pointers to the
  // terrain data, so they go first, and the shader mapper goes before the shader system it was set
  // up on.
  void TearDown() override
  {
    renderers.clear();
    for (TerrainData* d : datas)
      DestroyTerrainData(d);
    shaders.reset();
    ShaderSystemTest<>::TearDown();
  }
  // A 129 x 129 terrain of 128 x 128 units with a bumpy surface (every patch has an
  // error), continuous across neighbours (one sample per unit).
  TerrainRenderer* Terrain(const Vector3f& position)
  {
    // 129 samples are 128 quads a side, so level 0 has 8 x 8 patches of 16 quads and the root is
    // level 3.
    TerrainData* data = MakeTerrainData(129, Vector3f(128, 20, 128));
    const float ox = position.x, oz = position.z;
    // Uses the world position, not the sample number: sample 128 of a terrain at x = 0 and sample
    // 0 of one at x = 128 get the same height. The border normals can match only on such a
    // surface.
    FillHeights(*data, [=](int x, int y) { return 0.5f + 0.25f * std::sin((float(x) + ox) * 0.7f) * std::cos((float(y) + oz) * 0.9f); });
    datas.push_back(data);
    renderers.emplace_back(new TerrainRenderer(0, data, position, -1));
    return renderers.back().get();
  }
  static void Step1(TerrainRenderer& r, const Vector3f& camera, int maxLod = 0, float pixelError = 5, float baseMapDistance = 100)
  {
    r.RenderStep1(camera, 600, 60, 0.3f, maxLod, pixelError, baseMapDistance);
  }
  // The result is a snapshot of pointers into the renderer's patches. A later step can change
  // which patches are leaves, so the tests collect them again after one.
  static std::vector<const TerrainPatch*> Leaves(const TerrainRenderer& r)
  {
    std::vector<const TerrainPatch*> leaves;
    for (const TerrainPatch& p : r.GetPatches())
      if (p.state == kPatchLeaf)
        leaves.push_back(&p);
    return leaves;
  }
  // Counts in level-0 patches. Each level up doubles both sides, so a leaf of level L counts 4 to
  // the power L: 1, 4, 16, and 64 for the root. The total is 64 when the leaves fill the terrain
  // once.
  static float CellsCovered(const TerrainRenderer& r)
  {
    float cells = 0;
    for (const TerrainPatch* p : Leaves(r))
      cells += float(1 << (2 * p->level));
    return cells;
  }
  std::unique_ptr<TerrainShaderMapper> shaders;
  std::vector<TerrainData*> datas;
  std::vector<std::unique_ptr<TerrainRenderer>> renderers;
};

TEST_F(TerrainRendererTest, TheLodFactorIsTheScreenHeightOverTwicePixelErrorTimesTanHalfFov)
{
  TerrainRenderer* r = Terrain(Vector3f(0, 0, 0));
  Step1(*r, Vector3f(0, 0, 0), 0, 5);
  // With 600 lines, a pixel error of 5 and half of the 60 degree view, this is 600 / (10 * 0.577),
  // about 103.9.
  EXPECT_NEAR(r->GetLodFactor(), 600 / (2 * 5 * std::tan(30 * 3.14159265f / 180)), 1e-2f);
}

TEST_F(TerrainRendererTest, AFarCameraDrawsTheRootAloneWithTheBaseMap)
{
  TerrainRenderer* r = Terrain(Vector3f(0, 0, 0));
  Step1(*r, Vector3f(64, 10, 1e6f));
  r->RenderStep2();
  r->RenderStep3(nullptr, 0, true);
  std::vector<const TerrainPatch*> leaves = Leaves(*r);
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0]->level, r->GetLevels());
  EXPECT_FALSE(leaves[0]->nearCamera);
  EXPECT_EQ(r->GetQueuedRendererCount(), 1);
  ASSERT_NE(leaves[0]->mesh, nullptr);
  // 17 x 17 vertices: even the root, which spans the whole terrain, is drawn with the grid of a
  // single patch.
  EXPECT_EQ(leaves[0]->mesh->GetVertexCount(), 289u);
  // Without neighbours no side needs stitching, so all four bits are set.
  EXPECT_EQ(leaves[0]->edgeMask, 15);
}

TEST_F(TerrainRendererTest, NearPatchesSplitDownAndFillTheTerrainOnceWithinOneLevelOfEachOther)
{
  TerrainRenderer* r = Terrain(Vector3f(0, 0, 0));
  Step1(*r, Vector3f(5, 15, 5), 0, 1);
  r->RenderStep2();
  EXPECT_FLOAT_EQ(CellsCovered(*r), 64);   // 128 x 128 samples in level-0 patches of 16 x 16
  for (const TerrainPatch* p : Leaves(*r))
  {
    const int mask = r->GetEdgeMask(*p);
    for (int k = 0; k < 4; ++k)
    {
      // The sides come in the order of the mask's bits: left, right, top (y + 1), bottom. Shifting
      // by k below relies on that.
      const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, 1, -1};
      const TerrainPatch* other = r->GetPatch(p->x + dx[k], p->y + dy[k], p->level);
      if (other == nullptr)
        EXPECT_TRUE(mask >> k & 1) << "the outer border is drawn in full";
      else if (other->state == kPatchHidden)
      {
        // A hidden patch of the same level means that this ground is drawn by a coarser one, so
        // the shared edge must be stitched and its bit clear.
        EXPECT_FALSE(mask >> k & 1);
        // The coarser neighbour is exactly one level up.
        const TerrainPatch* parent = r->GetPatch(other->x / 2, other->y / 2, other->level + 1);
        EXPECT_EQ(parent->state, kPatchLeaf) << p->x << "," << p->y << "@" << p->level << " side " << k;
      }
    }
  }
  // Taken before the third step, to compare the number of queued draws with it.
  const int leaves = int(Leaves(*r).size());
  r->RenderStep3(nullptr, 0, false);
  int near = 0;
  for (const TerrainPatch* p : Leaves(*r))
  {
    ASSERT_NE(p->mesh, nullptr);
    near += p->nearCamera;
  }
  // Splat layers: none, so one pass per near patch; one base-map draw per far one.
  EXPECT_EQ(r->GetQueuedRendererCount(), leaves);
  EXPECT_GT(near, 0);
}

TEST_F(TerrainRendererTest, TheMaximumLodLevelStopsTheSplitsAndOutOfRangeValuesStillEndAtLevelZero)
{
  TerrainRenderer* r = Terrain(Vector3f(0, 0, 0));
  // The tiny pixel error asks for the finest patches everywhere, so only the limit of 2 can stop
  // the splitting.
  Step1(*r, Vector3f(5, 15, 5), 2, 0.01f);
  for (const TerrainPatch* p : Leaves(*r))
    EXPECT_EQ(p->level, 2);
  for (int maxLod : {-3, 40})
  {
    Step1(*r, Vector3f(5, 15, 5), maxLod, 0.01f);
    // Full coverage with every leaf on level 0 means that all 64 of the smallest patches are
    // drawn.
    EXPECT_FLOAT_EQ(CellsCovered(*r), 64);
    for (const TerrainPatch* p : Leaves(*r))
      EXPECT_EQ(p->level, 0);
  }
}

TEST_F(TerrainRendererTest, ALevelDifferenceAcrossNeighbouringTerrainsIsLimitedToOne)
{
  TerrainRenderer* left = Terrain(Vector3f(0, 0, 0));
  TerrainRenderer* right = Terrain(Vector3f(128, 0, 0));
  // The arguments are left, top, right, bottom. The link is set on both terrains, since each looks
  // up the other across the border.
  left->SetNeighbors(nullptr, nullptr, right, nullptr);
  right->SetNeighbors(left, nullptr, nullptr, nullptr);
  // The camera just inside the left terrain's right border: the right terrain alone
  // would stay coarse at its left border.
  const Vector3f camera(126, 12, 64);
  // Both terrains choose their levels before either runs the second step, which evens out levels
  // across the border and so needs the neighbour's choice for this frame.
  Step1(*left, camera, 0, 0.5f);
  Step1(*right, camera, 0, 0.5f);
  left->RenderStep2();
  right->RenderStep2();
  for (const TerrainPatch* p : Leaves(*left))
  {
    // The number of patches a side at this level: 1 << (3 - 0) = 8 at level 0, so column 7 is the
    // one at the right border.
    const int n = 1 << (left->GetLevels() - p->level);
    if (p->x != n - 1)
      continue;
    TerrainPatch* across = right->GetPatch(0, p->y, p->level);
    ASSERT_NE(across, nullptr);
    if (across->state == kPatchHidden)
    {
      EXPECT_EQ(right->GetPatch(0, p->y / 2, p->level + 1)->state, kPatchLeaf) << p->y << "@" << p->level;
    }
  }
  // Column 8 is one past the last, so the lookup goes on into the right neighbour and ends at its
  // column 0.
  EXPECT_EQ(left->GetPatch(8, 0, 0), right->GetPatch(0, 0, 0));
}

TEST_F(TerrainRendererTest, ReloadAllReleasesEveryMeshAndTheNextFrameMakesThemAgain)
{
  TerrainRenderer* r = Terrain(Vector3f(0, 0, 0));
  Step1(*r, Vector3f(64, 10, 64), 0, 4);
  r->RenderStep2();
  r->RenderStep3(nullptr, 0, false);
  const Mesh* first = Leaves(*r)[0]->mesh;
  ASSERT_NE(first, nullptr);
  r->ReloadAll();
  // Goes over all patches and not just the leaves, so a mesh left on any level would be found.
  for (const TerrainPatch& p : r->GetPatches())
  {
    EXPECT_EQ(p.mesh, nullptr);
    EXPECT_EQ(p.state, kPatchHidden);
  }
  Step1(*r, Vector3f(64, 10, 64), 0, 4);
  r->RenderStep2();
  r->RenderStep3(nullptr, 0, false);
  EXPECT_NE(Leaves(*r)[0]->mesh, nullptr);
  // A camera moved away: the old leaves' meshes go, the root gets one.
  Step1(*r, Vector3f(64, 10, 1e6f), 0, 4);
  r->RenderStep2();
  r->RenderStep3(nullptr, 0, false);
  int meshes = 0;
  for (const TerrainPatch& p : r->GetPatches())
    meshes += p.mesh != nullptr;
  // Only the root's mesh remains, so the steps for the new view also released the meshes of
  // patches that stopped being leaves.
  EXPECT_EQ(meshes, 1);
}

TEST_F(TerrainRendererTest, PatchVerticesSitOnTheSamplesAndBorderNormalsMatchTheNeighbour)
{
  TerrainRenderer* left = Terrain(Vector3f(0, 0, 0));
  TerrainRenderer* right = Terrain(Vector3f(128, 0, 0));
  left->SetNeighbors(nullptr, nullptr, right, nullptr);
  right->SetNeighbors(left, nullptr, nullptr, nullptr);
  // The data stands in the order of the Terrain calls above: 0 is the left terrain, 1 the right.
  Heightmap& a = datas[0]->GetHeightmap();
  Heightmap& b = datas[1]->GetHeightmap();
  Mesh* ma = NewTestMesh();
  Mesh* mb = NewTestMesh();
  ma->Reset();
  mb->Reset();
  // The top-right patch of level 0 of the left terrain, and the patch beside it.
  a.FillPatchMesh(*ma, 7, 7, 0, left);
  b.FillPatchMesh(*mb, 0, 7, 0, right);
  EXPECT_EQ(ma->GetUVChannel(0)[16 * 17 + 16], Vector2f(1, 1));
  // Vertex 3 * 17 + 5 is i = 3, j = 5 of patch (7, 7), so its sample is 7 * 16 + 3 = 115 by 7 * 16
  // + 5 = 117. One sample per unit makes these the x and z positions too.
  EXPECT_EQ(ma->GetVertexBegin()[3 * 17 + 5], Vector3f(115, a.GetHeight(115, 117), 117));
  for (int j = 0; j <= 16; ++j)
  {
    // The last column of the left patch (i = 16) and the first of the right one (i = 0) are the
    // same points in the world, at x = 128. Different normals there would show as a lighting seam.
    const Vector3f na = ma->GetNormalChannel()[size_t(16 * 17 + j)], nb = mb->GetNormalChannel()[size_t(j)];
    EXPECT_NEAR(na.x, nb.x, 1e-5f) << j;
    EXPECT_NEAR(na.y, nb.y, 1e-5f) << j;
    EXPECT_NEAR(na.z, nb.z, 1e-5f) << j;
  }
  // Alone, the border normal is not the neighbour's.
  a.FillPatchMesh(*ma, 7, 7, 0, nullptr);
  // The right mesh still has the normals made with its neighbour. Filled without a renderer, the
  // left patch cannot see past its border, and its slope there comes out different.
  EXPECT_GT(std::fabs(ma->GetNormalChannel()[16 * 17 + 5].x - mb->GetNormalChannel()[5].x), 1e-3f);
  // The meshes were made by this test and are in none of the fixture's lists, so TearDown would
  // not delete them.
  DeleteObject(ma);
  DeleteObject(mb);
}
}

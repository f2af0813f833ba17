// A terrain's detail layers: the patch slots and their counts, the placement of the
// patch meshes (density and dither, the per-cell seed, the vertex limit), and the
// detail renderer's cache around a camera.
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Shaders/ShaderMaterialTestSupport.h"
#include "Support/LogCapture.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// Bases are constructed in the order listed, so ClassesStartedFirst is complete before
// ShaderSystemTest's constructor runs.
class DetailTest : private ClassesStartedFirst, public ShaderSystemTest<>
{
protected:
  void SetUp() override
  {
    ShaderSystemTest<>::SetUp();
    data = MakeTerrainData(33, Vector3f(64, 10, 64));
    texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
  }
  void TearDown() override
  {
    // The terrain data goes before the texture its prototypes point to, and the base fixture, set
    // up first, is torn down last.
    DestroyTerrainData(data);
    DeleteObject(texture);
    ShaderSystemTest<>::TearDown();
  }
  DetailDatabase& Details() { return data->GetDetailDatabase(); }
  // One grass-quad prototype of the mode, with healthy and dry colours equal.
  void OneQuadPrototype(int mode, float minW = 1, float maxW = 1, float minH = 1, float maxH = 1)
  {
    DetailPrototype p;
    p.prototypeTexture = PPtr<Texture2D>(texture);
    p.renderMode = mode;
    p.minWidth = minW;
    p.maxWidth = maxW;
    p.minHeight = minH;
    p.maxHeight = maxH;
    p.healthyColor = p.dryColor = ColorRGBAf(1, 1, 1, 1);
    Details().SetDetailPrototypes({p});
  }
  // Gives each cell of the whole map the same count for one prototype. The resolution must be set
  // before, since it sizes both the array and the rectangle.
  void Fill(int value, int prototype = 0)
  {
    const int r = Details().GetResolution();
    std::vector<int> counts(size_t(r) * size_t(r), value);
    Details().SetLayers(0, 0, r, r, prototype, counts.data());
  }
  TerrainData* data = nullptr;
  Texture2D* texture = nullptr;
};

TEST_F(DetailTest, ResolutionsMakeEmptyPatchesAndAPerPatchValueOfZeroOrLessDividesBySafely)
{
  // The patch count divides by the value asked for, while the stored samples are held to 8 to
  // 1000: 100 by 3 gives 33 patches but 8 samples. A value of 0 or less divides by 8, so 64 gives
  // 8 patches, and a negative resolution gives none.
  const struct { int resolution, perPatch, patches, samples; } cases[] = {
    {1024, 16, 64, 16}, {100, 2000, 0, 1000}, {100, 3, 33, 8}, {64, 0, 8, 8}, {64, -5, 8, 8}, {-10, 8, 0, 8},
  };
  for (const auto& c : cases)
  {
    Details().SetDetailResolution(c.resolution, c.perPatch);
    EXPECT_EQ(Details().m_PatchCount, c.patches) << c.resolution << " " << c.perPatch;
    EXPECT_EQ(Details().m_PatchSamples, c.samples) << c.resolution << " " << c.perPatch;
    EXPECT_EQ(Details().m_Patches.size(), size_t(c.patches) * size_t(c.patches));
  }
}

TEST_F(DetailTest, SetLayersClampsCountsDropsEmptySlotsAndAlwaysNotifies)
{
  OneQuadPrototype(0);
  DetailPrototype second = Details().m_DetailPrototypes[0];
  Details().SetDetailPrototypes({Details().m_DetailPrototypes[0], second});
  // 16 cells at 8 per patch make 2 by 2 patches, so the 2 by 2 rectangle at (7, 7) below puts one
  // cell in each of the four.
  Details().SetDetailResolution(16, 8);
  GameObject* user = MakeTransformObject("user");
  TerrainUserTestComponent* listener = AddTestComponent<TerrainUserTestComponent>(*user);
  data->AddUser(user);
  // One value for each outcome: 300 is cut to 255, -4 is raised to 0, and 7 is kept.
  const int counts[4] = {300, -4, 7, 0};
  Details().SetLayers(7, 7, 2, 2, 1, counts);
  int back[4] = {0, 0, 0, 0};
  Details().GetLayer(7, 7, 2, 2, 1, back);
  EXPECT_EQ(back[0], 255);
  EXPECT_EQ(back[1], 0);
  EXPECT_EQ(back[2], 7);
  int layers[4] = {};
  EXPECT_EQ(Details().GetSupportedLayers(0, 0, 16, 16, layers), 1);
  EXPECT_EQ(layers[0], 1);
  // All zeros for a prototype a patch does not hold: the slot comes and goes, nothing dirty.
  const int zeros[4] = {};
  Details().SetLayers(0, 0, 2, 2, 0, zeros);
  EXPECT_EQ(Details().GetSupportedLayers(0, 0, 2, 2, layers), 1);
  EXPECT_EQ(layers[0], 1);
  EXPECT_FALSE(Details().IsPatchDirty(0, 0));
  // Clearing the painted counts removes the slot again.
  Details().SetLayers(7, 7, 2, 2, 1, zeros);
  EXPECT_EQ(Details().GetSupportedLayers(0, 0, 16, 16, nullptr), 0);
  // Three SetLayers calls ran since the listener was added, and the one that changed nothing is
  // counted too.
  EXPECT_EQ(std::count(listener->flags.begin(), listener->flags.end(), int(kTerrainDetailLayersChanged)), 3);
  DestroyHierarchy(user);
}

TEST_F(DetailTest, ErrorsLeaveTheDataAlone)
{
  OneQuadPrototype(0);
  const int counts[1] = {5};
  {
    // This capture ends with its scope, so the one made further down collects only the second
    // error.
    LogCapture log;
    Details().SetLayers(0, 0, 1, 1, 0, counts);
    EXPECT_TRUE((log.Count("Terrain has zero detail resolution") > 0));
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 1, 1, nullptr), 0);
  }
  Details().SetDetailResolution(8, 8);
  LogCapture log;
  // Only prototype 0 exists, so index 1 is the first one out of bounds.
  Details().SetLayers(0, 0, 1, 1, 1, counts);
  EXPECT_TRUE((log.Count("Detail index out of bounds in DetailDatabase.SetLayers") > 0));
  EXPECT_TRUE(Details().IsPatchEmpty(0, 0));
}

TEST_F(DetailTest, ARectanglePastTheLeftEdgeIsClipped)
{
  OneQuadPrototype(0);
  Details().SetDetailResolution(16, 8);
  std::vector<int> counts(10, 0);
  for (int i = 0; i < 10; ++i)
    counts[size_t(i)] = i + 1;
  // The rectangle covers x from -5 to 4. Clipping must skip the source values along with the
  // cells: x = 0 gets the sixth count, 6, and x = 4 gets 10. Cell 5 lies past the right end and
  // stays 0.
  Details().SetLayers(-5, 0, 10, 1, 0, counts.data());
  std::vector<int> back(16, 0);
  Details().GetLayer(0, 0, 16, 1, 0, back.data());
  for (int x = 0; x < 5; ++x)
    EXPECT_EQ(back[size_t(x)], x + 6) << x;
  EXPECT_EQ(back[5], 0);
}

TEST_F(DetailTest, TheGrassQuadIsGreyAndClearBelowAndWhiteAbove)
{
  OneQuadPrototype(0);
  const DetailPrototype& p = Details().m_DetailPrototypes[0];
  ASSERT_EQ(p.vertices.size(), 4u);
  EXPECT_EQ(p.colors[0], ColorRGBA32(160, 160, 160, 0));
  EXPECT_EQ(p.colors[1], ColorRGBA32(255, 255, 255, 255));
  EXPECT_EQ(p.triangles, (std::vector<UInt16>{0, 1, 2, 2, 3, 0}));
  // Setting the prototypes is enough to build the quad and the atlas and leave nothing dirty; no
  // separate refresh is called here.
  EXPECT_NE(Details().GetAtlasTexture(), nullptr);
  EXPECT_FALSE(Details().ArePrototypesDirty());
}

TEST_F(DetailTest, DensityAndTheDitherDecideTheInstancesOfACell)
{
  OneQuadPrototype(0);
  Details().SetDetailResolution(8, 8);
  Fill(1);
  // One patch of 8 by 8 cells with a count of 1 gives 64 quads at full density. At 0.5 the dither
  // keeps exactly half of them, not a random number near half.
  const struct { float density; int instances; } cases[] = {{1.0f, 64}, {0.5f, 32}, {0.0f, 0}};
  for (const auto& c : cases)
  {
    // The count made in advance and the built mesh must agree. Each quad takes 4 vertices and 6
    // indices, and no quads means a null mesh rather than an empty one.
    int vertices = 0, indices = 0;
    Details().ComputeVertexAndTriangleCount(Details().m_Patches[0], 0, c.density, &vertices, &indices);
    EXPECT_EQ(vertices, c.instances * 4) << c.density;
    EXPECT_EQ(indices, c.instances * 6) << c.density;
    Mesh* mesh = Details().BuildMesh(0, 0, Vector3f(64, 10, 64), 0, c.density);
    EXPECT_EQ(mesh == nullptr, c.instances == 0);
    if (mesh != nullptr)
    {
      EXPECT_EQ(mesh->GetVertexCount(), uint32_t(c.instances * 4));
      // The test destroys each mesh that BuildMesh returns, or the object would outlive the test.
      DeleteObject(mesh);
    }
  }
  // Nothing of another mode.
  EXPECT_EQ(Details().BuildMesh(0, 0, Vector3f(64, 10, 64), 2, 1.0f), nullptr);
}

TEST_F(DetailTest, APatchIsCutAtFiftyThousandVertices)
{
  OneQuadPrototype(0);
  Details().SetDetailResolution(16, 16);
  // 256 cells of 255 quads ask for 261120 vertices. The cut falls on a whole quad: 50000 vertices
  // are 12500 quads, hence 75000 indices.
  Fill(255);
  int vertices = 0, indices = 0;
  Details().ComputeVertexAndTriangleCount(Details().m_Patches[0], 0, 1.0f, &vertices, &indices);
  EXPECT_EQ(vertices, 50000);
  EXPECT_EQ(indices, 12500 * 6);
  Mesh* mesh = Details().BuildMesh(0, 0, Vector3f(64, 10, 64), 0, 1.0f);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetVertexCount(), 50000u);
  DeleteObject(mesh);
}

TEST_F(DetailTest, TwoBuildsAreIdenticalAndBillboardCornersShareAPosition)
{
  // Equal minimum and maximum sizes take the random scale out, so each quad is 1 wide and 2 high
  // and the tangents below can be compared with exact values.
  OneQuadPrototype(0, 1, 1, 2, 2);
  Details().SetDetailResolution(16, 8);
  Fill(3);
  // Both builds are of the same patch, so any random state carried from one build into the next
  // would show as a difference.
  Mesh* a = Details().BuildMesh(1, 1, Vector3f(64, 10, 64), 0, 1.0f);
  Mesh* b = Details().BuildMesh(1, 1, Vector3f(64, 10, 64), 0, 1.0f);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  ASSERT_EQ(a->GetVertexCount(), b->GetVertexCount());
  for (size_t v = 0; v < a->GetVertexCount(); ++v)
  {
    ASSERT_EQ(a->GetVertexBegin()[v], b->GetVertexBegin()[v]) << v;
    ASSERT_EQ(a->GetColorChannel()[v], b->GetColorChannel()[v]) << v;
  }
  for (size_t q = 0; q < a->GetVertexCount(); q += 4)
  {
    // Corners 0 and 3 share one position, so the quad's extent has to come from the tangent. For a
    // top corner it holds half the width, 0.5, and the full height, 2.
    EXPECT_EQ(a->GetVertexBegin()[q], a->GetVertexBegin()[q + 3]);
    const Vector4f top = a->GetTangentChannel()[q + 2];
    EXPECT_FLOAT_EQ(top.x, 0.5f);
    EXPECT_FLOAT_EQ(top.y, 2.0f);
    const Vector2f uv1 = a->GetUVChannel(1)[q];
    EXPECT_GE(uv1.x, 0.5f);
    EXPECT_LT(uv1.x, 1.0f);
  }
  // The bottom corners are the prototype's grey; the noise colour is white here.
  EXPECT_EQ(a->GetColorChannel()[0], ColorRGBA32(160, 160, 160, 0));
  DeleteObject(a);
  DeleteObject(b);
}

TEST_F(DetailTest, ThePerlinNoiseIsTheImprovedNoiseOfTheAbsoluteCoordinates)
{
  // Gradient noise is zero at whole coordinates, here and at (3, 5) below. The middle check uses
  // fractions, where only dropping the sign makes the two sides equal.
  EXPECT_FLOAT_EQ(PerlinNoise2D(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(PerlinNoise2D(-1.3f, 2.7f), PerlinNoise2D(1.3f, 2.7f));
  EXPECT_FLOAT_EQ(PerlinNoise2D(3, 5), 0.0f);
}

// Adds a camera-less render call to the detail fixture, so that range and caching can be tested
// apart from culling.
class DetailRendererTest : public DetailTest
{
protected:
  void Render(DetailRenderer& renderer, const Vector3f& camera, float distance)
  {
    Matrix4x4f clip;
    // A box reaching 1000 units each way holds the whole 64-unit terrain, so no patch is lost to
    // the view volume and only the distance decides.
    clip.MakeOrtho(-1000, 1000, -1000, 1000, -1000, 1000);
    renderer.Render(nullptr, camera, clip, Vector3f(0, 1, 0), Vector3f(0, 0, -1), distance, 0, 1.0f);
  }
};

TEST_F(DetailRendererTest, PatchesOutOfRangeDrawOnceMoreThenLoseTheirMeshes)
{
  OneQuadPrototype(2);
  // 8 by 8 patches over 64 units make each patch 8 units wide, so the camera at (4, 0, 4) stands
  // in the middle of patch (0, 0), which has key 0 in the cache. The prototype's mode 2 selects
  // the cache that is looked at.
  Details().SetDetailResolution(64, 8);
  Fill(1);
  DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0), -1);
  Render(renderer, Vector3f(4, 0, 4), 4);
  const size_t nearCount = renderer.GetCache(2).size();
  EXPECT_GT(nearCount, 0u);
  EXPECT_GT(renderer.GetQueuedCount(), 0);
  EXPECT_EQ(renderer.GetCache(2).count(0), 1u);
  // Far away: the range moves to the far corner, the old patches go at the end of the call.
  Render(renderer, Vector3f(60, 0, 60), 4);
  // A single call from the far corner is enough to drop the old patch; no further frame is needed.
  EXPECT_EQ(renderer.GetCache(2).count(0), 0u);
  EXPECT_EQ(renderer.GetRenderCount(), 2);
}

// The caches' nodes come from their own pool of 64-byte items, not the general heap.
TEST_F(DetailRendererTest, TheCacheNodesComeFromAPoolOfSixtyFourByteItems)
{
  OneQuadPrototype(2);
  Details().SetDetailResolution(64, 8);
  Fill(1);
  DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0), -1);
  Render(renderer, Vector3f(4, 0, 4), 4);
  // Needs at least one cached patch, because the pool lookup below can only show something once a
  // node has been allocated.
  ASSERT_GT(renderer.GetCache(2).size(), 0u);
  MemoryPool* pool = GetDetailNodePool().Get(64);
  ASSERT_NE(pool, nullptr) << "a pool of another item size";
  EXPECT_GE(pool->GetBlockCount(), 1u);
  EXPECT_EQ(pool->GetBlockSize(), 32768);
}

TEST_F(DetailRendererTest, ATerrainWithoutDetailResolutionOnlyAdvancesTheCount)
{
  // A prototype is present and the distance is generous, so the missing resolution is the only
  // thing that can keep the caches empty.
  OneQuadPrototype(2);
  DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0), -1);
  Render(renderer, Vector3f(4, 0, 4), 50);
  EXPECT_EQ(renderer.GetRenderCount(), 1);
  EXPECT_EQ(renderer.GetQueuedCount(), 0);
  for (int m = 0; m < DetailRenderer::kModeCount; ++m)
    EXPECT_TRUE(renderer.GetCache(m).empty());
}

// The billboards' up axis is world up without its part along the view, so grass leans
// toward a camera that looks down; "_CameraRight" stays level.
TEST_F(DetailRendererTest, TheCameraUpFollowsThePitchOfTheCamera)
{
  OneQuadPrototype(2);
  Details().SetDetailResolution(64, 8);
  Fill(1);
  DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0), -1);
  GameObject* eye = MakeTransformObject("Eye");
  Camera* camera = AddTestComponent<Camera>(*eye);
  eye->Activate();
  const float s = std::sqrt(0.5f);
  // The expected up is (0, 1, 0) less its part along the view, normalized. At pitch 45 the view is
  // (0, -s, s), which leaves (0, 0.5, 0.5) and so (0, s, s). At -30 the view rises, which leaves
  // (0, 0.75, -0.433) and so (0, 0.866, -0.5). Pitch does not turn the right axis.
  const struct
  {
    float pitch;
    Vector3f up, right;
  } cases[] = {{45, Vector3f(0, s, s), Vector3f(1, 0, 0)}, {0, Vector3f(0, 1, 0), Vector3f(1, 0, 0)}, {-30, Vector3f(0, 0.8660254f, -0.5f), Vector3f(1, 0, 0)}};
  static FastPropertyName upName("_CameraUp"), rightName("_CameraRight");
  for (const auto& c : cases)
  {
    // Above the grass looking down or level, below it looking up.
    TransformOf(eye)->SetPosition(Vector3f(32, c.pitch < 0 ? -3.0f : 5.0f, 32));
    TransformOf(eye)->SetLocalEulerAngles(Vector3f(c.pitch, 0, 0));
    IntermediateRendererList& queued = camera->GetIntermediateRenderers();
    renderer.Render(camera, 50, 0, 1.0f);
    EXPECT_GT(queued.size(), 0u) << c.pitch;
    // Skips the case rather than leaving the test, so the camera object is still destroyed at the
    // end.
    if (queued.empty())
      continue;
    const MaterialPropertyBlock& block = queued[0]->GetPropertyBlock();
    int found = 0;
    for (const MaterialPropertyBlock::Property& p : block.GetProperties())
    {
      // The property's offset counts floats, not bytes, since it is added to a float pointer.
      const float* v = block.GetBuffer() + p.offset;
      const Vector3f value(v[0], v[1], v[2]);
      const Vector3f* expected = p.nameID == upName.index ? &c.up : p.nameID == rightName.index ? &c.right : nullptr;
      if (expected == nullptr)
        continue;
      ++found;
      EXPECT_NEAR(value.x, expected->x, 1e-4f) << c.pitch << " " << p.nameID;
      EXPECT_NEAR(value.y, expected->y, 1e-4f) << c.pitch << " " << p.nameID;
      EXPECT_NEAR(value.z, expected->z, 1e-4f) << c.pitch << " " << p.nameID;
    }
    // Without this count a block lacking both names would pass, as the loop would have compared
    // nothing.
    EXPECT_EQ(found, 2);
    // Empties the camera's queue, so the next pitch finds only its own renderers and its first
    // entry is not left over from this one.
    IntermediateRenderers::Clear(queued, 0);
  }
  DestroyHierarchy(eye);
}
}

/*
 * Checks the culling scene at its own level: which nodes pass planes, layers, LOD masks and layer
 * distances, how handles move on removal, and when visibility notifications fire. Most tests add
 * plain renderers with AddNode, build CullingParameters from a few planes and let CullScene gather
 * the survivors through AcceptAll. One-frame renderers take another path: they are handed over to
 * the scene and freed by ClearIntermediateRenderers. The scene keeps bare pointers to the plain
 * renderers, which are locals of the tests, so those tests empty it before they return.
 */
#include "Camera/CameraTestSupport.h"
#include <random>
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Support/LogCapture.h"
#include "Filters/Mesh/MeshTestSupport.h"

namespace
{
// A renderer without a GameObject: counts its notifications.
class PlainTestRenderer : public BaseRenderer
{
public:
  PlainTestRenderer() : BaseRenderer(kRendererMesh) {}
  void Render(int, const ChannelAssignments&) override {}
  void BecameVisible() override { BaseRenderer::BecameVisible(); ++visible; }
  void BecameInvisible() override { BaseRenderer::BecameInvisible(); ++invisible; }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 0; }
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
  int visible = 0;
  int invisible = 0;
};

// The user pointer must be the vector given to CullScene, since the cast cannot check it.
// Renderers are appended in the order the scene offers them, after its own tests have dropped the
// rest.
bool AcceptAll(void* user, SceneNode& node, const AABB&)
{
  static_cast<std::vector<BaseRenderer*>*>(user)->push_back(node.renderer);
  return true;
}

// The count must fit the fixed plane array in CullingParameters; the callers here pass 1 or 6. The
// default mask lets all 32 layers through.
CullingParameters ParametersFor(const Plane* planes, int count, UInt32 mask = 0xFFFFFFFFu)
{
  CullingParameters p;
  for (int i = 0; i < count; ++i)
    p.cullingPlanes[i] = planes[i];
  p.cullingPlaneCount = count;
  p.cullingMask = mask;
  return p;
}

class SceneTest : public CameraFixture
{
};
}

TEST_F(SceneTest, RandomBoxesAgainstRandomFrustaGiveTheBruteForceSets)
{
  // The fixed seed repeats the same boxes and frusta from run to run, so a failing frustum number
  // can be looked at again.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> position(-100.0f, 100.0f);
  std::uniform_real_distribution<float> size(0.01f, 3.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const int kBoxes = 100000;
  // Sized once and not resized afterwards, because the scene holds the addresses of the elements.
  std::vector<PlainTestRenderer> plain(kBoxes);
  std::vector<AABB> boxes(kBoxes);
  for (int i = 0; i < kBoxes; ++i)
  {
    boxes[i] = AABB(Vector3f(position(random), position(random), position(random)), Vector3f(size(random), size(random), size(random)));
    // Handles must follow insertion order, because the results are later compared as ordered lists
    // and not as sets.
    ASSERT_EQ(scene->AddNode(&plain[i], 0, boxes[i]), i);
  }
  for (int f = 0; f < 20; ++f)
  {
    Matrix4x4f projection, view;
    // Field of view from 20 to 120 degrees, aspect from 0.5 to 1.5, near plane at 0.5 and far
    // plane between 50 and 250.
    projection.MakePerspective(20.0f + 100.0f * (unit(random) + 1.0f) * 0.5f, 1.0f + unit(random) * 0.5f, 0.5f, 50.0f + 100.0f * (unit(random) + 1));
    Vector3f eye(position(random) * 0.5f, position(random) * 0.5f, position(random) * 0.5f);
    Vector3f forward = NormalizeSafe(Vector3f(unit(random), unit(random), unit(random)), Vector3f(0, 0, 1));
    view.MakeInverseTR(eye, LookRotation(forward));
    Matrix4x4f flip;
    // The view built from LookRotation looks along +z while the projection looks along -z, so z is
    // negated between the two.
    flip.MakeScale(Vector3f(1, 1, -1));
    Matrix4x4f clip = projection * (flip * view);
    Plane planes[6];
    ExtractPlanesFromMatrix(clip, planes);
    CullingParameters p = ParametersFor(planes, 6);
    std::vector<BaseRenderer*> seen;
    scene->CullScene(p, &AcceptAll, &seen, nullptr);
    std::vector<BaseRenderer*> expected;
    for (int i = 0; i < kBoxes; ++i)
    {
      bool inside = true;
      for (const Plane& plane : planes)
      {
        // d is the signed distance of the box's centre and r its half size along the normal. The
        // box is wholly outside when d + r is negative: a centre at -2 with r = 1 gives -1.
        // Doubles keep the reference more exact than the floats under test.
        double d = double(plane.normal.x) * boxes[i].center.x + double(plane.normal.y) * boxes[i].center.y +
                   double(plane.normal.z) * boxes[i].center.z + plane.distance;
        double r = std::fabs(double(plane.normal.x)) * boxes[i].extent.x + std::fabs(double(plane.normal.y)) * boxes[i].extent.y +
                   std::fabs(double(plane.normal.z)) * boxes[i].extent.z;
        // Boxes within rounding of a plane are left out of the comparison.
        if (std::fabs(d + r) < 1e-3)
        {
          // Rounding could tip such a box either way, so the geometry function decides for all six
          // planes at once and the remaining planes need no look.
          inside = TestAABBAgainstPlanes(boxes[i], planes, 6);
          break;
        }
        if (d + r < 0)
          inside = false;
      }
      if (inside)
        expected.push_back(&plain[i]);
    }
    EXPECT_EQ(seen, expected) << "frustum " << f;
    // Two empty lists would also compare equal, so each frustum has to contain something.
    EXPECT_GT(expected.size(), 0u) << "frustum " << f;
  }
  // Taking the last node each time means that no other node has to move.
  while (scene->GetNodeCount() > 0)
    scene->RemoveRenderer(scene->GetNodeCount() - 1);
}

TEST_F(SceneTest, DeferredRemovalsOfThreeAndNineLeaveOldEightAtThree)
{
  std::vector<PlainTestRenderer> plain(10);
  for (int i = 0; i < 10; ++i)
    scene->AddNode(&plain[i], 0, AABB(Vector3f(float(i), 0, 0), Vector3f(1, 1, 1)));
  // While culling runs, a removal hands back its renderer but leaves the node in place, so the
  // count stays 10 and handles in use keep their meaning.
  scene->SetCullingInProgress(true);
  EXPECT_EQ(scene->RemoveRenderer(3), &plain[3]);
  EXPECT_EQ(scene->RemoveRenderer(9), &plain[9]);
  EXPECT_EQ(scene->GetNodeCount(), 10);
  scene->SetCullingInProgress(false);
  scene->ApplyPendingRemovals();
  // The outcome is that of removing the highest handle first: 9 simply drops off, then 8, now the
  // last, fills 3. Starting with 3 would move node 9 there and leave handle 9 pointing past the
  // end.
  ASSERT_EQ(scene->GetNodeCount(), 8);
  EXPECT_EQ(scene->GetNode(3).renderer, &plain[8]);
  EXPECT_EQ(scene->GetBox(3).center.x, 8.0f);
  for (int h : {0, 1, 2, 4, 5, 6, 7})
    EXPECT_EQ(scene->GetNode(h).renderer, &plain[h]);
  while (scene->GetNodeCount() > 0)
    scene->RemoveRenderer(0);
}

TEST_F(SceneTest, InvalidHandleIsReportedAndChangesNothing)
{
  PlainTestRenderer plain;
  scene->AddNode(&plain, 0, AABB());
  LogCapture log;
  // With a single node, 1 is just past the end and -1 lies before the start.
  EXPECT_EQ(scene->RemoveRenderer(1), nullptr);
  EXPECT_EQ(scene->RemoveRenderer(-1), nullptr);
  EXPECT_EQ(log.Count("Invalid SceneHandle"), 2u);
  EXPECT_EQ(scene->GetNodeCount(), 1);
  scene->RemoveRenderer(0);
}

TEST_F(SceneTest, BecameVisibleAndInvisibleFollowTheFrameModel)
{
  // Per frame: which of the three passes (cameras) see the renderer.
  const bool seen[5][3] = {{true, false, true}, {false, false, false}, {false, false, false}, {false, true, false}, {true, true, true}};
  PlainTestRenderer plain;
  scene->AddNode(&plain, 0, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
  // The box spans -1 to 1 in z. The first plane gives 10 + 1 = 11 and keeps it, the second -10 + 1
  // = -9 and rejects it.
  Plane inside(Vector3f(0, 0, 1), 10.0f), outside(Vector3f(0, 0, 1), -10.0f);
  int modelVisible = 0, modelInvisible = 0;
  bool previous = false, beforePrevious = false;
  for (int frame = 0; frame < 5; ++frame)
  {
    scene->EndVisibilityFrame();
    // Became-invisible comes at the start of frame N+2 for a frame N sighting.
    if (beforePrevious && !previous)
      ++modelInvisible;
    EXPECT_EQ(plain.invisible, modelInvisible) << "frame " << frame;
    bool any = false;
    for (int pass = 0; pass < 3; ++pass)
    {
      CullingParameters p = ParametersFor(seen[frame][pass] ? &inside : &outside, 1);
      std::vector<BaseRenderer*> out;
      scene->CullScene(p, &AcceptAll, &out, nullptr);
      // Only the first sighting in a frame counts, and only if the frame before had none.
      if (seen[frame][pass] && !any && !previous)
        ++modelVisible;
      any = any || seen[frame][pass];
    }
    EXPECT_EQ(plain.visible, modelVisible) << "frame " << frame;
    beforePrevious = previous;
    previous = any;
  }
  // Frame 0 makes it visible, the start of frame 2 invisible, and frame 3 visible again. Frame 4
  // follows a sighting and adds nothing.
  EXPECT_EQ(plain.visible, 2);
  EXPECT_EQ(plain.invisible, 1);
  scene->RemoveRenderer(0);
}

TEST_F(SceneTest, NodeTestsDropMaskedLayersLODsAndFarLayers)
{
  std::vector<PlainTestRenderer> plain(5);
  Plane planes[6];
  // A zero normal with distance 1 accepts any box, which leaves the far plane in slot 5 as the
  // only one that can reject.
  for (int i = 0; i < 6; ++i)
    planes[i] = Plane(Vector3f(0, 0, 0), 1.0f);
  planes[5] = Plane(Vector3f(0, 0, -1), 100.0f);   // far plane at z = 100
  scene->AddNode(&plain[0], 0, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
  scene->AddNode(&plain[1], 3, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));   // masked layer
  scene->AddNode(&plain[2], 4, AABB(Vector3f(0, 0, 50), Vector3f(1, 1, 1)));   // beyond layer 4's 20
  SceneHandle lod = scene->AddNode(&plain[3], 0, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
  scene->GetNode(lod).lodGroupIndex = 99;   // no such record: nothing selected
  scene->GetNode(lod).lodMask = 1;
  // A node without a renderer must be passed over, or a null would turn up in the gathered list.
  scene->AddNode(nullptr, 0, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
  CullingParameters p = ParametersFor(planes, 6, ~(1u << 3));
  p.layerCull = kLayerCullPlanar;
  // As far as the far plane itself, so only layer 4, shortened below, loses anything to its
  // distance.
  for (float& d : p.layerFarCullDistances)
    d = 100.0f;
  p.layerFarCullDistances[4] = 20.0f;
  std::vector<BaseRenderer*> out;
  scene->CullScene(p, &AcceptAll, &out, nullptr);
  EXPECT_EQ(out, std::vector<BaseRenderer*>{&plain[0]});

  // Spherical: 0 means no limit.
  p.layerCull = kLayerCullSpherical;
  p.layerFarCullDistances[4] = 0.0f;
  out.clear();
  scene->CullScene(p, &AcceptAll, &out, nullptr);
  // Only the layer 4 box comes back; the masked layer and the unselected LOD stay out in this mode
  // too.
  EXPECT_EQ(out, (std::vector<BaseRenderer*>{&plain[0], &plain[2]}));

  p.cullingMask = 0;
  out.clear();
  scene->CullScene(p, &AcceptAll, &out, nullptr);
  EXPECT_TRUE(out.empty());
  while (scene->GetNodeCount() > 0)
    scene->RemoveRenderer(0);
}

TEST_F(SceneTest, OneFrameRenderersTakeLayerZeroForOutOfRangeLayersAndAreFreedAtFrameEnd)
{
  Matrix4x4f at;
  at.MakeTranslation(Vector3f(0, 0, 5));
  AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
  for (int layer : {40, -1, 7})
  {
    // Layers 40 and -1 lie outside the 32 bits of a culling mask and fall back to 0, while 7 is
    // kept.
    IntermediateRenderer* r = new IntermediateRenderer(at, nullptr, bounds, 0, layer, true, true, 3);
    EXPECT_EQ(r->GetLayer(), layer == 7 ? 7 : 0) << layer;
    EXPECT_EQ(r->GetMesh(), nullptr);
    int index = AddIntermediateRenderer(r, nullptr);
    EXPECT_EQ(index, int(scene->GetIntermediateRenderers().size()) - 1);
  }
  EXPECT_FLOAT_EQ(scene->GetIntermediateRenderers()[0]->GetTransformInfo().worldAABB.center.z, 5.0f);
  Plane front(Vector3f(0, 0, 1), 0.0f);
  // Masking layer 7 leaves the two renderers that fell back to layer 0, which shows that the
  // corrected layer is the one culled by.
  CullingParameters p = ParametersFor(&front, 1, ~(1u << 7));
  std::vector<BaseRenderer*> out;
  scene->CullScene(p, &AcceptAll, &out, nullptr);
  EXPECT_EQ(out.size(), 2u);
  scene->ClearIntermediateRenderers();
  EXPECT_TRUE(scene->GetIntermediateRenderers().empty());

  // A cut past the end pads with nulls, which a later clear passes over.
  IntermediateRendererList list(kMemDynamicArray);
  list.push_back(new IntermediateRenderer(at, nullptr, bounds, 0, 0, true, true, 0));
  // The second argument is the length to cut to: the single entry is kept and two nulls follow it.
  IntermediateRenderers::Clear(list, 3);
  EXPECT_EQ(list.size(), 3u);
  IntermediateRenderers::Clear(list, 0);
  EXPECT_TRUE(list.empty());
}

TEST_F(SceneTest, OneFrameRendererOutlivesItsMeshWithoutIt)
{
  Mesh* mesh = NewTestMesh();
  MakeCube(*mesh);
  // Makes submesh 1 the last valid one, so the index 2 used below is the first past the end.
  mesh->SetSubMeshCount(2);
  mesh->RecalculateBounds();
  Matrix4x4f at;
  at.MakeTranslation(Vector3f(0, 0, 5));
  IntermediateRenderer* first = new IntermediateRenderer(at, mesh, 0, 0, true, true, 1);
  IntermediateRenderer* past = new IntermediateRenderer(at, mesh, 0, 0, true, true, 2);
  EXPECT_EQ(first->GetSubmeshIndex(), 1);
  EXPECT_EQ(past->GetSubmeshIndex(), 0) << "a submesh past the mesh's count draws submesh 0";
  EXPECT_FLOAT_EQ(first->GetTransformInfo().worldAABB.extent.x, 1.0f);
  AddIntermediateRenderer(first, nullptr);
  AddIntermediateRenderer(past, nullptr);

  // Both renderers still refer to the mesh, so its deletion has to clear their pointers; otherwise
  // the Render call below would reach freed memory.
  DeleteObjectInternal(mesh);
  EXPECT_EQ(first->GetMesh(), nullptr);
  EXPECT_EQ(past->GetMesh(), nullptr);
  // Still culled by the bounds it was made with; drawing it draws nothing.
  Plane front(Vector3f(0, 0, 1), -5.5f);
  // The plane keeps what reaches beyond z = 5.5. A centre at 5 with half size 1 gives 5 - 5.5 + 1
  // = 0.5 and passes; bounds shrunk to a point would give -0.5 and fail.
  CullingParameters p = ParametersFor(&front, 1);
  std::vector<BaseRenderer*> out;
  scene->CullScene(p, &AcceptAll, &out, nullptr);
  EXPECT_EQ(out.size(), 2u);
  first->Render(1, ChannelAssignments());
  scene->ClearIntermediateRenderers();
}

TEST_F(SceneTest, RendererWithNaNPlacementAmongAThousandIsHarmless)
{
  std::vector<BoxTestRenderer*> made;
  // Fills a 10 x 10 x 10 grid with z from 5 to 14, all in front of the camera placed at z = -20.
  for (int i = 0; i < 1000; ++i)
    made.push_back(MakeRenderer("box", Vector3f(float(i % 10), float(i / 100), float((i / 10) % 10) + 5.0f)));
  TransformOf(made[500]->GetGameObject())->SetPosition(Vector3f(NAN, 0, NAN));
  Camera* eye = MakeCamera("eye", Vector3f(5, 5, -20), Vector3f(5, 5, 0));
  RunFrame();
  // A second frame also covers culling that starts from what the NaN box left behind in the first.
  RunFrame();
  // Whether the NaN renderer itself counts as visible is left open; what matters is that the other
  // 999 are still found.
  size_t others = 0;
  for (const VisibleNode& node : eye->GetVisibleNodes())
    if (node.renderer != static_cast<BaseRenderer*>(made[500]))
      ++others;
  EXPECT_EQ(others, 999u);
}

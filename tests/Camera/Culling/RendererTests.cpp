/*
 * Checks a renderer's life in the culling scene: how it gains, changes and loses its scene handle,
 * which visibility messages reach its GameObject, and how its transform and bounds data are
 * refreshed. A new renderer waits on an update list and has no handle until
 * UpdateAllRenderersOnUpdateList runs; tests that draw leave that to RunFrame. Messages are
 * recorded by probes and read back through EventsOf, while the cameras' visible node lists show
 * what culling kept.
 */
#include "Camera/CameraTestSupport.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Support/LogCapture.h"

namespace
{
class RendererTest : public CameraFixture
{
protected:
  // Events are stored as "name:message". The colon is part of the comparison, so "box" does not
  // pick up events of "box2", and only the message is returned.
  std::vector<std::string> EventsOf(const std::string& name)
  {
    std::vector<std::string> out;
    for (const std::string& e : CameraEvents())
      if (e.compare(0, name.size() + 1, name + ":") == 0)
        out.push_back(e.substr(name.size() + 1));
    return out;
  }
};
}

TEST_F(RendererTest, LightmapIndexTable)
{
  struct Case
  {
    int set;
    int get;
    bool logged;
  };
  const Case cases[] = {{-1, -1, false}, {0, 0, false}, {253, 253, false}, {254, 254, false}, {255, -1, false}, {256, -1, true}, {-2, -1, true}};
  for (const Case& c : cases)
  {
    BoxTestRenderer* r = static_cast<BoxTestRenderer*>(CreateObjectOfClass(BoxTestRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Starts from a valid index, so a rejected value that merely left the old one in place would
    // read back as 12 instead of -1.
    r->SetLightmapIndex(12);
    LogCapture log;
    r->SetLightmapIndex(c.set);
    EXPECT_EQ(r->GetLightmapIndex(), c.get) << c.set;
    EXPECT_EQ(log.Count("Lightmap index must be less than 256"), c.logged ? 1u : 0u) << c.set;
    // 254 is where the two queries differ: it counts as an index but not as lightmapped, while 253
    // is both and -1 neither.
    EXPECT_EQ(r->IsLightmapped(), c.get >= 0 && c.get < 254) << c.set;
    EXPECT_EQ(r->HasLightmapIndex(), c.get != -1) << c.set;
    DeleteObject(r);
  }
}

TEST_F(RendererTest, JoinsCullingThroughThePendingListAndLeavesWhenDisabled)
{
  BoxTestRenderer* r = MakeRenderer("box", Vector3f(0, 0, 0));
  EXPECT_EQ(r->GetSceneHandle(), kInvalidSceneHandle);
  EXPECT_TRUE(r->IsPendingUpdate());
  UpdateAllRenderersOnUpdateList();
  ASSERT_EQ(r->GetSceneHandle(), 0);
  EXPECT_EQ(scene->GetNode(0).renderer, static_cast<BaseRenderer*>(r));
  // Leaving takes effect at once, with no pass over the update list in between, unlike joining.
  r->SetEnabled(false);
  EXPECT_EQ(r->GetSceneHandle(), kInvalidSceneHandle);
  EXPECT_EQ(scene->GetNodeCount(), 0);
  r->SetEnabled(true);
  r->SetVisible(false);
  UpdateAllRenderersOnUpdateList();
  EXPECT_EQ(r->GetSceneHandle(), kInvalidSceneHandle) << "a renderer with nothing to draw never registers";
}

TEST_F(RendererTest, RemovalMovesTheLastRendererIntoTheHole)
{
  BoxTestRenderer* a = MakeRenderer("a", Vector3f(0, 0, 0));
  MakeRenderer("b", Vector3f(1, 0, 0));
  BoxTestRenderer* c = MakeRenderer("c", Vector3f(2, 0, 0));
  UpdateAllRenderersOnUpdateList();
  // Dirty before the move: the moved node carries its dirty state.
  TransformOf(c->GetGameObject())->SetPosition(Vector3f(9, 0, 0));
  // c moves from the last place into handle 0, which a gave up, so a handle read before a removal
  // may be stale afterwards.
  a->SetEnabled(false);
  EXPECT_EQ(a->GetSceneHandle(), kInvalidSceneHandle);
  ASSERT_EQ(c->GetSceneHandle(), 0);
  EXPECT_EQ(scene->GetNode(0).renderer, static_cast<BaseRenderer*>(c));
  // With a zero normal the plane's value is 1 for any point, so no box is rejected.
  Plane all(Vector3f(0, 0, 0), 1.0f);
  CullingParameters p;
  p.cullingPlanes[0] = all;
  p.cullingPlaneCount = 1;
  p.cullingMask = ~0u;
  // Culling brings dirty boxes up to date. If the dirty state had stayed behind at c's old place,
  // the box would still be centred at 2.
  scene->CullScene(p, [](void*, SceneNode&, const AABB&) { return true; }, nullptr, nullptr);
  EXPECT_FLOAT_EQ(scene->GetBox(0).center.x, 9.0f);
}

TEST_F(RendererTest, BecameVisibleAndInvisibleReachTheGameObject)
{
  Camera* eye = MakeCamera("eye", Vector3f(0, 0, -10), Vector3f(0, 0, 0));
  BoxTestRenderer* box = MakeRenderer("box", Vector3f(0, 0, 0));
  AddProbe(*box->GetGameObject(), "box");
  RunFrame();
  EXPECT_TRUE(box->IsVisible());
  EXPECT_EQ(EventsOf("box"), std::vector<std::string>{"OnBecameVisible"});
  TransformOf(box->GetGameObject())->SetPosition(Vector3f(0, 0, -50));
  RunFrame();
  // The box is now behind the eye, but the first frame that misses it sends nothing. The invisible
  // message needs a finished frame without a sighting, so it arrives in the next one.
  EXPECT_EQ(EventsOf("box"), std::vector<std::string>{"OnBecameVisible"});
  RunFrame();
  EXPECT_EQ(EventsOf("box"), (std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}));
  EXPECT_FALSE(box->IsVisible());
  (void)eye;
}

TEST_F(RendererTest, WillRenderObjectOncePerCameraPass)
{
  MakeCamera("a", Vector3f(0, 0, -10), Vector3f(0, 0, 0));
  MakeCamera("b", Vector3f(0, 0, 10), Vector3f(0, 0, 0), 1);
  BoxTestRenderer* box = MakeRenderer("box", Vector3f(0, 0, 0));
  CameraEventProbe* probe = AddProbe(*box->GetGameObject(), "box");
  probe->wantsWillRender = true;
  // The probe's wishes changed after it was added, so the GameObject has to be told to work out
  // its messages again.
  box->GetGameObject()->SupportedMessagesChanged();
  RunFrame();
  // Both cameras see the box, yet it becomes visible once, because the second sighting falls in
  // the same frame.
  EXPECT_EQ(EventsOf("box"), (std::vector<std::string>{"OnBecameVisible", "OnWillRenderObject", "OnWillRenderObject"}));
}

TEST_F(RendererTest, CullingTheSameCameraFromWillRenderIsRefused)
{
  Camera* eye = MakeCamera("eye", Vector3f(0, 0, -10), Vector3f(0, 0, 0));
  BoxTestRenderer* box = MakeRenderer("box", Vector3f(0, 0, 0));
  CameraEventProbe* probe = AddProbe(*box->GetGameObject(), "box");
  probe->wantsWillRender = true;
  box->GetGameObject()->SupportedMessagesChanged();
  probe->onMessage = [&](const std::string& message) {
    if (message == "OnWillRenderObject")
    {
      CullingParameters parameters;
      // This passes the very list the running pass has filled. The refusal must come before the
      // list is touched, which the checks below confirm by finding the box still in it.
      eye->GetCuller()->Cull(parameters, nullptr, eye->GetVisibleNodes());
    }
  };
  LogCapture log;
  RunFrame();
  EXPECT_EQ(log.Count("Recursive culling with the same camera is not possible"), 1u);
  ASSERT_EQ(eye->GetVisibleNodes().size(), 1u);
  EXPECT_EQ(eye->GetVisibleNodes()[0].renderer, static_cast<BaseRenderer*>(box));
  EXPECT_EQ(GetCameraRenderDepth(), 0);
}

TEST_F(RendererTest, RendererDestroyedInPreRenderLeavesAVoidedRecord)
{
  Camera* eye = MakeCamera("eye", Vector3f(0, 0, -10), Vector3f(0, 0, 0));
  BoxTestRenderer* doomed = MakeRenderer("doomed", Vector3f(0, 0, 0));
  BoxTestRenderer* kept = MakeRenderer("kept", Vector3f(1, 0, 0));
  GameObject* doomedObject = doomed->GetGameObject();
  CameraEventProbe* probe = AddProbe(*eye->GetGameObject(), "eye");
  probe->onMessage = [&](const std::string& message) {
    if (message == "OnPreRender" && doomedObject != nullptr)
    {
      DestroyObject(doomedObject);
      // OnPreRender comes again in the second RunFrame, and the object must not be destroyed
      // twice.
      doomedObject = nullptr;
    }
  };
  RunFrame();
  // Culling ran before OnPreRender, so both renderers had records. The list keeps its length
  // during the frame, and code walking it must expect null renderers.
  ASSERT_EQ(eye->GetVisibleNodes().size(), 2u);
  const VisibleNodes& nodes = eye->GetVisibleNodes();
  bool keptFirst = nodes[0].renderer == static_cast<BaseRenderer*>(kept);
  EXPECT_EQ(nodes[keptFirst ? 0 : 1].renderer, static_cast<BaseRenderer*>(kept));
  EXPECT_EQ(nodes[keptFirst ? 1 : 0].renderer, nullptr) << "the destroyed renderer's record is voided";
  RunFrame();
  EXPECT_EQ(eye->GetVisibleNodes().size(), 1u);
}

TEST_F(RendererTest, ScaledPlacementKeepsItsScaleThroughABoundsOnlyRefresh)
{
  BoxTestRenderer* uniform = MakeRenderer("uniform", Vector3f(1, 2, 3));
  TransformOf(uniform->GetGameObject())->SetLocalScale(Vector3f(2, 2, 2));
  BoxTestRenderer* stretched = MakeRenderer("stretched", Vector3f(0, 0, 0));
  TransformOf(stretched->GetGameObject())->SetLocalScale(Vector3f(1, 4, 1));
  AABB box;
  uniform->GetWorldAABB(box);
  // A uniform scale stays in the matrix: 2 on the diagonal, inverse 0.5, and a half size of 0.5
  // grows to 1.
  EXPECT_FLOAT_EQ(uniform->GetTransformInfo().invScale, 0.5f);
  EXPECT_FLOAT_EQ(uniform->GetTransformInfo().worldMatrix.Get(0, 0), 2.0f);
  EXPECT_FLOAT_EQ(box.extent.x, 1.0f);

  for (int pass = 0; pass < 2; ++pass)
  {
    if (pass == 1)
    {
      // Only the box changes here, not the transform. The stretch of 4 is held in the local box
      // rather than the matrix, so the refresh must apply it again: 1 * 4 = 4, where losing it
      // would give 1.
      stretched->box = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
      stretched->MarkBoundsDirty();
    }
    stretched->GetWorldAABB(box);
    float e = pass == 0 ? 0.5f : 1.0f;
    const TransformInfo& info = stretched->GetTransformInfo();
    EXPECT_FLOAT_EQ(info.invScale, 1.0f);
    EXPECT_FLOAT_EQ(info.worldMatrix.Get(1, 1), 1.0f) << "rotation-translation only";
    EXPECT_FLOAT_EQ(info.localAABB.extent.y, 4.0f * e) << pass;
    EXPECT_FLOAT_EQ(box.extent.y, 4.0f * e) << pass;
    EXPECT_FLOAT_EQ(box.extent.x, e) << pass;
  }
}

TEST_F(RendererTest, SubsetIndicesAndMaterialCount)
{
  BoxTestRenderer* r = MakeRenderer("r", Vector3f(0, 0, 0));
  r->SetMaterialCount(3);
  EXPECT_EQ(r->GetSubsetIndex(2), 2);
  r->SetSubsetIndex(1, 5);
  // Slots start out with their own position as subset index, so only slot 1 differs.
  EXPECT_EQ(std::vector<UInt32>(r->GetSubsetIndices().begin(), r->GetSubsetIndices().end()), (std::vector<UInt32>{0, 5, 2}));
  r->SetMaterialCount(4);
  EXPECT_EQ(r->GetSubsetIndex(3), 3);
  // Clears the dirty state left by the earlier changes, so that the check below sees the effect of
  // the repeated count alone.
  r->RefreshTransformInfo();
  r->SetMaterialCount(4);
  EXPECT_FALSE(r->IsTransformOrBoundsDirty()) << "the same count marks nothing";
}

TEST_F(RendererTest, GameObjectBoundsOfRendererAndOfNothing)
{
  BoxTestRenderer* r = MakeRenderer("r", Vector3f(3, 0, 0), Vector3f(1, 2, 3));
  AABB box;
  EXPECT_TRUE(GetGameObjectWorldAABB(*r->GetGameObject(), box));
  EXPECT_FLOAT_EQ(box.center.x, 3.0f);
  EXPECT_FLOAT_EQ(box.extent.z, 3.0f);
  EXPECT_TRUE(GetGameObjectLocalAABB(*r->GetGameObject(), box));
  EXPECT_FLOAT_EQ(box.center.x, 0.0f);
  EXPECT_FLOAT_EQ(box.extent.y, 2.0f);
  GameObject* empty = MakeObject("empty", Vector3f(0, 0, 0));
  // Without a renderer there are no bounds, which the return value reports; callers have to check
  // it before using the box.
  EXPECT_FALSE(GetGameObjectWorldAABB(*empty, box));
  EXPECT_FALSE(GetGameObjectLocalAABB(*empty, box));
}

// Drawing a renderer's mesh and joining queued draws into batches, counted on a
// tracing device: which runs become one draw and where a run is cut.
#include "MeshRendererTestSupport.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Filters/MeshRenderers/StaticBatching.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
// Position, normal and one uv set: k = 3.
ChannelAssignments PositionNormalUV()
{
  ChannelAssignments c;
  c.channelMask = 0x1 | 0x2 | 0x8;
  // Texture coordinate set 0 reads from channel 3, the one whose mask bit is 1 << 3 = 0x8.
  c.texCoordSources[0] = 3;
  return c;
}

// Turns renderers into draw items and sorts the resulting draws into three counts. Dynamic
// batching is on from the base fixture's SetUp, and a test that needs it off switches it itself.
class MeshRendererTest : public MeshRendererFixture
{
protected:
  // The matrix is the identity, so items made here differ in renderer, subset and transform type.
  // A test that cares about placement overwrites the matrix afterwards.
  DrawBatchItem Item(MeshRenderer* renderer, int subset = 0, int transformType = kNoScaleTransform)
  {
    DrawBatchItem item;
    item.matrix = Matrix4x4f::Identity();
    item.renderer = renderer;
    item.subsetIndex = subset;
    item.transformType = transformType;
    return item;
  }
  // Draws the items and answers {dynamic batches, static batches, single draws}.
  std::vector<int> Draw(const std::vector<DrawBatchItem>& items)
  {
    // The trace and the counters are separate records. Both are emptied so that the answer covers
    // this one call, whatever was drawn before.
    Device().Clear();
    Device().counts = DrawCounts();
    MeshRenderer::RenderMultiple(items.data(), int(items.size()), PositionNormalUV());
    // A dynamic batch is recognised by its EndBatch entry, a static one by DrawCustomIndexed on
    // the mesh's buffer, and a single draw by DrawVBO.
    return {Device().CountOf("EndBatch"), Device().counts.customDraws, Device().counts.vboDraws};
  }
};
}

TEST_F(MeshRendererTest, DynamicRunsSplitAtTheVertexAndIndexLimits)
{
  // Each case lists the vertex counts of a queue and how it should be cut. With three channels,
  // 300 * 3 = 900 values fit and 301 * 3 = 903 do not. In the queue 4, 4, 301, 4, 4 the large mesh
  // is drawn alone, and the pairs on each side become a batch of their own.
  struct Case
  {
    const char* what;
    std::vector<uint32_t> vertexCounts;
    bool dynamicOn;
    std::vector<int> expected;   // dynamic batches, static batches, single draws
    bool oneMesh = false;        // every item shows the first count's mesh
  };
  // A 300-vertex row has 894 indices; 35 of them reach 31290 + 3 * 34 = 31392, a 36th passes 32000.
  const std::vector<Case> cases = {
    {"two small meshes", {4, 4}, true, {1, 0, 0}},
    {"300 vertices batch at k = 3", {300, 300}, true, {1, 0, 0}},
    {"301 vertices do not", {301, 301}, true, {0, 0, 2}},
    {"a 301 in the middle cuts the run", {4, 4, 301, 4, 4}, true, {2, 0, 1}},
    {"the index total cuts before 32000", std::vector<uint32_t>(36, 300), true, {1, 0, 1}},
    {"dynamic batching off", {4, 4, 4}, false, {0, 0, 3}},
    {"one item alone is drawn singly", {4}, true, {0, 0, 1}},
    {"instances of one mesh cut before 32000 too", std::vector<uint32_t>(36, 300), true, {1, 0, 1}, true},
    {"instances of one 301-vertex mesh do not batch", {301, 301, 301}, true, {0, 0, 3}, true},
  };
  for (const Case& c : cases)
  {
    // Set for each case, because one of them turns batching off and the next needs it back on.
    m_Build->SetEnableDynamicBatching(c.dynamicOn);
    std::vector<DrawBatchItem> items;
    // With oneMesh set, all items share a mesh built from the first count, and the list's length
    // just gives the number of items. Otherwise each item gets a mesh of its own.
    Mesh* shared = c.oneMesh ? MakeRowMesh(c.vertexCounts[0]) : nullptr;
    for (uint32_t n : c.vertexCounts)
      items.push_back(Item(MakeMeshObject("Row", shared != nullptr ? shared : MakeRowMesh(n))));
    EXPECT_EQ(Draw(items), c.expected) << c.what;
  }
}

// Each item of a dynamic batch lands in the chunk through its own matrix, its indices
// rebased, whether the run repeats one mesh or mixes meshes anywhere in it.
TEST_F(MeshRendererTest, DynamicBatchWritesEveryItemThroughItsOwnMatrix)
{
  Mesh* meshes[] = {MakeRowMesh(4), MakeRowMesh(6)};
  // The runs cover one mesh repeated, a change in the middle, a change at the end and a change
  // right after the start.
  const std::vector<std::vector<int>> runs = {{0, 0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {1, 1}};
  for (const std::vector<int>& run : runs)
  {
    SCOPED_TRACE(testing::Message() << "run of " << run.size() << " starting with mesh " << run[0] << ", last " << run.back());
    std::vector<DrawBatchItem> items;
    for (size_t i = 0; i < run.size(); ++i)
    {
      DrawBatchItem item = Item(MakeMeshObject("Item", meshes[run[i]]));
      // Each item moves differently on each axis: item 0 by (10, 0, 0), item 1 by (20, 1, -1). A
      // vertex written through a neighbour's matrix would show in the values.
      item.matrix.MakeTranslation(Vector3f(float(10 * (i + 1)), float(i), -float(i)));
      items.push_back(item);
    }
    EXPECT_EQ(Draw(items), (std::vector<int>{1, 0, 0}));
    NullDynamicVBO& vbo = static_cast<NullDynamicVBO&>(Device().GetDynamicVBO());
    void* vertices = nullptr;
    void* indices = nullptr;
    // Asks for a chunk again to reach the memory the batch was written to, and relies on its
    // contents still being there. Passing the same channel mask keeps the vertex layout the same.
    ASSERT_TRUE(vbo.GetChunk(vbo.GetChunkChannelMask(), 1, 1, kDrawIndexedTriangles, &vertices, &indices));
    const float* v = static_cast<const float*>(vertices);
    const uint16_t* idx = static_cast<const uint16_t*>(indices);
    // Running totals over the items: base is the first vertex of the current item, so for the run
    // 0, 1, 0 it takes the values 0, 4 and 10.
    uint32_t base = 0, triangles = 0;
    for (size_t i = 0; i < run.size(); ++i)
    {
      const uint32_t count = run[i] == 0 ? 4 : 6;
      // A vertex is eight floats: three of position, three of normal and two of uv.
      for (uint32_t k = 0; k < count; ++k, v += 8)
      {
        // The row mesh puts vertex k at (k / 2, k % 2) in whole numbers. Vertex 3 of item 1 is (1,
        // 1, 0) and moves to (21, 2, -1). Its normal stays (0, 0, 1) under a translation, and its
        // uv is (3, 0).
        const float expected[8] = {float(k / 2) + float(10 * (i + 1)), float(k % 2) + float(i), -float(i), 0, 0, 1, float(k), 0};
        for (int c = 0; c < 8; ++c)
          EXPECT_EQ(v[c], expected[c]) << "item " << i << " vertex " << k << " float " << c;
      }
      // A row of count vertices has count - 2 triangles, each starting one vertex further on. The
      // indices are relative to the whole chunk, so the item's base is added to them.
      for (uint32_t t = 0; t + 2 < count; ++t)
        for (uint32_t c = 0; c < 3; ++c)
          EXPECT_EQ(*idx++, uint16_t(base + t + c)) << "item " << i << " triangle " << t;
      base += count;
      triangles += count - 2;
    }
    // The batch must give back exactly the vertices it used, 4 + 6 + 4 = 14 for the run 0, 1, 0.
    EXPECT_EQ(vbo.GetReleasedVertices(), base);
    EXPECT_EQ(Device().lastBatchDrawArgument, triangles);
    // Hands back the chunk taken above for reading, before the next run draws into the same
    // buffer.
    vbo.ReleaseChunk(0, 0);
  }
}

TEST_F(MeshRendererTest, TransformTypeAndTopologyStartNewDynamicRuns)
{
  MeshRenderer* a = MakeMeshObject("A", MakeRowMesh(4));
  MeshRenderer* b = MakeMeshObject("B", MakeRowMesh(4));
  MeshRenderer* c = MakeMeshObject("C", MakeRowMesh(4));
  MeshRenderer* strip = MakeMeshObject("Strip", MakeRowMesh(4, true));
  // The change of transform type leaves the third item without a partner, so it is drawn singly.
  EXPECT_EQ(Draw({Item(a), Item(b), Item(c, 0, kUniformScaleTransform)}), (std::vector<int>{1, 0, 1}));
  // The strip separates two meshes that could have joined. No neighbours are left to pair up, so
  // all three are drawn singly.
  EXPECT_EQ(Draw({Item(a), Item(strip), Item(b)}), (std::vector<int>{0, 0, 3}));
  // The same cuts between instances of one mesh.
  Mesh* mesh = a->GetCachedMesh();
  MeshRenderer* a2 = MakeMeshObject("A2", mesh);
  MeshRenderer* a3 = MakeMeshObject("A3", mesh);
  EXPECT_EQ(Draw({Item(a), Item(a2), Item(a3, 0, kUniformScaleTransform)}), (std::vector<int>{1, 0, 1}));
  // The odd item now stands in the middle. The first and last match each other, but items are not
  // reordered to bring them together.
  EXPECT_EQ(Draw({Item(a), Item(a2, 0, kUniformScaleTransform), Item(a3)}), (std::vector<int>{0, 0, 3}));
}

TEST_F(MeshRendererTest, AStaticallyBatchedInstanceEndsADynamicRunOfItsMesh)
{
  Mesh* mesh = MakeRowMesh(4);
  MeshRenderer* a = MakeMeshObject("A", mesh);
  MeshRenderer* b = MakeMeshObject("B", mesh);
  MeshRenderer* s = MakeMeshObject("Static", mesh);
  s->SetMaterialCount(1);
  // Assigning a subset index is what makes a renderer count as statically batched, as the next
  // check confirms. The material slot has to exist first.
  s->SetSubsetIndex(0, 0);
  ASSERT_NE(s->GetStaticBatchMeshID(), 0);
  // All three show the same mesh, so the static one has to be told apart by its own state and not
  // by its mesh.
  EXPECT_EQ(Draw({Item(a), Item(b), Item(s)}), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(Draw({Item(a), Item(s), Item(b)}), (std::vector<int>{0, 0, 3}));
}

TEST_F(MeshRendererTest, TangentPassesAreNotDynamicallyBatchedUnderTheDriverWorkaround)
{
  MeshRenderer* a = MakeMeshObject("A", MakeRowMesh(4));
  MeshRenderer* b = MakeMeshObject("B", MakeRowMesh(4));
  // This flag is global, so it applies to both calls below. The difference between them comes from
  // the channels alone.
  gGraphicsCaps.noTangentBatching = true;
  DrawBatchItem items[] = {Item(a), Item(b)};
  ChannelAssignments withTangents = PositionNormalUV();
  // Adds the tangent channel to a pass that could otherwise be batched.
  withTangents.channelMask |= 0x20;
  Device().Clear();
  MeshRenderer::RenderMultiple(items, 2, withTangents);
  EXPECT_EQ(Device().CountOf("EndBatch"), 0);
  // Clears the trace so that the count below belongs to the second call.
  Device().Clear();
  MeshRenderer::RenderMultiple(items, 2, PositionNormalUV());
  EXPECT_EQ(Device().CountOf("EndBatch"), 1) << "without tangents the same pair batches";
}

TEST_F(MeshRendererTest, StaticallyBatchedRenderersOnOneMeshDrawOnce)
{
  Mesh* combined = MakeRowMesh(12);
  // These two submeshes use vertices 4 to 7 and 8 to 10 of the shared row, as a combined mesh
  // keeps several objects in one vertex buffer.
  const uint32_t second[] = {4, 5, 6, 5, 6, 7};
  const uint32_t third[] = {8, 9, 10};
  // The count is raised before submeshes 1 and 2 are filled. Submesh 0 keeps the triangles
  // MakeRowMesh gave it.
  combined->SetSubMeshCount(3);
  combined->SetTrianglesOrStrip(second, 6, 1, false);
  combined->SetTrianglesOrStrip(third, 3, 2, false);
  std::vector<MeshRenderer*> renderers;
  for (int i = 0; i < 3; ++i)
  {
    MeshRenderer* r = MakeMeshObject("Static", combined);
    r->SetMaterialCount(1);
    // Each renderer shows a different submesh of the one mesh, which is what lets their draws be
    // joined.
    r->SetSubsetIndex(0, i);
    EXPECT_EQ(r->GetStaticBatchMeshID(), combined->GetInstanceID());
    renderers.push_back(r);
  }
  EXPECT_EQ(Draw({Item(renderers[0], 0), Item(renderers[1], 1)}), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(Draw({Item(renderers[0], 0), Item(renderers[1], 1), Item(renderers[2], 2, kUniformScaleTransform)}),
            (std::vector<int>{0, 1, 1}))
    << "another transform type starts a new run";
  m_Build->SetEnableDynamicBatching(false);
  // The switch governs dynamic batches alone, so the count is the same as before it was turned
  // off.
  EXPECT_EQ(Draw({Item(renderers[0], 0), Item(renderers[1], 1)}), (std::vector<int>{0, 1, 0})) << "static batches stay on";
}

TEST_F(MeshRendererTest, AFailedBatchBufferFallsBackToSingleDraws)
{
  MeshRenderer* a = MakeMeshObject("A", MakeRowMesh(4));
  MeshRenderer* b = MakeMeshObject("B", MakeRowMesh(4));
  Device().Clear();
  Device().counts = DrawCounts();
  // From here BeginBatch answers false, as if the device had no buffer to give.
  Device().failBatches = true;
  DrawBatchItem items[] = {Item(a), Item(b)};
  MeshRenderer::RenderMultiple(items, 2, PositionNormalUV());
  // No mesh may be appended to a batch that did not begin. Both items still have to appear, so
  // each gets a draw of its own.
  EXPECT_EQ(Device().CountOf("AppendMeshToBatch"), 0);
  EXPECT_EQ(Device().counts.vboDraws, 2);
}

TEST_F(MeshRendererTest, NonUniformScaleDrawsAPrescaledCopyUntilTheScaleIsUniformAgain)
{
  MeshRenderer* renderer = MakeMeshObject("Scaled", MakeRowMesh(4));
  Mesh* source = renderer->GetCachedMesh();
  Transform* t = TransformOf(renderer->GetGameObjectPtr());
  t->SetLocalScale(Vector3f(2, 1, 1));
  Mesh* copy = renderer->GetMeshForRendering();
  // A scale that differs between axes is worked into a copy of the vertices, so the source mesh
  // stays as it is.
  ASSERT_NE(copy, source);
  EXPECT_TRUE((copy->GetHideFlags() & kHideInHierarchy) != 0);
  EXPECT_FLOAT_EQ(copy->GetVertexBegin()[2].x, 2.0f) << "the vertex at x = 1 is drawn at x = 2";
  // The copy is kept between calls, and the pointer comparison shows that the second call does not
  // make another.
  EXPECT_EQ(renderer->GetMeshForRendering(), copy) << "the same scale keeps the copy";

  const Vector3f moved(5, 5, 5);
  source->SetVertices(&moved, 1);
  source->SetVertices(std::vector<Vector3f>(4, moved).data(), 4);
  Mesh* rebuilt = renderer->GetMeshForRendering();
  // All four vertices now lie at x = 5, so the copy has 5 * 2 = 10. The transform did not change,
  // so the rebuild comes from the mesh's change alone.
  EXPECT_FLOAT_EQ(rebuilt->GetVertexBegin()[0].x, 10.0f) << "a changed mesh rebuilds the copy";

  // The scale is 3 but equal on all axes, so no copy is needed: the source is drawn again and the
  // copy is dropped.
  t->SetLocalScale(Vector3f(3, 3, 3));
  EXPECT_EQ(renderer->GetMeshForRendering(), source);
  EXPECT_FALSE(renderer->HasScaledCopy());
}

TEST_F(MeshRendererTest, ADestroyedMeshDrawsNothingUntilAnotherIsAssigned)
{
  Mesh* mesh = MakeRowMesh(4);
  MeshRenderer* renderer = MakeMeshObject("Lost", mesh);
  // The fixture deletes the meshes in its list at teardown. The entry is cleared through a
  // reference so that this mesh is not deleted twice.
  for (Mesh*& kept : m_Meshes)
    if (kept == mesh)
      kept = nullptr;
  DeleteObject(mesh);
  // The renderer must forget the mesh when it dies and not keep the dangling pointer.
  EXPECT_EQ(renderer->GetMeshForRendering(), nullptr);
  Device().counts = DrawCounts();
  renderer->Render(0, PositionNormalUV());
  EXPECT_EQ(Device().counts.vboDraws, 0);
  Mesh* other = MakeRowMesh(4);
  renderer->GetGameObjectPtr()->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(other));
  // Setting a mesh on the filter is enough to make the same renderer draw again.
  renderer->Render(0, PositionNormalUV());
  EXPECT_EQ(Device().counts.vboDraws, 1);
}

TEST_F(MeshRendererTest, ClampedSubMeshOfAnEmptyMeshIsNone)
{
  Mesh* mesh = KeepMesh(NewTestMesh());
  mesh->SetSubMeshCount(0);
  // With no submesh to clamp to, the answer is null for any index, so callers have to check for
  // it.
  EXPECT_EQ(GetClampedSubMesh(*mesh, 0), nullptr);
  EXPECT_EQ(GetClampedSubMesh(*mesh, -1), nullptr);
  Mesh* two = MakeRowMesh(6);
  two->SetSubMeshCount(2);
  // With two submeshes the last index is 1, so 7 is brought down to it.
  EXPECT_EQ(GetClampedSubMesh(*two, 7), &two->GetSubMesh(1));
  // As an unsigned number -1 is the largest value, so it clamps to the last submesh and not to the
  // first.
  EXPECT_EQ(GetClampedSubMesh(*two, -1), &two->GetSubMesh(1)) << "compared unsigned";
}

TEST_F(MeshRendererTest, DrawMeshNowDrawsEverySubmeshAndRestoresTheMatrices)
{
  Mesh* mesh = MakeRowMesh(6);
  const uint32_t second[] = {3, 4, 5};
  mesh->SetSubMeshCount(2);
  mesh->SetTrianglesOrStrip(second, 3, 1, false);
  GfxDevice& device = Device();
  // View, world and placed matrices all differ from each other and from the identity, so a reset
  // to a default would not pass for a restore.
  Matrix4x4f view = Matrix4x4f::Identity();
  view.SetPosition(Vector3f(0, 0, -7));
  Matrix4x4f world = Matrix4x4f::Identity();
  world.SetPosition(Vector3f(1, 2, 3));
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
  Matrix4x4f placed = Matrix4x4f::Identity();
  placed.SetPosition(Vector3f(9, 9, 9));
  Device().counts = DrawCounts();
  // A submesh index of -1 stands for all of them and gives two draws. The next call names submesh
  // 1 and adds one more, which makes three.
  DrawMeshNowMatrix(PositionNormalUV(), *mesh, placed, -1, kNoScaleTransform);
  EXPECT_EQ(Device().counts.vboDraws, 2);
  DrawMeshNowMatrix(PositionNormalUV(), *mesh, placed, 1, kNoScaleTransform);
  EXPECT_EQ(Device().counts.vboDraws, 3);
  // Checked after both calls, element by element, since each call replaces the matrices while it
  // draws.
  for (int i = 0; i < 16; ++i)
  {
    EXPECT_EQ(device.GetViewMatrix().m_Data[i], view.m_Data[i]);
    EXPECT_EQ(device.GetWorldMatrix().m_Data[i], world.m_Data[i]);
  }
}

TEST_F(MeshRendererTest, AReplacedMeshNoLongerReachesTheRenderer)
{
  Mesh* old = MakeRowMesh(4);
  Mesh* fresh = MakeRowMesh(4);
  MeshRenderer* renderer = MakeMeshObject("Swapped", old);
  renderer->GetGameObjectPtr()->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(fresh));
  // Cleared from the fixture's list because the test deletes this mesh itself.
  for (Mesh*& kept : m_Meshes)
    if (kept == old)
      kept = nullptr;
  // Deleted after the swap: if the renderer were still tied to it, this would take away its mesh.
  DeleteObject(old);
  EXPECT_EQ(renderer->GetMeshForRendering(), fresh) << "the old mesh's deletion is not heard";
  Transform* t = TransformOf(renderer->GetGameObjectPtr());
  // An uneven scale makes the renderer keep a copy, and the rebuilding of that copy shows whether
  // it hears of changes to the new mesh.
  t->SetLocalScale(Vector3f(2, 1, 1));
  ASSERT_NE(renderer->GetMeshForRendering(), fresh);
  const Vector3f moved[4] = {Vector3f(7, 0, 0), Vector3f(7, 0, 0), Vector3f(7, 0, 0), Vector3f(7, 0, 0)};
  fresh->SetVertices(moved, 4);
  // The vertices moved to x = 7 and the scale is 2, so 14 shows that the copy was rebuilt from the
  // new data.
  EXPECT_FLOAT_EQ(renderer->GetMeshForRendering()->GetVertexBegin()[0].x, 14.0f) << "the new mesh's change is";
}

TEST_F(MeshRendererTest, TheDrawBatcherQueuesMeshRenderersOfOnePassAndFlushesOnAnother)
{
  MeshRenderer* a = MakeMeshObject("A", MakeRowMesh(4));
  MeshRenderer* b = MakeMeshObject("B", MakeRowMesh(4));
  MeshRenderer* c = MakeMeshObject("C", MakeRowMesh(4));
  const ChannelAssignments batchable = PositionNormalUV();   // bit 1 set
  ChannelAssignments other = batchable;
  // Just the source of the texture coordinates differs, and that is enough to make it another
  // pass.
  other.texCoordSources[0] = 4;
  ChannelAssignments unbatchable;
  // The mask lacks 0x2, so a draw with these channels is not queued at all.
  unbatchable.channelMask = 0x1 | 0x8;
  unbatchable.texCoordSources[0] = 3;
  const Matrix4x4f identity = Matrix4x4f::Identity();

  struct Case
  {
    const char* what;
    std::vector<std::pair<MeshRenderer*, const ChannelAssignments*> > adds;
    int batchesAtFlush;       // dynamic batches drawn by Flush
    int singlesBeforeFlush;   // drawn during the Adds
    int singlesAtFlush;
  };
  // In the third case a waits alone until b arrives with other channels. That flushes a as a
  // single draw, and b and c then form a batch at the final flush.
  const std::vector<Case> cases = {
    {"one pass: one batch at the flush", {{a, &batchable}, {b, &batchable}, {c, &batchable}}, 1, 0, 0},
    {"one queued item is drawn singly", {{a, &batchable}}, 0, 0, 1},
    {"another pass flushes the first item before queuing", {{a, &batchable}, {b, &other}, {c, &other}}, 1, 1, 0},
    {"a pass without the batch bit draws at once", {{a, &unbatchable}, {b, &unbatchable}}, 0, 2, 0},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    Device().Clear();
    Device().counts = DrawCounts();
    // A new batcher for each case, so nothing queued in one carries over to the next.
    DrawBatcher batcher;
    for (const auto& [renderer, channels] : k.adds)
      batcher.Add(renderer, 0, channels, identity, kNoScaleTransform);
    EXPECT_EQ(Device().counts.vboDraws, k.singlesBeforeFlush);
    // In none of the cases do the Adds complete a batch. Batches appear when Flush is called.
    EXPECT_EQ(Device().CountOf("EndBatch"), 0);
    batcher.Flush();
    EXPECT_EQ(Device().CountOf("EndBatch"), k.batchesAtFlush);
    // The counter was not cleared after the Adds, so it holds the singles from both stages.
    EXPECT_EQ(Device().counts.vboDraws, k.singlesBeforeFlush + k.singlesAtFlush);
    EXPECT_EQ(batcher.GetQueuedCount(), 0u);
  }

  // A skinned renderer is not a mesh renderer: drawn at once, whatever the pass, after
  // the draw queued before it.
  Device().Clear();
  Device().counts = DrawCounts();
  GameObject* go = MakeObject("Skinned", Vector3f(0, 0, 0));
  // A plain Renderer carrying the skinned class ID, so the batcher has to decide by class.
  Renderer* skinned = AddTestComponent<Renderer>(*go, ClassID::SkinnedMeshRenderer);
  DrawBatcher batcher;
  batcher.Add(a, 0, &batchable, identity, kNoScaleTransform);
  EXPECT_EQ(batcher.GetQueuedCount(), 1u);
  batcher.Add(skinned, 0, &batchable, identity, kNoScaleTransform);
  // Adding the skinned renderer empties the queue, so the mesh queued before it is drawn first and
  // the skinned one does not wait.
  EXPECT_EQ(batcher.GetQueuedCount(), 0u);
  EXPECT_EQ(Device().counts.vboDraws, 1);
}

// With dynamic batching off a plain renderer cannot join a batch: drawn at once between
// two statically batched ones of the same pass, it comes after the first (a far-to-near
// run of transparent objects blends in its order).
TEST_F(MeshRendererTest, TheDrawBatcherKeepsTheOrderOfADrawMadeAtOnce)
{
  m_Build->SetEnableDynamicBatching(false);
  // The three meshes have 4, 6 and 8 vertices, so the recorded vertex counts tell which object was
  // drawn and when.
  MeshRenderer* a = MakeMeshObject("StaticA", MakeRowMesh(4));
  MeshRenderer* b = MakeMeshObject("Plain", MakeRowMesh(6));
  MeshRenderer* c = MakeMeshObject("StaticC", MakeRowMesh(8));
  for (MeshRenderer* r : {a, c})
  {
    r->SetMaterialCount(1);
    r->SetSubsetIndex(0, 0);
    ASSERT_NE(r->GetStaticBatchMeshID(), 0);
  }
  const ChannelAssignments pass = PositionNormalUV();
  const Matrix4x4f identity = Matrix4x4f::Identity();
  Device().Clear();
  Device().counts = DrawCounts();
  DrawBatcher batcher;
  batcher.Add(a, 0, &pass, identity, kNoScaleTransform);
  batcher.Add(b, 0, &pass, identity, kNoScaleTransform);
  EXPECT_EQ(batcher.GetQueuedCount(), 0u);
  // Adding the plain renderer first flushed the waiting static one, then drew the plain one. The
  // reverse order would read 6, 4.
  EXPECT_EQ(Device().counts.singleVertexCounts, (std::vector<uint32_t>{4, 6}));
  batcher.Add(c, 0, &pass, identity, kNoScaleTransform);
  // The second static renderer could still be joined by others, so it waits for the flush.
  EXPECT_EQ(batcher.GetQueuedCount(), 1u);
  batcher.Flush();
  EXPECT_EQ(Device().counts.singleVertexCounts, (std::vector<uint32_t>{4, 6, 8}));
}

TEST_F(MeshRendererTest, StaticBatchingARowOfRenderersMakesOneCombinedMeshDrawnOnce)
{
  std::vector<MeshRenderer*> row;
  for (int i = 0; i < 3; ++i)
  {
    // The objects stand at x = 0, 10 and 20, so their positions have to survive the move into one
    // shared mesh.
    MeshRenderer* r = MakeMeshObject("Static", MakeRowMesh(4), Vector3f(float(10 * i), 0, 0));
    r->SetMaterialCount(1);
    row.push_back(r);
  }
  // MakeMeshObject sets no materials, and this one is left that way on purpose.
  MeshRenderer* bare = MakeMeshObject("NoMaterial", MakeRowMesh(4));
  row.push_back(bare);
  AABB before[3];
  // Taken before combining, because afterwards the renderers show another mesh.
  for (int i = 0; i < 3; ++i)
    row[size_t(i)]->GetWorldAABB(before[i]);

  const std::vector<Mesh*> made = CombineRenderersForStaticBatching(row, nullptr);
  ASSERT_EQ(made.size(), 1u);
  // The combined mesh is handed to the fixture, which deletes it at teardown.
  KeepMesh(made[0]);
  // Three rows of four vertices. The renderer without a material adds nothing.
  EXPECT_EQ(made[0]->GetVertexCount(), 12u);
  EXPECT_EQ(made[0]->GetSubMeshCount(), 3u);
  EXPECT_EQ(bare->GetStaticBatchMeshID(), 0) << "a renderer without materials is left alone";
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(row[size_t(i)]->GetStaticBatchMeshID(), made[0]->GetInstanceID());
    // The renderers keep their input order: the one at position i shows submesh i of the combined
    // mesh.
    EXPECT_EQ(row[size_t(i)]->GetSubsetIndex(0), i);
    AABB after;
    row[size_t(i)]->GetWorldAABB(after);
    EXPECT_NEAR(after.center.x, before[i].center.x, 1e-4f) << "a batched renderer is culled where it was";
    EXPECT_NEAR(after.extent.y, before[i].extent.y, 1e-4f);
  }
  EXPECT_EQ(Draw({Item(row[0]), Item(row[1]), Item(row[2])}), (std::vector<int>{0, 1, 0}));
  EXPECT_TRUE(CombineRenderersForStaticBatching(row, nullptr).empty()) << "batched renderers are not batched again";
}

TEST_F(MeshRendererTest, StaticBatchingFillsAMeshOfExactly65536Vertices)
{
  std::vector<MeshRenderer*> row;
  for (int i = 0; i < 2; ++i)
  {
    // Two halves of 32768 vertices add up to 65536, whose highest index, 65535, is the largest a
    // 16-bit index can hold.
    MeshRenderer* r = MakeMeshObject("Half", MakeRowMesh(32768), Vector3f(0, float(i), 0));
    r->SetMaterialCount(1);
    row.push_back(r);
  }
  const std::vector<Mesh*> made = CombineRenderersForStaticBatching(row, nullptr);
  // All meshes are registered before the size is checked, because a failed assertion leaves the
  // test and would leak them.
  for (Mesh* m : made)
    KeepMesh(m);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->GetVertexCount(), 65536u) << "16-bit indices still reach every vertex";
  EXPECT_EQ(made[0]->GetSubMeshCount(), 2u);
  for (MeshRenderer* r : row)
    EXPECT_EQ(r->GetStaticBatchMeshID(), made[0]->GetInstanceID());
}

TEST_F(MeshRendererTest, StaticBatchingStartsAnotherMeshBeyond65536Vertices)
{
  std::vector<MeshRenderer*> row;
  for (int i = 0; i < 4; ++i)
  {
    // Two meshes give 60000 vertices and a third would make 90000, past the limit of 65536. The
    // four are therefore split into two pairs.
    MeshRenderer* r = MakeMeshObject("Big", MakeRowMesh(30000), Vector3f(0, float(i), 0));
    r->SetMaterialCount(1);
    row.push_back(r);
  }
  const std::vector<Mesh*> made = CombineRenderersForStaticBatching(row, nullptr);
  for (Mesh* m : made)
    KeepMesh(m);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->GetVertexCount(), 60000u);
  EXPECT_EQ(made[1]->GetVertexCount(), 60000u);
}

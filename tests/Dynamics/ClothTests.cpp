// Interactive cloth stepped by the physics manager: the settings and their range texts,
// welding with and without render duplicates, the receive buffers, sagging, resting
// on a box, attachments, tearing, pausing, and the faults the kit must not see.
#include "Dynamics/PhysicsTestSupport.h"
#include "Filters/Mesh/MeshTestSupport.h"
#include <cmath>
#include "Platform/Bullet/PhysicsCloth.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Support/LogCapture.h"

namespace
{
// Builds cloths on generated meshes, steps them by hand and compares the kit cloth, the receive
// buffers and the render data with worked-out values. Grid and DoubledQuad make meshes that the
// meshes list keeps alive, ClothOf puts a cloth on one of them, and Bar gives it something to hang
// from. ClothSteps then runs the cloth's own fixed update before the manager's, so changed
// settings reach the kit before it simulates. Render data follows the simulation when
// UpdateMeshData is called, so cases that read it call that first.
class ClothFixture : public PhysicsFixture
{
protected:
  // Every cloth step draws from the level's first generator: put it back afterwards.
  void SetUp() override
  {
    PhysicsFixture::SetUp();
    savedRandom = GetLevelRandomState(1);
  }
  void TearDown() override
  {
    // Meshes are cleared after the base tear-down so they outlive it, and the generator state goes
    // back last, after any remaining draws.
    PhysicsFixture::TearDown();
    meshes.clear();
    AccessLevelRandomState(1) = savedRandom;
  }
  LevelRandomState savedRandom{};
  // A flat grid of (n + 1) x (n + 1) vertices, size wide, in the XZ plane, facing up.
  Mesh* Grid(int n, float size, bool normals = true)
  {
    meshes.push_back(MakeMesh());
    Mesh& m = *meshes.back();
    std::vector<Vector3f> v, nrm;
    std::vector<Vector2f> uv;
    for (int z = 0; z <= n; ++z)
      for (int x = 0; x <= n; ++x)
      {
        v.push_back(Vector3f(size * (float(x) / float(n) - 0.5f), 0, size * (float(z) / float(n) - 0.5f)));
        nrm.push_back(Vector3f(0, 1, 0));
        uv.push_back(Vector2f(float(x) / float(n), float(z) / float(n)));
      }
    m.SetVertices(v.data(), uint32_t(v.size()));
    if (normals)
      m.SetNormals(nrm.data(), uint32_t(nrm.size()));
    m.SetUv(0, uv.data(), uint32_t(uv.size()));
    std::vector<uint32_t> t;
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x)
      {
        // For n = 2 the first square has a = 0, b = 1, c = 3, d = 4 and gives the triangles 0 3 1
        // and 1 3 4, both facing up.
        uint32_t a = uint32_t(z * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
        t.insert(t.end(), {a, c, b, b, c, d});
      }
    m.SetTrianglesOrStrip(t.data(), uint32_t(t.size()), 0, false);
    return &m;
  }
  // A quad of four corners, each given twice; the second copies' UVs shifted when seam.
  Mesh* DoubledQuad(bool seam)
  {
    meshes.push_back(MakeMesh());
    Mesh& m = *meshes.back();
    const Vector3f c[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 1), Vector3f(0, 0, 1)};
    std::vector<Vector3f> v(c, c + 4), n(8, Vector3f(0, 1, 0));
    v.insert(v.end(), c, c + 4);
    std::vector<Vector2f> uv;
    // Indices 4 to 7 repeat corners 0 to 3. With a seam their u is 0.5 higher, so a corner has two
    // UVs at one position and a renderer needs both copies.
    for (int i = 0; i < 8; ++i)
      uv.push_back(Vector2f(c[i % 4].x + (seam && i >= 4 ? 0.5f : 0.0f), c[i % 4].z));
    m.SetVertices(v.data(), 8);
    m.SetNormals(n.data(), 8);
    m.SetUv(0, uv.data(), 8);
    // The second triangle uses the copies: 4, 7, 6 are corners 0, 3, 2. The two halves share the
    // diagonal 0-2 by position but not by index, so they hang together only after welding.
    const uint32_t t[] = {0, 2, 1, 4, 7, 6};
    m.SetTrianglesOrStrip(t, 6, 0, false);
    return &m;
  }
  InteractiveCloth* ClothOf(Mesh* mesh, const Vector3f& position, float tearFactor = 0)
  {
    GameObject* go = Make("Cloth", position);
    InteractiveCloth* cloth = Add<InteractiveCloth>(go);
    // The factor goes in before the mesh, so the cloth is built once with its final tearability.
    // Zero is skipped because it is already the default.
    if (tearFactor > 0)
      cloth->SetTearFactor(tearFactor);
    cloth->SetMesh(mesh->GetInstanceID());
    return cloth;
  }
  // A bar 3 wide along x to pin cloth to.
  BoxCollider* Bar(const Vector3f& position)
  {
    BoxCollider* box = Add<BoxCollider>(Make("Bar", position));
    // Reaches 1.5 to each side, enough for the edge of a grid 2 wide, and 0.1 up, down and along
    // z.
    box->SetSize(Vector3f(3, 0.2f, 0.2f));
    return box;
  }
  // The fixed step as the player loop runs it: the cloth's behaviour, then physics.
  void ClothSteps(InteractiveCloth* cloth, int n)
  {
    for (int i = 0; i < n; ++i)
    {
      cloth->FixedUpdate();
      manager->FixedUpdate();
    }
  }
  float LowestY(const Cloth& c)
  {
    // Goes by the result count, not the buffer size: the spare tail of a tearable cloth holds
    // zeros, which would win as the lowest y. An empty cloth gives 1e30.
    float y = 1e30f;
    for (unsigned i = 0; i < c.GetResultVertexCount(); ++i)
      y = std::min(y, c.GetVertices()[i].y);
    return y;
  }
  std::vector<MeshPtr> meshes;
};

TEST_F(ClothFixture, AFreshClothHasTheDocumentedSettings)
{
  InteractiveCloth* c = Add<InteractiveCloth>(Make("Cloth", Vector3f(0, 0, 0)));
  EXPECT_EQ(c->GetBendingStiffness(), 0.0f);
  EXPECT_EQ(c->GetStretchingStiffness(), 1.0f);
  EXPECT_EQ(c->GetDamping(), 0.0f);
  EXPECT_EQ(c->GetThickness(), 0.2f);
  EXPECT_TRUE(c->GetUseGravity());
  EXPECT_FALSE(c->GetSelfCollision());
  EXPECT_EQ(c->GetFriction(), 0.5f);
  EXPECT_EQ(c->GetDensity(), 1.0f);
  EXPECT_EQ(c->GetPressure(), 0.0f);
  EXPECT_EQ(c->GetCollisionResponse(), 0.0f);
  EXPECT_EQ(c->GetTearFactor(), 0.0f);
  EXPECT_EQ(c->GetAttachmentTearFactor(), 0.5f);
  EXPECT_EQ(c->GetAttachmentResponse(), 0.2f);
  EXPECT_FALSE(c->GetIsTeared());
  EXPECT_EQ(c->GetKitCloth(), nullptr);   // no mesh
}

TEST_F(ClothFixture, OutOfRangeSettingsLogTheirTextAndStoreTheBound)
{
  struct Case
  {
    void (*set)(InteractiveCloth&, float);
    float (*get)(const InteractiveCloth&);
    float value;
    const char* text;
    float stored;
  };
  // Lambdas without captures convert to the plain function pointers in Case, so one loop can drive
  // different setters. Where the text says greater than 0, the stored bound is still 0 itself.
  const Case cases[] = {
    {[](InteractiveCloth& c, float v) { c.SetBendingStiffness(v); }, [](const InteractiveCloth& c) { return c.GetBendingStiffness(); }, -1,
     "value must be greater than or equal to 0", 0},
    {[](InteractiveCloth& c, float v) { c.SetBendingStiffness(v); }, [](const InteractiveCloth& c) { return c.GetBendingStiffness(); }, 2,
     "value must be smaller than or equal to 1", 1},
    {[](InteractiveCloth& c, float v) { c.SetStretchingStiffness(v); }, [](const InteractiveCloth& c) { return c.GetStretchingStiffness(); },
     0, "value must be greater than 0", 0},
    {[](InteractiveCloth& c, float v) { c.SetThickness(v); }, [](const InteractiveCloth& c) { return c.GetThickness(); }, -3,
     "value must be greater than 0", 0},
    {[](InteractiveCloth& c, float v) { c.SetDamping(v); }, [](const InteractiveCloth& c) { return c.GetDamping(); }, 1.5f,
     "value must be smaller than or equal to 1", 1},
    {[](InteractiveCloth& c, float v) { c.SetDensity(v); }, [](const InteractiveCloth& c) { return c.GetDensity(); }, -1,
     "value must be greater than 0", 0},
    {[](InteractiveCloth& c, float v) { c.SetAttachmentResponse(v); }, [](const InteractiveCloth& c) { return c.GetAttachmentResponse(); },
     1.5f, "value must be smaller than or equal to 1", 1},
    {[](InteractiveCloth& c, float v) { c.SetFriction(v); }, [](const InteractiveCloth& c) { return c.GetFriction(); }, -0.5f,
     "value must be greater than or equal to 0", 0},
    {[](InteractiveCloth& c, float v) { c.SetPressure(v); }, [](const InteractiveCloth& c) { return c.GetPressure(); }, -2,
     "value must be greater than or equal to 0", 0},
  };
  for (const Case& k : cases)
  {
    // A new cloth for each case keeps one stored bound from affecting the next, and the capture
    // starts after it is built, so the count covers the setter alone.
    InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
    LogCapture log;
    k.set(*c, k.value);
    EXPECT_EQ(log.Count(k.text), 1u) << k.text << " for " << k.value;
    EXPECT_EQ(k.get(*c), k.stored) << k.text;
  }
}

TEST_F(ClothFixture, SettingsReachTheKitClothAsFlags)
{
  InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
  ASSERT_NE(c->GetKitCloth(), nullptr);
  EXPECT_EQ(c->GetKitCloth()->GetFlags() & kClothBending, 0u);   // bending 0 is off
  c->SetBendingStiffness(0.5f);
  EXPECT_NE(c->GetKitCloth()->GetFlags() & kClothBending, 0u);
  // Stored as 0, the lower bound, so the bending flag goes off again just as for a plain 0.
  c->SetBendingStiffness(-1);
  EXPECT_EQ(c->GetKitCloth()->GetFlags() & kClothBending, 0u);
  c->SetDamping(0.5f);
  EXPECT_NE(c->GetKitCloth()->GetFlags() & kClothDamping, 0u);
  c->SetUseGravity(false);
  EXPECT_EQ(c->GetKitCloth()->GetFlags() & kClothGravity, 0u);
  c->SetCollisionResponse(0.5f);
  EXPECT_NE(c->GetKitCloth()->GetFlags() & kClothCollisionTwoWay, 0u);
}

TEST_F(ClothFixture, AnEqualValueMarksNothingSoTheNextStepDoesNotWakeTheCloth)
{
  InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
  // Lets the cloth take over any settings left pending by its creation; otherwise they could wake
  // it in the later step and hide what SetFriction does.
  c->FixedUpdate();
  c->GetKitCloth()->PutToSleep();
  // The default friction is already 0.5, so this changes nothing and must not set the mark.
  c->SetFriction(0.5f);
  EXPECT_FALSE(c->GetSettingsChanged());
  c->FixedUpdate();
  EXPECT_TRUE(c->GetKitCloth()->IsSleeping());
  c->SetFriction(0.25f);
  EXPECT_TRUE(c->GetSettingsChanged());
  c->FixedUpdate();
  EXPECT_FALSE(c->GetKitCloth()->IsSleeping());
}

TEST_F(ClothFixture, WeldingDropsTheMapUnlessRenderingNeedsTheDuplicates)
{
  InteractiveCloth* plain = ClothOf(DoubledQuad(false), Vector3f(0, 5, 0));
  EXPECT_EQ(plain->GetVertexCount(), 4u);
  EXPECT_TRUE(plain->GetWeldMap().empty());
  // Compares addresses, not contents: without a weld map, rendering reads the simulated buffer
  // itself.
  EXPECT_EQ(&plain->GetRenderVertexSource(), &plain->GetVertices());
  EXPECT_EQ(plain->GetRenderVertexCount(), 4u);

  InteractiveCloth* seam = ClothOf(DoubledQuad(true), Vector3f(0, 5, 0));
  EXPECT_EQ(seam->GetVertexCount(), 4u);
  // One entry for each of the 8 mesh vertices, leading to one of the 4 welded ones. The assertion
  // stops the case before the loop below would read past a shorter buffer.
  ASSERT_EQ(seam->GetWeldMap().size(), 8u);
  EXPECT_NE(&seam->GetRenderVertexSource(), &seam->GetVertices());
  EXPECT_EQ(seam->GetRenderVertexCount(), 8u);
  ClothSteps(seam, 5);
  // Copies the stepped positions out to the 8 render vertices; the comparison below reads that
  // buffer, so this has to follow the steps.
  seam->UpdateMeshData();
  // Both copies of a corner are drawn where the simulated corner is.
  for (int i = 0; i < 4; ++i)
  {
    const Vector3f& a = seam->GetRenderVertexSource()[size_t(i)];
    const Vector3f& b = seam->GetRenderVertexSource()[size_t(i + 4)];
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_LT(a.y, 5.0f);   // it fell
  }
}

TEST_F(ClothFixture, TheClothIsBuiltInWorldSpaceAndFallsUnderGravity)
{
  InteractiveCloth* c = ClothOf(Grid(4, 2), Vector3f(3, 10, 0));
  ASSERT_NE(c->GetKitCloth(), nullptr);
  EXPECT_EQ(c->GetVertexCount(), 25u);
  EXPECT_EQ(c->GetResultVertexCount(), 25u);
  // The grid's corner is at 2 * (0 - 0.5) = -1, and the object's x of 3 makes it 2 in world space.
  EXPECT_FLOAT_EQ(c->GetVertices()[0].x, 2.0f);
  EXPECT_FLOAT_EQ(c->GetVertices()[0].y, 10.0f);
  ClothSteps(c, 50);   // 1 s
  for (unsigned i = 0; i < 25; ++i)
  {
    // Free fall over 1 s is 0.5 * 9.81 = 4.905, so y should be near 5.095. The tolerance leaves
    // room for the difference between stepping and the exact formula.
    EXPECT_NEAR(c->GetVertices()[i].y, 10 - 0.5f * 9.81f, 0.3f) << i;
    EXPECT_NEAR(c->GetNormals()[i].y, 1.0f, 0.01f);
  }
}

TEST_F(ClothFixture, ClothHungFromABarSagsAndItsPinnedEdgeStays)
{
  BoxCollider* box = Bar(Vector3f(0, 5, -1));
  InteractiveCloth* c = ClothOf(Grid(6, 2), Vector3f(0, 5, 0));
  c->AttachToCollider(box, false, false);
  // One row of the 7 x 7 grid. The next row is a third of a unit further along z, beyond the bar's
  // half depth of 0.1 plus the default thickness of 0.2.
  EXPECT_EQ(c->GetKitCloth()->GetAttachedVertexCount(), 7);
  ClothSteps(c, 100);
  for (unsigned i = 0; i < 7; ++i)
    EXPECT_NEAR(c->GetVertices()[i].y, 5.0f, 1e-4f);   // the z = -1 row
  // The far edge swings down below the bar.
  EXPECT_LT(LowestY(*c), 4.0f);
  for (unsigned i = 0; i < c->GetResultVertexCount(); ++i)
    EXPECT_TRUE(std::isfinite(c->GetVertices()[i].y));
}

TEST_F(ClothFixture, WindBlowsAHangingClothAside)
{
  BoxCollider* box = Bar(Vector3f(0, 5, -1));
  InteractiveCloth* c = ClothOf(Grid(4, 2), Vector3f(0, 5, 0));
  c->AttachToCollider(box, false, false);
  // Damping takes the swing out, so the cloth is close to rest when its position is read as the
  // reference.
  c->SetDamping(0.1f);
  ClothSteps(c, 150);   // hanging straight down from the bar
  // Vertex 24 is the last of the 5 x 5 grid, on the free edge opposite the bar. At rest it hangs
  // under the bar, at z = -1.
  const float still = c->GetVertices()[24].z;
  EXPECT_NEAR(still, -1.0f, 0.05f);
  c->SetExternalAcceleration(Vector3f(0, 0, 5));
  ClothSteps(c, 100);
  EXPECT_GT(c->GetVertices()[24].z, still + 0.3f);
}

TEST_F(ClothFixture, ClothComesToRestOnABox)
{
  Ground();
  InteractiveCloth* c = ClothOf(Grid(4, 2), Vector3f(0, 1, 0));
  ClothSteps(c, 150);
  const float lowest = LowestY(*c);
  // The lower limit catches a cloth that sank through the ground, the upper one a cloth still well
  // above it after starting at y = 1.
  EXPECT_GT(lowest, -0.05f);
  EXPECT_LT(lowest, 0.4f);
}

TEST_F(ClothFixture, ATearableClothTearsIntoItsReservedRoom)
{
  BoxCollider* box = Bar(Vector3f(0, 5, -1));
  InteractiveCloth* c = ClothOf(Grid(4, 2), Vector3f(0, 5, 0), 0.5f);
  const unsigned n = c->GetVertexCount();
  ASSERT_EQ(n, 25u);
  EXPECT_EQ(c->GetVertices().size(), 50u);   // room for as many again
  // The kit receives the factor plus one: 0.5 becomes 1.5.
  EXPECT_EQ(c->GetKitCloth()->GetDesc().tearFactor, 1.5f);
  // The capacity tail is zero until the cloth tears into it.
  for (size_t i = n; i < 50; ++i)
    EXPECT_EQ(c->GetVertices()[i].y, 0.0f);
  // Turned on before the tearing so that the check further down can see the tear remove it.
  c->SetPressure(1);
  c->AttachToCollider(box, false, false);
  c->SetExternalAcceleration(Vector3f(0, -4000, 0));
  ClothSteps(c, 20);
  EXPECT_TRUE(c->GetIsTeared());
  const unsigned torn = c->GetResultVertexCount();
  // The rip runs across the pull: these steps split five vertices.
  EXPECT_EQ(torn, 30u);
  EXPECT_EQ(c->GetKitCloth()->GetFlags() & kClothPressure, 0u);   // lost for good
  c->SetPressure(2);
  EXPECT_EQ(c->GetKitCloth()->GetFlags() & kClothPressure, 0u);
  // Each new vertex names an original one as its parent, and takes its UV.
  for (unsigned i = n; i < torn; ++i)
    EXPECT_LT(c->GetParentIndices()[i], n);
  // Takes the torn vertices over into the render data. The counts and the UVs copied from the
  // parents are compared after this call.
  c->UpdateMeshData();
  EXPECT_EQ(c->GetVertexCount(), torn);
  EXPECT_EQ(c->GetRenderVertexCount(), torn);
  for (unsigned i = n; i < torn; ++i)
  {
    EXPECT_EQ(c->GetUV(0)[i].x, c->GetUV(0)[c->GetParentIndices()[i]].x);
    EXPECT_EQ(c->GetUV(0)[i].y, c->GetUV(0)[c->GetParentIndices()[i]].y);
  }
  // An index at or above the torn count would point into the unused zero tail of the buffers.
  for (unsigned i = 0; i < c->GetIndexCount(); ++i)
    EXPECT_LT(c->GetIndices()[i], torn);
}

TEST_F(ClothFixture, PressureOnAFlatClothStaysFinite)
{
  // The kit divides the pressure by the enclosed volume, which a flat cloth lacks.
  InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
  c->SetPressure(2);
  EXPECT_NE(c->GetKitCloth()->GetFlags() & kClothPressure, 0u);
  ClothSteps(c, 10);
  for (unsigned i = 0; i < c->GetResultVertexCount(); ++i)
    EXPECT_TRUE(std::isfinite(c->GetVertices()[i].y)) << i;
  // Finite values alone would also fit a cloth that stands still, so this checks that it was
  // really simulated.
  EXPECT_LT(c->GetVertices()[0].y, 5.0f);
}

TEST_F(ClothFixture, TheSameStepsTearTheSameWay)
{
  unsigned counts[2];
  // The generator is not rewound between the two runs, so the second starts from a later state and
  // must still tear into the same number of vertices.
  for (unsigned& count : counts)
  {
    BoxCollider* box = Bar(Vector3f(0, 5, -1));
    InteractiveCloth* c = ClothOf(Grid(4, 2), Vector3f(0, 5, 0), 0.5f);
    c->AttachToCollider(box, false, false);
    c->SetExternalAcceleration(Vector3f(0, -4000, 0));
    ClothSteps(c, 20);
    count = c->GetResultVertexCount();
    // Both objects go before the next run, so the second cloth meets the same empty scene as the
    // first.
    DestroyHierarchy(c->GetGameObjectPtr());
    DestroyHierarchy(box->GetGameObjectPtr());
  }
  EXPECT_EQ(counts[0], counts[1]);
}

TEST_F(ClothFixture, TearFactorChangesRecreateOnlyWhenTearabilityChanges)
{
  InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
  EXPECT_EQ(c->GetVertices().size(), 9u);
  PhysicsCloth* first = c->GetKitCloth();
  EXPECT_EQ(first->GetFlags() & kClothTearable, 0u);
  // Going from 0 to 1 makes the cloth tearable, which needs a new kit cloth and buffers twice as
  // long, 18 for 9 vertices. The pointer in first is not used after this.
  c->SetTearFactor(1);
  ASSERT_NE(c->GetKitCloth(), nullptr);
  EXPECT_NE(c->GetKitCloth()->GetFlags() & kClothTearable, 0u);
  EXPECT_EQ(c->GetVertices().size(), 18u);
  PhysicsCloth* second = c->GetKitCloth();
  // Tearable before and after, so the kit cloth stays the same object and just takes the new
  // factor, 1 + 2 = 3.
  c->SetTearFactor(2);
  EXPECT_EQ(c->GetKitCloth(), second);
  EXPECT_EQ(second->GetDesc().tearFactor, 3.0f);
  c->SetDensity(2);
  // The kit cloth is fetched again after the density change and not compared with second, so the
  // case does not depend on whether it was replaced.
  ASSERT_NE(c->GetKitCloth(), nullptr);
  EXPECT_EQ(c->GetKitCloth()->GetDensity(), 2.0f);
}

TEST_F(ClothFixture, SetMeshRebuildsOnlyForAnotherMeshAndDropsScriptAttachments)
{
  BoxCollider* box = Bar(Vector3f(0, 5, -0.5f));
  Mesh* mesh = Grid(2, 1);
  InteractiveCloth* c = ClothOf(mesh, Vector3f(0, 5, 0));
  // It matters for the finer grid below, whose rows are 0.25 apart: with the default 0.2 the bar
  // would reach 0.1 + 0.2 = 0.3 and take a second row, while 0.1 + 0.05 = 0.15 takes one.
  c->SetThickness(0.05f);   // only the row inside the bar
  c->AttachToCollider(box, true, false);
  EXPECT_EQ(c->GetKitCloth()->GetAttachedVertexCount(), 3);
  c->SetMesh(mesh->GetInstanceID());
  EXPECT_EQ(c->GetKitCloth()->GetAttachedVertexCount(), 3);   // the same mesh: nothing happens
  ClothAttachment stored;
  stored.m_Collider = PPtr<Collider>(box);
  // Written straight into the stored list, so the running cloth does not notice it until the next
  // rebuild attaches from that list.
  c->GetAttachedColliders().push_back(stored);
  c->SetMesh(Grid(4, 1)->GetInstanceID());
  ASSERT_NE(c->GetKitCloth(), nullptr);
  EXPECT_EQ(c->GetVertexCount(), 25u);
  EXPECT_EQ(c->GetKitCloth()->GetAttachedVertexCount(), 5);   // the stored attachment only
  c->SetMesh(0);
  EXPECT_EQ(c->GetKitCloth(), nullptr);
  EXPECT_EQ(c->GetVertexCount(), 0u);
}

TEST_F(ClothFixture, ADestroyedAttachmentColliderLetsTheClothFall)
{
  BoxCollider* box = Bar(Vector3f(0, 5, -0.5f));
  InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
  c->AttachToCollider(box, false, true);
  ClothSteps(c, 5);
  DestroyHierarchy(box->GetGameObjectPtr());
  // Checked before any further step: the vertices are let go when the collider is destroyed, not
  // at the next simulation.
  EXPECT_EQ(c->GetKitCloth()->GetAttachedVertexCount(), 0);
  ClothSteps(c, 25);
  EXPECT_LT(c->GetVertices()[0].y, 4.5f);
}

TEST_F(ClothFixture, TwoWayAttachmentsPullOnTheirBody)
{
  // A light body holding a heavy cloth: two-way it is dragged down, one-way it floats.
  float drops[2];
  // The loop value is both the two-way argument and the index into drops, so drops[0] is one-way
  // and drops[1] two-way.
  for (int twoWay = 0; twoWay < 2; ++twoWay)
  {
    Rigidbody* holder = Crate("Holder", Vector3f(0, 5, -0.5f));
    // Without gravity on the holder, any drop measured below comes from the cloth pulling on it.
    holder->SetUseGravity(false);
    holder->SetMass(0.1f);
    InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
    c->SetDensity(20);
    // Raised from the default 0.2 so the pull on the light holder is strong enough to measure.
    c->SetAttachmentResponse(1);
    c->AttachToCollider(holder->GetGameObjectPtr()->QueryComponent<BoxCollider>(), false, twoWay != 0);
    ClothSteps(c, 30);
    drops[twoWay] = 5 - PositionOf(holder).y;
    DestroyHierarchy(c->GetGameObjectPtr());
    DestroyHierarchy(holder->GetGameObjectPtr());
  }
  EXPECT_NEAR(drops[0], 0.0f, 1e-3f);
  EXPECT_GT(drops[1], 0.05f);
}

TEST_F(ClothFixture, PauseRequestsAreCounted)
{
  InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
  c->PauseSimulation(true);
  c->PauseSimulation(true);
  EXPECT_TRUE(c->GetKitCloth()->IsSleeping());
  EXPECT_NE(c->GetKitCloth()->GetFlags() & kClothStatic, 0u);
  // Two requests were made, so this one brings the count from 2 to 1 and the cloth must stay
  // asleep; the second release further down wakes it.
  c->PauseSimulation(false);
  EXPECT_TRUE(c->GetKitCloth()->IsSleeping());
  const float before = c->GetVertices()[0].y;
  ClothSteps(c, 5);
  // Exact equality is meant here, since a paused cloth must not move at all.
  EXPECT_EQ(c->GetVertices()[0].y, before);
  c->PauseSimulation(false);
  EXPECT_FALSE(c->GetKitCloth()->IsSleeping());
  ClothSteps(c, 5);
  EXPECT_LT(c->GetVertices()[0].y, before);
}

TEST_F(ClothFixture, AClothDisabledBeforeCreationExistsButSleeps)
{
  // Built without Make because the object has to stay inactive until Activate below; its ID is
  // therefore added to the fixture's list by hand.
  GameObject* go = MakeTransformObject("Cloth");
  objects.push_back(go->GetInstanceID());
  TransformOf(go)->SetPosition(Vector3f(0, 5, 0));
  InteractiveCloth* c = Add<InteractiveCloth>(go);
  c->SetMesh(Grid(2, 1)->GetInstanceID());   // an inactive object makes it at once too
  // Disabling counts as one pause request, which the activation below must keep, and enabling
  // takes it back.
  c->SetEnabled(false);
  go->Activate();
  ASSERT_NE(c->GetKitCloth(), nullptr);
  EXPECT_EQ(c->GetPauseCount(), 1);
  EXPECT_TRUE(c->GetKitCloth()->IsSleeping());
  c->SetEnabled(true);
  EXPECT_EQ(c->GetPauseCount(), 0);
  EXPECT_FALSE(c->GetKitCloth()->IsSleeping());
}

TEST_F(ClothFixture, DeactivatingTheObjectReleasesTheKitCloth)
{
  InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
  EXPECT_EQ(GetDynamicsScene()->GetClothCount(), 1);
  // Unlike disabling, which just pauses, this removes the kit cloth from the scene and empties the
  // buffers. Activating builds it again from the mesh that is still set.
  c->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  EXPECT_EQ(GetDynamicsScene()->GetClothCount(), 0);
  EXPECT_EQ(c->GetVertexCount(), 0u);
  c->GetGameObjectPtr()->Activate();
  EXPECT_EQ(GetDynamicsScene()->GetClothCount(), 1);
}

TEST_F(ClothFixture, AMeshWithoutNormalsBuildsWithZeroNormalsAfterItsText)
{
  // Starts before the cloth is made, because the text is logged while it is being built.
  LogCapture log;
  InteractiveCloth* c = ClothOf(Grid(2, 1, false), Vector3f(0, 5, 0));
  EXPECT_EQ(log.Count("Cloth simulation requires normals!"), 1u);
  ASSERT_NE(c->GetKitCloth(), nullptr);
}

TEST_F(ClothFixture, MeshesTheKitCannotTakeMakeNoCloth)
{
  {
    // Vertices without triangles: cooking fails.
    meshes.push_back(MakeMesh());
    Mesh& m = *meshes.back();
    const Vector3f v[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)};
    m.SetVertices(v, 3);
    LogCapture log;
    InteractiveCloth* c = ClothOf(&m, Vector3f(0, 5, 0));
    EXPECT_EQ(log.Count("Failed cooking cloth"), 1u);
    EXPECT_EQ(c->GetKitCloth(), nullptr);
  }
  {
    // More vertices than 16-bit indices reach.
    meshes.push_back(MakeMesh());
    Mesh& m = *meshes.back();
    std::vector<Vector3f> v;
    // 16-bit indices run from 0 to 65535 and so reach 65536 vertices; this is one more.
    for (int i = 0; i < 65537; ++i)
      v.push_back(Vector3f(float(i % 300), 0, float(i / 300)));
    m.SetVertices(v.data(), uint32_t(v.size()));
    // With 300 vertices to a row, index 300 is the point (0, 0, 1), so this is a proper triangle
    // and the vertex count is what rules the mesh out.
    const uint32_t t[] = {0, 1, 300};
    m.SetTrianglesOrStrip(t, 3, 0, false);
    InteractiveCloth* c = ClothOf(&m, Vector3f(0, 5, 0));
    EXPECT_EQ(c->GetKitCloth(), nullptr);
  }
  EXPECT_EQ(GetDynamicsScene()->GetClothCount(), 0);
}

TEST_F(ClothFixture, AStretchingOfZeroIsTheSoftestTheKitTakes)
{
  BoxCollider* box = Bar(Vector3f(0, 5, -0.5f));
  InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
  c->AttachToCollider(box, false, false);
  c->SetStretchingStiffness(0);
  ClothSteps(c, 50);
  for (unsigned i = 0; i < c->GetResultVertexCount(); ++i)
    EXPECT_TRUE(std::isfinite(c->GetVertices()[i].y) && std::isfinite(c->GetNormals()[i].y)) << i;
  // The cloth is 1 long and pinned at y = 5, so unstretched it could reach no lower than 4.
  EXPECT_LT(LowestY(*c), 4.0f);   // very soft: stretched well past its size
}

TEST_F(ClothFixture, ForcesPushOnlyTheVerticesWithinTheRadius)
{
  InteractiveCloth* c = ClothOf(Grid(4, 4), Vector3f(0, 5, 0));
  c->SetUseGravity(false);
  // The push is centred on vertex 0, and its radius takes in the neighbours at distance 1 and
  // 1.41. Vertex 24, at the opposite corner, is about 5.7 away.
  c->AddForceAtPosition(Vector3f(0, 10, 0), Vector3f(-2, 5, -2), 1.5f, 2);
  ClothSteps(c, 3);
  EXPECT_GT(c->GetVertices()[0].y, 5.05f);
  EXPECT_NEAR(c->GetVertices()[24].y, 5.0f, 0.02f);
}

TEST_F(ClothFixture, TheRandomAccelerationDrawsThreeTimesPerStep)
{
  InteractiveCloth* c = ClothOf(Grid(2, 1), Vector3f(0, 5, 0));
  c->SetExternalAcceleration(Vector3f(1, 2, 3));
  // A copy of the generator as it stands before the step. Drawing from the copy three times and
  // comparing it with the generator afterwards shows how many draws the step made.
  Rand before = Cloth::AcquireRandom();
  c->FixedUpdate();
  const PxVec3 a = c->GetKitCloth()->GetExternalAcceleration();
  EXPECT_EQ(a.x, 1.0f);
  EXPECT_EQ(a.y, 2.0f);
  EXPECT_EQ(a.z, 3.0f);
  before.Get();
  before.Get();
  before.Get();
  Rand after = Cloth::AcquireRandom();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.w, before.w);
  Rand r(7);
  // The vector gives half sizes, so each component may lie on either side of zero up to 1, 2 and
  // 3.
  const Vector3f p = Cloth::RandomPointInsideCube(r, Vector3f(1, 2, 3));
  EXPECT_LE(std::fabs(p.x), 1.0f);
  EXPECT_LE(std::fabs(p.y), 2.0f);
  EXPECT_LE(std::fabs(p.z), 3.0f);
}
}

// Skinned cloth on a skinned renderer, frames run as the player runs them (LateUpdate,
// then the physics manager's skinned-cloth step): the defaults, the coefficients, the
// cloth following its skin within each vertex's max distance, the backstop, fading,
// and a destroyed cloth leaving its renderer.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <thread>
#include "MeshRendererTestSupport.h"
#include "Platform/Bullet/PhysicsCloth.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Support/SafeRead.h"
#include "Serialize/SerializeTestUtilities.h"

namespace
{
// Vertices are numbered row by row, index = z * kSide + x, so the pinned row is indices 0 to 3 and
// the free vertices start at index kSide.
constexpr int kSide = 4;   // a 4 x 4 sheet in the XZ plane, facing up, its z = 0 row pinned

// Gives each test its own physics manager and clock, then lets it build capes with Make, advance
// them with Frame and compare Drawn with Rest. Make keeps its latest bone, renderer and cloth in
// members, and Frame and Drawn act on those alone, so a test that destroys one of them must clear
// or replace the pointer before the next Frame or Drawn.
class SkinnedClothTest : public MeshRendererFixture
{
protected:
  void SetUp() override
  {
    MeshRendererFixture::SetUp();
    // Saved before anything is created and put back in TearDown, so that random draws made during
    // a test do not leak into later ones.
    savedRandom = GetLevelRandomState(1);
    physics = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    physics->Reset();
    physicsSlot = std::make_unique<ScopedManagerSlot>(kPhysicsManager, physics);
    physics->Awake(kAwakeNoReason);
    time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    timeSlot = std::make_unique<ScopedManagerSlot>(kTimeManager, time);
    time->SetTime(0);
  }
  // Takes things down in order of dependence: the objects with their cloths, then the physics step
  // that lets go of the empty scene, then each slot before the manager it holds, so that no slot
  // is left pointing at a deleted manager.
  void TearDown() override
  {
    // Ids are kept rather than pointers because a test may already have destroyed an object; its
    // id then no longer resolves and is passed over.
    for (int id : made)
      if (GameObject* go = dynamic_instanceID_cast<GameObject>(id))
        DestroyHierarchy(go);
    physics->UpdateSkinnedCloth();   // releases the emptied cloth scene
    physicsSlot.reset();
    DeleteObject(physics);
    timeSlot.reset();
    DeleteObject(time);
    AccessLevelRandomState(1) = savedRandom;
    MeshRendererFixture::TearDown();
  }

  Mesh* Sheet()
  {
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    m_Meshes.push_back(mesh);
    std::vector<Vector3f> v, n;
    for (int z = 0; z < kSide; ++z)
      for (int x = 0; x < kSide; ++x)
      {
        v.push_back(Vector3f(float(x) * 0.3f, 0, float(z) * 0.3f));
        n.push_back(Vector3f(0, 1, 0));
      }
    mesh->SetVertices(v.data(), uint32_t(v.size()));
    mesh->SetNormals(n.data(), uint32_t(n.size()));
    std::vector<uint32_t> t;
    for (int z = 0; z + 1 < kSide; ++z)
      for (int x = 0; x + 1 < kSide; ++x)
      {
        // The corners of a cell: with x = 0 and z = 0 they are a = 0, b = 1, c = 4, d = 5, giving
        // the triangles 0,4,1 and 1,4,5. In this order (c - a) x (b - a) points to +Y, the same
        // way as the normals.
        uint32_t a = uint32_t(z * kSide + x), b = a + 1, c = a + kSide, d = c + 1;
        t.insert(t.end(), {a, c, b, b, c, d});
      }
    mesh->SetTrianglesOrStrip(t.data(), uint32_t(t.size()), 0, false);
    std::vector<BoneInfluence> skin(v.size());
    for (BoneInfluence& b : skin)
      b.weight[0] = 1;
    EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), uint32_t(skin.size())));
    Matrix4x4f pose = Matrix4x4f::Identity();
    mesh->SetBindposes(&pose, 1);
    mesh->Awake(kAwakeInstantiateOrCreate);
    return mesh;
  }

  // A renderer of one bone with a skinned cloth; the cloth's free vertices get maxDistance
  // and backstop radius as given.
  void Make(float maxDistance, float backstop)
  {
    GameObject* boneObject = MakeTransformObject("Bone");
    made.push_back(boneObject->GetInstanceID());
    bone = TransformOf(boneObject);
    boneObject->Activate();
    GameObject* go = MakeTransformObject("Cape");
    made.push_back(go->GetInstanceID());
    renderer = AddTestComponent<SkinnedMeshRenderer>(*go);
    renderer->SetBones({bone->GetInstanceID()});
    renderer->SetMesh(Sheet());
    go->Activate();
    renderer->BecameVisible();
    cloth = AddTestComponent<SkinnedCloth>(*go);
    // SetCoefficients takes a bare pointer with no count, so the array handed back needs an entry
    // for each coefficient the cloth has. Starting from a copy of its own list ensures that and
    // keeps the fields not set here, such as the bias, at their defaults.
    std::vector<ClothConstrainCoefficients> c(cloth->GetCoefficients());
    for (size_t i = kSide; i < c.size(); ++i)
    {
      c[i].maxDistance = maxDistance;
      c[i].collisionSphereRadius = backstop;
    }
    for (int i = 0; i < kSide; ++i)
      c[size_t(i)].maxDistance = 0;
    cloth->SetCoefficients(c.data());
  }

  // Moves the clock on by a sixtieth of a second, then feeds the cloth before the physics step
  // that simulates it. With no cloth the step still runs, which the tests of destroyed objects
  // need.
  void Frame()
  {
    frame += 1;
    time->SetTime(double(frame) / 60.0);
    if (cloth != nullptr)
      cloth->LateUpdate();
    physics->UpdateSkinnedCloth();
  }
  // Vertex i of the renderer's skinned buffer (the cloth's result once it ran).
  Vector3f Drawn(int i)
  {
    Vector3f p;
    const size_t stride = renderer->GetMesh()->GetVertexData().GetVertexSize();
    // Reads the position from the start of the vertex, stepping by the mesh's full vertex size. A
    // Frame must have filled the buffer first.
    std::memcpy(&p, renderer->GetCPUSkinBuffer().data() + stride * size_t(i), sizeof(p));
    return p;
  }
  // Vertex 6, for example, has x = 6 % 4 = 2 and z = 6 / 4 = 1, so it rests at (0.6, 0, 0.3). This
  // is the skin's place only while the bone stands at the origin.
  Vector3f Rest(int i) const { return Vector3f(float(i % kSide) * 0.3f, 0, float(i / kSide) * 0.3f); }

  PhysicsManager* physics = nullptr;
  TimeManager* time = nullptr;
  std::unique_ptr<ScopedManagerSlot> physicsSlot, timeSlot;
  LevelRandomState savedRandom{};
  std::vector<int> made;
  Transform* bone = nullptr;
  SkinnedMeshRenderer* renderer = nullptr;
  SkinnedCloth* cloth = nullptr;
  int frame = 0;
};

TEST_F(SkinnedClothTest, AMadeClothHoldsOneDefaultCoefficientPerWeldedVertexAndLinksItsRenderer)
{
  GameObject* go = MakeTransformObject("Lonely");
  made.push_back(go->GetInstanceID());
  go->Activate();
  SkinnedCloth* alone = AddTestComponent<SkinnedCloth>(*go);
  EXPECT_EQ(alone->GetWorldVelocityScale(), 0.5f);
  EXPECT_EQ(alone->GetWorldAccelerationScale(), 1.0f);
  EXPECT_TRUE(alone->GetCoefficients().empty()) << "no renderer, no cloth";
  EXPECT_EQ(alone->GetKitCloth(), nullptr);

  GameObject* boneObject = MakeTransformObject("Bone");
  made.push_back(boneObject->GetInstanceID());
  GameObject* skinned = MakeTransformObject("Skinned");
  made.push_back(skinned->GetInstanceID());
  renderer = AddTestComponent<SkinnedMeshRenderer>(*skinned);
  renderer->SetBones({TransformOf(boneObject)->GetInstanceID()});
  renderer->SetMesh(Sheet());
  skinned->Activate();
  cloth = AddTestComponent<SkinnedCloth>(*skinned);
  ASSERT_NE(cloth->GetKitCloth(), nullptr);
  EXPECT_EQ(renderer->GetCloth(), cloth);
  // No two vertices of the sheet share a position, so welding merges none and the count is the
  // mesh's full 16.
  ASSERT_EQ(cloth->GetCoefficients().size(), size_t(kSide * kSide));
  for (const ClothConstrainCoefficients& c : cloth->GetCoefficients())
  {
    EXPECT_EQ(c.maxDistance, 0.05f);
    EXPECT_EQ(c.maxDistanceBias, 0.0f);
    EXPECT_EQ(c.collisionSphereRadius, 0.5f);
    EXPECT_EQ(c.collisionSphereDistance, 0.0f);
  }
  EXPECT_EQ(cloth->GetBlend(), 0.0f) << "fades in from the skin";
}

TEST_F(SkinnedClothTest, TheClothFollowsItsSkinWithinEachVertexsMaxDistance)
{
  struct Case
  {
    const char* name;
    float backstop;
    bool sags;
  };
  // Both cases allow a distance of 0.2; only the backstop radius differs. The backstop's distance
  // stays at its default 0, so the sphere of radius 0.5 touches the skin from beneath and leaves
  // no room to sag.
  const Case cases[] = {
    {"no backstop: the free rows fall below the skin", 0, true},
    {"a backstop under the skin: nothing goes below it", 0.5f, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Make(0.2f, c.backstop);
    // Half a second of frames, enough for the blend to climb from 0 to 1, so that the distances
    // below are those of the cloth and not of a mix with the skin.
    for (int f = 0; f < 30; ++f)
      Frame();
    EXPECT_EQ(cloth->GetBlend(), 1.0f);
    float lowest = 0;
    for (int i = 0; i < kSide * kSide; ++i)
    {
      const float off = Magnitude(Drawn(i) - Rest(i));
      if (i < kSide)
        EXPECT_LT(off, 1e-5f) << "pinned vertex " << i;
      else
        EXPECT_LE(off, 0.2f + 1e-3f) << "vertex " << i;
      lowest = std::min(lowest, Drawn(i).y);
    }
    if (c.sags)
      EXPECT_LT(lowest, -0.1f);
    else
      EXPECT_GT(lowest, -1e-3f);

    // The bone carries the skin away: the cloth comes along, still within reach.
    for (int f = 1; f <= 20; ++f)
    {
      // By frame 20 the skin has gone 2 units, ten times the reach. A cloth left behind would
      // already fail at frame 3, where the skin is 0.3 away and the limit is 0.2.
      bone->SetPosition(Vector3f(0.1f * float(f), 0, 0));
      Frame();
      for (int i = 0; i < kSide * kSide; ++i)
        ASSERT_LE(Magnitude(Drawn(i) - (Rest(i) + Vector3f(0.1f * float(f), 0, 0))), 0.2f + 1e-3f) << "frame " << f << " vertex " << i;
    }
    // Until the next Make the members still name these destroyed objects, so no Frame or Drawn may
    // come in between.
    for (int id : made)
      if (GameObject* go = dynamic_instanceID_cast<GameObject>(id))
        DestroyHierarchy(go);
    made.clear();
  }
}

TEST_F(SkinnedClothTest, FadingOutLowersTheBlendByFrameAndDisablesTheClothAtZero)
{
  Make(0.2f, 0);
  Frame();
  cloth->SetEnabledFading(true, 0);
  Frame();
  EXPECT_EQ(cloth->GetBlend(), 1.0f) << "a fade time of 0 is at once";
  cloth->SetEnabledFading(false, 2);
  Frame();
  // One frame of a two second fade: (1 / 60) / 2 = 0.00833, so the blend drops from 1 to about
  // 0.99167.
  EXPECT_NEAR(cloth->GetBlend(), 1.0f - (1.0f / 60.0f) / 2.0f, 1e-5f);
  cloth->SetEnabledFading(false, 0);
  Frame();
  EXPECT_EQ(cloth->GetBlend(), 0.0f);
  // The frame that brings the blend to 0 also disables the cloth, which unlinks it from the
  // renderer and counts as one pause.
  EXPECT_FALSE(cloth->GetEnabled());
  EXPECT_EQ(renderer->GetCloth(), nullptr) << "a disabled cloth leaves its renderer";
  EXPECT_EQ(cloth->GetPauseCount(), 1);
}

TEST_F(SkinnedClothTest, ADestroyedClothLeavesItsRendererWhichIsSkinnedAsUsual)
{
  Make(0.2f, 0);
  Frame();
  ASSERT_EQ(renderer->GetCloth(), cloth);
  DestroyObjectImmediate(cloth);
  cloth = nullptr;
  EXPECT_EQ(renderer->GetCloth(), nullptr);
  bone->SetPosition(Vector3f(0, 3, 0));
  Frame();   // would feed the freed cloth
  // With the link gone the renderer no longer waits for the cloth pass, so the frame's ordinary
  // pass must give it a buffer.
  SkinnedMeshRenderer::SkinAll(true);
  EXPECT_NE(renderer->GetDestinationVBO(), nullptr);
}

// The stored form a scene file holds, read back by the loader's safe reader into a fresh
// cloth on another renderer of the same mesh: the coefficients survive its creation.
TEST_F(SkinnedClothTest, TheStoredCoefficientsAndScalesComeBackFromASceneFile)
{
  Make(0.3f, 0.25f);
  cloth->SetWorldVelocityScale(0.125f);
  cloth->SetWorldAccelerationScale(3);
  TypeTree tree;
  GenerateTypeTree(*cloth, tree);
  const TypeTree* coefficients = FindTypeTreeByPath(tree, "m_Coefficients");
  ASSERT_NE(coefficients, nullptr);
  EXPECT_EQ(coefficients->m_MetaFlag & 0x1u, 0x1u);
  const TypeTree* radius = FindTypeTreeByPath(tree, "m_Coefficients.Array.data.collisionSphereRadius");
  ASSERT_NE(radius, nullptr);
  EXPECT_EQ(std::string(radius->m_Father->m_Type.c_str()), "ClothConstrainCoefficients");
  EXPECT_NE(FindTypeTreeByPath(tree, "m_WorldAccelerationScale"), nullptr);
  EXPECT_NE(FindTypeTreeByPath(tree, "m_ExternalAcceleration"), nullptr);
  MemoryStreamBuffer bytes = WriteDirect(*cloth);

  GameObject* go = MakeTransformObject("Loaded");
  made.push_back(go->GetInstanceID());
  SkinnedMeshRenderer* other = AddTestComponent<SkinnedMeshRenderer>(*go);
  other->SetBones({bone->GetInstanceID()});
  other->SetMesh(renderer->GetMesh());
  go->Activate();
  // Built by hand rather than with AddTestComponent because the stored data has to be read before
  // the component joins the object. Joining is when the cloth is created from the renderer, and
  // that step must keep the coefficients already read: with defaults in their place, the 0 and 0.3
  // checked below would both be 0.05.
  SkinnedCloth* loaded = static_cast<SkinnedCloth*>(CreateObjectOfClass(ClassID::SkinnedCloth, 0, kMemBaseObject, kCreateObjectDefault));
  loaded->Reset();
  SafeReadObject(*loaded, tree, bytes);
  go->AddComponentInternal(loaded);
  ASSERT_NE(loaded->GetKitCloth(), nullptr);
  EXPECT_EQ(other->GetCloth(), loaded);
  EXPECT_EQ(loaded->GetWorldVelocityScale(), 0.125f);
  EXPECT_EQ(loaded->GetWorldAccelerationScale(), 3.0f);
  ASSERT_EQ(loaded->GetCoefficients().size(), size_t(kSide * kSide));
  EXPECT_EQ(loaded->GetCoefficients()[0].maxDistance, 0.0f);
  EXPECT_EQ(loaded->GetCoefficients()[kSide].maxDistance, 0.3f);
  EXPECT_EQ(loaded->GetCoefficients()[kSide].collisionSphereRadius, 0.25f);
}

// A cloth renderer has no business with skinned cloth, but data can put one there: taking
// a result must not write render copies a simulation-only cloth does not have.
TEST_F(SkinnedClothTest, TakingAResultOfASkinnedClothKeepsToItsSimulatedBuffers)
{
  Make(0.2f, 0);
  Frame();
  Frame();
  ASSERT_FALSE(cloth->GetWeldMap().empty());
  ASSERT_NE(cloth->GetResultVertexCount(), 0u);
  cloth->UpdateMeshData();
  EXPECT_EQ(&cloth->GetRenderVertexSource(), &cloth->GetVertices());
  EXPECT_EQ(cloth->GetRenderVertexCount(), unsigned(kSide * kSide));
}

TEST_F(SkinnedClothTest, AnUnseenRendererPausesItsClothAndARendererDestroyedFirstIsForgotten)
{
  Make(0.2f, 0);
  Frame();
  // Pauses are counted: the count is 1 and the cloth sleeps while its renderer is unseen, then it
  // returns to 0 and the cloth wakes.
  renderer->BecameInvisible();
  EXPECT_EQ(cloth->GetPauseCount(), 1);
  EXPECT_TRUE(cloth->GetKitCloth()->IsSleeping());
  renderer->BecameVisible();
  EXPECT_EQ(cloth->GetPauseCount(), 0);
  EXPECT_FALSE(cloth->GetKitCloth()->IsSleeping());

  DestroyObjectImmediate(renderer);
  renderer = nullptr;
  Frame();   // nothing feeds the cloth now, and its scene still steps
  DestroyObjectImmediate(cloth);   // must not reach the gone renderer
  cloth = nullptr;
  Frame();
}

// Several capes spread over scenes of their own, each stepped as a job: the results on
// worker threads are the ones the main thread gets alone, bit for bit.
TEST_F(SkinnedClothTest, CapesInSeparateScenesStepOnWorkersAsTheyDoInline)
{
  // The lambda below creates and destroys the process's scheduler itself, so it cannot run beside
  // one that already exists.
  if (GetJobSchedulerInstance() != nullptr)
    GTEST_SKIP() << "the process already has a scheduler";
  auto run = [this](int workers) {
    CreateJobScheduler(workers);
    std::vector<SkinnedCloth*> cloths;
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<Transform*> bones;
    for (int k = 0; k < 6; ++k)
    {
      Make(0.2f + 0.05f * float(k), 0);
      cloths.push_back(cloth);
      renderers.push_back(renderer);
      bones.push_back(bone);
    }
    std::vector<const PhysicsScene*> scenes;
    for (SkinnedCloth* c : cloths)
      scenes.push_back(&c->GetKitCloth()->GetScene());
    for (int f = 1; f <= 20; ++f)
    {
      // Written out instead of calling Frame, which feeds only the latest cloth: all six must be
      // fed before the one shared physics step. The clock carries on into the second run as frames
      // 21 to 40, but the bones follow f and so trace the same path.
      time->SetTime(double(++frame) / 60.0);
      for (size_t k = 0; k < cloths.size(); ++k)
      {
        bones[k]->SetPosition(Vector3f(0.05f * float(f) * float(k + 1), 0, 0));
        cloths[k]->LateUpdate();
      }
      physics->UpdateSkinnedCloth();
    }
    std::string bytes;
    for (SkinnedMeshRenderer* r : renderers)
    {
      renderer = r;
      for (int i = 0; i < kSide * kSide; ++i)
      {
        const Vector3f p = Drawn(i);
        bytes.append(reinterpret_cast<const char*>(&p), sizeof(p));
      }
    }
    for (int id : made)
      if (GameObject* go = dynamic_instanceID_cast<GameObject>(id))
        DestroyHierarchy(go);
    made.clear();
    physics->UpdateSkinnedCloth();
    DestroyJobScheduler();
    std::sort(scenes.begin(), scenes.end());
    // Sorting brings equal pointers together so that unique leaves one per scene; the capes are
    // destroyed by now, and only addresses are compared. The expected number depends on the
    // machine and not on the workers asked for: 6 with two or more hardware threads, 1 with fewer
    // or when the count is reported as 0.
    EXPECT_EQ(std::unique(scenes.begin(), scenes.end()) - scenes.begin(), std::thread::hardware_concurrency() < 2 ? 1 : 6);
    return bytes;
  };
  const std::string alone = run(0);
  const std::string workers = run(5);
  ASSERT_EQ(alone.size(), size_t(6 * kSide * kSide) * sizeof(Vector3f));
  EXPECT_TRUE(alone == workers);
  renderer = nullptr;
  cloth = nullptr;
}
}

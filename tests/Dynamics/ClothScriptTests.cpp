// Cloth as scripts see it: a script making a hung cloth through the bindings, stepped
// by the player loop's fixed step; the binding texts and null cases.
#include <string>
#include "Dynamics/PhysicsScriptFixture.h"
#include "Filters/Mesh/MeshTestSupport.h"
#include "Platform/Bullet/PhysicsCloth.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Filters/MeshRenderers/ClothRenderer.h"
#include "Runtime/GameCode/BehaviourUpdateList.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Support/LogCapture.h"

namespace
{
// Runs managed probes and one script against native cloths, then compares the text they return
// with the native state. MadeCloth builds a small mesh, keeps it in the meshes list and puts a
// cloth on it; Probe hands that cloth to a named managed method and returns the result as a
// string. One case lets the script build the cloth and finds it afterwards by class. The generator
// state is saved before each case and restored after it, because stepping a cloth draws from it.
class ClothScriptTest : public PhysicsScriptFixture
{
protected:
  void SetUp() override
  {
    PhysicsScriptFixture::SetUp();
    savedRandom = GetLevelRandomState(1);
  }
  void TearDown() override
  {
    // The base tear-down runs first so the meshes outlive it, and the generator is written back
    // last, after anything that could still draw from it.
    PhysicsScriptFixture::TearDown();
    meshes.clear();
    AccessLevelRandomState(1) = savedRandom;
  }
  std::string Probe(const char* probe, Object* target, Object* other = nullptr)
  {
    return RunProbe("ClothBindingProbe", probe, {target, other});
  }
  // A cloth with its renderer on a fresh object, made from a 2 x 2 quad grid.
  InteractiveCloth* MadeCloth(float tearFactor)
  {
    meshes.push_back(MakeMesh());
    Mesh& m = *meshes.back();
    std::vector<Vector3f> v, n;
    for (int z = 0; z <= 2; ++z)
      for (int x = 0; x <= 2; ++x)
      {
        v.push_back(Vector3f(float(x), 0, float(z)));
        n.push_back(Vector3f(0, 1, 0));
      }
    m.SetVertices(v.data(), 9);
    m.SetNormals(n.data(), 9);
    // Two triangles per square over row-by-row vertices, index z * 3 + x. The first square has
    // corners 0, 1, 3 and 4 and gives 0 3 1 and 1 3 4, wound to face up like the normals.
    const uint32_t t[] = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 8};
    m.SetTrianglesOrStrip(t, 24, 0, false);
    GameObject* go = At("Cloth", Vector3f(0, 5, 0));
    InteractiveCloth* cloth = Add<InteractiveCloth>(go);
    Add<ClothRenderer>(go);
    // Set before the mesh so the kit cloth is built once with this tearability; going from zero to
    // nonzero later would replace it.
    cloth->SetTearFactor(tearFactor);
    cloth->SetMesh(m.GetInstanceID());
    return cloth;
  }
  LevelRandomState savedRandom{};
  std::vector<MeshPtr> meshes;
};

TEST_F(ClothScriptTest, AScriptHangsAClothThatThePlayerLoopSteps)
{
  GameObject* bar = At("Bar", Vector3f(0, 5, 0));
  Add<BoxCollider>(bar)->SetSize(Vector3f(3, 0.2f, 0.2f));
  AddScriptTo(bar, "ClothHanger");
  Take();
  Frame();   // Start
  EXPECT_EQ(Take(), "made 25 25");
  InteractiveCloth* cloth = nullptr;
  ObjectList cloths;
  FindObjectsOfClass(ClassID::InteractiveCloth, &cloths, false);
  ASSERT_EQ(cloths.size(), 1u);
  cloth = static_cast<InteractiveCloth*>(cloths.front());
  EXPECT_NE(cloth->GetGameObjectPtr()->QueryComponent<ClothRenderer>(), nullptr);
  EXPECT_EQ(cloth->GetKitCloth()->GetAttachedVertexCount(), 5);
  // The fixed step as the player loop runs it: behaviours (the cloth's own), then physics.
  for (int i = 0; i < 40; ++i)
  {
    GetFixedUpdateBehaviours().Update();
    RunPlayerLoopStep(kStepPhysicsFixedUpdate);
  }
  EXPECT_EQ(Take(), "swung True pinned True");
  // The mesh pointer is read while the cloth still exists, because the next line destroys the
  // cloth but not this mesh.
  Mesh* made = cloth->GetMesh();
  DestroyHierarchy(cloth->GetGameObjectPtr());
  DestroyObjectImmediate(made);   // the script's own mesh
}

TEST_F(ClothScriptTest, TheBindingsLogTheRangeTextsAndStoreTheBounds)
{
  InteractiveCloth* cloth = MadeCloth(0);
  LogCapture log;
  // Up to the first bar, the first fourteen values are the fresh settings in the order
  // ClothTests.cpp checks them. The 1 0 0 1 after it agrees with the two upper and two lower bound
  // messages counted below.
  EXPECT_EQ(Probe("Settings", cloth),
            "0 1 0 0.2 True False 0.5 1 0 0 0 0.5 0.2 False True|1 0 0 1 (1.0, 2.0, 3.0) (0.0, 0.5, 0.0) False|True False");
  EXPECT_EQ(log.Count("value must be smaller than or equal to 1"), 2u);
  EXPECT_EQ(log.Count("value must be greater than 0"), 2u);
  EXPECT_EQ(cloth->GetPauseCount(), 1);
  EXPECT_TRUE(cloth->GetKitCloth() == nullptr || cloth->GetKitCloth()->IsSleeping());
}

TEST_F(ClothScriptTest, VerticesCopyTheWholeBufferWithItsZeroTail)
{
  InteractiveCloth* cloth = MadeCloth(0.5f);
  // A tearable cloth reserves room for as many vertices again, so the 9 grid vertices give arrays
  // of 18 with a zero second half.
  EXPECT_EQ(Probe("Buffers", cloth), "18 18 True True");
}

TEST_F(ClothScriptTest, AttachmentCallsWithoutAColliderDoNothing)
{
  InteractiveCloth* cloth = MadeCloth(0);
  GameObject* bar = At("Bar", Vector3f(0, 5, 0));
  BoxCollider* box = Add<BoxCollider>(bar);
  box->SetSize(Vector3f(3, 0.2f, 0.2f));
  EXPECT_EQ(Probe("Attachments", cloth, box), "True 9");
  EXPECT_EQ(cloth->GetKitCloth(), nullptr);   // the null mesh released it
}

TEST_F(ClothScriptTest, AMissingClothRaisesNullReference)
{
  InteractiveCloth* cloth = MadeCloth(0);
  // The wrapper is taken before the cloth is destroyed, so the managed object outlives its native
  // one. RunProbeWith receives that wrapper, as the native pointer is dangling by then.
  MonoObject* wrapper = GetOrCreateScriptWrapper(cloth);
  DestroyHierarchy(cloth->GetGameObjectPtr());
  EXPECT_EQ(RunProbeWith("ClothBindingProbe", "Missing", {wrapper, nullptr}), "NullReferenceException");
}

TEST_F(ClothScriptTest, SkinnedClothCoefficientsGoThroughTheBindingsAndAShortArrayIsRefused)
{
  meshes.push_back(MakeMesh());
  Mesh& m = *meshes.back();
  std::vector<Vector3f> v, n;
  for (int z = 0; z <= 2; ++z)
    for (int x = 0; x <= 2; ++x)
    {
      v.push_back(Vector3f(float(x), 0, float(z)));
      n.push_back(Vector3f(0, 1, 0));
    }
  m.SetVertices(v.data(), 9);
  m.SetNormals(n.data(), 9);
  const uint32_t t[] = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 8};
  m.SetTrianglesOrStrip(t, 24, 0, false);
  std::vector<BoneInfluence> skin(9);
  for (BoneInfluence& b : skin)
    b.weight[0] = 1;
  ASSERT_TRUE(m.SetBoneWeights(skin.data(), 9));
  // One identity bind pose goes with the single bone; bone and renderer both sit at the origin, so
  // skinning leaves the grid where it is.
  Matrix4x4f pose = Matrix4x4f::Identity();
  m.SetBindposes(&pose, 1);
  GameObject* bone = At("Bone", Vector3f(0, 0, 0));
  GameObject* go = At("Cape", Vector3f(0, 0, 0));
  SkinnedMeshRenderer* r = Add<SkinnedMeshRenderer>(go);
  // Bones and mesh are in place before the cloth component is added, because its kit cloth is
  // expected to exist right after Add.
  r->SetBones({bone->QueryComponent<Transform>()->GetInstanceID()});
  r->SetMesh(&m);
  SkinnedCloth* cloth = Add<SkinnedCloth>(go);
  ASSERT_NE(cloth->GetKitCloth(), nullptr);
  LogCapture log;
  EXPECT_EQ(Probe("Skinned", cloth), "9 0.05 0.5 0.5 1|0.05|0 0.25 0 0 2 True");
  EXPECT_EQ(log.Count("Number of coefficients must match number of vertices!"), 1u);
  EXPECT_EQ(cloth->GetCoefficients()[3].maxDistance, 0.25f);
  DestroyHierarchy(go);
}
}

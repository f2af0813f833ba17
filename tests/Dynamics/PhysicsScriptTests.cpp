// Physics as scripts see it: trigger and collision messages with their Collision
// objects, delivered by the fixed step through the player loop's steps, and the
// bindings' texts and null cases.
#include <string>
#include "Dynamics/PhysicsScriptFixture.h"
#include "Filters/Mesh/MeshTestSupport.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"

namespace
{
class PhysicsScriptTest : public PhysicsScriptFixture
{
protected:
  std::string Probe(const char* probe, Object* target, Object* other = nullptr)
  {
    return RunProbe("PhysicsBindingProbe", probe, {target, other});
  }

};

TEST_F(PhysicsScriptTest, ASphereThroughATriggerGivesEnterStaysAndExitToBothSides)
{
  GameObject* zone = At("Zone", Vector3f(0, 0, 0));
  Add<BoxCollider>(zone)->SetIsTrigger(true);
  AddScriptTo(zone, "TriggerProbe");
  GameObject* ball = At("Ball", Vector3f(0, 3, 0));
  Add<SphereCollider>(ball)->SetRadius(0.25f);
  Add<Rigidbody>(ball);
  AddScriptTo(ball, "TriggerProbe");
  Take();
  FixedSteps(120);
  EXPECT_EQ(Take(), "Zone.Enter(Ball) Ball.Enter(Zone) Zone.Exit(Ball) Ball.Exit(Zone)");
}

TEST_F(PhysicsScriptTest, AContactGivesEnterThenStayToBothSidesWithMirroredCollisions)
{
  GameObject* ground = At("Ground", Vector3f(0, -0.5f, 0));
  Add<BoxCollider>(ground)->SetSize(Vector3f(20, 1, 20));
  AddScriptTo(ground, "CollisionProbe");
  GameObject* crate = At("Crate", Vector3f(0, 1.0f, 0));
  Add<BoxCollider>(crate);
  Add<Rigidbody>(crate);
  AddScriptTo(crate, "CollisionProbe");
  Take();
  FixedSteps(25);
  std::string trace = Take();
  // The ground was made first: side A. Each side sees the other, normals from the
  // other side towards itself, the relative velocity the other's minus its own.
  const std::string enter = "Ground.Enter(Crate,Crate,Crate,n-1,v-1,Ground>Crate) Crate.Enter(null,Ground,Ground,n1,v1,Crate>Ground)";
  ASSERT_EQ(trace.substr(0, enter.size()), enter) << trace;
  EXPECT_NE(trace.find("Ground.Stay Crate.Stay"), std::string::npos) << trace;
}

TEST_F(PhysicsScriptTest, TheZeroStepsReportsWaitForTheNextFixedStep)
{
  GameObject* zone = At("Zone", Vector3f(0, 0, 0));
  Add<BoxCollider>(zone)->SetIsTrigger(true);
  AddScriptTo(zone, "TriggerProbe");
  GameObject* crate = At("Crate", Vector3f(0, 0, 0));
  Add<BoxCollider>(crate);
  Add<Rigidbody>(crate)->SetUseGravity(false);
  Take();
  RunPlayerLoopStep(kStepPhysicsZeroStep);
  EXPECT_EQ(Take(), "");
  EXPECT_FLOAT_EQ(crate->QueryComponent<Transform>()->GetPosition().y, 0);
  FixedSteps(1);
  EXPECT_EQ(Take(), "Zone.Enter(Crate)");
}

TEST_F(PhysicsScriptTest, RaysCastsAndOverlapsFromScripts)
{
  GameObject* wall = At("Wall", Vector3f(0, 0, 10));
  Add<BoxCollider>(wall);
  Add<Rigidbody>(wall)->SetIsKinematic(true);
  EXPECT_EQ(Probe("Rays", nullptr), "False True|True Wall 9.5|1|False|True|1:Wall|True Wall");
}

// A ray's hit on a mesh collider names the weights of the mesh's own corners, so its
// texture coordinate is the mesh's texel there, also where a mirroring scale made the
// cooked triangles turn the other way.
TEST_F(PhysicsScriptTest, AMirroredMeshColliderHitGivesTheMeshsTexel)
{
  // One triangle whose texture coordinates are its corners' x and z.
  MeshPtr mesh = MakeMesh();
  const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(1, 0, 1)};
  const Vector2f uv[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0), Vector2f(1, 1)};
  const uint32_t triangles[] = {0, 1, 2, 2, 1, 3};
  mesh->SetVertices(vertices, 4);
  mesh->SetUv(0, uv, 4);
  mesh->SetTrianglesOrStrip(triangles, 6, 0, false);
  for (const Vector3f& scale : {Vector3f(1, 1, 1), Vector3f(-1, 1, 1), Vector3f(1, 1, -2)})
  {
    GameObject* quad = At("Quad", Vector3f(0, 0, 0));
    quad->QueryComponent<Transform>()->SetLocalScale(scale);
    MeshCollider* collider = Add<MeshCollider>(quad);
    collider->SetSharedMesh(PPtr<Mesh>(mesh.get()));
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(Probe("MeshTexel", collider), "0 0.50,0.20,0.30 0.30,0.20") << scale.x << " " << scale.y << " " << scale.z;
    DestroyObjectImmediate(quad);
  }
}

TEST_F(PhysicsScriptTest, SettingsAndTheirTexts)
{
  LogCapture log;
  EXPECT_EQ(Probe("Settings", nullptr), "0 True False -9.81");
  EXPECT_EQ(log.Count("layer numbers must be between 0 and 32"), 1u);
  GameObject* go = At("Box", Vector3f(0, 0, 0));
  BoxCollider* box = Add<BoxCollider>(go);
  EXPECT_EQ(Probe("IgnoreNull", box), "NullReferenceException");
}

TEST_F(PhysicsScriptTest, RigidbodyFromScripts)
{
  GameObject* go = At("Body", Vector3f(0, 0, 0));
  Add<BoxCollider>(go);
  Rigidbody* body = Add<Rigidbody>(go);
  EXPECT_EQ(Probe("Body", body), "7e 3 2 False False True 0 True True");
  GameObject* target = At("Target", Vector3f(0, 0, 10));
  Add<BoxCollider>(target);
  EXPECT_EQ(Probe("Sweep", body), "True Target 9.0");
  ConstantForce* force = Add<ConstantForce>(go);
  EXPECT_EQ(Probe("Forces", force), "19.62 True");
  // The constant force runs in the fixed-update list before the step.
  body->SetUseGravity(true);
  body->SetVelocity(Vector3f(0, 0, 0));
  body->SetMass(2);
  GetFixedUpdateBehaviours().Update();
  FixedSteps(1);
  EXPECT_NEAR(body->GetVelocity().y, 0, 1e-3f) << "19.62 N holds 2 kg against gravity";
  DestroyObjectImmediate(body->GetGameObjectPtr()->QueryComponent<ConstantForce>());
  MonoObject* wrapper = GetOrCreateScriptWrapper(body);
  DestroyObjectImmediate(body);
  EXPECT_EQ(RunProbeWith("PhysicsBindingProbe", "Destroyed", {wrapper, nullptr}), "NullReferenceException");
}

TEST_F(PhysicsScriptTest, MaterialsFromScripts)
{
  GameObject* go = At("Ball", Vector3f(0, 0, 0));
  SphereCollider* sphere = Add<SphereCollider>(go);
  EXPECT_EQ(Probe("Materials", sphere), "0.4 0.4 0 Average|True|Rubber (Instance) True 0.9");
}
}

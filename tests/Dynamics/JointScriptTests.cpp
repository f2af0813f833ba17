// Joints and mesh colliders as scripts see them: OnJointBreak through the player
// loop's fixed step, the records copied whole through the bindings, null cases.
#include <string>
#include "Filters/Mesh/MeshTestSupport.h"
#include "Dynamics/PhysicsScriptFixture.h"
#include "Platform/Bullet/PhysicsJoint.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"

namespace
{
// Runs the probes of one managed class against native components and compares the text they
// return, so a single expected string covers many fields.
class JointScriptTest : public PhysicsScriptFixture
{
protected:
  void TearDown() override
  {
    // The base class clears up first, so that the colliders of the test are gone before the meshes
    // they refer to are released.
    PhysicsScriptFixture::TearDown();
    meshes.clear();
  }
  std::string Probe(const char* probe, Object* target, Object* other = nullptr)
  {
    return RunProbe("JointBindingProbe", probe, {target, other});
  }

  // Owned here because the colliders only refer to a mesh through a PPtr. Each mesh has to outlast
  // the colliders that use it.
  std::vector<MeshPtr> meshes;
};

TEST_F(JointScriptTest, AFixedJointOverItsBreakForceGivesOneOnJointBreakThenItsComponentGoes)
{
  GameObject* load = At("Load", Vector3f(0, 5, 0));
  Add<BoxCollider>(load);
  Add<Rigidbody>(load)->SetMass(20);
  Add<FixedJoint>(load);
  AddScriptTo(load, "JointBreakProbe");
  // Empties what the scripts have reported so far, so the later check sees only what the fixed
  // steps produce.
  Take();
  Frame();
  for (int i = 0; i < 10; ++i)
    RunPlayerLoopStep(kStepPhysicsFixedUpdate);
  // The message comes while the component is still there; then it is gone.
  EXPECT_EQ(Take(), "Load.Break(over,True)");
  EXPECT_EQ(load->QueryComponent<Joint>(), nullptr);
  // After breaking, the load falls freely. Ten steps, 0.2 s, drop it by about 0.2, so below 4.9
  // shows that the joint really let go early on.
  EXPECT_LT(load->QueryComponent<Transform>()->GetPosition().y, 4.9f);
}

TEST_F(JointScriptTest, JointRecordsTravelWholeThroughTheBindings)
{
  GameObject* go = At("Door", Vector3f(0, 5, 0));
  Add<BoxCollider>(go);
  Add<Rigidbody>(go);
  HingeJoint* hinge = Add<HingeJoint>(go);
  GameObject* frame = At("Frame", Vector3f(1, 5, 0));
  Add<BoxCollider>(frame);
  Rigidbody* frameBody = Add<Rigidbody>(frame);
  EXPECT_EQ(Probe("Hinge", hinge, frameBody), "45 7 True|50 -20 0.5 0.25|True Frame True (0.0, 0.0, 0.0) True 0");
  ASSERT_NE(hinge->GetKitJoint(), nullptr);
  // The probe was handed the frame's body, but by its end the joint holds to the world again,
  // which shows as a null second actor.
  EXPECT_EQ(hinge->GetKitJoint()->GetDesc().actors[1], nullptr);
  GameObject* rag = At("Rag", Vector3f(0, 8, 0));
  Add<Rigidbody>(rag);
  Add<SpringJoint>(rag);
  Add<CharacterJoint>(rag);
  Add<ConfigurableJoint>(rag);
  EXPECT_EQ(Probe("Kinds", rag), "2 0.5 2|40 -20 50 20|Locked Free Position 10 2 5 (0.0, 1.0, 0.0)");
  // The wrapper has to be fetched while the hinge still exists. After the destruction it is passed
  // directly, because the native object can no longer be used to find it. Any use of it must then
  // raise the managed exception.
  MonoObject* wrapper = GetOrCreateScriptWrapper(hinge);
  DestroyObjectImmediate(hinge);
  EXPECT_EQ(RunProbeWith("JointBindingProbe", "Destroyed", {wrapper, nullptr}), "NullReferenceException");
}

TEST_F(JointScriptTest, AWheelFromScriptsInTheAirAndOnTheGround)
{
  GameObject* loose = At("Loose", Vector3f(0, 5, 0));
  {
    LogCapture log;
    WheelCollider* shapeless = Add<WheelCollider>(loose);
    // No body: the torques are not kept and the hit is left alone.
    EXPECT_EQ(Probe("Wheel", shapeless), "0 0 False 3 20000 1 1 False 0");
  }
  GameObject* ground = At("Ground", Vector3f(0, -0.5f, 0));
  Add<BoxCollider>(ground)->SetSize(Vector3f(20, 1, 20));
  // The wheel's centre is 0.6 above the ground's top at y = 0. Radius 0.5 plus suspension 0.2
  // reaches 0.1 below that, so the wheel can touch.
  GameObject* cart = At("Cart", Vector3f(0, 0.6f, 0));
  Add<Rigidbody>(cart);
  WheelCollider* wheel = Add<WheelCollider>(cart);
  wheel->SetRadius(0.5f);
  wheel->SetSuspensionDistance(0.2f);
  // With a body the torques are kept, unlike above, but no step has run yet, so there is still no
  // ground hit.
  EXPECT_EQ(Probe("Wheel", wheel), "5 30 False 3 20000 1 1 False 0");
  RunPlayerLoopStep(kStepPhysicsFixedUpdate);
  RunPlayerLoopStep(kStepPhysicsFixedUpdate);
  EXPECT_EQ(Probe("WheelOnGround", wheel), "True Ground 1.0 True");
}

TEST_F(JointScriptTest, AMeshColliderFromScripts)
{
  meshes.push_back(MakeMesh());
  MakeCube(*meshes.back());
  GameObject* go = At("Rock", Vector3f(0, 0, 0));
  MeshCollider* collider = Add<MeshCollider>(go);
  collider->SetSharedMesh(PPtr<Mesh>(meshes.back().get()));
  ASSERT_NE(collider->GetShape(), nullptr);
  EXPECT_EQ(Probe("Mesh", collider), "True 2 True 0 True 2.0");
  // The shape is read again after the probe, which leaves the collider convex, so the mesh shape
  // must have been replaced by a convex one.
  EXPECT_EQ(collider->GetShape()->GetDesc().kind, kPhysicsConvexMeshShape);
  RaycastCollider* line = Add<RaycastCollider>(At("Line", Vector3f(0, 5, 0)));
  EXPECT_EQ(Probe("Raycast", line), "3 (0.0, 1.0, 0.0)");
  // The length set by the script, 3, must have reached the shape and not just the component.
  EXPECT_NEAR(line->GetShape()->GetDesc().height, 3, 1e-6f);
  MonoObject* wrapper = GetOrCreateScriptWrapper(collider);
  DestroyObjectImmediate(collider);
  EXPECT_EQ(RunProbeWith("JointBindingProbe", "DestroyedCollider", {wrapper, nullptr}), "NullReferenceException");
}
}

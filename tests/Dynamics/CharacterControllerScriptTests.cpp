// The character controller as a game script drives it: Move, SimpleMove, isGrounded,
// collisionFlags and OnControllerColliderHit through the bindings, the frame's sync
// through the player loop's step.
#include <string>
#include "Dynamics/PhysicsScriptFixture.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"

namespace
{
// Drives one walker through the ControllerDriver script and checks the strings the script returns
// and traces. SetMode picks what the script's hit handler does, and Walker has to run before a
// test reads walker or controller.
class ControllerScriptTest : public PhysicsScriptFixture
{
protected:
  void SetUp() override
  {
    PhysicsScriptFixture::SetUp();
    // Comes after the base SetUp because it already calls into the script. The mode is static
    // script state, so it is cleared at both ends and no test inherits the last handler.
    SetMode("");
  }
  void TearDown() override
  {
    SetMode("");
    // The slot guard was given this TimeManager, so it goes before the object does. Both are null
    // in tests that skip UseTime.
    timeSlot.reset();
    if (time != nullptr)
      DestroyObjectImmediate(time);
    PhysicsScriptFixture::TearDown();
  }
  void SetMode(const char* mode)
  {
    // A string is a Mono reference and goes into the array as it is, while value types go in by
    // address, as Move does with its floats.
    void* arguments[] = {CreateMonoString(mode)};
    InvokeStatic("ControllerDriver", "SetMode", arguments);
  }
  void Ground()
  {
    // Centre -0.5 and height 1 put the top face at y = 0, so the height of a capsule's bottom is
    // its distance from the ground.
    GameObject* ground = At("Ground", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground)->SetSize(Vector3f(40, 1, 40));
  }
  // The walker: a capsule standing at (0, y, 0) with the driver script.
  MonoBehaviour* Walker(float y = 1.1f)
  {
    // The default capsule is 2 high, so at y = 1.1 its bottom is at 0.1, just clear of the ground.
    walker = At("Walker", Vector3f(0, y, 0));
    controller = Add<CharacterController>(walker);
    return AddScriptTo(walker, "ControllerDriver");
  }
  std::string Call(MonoBehaviour* driver, const char* method, std::initializer_list<void*> arguments = {})
  {
    MonoObject* result = CallScript(driver, method, arguments);
    return result != nullptr ? std::string(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(result)).c_str()) : "(null)";
  }
  std::string Move(MonoBehaviour* driver, float x, float y, float z)
  {
    return Call(driver, "Move", {&x, &y, &z});
  }
  void UseTime()
  {
    time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    timeSlot.reset(new ScopedManagerSlot(kTimeManager, time));
    time->SetTime(0);
    // Each Update now advances the time by 1/50 = 0.02 seconds, whatever the real clock does.
    time->SetCaptureFramerate(50);
  }

  TimeManager* time = nullptr;
  GameObject* walker = nullptr;
  CharacterController* controller = nullptr;
  std::unique_ptr<ScopedManagerSlot> timeSlot;
};

TEST_F(ControllerScriptTest, AFreshControllerAsAScriptSeesItAndItsSetters)
{
  MonoBehaviour* driver = Walker(5);
  EXPECT_EQ(Call(driver, "Fresh"), "None False 2 0.3 45 0.3 True 0,0,0 0,0,0");
  EXPECT_EQ(Call(driver, "Set"), "0.4 3 0,0.5,0 30 0.2 False");
  // The Transform stays at y = 5 and the centre offset of 0.5 set by the script is added to it.
  EXPECT_EQ(controller->GetControllerPosition().y, 5.5f);
}

TEST_F(ControllerScriptTest, MoveOntoTheGroundIsBelowWithOneHitPerShape)
{
  Ground();
  MonoBehaviour* driver = Walker(3);
  Take();
  EXPECT_EQ(Move(driver, 0, -5, 0), "Below True Below");
  // The length in the hit is the one asked for, 5, not the distance covered: the bottom only drops
  // from 2 to the skin at 0.08.
  EXPECT_EQ(Take(), "Hit(Ground,True,n0,1,0,d0,-1,0,l5,Ground)");
  GameObject* wall = At("Wall", Vector3f(2, 1, 0));
  Add<BoxCollider>(wall)->SetSize(Vector3f(1, 2, 4));
  std::string flags = Move(driver, 3, -0.1f, 0);
  // 5 is below (4) plus sides (1), from one move that meets both the ground and the wall.
  EXPECT_EQ(flags, "5 True 5");
  std::string trace = Take();
  // The sideways part is reported apart from the fall: direction 1,0,0 and length 3. Searching the
  // trace leaves the order of the two hits open.
  EXPECT_NE(trace.find("Hit(Wall,True,n-1,0,0,d1,0,0,l3,Wall)"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Hit(Ground"), std::string::npos) << trace;
}

TEST_F(ControllerScriptTest, AHandlerThatDisablesTheControllerStopsTheMove)
{
  Ground();
  MonoBehaviour* driver = Walker(3);
  // The bottom goes from 2 to 1.5 and touches nothing, so the position saved next is one that a
  // completed move wrote.
  Move(driver, 0, -0.5f, 0);
  Vector3f before = walker->QueryComponent<Transform>()->GetPosition();
  SetMode("disable");
  Take();
  // The fall's hit came first; the move ends there and keeps nothing of itself.
  EXPECT_EQ(Move(driver, 0, -5, 0), "Below False None");
  EXPECT_EQ(Take(), "Hit(Ground,True,n0,1,0,d0,-1,0,l5,Ground)");
  // The return value still carries the hit, but the component's own flags read 0 after the handler
  // disabled it.
  EXPECT_EQ(controller->GetCollisionFlags(), 0);
  EXPECT_EQ(walker->QueryComponent<Transform>()->GetPosition(), before);
}

TEST_F(ControllerScriptTest, AHandlersOwnMoveDeliversItsHitsFirst)
{
  Ground();
  GameObject* wall = At("Wall", Vector3f(0, 1, 2));
  Add<BoxCollider>(wall)->SetSize(Vector3f(4, 2, 1));
  MonoBehaviour* driver = Walker(3);
  SetMode("nested");
  Take();
  Move(driver, 0, -5, 0);
  std::string trace = Take();
  // The inner move runs inside the first hit and reports the wall before it returns.
  EXPECT_EQ(trace.substr(0, 14), "Hit(Ground,Tru") << trace;
  size_t inner = trace.find("Hit(Wall");
  size_t done = trace.find("InnerDone");
  ASSERT_NE(inner, std::string::npos) << trace;
  EXPECT_LT(inner, done) << trace;
  // The wall's near face is at z = 2 - 0.5 = 1.5, and the centre has to stay more than the radius
  // of 0.3 away from it.
  EXPECT_LT(controller->GetControllerPosition().z, 1.5f - 0.3f);
}

TEST_F(ControllerScriptTest, ImmediateDestructionIsRefusedWhileHitsRun)
{
  Ground();
  MonoBehaviour* driver = Walker(3);
  SetMode("destroy");
  LogCapture log;
  Take();
  Move(driver, 0, -5, 0);
  EXPECT_TRUE(controller->HasController());
  // Finding the same object by its ID shows that the component is still registered, not just that
  // it has its capsule.
  EXPECT_EQ(FindObjectByInstanceID(controller->GetInstanceID()), controller);
}

TEST_F(ControllerScriptTest, SimpleMoveFallsWithGravityAndKeepsTheGroundedSpeedInTheAir)
{
  UseTime();
  Ground();
  GameObject* ledge = At("Ledge", Vector3f(0, 0.5f, 0));
  Add<BoxCollider>(ledge)->SetSize(Vector3f(2, 1, 2));
  MonoBehaviour* driver = Walker(2.2f);
  float x = 0, z = 0;
  std::string last;
  for (int i = 0; i < 10; ++i)
  {
    // The time has to advance before each call, because SimpleMove turns a speed into a distance
    // with the frame's delta time.
    time->Update();
    last = Call(driver, "SimpleMove", {&x, &z});
  }
  EXPECT_EQ(last.substr(0, 4), "True") << last;
  // Walk off the ledge at 2 units a second, then ask for nothing: the speed stays.
  x = 2;
  // At 0.04 a frame, 40 frames cover up to 1.6, enough to pass the ledge's edge at x = 1. The
  // assertion after the loop catches a walker that never left it.
  for (int i = 0; i < 40; ++i)
  {
    time->Update();
    Call(driver, "SimpleMove", {&x, &z});
    if (!controller->GetIsGrounded())
      break;
  }
  ASSERT_FALSE(controller->GetIsGrounded());
  float airborneX = controller->GetControllerPosition().x;
  x = 0;
  time->Update();
  Call(driver, "SimpleMove", {&x, &z});
  // One frame at the kept speed is 2 * 0.02 = 0.04, although this call asked for 0.
  EXPECT_NEAR(controller->GetControllerPosition().x - airborneX, 2 * 0.02f, 1e-3f);
  EXPECT_LT(controller->GetVelocity().y, 0);
  for (int i = 0; i < 60; ++i)
  {
    time->Update();
    Call(driver, "SimpleMove", {&x, &z});
  }
  EXPECT_TRUE(controller->GetIsGrounded());
  EXPECT_NEAR(controller->GetControllerPosition().y - 1.0f, controller->GetSkinWidth(), 0.01f);
  // Landed: the horizontal speed is what this call asks, nothing.
  EXPECT_NEAR(controller->GetVelocity().x, 0, 1e-3f);
}

TEST_F(ControllerScriptTest, TheFramesSyncStepWritesEveryControllerToItsTransform)
{
  Ground();
  Walker(3);
  controller->SetCenter(Vector3f(0, 1, 0));
  Transform* t = walker->QueryComponent<Transform>();
  // Moves the Transform without telling the controller, so the capsule stays at 3 + 1 = 4 and only
  // the sync can put the Transform back.
  t->SetPositionNoNotify(Vector3f(9, 9, 9));
  RunPlayerLoopStep(kStepPhysicsSyncControllerTransforms);
  EXPECT_EQ(t->GetPosition(), Vector3f(0, 3, 0));
  EXPECT_EQ(controller->GetControllerPosition(), Vector3f(0, 4, 0));
}

TEST_F(ControllerScriptTest, ADestroyedControllerRaisesInItsBindings)
{
  Walker(3);
  // The wrapper has to be fetched while the component is alive; after the destruction the native
  // pointer can't be used.
  MonoObject* wrapper = GetOrCreateScriptWrapper(controller);
  DestroyObjectImmediate(controller);
  void* arguments[] = {wrapper};
  MonoObject* result = InvokeStatic("ControllerBindingProbe", "Run", arguments);
  EXPECT_EQ(std::string(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(result)).c_str()), "NullReferenceException");
}
}

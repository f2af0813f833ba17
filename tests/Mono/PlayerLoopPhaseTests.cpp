// The phases of script callbacks and coroutine resumes through the real player loop.
#include <utility>
#include "Input/InputTestSupport.h"
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/Application/PlayerLoop.h"
#include "Runtime/Application/PlayerLoopHooks.h"

namespace
{
  void NoStep() {}
}

class PlayerLoopPhaseTest : public ScriptBehaviourTest
{
protected:
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    m_SavedHooks = GetPlayerLoopHooks();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks = PlayerLoopHooks();
    // The subsystems' steps (downloads, loading, rendering) are not part of this.
    for (int step = 0; step < kPlayerLoopStepCount; ++step)
      hooks.steps[step] = &NoStep;
    m_TimeSlot.reset(new ScopedSlot(kTimeManager, time.get()));
    SetGameTimeSource(&GetTimeManagerTimeSource());
    ResetPlayerLoopForTests();
  }
  void TearDown() override
  {
    ResetPlayerLoopForTests();
    GetPlayerLoopHooks() = m_SavedHooks;
    ScriptBehaviourTest::TearDown();
    m_TimeSlot.reset();
  }

  std::string LoopFrame()
  {
    EXPECT_TRUE(PlayerLoop(true));
    return Take();
  }

  ManualClock realTime;
  ScopedManager<TimeManager> time;

private:
  std::unique_ptr<ScopedSlot> m_TimeSlot;
  PlayerLoopHooks m_SavedHooks;
};

TEST_F(PlayerLoopPhaseTest, ThreeFramesRunFixedStepsThenUpdateCoroutinesLateUpdateAndEndOfFrame)
{
  AddScript("PhaseProbe");
  EXPECT_EQ(Take(), "");
  // Frame 1: Start at the frame-start pass, exactly one fixed step (at fixed time 0),
  // and a null yield waits for the next frame.
  EXPECT_EQ(LoopFrame(), "Start FixedUpdate WaitForFixedUpdate Update LateUpdate WaitForEndOfFrame");
  EXPECT_DOUBLE_EQ(time->GetFixedTime(), 0.0);
  // Frame 2: one fixed step after the first frame's reset.
  realTime.Advance(1.0);
  EXPECT_EQ(LoopFrame(), "FixedUpdate WaitForFixedUpdate Update null LateUpdate WaitForEndOfFrame");
  // Frame 3: two fixed steps catch up with 0.04 s of real time; each resumes the
  // fixed-step waiter before the next step.
  realTime.Advance(0.04);
  EXPECT_EQ(LoopFrame(), "FixedUpdate WaitForFixedUpdate FixedUpdate WaitForFixedUpdate Update null LateUpdate WaitForEndOfFrame");
}

TEST_F(PlayerLoopPhaseTest, EnableDisableAndDestroyInTheMiddleOfAFrame)
{
  MonoBehaviour* behaviour = AddScript("LifecycleProbe");
  EXPECT_EQ(Take(), "Awake OnEnable");
  EXPECT_EQ(LoopFrame(), "Start FixedUpdate Update LateUpdate");
  // Disabled from a delayed call after the fixed step: no Update or LateUpdate this frame.
  CallDelayed([](Object* target, void*) { static_cast<Behaviour*>(target)->SetEnabled(false); }, PPtr<Object>(behaviour), 0.0f,
              nullptr, 0.0f, nullptr, kRunFixedFrameRate);
  realTime.Advance(1.0);
  EXPECT_EQ(LoopFrame(), "FixedUpdate OnDisable");
  // Enabled again after Update: LateUpdate of the same frame runs.
  CallDelayed([](Object* target, void*) { static_cast<Behaviour*>(target)->SetEnabled(true); }, PPtr<Object>(behaviour), 0.0f,
              nullptr, 0.0f, nullptr, kRunDynamicFrameRate);
  realTime.Advance(0.02);
  EXPECT_EQ(LoopFrame(), "OnEnable LateUpdate");
  // Destroyed after Update: OnDisable and OnDestroy there, no LateUpdate.
  CallDelayed([](Object* target, void*) { DestroyObjectImmediate(target); }, PPtr<Object>(behaviour), 0.0f, nullptr, 0.0f, nullptr,
              kRunDynamicFrameRate);
  realTime.Advance(0.02);
  EXPECT_EQ(LoopFrame(), "FixedUpdate Update OnDisable OnDestroy");
  realTime.Advance(0.02);
  EXPECT_EQ(LoopFrame(), "");
}

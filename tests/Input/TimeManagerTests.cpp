// The game clock: first frames, stalls, time scale, capture rate, the setters'
// rules and the number of fixed steps a frame runs.
#include <cmath>
#include <limits>
#include "InputTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"

namespace
{
// The stored form: three floats.
struct StoredTime
{
  // A TimeManager reads back the bytes written from this struct, so the transfers below must keep
  // the order fixed, maximum, scale.
  float fixed, maximum, scale;
  static const char* GetTypeString() { return "TimeManager"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(fixed, "Fixed Timestep");
    t.Transfer(maximum, "Maximum Allowed Timestep");
    t.Transfer(scale, "m_TimeScale");
  }
};

// The clock is declared ahead of the manager on purpose: members are built in order and destroyed
// in reverse, so the manual clock is installed before the manager exists and removed only after it
// is deleted.
class TimeManagerTest : public testing::Test
{
protected:
  ManualClock clock;
  ScopedManager<TimeManager> time;

  // Uses up the fixed steps due in the current frame and returns how many ran. The limit turns a
  // loop that would not end into a wrong count that fails the test.
  int RunFixedSteps(int limit = 100000)
  {
    int steps = 0;
    while (steps < limit && time->StepFixedTime())
      ++steps;
    return steps;
  }
};

TEST_F(TimeManagerTest, FirstFrameKeepsTimeZeroAndRunsOneFixedStepAtZero)
{
  time->Update();
  EXPECT_EQ(time->GetCurTime(), 0.0);
  EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
  EXPECT_EQ(time->GetFrameCount(), 1);

  ASSERT_TRUE(time->StepFixedTime());
  EXPECT_EQ(time->GetFixedTime(), 0.0);
  EXPECT_TRUE(time->IsInFixedStep());
  // The call that returns false also closes the step, so IsInFixedStep drops back to false here.
  EXPECT_FALSE(time->StepFixedTime());
  EXPECT_FALSE(time->IsInFixedStep());

  // The frame after a reset is also the first after a pause: a fixed 0.02.
  clock.Advance(5.0);
  time->Update();
  EXPECT_NEAR(time->GetCurTime(), 0.02, 1e-6);
  EXPECT_EQ(RunFixedSteps(), 1);
}

TEST_F(TimeManagerTest, StallIsCutToTheMaximumTimestepAndBoundsFixedSteps)
{
  // Two frames are run first because neither the first frame nor the one after it is measured by
  // the clock; the third one is.
  time->Update();
  RunFixedSteps();
  time->Update();
  RunFixedSteps();
  double before = time->GetCurTime();

  clock.Advance(2.0);
  time->Update();
  EXPECT_NEAR(time->GetCurTime() - before, 1.0 / 3.0, 1e-6);
  int steps = RunFixedSteps();
  // One third of a second holds 16.67 steps of 0.02, so the count is 16 or 17 depending on what
  // was left over from earlier frames.
  EXPECT_GE(steps, 16);
  EXPECT_LE(steps, 17);

  // Real time was re-based: the next short frame is measured from the cut.
  clock.Advance(0.01);
  time->Update();
  EXPECT_NEAR(time->GetDeltaTime(), 0.01f, 1e-4);
}

TEST_F(TimeManagerTest, TimeScaleScalesRealTimeAndZeroStopsTheClock)
{
  time->Update();
  time->Update();
  time->SetTimeScale(0.5f);
  double before = time->GetCurTime();
  clock.Advance(0.1);
  time->Update();
  EXPECT_NEAR(time->GetCurTime() - before, 0.05, 1e-6);

  time->SetTimeScale(0.0f);
  // Clears the steps still due from the previous frame, so that the zero count below belongs to
  // the stopped frame alone.
  RunFixedSteps();
  before = time->GetCurTime();
  clock.Advance(0.1);
  time->Update();
  EXPECT_EQ(time->GetCurTime(), before);
  EXPECT_EQ(time->GetDeltaTime(), 0.0f);
  EXPECT_EQ(RunFixedSteps(), 0);
  // A frame shorter than 1e-5 s of real time still moves on by 1e-5 s.
  time->Update();
  // The stopped frame added nothing to before, so the whole 1e-5 comes from this last Update, even
  // though the scale is still 0 and the clock has not moved.
  EXPECT_NEAR(time->GetCurTime() - before, 1e-5, 1e-9);
}

TEST_F(TimeManagerTest, TimeScaleTakesEveryFiniteValueBelowAHundred)
{
  struct Case { float value; bool taken; };
  const Case cases[] = {
    {99.9f, true}, {0.0f, true}, {2.0f, true}, {100.0f, false}, {1000.0f, false}, {-1.0f, true}, {-500.0f, true},
    {std::numeric_limits<float>::quiet_NaN(), false}, {std::numeric_limits<float>::infinity(), false},
    {-std::numeric_limits<float>::infinity(), false},
  };
  for (const Case& c : cases)
  {
    // Each case starts from 0.25, which makes a refusal visible: the old value stays and one
    // message is logged. The capture begins after this call, so only the tested value can add to
    // the count.
    time->SetTimeScale(0.25f);
    LogCapture log;
    time->SetTimeScale(c.value);
    SCOPED_TRACE(c.value);
    EXPECT_EQ(time->GetTimeScale(), c.taken ? c.value : 0.25f);
    EXPECT_EQ(log.Count("Time.timeScale is out of range. Needs to be between 0.01 and 100."), c.taken ? 0u : 1u);
  }
}

TEST_F(TimeManagerTest, FixedAndMaximumDeltaSettersClampAndRefuse)
{
  // The step is clamped to 10, and the maximum timestep is pulled up with it because it may not be
  // smaller than one fixed step.
  time->SetFixedDeltaTime(20.0f);
  EXPECT_EQ(time->GetFixedDeltaTime(), 10.0f);
  EXPECT_EQ(time->GetMaximumDeltaTime(), 10.0f);

  time->SetFixedDeltaTime(0.0f);
  EXPECT_EQ(time->GetFixedDeltaTime(), 0.0001f);
  // Zero and negative steps end at the lower bound of 0.0001, so a fixed step always moves time
  // forward.
  time->SetFixedDeltaTime(-3.0f);
  EXPECT_EQ(time->GetFixedDeltaTime(), 0.0001f);

  time->SetFixedDeltaTime(0.02f);
  // 0.01 is shorter than the fixed step, so the maximum becomes 0.02 instead.
  time->SetMaximumDeltaTime(0.01f);
  EXPECT_EQ(time->GetMaximumDeltaTime(), 0.02f);
  time->SetMaximumDeltaTime(0.5f);
  EXPECT_EQ(time->GetMaximumDeltaTime(), 0.5f);

  // Non-finite values are refused, not clamped: even infinity leaves the old values in place. Each
  // of the two setters logs once, hence the count of 2.
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (float value : bad)
  {
    LogCapture log;
    time->SetFixedDeltaTime(value);
    time->SetMaximumDeltaTime(value);
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetMaximumDeltaTime(), 0.5f);
    EXPECT_EQ(log.Count("Invalid parameter because it was infinity or nan."), 2u);
  }
}

TEST_F(TimeManagerTest, CaptureFramerateAdvancesByFixedFramesWithinTheMaximum)
{
  // At 25 frames per second every Update adds 1 / 25 = 0.04, including the first, which would
  // otherwise stay at time zero.
  time->SetCaptureFramerate(25);
  for (int frame = 1; frame <= 3; ++frame)
  {
    clock.Advance(frame * 0.7);   // real time does not matter
    time->Update();
    EXPECT_NEAR(time->GetCurTime(), 0.04 * frame, 1e-6);
    EXPECT_NEAR(time->GetDeltaTime(), 0.04f, 1e-6);
  }
  // One capture frame per second would exceed the maximum timestep.
  time->SetCaptureFramerate(1);
  double before = time->GetCurTime();
  time->Update();
  EXPECT_NEAR(time->GetCurTime() - before, 1.0 / 3.0, 1e-6);
}

TEST_F(TimeManagerTest, SetTimeToZeroGivesTheDefaultDelta)
{
  // Moving to 1.5 first makes the return to zero a real jump backwards; the delta must come out as
  // 0.02 and not as the difference of -1.5.
  time->SetTime(1.5);
  time->SetTime(0.0);
  EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
  EXPECT_FLOAT_EQ(time->GetInvDeltaTime(), 50.0f);
  EXPECT_EQ(SafeInverseDeltaTime(0.0f), 1.0f);
  // Deltas close to zero are treated like zero: 1e-6 gives 1, not a factor of a million.
  EXPECT_EQ(SafeInverseDeltaTime(1e-6f), 1.0f);
  EXPECT_FLOAT_EQ(SafeInverseDeltaTime(0.5f), 2.0f);
}

TEST_F(TimeManagerTest, LevelLoadOffsetAndPauseFrame)
{
  time->Update();
  time->Update();
  clock.Advance(0.1);
  time->Update();
  time->ResetTimeSinceLevelLoad();
  EXPECT_EQ(time->GetTimeSinceLevelLoad(), 0.0);

  // After a pause change the next frame takes a fixed 0.02 whatever the clock says. The scale
  // still applies, so game time grows by 0.02 * 2 = 0.04.
  time->NotifyPauseChange();
  time->SetTimeScale(2.0f);
  double before = time->GetCurTime();
  clock.Advance(30.0);   // time spent paused is not game time
  time->Update();
  EXPECT_NEAR(time->GetCurTime() - before, 0.04, 1e-6);
  EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.04, 1e-6);
}

TEST_F(TimeManagerTest, StoredValuesThatWouldStallTheFixedLoopAreReplaced)
{
  // The first three numbers are what is stored, the last three what the manager holds after
  // loading. A fresh manager has no earlier setting to keep, so an unusable number falls back to
  // its default of 0.02, 1/3 or 1, while a finite step out of range is clamped. A stored step of
  // 20 becomes 10 and lifts the maximum from 0.5 to 10.
  struct Case { float fixed; float maximum; float scale; float fixedAfter; float maximumAfter; float scaleAfter; };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
    {nan, 0.5f, 1.0f, 0.02f, 0.5f, 1.0f},
    {0.0f, 0.5f, 1.0f, 0.0001f, 0.5f, 1.0f},
    {20.0f, 0.5f, 1.0f, 10.0f, 10.0f, 1.0f},
    {0.02f, nan, 1.0f, 0.02f, 1.0f / 3.0f, 1.0f},
    {0.02f, inf, 1.0f, 0.02f, 1.0f / 3.0f, 1.0f},
    {0.02f, 0.5f, -2.0f, 0.02f, 0.5f, -2.0f},   // stored as a setter would take it
    {0.02f, 0.5f, 150.0f, 0.02f, 0.5f, 1.0f},
    {0.02f, 0.5f, nan, 0.02f, 0.5f, 1.0f},
    {0.02f, 0.5f, -inf, 0.02f, 0.5f, 1.0f},
  };
  for (const Case& c : cases)
  {
    // A new manager for each case keeps one case's repaired values from hiding a failure in the
    // next.
    ScopedManager<TimeManager> loaded;
    StoredTime stored{c.fixed, c.maximum, c.scale};
    MemoryStreamBuffer bytes = WriteDirect(stored);
    VectorCacheReader cacher(bytes);
    DirectBinaryRead reader;
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    loaded->TransferDirectBinaryRead(reader);
    loaded->CheckConsistency();
    loaded->Awake(kAwakeDidLoad);
    SCOPED_TRACE(testing::Message() << c.fixed << " " << c.maximum << " " << c.scale);
    EXPECT_FLOAT_EQ(loaded->GetFixedDeltaTime(), c.fixedAfter);
    EXPECT_FLOAT_EQ(loaded->GetMaximumDeltaTime(), c.maximumAfter);
    EXPECT_FLOAT_EQ(loaded->GetTimeScale(), c.scaleAfter);
  }
}
}

namespace
{
TEST_F(TimeManagerTest, SlotTimeSourceFollowsTheManagerInSlotSeven)
{
  // The reference is taken before either slot change, so the source has to look the manager up at
  // the time of each call.
  const GameTimeSource& source = GetTimeManagerTimeSource();
  {
    ScopedSlot empty(kTimeManager, nullptr);
    EXPECT_EQ(source.GetCurTime(), 0.0);
    EXPECT_EQ(source.GetFrameCount(), 0);
  }
  // This local is destroyed at the end of the test body, before the fixture deletes its manager,
  // so the slot is not left pointing at a deleted object.
  ScopedSlot slot(kTimeManager, time.get());
  time->Update();
  time->Update();
  EXPECT_EQ(source.GetFrameCount(), 2);
  EXPECT_NEAR(source.GetCurTime(), 0.02, 1e-6);
  // During a fixed step the fixed clock is what delayed calls see.
  time->SetTime(0.5);
  ASSERT_TRUE(time->StepFixedTime());
  EXPECT_EQ(source.GetCurTime(), time->GetFixedTime());
}
}

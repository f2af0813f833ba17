/*
 * Drives a delayed-call manager by hand: a test schedules callbacks, moves the manual clock, calls
 * Update with a mode and compares what ran with what was released. User data is a Tag. Record logs
 * its name in g_Ran and then runs the tag's optional action, which is how tests schedule, cancel
 * or clear from inside a pass. RecordCleanup logs to g_CleanedUp, so the two lists show order and
 * single release. The fixture owns the tags, so a cleanup only reports a release and frees
 * nothing.
 */
#include "GameCodeTestSupport.h"
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
  // Both lists are globals because the callbacks are plain functions without access to the
  // fixture; SetUp empties them for each test.
  std::vector<std::string> g_Ran;
  std::vector<std::string> g_CleanedUp;

  struct Tag
  {
    std::string name;
    std::function<void(Object*)> action;   // runs inside the callback
  };

  // The name is logged before the action runs, so names from a pass nested inside the action come
  // after it.
  void Record(Object* target, void* userData)
  {
    Tag* tag = static_cast<Tag*>(userData);
    g_Ran.push_back(tag->name);
    if (tag->action)
      tag->action(target);
  }
  // A second function taking the same kind of user data, to check that searches and cancels tell
  // callbacks apart.
  void OtherCallback(Object*, void* userData)
  {
    g_Ran.push_back("other " + static_cast<Tag*>(userData)->name);
  }
  void RecordCleanup(void* userData)
  {
    g_CleanedUp.push_back(static_cast<Tag*>(userData)->name);
  }
  // The pending call's user data comes first, the searcher's own data second. Neither is checked
  // for null, so it suits only calls that carry a Tag.
  bool MatchName(void* callUserData, void* matchData)
  {
    return static_cast<Tag*>(callUserData)->name == *static_cast<std::string*>(matchData);
  }
  bool MatchNothing(void*, void*) { return false; }

  class DelayedCallTest : public DelayedCallFixture
  {
  protected:
    void SetUp() override
    {
      // Goes first because it readies the message system and the manager before the test's
      // GameObject is made.
      DelayedCallFixture::SetUp();
      g_Ran.clear();
      g_CleanedUp.clear();
      target = MakeGameObject("target");
    }
    void TearDown() override
    {
      // Pending calls are released while the tags that RecordCleanup reads still exist. A test
      // that deletes the manager or the target itself sets the pointer to null, so nothing is
      // deleted twice here.
      if (manager != nullptr)
        manager->ClearAll();
      if (target != nullptr)
        DestroyHierarchy(target);
      DelayedCallFixture::TearDown();
    }

    // Each tag has its own allocation, so the pointer handed to the manager stays valid when the
    // vector grows.
    Tag* MakeTag(const std::string& name, std::function<void(Object*)> action = nullptr)
    {
      tags.push_back(std::make_unique<Tag>(Tag{name, std::move(action)}));
      return tags.back().get();
    }
    void Schedule(const std::string& name, float delay, int modes, float rate = 0.0f, std::function<void(Object*)> action = nullptr)
    {
      manager->CallDelayed(&Record, target, delay, MakeTag(name, std::move(action)), rate, &RecordCleanup, modes);
    }
    // The passes of one frame as the player loop runs them (one fixed step).
    void RunFrame()
    {
      manager->Update(kRunStartupFrame);
      manager->Update(kRunFixedFrameRate);
      // The dynamic mode runs twice a frame, as the update and late passes; a call made in the
      // first can still run in the second.
      manager->Update(kRunDynamicFrameRate);
      manager->Update(kRunDynamicFrameRate);
      manager->Update(kEndOfFrame);
      // Moves on only after the last pass, so all five passes see the same frame number.
      ++clock.frame;
    }

    GameObject* target = nullptr;
    std::vector<std::unique_ptr<Tag> > tags;
  };
}

// With the clock at 0, "awake" is due at -1000 and "start" at -10, so both run before the calls
// due at 0 even though they were scheduled between them.
TEST_F(DelayedCallTest, EqualDueTimesRunInSchedulingOrderAfterNegativeDelays)
{
  Schedule("zero-1", 0.0f, 7);
  Schedule("start", -10.0f, 7);
  Schedule("zero-2", 0.0f, 7);
  Schedule("awake", -1000.0f, 7);
  Schedule("zero-3", 0.0f, 7);
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"awake", "start", "zero-1", "zero-2", "zero-3"}));
  // Each non-repeating call released its user data once, after running.
  EXPECT_EQ(g_CleanedUp, g_Ran);
  EXPECT_EQ(manager->GetPendingCallCount(), 0);
}

// Each case schedules a probe before the frame or from a callback in a chosen pass, then runs two
// frames of five passes. Made in the update pass, a probe with modes 3 runs in the late pass of
// the same frame, while one with modes 10 waits for the update pass of frame 1.
TEST_F(DelayedCallTest, CallsRunOnlyInPassesOfTheirModesAndFrames)
{
  struct Case
  {
    const char* what;
    int modes;
    int schedulePass;   // -1: before the frame, else index of the pass whose callback schedules it
    std::vector<std::string> expected;   // "frame.pass" where it ran
  };
  // Indexed in step with passModes. Update and late share a mode, so the index, not the mode,
  // identifies a pass.
  const char* passNames[] = {"start", "fixed", "update", "late", "end"};
  const int passModes[] = {kRunStartupFrame, kRunFixedFrameRate, kRunDynamicFrameRate, kRunDynamicFrameRate, kEndOfFrame};
  const Case cases[] = {
    {"modes 3 before the frame", 3, -1, {"0.fixed"}},
    {"modes 3 from the Update pass", 3, 2, {"0.late"}},
    {"modes 10 before the frame", 10, -1, {"1.update"}},
    {"modes 10 from the Update pass", 10, 2, {"1.update"}},
    {"modes 32 from the start pass", 32, 0, {"0.end"}},
    {"modes 1 from the fixed pass", 1, 1, {"1.fixed"}},
    {"modes 16 never in the frame passes", 16, -1, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    g_Ran.clear();
    // The manager sees clock.frame, while the local frame only labels results; both start at 0 to
    // stay in step.
    clock.frame = 0;
    std::vector<std::string> ranAt;
    int frame = 0;
    int pass = 0;
    // Captures frame and pass by reference, so it records the pass in which it runs, not the one
    // in which it was made.
    Tag* probe = MakeTag("probe", [&](Object*) { ranAt.push_back(std::to_string(frame) + "." + passNames[pass]); });
    Tag* scheduler = MakeTag("scheduler", [&](Object*) {
      manager->CallDelayed(&Record, target, 0.0f, probe, 0.0f, nullptr, c.modes);
    });
    if (c.schedulePass < 0)
      manager->CallDelayed(&Record, target, 0.0f, probe, 0.0f, nullptr, c.modes);
    else
      manager->CallDelayed(&Record, target, 0.0f, scheduler, 0.0f, nullptr, passModes[c.schedulePass]);
    for (frame = 0; frame < 2; ++frame)
    {
      for (pass = 0; pass < 5; ++pass)
        manager->Update(passModes[pass]);
      ++clock.frame;
    }
    EXPECT_EQ(ranAt, c.expected);
    // A probe that didn't run, as with modes 16, would otherwise stay pending into the next case
    // with references to locals that no longer exist.
    manager->ClearAll();
  }
}

// Destroying the target doesn't remove its call at once. The entry stays pending through a pass of
// another mode; the first matching pass drops it, releasing the user data without running the
// callback.
TEST_F(DelayedCallTest, DestroyedTargetIsDroppedWithCleanupInItsFirstEligiblePass)
{
  Schedule("gone", 0.0f, kRunDynamicFrameRate);
  DestroyHierarchy(target);
  // Keeps TearDown from destroying the GameObject a second time.
  target = nullptr;
  manager->Update(kRunFixedFrameRate);
  EXPECT_TRUE(g_CleanedUp.empty());
  EXPECT_EQ(manager->GetPendingCallCount(), 1);
  manager->Update(kRunDynamicFrameRate);
  EXPECT_TRUE(g_Ran.empty());
  EXPECT_EQ(g_CleanedUp, (std::vector<std::string>{"gone"}));
  EXPECT_EQ(manager->GetPendingCallCount(), 0);
}

// After the run at 1.2 the next due time is 1.5, so the pass at 1.4 does nothing and the one at
// 1.6 runs it. Counting from the run time would give 1.7 and miss that pass.
TEST_F(DelayedCallTest, RepeatingCallAdvancesFromItsPreviousDueTime)
{
  std::vector<double> ranAt;
  Schedule("repeat", 1.0f, 3, 0.5f, [&](Object*) { ranAt.push_back(clock.time); });
  for (double t : {0.9, 1.2, 1.4, 1.6, 2.05})
  {
    clock.time = t;
    manager->Update(kRunDynamicFrameRate);
  }
  // Due at 1.0, 1.5, 2.0: each run is due rate after the previous due time.
  EXPECT_EQ(ranAt, (std::vector<double>{1.2, 1.6, 2.05}));
  EXPECT_TRUE(g_CleanedUp.empty());
  EXPECT_TRUE(manager->HasDelayedCall(target, &Record, nullptr, nullptr));
}

TEST_F(DelayedCallTest, LateRepeatingCallRunsAgainOnlyWhenItSortsAfterTheCursor)
{
  Schedule("repeat", 2.5f, 3, 0.5f);
  Schedule("between", 2.6f, 3);
  clock.time = 3.6;
  manager->Update(kRunDynamicFrameRate);
  // 2.5 runs, the 3.0 entry sorts after "between" and runs; the 3.5 entry
  // sorts after the end the cursor reached and waits.
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"repeat", "between", "repeat"}));
  // Runs the waiting 3.5 entry. Its successor at 4.0 is past the clock's 3.6, so exactly one run
  // is added.
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran.size(), 4u);
}

// Covers both removals that could upset the iteration: "first" cancels the entry right after it,
// and "self" cancels the one being run. "second" is released during the callback of "first", hence
// before "first" itself.
TEST_F(DelayedCallTest, CancellingDuringAPassKeepsThePassRunning)
{
  Schedule("first", 0.0f, 3, 0.0f, [&](Object* t) {
    std::string name = "second";
    manager->CancelCallDelayed(t, &Record, &MatchName, &name);
  });
  Schedule("second", 0.0f, 3);
  // Has a repeat rate, so the final pending count of 0 shows that cancelling from its own callback
  // also ends the repetition.
  Schedule("self", 0.0f, 3, 1.0f, [&](Object* t) {
    std::string name = "self";
    manager->CancelCallDelayed(t, &Record, &MatchName, &name);
  });
  Schedule("third", 0.0f, 3);
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"first", "self", "third"}));
  // Cancelled calls are released at once; each user data exactly once.
  EXPECT_EQ(g_CleanedUp, (std::vector<std::string>{"second", "first", "self", "third"}));
  EXPECT_EQ(manager->GetPendingCallCount(), 0);
}

// "later" is due in this same pass but must not run once the list is cleared. The running call is
// still released exactly once, after "later".
TEST_F(DelayedCallTest, ClearAllFromACallbackEndsThePass)
{
  Schedule("clear", 0.0f, 3, 0.0f, [&](Object*) { manager->ClearAll(); });
  Schedule("later", 0.0f, 3);
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"clear"}));
  EXPECT_EQ(g_CleanedUp, (std::vector<std::string>{"later", "clear"}));
}

TEST_F(DelayedCallTest, MatchFunctionSelectsWhatIsFoundAndCancelled)
{
  Schedule("a", 5.0f, 3);
  Schedule("b", 5.0f, 3);
  manager->CallDelayed(&OtherCallback, target, 5.0f, MakeTag("a"), 0.0f, &RecordCleanup, 3);
  EXPECT_FALSE(manager->HasDelayedCall(target, &Record, &MatchNothing, nullptr));
  // A null match function accepts whatever user data the call has, so target and callback alone
  // decide.
  EXPECT_TRUE(manager->HasDelayedCall(target, &Record, nullptr, nullptr));
  std::string a = "a";
  manager->CancelCallDelayed(target, &Record, &MatchName, &a);
  EXPECT_EQ(g_CleanedUp, (std::vector<std::string>{"a"}));
  EXPECT_FALSE(manager->HasDelayedCall(target, &Record, &MatchName, &a));
  EXPECT_TRUE(manager->HasDelayedCall(target, &OtherCallback, &MatchName, &a));
  // Cancels by two callbacks at once, without matching user data: "b" under Record and the
  // remaining "a" under OtherCallback.
  manager->CancelCallDelayed2(target, &Record, &OtherCallback);
  EXPECT_EQ(manager->GetPendingCallCount(), 0);
}

TEST_F(DelayedCallTest, CancelAllTouchesOnlyThatTarget)
{
  GameObject* other = MakeGameObject("other");
  Schedule("mine", 1.0f, 3);
  manager->CallDelayed(&Record, other, 1.0f, MakeTag("theirs"), 0.0f, &RecordCleanup, 3);
  manager->CancelAllCallDelayed(target);
  EXPECT_EQ(g_CleanedUp, (std::vector<std::string>{"mine"}));
  EXPECT_TRUE(manager->HasDelayedCall(other, &Record, nullptr, nullptr));
  // TearDown doesn't know this second GameObject, so the test destroys it here, after its pending
  // call is gone.
  manager->ClearAll();
  DestroyHierarchy(other);
}

// Release follows due time, not scheduling order: "early" at 1.0 comes before "late" at 3.0. A
// pending repeating call is released once like the others.
TEST_F(DelayedCallTest, ClearAllAndDestructionReleaseInDueTimeOrder)
{
  Schedule("late", 3.0f, 3);
  Schedule("early", 1.0f, 3, 0.5f);
  manager->CallDelayed(&Record, target, 2.0f, nullptr, 0.0f, &RecordCleanup, 3);   // no user data: nothing to release
  manager->CallDelayed(&Record, target, 2.0f, MakeTag("no cleanup"), 0.0f, nullptr, 3);
  DeleteObject(manager);
  // Tells both TearDown methods that the manager is already gone.
  manager = nullptr;
  EXPECT_EQ(g_CleanedUp, (std::vector<std::string>{"early", "late"}));
}

// Scheduled in frame 0, the poll first runs in frame 1 and again in frame 2, so three frames give
// two runs. It runs once per frame although RunFrame makes two dynamic passes.
TEST_F(DelayedCallTest, EveryFramePollRunsOncePerFrameUntilCancelled)
{
  Schedule("poll", 0.0f, kWaitForNextFrame | kRunDynamicFrameRate, -1.0f);
  for (int i = 0; i < 3; ++i)
  {
    clock.time += 0.02;
    RunFrame();
  }
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"poll", "poll"}));
  // The first release of the poll's user data, although it has run twice: cleanup belongs to the
  // end of a call, not to each run.
  manager->CancelCallDelayed(target, &Record, nullptr, nullptr);
  RunFrame();
  EXPECT_EQ(g_Ran.size(), 2u);
  EXPECT_EQ(g_CleanedUp, (std::vector<std::string>{"poll"}));
}

// The nested Update cancels "next", the very entry the outer pass would reach after "outer", and
// the outer pass must still go on to "last". The call added during the pass waits for the
// following Update.
TEST_F(DelayedCallTest, NestedPassKeepsTheOuterPassIntact)
{
  // A level load run from a callback runs the after-load pass inside this one.
  Schedule("outer", 0.0f, 3, 0.0f, [&](Object*) {
    Schedule("made in nested", 0.0f, 3);
    manager->Update(kAfterLoadingCompleted);
  });
  // Carries only the after-load mode, so the nested Update runs it and the dynamic pass doesn't.
  Schedule("loaded", 0.0f, kAfterLoadingCompleted, 0.0f, [&](Object* t) {
    std::string name = "next";
    manager->CancelCallDelayed(t, &Record, &MatchName, &name);
  });
  Schedule("next", 0.0f, 3);
  Schedule("last", 0.0f, 3);
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"outer", "loaded", "last"}));
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran.back(), "made in nested");
}

// As a float, 1.0e7 + 0.25 would round back to 1.0e7 and the call would run in the first pass. As
// a double the due time lies between the two clock values tried, 0.2 and 0.3 past the start.
TEST_F(DelayedCallTest, DueTimesKeepSubSecondPrecisionAfterLongUptimes)
{
  // About four months of game time: a float step here is a whole second.
  clock.time = 1.0e7;
  Schedule("quarter", 0.25f, 3);
  clock.time = 1.0e7 + 0.2;
  manager->Update(kRunDynamicFrameRate);
  EXPECT_TRUE(g_Ran.empty());
  clock.time = 1.0e7 + 0.3;
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"quarter"}));
}

// Due times 0.50, 0.51 and so on up to 1.00 past the start make 51 runs per call, 102 for both;
// the bounds leave room for rounding.
TEST_F(DelayedCallTest, LateRepeatingCallsCatchUpAndStopAfterLongUptimes)
{
  // Past 2^24 seconds a float due time plus 0.01 stays put, and two such calls
  // would take turns for ever. In double precision they catch up to now and stop.
  clock.time = 2.0e7;
  Schedule("a", 0.5f, 3, 0.01f);
  Schedule("b", 0.5f, 3, 0.01f);
  clock.time = 2.0e7 + 1.0;
  manager->Update(kRunDynamicFrameRate);
  size_t runs = g_Ran.size();
  EXPECT_GE(runs, 100u);
  EXPECT_LE(runs, 104u);
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran.size(), runs);
  // Slightly more than one period, so each of the two calls comes due exactly once more.
  clock.time += 0.011;
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran.size(), runs + 2);
}

// In double precision 1000.5 + 1.0e-30 is 1000.5 again, so both calls are still due after running.
// Unless they are held back until the next Update, one pass would never end.
TEST_F(DelayedCallTest, RepeatingCallsWhoseDueTimeCannotGrowRunOncePerPass)
{
  // A rate too small to move a double due time: the calls wait for the next pass.
  clock.time = 1000.0;
  Schedule("a", 0.5f, 3, 1.0e-30f);
  Schedule("b", 0.5f, 3, 1.0e-30f);
  clock.time = 1001.0;
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"a", "b"}));
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"a", "b", "a", "b"}));
}

// "nan rate" runs once at its valid due time 0; adding NaN then makes its next due time NaN. It
// and "nan delay" are the two calls left pending, and "plain" shows that they don't block others.
TEST_F(DelayedCallTest, NotANumberTimesNeverComeDueAndStayCancellable)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Schedule("nan delay", nan, 3);
  Schedule("nan rate", 0.0f, 3, nan);
  Schedule("plain", 1.0f, 3);
  clock.time = 5.0;
  manager->Update(kRunDynamicFrameRate);
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"nan rate", "plain"}));
  EXPECT_EQ(manager->GetPendingCallCount(), 2);
  manager->CancelAllCallDelayed(target);
  EXPECT_EQ(manager->GetPendingCallCount(), 0);
}

TEST_F(DelayedCallTest, ManagerIsReachedThroughItsSlot)
{
  EXPECT_EQ(&GetDelayedCallManager(), manager);
  EXPECT_STREQ(manager->GetClassName().c_str(), "DelayedCallManager");
  EXPECT_TRUE(ClassDerivesFrom(ClassID::DelayedCallManager, ClassID::GlobalGameManager));
  Tag* tag = MakeTag("global");
  CallDelayed(&Record, target, 0.0f, tag, 0.0f, &RecordCleanup, 3);
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"global"}));

  // Without a manager nothing will ever run the call: its user data is released.
  SetManagerInSlot(kDelayedCallManager, nullptr);
  EXPECT_EQ(GetDelayedCallManagerPtr(), nullptr);
  CallDelayed(&Record, target, 0.0f, MakeTag("orphan"), 0.0f, &RecordCleanup, 3);
  EXPECT_EQ(g_CleanedUp, (std::vector<std::string>{"global", "orphan"}));
  // Puts the manager back so that it is reachable through its slot again during TearDown.
  SetManagerInSlot(kDelayedCallManager, manager);
}

// The animation bindings seen from C# (tests/Mono/Scripts/AnimationBindingScripts.cs) and
// clip events calling script functions through the animation manager's update.
#include <gtest/gtest.h>
#include <climits>
#include <set>
#include <string>
#include "Animation/AnimationTestSupport.h"
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"

namespace
{
// Clip events are run through real animation managers and a script component that writes down each
// call, so a test can compare the order of calls as one string. A test usually makes a clip, adds
// events, puts it on an object with Animated, plays it by name, moves time with Step and reads
// Log. Reading the log also empties it, so each Log call covers what happened since the last one.
// Probe runs a C# function on an object and returns its findings as text. The managers are
// installed after the script side is set up and removed before it is torn down.
class AnimationBindingTest : public ScriptBehaviourTest
{
protected:
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    managers.reset(new AnimationManagersInSlots());
    InstanceIDList live;
    // Remembers the clips that were alive before the test, so that TearDown can tell the test's
    // own clips from them and spare the rest.
    Object::FindAllDerivedObjects(ClassID::AnimationClip, &live, false);
    before.insert(live.begin(), live.end());
  }
  void TearDown() override
  {
    // The recorder's log is static on the script side, so what a test left unread would otherwise
    // turn up in the next one.
    InvokeStatic("AnimationEventRecorder", "TakeLog", nullptr);
    // Objects go newest first and are looked up by ID, so one that was already destroyed, by a
    // probe for instance, is skipped and not touched through a stale pointer.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (Object* object = FindObjectByInstanceID(*it))
        DestroyObjectImmediate(object);
    objects.clear();
    // Clips made here, by scripts or copied by AddClip.
    InstanceIDList live;
    Object::FindAllDerivedObjects(ClassID::AnimationClip, &live, false);
    for (int id : live)
      if (before.count(id) == 0)
        if (Object* clip = FindObjectByInstanceID(id))
          DestroyObjectImmediate(clip);
    managers.reset();
    ScriptBehaviourTest::TearDown();
  }
  std::string Log()
  {
    MonoObject* text = InvokeStatic("AnimationEventRecorder", "TakeLog", nullptr);
    return text != nullptr ? std::string(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(text)).c_str()) : "(null)";
  }
  std::string Probe(const char* probe, Object* target)
  {
    return RunProbe("AnimationBindingProbe", probe, {target});
  }
  AnimationClip* MakeClip(const char* name, float length)
  {
    AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    AnimationCurve curve;
    // The curve rises from 0 to 1 over the given length, so the clip has a span of time in which
    // events can lie.
    Keyframe keys[] = {Keyframe(0, 0), Keyframe(length, 1)};
    curve.Assign(keys, keys + 2);
    clip->SetCurve(EngineString(), 4, 0, EngineString("m_LocalPosition.x"), &curve);
    clip->Awake(kAwakeInstantiateOrCreate);
    clips.push_back(clip->GetInstanceID());
    return clip;
  }
  static void AddEvent(AnimationClip* clip, float t, const char* function, const char* data = "")
  {
    AnimationEvent e;
    e.time = t;
    e.functionName = function;
    e.data = data;
    // Each event carries the same int 2 and float 0.5, so the value that reaches a function shows
    // which field its parameter type picked.
    e.intParameter = 2;
    e.floatParameter = 0.5f;
    clip->AddEvent(e);
  }
  Animation* Animated(AnimationClip* clip)
  {
    GameObject* go = NewGameObject("Animated");
    Animation* animation = static_cast<Animation*>(CreateObjectOfClass(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
    animation->Reset();
    // Without this, activating the object could start the clip, and the time of the first event
    // would no longer depend on the test's own Play call.
    animation->SetPlayAutomatically(false);
    go->AddComponentInternal(animation);
    if (clip != nullptr)
      animation->GetClipList().push_back(PPtr<AnimationClip>(clip));
    AddScriptTo(go, "AnimationEventRecorder");
    // Activation comes last, when the clip list and the recorder are in place.
    go->Activate();
    return animation;
  }
  // The argument is a point in time and not a delta: Step(0.5) followed by Step(1.25) advances by
  // 0.75.
  void Step(double t) { managers->Frame(t); }

  std::unique_ptr<AnimationManagersInSlots> managers;
  std::vector<int> clips;
  std::set<int> before;
};
}

TEST_F(AnimationBindingTest, ALoopingUpdateAcrossTheEndFiresTheEndEventBeforeTheStartEvent)
{
  AnimationClip* clip = MakeClip("loop", 1);
  AddEvent(clip, 0, "OnStart");
  AddEvent(clip, 1, "OnEnd", "gate");
  clip->SetWrapMode(kWrapLoop);
  Animation* a = Animated(clip);
  a->Play(EngineString("loop"), kPlayStopSameLayer);
  Step(0.5);
  // The event at time 0 belongs to the first advance after Play, although the clip starts exactly
  // on it.
  EXPECT_EQ(Log(), "start;");
  Step(1.25);
  // Going from 0.5 to 1.25 crosses the end at 1, so the old pass closes with its end event before
  // the new pass fires its event at 0.
  EXPECT_EQ(Log(), "end gate;start;");
  // One advance over several lengths fires every wrap's events in order.
  Step(3.5);
  // The advance from 1.25 to 3.5 crosses the ends at 2 and 3, which gives two pairs.
  EXPECT_EQ(Log(), "end gate;start;end gate;start;");
  // Sampling fires nothing.
  a->Sample();
  EXPECT_EQ(Log(), "");
}

TEST_F(AnimationBindingTest, EventArgumentsFollowTheFunctionsSignature)
{
  AnimationClip* clip = MakeClip("args", 1);
  AddEvent(clip, 0.1f, "OnFloat");
  AddEvent(clip, 0.2f, "OnInt");
  AddEvent(clip, 0.3f, "OnEnum");
  AddEvent(clip, 0.4f, "OnObject");
  AddEvent(clip, 0.5f, "OnEvent");
  AddEvent(clip, 0.6f, "TwoArgs");
  AddEvent(clip, 0.7f, "OnEnd", "last");
  Animation* a = Animated(clip);
  a->Play(EngineString("args"), kPlayStopSameLayer);
  LogCapture capture;
  Step(0.9);
  // All seven events lie before 0.9 and fire in order of time. TwoArgs at 0.6 is refused with a
  // logged error, yet the event at 0.7 still runs.
  EXPECT_EQ(Log(), "float 0.5;int 2;enum Loop;object null;event OnEvent args AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data;end last;");
  EXPECT_EQ(capture.Count("Failed to call AnimationEvent TwoArgs of class AnimationEventRecorder.\nThe function must have either 0 or 1 parameters"), 1u);
  // The event handed to the function is out of scope once it returned.
  EXPECT_EQ(Probe("KeptEvent", nullptr), "NullReferenceException:Animation Event is out of scope");
}

TEST_F(AnimationBindingTest, AFunctionThatSetsTheTimeEndsTheAdvancesEvents)
{
  AnimationClip* clip = MakeClip("loop", 1);
  AddEvent(clip, 0.2f, "Rewinder");
  AddEvent(clip, 0.4f, "OnStart");
  clip->SetWrapMode(kWrapLoop);
  Animation* a = Animated(clip);
  a->Play(EngineString("loop"), kPlayStopSameLayer);
  Step(0.5);
  // The step passes both 0.2 and 0.4, but once the first function has set the time, the event at
  // 0.4 is dropped. The state then stays at exactly 0, with no remainder of the step added.
  EXPECT_EQ(Log(), "rewind;");
  EXPECT_EQ(a->GetState(EngineString("loop"))->GetTime(), 0.0f);
}

TEST_F(AnimationBindingTest, CurveEventClipAndComponentBindingsFromScripts)
{
  EXPECT_EQ(Probe("Curves", nullptr), "0,1,2,|5|IndexOutOfRangeException: IndexOutOfRangeException: 3|-1|0 0|Loop 0.25");
  Animation* a = Animated(nullptr);
  EXPECT_EQ(Probe("Events", a), "hello bye same OnStart 0.25 True");
  EXPECT_EQ(Probe("Playing", a), "True 2 2 1|NullReferenceException:(null)|ZentuException:Animation State out of bounds! ZentuException:Animation State out of bounds!|BasedOnRenderers BasedOnUserBounds 1|1 True True");
  // Leaving renderer culling does not rejoin the lists by itself; the next refresh does.
  EXPECT_FALSE(a->IsInManagerList());
  a->AddToUpdateLists();
  Step(0.25);
  EXPECT_NEAR(TransformOf(a->GetGameObjectPtr())->GetLocalPosition().x, 3.0f, 1e-4f);   // time 1 + 0.25 at speed 2
}

TEST_F(AnimationBindingTest, ADestroyedAnimationAndItsStatesRaiseTheEmptyNullReference)
{
  Animation* a = Animated(MakeClip("loop", 1));
  // Nothing plays this animation, so its states are built by hand to give the probe one to work
  // with.
  a->BuildAnimationStates();
  EXPECT_EQ(Probe("Destroyed", a), "NullReferenceException: NullReferenceException:");
}

TEST_F(AnimationBindingTest, APingPongEndEventFiresOncePerBounce)
{
  AnimationClip* clip = MakeClip("bounce", 1);
  AddEvent(clip, 1, "OnEnd", "turn");
  // One way takes 1 second, so the end is reached at times 1, 3 and so on, and the start at 2. The
  // steps to 1.3 and 1.9 move backwards from the end and must not fire its event again; 2.9 is
  // clip time 0.9 on the way forward, and only 3.1 passes the end once more.
  clip->SetWrapMode(kWrapPingPong);
  Animation* a = Animated(clip);
  a->Play(EngineString("bounce"), kPlayStopSameLayer);
  Step(0.9);
  EXPECT_EQ(Log(), "");
  Step(1.1);
  EXPECT_EQ(Log(), "end turn;");
  Step(1.3);
  Step(1.9);
  EXPECT_EQ(Log(), "");
  Step(2.9);   // back at the start and forward again: the end is not passed yet
  EXPECT_EQ(Log(), "");
  Step(3.1);
  EXPECT_EQ(Log(), "end turn;");
}

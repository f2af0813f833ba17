/*
 * Runs whole player frames with each engine step replaced by a function that writes its name to
 * one shared trace, then compares the trace with the expected order. The device, the script
 * behaviours and the delayed calls write to the same trace, so their order relative to the steps
 * is checked too. Time comes from a clock the test moves by hand, which makes the number of fixed
 * steps predictable. The fixture installs its own hooks, managers and device for each test and
 * resets the loop, so each test begins with a first frame, which the loop treats differently from
 * later ones.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "../BaseClasses/MessageTestSupport.h"
#include "../GfxDevice/GfxDeviceTestSupport.h"
#include "../GameCode/GameCodeTestSupport.h"
#include "../Input/InputTestSupport.h"
#include "../Serialize/SerializeTestUtilities.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Application/PlayerLoop.h"
#include "Runtime/Application/PlayerLoopHooks.h"

namespace
{
// Shared by the steps, the device, the behaviours and the delayed calls; Frame() empties it before
// each frame.
std::vector<std::string> g_Trace;

struct StepName
{
  PlayerLoopStep step;
  const char* name;
};
constexpr StepName kStepNames[] = {
  {kStepSubstanceUpdate, "substance"},
  {kStepBeginFrameVisibility, "visibility"},
  {kStepAgeTextMeshCache, "text meshes"},
  {kStepPhysicsZeroStep, "physics zero step"},
  {kStepPhysicsResetInterpolations, "physics reset interpolations"},
  {kStepAudioFixedUpdate, "audio fixed"},
  {kStepAnimationFixedUpdate, "animation fixed"},
  {kStepPhysicsFixedUpdate, "physics fixed"},
  {kStepPhysicsUpdate, "physics update"},
  {kStepGUIDispatchQueuedEvents, "gui events"},
  {kStepSendMouseEvents, "mouse events"},
  {kStepCrowdUpdate, "crowd"},
  {kStepAnimationUpdate, "animation"},
  {kStepPhysicsSyncControllerTransforms, "physics sync controllers"},
  {kStepNetworkUpdate, "network update"},
  {kStepMasterServerUpdate, "master update"},
  {kStepUpdateParticleSystems, "particle systems"},
  {kStepAudioUpdate, "audio"},
  {kStepUpdateParticleEmitters, "particle emitters"},
  {kStepPhysicsSkinnedClothUpdate, "physics cloth"},
  {kStepUpdateRenderers, "renderers"},
  {kStepSkinAll, "skin"},
  {kStepUpdateVideoTextures, "video textures"},
  {kStepRenderTextureCameras, "texture cameras"},
  {kStepRenderScreenCameras, "screen cameras"},
  {kStepGUIRepaint, "gui repaint"},
  {kStepClearFrameObjects, "clear frame objects"}};
// A step added to the enumeration without a name here stops the build.
static_assert(sizeof(kStepNames) / sizeof(kStepNames[0]) == kPlayerLoopStepCount, "every step is traced");

// Searches by value, so the table need not follow the order of the enumeration.
const char* StepNameOf(int step)
{
  for (const StepName& entry : kStepNames)
    if (entry.step == step)
      return entry.name;
  return "unnamed step";
}

// A step hook takes no arguments, so each step gets a function of its own with the number compiled
// in.
template<int Step>
void TraceStep()
{
  g_Trace.push_back(StepNameOf(Step));
}

// The fold expression runs over the indices 0 to kPlayerLoopStepCount - 1 and puts the matching
// TraceStep into each slot.
template<size_t... Steps>
void InstallTraceSteps(std::index_sequence<Steps...>)
{
  ((GetPlayerLoopHooks().steps[Steps] = &TraceStep<int(Steps)>), ...);
}

// Set by the tests. Recovery reports success but does not change it, so the device stays lost
// until a test says otherwise.
bool g_DeviceValid = true;
bool g_TextFieldAfter = false;

// Traces the frame operations the loop gives the device; lost while g_DeviceValid is false.
class LoopTraceDevice : public NullGfxDevice
{
public:
  void BeginFrame() override { g_Trace.push_back("device begin"); }
  void EndFrame() override { g_Trace.push_back("device end"); }
  void PresentFrame() override { g_Trace.push_back("device present"); }
  void ResetFrameStats() override { g_Trace.push_back("device reset stats"); }
  bool IsValidState() override { return g_DeviceValid; }
  bool HandleInvalidState() override
  {
    g_Trace.push_back("device recover");
    return true;
  }
};

bool Visible() { return true; }
// The GUI dispatch is where a text field takes the keyboard.
void GUIEventsTakeFocus()
{
  g_Trace.push_back("gui events");
  GetInputManager().SetTextFieldInput(g_TextFieldAfter);
}
// Two decimals are enough to tell fixed steps of 0.02 apart and hide the rounding of the sums.
std::string Seconds(double time)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", time);
  return text;
}

// Delayed calls that record their mode and queue themselves again for the next pass.
void TraceDelayed(Object* target, void* userData)
{
  // The mode travels as the pointer's value, so there is nothing to allocate or free.
  int mode = int(reinterpret_cast<std::intptr_t>(userData));
  g_Trace.push_back("delayed " + std::to_string(mode));
  CallDelayed(&TraceDelayed, PPtr<Object>(target), 0.0f, userData, 0.0f, nullptr, mode);
}
}

// Stands for script behaviours: the Update, FixedUpdate and LateUpdate lists, or the pre-render list.
class LoopTraceBehaviour : public Behaviour
{
  DECLARE_ENGINE_CLASS(LoopTraceBehaviour, Behaviour, 218)
public:
  LoopTraceBehaviour(MemoryLabel label, CreationKind kind) : Behaviour(label, kind)
  {
    // The nodes are prepared here because RemoveFromUpdateLists takes out all three, whichever of
    // them were linked.
    InitUpdateListNode(updateNode);
    InitUpdateListNode(fixedNode);
    InitUpdateListNode(lateNode);
  }
  // Both kinds are run through Update; the flag tells which list the call came from.
  void Update() override { g_Trace.push_back(preRender ? "pre-render" : "update"); }
  void FixedUpdate() override { g_Trace.push_back("fixed update at " + Seconds(GetTimeManager().GetFixedTime())); }
  void LateUpdate() override { g_Trace.push_back("late update"); }
  void AddToUpdateLists() override
  {
    // Read at the moment of joining, so the flag must be set while the behaviour is disabled.
    if (preRender)
    {
      GetPreRenderBehaviours().Add(updateNode, 0);
      return;
    }
    GetUpdateBehaviours().Add(updateNode, 0);
    GetFixedUpdateBehaviours().Add(fixedNode, 0);
    GetLateUpdateBehaviours().Add(lateNode, 0);
  }
  void RemoveFromUpdateLists() override
  {
    // A pre-render behaviour has linked only updateNode; the other two are then removed without
    // having been in a list.
    BehaviourUpdateList::Remove(updateNode);
    BehaviourUpdateList::Remove(fixedNode);
    BehaviourUpdateList::Remove(lateNode);
  }
  bool preRender = false;
  IntrusiveListNode updateNode;
  IntrusiveListNode fixedNode;
  IntrusiveListNode lateNode;
};
IMPLEMENT_ENGINE_CLASS(LoopTraceBehaviour, nullptr, nullptr)

namespace
{
// Sets up a loop in which the steps leave traces and the clock stands still until a test moves it.
// The slots, the device and the hooks are global, so TearDown puts back what SetUp replaced.
class PlayerLoopTest : public DelayedCallFixture
{
protected:
  void SetUp() override
  {
    DelayedCallFixture::SetUp();
    // After the class start-up above: a device there would make the built-in textures.
    m_Device.reset(new ScopedCurrentDevice<LoopTraceDevice>());
    m_SavedHooks = GetPlayerLoopHooks();
    // Starts from empty hooks, so that nothing but the traced steps runs.
    GetPlayerLoopHooks() = PlayerLoopHooks();
    InstallTraceSteps(std::make_index_sequence<kPlayerLoopStepCount>());
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // Replaces the plain trace function of this step; it writes the same name and then sets the
    // text field state.
    hooks.steps[kStepGUIDispatchQueuedEvents] = &GUIEventsTakeFocus;
    hooks.isWindowVisible = &Visible;
    g_Trace.clear();
    g_DeviceValid = true;
    g_TextFieldAfter = false;
    // The game clock starts at 0 and is moved by the test; delayed calls follow it.
    m_TimeSlot.reset(new ScopedSlot(kTimeManager, time.get()));
    m_InputSlot.reset(new ScopedSlot(kInputManager, input.get()));
    // Brings back the state before the first frame, with the frame count at zero.
    ResetPlayerLoopForTests();
    m_OwnScreen = GetScreenManagerPtr() == nullptr;
    if (m_OwnScreen)
      InitScreenManager();

    owner = MakeGameObject("loop");
    owner->Activate();
    preRenderOwner = MakeGameObject("pre-render");
    preRenderOwner->Activate();
  }
  void TearDown() override
  {
    // The traced calls queue themselves again each time they run, so the queue would not empty by
    // itself; it is cleared before the object they are bound to is destroyed.
    manager->ClearAll();
    DestroyObjectImmediate(owner, true);
    DestroyObjectImmediate(preRenderOwner, true);
    // A screen manager that was there before the test is left in place.
    if (m_OwnScreen)
      ReleaseScreenManager();
    ResetPlayerLoopForTests();
    GetPlayerLoopHooks() = m_SavedHooks;
    m_InputSlot.reset();
    m_TimeSlot.reset();
    m_Device.reset();
    DelayedCallFixture::TearDown();
  }

  void AddScriptBehaviours()
  {
    // One behaviour of each kind, on separate objects.
    for (bool preRender : {false, true})
    {
      // Off while it joins, so that it joins the lists of its kind when enabled.
      EngineString error;
      GameObject* on = preRender ? preRenderOwner : owner;
      LoopTraceBehaviour* behaviour = static_cast<LoopTraceBehaviour*>(AddComponentToGameObject(*on, LoopTraceBehaviour::kClassID, nullptr, &error));
      ASSERT_NE(behaviour, nullptr) << error.c_str();
      behaviour->SetEnabled(false);
      behaviour->preRender = preRender;
      behaviour->SetEnabled(true);
    }
  }
  void QueueDelayedTraces()
  {
    // One call for each mode. In the trace, 4 appears at the start of the frame, 1 in each fixed
    // step, 2 twice in the middle, and 32 after the GUI repaint.
    for (int mode : {kRunStartupFrame, kRunFixedFrameRate, kRunDynamicFrameRate, kEndOfFrame})
      CallDelayed(&TraceDelayed, PPtr<Object>(owner), 0.0f, reinterpret_cast<void*>(std::intptr_t(mode)), 0.0f, nullptr, mode);
  }
  // Returns a copy, so a trace stays as it was when a later frame runs.
  std::vector<std::string> Frame(bool batchMode)
  {
    g_Trace.clear();
    EXPECT_TRUE(PlayerLoop(batchMode));
    return g_Trace;
  }
  // Keeps the order and the repetitions of the trace, so comparing the result checks sequence and
  // count at once. Only whole entries match.
  static std::vector<std::string> Only(const std::vector<std::string>& trace, std::initializer_list<const char*> names)
  {
    std::vector<std::string> kept;
    for (const std::string& entry : trace)
      for (const char* name : names)
        if (entry == name)
          kept.push_back(entry);
    return kept;
  }

  bool OwnsScreen() const { return m_OwnScreen; }
  GameObject* owner = nullptr;
  GameObject* preRenderOwner = nullptr;
  ManualClock realTime;
  ScopedManager<TimeManager> time;
  ScopedManager<InputManager> input;

private:
  std::unique_ptr<ScopedSlot> m_TimeSlot;
  std::unique_ptr<ScopedSlot> m_InputSlot;
  std::unique_ptr<ScopedCurrentDevice<LoopTraceDevice> > m_Device;
  PlayerLoopHooks m_SavedHooks;
  bool m_OwnScreen = false;
};

// The expected frame in pieces: the start, then a fixed step as often as time calls for one, the
// middle, and the rendering with the end.
const std::vector<std::string> kFrameStart = {"device begin", "visibility", "text meshes", "delayed 4"};
std::vector<std::string> FixedStep(const char* at)
{
  return {"audio fixed", std::string("fixed update at ") + at, "animation fixed", "physics fixed", "delayed 1"};
}
// The dynamic delayed calls come twice, after the updates and again after the late updates. The
// pre-render list runs after skinning, so it sees the frame's final state from the steps before
// it.
const std::vector<std::string> kFrameMiddle = {
  "physics update", "gui events", "mouse events", "crowd", "update", "delayed 2", "animation", "physics sync controllers",
  "network update", "master update", "particle systems", "late update", "delayed 2", "audio", "particle emitters",
  "physics cloth", "renderers", "skin", "pre-render", "video textures"};
const std::vector<std::string> kRenderAndEnd = {"texture cameras", "screen cameras", "gui repaint", "delayed 32",
                                                "clear frame objects", "device end"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string> > parts)
{
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}
}

TEST_F(PlayerLoopTest, FramesRunEveryStepInOrder)
{
  // Both are queued before the first frame, so its trace already contains them.
  AddScriptBehaviours();
  QueueDelayedTraces();

  // The first frame presents nothing before it, runs exactly one fixed step at
  // fixed time 0 (which resets the interpolation), and is shown at its end, drawn
  // once (one GUI repaint).
  std::vector<std::string> first = Join({{"substance"}, kFrameStart, {"physics reset interpolations"}, FixedStep("0.00"),
                                        kFrameMiddle, kRenderAndEnd, {"device present"}});
  EXPECT_EQ(Frame(false), first);
  EXPECT_EQ(GetPlayerFrameCount(), 1);

  // The second frame has nothing new to show at its start (the first is on screen);
  // after the reset it advances by 0.02 whatever the clock says.
  realTime.Advance(1.0);
  // At 0.02 a step, the second that passed on the clock would be worth 50 fixed steps; exactly one
  // is expected.
  std::vector<std::string> second = Join({{"substance"}, kFrameStart,
                                         {"physics reset interpolations"}, FixedStep("0.02"), kFrameMiddle, kRenderAndEnd});
  EXPECT_EQ(Frame(false), second);

  // From then on real time drives it: 0.04 seconds later, two fixed steps catch up.
  realTime.Advance(0.04);
  // Time goes from 0.02 to 0.06, which gives the steps at 0.04 and 0.06. The interpolation is
  // reset once, ahead of both, and the frame before is presented ahead of this frame's device
  // begin.
  std::vector<std::string> third = Join({{"substance", "device present", "device reset stats"}, kFrameStart,
                                        {"physics reset interpolations"}, FixedStep("0.04"), FixedStep("0.06"), kFrameMiddle,
                                        kRenderAndEnd});
  EXPECT_EQ(Frame(false), third);
  EXPECT_EQ(GetPlayerFrameCount(), 3);
  EXPECT_FALSE(IsInsidePlayerLoop());
}

TEST_F(PlayerLoopTest, BatchModeRendersOnlyTheFirstFrameAndStillRunsEndOfFrameCalls)
{
  QueueDelayedTraces();
  const auto kWatched = {"device present", "texture cameras", "screen cameras", "gui repaint", "delayed 32"};
  // In the first batch frame the cameras come after the present: the end-of-frame calls run, the
  // frame is shown, and then it is drawn once.
  EXPECT_EQ(Only(Frame(true), kWatched),
            (std::vector<std::string>{"delayed 32", "device present", "texture cameras", "screen cameras", "gui repaint"}));
  // From the second frame on no camera runs, yet the end-of-frame calls must not wait for one.
  for (int frame = 0; frame < 2; ++frame)
    EXPECT_EQ(Only(Frame(true), kWatched), std::vector<std::string>{"delayed 32"});
}

TEST_F(PlayerLoopTest, EveryBatchFrameClearsTheFrameObjectsButALostDeviceKeepsThem)
{
  // Batch mode renders no camera after the first frame, yet what was queued for one
  // frame (one-frame renderers for all cameras) must not pile up.
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_EQ(Only(Frame(true), {"clear frame objects"}), std::vector<std::string>{"clear frame objects"}) << frame;
  // A lost device keeps them for the next frame that renders.
  g_DeviceValid = false;
  EXPECT_TRUE(Only(Frame(false), {"clear frame objects"}).empty());
  g_DeviceValid = true;
  EXPECT_EQ(Only(Frame(false), {"clear frame objects"}), std::vector<std::string>{"clear frame objects"});
}

TEST_F(PlayerLoopTest, LostDeviceSkipsDeviceWorkAndEndOfFrameCallsButNotTheSimulation)
{
  AddScriptBehaviours();
  QueueDelayedTraces();
  g_DeviceValid = false;
  // Two frames, to show that the message and the recovery attempt come with each lost frame and
  // not just with the first.
  for (int frame = 0; frame < 2; ++frame)
  {
    LogCapture log;
    std::vector<std::string> trace = Frame(false);
    EXPECT_EQ(log.Count("Skipped rendering frame because GfxDevice is in invalid state (device lost)"), 1u);
    // Recovery is tried after the simulation steps, which have run as usual by then.
    EXPECT_EQ(Only(trace, {"device recover", "update", "late update", "audio"}),
              (std::vector<std::string>{"update", "late update", "audio", "device recover"}));
    EXPECT_TRUE(Only(trace, {"physics cloth", "skin", "video textures", "texture cameras", "screen cameras", "delayed 32"}).empty());
  }
  g_DeviceValid = true;
  // The end-of-frame call skipped during the lost frames is still queued and runs with the first
  // frame that renders.
  EXPECT_EQ(Only(Frame(false), {"device present", "screen cameras", "delayed 32"}),
            (std::vector<std::string>{"device present", "screen cameras", "delayed 32"}));
}

TEST_F(PlayerLoopTest, StandingTimeRunsThePhysicsZeroStepEveryFrameInsteadOfFixedSteps)
{
  // A time scale of zero stops the game time; the real clock is still moved below, to show that it
  // brings no fixed step.
  time->SetTimeScale(0.0f);
  // The first frame's fixed step at time 0 still runs.
  EXPECT_EQ(Only(Frame(true), {"physics zero step", "physics fixed"}), (std::vector<std::string>{"physics zero step", "physics fixed"}));
  for (int frame = 0; frame < 3; ++frame)
  {
    realTime.Advance(0.1);
    std::vector<std::string> trace = Frame(true);
    EXPECT_EQ(Only(trace, {"physics zero step", "physics fixed", "audio fixed"}), std::vector<std::string>{"physics zero step"});
  }
  // Very slow is not standing: any scale above zero that lets time move, here 1e-5, must end the
  // zero steps.
  time->SetTimeScale(1e-5f);
  realTime.Advance(0.1);
  EXPECT_TRUE(Only(Frame(true), {"physics zero step"}).empty());
}

TEST_F(PlayerLoopTest, StepsNobodyInstalledAreSkippedAndTheFrameGoesOn)
{
  AddScriptBehaviours();
  // Empties the whole table again, including the window check, and the line after it puts back a
  // single step.
  GetPlayerLoopHooks() = PlayerLoopHooks();
  GetPlayerLoopHooks().steps[kStepAudioFixedUpdate] = &TraceStep<kStepAudioFixedUpdate>;
  std::vector<std::string> trace = Frame(true);
  // The behaviour lists and the device are driven by the loop itself, so they appear without any
  // hook. The second begin and end pair is the extra drawing of the first batch frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"device begin", "audio fixed", "fixed update at 0.00", "update", "late update", "pre-render",
                                             "device end", "device present", "device begin", "device end"}));
  EXPECT_EQ(GetPlayerFrameCount(), 1);
}

TEST_F(PlayerLoopTest, ACallFromInsideAFrameIsRefusedAndTheOuterFrameGoesOn)
{
  // Static, so that the step function can count without a capture.
  static int innerCalls;
  innerCalls = 0;
  GetPlayerLoopHooks().steps[kStepUpdateParticleSystems] = [] {
    ++innerCalls;
    g_Trace.push_back("particle systems");
    // Called in the middle of a frame, after the updates and before the late updates.
    PlayerLoop(true);
  };
  LogCapture log;
  std::vector<std::string> trace = Frame(true);
  EXPECT_EQ(innerCalls, 1);
  EXPECT_EQ(log.Count("PlayerLoop called recursively!"), 1u);
  // Nothing of the refused frame ran: the substance step and the frame count are the outer frame's alone.
  EXPECT_EQ(Only(trace, {"substance"}).size(), 1u);
  // The outer frame reaches its normal end after the refusal.
  EXPECT_EQ(trace.back(), "device end");
  EXPECT_EQ(GetPlayerFrameCount(), 1);
}

TEST_F(PlayerLoopTest, AFrameLeftByAnExceptionDoesNotLeaveTheLoopMarkedAsRunning)
{
  // The exception passes through the loop with the frame half done, so the mark for a running
  // frame has to be taken back while the stack unwinds. If it stayed set, each later call would be
  // refused as recursive.
  GetPlayerLoopHooks().steps[kStepCrowdUpdate] = [] { throw std::runtime_error("crowd failed"); };
  EXPECT_THROW(PlayerLoop(true), std::runtime_error);
  EXPECT_FALSE(IsInsidePlayerLoop());
  GetPlayerLoopHooks().steps[kStepCrowdUpdate] = &TraceStep<kStepCrowdUpdate>;
  LogCapture log;
  std::vector<std::string> trace = Frame(true);
  EXPECT_EQ(log.Count("called recursively"), 0u);
  EXPECT_EQ(trace.back(), "device end");
  // Two calls were made but one is counted: the frame that was left early does not add to the
  // count.
  EXPECT_EQ(GetPlayerFrameCount(), 1);
}

TEST_F(PlayerLoopTest, InputIsClearedOnlyWhenATextFieldTakesTheKeyboardDuringTheFrame)
{
  // A mouse button: held keyboard keys are not taken while a text field has the keyboard.
  const int kButton = kMouseButtonKeyCode;
  struct Case { bool before; bool after; bool cleared; };
  // What matters is the change from before the GUI dispatch to after it. Only false to true clears
  // the held button; a text field that already had the keyboard, or one that gives it up, leaves
  // it held.
  for (Case c : {Case{false, true, true}, Case{true, true, false}, Case{true, false, false}, Case{false, false, false}})
  {
    // Each case starts from clean input, so a button held in one case cannot pass for the result
    // of the next.
    input->ResetInputState();
    input->SetKeyState(kButton, true);
    input->SetTextFieldInput(c.before);
    g_TextFieldAfter = c.after;
    Frame(true);
    EXPECT_EQ(input->GetKey(kButton), !c.cleared) << c.before << " -> " << c.after;
    // The frame's went-down bits are gone either way.
    EXPECT_FALSE(input->GetKeyDown(kButton));
  }
}

TEST_F(PlayerLoopTest, AResolutionRequestIsAppliedAfterRenderingOnce)
{
  // Writes the request to the trace and reports success without touching a real window.
  struct RecordingScreen : ScreenManager
  {
    bool SetResolution(int width, int height, bool fullScreen, int refreshRate) override
    {
      g_Trace.push_back("resolution " + std::to_string(width) + "x" + std::to_string(height));
      return true;
    }
  };
  // TearDown releases the screen manager only if the fixture made it, so the test puts its own in
  // place only in that case.
  if (!OwnsScreen())
    GTEST_SKIP() << "a screen manager exists already";
  InitScreenManager(new RecordingScreen());
  GetScreenManager().RequestResolution(800, 600, false, 0);
  // The second request replaces the first before a frame has run, so 800x600 must not appear in
  // the trace.
  GetScreenManager().RequestResolution(1024, 768, false, 0);
  std::vector<std::string> trace = Frame(false);
  // The part of the trace from the device end onwards; finding the change in it proves that it was
  // not applied while the frame was still being drawn.
  std::vector<std::string> tail(std::find(trace.begin(), trace.end(), "device end"), trace.end());
  EXPECT_EQ(Only(trace, {"resolution 800x600", "resolution 1024x768"}), std::vector<std::string>{"resolution 1024x768"});
  EXPECT_NE(std::find(tail.begin(), tail.end(), "resolution 1024x768"), tail.end());
  // The request is used up once applied; a second frame must not set the resolution again.
  EXPECT_TRUE(Only(Frame(false), {"resolution 1024x768"}).empty());
}

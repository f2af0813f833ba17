// The core script bindings called from C# (tests/Mono/Scripts/CoreBindingScripts.cs):
// objects, game objects and components, behaviours, random numbers, input, math,
// the application and the machine, each through a probe returning what the script saw.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "BaseClasses/ObjectTestSupport.h"
#include "Input/InputTestSupport.h"
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Support/LogCapture.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Scripting/ScriptingRandom.h"

namespace
{
// Runs named C# probes and compares the exact text each returns with an expected string. A
// ProbeCase row holds the probe, its answer and, if wanted, a piece of log text; RunCases walks a
// table of them, either without a target or with a new GameObject and CoreProbeBehaviour for each
// row. The base fixture registers tags and layers and keeps the scripts' random generator as it
// was, and the input fixture derived from it swaps in its own InputManager. Tests that need more
// than a text set up wrappers, managers or device capabilities natively and look at native state
// after the probe.
struct ProbeCase
{
  const char* probe;
  const char* expected;
  const char* logged;   // a text the log must hold afterwards, or null
};

class CoreBindingTest : public ScriptBehaviourTest
{
protected:
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    // The tag and layer probes expect names such as Player and Default, which have to exist before
    // a script asks for them.
    RegisterDefaultTagsAndLayers();
    // Kept by value: GetScriptingRandom gives access to the generator itself, so a reference would
    // follow the probes' draws and restore nothing.
    m_SavedRandom = GetScriptingRandom();
  }
  // Probes seed and draw the scripts' generator; later tests expect it as start-up left it.
  void TearDown() override
  {
    GetScriptingRandom() = m_SavedRandom;
    ScriptBehaviourTest::TearDown();
  }
  Rand m_SavedRandom;

  std::string Probe(const char* probe) { return RunProbe("CoreProbe", probe); }

  // A probe given a fresh behaviour of CoreProbeBehaviour on a GameObject of that name.
  std::string ProbeBehaviour(const char* probe, const char* objectName)
  {
    MonoBehaviour* behaviour = AddScriptTo(NewGameObject(objectName), "CoreProbeBehaviour");
    // RunOn takes the probe's name first and the behaviour's managed object second. The array is
    // untyped, so the C++ compiler would not notice a swap.
    void* arguments[] = {CreateMonoString(probe), behaviour->GetInstance()};
    return ProbeText(InvokeStatic("CoreProbe", "RunOn", arguments));
  }

  void RunCases(const ProbeCase* cases, size_t count, const char* objectName = nullptr)
  {
    for (size_t i = 0; i < count; ++i)
    {
      // A new capture for each row, so that a message logged by an earlier row cannot satisfy a
      // later one.
      LogCapture log;
      std::string seen = objectName != nullptr ? ProbeBehaviour(cases[i].probe, objectName) : Probe(cases[i].probe);
      EXPECT_EQ(seen, cases[i].expected) << cases[i].probe;
      // A null here means the log is not looked at; it does not demand an empty log. Tests that
      // need silence compare log.Text() themselves.
      if (cases[i].logged != nullptr)
      {
        EXPECT_NE(log.Text().find(cases[i].logged), std::string::npos) << cases[i].probe << " logged:\n" << log.Text();
      }
    }
  }
  // Takes the row count from the array's type, so a table can grow or lose rows under an #if
  // without a count to keep in step, then hands over to the pointer version above.
  template <size_t N>
  void RunCases(const ProbeCase (&cases)[N], const char* objectName = nullptr) { RunCases(cases, N, objectName); }
};

TEST_F(CoreBindingTest, ObjectsCloneCompareAndRefuseMissingSelves)
{
  // The comparison is exact, so the expected "NullReferenceException: " with nothing behind it
  // also pins that these exceptions carry no message of their own.
  const ProbeCase cases[] = {
    {"CloneIsNamedAfterItsSource", "Orb(Clone) True True", nullptr},
    {"InstantiatePlacesTheClone", "(1 2 3)", nullptr},
    {"DestroyedObjectIsNullAndPrintsNull", "True True null", nullptr},
    {"DestroyedObjectNameRaises", "NullReferenceException: ", nullptr},
    {"DestroyedHideFlagsRaise", "NullReferenceException: ", nullptr},
    {"CloneOfDestroyedRaises", "NullReferenceException: ", nullptr},
    {"NewMadeComponentRaises", "NullReferenceException: ", nullptr},
    {"NewMadeComponentTagRaises", "NullReferenceException: ", nullptr},
    {"HideFlagsRoundTrip", "5", nullptr},
    {"ConstructedNames", "[New Game Object] [] True True", nullptr},
  };
  RunCases(cases);
}

// A script added at run time whose curve field was never set: the clone has a curve,
// and so has the source, written for the copy.
TEST_F(CoreBindingTest, AnAddedScriptsNullCurveFieldIsACurveInTheCloneAndTheSource)
{
  GameObject* source = NewGameObject("Curved");
  AddScriptTo(source, "CurveHolderBehaviour");
  void* arguments[] = {GetOrCreateScriptWrapper(source)};
  EXPECT_EQ(ProbeText(InvokeStatic("CoreProbe", "CloneCurveField", arguments)), "curve of 0, source curve of 0");
}

// A Transform wrapper without a cached pointer whose ID names a GameObject: the class
// test refuses it as for a destroyed object; with the ID of a live Transform it works.
TEST_F(CoreBindingTest, AWrapperWhoseIDNamesAnotherClassRaisesAndOneOfTheRightClassResolves)
{
  GameObject* owner = NewGameObject("Owner");
  // mono_object_new allocates the object without running a constructor, so no native Transform is
  // made for it; the ID and pointer are written by hand below.
  MonoObject* wrapper = gMono.mono_object_new(gMono.mono_domain_get(), manager->GetEngineMonoClass("Transform"));
  // The pinned handle keeps the garbage collector from freeing or moving the wrapper, which native
  // code holds here only as a raw pointer. It is released at the end of the test.
  uint32_t handle = gMono.mono_gchandle_new(wrapper, true);
  WrapperFields(wrapper)->instanceID = owner->GetInstanceID();
  // With no cached pointer the binding has to find the object through the instance ID, which is
  // the path under test.
  WrapperFields(wrapper)->cachedPtr = nullptr;
  EXPECT_EQ(RunProbeWith("BindingProbe", "Position", {wrapper}), "NullReferenceException: ");
  // Object's own bindings take any engine object.
  EXPECT_EQ(RunProbeWith("BindingProbe", "Name", {wrapper}), "Owner");
  // Only the ID changes. The wrapper is the same one that was refused above, so the class of the
  // object it names decides the outcome.
  WrapperFields(wrapper)->instanceID = owner->QueryComponent<Transform>()->GetInstanceID();
  EXPECT_EQ(RunProbeWith("BindingProbe", "Position", {wrapper}), "(0 0 0)");
  gMono.mono_gchandle_free(handle);
}

// A wrapper without a cached pointer whose ID names a stored Transform not in memory:
// the binding loads it and goes on.
TEST_F(CoreBindingTest, AWrapperOfAStoredObjectNotInMemoryLoadsItOnDemand)
{
  ScopedPersistentManager pm;
  // Makes the ID known as a stored Transform without creating the object, so that a lookup in
  // memory alone cannot find it.
  pm.manager.stored.push_back({80002, ClassID::Transform});
  MonoObject* wrapper = gMono.mono_object_new(gMono.mono_domain_get(), manager->GetEngineMonoClass("Transform"));
  uint32_t handle = gMono.mono_gchandle_new(wrapper, true);
  WrapperFields(wrapper)->instanceID = 80002;
  WrapperFields(wrapper)->cachedPtr = nullptr;
  EXPECT_EQ(RunProbeWith("BindingProbe", "Position", {wrapper}), "(0 0 0)");
  // The whole list is compared, so this demands exactly one load, for this ID; a repeated load
  // would add a second element.
  EXPECT_EQ(pm.manager.loadCalls, std::vector<int>{80002});
  Object* loaded = FindObjectByInstanceID(80002);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetClassID(), ClassID::Transform);
  gMono.mono_gchandle_free(handle);
  // The Transform was created by the load and sits on no GameObject, so no hierarchy takes it
  // along and the test deletes it itself.
  DeleteObject(loaded);
}

TEST_F(CoreBindingTest, GameObjectsAddComponentsKeepTagsAndLayersAndAreFound)
{
  // Two kinds of refusal are told apart here. AddComponent with an unknown or unsuitable class
  // answers True to the probe's check and logs why, while an undefined tag raises. LayerRange
  // expects 8 both times along with the range message: a refused layer leaves the old one in
  // place.
  const ProbeCase cases[] = {
    {"AddComponentWithAndWithoutNamespace", "Camera Camera True True", nullptr},
    {"AddComponentOfUnknownClass", "True", "Can't add component because class 'Nonesuch' doesn't exist!"},
    {"AddComponentOfNonComponent", "True", "Can't add component because 'Material' is not derived from Component."},
    {"AddComponentOfNullType", "True", nullptr},
    {"TagsOfBothClasses", "Untagged Player True False", nullptr},
    {"UndefinedTagRaises", "ZentuException: Tag: Nonesuch is not defined!", nullptr},
    {"CompareUndefinedTagRaises", "ZentuException: Tag: Nonesuch is not defined!", nullptr},
    {"FindWithTag", "Tagged 1 True 0", nullptr},
    {"FindByPath", "True True", nullptr},
    {"LayerRange", "8 8", "A game object can only be in one layer. The layer needs to be in the range [0...31]"},
    {"ActiveOfBothClasses", "False False True", nullptr},
    {"StaticAndPrimitive", "False True", nullptr},
    {"AnimationCallsOnlyLog", "done", "gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();"},
  };
  RunCases(cases);
}

TEST_F(CoreBindingTest, ATagNumberTheTagManagerLacksRaisesFromBothClasses)
{
  MonoBehaviour* behaviour = AddScriptTo(NewGameObject("Stray"), "CoreProbeBehaviour");
  // The number is set natively because scripts give tags by name, and a name the tag manager lacks
  // is refused, as the probes UndefinedTagRaises and CompareUndefinedTagRaises show.
  behaviour->GetGameObject()->SetTag(20999);
  void* arguments[] = {CreateMonoString("UnknownTagNumberRaises"), behaviour->GetInstance()};
  EXPECT_EQ(ProbeText(InvokeStatic("CoreProbe", "RunOn", arguments)), "GameObject has undefined tag! | GameObject has undefined tag!");
}

TEST_F(CoreBindingTest, BehavioursCheckInvokeRatesAndCoroutineStarts)
{
  const ProbeCase cases[] = {
    {"InvokeRepeatRateBoundary", "Invoke repeat rate has to be larger than 0.00001F) | True False True False False", nullptr},
    {"InvokeWithNullName", "True True False", nullptr},
    {"CoroutineOnInactiveObject", "True True", "Coroutine couldn't be started because the the game object 'Sleeper' is inactive!"},
    {"CoroutineOfNullRoutine", "NullReferenceException: (null)", nullptr},
    {"CoroutineRunsItsFirstStep", "True 1", nullptr},
#if !defined(__SANITIZE_THREAD__)
    // Each raise unwinds past instrumented frames without their exits, so the thread
    // sanitizer's shadow stack grows by one a call and stops the process at 65536.
    {"ManyCallsOnADestroyedBehaviour", "100000", nullptr},
#endif
  };
  // The object name is part of the message CoroutineOnInactiveObject looks for, so the two have to
  // change together.
  RunCases(cases, "Sleeper");
}

TEST_F(CoreBindingTest, SeedOneGivesTheKnownStateAndRangesDrawAsDocumented)
{
  EXPECT_EQ(Probe("SeedOneState"), "1");
  // A reference to the live generator, not a copy. The four words must be read before the table
  // below runs, since its probes draw numbers and move the state on.
  const Rand& r = GetScriptingRandom();
  EXPECT_EQ(r.x, 1u);
  // Each word after the first is the one before it times 1812433253 plus 1, modulo 2^32: 1 gives
  // 1812433254, that gives 1900727103, and that gives 3690981084.
  EXPECT_EQ(r.y, 1812433254u);
  EXPECT_EQ(r.z, 1900727103u);
  EXPECT_EQ(r.w, 3690981084u);

  const ProbeCase cases[] = {
    {"RangeIsWeightedFromTheTop", "True 2.5", nullptr},
    {"EqualIntBoundsDrawNothing", "5 7", nullptr},
    {"ReversedIntBounds", "1 10", nullptr},
    {"WidestIntRange", "True True", nullptr},
    {"PointsOnAndInsideSpheres", "True", nullptr},
  };
  RunCases(cases);
}

TEST_F(CoreBindingTest, TheFixedStepStaysWithinItsLimits)
{
  ScopedManager<TimeManager> time;
  // Declared after the manager and so destroyed before it: the slot lets go of the TimeManager
  // while it still exists.
  ScopedSlot slot(kTimeManager, time.get());
  EXPECT_EQ(Probe("FixedStepLimits"), "0.0001 10 0.02");
}

// The text goes to the console as it is: "%" is not a format there.
TEST_F(CoreBindingTest, TheLogWriterPrintsScriptTextAndIgnoresNull)
{
  // The text is read from the process's standard output, so the capture has to start before the
  // probe writes. The percent sign and the letter outside ASCII must both come through with the
  // bytes of the literal below.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Probe("LogWriterText"), "written");
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Zoë writes 100% of it\n!"), std::string::npos) << printed;
}

// Gives scripts an InputManager whose keys and axes the test sets directly. Whatever held the slot
// before is put back in TearDown, which runs before the member manager is destroyed, so the slot
// does not outlive what it points to.
class CoreInputBindingTest : public CoreBindingTest
{
protected:
  void SetUp() override
  {
    CoreBindingTest::SetUp();
    m_PreviousInput = GetManagerBySlot(kInputManager);
    SetManagerInSlot(kInputManager, input.get());
  }
  void TearDown() override
  {
    SetManagerInSlot(kInputManager, m_PreviousInput);
    CoreBindingTest::TearDown();
  }

  void AddAxis(const char* name, float value, int positiveKey)
  {
    InputAxis axis{EngineString(name)};
    // The value is written straight into the axis, as no input update runs in these tests to work
    // it out from keys.
    axis.SetValue(value);
    // Only the positive key is given, as the second argument; the other three stay 0.
    axis.SetKeys(0, positiveKey, 0, 0);
    input->GetAxes().push_back(axis);
  }

  ScopedManager<InputManager> input;

private:
  Object* m_PreviousInput = nullptr;
};

TEST_F(CoreInputBindingTest, KeyCodesOutsideTheTableRaiseAndMouseButtonsOutsideItAreUp)
{
  // Key states are set by code before the probe reads them. Mouse button n has code 323 + n, so
  // the last code, 569, is button 569 - 323 = 246.
  input->SetKeyState(32, true);
  input->SetKeyState(323, true);   // mouse button 0
  input->SetKeyState(569, true);   // the last key code, mouse button 246
  const ProbeCase cases[] = {
    {"KeyCodes", "False | True | Invalid KeyCode enum. | Invalid KeyCode enum. | True", nullptr},
    {"KeyDownAndUpCodes", "True False True", nullptr},
    {"UnknownKeyName", "ZentuException: Input Key named: nonesuch is unknown", nullptr},
    {"UnknownKeyNameDown", "ZentuException: Input Key named: nonesuch is unknown", nullptr},
    {"InvalidKeyCodeUp", "ZentuException: Invalid KeyCode enum.", nullptr},
    {"MouseButtons", "True False True False False False", nullptr},
  };
  RunCases(cases);
}

TEST_F(CoreInputBindingTest, TheStrongestOfSameNamedAxesWinsAndUnknownNamesAreQuiet)
{
  // Of two axes with one name, the larger magnitude is reported with its sign kept: 0.8 beats 0.3,
  // so the answer is -0.8, not 0.3.
  AddAxis("Horizontal", 0.3f, 0);
  AddAxis("Horizontal", -0.8f, 0);
  // The axis value is 0 while its key, 32, is held below, so a button answer taken from the axis
  // value would read as not pressed.
  AddAxis("Jump", 0.0f, 32);
  input->SetKeyState(32, true);
  LogCapture log;
  EXPECT_EQ(Probe("AxesAndButtons"), "-0.8 0 0 True True False True True");
  // An unknown axis or button name must not log anything, hence the comparison with an empty log.
  EXPECT_EQ(log.Text(), "");
}

TEST_F(CoreInputBindingTest, DesktopDevicesGiveTheirFixedAnswers)
{
  const ProbeCase cases[] = {
    {"TouchOutOfBounds", "ZentuException: Index out of bounds.", nullptr},
    {"AccelerationEventOutOfBounds", "ZentuException: Index out of bounds.", nullptr},
    {"DeviceAnswers", "(0 0 0) (0 0 0) (0 0 0 1) False 0 | 0 0 0 False | True 0 | (0 0 0) 0 0 False False 0", nullptr},
    {"MouseAndComposition", "(0 0 0) 2 3,4 False [] 0", nullptr},
  };
  RunCases(cases);

  testing::internal::CaptureStdout();
  EXPECT_EQ(Probe("LastLocationTwice"), "0 0 0");
  std::string printed = testing::internal::GetCapturedStdout();
  const std::string message =
    "Location service updates are not enabled. Check Handheld.locationServiceStatus before querying last location.\n";
  size_t first = printed.find(message);
  // Has to stop the test when nothing was found: the next search starts at first plus the message
  // length, which would wrap round for npos.
  ASSERT_NE(first, std::string::npos) << printed;
  // Starts behind the end of the first match, so one printed message cannot be counted as two.
  EXPECT_NE(printed.find(message, first + message.size()), std::string::npos) << "printed on every call:\n" << printed;
}

// LookRotations and LayerNames each require a log line next to a plain answer: bad input in these
// probes is reported, not raised as an exception.
TEST_F(CoreBindingTest, MathAnswersMatchTheirDefinitions)
{
  // 2^2.4 = 5.278; ((0.5 + 0.055) / 1.055)^2.4 = 0.2140; sRGB of 0.5 = 0.7354. Noise is 0
  // on lattice points, (0 + 0.69) / 1.483 = 0.4653, however far out they lie.
  const ProbeCase cases[] = {
    {"PowersOfTwo", "8 4 0 True 8 1024 False 0 -2147483648 1073741824 1073741824", nullptr},
    {"GammaCurves", "5.278 0.0031 0.214 0.7354", nullptr},
    {"Noise", "0.4653 0.4653 0.4653 True", nullptr},
    {"QuaternionOperations", "(0 0.7071 0 0.7071) 90 135 (-1 -1 -1 1) (0 0 0 1) (0 0.7071 0 0.7071)", nullptr},
    {"LookRotations", "(0 0 0 1) (0 1 0) (0 0.7071 0 0.7071)", "Look rotation viewing vector is zero"},
    {"AxisAngles", "0 (1 0 0) 90 (0 1 0) True (0 90 0)", nullptr},
    {"VectorOperations", "(0 0 1) (0 1 0) (1 0 0) (2 0 0)", nullptr},
    {"MatrixOperations", "2 1 0.5 -0.5 1 True False False 1 0.5 1", nullptr},
    {"BoundsOperations", "True False 4 0 True 4 False", nullptr},
    {"LayerNames", "Default [] [] 4 -1", "Layer index out of bounds"},
  };
  RunCases(cases);
}

// The managed arithmetic a game script does with the value types, a line per family (the
// probes say which value is which). Among them: Euler(0, 90, 0) turns forward to +x; t of
// Lerp is clamped; each SmoothDamp comes to rest on its target without passing it, and a
// zero time step at rest leaves a zero velocity, not NaN; every byte colour survives a trip
// through Color; q and -q are the same rotation, 0 degrees apart.
TEST_F(CoreBindingTest, ValueTypeArithmeticInScripts)
{
  // Adjacent literals join with nothing between them, so a row split over lines needs its own
  // space at the break. Many values can be checked by hand: (0.6 0.8 0) is (3 4 0) divided by its
  // length 5, 1.4142 is the square root of 2, and 3.1416 is 180 degrees in radians.
  const ProbeCase cases[] = {
    {"MathfFunctions",
     "1 2.3562 1.5708 3.1416 0.7854 0.5 0.5 1.4142 3 2.5 1.5 9 0 -1 1024 3 3 2 -1 -2 2 4 2 1 -3 1 -1 10 0",
     nullptr},
    {"MathfInterpolation",
     "10 0 2.5 0.5 0 0 1.5625 10 3 10 -3 2 1.5 2 1 20 -20 180 360 355 370 TFT T",
     nullptr},
    {"SmoothDampReachesTarget",
     "10 0 (3 -4 0) (0 0 0) (-6 8) 370 F T 5 0",
     nullptr},
    {"Vector3Family",
     "(1 0 0) (0 -1 0) (0 0 -1) (3 4 0) 90 180 5 5 25 (1 1 0) (3 0 0) (0 0 0) (0.6 0.8 0) (3 4 0) (0.6 0.8 0) (0 0 0) "
     "(6 0 0) (6 0 0) (1 4 -1) (3 5 0) (3 4 0) (1.5 2 0) (0.6 0.8 0) (3 4 0) 47 (-1 -1 -1) TTFTT (3.00; 4.00; 0.00) "
     "IndexOutOfRangeException:Invalid Vector3 index!",
     nullptr},
    {"VectorConversions",
     "(1 2) (1 2 0) (1 2 3 0) (1 2 3) (5 6) 90 5 7 (0.6 0.8) (0 0) (6 -4) (1.5 2) (2.4 3.2) T 2 10 (0 3 0 0) "
     "(1 1 1 1) (0.5 0.5 0.5 0.5) 5 (0 1 0 1) 1",
     nullptr},
    {"QuaternionFamily",
     "90 0 30 90 (1 0 0) (1 0 0) (0 0 -1) (0 1 0) TTF 0.70710.5 (0.0; 0.7; 0.0; 0.7) "
     "IndexOutOfRangeException:Invalid Quaternion index!",
     nullptr},
    {"ColorFamily",
     "0 RGBA(255, 0, 128, 255) (1 0 0.2 1) (1 1 1 1) (0.25 0.25 0.25 1) 0.299 1 (1 0.9216 0.0157 1) "
     "(0 1 1 2)(-1 1 0 0)(0.25 0.25 0.25 1)(0.5 0.5 0.5 0.5)(0.25 0.25 0.25 0.25) (0.1 0.2 0.3 0.4) (1 0 0 1) (0 0.25 0 1) TT "
     "RGBA(100, 50, 25, 127) RGBA(10, 10, 10, 10)",
     nullptr},
    {"ShapeFamily",
     "TFFTTF (x:2.0; y:0.0; width:8.0; height:4.0) (-5 -5) T (-1 -1 -1)(3 1 1)(1 0 0) (-1 -1 -1)(1 5.5 1) TF (0 3 0) "
     "T5 F0 F-1 TFTF (0 1 0) 3 -2",
     nullptr},
  };
  RunCases(cases);
}

TEST_F(CoreBindingTest, ApplicationMachineAndProfilerAnswers)
{
  // Calls that are refused or not supported here mostly answer and leave a message in the log;
  // ReproductionRaises is the one row that expects an exception.
  const ProbeCase cases[] = {
    {"ApplicationFixedAnswers", "2 3.5.1f2 2 False True", nullptr},
    {"SecondAuthorizationRequest", "False True", "A RequestUserAuthorization is already pending."},
    {"CommitSuicideModesThatCarryOn", "alive", "Intentionally caused fatal error"},
    {"SystemAnswers", "True True True True True 40 3 False False False False 0 False False False False True True", nullptr},
    {"ProfilerIsAbsent", "False True False False 0", "Profiler is not supported in this build"},
    {"ReproductionRaises", "ZentuException: This method only works with internal development builds.", nullptr},
  };
  RunCases(cases);
}
}

// The device's answers follow its capabilities and the render-texture switch.
TEST_F(CoreBindingTest, SystemInfoAnswersFromTheDevicesCapabilities)
{
  GraphicsCaps saved = gGraphicsCaps;
  gGraphicsCaps.hasRenderToTexture = true;
  gGraphicsCaps.npotSupport = 1;
  // Shadows need no native comparison maps (the OpenGL device has none and draws them).
  gGraphicsCaps.hasNativeShadowMaps = false;
  gGraphicsCaps.shaderLevel = 30;
  gGraphicsCaps.hasRenderToCubemap = true;
  gGraphicsCaps.maxMRTs = 4;
  // Every format is written, not just the one wanted, so the answers do not depend on what the
  // caps held at start-up: only format 1 is left supported.
  for (int f = 0; f < GraphicsCaps::kRenderTextureFormatFlags; ++f)
    gGraphicsCaps.supportsRenderTextureFormat[f] = f == 1;
  RenderTexture::SetEnabled(true);
  EXPECT_EQ(Probe("RenderCapabilityAnswers"), "True True True 4 True False");
  gGraphicsCaps.npotSupport = 0;
  gGraphicsCaps.supportsRenderTextureFormat[1] = false;
  // Without format 1 the second, third and fifth answers turn False, while the count of render
  // targets stays at 4.
  EXPECT_EQ(Probe("RenderCapabilityAnswers"), "True False False 4 False False");
  gGraphicsCaps.npotSupport = 2;
  gGraphicsCaps.supportsRenderTextureFormat[1] = true;
  // The switch overrules the capabilities: maxMRTs is still 4 and format 1 is supported again, yet
  // the probe must report 0 targets and False throughout.
  RenderTexture::SetEnabled(false);
  EXPECT_EQ(Probe("RenderCapabilityAnswers"), "False False False 0 False False");
  // The switch is separate from gGraphicsCaps, so restoring the saved caps would not turn it back
  // on.
  RenderTexture::SetEnabled(true);
  gGraphicsCaps = saved;
}

TEST_F(CoreBindingTest, NullAndEdgeArgumentsGiveNullOrRaise)
{
  // The same message is expected twice, once for each of the last two calls of the probe. The
  // texture's name is empty, hence the bare quotes.
  const char* unreadable = "ZentuException:Texture '' is not readable, the texture memory can not be accessed from scripts. "
                           "You can make the texture readable in the Texture Import Settings.";
  EXPECT_EQ(Probe("NullAndEdgeArguments"), std::string("True True True | NullReferenceException: | NullReferenceException: | ") + unreadable + " | " + unreadable);
}

TEST_F(CoreBindingTest, CallsOnAMissingSelfRaiseWithoutALoggedError)
{
  LogCapture log;
  EXPECT_EQ(Probe("MissingSelves"), "NullReferenceException: | NullReferenceException:");
  // The exception must come from the check on the object itself. If the call went on into the
  // encoding, this message would show up in the log.
  EXPECT_EQ(log.Text().find("EncodeToPNG failed"), std::string::npos) << log.Text();
}

TEST_F(CoreBindingTest, DestroyImmediateDestroysALoadedAssetWithoutTheFlag)
{
  Object* asset = CreateObjectOfClass(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
  ASSERT_NE(asset, nullptr);
  // The persistent mark is what makes this freshly created object count as a loaded asset.
  asset->SetIsPersistent(true);
  // Taken before the probe runs, because the asset pointer must not be used once the script has
  // destroyed the object.
  const int id = asset->GetInstanceID();
  void* arguments[] = {GetOrCreateScriptWrapper(asset)};
  EXPECT_EQ(ProbeText(InvokeStatic("CoreProbe", "DestroyAsset", arguments)), "True");
  EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}

TEST_F(CoreBindingTest, ARenderTextureWithASideOfZeroCountsAsAPowerOfTwo)
{
  EXPECT_EQ(Probe("RenderTexturePowerOfTwo"), "False True 0");
}

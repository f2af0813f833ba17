// The script bindings seen from C#: transforms, names, the application, the player
// preferences and the log, through probes in tests/Mono/Scripts/BindingScripts.cs.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Mono/MonoTestSupport.h"
#include "Support/LogCapture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
// Gives each test a Root and a Child transform with known positions, and runs the C# probes on
// them. The objects are made after the manager has loaded the assemblies and destroyed before it
// goes.
class ScriptBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    MakeObjects();
  }
  void TearDown() override
  {
    DestroyObjects();
    MonoManagerFixture::TearDown();
  }

  void MakeObjects()
  {
    root = CreateGameObjectWithComponents(EngineString("Root"), "Transform", nullptr);
    child = CreateGameObjectWithComponents(EngineString("Child"), "Transform", nullptr);
    Transform& rootTransform = *root->QueryComponent<Transform>();
    rootTransform.SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    // A quaternion holds the half angle: sin 45° and cos 45° are both sqrt(0.5), in y and w.
    rootTransform.SetLocalRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));   // 90 degrees about y
    Transform& childTransform = *child->QueryComponent<Transform>();
    childTransform.SetParent(&rootTransform, 0);
    // Set after parenting, so the value counts relative to the root whatever SetParent did to the
    // position. The child ends at (10 0 0) + (0 0 -1) = (10 0 -1) in the world.
    childTransform.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
  }
  // Can be called repeatedly, as the pointers are cleared at the end. A test that destroys one of
  // the objects itself must null its pointer first, or it would be destroyed twice.
  void DestroyObjects()
  {
    if (child != nullptr)
      DestroyObjectImmediate(child);
    if (root != nullptr)
      DestroyObjectImmediate(root);
    child = root = nullptr;
  }

  // Hands the probe the target's Transform, not the GameObject; the overload below uses the root.
  std::string Probe(const char* probe, GameObject* target)
  {
    return RunProbe("BindingProbe", probe, {target->QueryComponent<Transform>()});
  }
  std::string Probe(const char* probe) { return Probe(probe, root); }

  GameObject* root = nullptr;
  GameObject* child = nullptr;
};

struct ProbeCase
{
  const char* probe;
  const char* expected;
};

// The expected values follow from the turned root. World (11 5 0) lies (1 5 0) from the root, and
// since local z points along world x, that is local (0 5 1). One unit along the root's own x leads
// to (10 0 -1), along the world's x to (11 0 0).
TEST_F(ScriptBindingTest, TransformProbesSeeTheHierarchyInWorldAndLocalSpace)
{
  // Root at (10 0 0) turned 90 degrees about y maps its local x axis onto world -z.
  const ProbeCase cases[] = {
    {"ChildWorldPosition", "(10 0 -1)"},
    {"ChildThroughComponent", "Child Child"},
    {"SetChildWorldPosition", "(0 5 1) (11 5 0)"},
    {"InverseTransformPoint", "(0 5 1)"},
    {"TransformDirection", "(0 0 -1)"},
    {"DetachKeepsWorldPosition", "(10 0 -1) (10 0 -1) root:True children:0"},
    {"ReparentKeepsWorldPosition", "(10 0 -1) (1 0 0) True True"},
    {"ChildOutOfBounds", "ZentuException: Transform child out of bounds"},
    {"NegativeChild", "ZentuException: Transform child out of bounds"},
    {"FindByPath", "Child"},
    {"FindMissing", "True"},
    {"TranslateInOwnSpace", "(10 0 -1)"},
    {"TranslateInWorldSpace", "(11 0 0)"},
    {"RotateAboutY", "135"},
    {"RotateFormsMatchQuaternionProducts", "all match"},
    {"LookAtOwnPosition", "True"},
    {"LookStraightUp", "(0 1 0)"},
    {"LocalScaleAndLossyScale", "(2 2 2)"},
  };
  for (const ProbeCase& c : cases)
  {
    // Probes move, turn and detach the objects, so each case starts from a new pair and does not
    // depend on the order of the table.
    DestroyObjects();
    MakeObjects();
    EXPECT_EQ(Probe(c.probe), c.expected) << c.probe;
  }
}

TEST_F(ScriptBindingTest, NamesAreReadAndWrittenAndANullNameIsEmpty)
{
  EXPECT_EQ(Probe("Names"), "Root Renamed []");
  // Read on the engine side: the null name that the script assigned last has arrived as an empty
  // string.
  EXPECT_EQ(root->GetName(), std::string());
  EXPECT_EQ(Probe("Text", child), "Child (ZentuEngine.Transform)");
}

TEST_F(ScriptBindingTest, AWrapperOfADestroyedObjectRaisesAnEmptyNullReferenceButPrintsAsNull)
{
  // The wrapper has to be fetched while the transform exists. The pinned handle then keeps the
  // managed object alive after the engine object is gone.
  uint32_t handle = gMono.mono_gchandle_new(GetOrCreateScriptWrapper(child->QueryComponent<Transform>()), true);
  DestroyObjectImmediate(child);
  // Keeps DestroyObjects in TearDown from destroying the child a second time.
  child = nullptr;
  const char* probes[] = {"Name", "Position", "ChildWorldPosition"};
  for (const char* probe : probes)
    EXPECT_EQ(RunProbeWith("BindingProbe", probe, {gMono.mono_gchandle_get_target(handle)}), "NullReferenceException: ") << probe;
  MonoObject* wrapper = gMono.mono_gchandle_get_target(handle);
  // The C# reference itself is not null here, yet its text and its comparison with null answer as
  // if it were.
  EXPECT_EQ(RunProbeWith("BindingProbe", "Text", {wrapper}), "null");
  EXPECT_EQ(RunProbeWith("BindingProbe", "IsNull", {wrapper}), "True");
  gMono.mono_gchandle_free(handle);

  // Made by a script with "new": no engine object behind it.
  EXPECT_EQ(Probe("ConstructedText"), "null");
  // The root passed along is alive, so the exception comes from the object that the script
  // constructed.
  EXPECT_EQ(Probe("ConstructedPosition"), "NullReferenceException: ");
}

TEST_F(ScriptBindingTest, QuitAndCancelQuitDriveTheQuitRequest)
{
  // The quit request outlives this test, so its earlier value is put back at the end.
  bool before = GetShouldQuit();
  InvokeStatic("ApplicationProbe", "Quit", nullptr);
  EXPECT_TRUE(GetShouldQuit());
  InvokeStatic("ApplicationProbe", "CancelQuit", nullptr);
  EXPECT_FALSE(GetShouldQuit());
  SetShouldQuit(before);
}

// The hook is a plain function pointer and cannot capture the test's vector, so it reaches it
// through this global. It must point at a live vector while the hook is installed.
std::vector<std::string>* g_OpenedURLs = nullptr;
void RecordOpenedURL(const char* url) { g_OpenedURLs->push_back(url); }

TEST_F(ScriptBindingTest, OpenURLHandsTheTextToTheShellsOpenerAndNothingOpensWithoutOne)
{
  ApplicationHooks saved = GetApplicationHooks();
  std::vector<std::string> opened;
  g_OpenedURLs = &opened;
  GetApplicationHooks().openURL = &RecordOpenedURL;
  void* arguments[] = {CreateMonoString("https://example.org/Zoë?a=1")};
  InvokeStatic("ApplicationProbe", "OpenURL", arguments);
  // The second call runs without a hook and must neither crash nor record anything, so one entry
  // is expected in total. The ë also shows that the text arrives as UTF-8.
  GetApplicationHooks().openURL = nullptr;
  InvokeStatic("ApplicationProbe", "OpenURL", arguments);
  GetApplicationHooks() = saved;
  g_OpenedURLs = nullptr;
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/Zoë?a=1"});
}

TEST_F(ScriptBindingTest, LevelQueriesOutsideTheBuildAnswerWithoutRaising)
{
  LogCapture log;
  EXPECT_EQ(ProbeText(InvokeStatic("ApplicationProbe", "LoadLevelNobodyKnows", nullptr)), "True");
  EXPECT_NE(log.Text().find("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings."), std::string::npos)
    << log.Text();
  // No build settings in this fixture: no levels, every index outside.
  std::string answers = ProbeText(InvokeStatic("ApplicationProbe", "LevelQueries", nullptr));
  // The answers are split at the last space: the words before it are compared here, the final one
  // below. The playing state is read from the engine, since it depends on how the test process
  // runs.
  EXPECT_EQ(answers.substr(0, answers.rfind(' ')), "0 False False 0 " + std::string(IsApplicationPlaying() ? "True" : "False"));
  EXPECT_EQ(answers.substr(answers.rfind(' ') + 1), "3.5.1f2");
}

TEST_F(ScriptBindingTest, AnOperationHandleMadeWithNewAnswersAndIsFinalisedSafely)
{
  // A throwing probe would already fail inside InvokeStatic, so this also checks that no exception
  // is raised.
  EXPECT_EQ(ProbeText(InvokeStatic("ApplicationProbe", "OperationMadeWithNew", nullptr)), "False 0");
}

// Keeps integers only, and refuses every other kind, as a store that cannot write would.
class IntegerOnlyStore : public PlayerPrefsStore
{
public:
  bool GetInt(const EngineString&, int&) override { return false; }
  void SetInt(const EngineString&, int) override {}
};

TEST_F(ScriptBindingTest, PreferencesRoundTripThroughTheInstalledStore)
{
  PlayerPrefsStore* previous = PlayerPrefs::GetStore();
  PlayerPrefs::SetStore(nullptr);   // a fresh in-memory store
  EXPECT_EQ(ProbeText(InvokeStatic("PrefsProbe", "RoundTrip", nullptr)), "3 0.25 Zoë True -1 none False 7");
  // Reads on the engine side what the script stored, which shows that both use the same store and
  // that the ë survives.
  EXPECT_EQ(PlayerPrefs::GetString("name"), EngineString("Zoë"));
  PlayerPrefs::DeleteAll();

  IntegerOnlyStore refusing;
  PlayerPrefs::SetStore(&refusing);
  EXPECT_EQ(ProbeText(InvokeStatic("PrefsProbe", "SetThatCannotBeStored", nullptr)), "PlayerPrefsException: Could not store preference value");
  // The refusing store lives on this test's stack, so the earlier one must be back before the
  // function returns.
  PlayerPrefs::SetStore(previous);
}

struct ScriptLogEntry
{
  LogType type;
  std::string text;
};
// Log listeners get no user pointer, so the collector finds its target here; while this is null,
// it ignores messages.
std::vector<ScriptLogEntry>* g_ScriptLogEntries = nullptr;

void CollectScriptLog(LogType type, const char* format, va_list args)
{
  if (g_ScriptLogEntries == nullptr)
    return;
  char buffer[512];
  // Text beyond 511 characters is cut off. The entry keeps its own copy, because the buffer and
  // the argument list end with this call.
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  g_ScriptLogEntries->push_back({type, buffer});
}

TEST_F(ScriptBindingTest, ScriptLogLevelsAreMessagesWarningsAndErrorsForAnyOtherLevel)
{
  std::vector<ScriptLogEntry> entries;
  g_ScriptLogEntries = &entries;
  AddLogListener(&CollectScriptLog);
  // 0, 1 and 2 are the known levels; 7 and -1 lie above and below them and must both come out as
  // errors.
  const int levels[] = {0, 1, 2, 7, -1};
  for (int level : levels)
  {
    // Mono takes a value-type argument as the address of the value, unlike the strings above,
    // which go in as object pointers.
    void* arguments[] = {&level};
    InvokeStatic("DebugProbe", "LogAtLevel", arguments);
  }
  // Unhooked before the checks, because a failing ASSERT_EQ leaves the function at once and the
  // listener would then write to a dead vector.
  RemoveLogListener(&CollectScriptLog);
  g_ScriptLogEntries = nullptr;
  const LogType expected[] = {kLogTypeLog, kLogTypeWarning, kLogTypeError, kLogTypeError, kLogTypeError};
  // Fatal on purpose: the loop indexes two arrays of five by the number of entries, so more
  // entries would read past their ends.
  ASSERT_EQ(entries.size(), 5u);
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    EXPECT_EQ(entries[i].type, expected[i]) << entries[i].text;
    // The logged text carries two line breaks after the message: level 7 arrives as "level 7\n\n".
    EXPECT_EQ(entries[i].text, "level " + std::to_string(levels[i]) + "\n\n");
  }
}
}

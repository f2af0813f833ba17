// Start-up and shutdown against "mainData" files written for each case. Every
// start-up runs in a child process of its own: it builds the engine's globals
// once, as the player does.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>
#include "BaseClasses/ObjectTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Application/EngineInitialization.h"
#include "Runtime/Application/EngineLifecycleHooks.h"
#include "Runtime/Utilities/ErrorDetails.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
std::string MakeFolder(const char* name)
{
  std::string path = (std::filesystem::temp_directory_path() /
                      ("engine-init-" + std::to_string(getpid()) + "-" + name)).string();
  // An earlier process with the same ID may have left a folder of this name behind.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  // Most folders are made in death-test children, which end by exit(): removed then.
  static std::vector<std::string> made;
  // The handler is registered once, on the first call. It is registered after the vector is
  // constructed, and exit() works in reverse order, so the handler still finds the vector alive.
  if (made.empty())
    std::atexit([] {
      // With an error code, remove_all reports a failure there instead of throwing out of an exit
      // handler.
      std::error_code ignored;
      for (const std::string& folder : made)
        std::filesystem::remove_all(folder, ignored);
    });
  made.push_back(path);
  return path;
}

EngineString Text(const std::string& text) { return MakeEngineString(text); }

// What a "mainData" holds, by local ID (slot + 1).
struct MainData
{
  std::string productName = "Sample";
  bool playerSettings = true;     // local 1
  bool inputManager = true;       // local 2
  bool renderManager = true;      // local 7
  bool buildSettings = true;      // local 12
  bool qualitySettings = true;    // local 14
  // -1 means that no extra object is written.
  int extraClassID = -1;          // stored at extraLocalID when set
  // WriteMainData places an extra object only below 7, from 8 to 11, or above 14; at 7, 12, 13 or
  // 14 it is left out. To use 1 or 2, switch off the manager that normally has that ID.
  int extraLocalID = 0;
  // A value other than 0.02, which an absent TimeManager starts with, shows that the number really
  // came from the file.
  float fixedTimestep = 0.02f;    // of a stored TimeManager
};

Object* Make(int classID)
{
  return CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

// Writes the file from objects made for the purpose, then deletes them.
void WriteMainData(const std::string& folder, const MainData& data)
{
  // Objects are created by class ID below, so the classes have to be registered first.
  EnsureEngineClassesRegistered();
  SerializedFileWriter writer;
  writer.SetEngineVersion(kEngineVersionText);
  // Keeps the objects alive until the file is written, because the writer is handed references to
  // them.
  std::vector<Object*> made;
  // Creates an object, fills in the fields the tests look at later, and only then passes it to the
  // writer under its local ID.
  auto add = [&](int localID, int classID) {
    Object* object = Make(classID);
    made.push_back(object);
    if (classID == ClassID::PlayerSettings)
      static_cast<PlayerSettings*>(object)->productName = Text(data.productName);
    if (classID == ClassID::MonoManager)
    {
      AssemblyNames names;
      names.push_back(Text("ZentuEngine.dll"));
      // The empty name holds index 1, so TestScripts.dll sits at index 2, where the scripting test
      // asks for its image.
      names.push_back(EngineString());
      names.push_back(Text("TestScripts.dll"));
      static_cast<MonoManager*>(object)->SetAssemblyNames(names);
    }
    if (classID == ClassID::TimeManager)
      static_cast<TimeManager*>(object)->SetFixedDeltaTime(data.fixedTimestep);
    // Start-up must later report this level as "First", without the folder and the extension.
    if (classID == ClassID::BuildSettings)
      static_cast<BuildSettings*>(object)->GetLevels().push_back(Text("Assets/First.zentu"));
    writer.AddObject(localID, *object);
  };
  if (data.playerSettings)
    add(1, ClassID::PlayerSettings);
  if (data.inputManager)
    add(2, ClassID::InputManager);
  if (data.extraClassID != -1 && data.extraLocalID < 7)
    add(data.extraLocalID, data.extraClassID);
  if (data.renderManager)
    add(7, ClassID::RenderManager);
  if (data.extraClassID != -1 && data.extraLocalID > 7 && data.extraLocalID < 12)
    add(data.extraLocalID, data.extraClassID);
  if (data.buildSettings)
    add(12, ClassID::BuildSettings);
  if (data.qualitySettings)
    add(14, ClassID::QualitySettings);
  if (data.extraClassID != -1 && data.extraLocalID > 14)
    add(data.extraLocalID, data.extraClassID);
  // ASSERT_TRUE returns from the function it stands in, so this helper has to return void, and a
  // failed write does not stop the caller.
  ASSERT_TRUE(writer.WriteToFile(folder + "/mainData"));
  // Start-up follows in the same process, so these objects must be gone by then: otherwise they
  // would count as live objects beside the ones it loads or makes itself.
  for (Object* object : made)
    DeleteObject(object);
}

// In the child: runs both halves of start-up, puts the console output on the
// error stream for the parent to match, and returns what the last step gave.
struct Startup
{
  // Both stay false when the first half fails, because the second half is then not run.
  bool noGraphics = false;
  bool graphics = false;
};

Startup StartEngine(const std::string& folder, void (*betweenHalves)() = nullptr)
{
  Startup result;
  // EXPECT_EXIT matches only the error stream, while start-up reports on standard output. The
  // output is therefore captured across both halves and copied over at the end.
  testing::internal::CaptureStdout();
  result.noGraphics = PlayerInitEngineNoGraphics(Text(folder), Text(folder));
  if (result.noGraphics)
  {
    // Runs only after a successful first half, at the point where a test can add a device or extra
    // objects for the second half to find.
    if (betweenHalves != nullptr)
      betweenHalves();
    result.graphics = PlayerInitEngineGraphics();
  }
  std::string console = testing::internal::GetCapturedStdout();
  std::fprintf(stderr, "%s", console.c_str());
  return result;
}

int LiveObjectCount()
{
  // No list is passed, as only the number is wanted. Object is the root class, so objects of every
  // class count.
  return Object::FindAllDerivedObjects(ClassID::Object, nullptr, false);
}

// What shutdown has left at two of its steps.
struct ShutdownProbe
{
  // -1 tells a pass that was never reached from one that found nothing left; the checks want
  // exactly 0.
  static inline int gameObjectsAtAssetPass = -1;
  static inline bool settingsAtAssetPass = false;
  static inline int objectsAtScreenshotWait = -1;
  static void At(ShutdownPass pass)
  {
    // Scene objects must already be gone at the asset pass while the player settings still exist.
    // Any other pass is recorded as the screenshot wait.
    if (pass == ShutdownPass::kAssets)
    {
      gameObjectsAtAssetPass = Object::FindAllDerivedObjects(ClassID::GameObject, nullptr, false);
      settingsAtAssetPass = GetPlayerSettings() != nullptr;
    }
    else
      objectsAtScreenshotWait = LiveObjectCount();
  }
};

TEST(EngineInitializationTest, DataFolderWithoutMainDataFailsBeforeAnyEngineState)
{
  std::string folder = MakeFolder("empty");
  // Compared with the state afterwards rather than with null, since this test runs in the test
  // process itself and an instance may already exist there.
  PersistentManager* before = GetPersistentManagerInstance();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(PlayerInitEngineNoGraphics(Text(folder), Text(folder)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No mainData file was found, quitting player!\n");
  EXPECT_EQ(GetPersistentManagerInstance(), before);
  std::filesystem::remove_all(folder);
}

struct PreloadCase
{
  const char* name;
  MainData data;
  // Zero-based, so one less than the local ID in the file.
  int slot;
};

TEST(EngineInitializationTest, PreloadFailsForAMissingOrWrongManager)
{
  // In this style the child starts the test program afresh and runs this test up to its own death
  // statement, instead of forking the parent with its threads and state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Local ID 1 holds a TagManager instead of the PlayerSettings, so slot 0 is present but of the
  // wrong class. The other two cases leave out local IDs 12 and 14, which are slots 11 and 13.
  MainData wrongFirst;
  wrongFirst.playerSettings = false;
  wrongFirst.extraClassID = ClassID::TagManager;
  wrongFirst.extraLocalID = 1;
  MainData noBuild;
  noBuild.buildSettings = false;
  MainData noQuality;
  noQuality.qualitySettings = false;
  const PreloadCase cases[] = {
    {"wrong-first", wrongFirst, 0},
    {"no-build", noBuild, 11},
    {"no-quality", noQuality, 13},
  };
  for (const PreloadCase& c : cases)
  {
    std::string error = "Could not preload global game manager #" + std::to_string(c.slot);
    // The child exits with 0 when start-up failed as intended and the error details hold exactly
    // this one message. The parent then matches the same message in the copied console output.
    EXPECT_EXIT(
      {
        std::string folder = MakeFolder(c.name);
        WriteMainData(folder, c.data);
        Startup result = StartEngine(folder);
        // The same text joins the fatal error dialog's details.
        bool detailed = std::string(GetErrorDetails().c_str()) == error + "\n";
        std::exit(!result.noGraphics && detailed ? 0 : 1);
      },
      testing::ExitedWithCode(0), "PlayerInitEngineNoGraphics settings: " + error + "\n")
      << c.name;
  }
}

// The shell makes the device between the halves; batch mode makes the null one.
void MakeNullDevice()
{
  // The kind has to be forced before the device is made.
  SetForcedGfxDeviceKind(4);
  InitializeGraphicsDevice();
}

TEST(EngineInitializationTest, StartsWithDefaultsForAbsentManagersAndShutsDownClean)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each check that fails adds one to failures, which becomes the exit code, so 0 means that all
  // held. The order at the end matters: the objects go first, then the engine's own state, then
  // the persistent manager, and the graphics device last. The time manager is taken out of its
  // slot before it is deleted, so that the slot does not keep a pointer to a dead object.
  EXPECT_EXIT(
    {
      std::string folder = MakeFolder("full");
      WriteMainData(folder, MainData());
      Startup result = StartEngine(folder, &MakeNullDevice);
      int failures = 0;
      failures += !HasGfxDevice();
      failures += !result.noGraphics || !result.graphics;
      // Stored managers come from the file, the others with their defaults.
      failures += GetPlayerSettings() == nullptr || GetPlayerSettings()->GetProductName() != "Sample";
      failures += GetBuildSettings() == nullptr || GetBuildSettings()->GetLevelName(0) != "First";
      failures += GetQualitySettings() == nullptr || GetQualitySettings()->GetLevels().size() != 6;
      TimeManager* time = GetTimeManagerPtr();
      failures += time == nullptr || std::string(time->GetName()) != "TimeManager" || time->GetFixedDeltaTime() != 0.02f;
      failures += GetInputManagerPtr() == nullptr || GetInputManagerPtr()->GetAxisCount() != 17;
      for (int slot = 0; slot < kGlobalManagerCount; ++slot)
      {
        // An expected class ID of -1 marks a slot without a known manager, which must stay empty.
        // Every other slot must be filled, whether from the file or with a default object.
        bool known = GetGlobalManagerTable().expectedClassIDs[slot] != -1;
        failures += known != (GetManagerBySlot(ManagerSlot(slot)) != nullptr);
      }
      failures += GetMainThreadID() != Thread::GetCurrentThreadID();
      // The GUI (installed by its own subsystem) and the shader system started with the engine.
      failures += GetGUIManagerPtr() == nullptr || GetGUIClipStatePtr() == nullptr;
      failures += Object::FindAllDerivedObjects(ClassID::Shader, nullptr, false) == 0;   // the default shader
      // Delayed calls run on the time manager's clock.
      time->Update();
      time->Update();
      failures += GetGameFrameCount() != 2 || GetGameTime() != time->GetCurTime() || GetGameTime() == 0.0;
      // A second graphics initialisation does nothing.
      testing::internal::CaptureStdout();
      failures += !InitializeEngineGraphics();
      failures += !testing::internal::GetCapturedStdout().empty();

      // A manager that went away is reported by name.
      Object* timeObject = time;
      SetManagerInSlot(kTimeManager, nullptr);
      DeleteObject(timeObject);
      std::string problems = ValidateManagerSlots().c_str();
      failures += problems != " Missing TimeManager";

      // Scene objects, one kept over loads: everything goes at shutdown.
      GameObject* kept = CreateGameObjectWithHideFlags(Text("Kept"), true, 4, "Transform", nullptr);
      GameObject* plain = CreateGameObjectWithComponents(Text("Plain"), "Transform", nullptr);
      failures += kept == nullptr || plain == nullptr;
      SetShutdownPassProbe(&ShutdownProbe::At);
      DestroyAllObjects();
      SetShutdownPassProbe(nullptr);
      // Scene objects went before the assets, the managers after them.
      failures += ShutdownProbe::gameObjectsAtAssetPass != 0 || !ShutdownProbe::settingsAtAssetPass;
      failures += ShutdownProbe::objectsAtScreenshotWait != 0;
      failures += LiveObjectCount() != 0;
      failures += GetPlayerSettings() != nullptr;
      ShutdownEngine();
      failures += GetGameTimeSource() != nullptr;
      failures += GetGUIManagerPtr() != nullptr || GetGUIClipStatePtr() != nullptr;
      failures += SetShaderLookup(nullptr) != nullptr;
      // The quit's last step: the persistent manager goes.
      failures += GetPersistentManagerInstance() == nullptr;
      DeletePlayerPersistentManager();
      failures += GetPersistentManagerInstance() != nullptr;
      DestroyGfxDevice();
      std::exit(failures);
    },
    testing::ExitedWithCode(0), "Initialize engine version: 3.5.1f2\n");
}

// Transforms of no GameObject: the static batches' identity transform, which the mesh
// renderers make at graphics start-up and shutdown destroys.
int LooseTransforms(bool* identity)
{
  InstanceIDList transforms;
  Object::FindAllDerivedObjects(ClassID::Transform, &transforms, false);
  // When no loose transform is found, *identity keeps the value it had; with several, the last one
  // decides. Callers therefore test the count first.
  int loose = 0;
  for (int id : transforms)
  {
    // The cast gives null for an ID that does not lead to a Transform, and such IDs are skipped
    // together with transforms that belong to a GameObject.
    Transform* transform = dynamic_instanceID_cast<Transform>(id);
    if (transform == nullptr || transform->GetGameObjectPtr() != nullptr)
      continue;
    ++loose;
    const Matrix4x4f& matrix = transform->GetLocalToWorldMatrix();
    // All 16 floats are compared exactly, without a tolerance, because a transform that was never
    // moved should give the unit matrix itself.
    const Matrix4x4f unit = Matrix4x4f::Identity();
    *identity = std::equal(matrix.GetPtr(), matrix.GetPtr() + 16, unit.GetPtr());
  }
  return loose;
}

TEST(EngineInitializationTest, GraphicsStartUpMakesTheStaticBatchIdentityTransformAndShutdownDestroysIt)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exactly one loose transform must exist after start-up, with a unit matrix, and none after
  // DestroyAllObjects. The empty pattern matches any output, so the exit code alone decides.
  EXPECT_EXIT(
    {
      std::string folder = MakeFolder("identity");
      WriteMainData(folder, MainData());
      Startup result = StartEngine(folder, &MakeNullDevice);
      int failures = !result.graphics;
      bool identity = false;
      failures += LooseTransforms(&identity) != 1 || !identity;
      DestroyAllObjects();
      failures += LooseTransforms(&identity) != 0;
      ShutdownEngine();
      DeletePlayerPersistentManager();
      DestroyGfxDevice();
      std::exit(failures);
    },
    testing::ExitedWithCode(0), "");
}

void MakeSecondAudioManager()
{
  // Both instances are made here because the default MainData stores no AudioManager. They exist
  // before the second half of start-up, which then finds two candidates for one slot.
  Make(ClassID::AudioManager);
  Make(ClassID::AudioManager);
}

void MakeTwoScenes()
{
  // The same set-up for a level manager, where two candidates must not stop start-up.
  Make(ClassID::Scene);
  Make(ClassID::Scene);
}

TEST(EngineInitializationTest, DoubledProjectManagerFailsButDoubledLevelManagerLeavesItsSlotEmpty)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first half must still succeed, as the duplicates are made only after it; the second half
  // has to refuse them by class name.
  EXPECT_EXIT(
    {
      std::string folder = MakeFolder("two-audio");
      WriteMainData(folder, MainData());
      Startup result = StartEngine(folder, &MakeSecondAudioManager);
      std::exit(result.noGraphics && !result.graphics ? 0 : 1);
    },
    testing::ExitedWithCode(0),
    "PlayerInitEngineGraphics: PlayerLoadGlobalManagers:  Too many instances of AudioManager\n");

  // Here start-up goes on and leaves the slot empty. The exit code reports the start-up result and
  // the printed line the slot, so a failure shows which of the two went wrong.
  EXPECT_EXIT(
    {
      std::string folder = MakeFolder("two-scenes");
      WriteMainData(folder, MainData());
      Startup result = StartEngine(folder, &MakeTwoScenes);
      bool empty = GetManagerBySlot(kSceneManager) == nullptr;
      std::fprintf(stderr, "scene slot %s\n", empty ? "empty" : "filled");
      std::exit(result.graphics ? 0 : 1);
    },
    testing::ExitedWithCode(0), "scene slot empty");
}

TEST(EngineInitializationTest, StoredManagerOfTheWrongClassStopsLoadingAtItsSlot)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Local ID 5 is slot 4, hence "#4" in the message. The first half does not object to it. The
  // empty time manager slot shows that loading stopped there, since a completed start-up fills
  // that slot even when the file stores no TimeManager.
  EXPECT_EXIT(
    {
      MainData data;
      data.extraClassID = ClassID::TimeManager;   // where the ScriptMapper belongs
      data.extraLocalID = 5;
      std::string folder = MakeFolder("wrong-class");
      WriteMainData(folder, data);
      Startup result = StartEngine(folder);
      // Slots after the failing one were not reached.
      bool stopped = GetManagerBySlot(kTimeManager) == nullptr;
      std::exit(result.noGraphics && !result.graphics && stopped ? 0 : 1);
    },
    testing::ExitedWithCode(0), "PlayerInitEngineGraphics: Could not load global game manager #4\n");
}

TEST(EngineInitializationTest, StoredProjectManagerIsLoadedFromMainData)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The slot number plus one gives the local ID. Being persistent and having a time step of 0.05
  // together show that the manager was read from the file and not made with defaults. The exact
  // comparison holds because the same float is written and read back.
  EXPECT_EXIT(
    {
      MainData data;
      data.extraClassID = ClassID::TimeManager;
      data.extraLocalID = kTimeManager + 1;
      data.fixedTimestep = 0.05f;
      std::string folder = MakeFolder("stored-time");
      WriteMainData(folder, data);
      Startup result = StartEngine(folder);
      TimeManager* time = GetTimeManagerPtr();
      bool loaded = time != nullptr && time->IsPersistent() && time->GetFixedDeltaTime() == 0.05f;
      std::fprintf(stderr, "time manager %s\n", loaded ? "loaded" : "not loaded");
      std::exit(result.graphics ? 0 : 1);
    },
    testing::ExitedWithCode(0), "time manager loaded");
}

TEST(EngineInitializationTest, MonoManagerInMainDataLoadsTheScriptAssemblies)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit code 2 means that the scripting runtime could not be set up, as opposed to 1 for a failed
  // start-up. The link lets the test folder offer the script assemblies without copying them.
  // _Exit runs no exit handlers, so the one from MakeFolder does not help here: the folder is
  // removed by hand, which deletes the link but not its target, and the error stream is flushed
  // first. The pattern also wants the reload message ahead of the verdict.
  EXPECT_EXIT(
    {
      // As the shell does: the runtime is loaded before the engine starts.
      if (!EnsureTestScriptingRuntime())
        std::exit(2);
      MainData data;
      data.extraClassID = ClassID::MonoManager;
      data.extraLocalID = kMonoManager + 1;
      std::string folder = MakeFolder("scripts");
      std::filesystem::create_directory_symlink(TestGameDataFolder() + "/Managed", folder + "/Managed");
      WriteMainData(folder, data);
      Startup result = StartEngine(folder);
      MonoManager* mono = dynamic_pptr_cast<MonoManager>(GetManagerBySlot(kMonoManager));
      bool loaded = mono != nullptr && mono->IsPersistent() && mono->GetEngineImage() != nullptr &&
                    mono->GetAssemblyImage(2) != nullptr;
      std::fprintf(stderr, "script assemblies %s\n", loaded ? "loaded" : "not loaded");
      std::fflush(stderr);
      std::filesystem::remove_all(folder);
      // The runtime is never unloaded here (the shell does that), so the child ends
      // without the exit-time work that would report the runtime's memory.
      std::_Exit(result.graphics ? 0 : 1);
    },
    testing::ExitedWithCode(0), "Begin MonoManager ReloadAssembly.*script assemblies loaded");
}

TEST(ClassRegistrationListTest, EveryClassResolvesAndDerivesFromItsAncestors)
{
  EnsureEngineClassesRegistered();
  const EngineClassRow* rows = GetEngineClassTable();
  int highest = 0;
  for (int i = 0; i < kEngineClassCount; ++i)
  {
    const EngineClassRow& row = rows[i];
    SCOPED_TRACE(row.name);
    // Name and ID must lead to each other, so a name or an ID used twice in the table would show
    // up here.
    EXPECT_EQ(GetClassNameByID(row.classID), row.name);
    EXPECT_EQ(GetClassIDByName(row.name), row.classID);
    // Starts at the class itself, which must count as derived from itself, and follows the base
    // IDs until no row is found, which ends the walk above the root.
    for (const EngineClassRow* ancestor = &row; ancestor != nullptr; ancestor = FindEngineClassRow(ancestor->baseClassID))
      EXPECT_TRUE(ClassDerivesFrom(row.classID, ancestor->classID)) << ancestor->name;
    // The root has no base to test. For the others the relation must not hold backwards, which
    // would happen with a cycle in the table or with swapped arguments.
    if (row.classID != 0)
    {
      EXPECT_FALSE(ClassDerivesFrom(row.baseClassID, row.classID));
    }
    highest = std::max(highest, row.classID);
  }
  EXPECT_EQ(kEngineClassCount, 130);   // Object and the 129 listed classes
  EXPECT_EQ(highest, 220);
  // The limit is exclusive: the highest ID has to stay below it, so a class with a larger ID may
  // need the limit raised too.
  EXPECT_LT(highest, kMaximumEngineClassID);
  // Spot checks of the direct base, which the walk above cannot judge because it takes the bases
  // from the table itself.
  EXPECT_EQ(GetBaseClassID(ClassID::LightProbeGroup), ClassID::Component);
  EXPECT_EQ(GetBaseClassID(ClassID::ProceduralMaterial), ClassID::Material);

  // IDs without a class must give null from both calls, so callers can meet an unknown ID without
  // getting an object.
  for (int unlisted : {7, 10, 14, 16, 19})
  {
    EXPECT_EQ(GetClassInfo(unlisted), nullptr) << unlisted;
    EXPECT_EQ(CreateObjectOfClass(unlisted, 0, kMemBaseObject, kCreateObjectDefault), nullptr) << unlisted;
  }
  // Abstract classes make nothing either.
  EXPECT_EQ(CreateObjectOfClass(ClassID::GlobalGameManager, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
}

TEST(ClassRegistrationListTest, BuiltSettingsAndInputClassesAreTheRealOnes)
{
  EnsureEngineClassesRegistered();
  // The two arrays run in parallel: a class added here needs its size at the same position in
  // sizes, and the loop bound of 5 must grow with them.
  const int built[] = {ClassID::TimeManager, ClassID::InputManager, ClassID::PlayerSettings, ClassID::BuildSettings,
                       ClassID::QualitySettings};
  const int sizes[] = {int(sizeof(TimeManager)), int(sizeof(InputManager)), int(sizeof(PlayerSettings)),
                       int(sizeof(BuildSettings)), int(sizeof(QualitySettings))};
  // The registered size has to equal sizeof the real type; a simpler class registered under the
  // same ID would normally differ in size.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(GetClassInfo(built[i])->objectSize, sizes[i]) << built[i];
}
}

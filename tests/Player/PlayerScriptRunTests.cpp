// Runs of the built player on fixture games whose scripts quit, refuse a quit and
// keep preferences (scripts from tests/Player/Scripts).
#include "Player/PlayerRunSupport.h"
#include <csignal>
#include <regex>
#include "../BaseClasses/ObjectTestSupport.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "SampleGame/Builder/BuiltinResourcesFile.h"
#include "SampleGame/Builder/SampleBundleFile.h"

namespace
{
bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}
}

TEST_F(PlayerRunTest, PreferencesAScriptWroteAreReadAgainByTheNextRun)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("PrefsCounter"));
  EXPECT_EQ(Run({"-batchmode"}, 20.0, "first"), 0) << Errors("first");
  std::string first = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(first, "PrefsCounter: run 1, float -1.0, text [none], float of an int -2.0")) << first;
  EXPECT_EQ(Run({"-batchmode"}, 20.0, "second"), 0) << Errors("second");
  std::string second = ReadText(data / "output_log.txt");
  // An int read as a float is no float: the default.
  EXPECT_TRUE(Contains(second, "PrefsCounter: run 2, float 0.5, text [kept], float of an int -2.0")) << second;
}

TEST_F(PlayerRunTest, AScriptLoadsTheNextLevelByIndex)
{
  std::filesystem::path data = MakeDataFolder(
    "level 0\n"
    "manager PlayerSettings\n"
    "  usePlayerLog = 1\n"
    "manager InputManager\n"
    "manager RenderManager\n"
    "manager BuildSettings\n"
    "  levels = Assets/First.zentu, Assets/Second.zentu\n"
    "manager QualitySettings\n"
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "object Loader\n"
    "  scripts = LoadSecondLevelByIndex\n"
    "level 1\n"
    "object Reporter\n"
    "  position = 4 5 6\n"
    "  scripts = ReportLevelAndQuit\n");
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "LoadSecondLevelByIndex: from level 0 of 2, unknown name gives null")) << log;
  EXPECT_TRUE(Contains(log, "ReportLevelAndQuit: level 1 'Second', Reporter at (4.0, 5.0, 6.0)")) << log;
}

// The script keeps its object and holds the background load's activation; the level
// changes only once it lets go, and the object is still there afterwards.
TEST_F(PlayerRunTest, AnObjectAScriptKeepsSurvivesAHeldBackgroundLevelLoad)
{
  std::filesystem::path data = MakeDataFolder(
    "level 0\n"
    "manager PlayerSettings\n"
    "  usePlayerLog = 1\n"
    "manager InputManager\n"
    "manager RenderManager\n"
    "manager BuildSettings\n"
    "  levels = Assets/First.zentu, Assets/Second.zentu\n"
    "manager QualitySettings\n"
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "object Keeper\n"
    "  scripts = KeepAcrossLevels\n"
    "object LevelZeroOnly\n"
    "level 1\n"
    "object Reporter\n"
    "  scripts = ReportKeptAndQuit\n");
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "KeepAcrossLevels: activation allowed False")) << log;
  EXPECT_TRUE(Contains(log, "KeepAcrossLevels: held in level 0, done False, progress 0.9")) << log;
  EXPECT_TRUE(Contains(log, "KeepAcrossLevels: Keeper survived into level 1 'Second'")) << log;
  EXPECT_TRUE(Contains(log, "ReportKeptAndQuit: level 1, kept Keeper")) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}

TEST_F(PlayerRunTest, AScriptThatQuitsEndsTheBatchModeRunWithOnApplicationQuitAndExitCodeZero)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("QuitAfterFrames"));
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  std::size_t quitting = log.find("QuitAfterFrames: quitting");
  ASSERT_NE(quitting, std::string::npos) << log;
  EXPECT_NE(log.find("QuitAfterFrames: OnApplicationQuit", quitting), std::string::npos) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}

// The profiling map names each compiled script method beside its code's address and
// size, as perf reads it; without the option no map is written.
TEST_F(PlayerRunTest, TheRuntimeWritesAJitMapForPerfOnlyWhenTheOptionAsksForIt)
{
  MakeDataFolder(ScriptedGame("QuitAfterFrames"));
  struct Case { const char* options; bool mapped; };
  for (Case c : {Case{"--jitmap", true}, Case{"", false}})
  {
    extraEnvironment = {std::string("MONO_ENV_OPTIONS=") + c.options};
    const auto started = std::filesystem::file_time_type::clock::now();
    int pid = Start({"-batchmode"}, c.mapped ? "mapped" : "plain");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitForChildProcess(pid, 20 * SlowBuildFactor()), 0) << Errors(c.mapped ? "mapped" : "plain");
    const std::filesystem::path map = "/tmp/perf-" + std::to_string(pid) + ".map";
    std::error_code error;
    // A map left by an earlier process of the same id is older than this run.
    const bool written = std::filesystem::exists(map) && std::filesystem::last_write_time(map, error) >= started;
    EXPECT_EQ(written, c.mapped) << c.options;
    if (!written)
      continue;
    const std::string text = ReadText(map);
    std::filesystem::remove(map, error);
    EXPECT_TRUE(std::regex_search(text, std::regex("(^|\n)[0-9a-f]+ [0-9a-f]+ QuitAfterFrames:Update \\(\\)\n"))) << text.substr(0, 2000);
  }
}

TEST_F(PlayerRunTest, ACloseThatTheScriptCancelsKeepsTheGameRunningUntilTheNextClose)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("CancelQuitOnce"));
  std::filesystem::path log = data / "output_log.txt";
  int pid = Start({"-batchmode"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(log), "CancelQuitOnce: running"); }, 20.0)) << ReadText(log) << Errors();
  ASSERT_TRUE(SignalChildProcess(pid, 0));
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(log), "CancelQuitOnce: cancelled"); }, 10.0)) << ReadText(log) << Errors();
  EXPECT_EQ(WaitForChildProcess(pid, 0.5), -1) << "the cancelled close left it running";
  ASSERT_TRUE(SignalChildProcess(pid, 0));
  EXPECT_EQ(WaitForChildProcess(pid, 10), 0) << Errors();
  std::string text = ReadText(log);
  EXPECT_NE(text.find("CancelQuitOnce: accepted", text.find("CancelQuitOnce: cancelled")), std::string::npos) << text;
}

// Started as a background job is, with SIGQUIT ignored: the signal stays ignored
// instead of the scripting runtime chaining to the ignored disposition as a function.
TEST_F(PlayerRunTest, AnInheritedIgnoredQuitSignalStaysIgnored)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("RunTwoSecondsThenQuit"));
  std::filesystem::path log = data / "output_log.txt";
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGQUIT, &ignore, &previous);
  int pid = Start({"-batchmode"});
  sigaction(SIGQUIT, &previous, nullptr);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(log), "RunTwoSecondsThenQuit: running"); }, 20.0)) << ReadText(log) << Errors();
  ASSERT_EQ(kill(pid, SIGQUIT), 0);
  EXPECT_EQ(WaitForChildProcess(pid, 20), 0) << ReadText(log) << Errors();
  EXPECT_TRUE(Contains(ReadText(log), "RunTwoSecondsThenQuit: still running, quitting")) << ReadText(log);
}

// The bundle the sample game's build tool writes opens from its file.
TEST_F(PlayerRunTest, ABundleTheBuildToolWroteOpensWithCreateFromFile)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("OpenBuiltBundleFromFile"));
  std::string error;
  ASSERT_TRUE(WriteSampleBundleFile((data / "Bundles" / "postcard.zentu3d").string(), error)) << error;
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "OpenBuiltBundleFromFile: [Greetings from a bundle kept in the download cache]")) << log;
}

namespace
{
// A game installed where the path holds a blank, '#' and '%'.
class PlayerInAnOddFolderTest : public PlayerRunTest
{
protected:
  void SetUp() override
  {
    PlayerRunTest::SetUp();
    outer = root;
    root = outer / "My Games #1 100%";
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "runtime");
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    executable = root / "Game";
    std::filesystem::copy_file(ZENTU_PLAYER_EXECUTABLE, executable);
  }
  void TearDown() override
  {
    PlayerRunTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(outer, ignored);
  }
  std::filesystem::path outer;
};
}

TEST_F(PlayerInAnOddFolderTest, AScriptReadsItsOwnFileThroughAFileUrl)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("ReadOwnFileByUrl"));
  std::ofstream(data / "note.txt") << "a note beside the game";
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "ReadOwnFileByUrl: error [] text [a note beside the game]")) << log;
}

// A behaviour that destroys itself, or its GameObject, from OnEnable while the level
// loads: the load goes on, the other behaviours of a kept GameObject still wake.
TEST_F(PlayerRunTest, ALevelWhoseBehavioursEndThemselvesOrTheirObjectsOnLoadStillRuns)
{
  std::filesystem::path data = MakeDataFolder(std::string(kSmallGame) +
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "object SelfEnds\n"
    "  scripts = EndsItselfOnLoad, WakesBesideAnEnder\n"
    "object ObjectEnds\n"
    "  scripts = EndsItsObjectOnLoad, WakesBesideAnEnder\n"
    "object Reporter\n"
    "  scripts = ReportReentryAndQuit\n");
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "ReportReentryAndQuit: SelfEnds kept with no ender, ObjectEnds gone, 1 awoken beside")) << log;
}

// Script fields of every kind get their values from the scene description; a field
// the scene leaves alone keeps the script's default, a reference may name an object
// described after the one that holds it.
TEST_F(PlayerRunTest, TypedScriptFieldValuesOfTheSceneReachTheScript)
{
  std::filesystem::path data = MakeDataFolder(std::string(kSmallGame) +
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "object Probe\n"
    "  scripts = TypedFields\n"
    "  TypedFields.count = int 42\n"
    "  TypedFields.speed = float 2.5\n"
    "  TypedFields.flag = bool true\n"
    "  TypedFields.mode = enum 2\n"
    "  TypedFields.offset = Vector3 1 2 3\n"
    "  TypedFields.tint = Color 1 0.5 0 1\n"
    "  TypedFields.target = ref Target\n"
    "  TypedFields.targetTransform = ref Target Transform\n"
    "  TypedFields.steps = int[] 1, 2, 3\n"
    "  TypedFields.names = List<string> north, south\n"
    "  TypedFields.points = Vector3[] 1 1 1, 4 5 6\n"
    "  TypedFields.others = ref[] Target, Box\n"
    "  TypedFields.settings = class TypedSettings\n"
    "  TypedFields.settings.rate = float 0.25\n"
    "  TypedFields.settings.label = from the scene\n"
    "  TypedFields.settings.where = Vector3 0 -1 0\n"
    "object Target\n"
    "  position = 7 8 9\n");
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log,
    "TypedFields: count 42, speed 2.50, flag True, mode Third, offset (1.0, 2.0, 3.0), tint 1.0 0.5 0.0 1.0, target Target, "
    "targetTransform at (7.0, 8.0, 9.0), steps 1,2,3, names north,south, points 2 last (4.0, 5.0, 6.0), others Target,Box, "
    "settings 0.25 [from the scene] (0.0, -1.0, 0.0), untouched [script default]")) << log;
}

// Tags and layers come from the scene description: Camera.main is the camera tagged
// MainCamera (not the untagged one described first), FindWithTag finds the player.
TEST_F(PlayerRunTest, TheSceneTagsTheMainCameraAndTheScriptFindsItThroughCameraMain)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("ReportMainCamera") +
    "object Overlay\n"
    "  components = Camera\n"
    "object Eye\n"
    "  components = Camera\n"
    "  tag = MainCamera\n"
    "  layer = 9\n"
    "object Hero\n"
    "  tag = Player\n");
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "ReportMainCamera: Eye tagged MainCamera on layer 9, player Hero, own tag Untagged")) << log;
}

TEST_F(PlayerRunTest, AScriptAnswersAnAuthorizationRequestAndTheWaitingCoroutineGoesOn)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("AnswerOwnAuthorization"));
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "AnswerOwnAuthorization: resumed, done True, webcam True, microphone False")) << log;
}

// The quality, time and bundle bindings a script calls.
TEST_F(PlayerRunTest, AScriptReachesQualityTimeAndTheBundleOperations)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("BindingsProbe"));
  std::string error;
  ASSERT_TRUE(WriteSampleBundleFile((data / "Bundles" / "postcard.zentu3d").string(), error)) << error;
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  for (const char* line : {"BindingsProbe: quality levels Fastest,Fast,Simple,Good,Beautiful,Fantastic",
                           "BindingsProbe: quality now 1 with 7 pixel lights", "BindingsProbe: from memory a bundle",
                           "BindingsProbe: loaded async [Greetings from a bundle kept in the download cache]",
                           "BindingsProbe: frames 3, capture 10, delta 0.10, level time lag 0.00", "BindingsProbe: time scale -0.5"})
    EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}

// A script's managed arithmetic over the frame loop's time step: the dampers and the
// rotation's steps read Time.deltaTime and settle on their targets.
TEST_F(PlayerRunTest, AScriptHomesInOnAPointAndAHeadingFrameByFrame)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("HomeIn"));
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "HomeIn: at (3.0, 0.0, 4.0) facing (1.0, 0.0, 0.0) yaw -90 still True")) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}

// The folders come from the game's own data folder, the user's data and temporary
// folders and the player settings' names (made folder-safe), and the two user folders
// are made for the game.
TEST_F(PlayerRunTest, AScriptSeesTheApplicationFolders)
{
  std::filesystem::path data = MakeDataFolder(
    "level 0\n"
    "manager PlayerSettings\n"
    "  companyName = Probe Works!\n"
    "  productName = Folder Game\n"
    "  usePlayerLog = 1\n"
    "manager InputManager\n"
    "manager RenderManager\n"
    "manager BuildSettings\n"
    "manager QualitySettings\n"
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "object Probe\n"
    "  scripts = ReportFolders\n");
  std::filesystem::create_directories(root / "share");
  std::filesystem::create_directories(root / "tmp");
  extraEnvironment = {"XDG_DATA_HOME=" + (root / "share").string(), "TMPDIR=" + (root / "tmp").string()};
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  std::string folder = std::filesystem::canonical(data).string();
  std::string persistent = (root / "share" / "Probe Works_" / "Folder Game").string();
  std::string cache = (root / "tmp" / "Probe Works_" / "Folder Game").string();
  for (const std::string& line : {"ReportFolders: data [" + folder + "]", "ReportFolders: streaming [" + folder + "/StreamingAssets]",
                                  "ReportFolders: persistent [" + persistent + "] exists True",
                                  "ReportFolders: cache [" + cache + "] exists True"})
    EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
  EXPECT_TRUE(std::filesystem::is_directory(persistent));
  EXPECT_TRUE(std::filesystem::is_directory(cache));
}

// Batch mode follows no pointer: a collider that fills the camera's view under the mouse
// gets no OnMouse message, though a ray through the mouse hits it.
TEST_F(PlayerRunTest, BatchModeSendsNoMouseMessages)
{
  std::filesystem::path data = MakeDataFolder(std::string(kSmallGame) +
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "object Eye\n"
    "  components = Camera\n"
    "object Target\n"
    "  position = 0 0 5\n"
    "  collider = box 1000 1000 1\n"
    "  scripts = MouseLogger\n"
    "object Probe\n"
    "  scripts = MouseRayReport\n");
  EXPECT_EQ(Run({"-batchmode"}), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "MouseRayReport: inside yes, hits Target")) << log;
  EXPECT_FALSE(Contains(log, "MouseLogger:")) << log;
}

namespace
{
// The names the builder gives the built-in shaders in a game's shader map.
std::vector<std::string> BuiltinShaderNames()
{
  EnsureEngineClassesRegistered();
  ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
  std::vector<Object*> made;
  SerializedFileWriter writer;
  AddBuiltinShadersToScriptMapper(*mapper, ENGINE_SAMPLE_SHADERS, writer, [&made] {
    made.push_back(CreateObjectOfClass(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    return made.back();
  });
  std::vector<std::string> names;
  for (const auto& entry : mapper->GetShaders().GetObjectToName())
    names.push_back(entry.second.c_str());
  DeleteObject(mapper);
  for (Object* object : made)
    DeleteObject(object);
  return names;
}
}

// Shader.Find gives each built-in shader under the name its own text declares, also
// when finding it loads its fallback (and the fallback's own) from the resources file.
TEST_F(PlayerRunTest, EveryBuiltinShaderFoundByNameCarriesThatName)
{
  const std::vector<std::string> names = BuiltinShaderNames();
  ASSERT_GT(names.size(), 40u);
  std::string list;
  for (const std::string& name : names)
  {
    ASSERT_EQ(name.find(','), std::string::npos) << name;
    list += (list.empty() ? "" : ", ") + name;
  }
  std::string game = ScriptedGame("ShaderNamesAfterFind") + "  ShaderNamesAfterFind.names = List<string> " + list + "\n";
  game.insert(game.find("manager MonoManager"), "manager ScriptMapper\n");
  std::filesystem::path data = MakeDataFolder(game);
  std::filesystem::create_directory_symlink(std::filesystem::path(ZENTU_STAGED_RUNTIME_DATA) / "Resources", data / "Resources");
  EXPECT_EQ(Run({"-batchmode"}, 30.0 * SlowBuildFactor()), 0) << Errors();
  const std::string count = std::to_string(names.size());
  const std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "ShaderNamesAfterFind: " + count + " of " + count + " found, renamed: none")) << log;
}

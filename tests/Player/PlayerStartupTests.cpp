#include "Player/PlayerRunSupport.h"
#include <regex>
#include <cstdlib>
#include "Platform/WinAPI/PlatformInstanceGuard.h"
#include "PlatformDependent/WinPlayer/SingleInstance.h"
#include <unistd.h>

namespace
{
bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}
}

TEST_F(PlayerRunTest, NoDataFolderIsFatalWithBothTextsOnStandardError)
{
  // Batch mode shows no box that waits for a click: the run ends on its own, well
  // inside the time it is given (a sanitizer build on a busy machine starts in over 1 s).
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run({"-batchmode"}, 10.0), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::string errors = Errors();
  EXPECT_TRUE(Contains(errors, "Data folder not found")) << errors;
  EXPECT_TRUE(Contains(errors, "There should be 'Game_Data'\nfolder next to the executable")) << errors;
  // The detail is a plain console line, never a log entry with a source place.
  EXPECT_EQ(Output(), "There should be 'Game_Data'\r\nfolder next to the executable\n");
  EXPECT_FALSE(Contains(errors, "(Filename:")) << errors;
}

TEST_F(PlayerRunTest, SilentCrashesStillExitWithOneAndReportOnStandardError)
{
  EXPECT_EQ(Run({"-SILENT-CRASHES"}, 5.0), 1);
  EXPECT_TRUE(Contains(Errors(), "Data folder not found"));
}

TEST_F(PlayerRunTest, AMissingScriptingRuntimeIsFatal)
{
  std::filesystem::create_directories(root / "Game_Data");
  MakeDataFolder();
  std::filesystem::remove(root / "Game_Data" / "Mono");
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 1);
  EXPECT_TRUE(Contains(Errors(), "Failed to load mono")) << Errors();
  EXPECT_TRUE(Contains(Errors(), "Unable to load mono library from")) << Errors();
}

TEST_F(PlayerRunTest, AMainDataThatIsNoSerializedFileIsFatal)
{
  std::filesystem::create_directories(root / "Game_Data");
  AddRuntime(root / "Game_Data");
  std::ofstream(root / "Game_Data" / "mainData") << "this is no serialized file";
  EXPECT_EQ(Run({"-batchmode"}, 20.0), 1);
  EXPECT_TRUE(Contains(Errors(), "Failed to initialize player")) << Errors();
}

TEST_F(PlayerRunTest, TheLogFileOfTheRunIsEmptiedByItsFirstWriteAndHoldsTheEngineVersion)
{
  MakeDataFolder();
  std::filesystem::path log = root / "named.log";
  std::ofstream(log) << "line of an older run\n";
  int pid = Start({"-batchmode", "-logfile", log.string()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(log), "Initialize engine version: 3.5.1f2"); }, 20.0)) << ReadText(log);
  EXPECT_FALSE(Contains(ReadText(log), "older run"));
  ASSERT_TRUE(WaitUntilReadyForSignals(pid));
  SignalChildProcess(pid, 0);
  EXPECT_EQ(WaitForChildProcess(pid, 20), 0) << Errors();
  EXPECT_FALSE(std::filesystem::exists(root / "Game_Data" / "output_log.txt"));
}

// An earlier run's log is deleted at start, even when this run never writes one:
// a crash report must not carry it. A link named as the log file is left alone.
TEST_F(PlayerRunTest, AnEarlierRunsLogIsDeletedAtStartButNoLinkIsFollowed)
{
  std::string game = ScriptedGame("QuitAfterFrames");
  game.replace(game.find("usePlayerLog = 1"), 16, "usePlayerLog = 0");
  MakeDataFolder(game);
  std::filesystem::path log = root / "named.log";
  std::ofstream(log) << "line of an older run\n";
  EXPECT_EQ(Run({"-batchmode", "-logfile", log.string()}, 20.0), 0) << Errors();
  EXPECT_FALSE(std::filesystem::exists(log)) << ReadText(log);

  std::filesystem::path target = root / "kept.txt";
  std::ofstream(target) << "not a log\n";
  std::filesystem::create_symlink(target, log);
  EXPECT_EQ(Run({"-batchmode", "-logfile", log.string()}, 20.0, "link"), 0) << Errors("link");
  EXPECT_TRUE(std::filesystem::is_symlink(log));
  EXPECT_EQ(ReadText(target), "not a log\n");
}

TEST_F(PlayerRunTest, WithoutOptionsTheLogGoesToTheDataFolderUnlessTheEnvironmentNamesAnother)
{
  MakeDataFolder();
  int pid = Start({"-batchmode", "-logfile"});   // no value: the default file
  ASSERT_GT(pid, 0);
  std::filesystem::path defaultLog = root / "Game_Data" / "output_log.txt";
  EXPECT_TRUE(WaitUntil([&] { return Contains(ReadText(defaultLog), "Initialize engine version"); }, 20.0));
  ASSERT_TRUE(WaitUntilReadyForSignals(pid));
  SignalChildProcess(pid, 0);
  EXPECT_EQ(WaitForChildProcess(pid, 20), 0);

  std::filesystem::path fromEnvironment = root / "environment.log";
  extraEnvironment = {"ZENTU_LOG_FILE=" + fromEnvironment.string()};
  std::filesystem::remove(defaultLog);
  pid = Start({"-batchmode"}, "environment");
  EXPECT_TRUE(WaitUntil([&] { return Contains(ReadText(fromEnvironment), "Initialize engine version"); }, 20.0));
  ASSERT_TRUE(WaitUntilReadyForSignals(pid));
  SignalChildProcess(pid, 0);
  EXPECT_EQ(WaitForChildProcess(pid, 20), 0);
  EXPECT_FALSE(std::filesystem::exists(defaultLog));
}

struct CloseSignalCase
{
  int which;
  const char* name;
};

TEST_F(PlayerRunTest, EachCloseSignalEndsABatchModeRunWithExitCodeZero)
{
  MakeDataFolder();
  const CloseSignalCase cases[] = {{0, "SIGTERM"}, {1, "SIGINT"}, {2, "SIGHUP"}};
  for (const CloseSignalCase& c : cases)
  {
    int pid = Start({"-batchmode"}, c.name);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilReadyForSignals(pid)) << c.name;
    ASSERT_TRUE(SignalChildProcess(pid, c.which)) << c.name;
    // Both streams: the runtime's abort handler writes to standard output.
    EXPECT_EQ(WaitForChildProcess(pid, 10 * SlowBuildFactor()), 0) << c.name << ": " << Errors(c.name) << "\nstandard output:\n"
                                                                   << Output(c.name);
  }
}

TEST_F(PlayerRunTest, NoLogLeavesTheNamedLogFileUntouched)
{
  MakeDataFolder();
  std::filesystem::path kept = root / "kept.txt";
  std::ofstream(kept) << "older run\n";
  int pid = Start({"-nolog", "-logfile", kept.string(), "-batchmode"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntilReadyForSignals(pid));
  SignalChildProcess(pid, 0);
  EXPECT_EQ(WaitForChildProcess(pid, 10), 0);
  EXPECT_EQ(ReadText(kept), "older run\n");
}

// A batch-mode run has no main window to bring to the front: it takes no hand-over,
// and a later copy runs its own game beside it.
TEST_F(PlayerRunTest, UnderSingleInstanceASecondCopyOfABatchModeRunRunsItsGame)
{
  MakeDataFolder();
  std::filesystem::path cleaned = root / "cleaned.txt";
  int first = Start({"-single-instance", "-batchmode", "-cleanedLogFile", cleaned.string()}, "first");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitUntilReadyForSignals(first));
  int second = Start({"-single-instance", "-batchmode", "-logfile", (root / "second.log").string()}, "second");
  ASSERT_GT(second, 0);
  ASSERT_TRUE(WaitUntilReadyForSignals(second));
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(root / "second.log"), "Initialize engine version"); }, 20.0)) << Errors("second");
  EXPECT_EQ(WaitForChildProcess(second, 0.3), -1) << "the second copy runs its game";
  EXPECT_FALSE(Contains(ReadText(cleaned), "handed over"));
  SignalChildProcess(first, 0);
  SignalChildProcess(second, 0);
  EXPECT_EQ(WaitForChildProcess(first, 10), 0);
  EXPECT_EQ(WaitForChildProcess(second, 10), 0);
}

TEST_F(PlayerRunTest, WithoutTheOptionASecondRunStartsNormally)
{
  MakeDataFolder();
  int first = Start({"-batchmode"}, "first");
  int second = Start({"-batchmode"}, "second");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  ASSERT_TRUE(WaitUntilReadyForSignals(first));
  ASSERT_TRUE(WaitUntilReadyForSignals(second));
  EXPECT_EQ(WaitForChildProcess(second, 0), -1);
  SignalChildProcess(first, 0);
  SignalChildProcess(second, 0);
  EXPECT_EQ(WaitForChildProcess(first, 10), 0);
  EXPECT_EQ(WaitForChildProcess(second, 10), 0);
}

// A copy started while another runs from the same folder keeps the first one's log
// whole and writes its own beside it.
TEST_F(PlayerRunTest, ASecondCopyInOneFolderWritesALogOfItsOwn)
{
  MakeDataFolder();
  const std::filesystem::path data = root / "Game_Data";
  int first = Start({"-batchmode"}, "first");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(data / "output_log.txt"), "Initialize engine version"); }, 20.0)) << Errors("first");
  int second = Start({"-batchmode"}, "second");
  ASSERT_GT(second, 0);
  EXPECT_TRUE(WaitUntil([&] { return Contains(ReadText(data / "output_log-2.txt"), "Initialize engine version"); }, 20.0)) << Errors("second");
  EXPECT_TRUE(Contains(ReadText(data / "output_log.txt"), "Initialize engine version")) << "the first log is kept";
  ASSERT_TRUE(WaitUntilReadyForSignals(first));
  ASSERT_TRUE(WaitUntilReadyForSignals(second));
  SignalChildProcess(first, 0);
  SignalChildProcess(second, 0);
  EXPECT_EQ(WaitForChildProcess(first, 10), 0);
  EXPECT_EQ(WaitForChildProcess(second, 10), 0);
}

TEST_F(PlayerRunTest, TheSampleGameRunsItsScriptsThroughBothLevelsAndQuitsByItself)
{
  // The bundled game's own description, with its log in the data folder's log file;
  // its scripts come with the staged "Managed" folder.
  std::filesystem::path data = MakeDataFolder(ReadText(ZENTU_SAMPLE_GAME_SCENES));
  // The movie clip the build tool wrote beside the built game.
  std::filesystem::copy(std::filesystem::path(ZENTU_STAGED_RUNTIME_DATA) / "StreamingAssets", data / "StreamingAssets",
                        std::filesystem::copy_options::recursive);
  EXPECT_EQ(Run({"-batchmode"}, 30.0), 0) << Output() << Errors();
  std::string log = ReadText(data / "output_log.txt");
  std::size_t at = 0;
  for (const char* line : {"Initialize engine version: 3.5.1f2", "Greeter: Awake", "Director: run number 1 of this game, level 0 'Courtyard' of 2",
         "Greeter: Start", "Spinner: starts at (0.0, 1.0, 0.0)", "Greeter: GUI box 'Sample Game' with a Chime button", "Greeter: coroutine resumed after three frames",
         "Greeter: coroutine resumed after one second", "Greeter: rang 'Chime' once more", "Director: loading the level 'Tower'",
         "Keepsake: Lantern came along into level 1 'Tower'", "Finale: Awake in level 1 'Tower'", "Finale: Beacon raised from (0.0, 12.0, 10.0) to (0.0, 15.0, 10.0) (local (0.0, 15.0, 0.0))", "Finale: quitting after 1 runs", "Finale: OnApplicationQuit"})
  {
    std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found;
  }
  EXPECT_TRUE(Contains(log, "Greeter: Update, frame 60")) << log;
  // The terminal has one line, where the log goes; the scripting runtime's own notes
  // are in the log with the rest.
  EXPECT_EQ(Output(), "The log goes to " + (data / "output_log.txt").string() + "\n") << Output();
  EXPECT_TRUE(Contains(log, "WARNING: The requested runtime version")) << log;
  // The drifter's low pass, set from script by its distance to the listener.
  EXPECT_TRUE(std::regex_search(log, std::regex("Muffler: low-pass cutoff [0-9]+ Hz at [0-9]+\\.[0-9] m from the listener"))) << log;
  // The tower's three agents on the level's navigation mesh, one of them over its gap.
  for (const char* agent : {"NavAgentA", "NavAgentB", "NavAgentC"})
    EXPECT_TRUE(Contains(log, std::string("NavPatrol: ") + agent + " arrived at second waypoint (1)")) << log;
  // The clock since the level load (about the 1.5 s the script waited) and the quality level.
  EXPECT_TRUE(std::regex_search(log, std::regex("Finale: 1\\.[5-9] s in this level, frame [0-9]+, quality '[A-Za-z]+'"))) << log;
  // A script's public field read from the scene file over the script's default.
  EXPECT_TRUE(Contains(log, "Sign: Welcome to the courtyard (this text comes from the scene file)\n")) << log;
  EXPECT_TRUE(Contains(log, "Sign: lit True, facing (0.0, 0.0, 1.0), points at Drifter, directions Tower north / Well south, "
                            "lettering size 1.5 in 1.0 0.8 0.0")) << log;
  // Legacy sparks from the lantern: spread by the level's random generators (seeded from
  // the start), resting on the floor's top through the world collider, never below it.
  EXPECT_TRUE(std::regex_search(log, std::regex("Sparks: [1-9][0-9]* alive, the lowest 0\\.[0-9][0-9] up, spread [1-9]\\.[0-9] wide"))) << log;
  // The posts joined into one static batch at the level start; the flag's skinned strip.
  EXPECT_TRUE(Contains(log, "Paver: 5 posts joined into a static batch")) << log;
  EXPECT_TRUE(Contains(log, "Flag: a strip of 18 vertices on 2 bones")) << log;
  // The tower's skinned cape: nothing is seen in batch mode, so nothing is skinned and its
  // cloth waits (a window run sees it follow its pole, PlayerWindowTests).
  EXPECT_TRUE(Contains(log, "Cape: a skinned cloth of 48 vertices on 1 bone")) << log;
  EXPECT_TRUE(Contains(log, "Cape: unseen, so the cloth waits for its skin (the top row at rest)")) << log;
  // A text resource of mainData's ResourceManager, asked for in mixed case.
  EXPECT_TRUE(Contains(log, "ResourceReader: Resources.Load found the text asset \"Notes/Greeting\"")) << log;
  EXPECT_TRUE(Contains(log, "ResourceReader: nothing at \"Notes/Missing\", as expected")) << log;
  // A texture of the description, uploaded at load (resampled to 128 x 64 on the device).
  EXPECT_TRUE(Contains(log, "ResourceReader: texture \"Checker\" is 100 x 60, texel size 0.007813 x 0.015625, Bilinear filtering")) << log;
  EXPECT_TRUE(Contains(log, "ResourceReader: a texture made by the script is 48 x 48 with 6 mip levels")) << log;
  EXPECT_TRUE(Contains(log, "ResourceReader: a texture of 20000 x 4 was refused: Failed to create texture because of invalid parameters.")) << log;
  // The movie clip streamed from StreamingAssets plays to its end before the level changes.
  EXPECT_TRUE(Contains(log, "Projectionist: the clip is 160x120, 1.5 s long; playing it")) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("Projectionist: the clip ended after 1\\.[4-9] s"))) << log;
  EXPECT_TRUE(Contains(log, "Texture has out of range widht / height")) << log;
  // The screen GUI: the clock's text and the banner texture the build drew.
  EXPECT_TRUE(Contains(log, "Clock: the game time shows at the top left (viewport (0.0, 1.0, 0.0))")) << log;
  // No cameras on the test machine.
  EXPECT_TRUE(Contains(log, "Lens: 0 webcam(s), would open 'no camera available.'")) << log;
  EXPECT_TRUE(Contains(log, "BannerCorner: the banner (480 x 160) shows at 240 x 80 pixels, its left edge 250 pixels from the right")) << log;
  // The cube the build made, read and recoloured by a script.
  EXPECT_TRUE(Contains(log, "MeshPainter: \"Cube\" has 24 vertices, 12 triangles, bounds centre (0.0, 0.0, 0.0) extents (0.5, 0.5, 0.5)")) << log;
  EXPECT_TRUE(Contains(log, "MeshPainter: painted 24 vertices; a top corner (255, 255, 0), a bottom corner (128, 0, 0)")) << log;
  // A shader found by name, a material's saved colour and queue, and one whose shader is missing.
  EXPECT_TRUE(Contains(log, "MaterialReporter: Shader.Find(\"Diffuse\") is \"Diffuse\"")) << log;
  EXPECT_TRUE(Contains(log, "MaterialReporter: material \"Stone\" uses \"Diffuse\", colour 0.80 0.60 0.40 1.00, render queue 2000")) << log;
  EXPECT_TRUE(Contains(log, "MaterialReporter: its render queue set by the script is 2450")) << log;
  EXPECT_TRUE(Contains(log, "MaterialReporter: material \"Lost\" has no shader: it draws with the default shader (supported False, 1 pass, magenta)")) << log;
  EXPECT_TRUE(Contains(log, "MaterialReporter: a material made by the script reads back colour 0.60 in blue")) << log;
  // A script's entry is its own line: no binding source and line, no blank line after it.
  EXPECT_TRUE(Contains(log, "\nGreeter: Awake\n")) << log;
  EXPECT_FALSE(Contains(log, "Greeter: Awake\n\n") || Contains(log, "Greeter: Awake\n \n")) << log;
  EXPECT_FALSE(Contains(log, "(Filename: Runtime/ExportGenerated/StandalonePlayer/ZentuEngineDebug")) << log;
  EXPECT_FALSE(Contains(log, "(Filename:  Line: 0)")) << log;
  // The Mover slides the Spinner along x, once a second it says where it is.
  int moved = 0;
  const std::string report = "Spinner: at (";
  for (std::size_t found = log.find(report); found != std::string::npos; found = log.find(report, found + 1))
    moved += std::atof(log.c_str() + found + report.size()) > 0.5 ? 1 : 0;
  EXPECT_GE(moved, 1) << log;
  // The Eye camera converts the Spinner's position; the Photographer's screenshot renders
  // the cameras once, so the Drifter is seen and then left unseen.
  EXPECT_TRUE(Contains(log, "Watcher: Spinner on the Eye's screen at (")) << log;
  EXPECT_TRUE(Contains(log, "Watcher: Drifter came into view at (")) << log;
  EXPECT_TRUE(Contains(log, "Watcher: Drifter left the view at (")) << log;
  // The script reads the game time around its one-second wait.
  const std::string waited = "Greeter: coroutine resumed after one second, waited ";
  double seconds = std::atof(log.c_str() + log.find(waited) + waited.size());
  EXPECT_GE(seconds, 1.0) << log;
  // Animation: the gate's clip (built compressed) ends with its event, the pennant
  // cross-fades, and the lantern's brightness comes from the curve stored in its field.
  EXPECT_TRUE(Contains(log, "GateKeeper: the gate opens by GateSwing (2 s)")) << log;
  EXPECT_TRUE(Contains(log, "GateKeeper: the gate is open at ")) << log;
  EXPECT_TRUE(Contains(log, "Pennant: cross-fading to PennantGust at ")) << log;
  EXPECT_TRUE(Contains(log, "LanternGlow: intensity ")) << log;
  EXPECT_TRUE(Contains(log, " s, from a curve of 3 keys")) << log;
  EXPECT_FALSE(Contains(Errors(), "rror")) << Errors();
  EXPECT_FALSE(Contains(log, "rror")) << log;

  // The run counter lives in the preferences; "-logfile" names the log file.
  EXPECT_EQ(Run({"-batchmode", "-logfile", (root / "run.log").string()}, 30.0, "again"), 0) << Errors("again");
  EXPECT_TRUE(Contains(ReadText(root / "run.log"), "Director: run number 2 of this game")) << ReadText(root / "run.log");
}

TEST_F(PlayerRunTest, AFirstInstanceThatDoesNotAnswerYetLetsTheSecondRun)
{
  MakeDataFolder();
  // This process holds the game's name, as a first instance still starting up would,
  // but never answers on its socket.
  std::string savedRuntime = std::getenv("XDG_RUNTIME_DIR") != nullptr ? std::getenv("XDG_RUNTIME_DIR") : "";
  bool hadRuntime = std::getenv("XDG_RUNTIME_DIR") != nullptr;
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  PlatformInstanceGuard holder;
  bool heldElsewhere = PlatformInstanceGuardAcquire(holder, MakeSingleInstanceName(executable.c_str()).c_str());
  if (hadRuntime)
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  ASSERT_FALSE(heldElsewhere);
  ASSERT_GE(holder.lockDescriptor, 0);

  int pid = Start({"-single-instance", "-batchmode"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntilReadyForSignals(pid));
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(root / "Game_Data" / "output_log.txt"), "Initialize engine version"); }, 20.0));
  EXPECT_EQ(WaitForChildProcess(pid, 0), -1) << "it did not hand over to a silent first instance";
  SignalChildProcess(pid, 0);
  EXPECT_EQ(WaitForChildProcess(pid, 20), 0);
  PlatformInstanceGuardClose(holder);
}

TEST_F(PlayerRunTest, BatchModeRunsTheNullDeviceWhateverForcedDeviceIsAsked)
{
  std::filesystem::path log = MakeDataFolder() / "output_log.txt";
  int pid = Start({"-FORCE-GLES20", "-batchmode", "-force-gfx-mt"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(log), "Initialize engine version"); }, 20.0)) << ReadText(log) << Errors();
  ASSERT_TRUE(WaitUntilReadyForSignals(pid));
  SignalChildProcess(pid, 0);
  EXPECT_EQ(WaitForChildProcess(pid, 20), 0) << Errors();
  std::string text = ReadText(log);
  EXPECT_TRUE(Contains(text, "Forcing GfxDevice: 4\nNullGfxDevice:")) << text;
}

// Runs of the built player on games that make the scripting runtime collect: the
// collector has to stop every thread attached to the runtime, whatever it waits in.
#include "Player/PlayerRunSupport.h"

namespace
{
bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}
}

TEST_F(PlayerRunTest, AGameThatCollectsInStartEndsByItself)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("CollectInStart"));
  EXPECT_EQ(Run({"-batchmode"}, 20.0 * SlowBuildFactor()), 0) << ReadText(data / "output_log.txt") << Errors();
  EXPECT_TRUE(Contains(ReadText(data / "output_log.txt"), "CollectInStart: collected")) << ReadText(data / "output_log.txt");
}

// The loading thread stays attached to the runtime while it reads the next level's
// behaviours and the main thread collects every frame; after the load the level
// loader runs a full collection of its own.
TEST_F(PlayerRunTest, ALevelLoadedInTheBackgroundWhileScriptsCollectKeepsItsBehavioursFields)
{
  std::string game =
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
    "  scripts = LoadWhileCollecting\n"
    "level 1\n";
  for (int i = 0; i < 20; ++i)
    game += "object Far" + std::to_string(i) + "\n"
            "  scripts = LoadedWithFields\n"
            "  LoadedWithFields.count = int 42\n"
            "  LoadedWithFields.label = far\n"
            "  LoadedWithFields.steps = int[] 1, 2, 3\n";
  std::filesystem::path data = MakeDataFolder(game);
  EXPECT_EQ(Run({"-batchmode"}, 30.0 * SlowBuildFactor()), 0) << ReadText(data / "output_log.txt") << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "LoadedWithFields: 20 started, collected after the load yes, the loader collected yes")) << log;
  EXPECT_FALSE(Contains(log, " read ")) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}

TEST_F(PlayerRunTest, AGameThatAllocatesAMegabyteAFrameRunsItsSixHundredFrames)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("AllocateEveryFrame"));
  EXPECT_EQ(Run({"-batchmode"}, 30.0 * SlowBuildFactor()), 0) << ReadText(data / "output_log.txt") << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "AllocateEveryFrame: 600 frames")) << log;
  EXPECT_FALSE(Contains(log, "collections 0")) << log;
}

// No stored script names AddedLater or MadeByName: the player makes their scripts.
TEST_F(PlayerRunTest, AScriptAddsScriptComponentsByTypeAndByNameAndMakesAScriptableObject)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("AddScriptComponents"));
  EXPECT_EQ(Run({"-batchmode"}, 20.0 * SlowBuildFactor()), 0) << Errors();
  std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "AddScriptComponents: by type AddedLater 7")) << log;
  EXPECT_TRUE(Contains(log, "AddScriptComponents: by name AddedLater")) << log;
  EXPECT_TRUE(Contains(log, "AddScriptComponents: required added")) << log;
  EXPECT_TRUE(Contains(log, "AddScriptComponents: scriptable 3 3")) << log;
  EXPECT_TRUE(Contains(log, "AddedLater: started on Probe with 7")) << log;
  EXPECT_TRUE(Contains(log, "AddedLater: started on Other with 7")) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}

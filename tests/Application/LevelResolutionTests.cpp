/*
 * Resolves level names and build indices to a level file, its shared assets file and a final
 * index, against a real temporary folder. The fixture lists four levels in the build settings but
 * writes only three level files, so both a found level and a listed one without its file can be
 * tried. The folder becomes the engine's current directory, because the resolved paths are
 * relative.
 */
#include "../PlatformDependent/Win/FileTestSupport.h"
#include "../Serialize/SerializeTestUtilities.h"
#include <cctype>
#include "../Input/InputTestSupport.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Application/LevelResolution.h"
#include "Runtime/Utilities/FormatToString.h"

namespace
{
class LevelResolutionTest : public TempFolderTest
{
protected:
  void SetUp() override
  {
    TempFolderTest::SetUp();
    build->Reset();
    for (const char* level : {"Assets/Start.zentu", "Assets/Scenes/Menu.zentu", "Assets/Game.zentu", "Assets/End.zentu"})
      build->GetLevels().push_back(MakeEngineString(level));
    build->Awake(kAwakeDidLoad);
    m_Slot.reset(new ScopedSlot(kBuildSettingsManager, build.get()));
    // Index 0 is stored in mainData and index n in level(n-1), so index 2, Game, has no file here.
    for (const char* file : {"mainData", "level0", "level2"})
      WriteText(file, "level");
    // The data folder is the engine's current directory.
    SetEngineCurrentDirectory(ES(m_Root));
  }
  void TearDown() override
  {
    // The slot lets go of the build settings before the base class clears up.
    m_Slot.reset();
    TempFolderTest::TearDown();
  }
  ScopedManager<BuildSettings> build;
  std::unique_ptr<ScopedSlot> m_Slot;
};
}

TEST_F(LevelResolutionTest, NamesAndIndicesResolveToTheLevelAndItsSharedAssets)
{
  struct Case { const char* name; int index; const char* path; const char* shared; int resolved; };
  // With an empty name the index decides. A name is matched without folder, extension or case:
  // "MENU" finds Assets/Scenes/Menu.zentu at index 1, so the file is level0 and the shared assets
  // carry the 1.
  const Case cases[] = {
    {"", 0, "mainData", "sharedassets0.assets", 0},
    {"", 3, "level2", "sharedassets3.assets", 3},
    {"menu", -1, "level0", "sharedassets1.assets", 1},
    {"MENU", -1, "level0", "sharedassets1.assets", 1},
    {"End", -1, "level2", "sharedassets3.assets", 3},
  };
  for (const Case& c : cases)
  {
    EngineString path, shared;
    // A value no case expects, so an index left unwritten shows up.
    int resolved = 99;
    EXPECT_TRUE(ResolveLevel(MakeEngineString(c.name), c.index, path, shared, resolved)) << c.name << c.index;
    EXPECT_STREQ(path.c_str(), c.path);
    EXPECT_STREQ(shared.c_str(), c.shared);
    EXPECT_EQ(resolved, c.resolved);
  }
}

TEST_F(LevelResolutionTest, LevelsWithoutAFileAreRefusedWithTheBuildSettingsMessage)
{
  struct Case { const char* name; int index; const char* message; };
  const Case cases[] = {
    {"Nowhere", -1, "Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings."},
    {"", 7, "Level '' (7) couldn't be loaded because it has not been added to the build settings."},
    {"Game", -1, "Level 'Game' (2) couldn't be loaded"},   // listed, but level1 was not shipped
  };
  for (const Case& c : cases)
  {
    LogCapture log;
    // Filled beforehand to prove that a refusal empties both paths.
    EngineString path = MakeEngineString("stale"), shared = MakeEngineString("stale");
    int resolved = 99;
    EXPECT_FALSE(ResolveLevel(MakeEngineString(c.name), c.index, path, shared, resolved));
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(shared.empty());
    // The result is -1 even for "Game", whose index 2 was found and appears in the message.
    EXPECT_EQ(resolved, -1);
    EXPECT_EQ(log.Count(c.message), 1u) << log.Text();
    EXPECT_EQ(log.Count("To add a level to the build settings use the menu File->Build Settings..."), 1u);
  }
}

TEST_F(LevelResolutionTest, TheDataFolderItselfIsNeverALevel)
{
  // An unknown name gives the empty path, which names the current directory, and a
  // level entry that names a folder is no level file either.
  std::filesystem::create_directories(Path("level1"));
  // Index 2 is the entry whose file would be level1, here a folder.
  for (int index : {-1, 2})
  {
    LogCapture log;
    EngineString path, shared;
    int resolved = 0;
    EXPECT_FALSE(ResolveLevel(MakeEngineString("Unknown"), index, path, shared, resolved)) << index;
    EXPECT_EQ(log.Count("couldn't be loaded"), 1u);
  }
}

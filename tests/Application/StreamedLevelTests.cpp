/*
 * Writes a one-object scene file, loads it under a bundle's stream name and checks that resolving
 * the level by name gives that stream and its shared assets.
 */
#include "../Serialize/SerializedFileTestSupport.h"
#include "Runtime/Application/LevelResolution.h"

namespace
{
class StreamedLevelTest : public SerializedFileTest
{
};
}

TEST_F(StreamedLevelTest, ASceneStreamedByABundleWinsOverTheBuildLevels)
{
  SerializedFileWriter scene(9);
  scene.AddObject(1, *Sample());
  ASSERT_TRUE(scene.WriteToFile(Path("menu.scene")));
  ASSERT_TRUE(manager->LoadStreamFromPath(MakeEngineString("BuildPlayer-Menu"), EPath("menu.scene")));

  EngineString path, shared;
  // Starts at 7, so the -1 expected below must have been written by the call.
  int resolved = 7;
  EXPECT_TRUE(ResolveLevel(MakeEngineString("Menu"), -1, path, shared, resolved));
  EXPECT_STREQ(path.c_str(), "BuildPlayer-Menu");
  EXPECT_STREQ(shared.c_str(), "BuildPlayer-Menu.sharedAssets");
  EXPECT_EQ(resolved, -1);
  EXPECT_TRUE(HasStreamedLevel(MakeEngineString("Menu")));
  EXPECT_FALSE(HasStreamedLevel(MakeEngineString("Game")));
}

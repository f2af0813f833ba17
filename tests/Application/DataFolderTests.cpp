/*
 * Builds small folder trees and checks which data folder is found for an executable named
 * Game.x86_64: a candidate counts only if it holds a file named mainData, and Game_Data is
 * preferred to Data.
 */
#include "../PlatformDependent/Win/FileTestSupport.h"
#include "Runtime/Application/DataFolder.h"

namespace
{
class DataFolderTest : public TempFolderTest
{
};
}

TEST_F(DataFolderTest, TheFolderNamedAfterTheExecutableWinsThenData)
{
  struct Case { std::vector<std::string> files; std::string expected; };
  const Case cases[] = {
    {{"Game_Data/mainData", "Data/mainData"}, "Game_Data"},
    {{"Data/mainData"}, "Data"},
    {{"Game_Data/level0", "Data/mainData"}, "Data"},
    {{"Game_Data/level0"}, ""},
    {{"Data/mainData/inside"}, ""},   // a folder named mainData is not the file
    {{}, ""},
  };
  int round = 0;
  for (const Case& c : cases)
  {
    // A root of its own keeps one case's files from satisfying the next.
    std::string root = "round" + std::to_string(round++);
    for (const std::string& file : c.files)
      WriteText(root + "/" + file, "x");
    // Needed for the case without files, where WriteText creates nothing.
    std::filesystem::create_directories(Path(root));
    EngineString found = FindDataFolderFor(EPath(root + "/Game.x86_64"));
    EXPECT_EQ(std::string(found.c_str()), c.expected.empty() ? "" : Path(root + "/" + c.expected)) << root;
  }
  EXPECT_TRUE(FindDataFolderFor(EngineString()).empty());
}

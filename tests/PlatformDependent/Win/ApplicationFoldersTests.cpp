/*
 * Checks how company and product names become folder names, and how the data, persistent and cache
 * paths are built from them. The fixture installs a table of source functions that point into a
 * fresh temporary folder, so the path functions create real directories there. Two naming rules
 * are compared throughout, since an existing folder under the legacy rule takes precedence over
 * the current one.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include "PlatformDependent/Win/FileTestSupport.h"
#include "PlatformDependent/Win/ApplicationFolders.h"

TEST(FolderNames, SanitizeTable)
{
  // The current rule replaces each refused byte itself. The legacy rule keeps it and replaces the
  // byte after it, judging by the original text: in "a..b" the first dot overwrites the second,
  // which still counts as a dot and overwrites the b, giving "a.__". A refused last byte has
  // nothing after it, so "Game!" stays as it is.
  struct Case { const char* text; const char* current; const char* legacy; } cases[] = {
    {"My:Game", "My_Game", "My:_ame"},
    {"Game!", "Game_", "Game!"},
    {"Caf\xC3\xA9", "Caf__", "Caf\xC3_"},                    // last character: C3 stays, A9 changed
    {"Caf\xC3\xA9s", "Caf__s", "Caf\xC3__"},                  // not last: the byte after it too
    {"A b\tc", "A b\tc", "A b\tc"},
    {"a..b", "a__b", "a.__"},
    {"", "", ""},
    {"/", "_", "/"},
  };
  for (const Case& c : cases)
  {
    EngineString current(c.text), legacy(c.text);
    SanitizeFolderName(current);
    SanitizeFolderNameLegacy(legacy);
    EXPECT_EQ(current, c.current) << c.text;
    EXPECT_EQ(legacy, c.legacy) << c.text;
  }
}

namespace
{
// The sources are plain function pointers and carry no data of their own, so the base folder
// reaches LocalLow through this global.
std::string g_Base;
EngineString DataFolder() { return EngineString("/games/Demo_Data"); }
EngineString LocalLow() { return EngineString(g_Base.c_str()); }
EngineString NoFolder() { return EngineString(); }
bool Names(EngineString& company, EngineString& product)
{
  company = "Acme:Co";
  product = "Space Game!";
  return true;
}
}

class ApplicationFolders : public TempFolderTest
{
protected:
  void SetUp() override
  {
    TempFolderTest::SetUp();
    // The root folder exists only once the base class has set up, so this cannot come earlier.
    g_Base = m_Root + "/LocalLow";
    static constexpr ApplicationFolderSources kSources = {&DataFolder, &Names, &LocalLow, &LocalLow};
    SetApplicationFolderSources(&kSources);
  }
  void TearDown() override
  {
    SetApplicationFolderSources(nullptr);
    TempFolderTest::TearDown();
  }
};

TEST_F(ApplicationFolders, DataAndStreamingAssets)
{
  EXPECT_EQ(GetApplicationDataPath(), "/games/Demo_Data");
  EXPECT_EQ(GetStreamingAssetsPath(), "/games/Demo_Data/StreamingAssets");
  EXPECT_EQ(GetCompanyProductSubfolder(false), "Acme_Co/Space Game_");
  EXPECT_EQ(GetCompanyProductSubfolder(true), "Acme:_o/Space Game!");
}

TEST_F(ApplicationFolders, PersistentPathIsCreatedUnderTheCurrentRule)
{
  EngineString path = GetPersistentDataPath();
  EXPECT_EQ(path, ES(g_Base + "/Acme_Co/Space Game_"));
  EXPECT_TRUE(std::filesystem::is_directory(path.c_str()));
  EXPECT_EQ(GetTemporaryCachePath(), path);
}

TEST_F(ApplicationFolders, PersistentPathPrefersAnExistingLegacyFolder)
{
  std::filesystem::create_directories(g_Base + "/Acme:_o/Space Game!");
  EXPECT_EQ(GetPersistentDataPath(), ES(g_Base + "/Acme:_o/Space Game!"));
  // Finding the legacy folder must not create the current one beside it.
  EXPECT_FALSE(std::filesystem::exists(g_Base + "/Acme_Co"));
}

TEST_F(ApplicationFolders, EmptyWhenThereIsNoBaseOrItCannotBeMade)
{
  static constexpr ApplicationFolderSources kNoLocalLow = {&DataFolder, &Names, &NoFolder, &LocalLow};
  SetApplicationFolderSources(&kNoLocalLow);
  EXPECT_EQ(GetPersistentDataPath(), "");
  // A plain file now stands where the base folder should be, so no directory can be created below
  // it.
  WriteText("LocalLow", "a file in the way");
  EXPECT_EQ(GetTemporaryCachePath(), "");
}

// The build tool's reading of a game assembly's script classes, and the script objects
// it writes for them into the first level's file.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "SampleGame/Builder/GameDescription.h"
#include "SampleGame/Builder/ScriptAssemblyClasses.h"

namespace
{
// A file that cannot be opened gives an empty vector and no error, so callers have to check the
// size.
std::vector<unsigned char> ReadAll(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Matches only classes outside any namespace; a class of the same name inside one does not count.
bool Lists(const std::vector<ScriptClassName>& classes, const std::string& name)
{
  return std::any_of(classes.begin(), classes.end(), [&](const ScriptClassName& c) { return c.nameSpace.empty() && c.name == name; });
}
}

TEST(ScriptAssemblyClasses, BehavioursAndScriptableObjectsOfTheAssemblyAreListedOnce)
{
  std::vector<ScriptClassName> classes;
  std::string error;
  ASSERT_TRUE(ListScriptClassesInFile(ENGINE_PLAYER_TEST_SCRIPTS, classes, error)) << error;
  for (const char* name : {"ClickCounter", "AddedLater", "MadeByName", "NeedsAddedLater"})
    EXPECT_TRUE(Lists(classes, name)) << name;
  // Compares each pair once. Two classes may share a name as long as their namespaces differ.
  for (size_t i = 0; i < classes.size(); ++i)
    for (size_t j = i + 1; j < classes.size(); ++j)
      EXPECT_FALSE(classes[i].name == classes[j].name && classes[i].nameSpace == classes[j].nameSpace) << classes[i].name;
  // The engine assembly's own classes are its base classes, not scripts of this one.
  EXPECT_FALSE(Lists(classes, "MonoBehaviour"));
}

TEST(ScriptAssemblyClasses, ACutOrDamagedAssemblyIsRefusedOrGivesASubset)
{
  const std::vector<unsigned char> whole = ReadAll(ENGINE_PLAYER_TEST_SCRIPTS);
  // Keeps the fixed cut lengths below, up to 300 bytes, inside the file, so that each one really
  // shortens it.
  ASSERT_GT(whole.size(), 1024u);
  std::vector<ScriptClassName> all;
  std::string error;
  ASSERT_TRUE(ListScriptClasses(whole, all, error)) << error;
  for (size_t cut : {size_t(0), size_t(2), size_t(64), size_t(300), whole.size() / 4, whole.size() / 2, whole.size() - 1})
  {
    std::vector<unsigned char> part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    std::vector<ScriptClassName> classes;
    // Either outcome is accepted, as a cut may fall behind everything the reader needs. A success
    // may not list more classes than the whole file has, and a refusal must give a reason.
    if (ListScriptClasses(part, classes, error))
    {
      EXPECT_LE(classes.size(), all.size()) << cut;
    }
    else
    {
      EXPECT_FALSE(error.empty()) << cut;
    }
  }
  // As long as the real file, so the refusal comes from the contents and not from the length. The
  // list must also stay empty on failure.
  std::vector<unsigned char> junk(whole.size(), 0xFF);
  std::vector<ScriptClassName> classes;
  EXPECT_FALSE(ListScriptClasses(junk, classes, error));
  EXPECT_TRUE(classes.empty());
}

// The first level's file holds a script object for every class, the scene's included.
TEST(ScriptAssemblyClasses, TheFirstLevelHoldsAScriptObjectForEveryClass)
{
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("zscripts" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "Managed");
  // The description names the assembly by file name only, so its copy is put in the output's
  // Managed folder before the game data is written.
  std::filesystem::copy_file(ENGINE_PLAYER_TEST_SCRIPTS, root / "Managed" / "PlayerTestScripts.dll");
  std::vector<ScriptClassName> classes;
  std::string error;
  ASSERT_TRUE(ListScriptClassesInFile(ENGINE_PLAYER_TEST_SCRIPTS, classes, error)) << error;

  GameDescription game;
  // The scene uses only ClickCounter, yet the count below expects a script object for every class
  // listed.
  ASSERT_TRUE(ParseGameDescription("level 0\nmanager PlayerSettings\nmanager MonoManager\n  assemblies = PlayerTestScripts.dll\n"
                                   "object Probe\n  scripts = ClickCounter\n", game, error)) << error;
  ASSERT_TRUE(WriteGameData(game, root.string(), error)) << error;
  SerializedFile file;
  const std::string path = (root / "mainData").string();
  ASSERT_TRUE(file.ReadFromFile(EngineString(path.c_str()), ResourceImageSet(), 7168, 2, 0, 0));
  SerializedFile::LocalIDList ids;
  std::vector<SInt16> classIDs;
  file.ListLoadableObjects(ids, classIDs);
  // Equality also rules out duplicates: the ClickCounter used by Probe shares the one script
  // object of its class and does not add a second.
  EXPECT_EQ(size_t(std::count(classIDs.begin(), classIDs.end(), SInt16(ClassID::MonoScript))), classes.size());
  std::filesystem::remove_all(root);
}

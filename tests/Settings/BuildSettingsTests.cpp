// The build's level list, names, paths, class hashes and version, and its stored form.
#include "Input/InputTestSupport.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Utilities/Word.h"

namespace
{
EngineString Text(const char* text) { return MakeEngineString(text); }

// Each level asset maps to two names: the data file it is loaded from, which follows from its
// index alone, and its display name, which is the asset's file name without folder or extension.
TEST(BuildSettingsTest, LevelsMapToTheirFilesAndNames)
{
  ScopedManager<BuildSettings> build;
  for (const char* level : {"Assets/A.zentu", "Assets/Scenes/B.zentu", "Assets/C.zentu"})
    build->GetLevels().push_back(Text(level));
  build->Awake(kAwakeDidLoad);

  EXPECT_EQ(build->GetLevelCount(), 3);
  // The file numbers run one behind the index: level 0 is "mainData" and level n is "level"
  // followed by n - 1, so index 2 gives "level1". An index below 0 or past the end gives an empty
  // string.
  EXPECT_EQ(build->GetLevelPathName(0), "mainData");
  EXPECT_EQ(build->GetLevelPathName(1), "level0");
  EXPECT_EQ(build->GetLevelPathName(2), "level1");
  EXPECT_EQ(build->GetLevelPathName(3), "");
  EXPECT_EQ(build->GetLevelPathName(-1), "");
  EXPECT_EQ(build->GetLevelName(2), "C");
  EXPECT_EQ(build->GetLevelName(3), "");
  // The search ignores case and compares display names: "b" finds "Assets/Scenes/B.zentu" at index
  // 1. The extension is not part of a display name, so "B.zentu" finds nothing and gives -1.
  EXPECT_EQ(build->GetLevelIndexByName(Text("b")), 1);
  EXPECT_EQ(build->GetLevelIndexByName(Text("A")), 0);
  EXPECT_EQ(build->GetLevelIndexByName(Text("D")), -1);
  EXPECT_EQ(build->GetLevelIndexByName(Text("B.zentu")), -1);
}

TEST(BuildSettingsTest, EmptyLevelListStillHasLevelZero)
{
  ScopedManager<BuildSettings> build;
  build->Awake(kAwakeDidLoad);
  // A build without listed levels still counts one, so code that loops up to the count reaches
  // "mainData". Its display name is empty because there is no asset path to take it from.
  EXPECT_EQ(build->GetLevelCount(), 1);
  EXPECT_EQ(build->GetLevelPathName(0), "mainData");
  EXPECT_EQ(build->GetLevelName(0), "");
}

// The stored form as another writer made it: hashes out of order.
struct StoredBuild
{
  std::vector<EngineString, STLAllocator<EngineString> > levels;
  // Slots 0 to 7 are the numbered build options, slot 8 is dynamic batching and slot 9 the debug
  // flag.
  bool options[10] = {false, false, false, false, false, false, false, false, false, false};
  EngineString version;
  EngineString tag;
  std::vector<BuildSettings::ClassHash, STLAllocator<BuildSettings::ClassHash> > hashes;
  static const char* GetTypeString() { return "BuildSettings"; }
  template<class T> void Transfer(T& t)
  {
    t.DeclareVersion(2);
    t.Transfer(levels, "levels");
    for (int i = 0; i < 8; ++i)
    {
      // The stored names count from 1, so slot 0 is written as "buildOption1" and slot 7 as
      // "buildOption8".
      std::string name = "buildOption" + std::to_string(i + 1);
      t.Transfer(options[i], name.c_str());
    }
    t.Transfer(options[8], "enableDynamicBatching");
    t.Transfer(options[9], "isDebugBuild");
    // Pads after the ten flags, so that the version string starts on a four-byte boundary, where a
    // reader that aligns at the same point expects it.
    t.AlignTo4();
    t.Transfer(version, "m_Version");
    t.Transfer(tag, "m_BuildTag");
    // A plain vector is written under the type name "map". A real map would sort its keys, while
    // the vector keeps whatever order the test gave it.
    t.TransferWithTypeString(hashes, "runtimeClassHashes", "map");
  }
};

StoredBuild MakeStoredBuild()
{
  StoredBuild stored;
  stored.levels.push_back(Text("Assets/Menu.zentu"));
  // False is the opposite of the default seen in the old data test, so a load that skipped this
  // flag would show up.
  stored.options[8] = false;
  stored.options[9] = true;
  stored.version = Text("3.5.1f2");
  stored.tag = Text("tag");
  // The ids go in as 114, 1, 4. A lookup that relies on sorted ids would miss some of them unless
  // loading puts them in order.
  stored.hashes.push_back({114, 0xDEADBEEFu});
  stored.hashes.push_back({1, 0x11u});
  stored.hashes.push_back({4, 0x44u});
  return stored;
}

TEST(BuildSettingsTest, StoredFormReadsInEveryByteOrder)
{
  StoredBuild stored = MakeStoredBuild();
  for (int swapped = 0; swapped < 2; ++swapped)
  {
    // A new manager for each byte order, so the second read can't pass on values left by the
    // first.
    ScopedManager<BuildSettings> build;
    if (swapped)
      ReadObjectSwapped(*build, WriteBigEndian(stored));
    else
      ReadObjectDirect(*build, WriteDirect(stored));
    build->Awake(kAwakeDidLoad);
    SCOPED_TRACE(swapped);
    EXPECT_EQ(build->GetLevelName(0), "Menu");
    EXPECT_FALSE(build->GetEnableDynamicBatching());
    EXPECT_TRUE(build->IsDebugBuild());
    EXPECT_EQ(build->GetVersion(), "3.5.1f2");
    EXPECT_EQ(build->GetVersionNumber(), VersionTextToNumber("3.5.1f2"));
    EXPECT_EQ(build->GetClassHash(114), 0xDEADBEEFu);
    EXPECT_EQ(build->GetClassHash(1), 0x11u);
    EXPECT_EQ(build->GetClassHash(4), 0x44u);
    // A class without a stored hash answers 0 rather than failing.
    EXPECT_EQ(build->GetClassHash(5), 0u);
  }
}

TEST(BuildSettingsTest, OldDataWithoutVersionKeepsTheDefaults)
{
  // An old layout: only the level list.
  StoredBuild full = MakeStoredBuild();
  // The tree describes the full form first and is then cut back to its first child, the level
  // list.
  TypeTree tree = GenerateTree(full);
  // Drop everything after "levels" from the stored tree and the bytes.
  while (tree.m_Children.size() > 1)
    tree.m_Children.pop_back();
  StoredBuild levelsOnly;
  levelsOnly.levels = full.levels;
  // Only the vector is written, not the struct around it. The root adds no bytes of its own, so
  // this matches a tree whose single child is "levels".
  MemoryStreamBuffer bytes = WriteDirect(levelsOnly.levels);

  ScopedManager<BuildSettings> build;
  // The safe read matches fields by the names in the tree, so a field the tree lacks is left as
  // the manager had it.
  ReadObjectSafely(*build, tree, bytes);
  build->Awake(kAwakeDidLoad);
  EXPECT_EQ(build->GetLevelName(0), "Menu");
  EXPECT_EQ(build->GetVersion(), "1.6.0");
  EXPECT_EQ(build->GetVersionNumber(), VersionTextToNumber("1.6.0"));
  EXPECT_TRUE(build->GetEnableDynamicBatching());
  EXPECT_TRUE(build->IsDebugBuild());
}

TEST(BuildSettingsTest, TypeTreeNamesTheStoredFields)
{
  ScopedManager<BuildSettings> build;
  TypeTree tree = ObjectTypeTree(*build);
  EXPECT_EQ(tree.m_Type, "BuildSettings");
  EXPECT_EQ(tree.m_Version, 2);
  const TypeTree* hashes = FindTypeTreeByPath(tree, "runtimeClassHashes");
  ASSERT_NE(hashes, nullptr);
  EXPECT_EQ(hashes->m_Type, "map");
  // A map is stored as an Array of data entries, and each entry holds first and second; here
  // second is the hash.
  const TypeTree* second = FindTypeTreeByPath(tree, "runtimeClassHashes.Array.data.second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->m_Type, "UInt32");
  EXPECT_NE(FindTypeTreeByPath(tree, "isDebugBuild"), nullptr);
  // Path names follow from the level index and are not stored.
  EXPECT_EQ(FindTypeTreeByPath(tree, "levelPathNames"), nullptr);
}
}

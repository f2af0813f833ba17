// Bundle files on disk: the header and directory as the reader finds them,
// hostile sizes, and every message of a refused bundle.
#include "AssetBundleTestSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/EngineAllocator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/BuildSettings.h"

using bundletest::MakeRawBundleFile;
using bundletest::RawHeaderOptions;
using bundletest::StreamBytes;

namespace
{
class AssetBundleFileTest : public AssetBundleTest
{
};

// What opening any file answers, with the log it made.
struct OpenResult
{
  AssetBundle* bundle;
  std::string log;
};
}

TEST_F(AssetBundleFileTest, VersionTextsOfAnyLengthFindTheLevelTableAfterThem)
{
  struct Case { const char* name; std::string text1, text2; };
  const Case cases[] = {
    {"empty texts", "", ""},
    {"the usual lengths", "3.x", "3.5.1f2"},
    {"long texts", std::string(300, 'v'), std::string(120, 'w')},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    RawHeaderOptions options;
    options.text1 = c.text1;
    options.text2 = c.text2;
    std::string path = WriteBytes("texts" + std::to_string(n) + ".bundle",
                                  MakeRawBundleFile({{"CustomAssetBundle-t" + std::to_string(n), StandardMember()}}, options));
    ++n;
    LogCapture log;
    AssetBundle* bundle = Open(path);
    ASSERT_NE(bundle, nullptr) << log.Text();
    EXPECT_EQ(log.Text(), "");
    BundleTestAsset* crate = Asset(LoadAssetFromBundle(*bundle, EngineString("crate"), ExactClassFilter(BundleTestAsset::kClassID)));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->m_Value, 100);
    UnloadAssetBundle(bundle, true);
  }
}

TEST_F(AssetBundleFileTest, HostileSizesAreRefusedBeforeAnythingOfTheirSizeIsMade)
{
  StreamBytes member = StandardMember();
  StreamBytes good = MakeRawBundleFile({{"CustomAssetBundle-h", member}});
  struct Case { const char* name; RawHeaderOptions options; bool parseMessage; };
  std::vector<Case> cases;
  auto add = [&](const char* name, std::function<void(RawHeaderOptions&)> set, bool parseMessage = false) {
    Case c{name, RawHeaderOptions(), parseMessage};
    set(c.options);
    cases.push_back(c);
  };
  add("header size near 4 GB", [](RawHeaderOptions& o) { o.headerSize = 0xFFFFFFF0ll; });
  add("header size past the file", [&](RawHeaderOptions& o) { o.headerSize = (long long)good.size() + 1; });
  add("header size inside the fixed fields", [](RawHeaderOptions& o) { o.headerSize = 20; });
  add("directory size near 4 GB", [](RawHeaderOptions& o) { o.directorySize = 0xFFFFFFF0ll; });
  add("directory size past the file", [&](RawHeaderOptions& o) { o.directorySize = (long long)good.size(); });
  add("level count that wraps 8 * N", [](RawHeaderOptions& o) { o.levelCount = 0x20000001ll; });
  add("level table past the header", [](RawHeaderOptions& o) { o.levelCount = 40; });
  add("directory too short for its entries", [](RawHeaderOptions& o) { o.directorySize = 8; }, true);

  EngineAllocator* files = GetMemoryManager().GetAllocator(kMemFile);
  ASSERT_NE(files, nullptr);
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string path = WriteBytes("hostile" + std::to_string(n++) + ".bundle", MakeRawBundleFile({{"CustomAssetBundle-h", member}}, c.options));
    uint64_t peakBefore = files->GetPeakUsedBytes();
    uint64_t usedBefore = files->GetUsedBytes();
    LogCapture log;
    EXPECT_EQ(Open(path), nullptr);
    // Never more than the file itself, whatever the sizes say.
    EXPECT_LE(files->GetPeakUsedBytes(), std::max(peakBefore, usedBefore + good.size() + (1u << 20)));
    EXPECT_EQ(log.Count("Failed to parsed asset bundle header"), c.parseMessage ? 1u : 0u) << log.Text();
    EXPECT_FALSE(manager->IsStreamLoaded(EngineString("CustomAssetBundle-h")));
  }
  // The same member in a sound file still opens: nothing was left mounted.
  AssetBundle* bundle = Open(WriteBytes("good.bundle", good));
  ASSERT_NE(bundle, nullptr);
  UnloadAssetBundle(bundle, true);
}

TEST_F(AssetBundleFileTest, MemberOffsetsThatWrapIn32BitsFailTheDirectory)
{
  // A directory whose one entry says offset 0xFFFFFFF0, size 0x20: the sum wraps to 0x10.
  StreamBytes file = MakeRawBundleFile({{"CustomAssetBundle-w", StandardMember()}});
  RawHeaderOptions o;
  size_t headerSize = MakeRawBundleFile({}, o).size() - 4;   // an empty directory is 4 bytes
  size_t entryOffsetAt = headerSize + 4 + std::string("CustomAssetBundle-w").size() + 1;
  const std::uint8_t offset[] = {0xFF, 0xFF, 0xFF, 0xF0, 0x00, 0x00, 0x00, 0x20};
  std::copy(offset, offset + 8, file.begin() + std::ptrdiff_t(entryOffsetAt));
  LogCapture log;
  EXPECT_EQ(Open(WriteBytes("wrap.bundle", file)), nullptr);
  EXPECT_EQ(log.Count("Failed to parsed asset bundle header"), 1u) << log.Text();
}

TEST_F(AssetBundleFileTest, EachRefusalHasItsMessage)
{
  StreamBytes member = StandardMember();
  StreamBytes shortFile(30, 'x');
  RawHeaderOptions webSignature;
  webSignature.signature = "ZentuWeb";
  struct Case { const char* name; StreamBytes bytes; const char* message; };
  const Case cases[] = {
    {"fewer than 43 bytes", shortFile, "Error while reading asset bundle header!"},
    {"a web stream's signature", MakeRawBundleFile({{"CustomAssetBundle-m", member}}, webSignature),
     "This asset bundle was not created with UncompressedAssetBundle flag, expected id 'ZentuRaw', got 'ZentuWeb'"},
    {"no packed file", MakeRawBundleFile({}), "The zentu3d file is not a valid asset bundle."},
    {"a first file of another kind", MakeRawBundleFile({{"sharedassets0.assets", member}}), "The zentu3d file is not a valid asset bundle."},
    {"a packed file that is no serialized file", MakeRawBundleFile({{"CustomAssetBundle-m", StreamBytes(64, 0x5A)}}),
     "can't be loaded because it was not built with the right version or build target."},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string path = WriteBytes("refused" + std::to_string(n++) + ".bundle", c.bytes);
    LogCapture log;
    EXPECT_EQ(Open(path), nullptr);
    EXPECT_EQ(log.Count(c.message), 1u) << log.Text();
  }
  LogCapture log;
  EXPECT_EQ(Open(Path("absent.bundle")), nullptr);
  EXPECT_EQ(log.Text(), "") << "a file that cannot be opened answers null without a message";
}

TEST_F(AssetBundleFileTest, AFailedMountLeavesNoPackedFileMounted)
{
  StreamBytes member = StandardMember();
  std::string broken = WriteBytes("broken.bundle", MakeRawBundleFile({{"CustomAssetBundle-b", member}, {"CustomAssetBundle-b.extra", StreamBytes(64, 0x5A)}}));
  {
    LogCapture log;
    EXPECT_EQ(Open(broken), nullptr);
    EXPECT_EQ(log.Count("not built with the right version or build target"), 1u) << log.Text();
  }
  EXPECT_FALSE(manager->IsStreamLoaded(EngineString("CustomAssetBundle-b")));
  // A good bundle with the same first file opens: no "already loaded".
  LogCapture log;
  AssetBundle* bundle = Open(WriteStandardBundle("good.bundle", "CustomAssetBundle-b"));
  EXPECT_NE(bundle, nullptr) << log.Text();
  if (bundle != nullptr)
    UnloadAssetBundle(bundle, true);
}

TEST_F(AssetBundleFileTest, OpeningTheSameFilesTwiceFailsAndChangesNothing)
{
  std::string path = WriteStandardBundle("twice.bundle");
  AssetBundle* first = Open(path);
  ASSERT_NE(first, nullptr);
  int firstID = first->GetInstanceID();
  {
    LogCapture log;
    EXPECT_EQ(Open(path), nullptr);
    std::string expected = "The asset bundle '" + path + "' can't be loaded because another asset bundle with the same files are already loaded";
    EXPECT_EQ(log.Count(expected), 1u) << log.Text();
  }
  EXPECT_EQ(FindObjectByInstanceID(firstID), first);
  EXPECT_NE(LoadAssetFromBundle(*first, EngineString("crate"), ExactClassFilter(BundleTestAsset::kClassID)), nullptr);
  UnloadAssetBundle(first, false);
}

TEST_F(AssetBundleFileTest, StreamedScenesWithoutABundleObjectGetAnEmptyOne)
{
  SerializedFileWriter scene(9);
  scene.AddObject(1, *MakeAsset("Scene object", 1));
  StreamBytes sceneBytes = scene.Build();
  DeleteMade();
  AssetBundle* bundle = Open(WriteBytes("scenes.bundle", MakeRawBundleFile({{"BuildPlayer-Arena", sceneBytes}})));
  ASSERT_NE(bundle, nullptr);
  EXPECT_TRUE(manager->IsStreamLoaded(EngineString("BuildPlayer-Arena")));
  EXPECT_TRUE(bundle->m_Container.empty());
  EXPECT_EQ(bundle->GetHideFlags(), int(kDontUnload));
  UnloadAssetBundle(bundle, false);
  EXPECT_FALSE(manager->IsStreamLoaded(EngineString("BuildPlayer-Arena")));
}

namespace
{
class FakeScripts : public AssetBundleScriptLookup
{
public:
  bool FindScript(const AssetBundleScriptInfo& info, UInt32& hash, EngineString& fullName) const override
  {
    if (info.className != "Door")
      return false;
    hash = 0x1234;
    fullName = "Game.Door";
    return true;
  }
};
}

TEST_F(AssetBundleFileTest, CompatibilityChecksReportEveryMismatchClassesFirst)
{
  BuildSettings* settings = static_cast<BuildSettings*>(CreateObjectOfClass(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  BuildSettings::ClassHash hash;
  hash.classID = BundleTestAsset::kClassID;
  hash.hash = 0xAAAA;
  settings->GetClassHashes().push_back(hash);
  Object* previousSettings = GetManagerBySlot(kBuildSettingsManager);
  SetManagerInSlot(kBuildSettingsManager, settings);
  FakeScripts scripts;
  const AssetBundleScriptLookup* previousScripts = SetAssetBundleScriptLookup(&scripts);

  struct Case
  {
    const char* name;
    UInt32 classHash;    // what the bundle says of BundleTestAsset
    UInt32 scriptHash;   // what it says of Door
    bool opens;
    std::vector<std::string> messages;   // in log order
  };
  const std::string classWarning = "AssetBundle loading failed because the BundleTestAsset class serialization hash does not match. Supported: 0000aaaa, loading: 0000bbbb";
  const std::string scriptWarning = "AssetBundle loading failed because the Game.Door script serialization hash does not match. Supported: 00001234, loading: 00005678";
  const std::string classError = "contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.";
  const std::string scriptError = "references scripts that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.";
  const Case cases[] = {
    {"both match", 0xAAAA, 0x1234, true, {}},
    {"class mismatch", 0xBBBB, 0x1234, false, {classWarning, classError}},
    {"script mismatch", 0xAAAA, 0x5678, false, {scriptWarning, scriptError}},
    {"both", 0xBBBB, 0x5678, false, {classWarning, scriptWarning, classError, scriptError}},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    StreamBytes member = BuildBundleMember(1, [&](AssetBundle& b, std::vector<BundleTestAsset*>& a) {
      b.m_Container.insert({EngineString("only"), AssetInfo{0, 0, PPtr<Object>(a[0])}});
      b.m_ClassCompatibility = {AssetBundleClassInfo{BundleTestAsset::kClassID, c.classHash}, AssetBundleClassInfo{1, 0x9999}};
      AssetBundleScriptInfo door{EngineString("Door"), EngineString("Game"), EngineString("Assembly-CSharp.dll"), c.scriptHash};
      AssetBundleScriptInfo unknown{EngineString("Unknown"), EngineString(), EngineString("Other.dll"), 1};
      b.m_ScriptCompatibility = {door, unknown};
    });
    std::string name = "CustomAssetBundle-c" + std::to_string(n);
    std::string path = WriteBytes("compat" + std::to_string(n++) + ".bundle", MakeRawBundleFile({{name, member}}));
    LogCapture log;
    AssetBundle* bundle = Open(path);
    EXPECT_EQ(bundle != nullptr, c.opens) << log.Text();
    size_t at = 0;
    for (const std::string& message : c.messages)
    {
      size_t found = log.Text().find(message, at);
      EXPECT_NE(found, std::string::npos) << message << "\n" << log.Text();
      at = found == std::string::npos ? at : found;
    }
    if (c.messages.empty())
    {
      EXPECT_EQ(log.Text(), "");
    }
    if (bundle != nullptr)
      UnloadAssetBundle(bundle, true);
    // A refused bundle is unloaded again with its files.
    EXPECT_FALSE(manager->IsStreamLoaded(EngineString(name.c_str())));
  }

  SetAssetBundleScriptLookup(previousScripts);
  SetManagerInSlot(kBuildSettingsManager, previousSettings);
  DeleteObjectInternal(settings);
}

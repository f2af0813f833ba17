// Taking assets out of an open bundle and unloading it.
#include "AssetBundleTestSupport.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Utilities/TimerStart.h"

using bundletest::MakeRawBundleFile;
using bundletest::StreamBytes;

namespace
{
class AssetBundleLoadingTest : public AssetBundleTest
{
protected:
  void SetUp() override
  {
    AssetBundleTest::SetUp();
    path = WriteStandardBundle("standard.bundle");
    bundle = Open(path);
    ASSERT_NE(bundle, nullptr);
  }
  SInt32 LocalID(int local) { return manager->InstanceIDForPathAndLocalID(EngineString("CustomAssetBundle-1"), local); }
  bool IsLive(int local) { return FindObjectByInstanceID(LocalID(local)) != nullptr; }

  std::string path;
  AssetBundle* bundle = nullptr;
  ExactClassFilter assets{BundleTestAsset::kClassID};
};
}

TEST_F(AssetBundleLoadingTest, LoadFindsLowerCaseNamesAndLoadsThePreloadSlice)
{
  EXPECT_FALSE(IsLive(3));
  BundleTestAsset* crate = Asset(LoadAssetFromBundle(*bundle, EngineString("CrAtE"), assets));
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->m_Value, 100);
  EXPECT_TRUE(IsLive(3)) << "the second object of crate's slice";
  EXPECT_FALSE(IsLive(4));

  EXPECT_EQ(LoadAssetFromBundle(*bundle, EngineString("Barrel"), assets), nullptr) << "a key stored with a capital is never found";
  EXPECT_EQ(LoadAssetFromBundle(*bundle, EngineString("crate"), ClassIDFilter(1)), nullptr) << "no asset of that class";
  EXPECT_EQ(LoadAssetFromBundle(*bundle, EngineString("nothing"), assets), nullptr);

  AssetBundle::range twice = bundle->GetPathRange(EngineString("TWICE"));
  ASSERT_EQ(std::distance(twice.first, twice.second), 2);
  EXPECT_EQ(twice.first->second.preloadIndex, 2) << "equal keys keep file order";
  EXPECT_EQ(Asset(LoadAssetFromBundle(*bundle, EngineString("twice"), assets))->m_Value, 102);
}

TEST_F(AssetBundleLoadingTest, LoadAllListsEveryMatchingAssetInContainerOrder)
{
  LoadedAssetList all;
  LoadAllAssetsFromBundle(*bundle, assets, all);
  std::vector<int> values;
  for (Object* object : all)
    values.push_back(Asset(object)->m_Value);
  // "Barrel" < "crate" < "twice" by unsigned bytes.
  EXPECT_EQ(values, (std::vector<int>{101, 100, 102, 103}));
}

TEST_F(AssetBundleLoadingTest, TheMainAssetLoadsItsSliceOnlyWhenNotLiveYet)
{
  BundleTestAsset* main = Asset(GetAssetBundleMainAsset(*bundle));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->m_Value, 101);
  EXPECT_EQ(main->GetInstanceID(), LocalID(3));
}

TEST_F(AssetBundleLoadingTest, UnloadWithOrWithoutItsObjectsAndOpenAgain)
{
  struct Case { const char* name; bool unloadAll; };
  const Case cases[] = {{"keep the objects", false}, {"destroy the objects", true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BundleTestAsset* crate = Asset(LoadAssetFromBundle(*bundle, EngineString("crate"), assets));
    ASSERT_NE(crate, nullptr);
    int crateID = crate->GetInstanceID();
    int bundleID = bundle->GetInstanceID();
    UnloadAssetBundle(bundle, c.unloadAll);
    EXPECT_EQ(FindObjectByInstanceID(bundleID), nullptr);
    EXPECT_FALSE(manager->IsStreamLoaded(EngineString("CustomAssetBundle-1")));
    Object* left = FindObjectByInstanceID(crateID);
    EXPECT_EQ(left != nullptr, !c.unloadAll);
    if (left != nullptr)
    {
      EXPECT_EQ(Asset(left)->m_Value, 100) << "still usable";
      DeleteObjectInternal(left);
    }
    LogCapture log;
    bundle = Open(path);
    ASSERT_NE(bundle, nullptr) << log.Text();
    EXPECT_NE(LoadAssetFromBundle(*bundle, EngineString("crate"), assets), nullptr);
  }
  UnloadAssetBundle(bundle, true);
}

TEST_F(AssetBundleLoadingTest, ABundleWithoutFilesSaysSoAndStays)
{
  AssetBundle* loose = static_cast<AssetBundle*>(CreateObjectOfClass(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  int id = loose->GetInstanceID();
  LogCapture log;
  UnloadAssetBundle(loose, true);
  EXPECT_EQ(log.Count("Resource file has already been unloaded."), 1u);
  EXPECT_EQ(FindObjectByInstanceID(id), loose);
  DeleteObjectInternal(loose);
}

TEST_F(AssetBundleLoadingTest, LoadAsyncLoadsTheSliceOnTheLoadingThread)
{
  AsyncOperation* none = QueueAssetBundleLoadOperation(*bundle, EngineString("nothing"));
  EXPECT_TRUE(none->IsDone());
  EXPECT_EQ(none->GetProgress(), 1.0f);
  none->RemoveReference();

  AsyncOperation* op = QueueAssetBundleLoadOperation(*bundle, EngineString("Crate"));
  double deadline = GetSecondsSinceTimerStart() + 30;
  while (!op->IsDone() && GetSecondsSinceTimerStart() < deadline)
    GetPreloadManager()->FrameUpdate();
  GetPreloadManager()->WaitForAllOperations();
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(IsLive(2));
  EXPECT_TRUE(IsLive(3));
  op->RemoveReference();

  AsyncOperation* again = QueueAssetBundleLoadOperation(*bundle, EngineString("crate"));
  EXPECT_TRUE(again->IsDone()) << "a live asset needs no load";
  again->RemoveReference();
}

TEST_F(AssetBundleLoadingTest, APreloadSliceOutsideTheTableLoadsNothing)
{
  UnloadAssetBundle(bundle, true);
  StreamBytes member = BuildBundleMember(2, [](AssetBundle& b, std::vector<BundleTestAsset*>& a) {
    b.m_PreloadTable = {PPtr<Object>(a[0]), PPtr<Object>(a[1])};
    b.m_Container.insert({EngineString("past the end"), AssetInfo{1, 5, PPtr<Object>(a[0])}});
    b.m_Container.insert({EngineString("negative"), AssetInfo{-1, 2, PPtr<Object>(a[0])}});
    b.m_Container.insert({EngineString("wraps"), AssetInfo{0x7FFFFFFF, 0x7FFFFFFF, PPtr<Object>(a[0])}});
  });
  bundle = Open(WriteBytes("ranges.bundle", MakeRawBundleFile({{"CustomAssetBundle-1", member}})));
  ASSERT_NE(bundle, nullptr);
  for (const char* name : {"past the end", "negative", "wraps"})
  {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_NE(LoadAssetFromBundle(*bundle, EngineString(name), assets), nullptr) << "the asset itself still loads";
    EXPECT_EQ(log.Count("outside its preload table"), 1u) << log.Text();
    EXPECT_FALSE(IsLive(3));
    AsyncOperation* op = QueueAssetBundleLoadOperation(*bundle, EngineString(name));
    EXPECT_TRUE(op->IsDone());
    op->RemoveReference();
  }
  UnloadAssetBundle(bundle, true);
}

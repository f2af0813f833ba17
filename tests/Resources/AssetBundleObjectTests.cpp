// The AssetBundle object: its stored forms, the old layout and its lookups.
#include "AssetBundleTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"

namespace
{
class AssetBundleObjectTest : public AssetBundleTest
{
protected:
  AssetBundle* ReadBack(const std::string& file, SerializedFileWriter& writer)
  {
    EXPECT_TRUE(writer.WriteToFile(Path(file)));
    DeleteMade();
    return Load<AssetBundle>(file, 1);
  }
  SInt32 LocalID(const std::string& file, int local) { return manager->InstanceIDForPathAndLocalID(EPath(file), local); }
};

class AddingFunctor : public PPtrVisitorFunctor
{
public:
  SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags) override { return instanceID == 0 ? 0 : instanceID + 1000; }
};
}

TEST_F(AssetBundleObjectTest, EveryFieldSurvivesBothByteOrders)
{
  for (bool bigEndian : {false, true})
  {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    std::string file = bigEndian ? "be.assets" : "le.assets";
    SerializedFileWriter writer(9, bigEndian);
    AssetBundle* bundle = Keep(MakeStored<AssetBundle>(AssetBundle::kClassID));
    BundleTestAsset* a = MakeAsset("a", 1);
    BundleTestAsset* b = MakeAsset("b", 2);
    writer.MapInstanceID(a->GetInstanceID(), 0, 2);
    writer.MapInstanceID(b->GetInstanceID(), 0, 3);
    bundle->m_PreloadTable = {PPtr<Object>(b), PPtr<Object>(a)};
    bundle->m_Container.insert({EngineString("same"), AssetInfo{1, 1, PPtr<Object>(b)}});
    bundle->m_Container.insert({EngineString("same"), AssetInfo{0, 2, PPtr<Object>(a)}});
    bundle->m_Container.insert({EngineString("\xC3\xA9t\xC3\xA9"), AssetInfo{0, 1, PPtr<Object>(a)}});
    bundle->m_Container.insert({EngineString("sam"), AssetInfo{0, 0, PPtr<Object>(a)}});
    bundle->m_MainAsset = AssetInfo{0, 2, PPtr<Object>(a)};
    bundle->m_ScriptCompatibility = {AssetBundleScriptInfo{EngineString("Door"), EngineString("Game"), EngineString("Assembly-CSharp.dll"), 0xDEADBEEF}};
    bundle->m_ClassCompatibility = {AssetBundleClassInfo{1, 0x01020304}, AssetBundleClassInfo{142, 0xF0000001}};
    writer.AddObject(1, *bundle);
    writer.AddObject(2, *a);
    writer.AddObject(3, *b);
    AssetBundle* read = ReadBack(file, writer);
    ASSERT_NE(read, nullptr);

    std::vector<std::string> keys;
    std::vector<int> assets;
    for (const auto& entry : read->m_Container)
    {
      keys.push_back(entry.first.c_str());
      assets.push_back(entry.second.asset.GetInstanceID());
    }
    // Byte order, a prefix first, bytes above 0x7F after ASCII; equal keys in file order.
    EXPECT_EQ(keys, (std::vector<std::string>{"sam", "same", "same", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(assets[1], LocalID(file, 3));
    EXPECT_EQ(assets[2], LocalID(file, 2));
    ASSERT_EQ(read->m_PreloadTable.size(), 2u);
    EXPECT_EQ(read->m_PreloadTable[0].GetInstanceID(), LocalID(file, 3));
    EXPECT_EQ(read->m_MainAsset.preloadSize, 2);
    EXPECT_EQ(read->m_MainAsset.asset.GetInstanceID(), LocalID(file, 2));
    ASSERT_EQ(read->m_ScriptCompatibility.size(), 1u);
    EXPECT_EQ(read->m_ScriptCompatibility[0].assemblyName, "Assembly-CSharp.dll");
    EXPECT_EQ(read->m_ScriptCompatibility[0].hash, 0xDEADBEEFu);
    ASSERT_EQ(read->m_ClassCompatibility.size(), 2u);
    EXPECT_EQ(read->m_ClassCompatibility[1].classID, 142);
    EXPECT_EQ(read->m_ClassCompatibility[1].hash, 0xF0000001u);
    EXPECT_EQ(read->GetHideFlags(), int(kDontUnload));
  }
}

TEST_F(AssetBundleObjectTest, TheOldLayoutReadsAsEmptySlices)
{
  SerializedFileWriter writer(9);
  OldLayoutAssetBundle* old = Keep(MakeStored<OldLayoutAssetBundle>(OldLayoutAssetBundle::kClassID));
  BundleTestAsset* a = MakeAsset("a", 1);
  writer.MapInstanceID(a->GetInstanceID(), 0, 2);
  old->m_Container[EngineString("hero")] = PPtr<Object>(a);
  old->m_Container[EngineString("alpha")] = PPtr<Object>(a);
  old->m_MainAsset = PPtr<Object>(a);
  writer.AddObjectWithLayout(1, *old, AssetBundle::kClassID);
  writer.AddObject(2, *a);
  AssetBundle* read = ReadBack("old.assets", writer);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->m_Container.size(), 2u);
  for (const auto& entry : read->m_Container)
  {
    EXPECT_EQ(entry.second.preloadIndex, 0);
    EXPECT_EQ(entry.second.preloadSize, 0);
    EXPECT_EQ(entry.second.asset.GetInstanceID(), LocalID("old.assets", 2));
  }
  EXPECT_EQ(read->m_MainAsset.asset.GetInstanceID(), LocalID("old.assets", 2));
  EXPECT_EQ(read->m_MainAsset.preloadSize, 0);
  EXPECT_TRUE(read->m_PreloadTable.empty());
  EXPECT_TRUE(read->m_ScriptCompatibility.empty());
  EXPECT_TRUE(read->m_ClassCompatibility.empty());
}

TEST_F(AssetBundleObjectTest, ARewritingWalkLeavesTheContainerAlone)
{
  AssetBundle* bundle = Keep(MakeStored<AssetBundle>(AssetBundle::kClassID));
  bundle->m_PreloadTable = {PPtr<Object>::FromInstanceID(10)};
  bundle->m_Container.insert({EngineString("x"), AssetInfo{0, 1, PPtr<Object>::FromInstanceID(10)}});
  bundle->m_MainAsset = AssetInfo{0, 1, PPtr<Object>::FromInstanceID(12)};
  AddingFunctor functor;
  PPtrVisitor writing(functor, 0, true);
  bundle->TransferPPtrVisit(writing);
  EXPECT_EQ(bundle->m_PreloadTable[0].GetInstanceID(), 1010);
  EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 1012);
  EXPECT_EQ(bundle->m_Container.begin()->second.asset.GetInstanceID(), 10);
}

TEST_F(AssetBundleObjectTest, NamesAreLowerCasedOnlyFromAToZ)
{
  AssetBundle* bundle = Keep(MakeStored<AssetBundle>(AssetBundle::kClassID));
  bundle->m_Container.insert({EngineString("hero/\xC3\x89p\xC3\xA9"), AssetInfo{}});
  bundle->m_Container.insert({EngineString("Capital"), AssetInfo{}});
  struct Case { const char* name; bool found; };
  const Case cases[] = {
    {"HERO/\xC3\x89P\xC3\xA9", true},    // bytes above "Z" are left as they are
    {"hero/\xC3\xA9p\xC3\xA9", false},
    {"Capital", false},
    {"capital", false},
    {"", false},
  };
  for (const Case& c : cases)
  {
    AssetBundle::range range = bundle->GetPathRange(EngineString(c.name));
    EXPECT_EQ(range.first != range.second, c.found) << c.name;
  }
}

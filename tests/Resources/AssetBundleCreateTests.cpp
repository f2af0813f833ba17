// Bundles from bytes in memory and from finished web streams.
#include "AssetBundleTestSupport.h"
#include "Runtime/Resources/AssetBundleCreateOperation.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Utilities/TimerStart.h"

using bundletest::MakeWebBundle;
using bundletest::StreamBytes;

namespace
{
class AssetBundleCreateTest : public AssetBundleTest
{
protected:
  // Frames until done.
  void Run(AsyncOperation& op)
  {
    double deadline = GetSecondsSinceTimerStart() + 60;
    while (!op.IsDone() && GetSecondsSinceTimerStart() < deadline)
      GetPreloadManager()->FrameUpdate();
    ASSERT_TRUE(op.IsDone());
  }
  ZentuWebStream* Decode(const StreamBytes& file)
  {
    ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
    stream->AddRef();
    stream->FeedData(file.data(), file.size(), true);
    stream->WaitForCompletion();
    return stream;
  }
};
}

TEST_F(AssetBundleCreateTest, ALargeCompressedBundleFromMemoryOpensAndLoads)
{
  // Beside the bundle file, a second member holding one big asset.
  StoredTestAsset* heavy = Sample();
  heavy->m_Values.resize(6u << 20);
  std::uint32_t x = 1;
  for (SInt32& v : heavy->m_Values)
    v = SInt32((x = x * 1103515245u + 12345u) >> 8);
  SerializedFileWriter writer(9);
  writer.AddObject(1, *heavy);
  StreamBytes big = writer.Build();
  DeleteMade();
  StreamBytes file = MakeWebBundle({{"CustomAssetBundle-mem", StandardMember()}, {"CustomAssetBundle-mem.heavy", big}}, true);
  AssetBundleCreateOperation* op = CreateAssetBundleFromMemory(file.data(), file.size());
  ASSERT_TRUE(op->HasStream());
  float before = op->GetProgress();
  Run(*op);
  EXPECT_EQ(op->GetProgress(), 1.0f);
  EXPECT_LE(before, 1.0f);
  AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle>(op->GetAssetBundleInstanceID());
  ASSERT_NE(bundle, nullptr);
  BundleTestAsset* crate = Asset(LoadAssetFromBundle(*bundle, EngineString("crate"), ExactClassFilter(BundleTestAsset::kClassID)));
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->m_Value, 100);
  EXPECT_TRUE(manager->IsStreamLoaded(EngineString("CustomAssetBundle-mem.heavy")));
  op->RemoveReference();
  // The bundle keeps the stream alive after the operation went.
  EXPECT_NE(LoadAssetFromBundle(*bundle, EngineString("twice"), ExactClassFilter(BundleTestAsset::kClassID)), nullptr);
  UnloadAssetBundle(bundle, true);
  EXPECT_FALSE(manager->IsStreamLoaded(EngineString("CustomAssetBundle-mem")));
}

// A stored bundle's members are read from the bytes it was made from: copied ones
// outlive the caller's buffer, lent ones are released only when the bundle goes.
TEST_F(AssetBundleCreateTest, AStoredBundleReadsItsBytesInPlaceUntilItIsUnloaded)
{
  struct Lent
  {
    int released = 0;
    static void Release(void* self) { ++static_cast<Lent*>(self)->released; }
  };
  for (bool lend : {false, true})
  {
    SCOPED_TRACE(lend ? "lent" : "copied");
    StreamBytes file = MakeWebBundle({{"CustomAssetBundle-stored", StandardMember()}}, false);
    Lent lent;
    AssetBundleCreateOperation* op = lend ? CreateAssetBundleFromMemory(file.data(), file.size(), &Lent::Release, &lent)
                                          : CreateAssetBundleFromMemory(file.data(), file.size());
    ASSERT_TRUE(op->HasStream());
    Run(*op);
    AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle>(op->GetAssetBundleInstanceID());
    op->RemoveReference();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(lent.released, 0);
    if (!lend)
      std::fill(file.begin(), file.end(), UInt8(0xEE));   // the operation's copy is what is read
    BundleTestAsset* crate = Asset(LoadAssetFromBundle(*bundle, EngineString("crate"), ExactClassFilter(BundleTestAsset::kClassID)));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->m_Value, 100);
    UnloadAssetBundle(bundle, true);
    EXPECT_EQ(lent.released, lend ? 1 : 0);
  }
}

TEST_F(AssetBundleCreateTest, BytesThatAreNoWholeHeaderCompleteAtOnce)
{
  StreamBytes file = MakeWebBundle({{"CustomAssetBundle-x", StandardMember()}}, false);
  StreamBytes garbage(200, 'g');
  garbage[20] = 0;
  struct Case { const char* name; StreamBytes bytes; const char* message; };
  const Case cases[] = {
    {"cut inside the header", StreamBytes(file.begin(), file.begin() + 30), "Asset bundle is incomplete"},
    {"no web stream", garbage, "Error parsing asset bundle"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    LogCapture log;
    AssetBundleCreateOperation* op = CreateAssetBundleFromMemory(c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->GetProgress(), 1.0f);
    EXPECT_EQ(op->GetAssetBundleInstanceID(), 0);
    EXPECT_EQ(log.Count(c.message), 1u) << log.Text();
    op->RemoveReference();
  }
}

TEST_F(AssetBundleCreateTest, ExtractingAStreamTwiceGivesTheSameBundle)
{
  for (bool compressed : {false, true})
  {
    SCOPED_TRACE(compressed ? "ZentuWeb" : "ZentuRaw");
    ZentuWebStream* stream = Decode(MakeWebBundle({{"CustomAssetBundle-s", StandardMember()}}, compressed));
    AssetBundle* first = ExtractAssetBundle(stream, EngineString("http://host/a.bundle"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ExtractAssetBundle(stream, EngineString("http://host/a.bundle")), first);
    stream->Release();
    EXPECT_NE(GetAssetBundleMainAsset(*first), nullptr);
    UnloadAssetBundle(first, true);
  }
}

TEST_F(AssetBundleCreateTest, StreamsThatCannotBeBundlesAreRefused)
{
  {
    LogCapture log;
    EXPECT_EQ(ExtractAssetBundle(nullptr, EngineString("none")), nullptr);
    EXPECT_EQ(log.Count("Failed to load asset bundle"), 1u);
  }
  ZentuWebStream* held = Decode(MakeWebBundle({{"CustomAssetBundle-d", StandardMember()}}, false));
  AssetBundle* holder = ExtractAssetBundle(held, EngineString("first"));
  ASSERT_NE(holder, nullptr);
  struct Case { const char* name; std::vector<webstreamtest::Member> members; const char* message; };
  const Case cases[] = {
    {"first file of another kind", {{"level0", StandardMember()}}, "The zentu3d file is not a valid asset bundle."},
    {"files another bundle holds", {{"CustomAssetBundle-d", StandardMember()}},
     "The asset bundle 'second' can't be loaded because another asset bundle with the same files are already loaded"},
    {"a file that is no serialized file", {{"CustomAssetBundle-e", StreamBytes(64, 0x5A)}},
     "The asset bundle 'second' can't be loaded because it was not built with the right version or build target."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZentuWebStream* stream = Decode(MakeWebBundle(c.members, false));
    LogCapture log;
    EXPECT_EQ(ExtractAssetBundle(stream, EngineString("second")), nullptr);
    EXPECT_EQ(log.Count(c.message), 1u) << log.Text();
    stream->Release();
  }
  EXPECT_FALSE(manager->IsStreamLoaded(EngineString("CustomAssetBundle-e")));
  held->Release();
  UnloadAssetBundle(holder, true);
}

#include "Runtime/WebStream/WWW.h"

TEST_F(AssetBundleCreateTest, ADownloadedBundleOpensFromItsStream)
{
  std::string bundlePath = WriteBytes("download.bundle", MakeWebBundle({{"CustomAssetBundle-www", StandardMember()}}, true));
  std::string textPath = WriteBytes("plain.txt", StreamBytes(5000, 't'));
  WWWTransfer* www = NewWWW(("file://" + bundlePath).c_str(), nullptr, -1, WWWHeaders(), false, 0);
  www->AddRef();
  AssetBundle* bundle = GetAssetBundleOfWWW(*www);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(GetAssetBundleOfWWW(*www), bundle) << "the stream remembers its bundle";
  EXPECT_NE(LoadAssetFromBundle(*bundle, EngineString("crate"), ExactClassFilter(BundleTestAsset::kClassID)), nullptr);
  www->Release();
  UnloadAssetBundle(bundle, true);

  WWWTransfer* text = NewWWW(("file://" + textPath).c_str(), nullptr, -1, WWWHeaders(), false, 0);
  text->AddRef();
  LogCapture log;
  EXPECT_EQ(GetAssetBundleOfWWW(*text), nullptr);
  EXPECT_EQ(log.Count("Failed to load asset bundle"), 1u) << "a body that is no web stream";
  text->Release();
}

TEST_F(AssetBundleCreateTest, ARefusedBundleFromMemoryCompletesWithoutOne)
{
  // Unloading the refused bundle runs inside the operation's main-thread part, while
  // the loading thread waits for that part to end.
  IncompatibleBuildSettings incompatible;
  StreamBytes member = IncompatibleMember();
  StreamBytes file = MakeWebBundle({{"CustomAssetBundle-refused", member}}, false);
  LogCapture log;
  AssetBundleCreateOperation* op = CreateAssetBundleFromMemory(file.data(), file.size());
  Run(*op);
  EXPECT_EQ(op->GetAssetBundleInstanceID(), 0);
  EXPECT_EQ(log.Count("The asset bundle '<unknown>' couldn't be loaded because it contains run-time classes of incompatible version."), 1u) << log.Text();
  EXPECT_FALSE(manager->IsStreamLoaded(EngineString("CustomAssetBundle-refused")));
  op->RemoveReference();

}

// Bundles asked for by URL and version through the download cache, against the
// tests' loopback server: a miss downloads into the cache and opens the copy, a
// hit opens it without the network, other versions and other servers miss,
// refused bundles are unloaded, cancel unloads an untaken bundle, a write that
// fails (unsafe names, a cut transfer) leaves nothing in the cache and falls back
// to a download in memory.
#include <filesystem>
#include <fstream>
#include "AssetBundleTestSupport.h"
#include "../WebStream/LoopbackHttpServer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Download/CachingManager.h"
#include "Runtime/Download/DownloadCacheFiles.h"
#include "Runtime/Resources/WWWCached.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Utilities/TimerStart.h"

using bundletest::MakeWebBundle;
using bundletest::StreamBytes;

namespace
{
typedef LoopbackHttpServer::Piece Piece;

// Runs each test against a cache folder of its own under the test's root, with a freshly started
// caching manager. Tests look at the result from three sides: what the request reports, what the
// loopback server was asked for, and what lies on disk.
class CachedDownloadTest : public AssetBundleTest
{
protected:
  void SetUp() override
  {
    // The order matters: the base class comes first because the path below builds on root, and the
    // base folder is switched before the manager is shut down and asked for again, so that the new
    // one starts in the test's folder.
    AssetBundleTest::SetUp();
    m_Base = root + "/base";
    m_SavedBase = SetCacheBaseFolder(EngineString(m_Base.c_str()));
    // The folder the manager is expected to write to, spelled out here because the tests look on
    // disk directly. If the two drifted apart, the checks that a file is absent would pass without
    // proving anything.
    m_Root = m_Base + "/Zentu/Pellux/Cache";
    ShutdownCachingManager();
    GetCachingManager().GetCache().WaitUntilReady();
  }
  void TearDown() override
  {
    // The manager goes while the base folder is still the test's, and only then is the saved
    // folder put back for later tests.
    ShutdownCachingManager();
    SetCacheBaseFolder(m_SavedBase);
    AssetBundleTest::TearDown();
  }

  void Serve(const std::string& path, const StreamBytes& bytes)
  {
    // The body is copied into the handler, since the route outlives the caller's bytes and may be
    // asked for more than once.
    std::string body(bytes.begin(), bytes.end());
    server.AddRoute(path, [body](const LoopbackHttpServer::Request&) {
      return std::vector<Piece>{{LoopbackHttpServer::Response("200 OK", body)}};
    });
  }
  // Compares the whole request path, query included: "/dir/pack.bin?x=1" has to be given in full
  // to be counted.
  size_t RequestsFor(const std::string& path)
  {
    size_t n = 0;
    for (const LoopbackHttpServer::Request& r : server.Requests())
      n += r.path == path ? 1 : 0;
    return n;
  }
  // Drives the streams and the preload manager by hand until the request is done, as no game loop
  // runs here. After 30 seconds it gives up and returns false, so callers assert on the result
  // before they touch the bundle.
  static bool Wait(WWW& www)
  {
    double deadline = GetSecondsSinceTimerStart() + 30;
    while (!www.IsDone() && GetSecondsSinceTimerStart() < deadline)
    {
      UpdateAllWebStreams();
      GetPreloadManager()->FrameUpdate();
      Thread::SleepSeconds(0.001);
    }
    return www.IsDone();
  }
  // The reference added here belongs to the caller, who has to Release it.
  WWWCached* Request(const std::string& url, int version)
  {
    WWWCached* www = new WWWCached(url.c_str(), version);
    www->AddRef();
    return www;
  }
  // Where a download is expected on disk: cache root, application name, then the folder name made
  // from URL and version.
  std::string FolderFor(const std::string& url, int version)
  {
    EngineString application = GetCachingManager().GetApplicationName();
    return m_Root + "/" + application.c_str() + "/" + CacheFolderNameForURL(EngineString(url.c_str()), version).c_str();
  }
  size_t TempEntries()
  {
    // A Temp folder that does not exist counts as empty. The error code keeps the iterator from
    // throwing if the folder cannot be opened, and the count is then 0 as well.
    std::error_code ignored;
    if (!std::filesystem::is_directory(m_Root + "/Temp"))
      return 0;
    return size_t(std::distance(std::filesystem::directory_iterator(m_Root + "/Temp", ignored), std::filesystem::directory_iterator()));
  }
  // A second member file: a serialized file of about size bytes.
  StreamBytes ExtraMember(size_t size)
  {
    StoredTestAsset* heavy = Sample();
    // Four bytes a value: 5000 gives 1250 values of 7. The built file is somewhat larger than size
    // because the serialized file adds its own data around them.
    heavy->m_Values.assign(size / sizeof(SInt32), 7);
    SerializedFileWriter writer(9);
    writer.AddObject(1, *heavy);
    StreamBytes bytes = writer.Build();
    // The sample can go now, since the bytes are already built.
    DeleteMade();
    return bytes;
  }
  // Shows that a bundle really works by loading an asset from it, not just that the pointer is
  // set. A null bundle answers false.
  bool HasCrate(AssetBundle* bundle)
  {
    return bundle != nullptr && Asset(LoadAssetFromBundle(*bundle, EngineString("crate"), ExactClassFilter(BundleTestAsset::kClassID))) != nullptr;
  }

  LoopbackHttpServer server;
  std::string m_Base, m_Root;
  // The base folder that was set before the test, handed back by SetCacheBaseFolder.
  EngineString m_SavedBase;
};
}

TEST_F(CachedDownloadTest, AMissDownloadsIntoTheCacheAndAHitNeedsNoNetwork)
{
  for (bool compressed : {true, false})
  {
    SCOPED_TRACE(compressed ? "compressed" : "stored");
    // A path of its own for each pass, so the second pass also starts with a miss and a request
    // count of zero.
    const std::string path = compressed ? "/dir/packz.bin?x=1" : "/dir/pack.bin?x=1";
    StreamBytes extra = ExtraMember(5000);
    Serve(path, MakeWebBundle({{"CustomAssetBundle-c", StandardMember()}, {"CustomAssetBundle-c.extra", extra}}, compressed));
    const std::string url = server.Url(path);

    WWWCached* miss = Request(url, 3);
    ASSERT_TRUE(Wait(*miss));
    EXPECT_EQ(miss->GetError(), "");
    AssetBundle* bundle = miss->GetAssetBundle();
    ASSERT_TRUE(HasCrate(bundle));
    EXPECT_EQ(RequestsFor(path), 1u);
    const std::string folder = FolderFor(url, 3);
    CachedBundleInfo info;
    ASSERT_TRUE(ReadBundleInfo(EngineString(folder.c_str()), info));
    ASSERT_EQ(info.names.size(), 2u);
    EXPECT_EQ(info.names[0], "CustomAssetBundle-c");
    // Holds in the compressed pass too: the cache keeps members unpacked, so the file has the
    // member's plain size.
    EXPECT_EQ(std::filesystem::file_size(folder + "/CustomAssetBundle-c.extra"), extra.size());
    EXPECT_FALSE(std::filesystem::exists(folder + "/__lock"));
    EXPECT_EQ(TempEntries(), 0u);
    EXPECT_TRUE(GetCachingManager().IsVersionCached(EngineString(url.c_str()), 3));
    // The extra member's values alone take 5000 bytes, and its file adds more, so the total has to
    // be above that.
    EXPECT_GT(GetCachingManager().GetSpaceOccupied(), 5000);
    // Both the hit below and the next pass open a file of this same name, which is refused while
    // it is still loaded.
    UnloadAssetBundle(bundle, true);
    EXPECT_FALSE(manager->IsStreamLoaded(EngineString("CustomAssetBundle-c")));
    miss->Release();

    WWWCached* hit = Request(url, 3);
    ASSERT_TRUE(Wait(*hit));
    EXPECT_EQ(hit->GetProgress(), 1.0f);
    EXPECT_FALSE(hit->HasDownload());
    bundle = hit->GetAssetBundle();
    EXPECT_TRUE(HasCrate(bundle));
    EXPECT_EQ(RequestsFor(path), 1u) << "a hit never reaches the server";
    UnloadAssetBundle(bundle, true);
    hit->Release();
  }
}

TEST_F(CachedDownloadTest, OtherVersionsAndOtherServersMiss)
{
  Serve("/v/pack.bin", MakeWebBundle({{"CustomAssetBundle-v", StandardMember()}}, true));
  LoopbackHttpServer other;
  StreamBytes otherBytes = MakeWebBundle({{"CustomAssetBundle-o", StandardMember()}}, false);
  std::string otherBody(otherBytes.begin(), otherBytes.end());
  other.AddRoute("/v/pack.bin", [otherBody](const LoopbackHttpServer::Request&) {
    return std::vector<Piece>{{LoopbackHttpServer::Response("200 OK", otherBody)}};
  });

  // requestsAfter is the running total of requests to the first server once the row is done, so
  // the rows depend on their order: 1, 2, then still 2 for a hit and for the row that goes to the
  // other server.
  struct Case { std::string url; int version; size_t requestsAfter; const char* firstFile; };
  const Case cases[] = {
    {server.Url("/v/pack.bin"), 1, 1, "CustomAssetBundle-v"},
    {server.Url("/v/pack.bin"), 2, 2, "CustomAssetBundle-v"},   // another version downloads again
    {server.Url("/v/pack.bin"), 1, 2, "CustomAssetBundle-v"},   // the first is still there
    // The same file name on another server shares the folder, never the content.
    {other.Url("/v/pack.bin"), 1, 2, "CustomAssetBundle-o"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.url + " @" + std::to_string(c.version));
    WWWCached* www = Request(c.url, c.version);
    ASSERT_TRUE(Wait(*www));
    EXPECT_EQ(www->GetError(), "");
    AssetBundle* bundle = www->GetAssetBundle();
    ASSERT_TRUE(HasCrate(bundle));
    EXPECT_TRUE(manager->IsStreamLoaded(EngineString(c.firstFile)));
    EXPECT_EQ(RequestsFor("/v/pack.bin") - other.Requests().size(), c.requestsAfter - other.Requests().size());
    // The first three rows load the same file name, so each bundle must be gone before the next
    // request.
    UnloadAssetBundle(bundle, true);
    www->Release();
  }
  EXPECT_EQ(RequestsFor("/v/pack.bin"), 2u);
  EXPECT_EQ(other.Requests().size(), 1u);
}

TEST_F(CachedDownloadTest, CachingOffIsAPlainDownload)
{
  Serve("/off.bin", MakeWebBundle({{"CustomAssetBundle-off", StandardMember()}}, true));
  GetCachingManager().SetEnabled(false);
  WWWCached* www = Request(server.Url("/off.bin"), 1);
  ASSERT_TRUE(Wait(*www));
  EXPECT_FALSE(www->IsLoadingFromCache());
  AssetBundle* bundle = www->GetAssetBundle();
  EXPECT_TRUE(HasCrate(bundle));
  EXPECT_FALSE(std::filesystem::exists(FolderFor(server.Url("/off.bin"), 1)));
  EXPECT_EQ(TempEntries(), 0u);
  UnloadAssetBundle(bundle, true);
  // Bytes are refused even so.
  LogCapture log;
  EXPECT_EQ(www->GetData(), nullptr);
  EXPECT_EQ(www->GetSize(), 0u);
  // One message from GetData and one from GetSize.
  EXPECT_EQ(log.Count("WWWCached data can only be accessed using the assetBundle property!"), 2u);
  // The priority does not take: 0 is set and 2 is read back.
  www->SetThreadPriority(0);
  EXPECT_EQ(www->GetThreadPriority(), 2);
  www->Release();
}

TEST_F(CachedDownloadTest, AnIncompatibleCachedBundleIsRefusedAndUnloaded)
{
  // Kept at test scope so that it covers both passes.
  IncompatibleBuildSettings incompatible;
  StreamBytes member = IncompatibleMember();
  Serve("/old.bin", MakeWebBundle({{"CustomAssetBundle-old", member}}, true));
  const std::string url = server.Url("/old.bin");
  // The refusal does not drop the cached copy. The first pass downloads and stores it, the second
  // finds it and is refused again, and the single request counted at the end shows that neither
  // pass fell back to a second download.
  for (int pass = 0; pass < 2; ++pass)
  {
    SCOPED_TRACE(pass == 0 ? "downloaded into the cache" : "found in the cache");
    LogCapture log;
    WWWCached* www = Request(url, 5);
    ASSERT_TRUE(Wait(*www));
    EXPECT_EQ(www->GetError(), ("The asset bundle '" + url + "' couldn't be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.").c_str());
    EXPECT_FALSE(manager->IsStreamLoaded(EngineString("CustomAssetBundle-old"))) << "the refused bundle is unloaded";
    EXPECT_EQ(www->GetAssetBundle(), nullptr);
    www->Release();
  }
  EXPECT_EQ(RequestsFor("/old.bin"), 1u);
}

TEST_F(CachedDownloadTest, CancelUnloadsABundleNobodyTook)
{
  Serve("/cancel.bin", MakeWebBundle({{"CustomAssetBundle-cancel", StandardMember()}}, true));
  const std::string url = server.Url("/cancel.bin");
  // Fills the cache and frees the file name, so that the request under test is a hit.
  WWWCached* first = Request(url, 1);
  ASSERT_TRUE(Wait(*first));
  UnloadAssetBundle(first->GetAssetBundle(), true);
  first->Release();

  WWWCached* www = Request(url, 1);
  // Cancelled without a single update in between; the request has to answer done at once.
  www->Cancel();
  EXPECT_TRUE(www->IsDone());
  EXPECT_FALSE(manager->IsStreamLoaded(EngineString("CustomAssetBundle-cancel")));
  www->Release();
  EXPECT_EQ(RequestsFor("/cancel.bin"), 1u);
}

TEST_F(CachedDownloadTest, AFileOfTheSameNameAlreadyLoadedIsAFinalError)
{
  Serve("/twin.bin", MakeWebBundle({{"CustomAssetBundle-twin", StandardMember()}}, true));
  const std::string url = server.Url("/twin.bin");
  WWWCached* first = Request(url, 1);
  ASSERT_TRUE(Wait(*first));
  // The bundle stays loaded after its request is released, which keeps the file name taken for the
  // twin.
  AssetBundle* held = first->GetAssetBundle();
  ASSERT_NE(held, nullptr);
  first->Release();

  WWWCached* twin = Request(url, 1);
  // The very pass that records the final error answers done.
  double deadline = GetSecondsSinceTimerStart() + 30;
  bool done = false;
  // Wait would not do here, because it loops on IsDone and would hide a late answer. This loop
  // stops on the error instead, and done keeps what IsDone said in that same pass; if it lagged by
  // one pass, it would still be false.
  while (twin->GetError().empty() && GetSecondsSinceTimerStart() < deadline)
  {
    GetPreloadManager()->FrameUpdate();
    done = twin->IsDone();
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(twin->GetError(), "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.");
  twin->Release();
  EXPECT_EQ(RequestsFor("/twin.bin"), 1u);
  UnloadAssetBundle(held, true);
}

TEST_F(CachedDownloadTest, AnUnsafeMemberNameWritesNothingOutsideTheCache)
{
  Serve("/evil.bin", MakeWebBundle({{"CustomAssetBundle-evil", StandardMember()}, {"../../escape.txt", ExtraMember(100)}}, false));
  const std::string url = server.Url("/evil.bin");
  WWWCached* www = Request(url, 1);
  ASSERT_TRUE(Wait(*www));
  // The cache refused the stream; the bundle came from a download kept in memory.
  EXPECT_EQ(www->GetError(), "");
  AssetBundle* bundle = www->GetAssetBundle();
  EXPECT_TRUE(HasCrate(bundle));
  // One request for the refused cache stream and one for the download in memory.
  EXPECT_EQ(RequestsFor("/evil.bin"), 2u);
  UnloadAssetBundle(bundle, true);
  www->Release();
  // The places the name could lead to. Two levels up from a folder inside Temp is the cache root,
  // while two levels up from Temp itself is the Pellux folder.
  for (const std::string& place : {m_Root + "/escape.txt", m_Root + "/Temp/escape.txt", m_Base + "/Zentu/Pellux/escape.txt", m_Base + "/escape.txt"})
    EXPECT_FALSE(std::filesystem::exists(place)) << place;
  EXPECT_FALSE(std::filesystem::exists(FolderFor(url, 1)));
  EXPECT_EQ(TempEntries(), 0u);
}

TEST_F(CachedDownloadTest, ACutTransferLeavesNoEntryThatReadsAsComplete)
{
  StreamBytes bytes = MakeWebBundle({{"CustomAssetBundle-cut", StandardMember()}, {"CustomAssetBundle-cut.big", ExtraMember(400000)}}, false);
  std::string whole(bytes.begin(), bytes.end());
  server.AddRoute("/cut.bin", [whole](const LoopbackHttpServer::Request&) {
    // The header promises the full length but three quarters of the body follow before the
    // connection closes. The route does this for every request, so downloading again cannot
    // succeed either.
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(whole.size()) + "\r\nConnection: close\r\n\r\n";
    return std::vector<Piece>{{head + whole.substr(0, whole.size() * 3 / 4)}};
  });
  const std::string url = server.Url("/cut.bin");
  WWWCached* www = Request(url, 1);
  ASSERT_TRUE(Wait(*www));
  EXPECT_NE(www->GetError(), "");
  EXPECT_EQ(www->GetAssetBundle(), nullptr);
  www->Release();
  EXPECT_FALSE(std::filesystem::exists(FolderFor(url, 1)));
  EXPECT_FALSE(GetCachingManager().IsVersionCached(EngineString(url.c_str()), 1));
  EXPECT_EQ(TempEntries(), 0u);
}

TEST_F(CachedDownloadTest, ACachingStreamReplacesAnOlderCopyOfTheSameDownload)
{
  StreamBytes small = MakeWebBundle({{"CustomAssetBundle-r", StandardMember()}}, true);
  StreamBytes large = MakeWebBundle({{"CustomAssetBundle-r", StandardMember()}, {"CustomAssetBundle-r.big", ExtraMember(200000)}}, true);
  Serve("/small/r.bin", small);
  Serve("/large/r.bin", large);
  const std::string url = server.Url("/small/r.bin");
  DownloadCache& cache = GetCachingManager().GetCache();
  for (const char* path : {"/small/r.bin", "/large/r.bin", "/small/r.bin"})
  {
    SCOPED_TRACE(path);
    // Both URLs end in the same file name: they share one folder, and each new
    // copy replaces the one before.
    WWWTransfer* www = NewWWW(server.Url(path).c_str(), nullptr, -1, WWWHeaders(), true, 1);
    www->AddRef();
    ASSERT_TRUE(Wait(*www));
    EXPECT_EQ(www->GetError(), "");
    www->Release();
    EXPECT_EQ(cache.GetEntryCount(), 1u) << "the older copy's entry goes with it";
  }
  // The last copy is the small one again, and only it is counted.
  const std::string folder = FolderFor(url, 1);
  EXPECT_FALSE(std::filesystem::exists(folder + "/CustomAssetBundle-r.big"));
  // The big member holds 200000 bytes of values, so the total could not be below that if the large
  // copy were still counted.
  EXPECT_LT(cache.GetBytesUsed(), 200000);
  EXPECT_EQ(TempEntries(), 0u);
}

namespace
{
// A web stream of members whose header is padded so that exactly dataInFirstChunk
// bytes of its data share the first 131072-byte chunk with it.
StreamBytes MakeStreamWithDataInFirstChunk(const std::vector<webstreamtest::Member>& members, bool compressed, size_t dataInFirstChunk)
{
  StreamBytes data = webstreamtest::MakeData(members);
  StreamBytes payload = compressed ? webstreamtest::CompressLzma(data) : data;
  webstreamtest::HeaderOptions options;
  options.signature = compressed ? "ZentuWeb" : "ZentuRaw";
  const std::vector<std::pair<std::uint32_t, std::uint32_t> > levels = {{std::uint32_t(payload.size()), std::uint32_t(data.size())}};
  // Measures the header without padding first, then pads it to end dataInFirstChunk bytes before
  // the chunk does: for 5, at 131072 - 5 = 131067. The plain header and the data asked for must
  // fit in one chunk together, or the unsigned subtraction wraps.
  const size_t plainHeader = webstreamtest::MakeHeader(options, levels, 0).size();
  options.extraHeaderBytes = int(ZentuWebStream::kChunkSize - plainHeader - dataInFirstChunk);
  StreamBytes file = webstreamtest::MakeHeader(options, levels, std::uint32_t(payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}
}

// A stream decoded into the cache needs its whole directory before it writes a
// member, wherever the chunks cut the data: stored data cut inside the directory,
// compressed data whose first chunk decodes to less than the directory.
TEST_F(CachedDownloadTest, TheDirectoryMayCrossTheFirstChunksEnd)
{
  const std::vector<webstreamtest::Member> members = {{"CustomAssetBundle-s", StandardMember()}, {"CustomAssetBundle-s.extra", ExtraMember(3000)}};
  // Four leading bytes, then for each member its name (19 and 25 characters), one byte to end it
  // and eight more: 4 + 28 + 34 = 66.
  const size_t directoryEnd = 4 + (19 + 1 + 8) + (25 + 1 + 8);
  struct Case
  {
    bool compressed;
    size_t dataInFirstChunk;
  };
  // Stored rows cut before, inside and just after the leading four bytes, then at 65, 66 and 67
  // around the directory's end. In compressed rows the count is of packed bytes, so these offsets
  // do not apply to them.
  const Case cases[] = {
    {false, 0}, {false, 3}, {false, 4}, {false, 5}, {false, directoryEnd - 1}, {false, directoryEnd}, {false, directoryEnd + 1},
    {true, 0}, {true, 12}, {true, 13}, {true, 14}, {true, 20}, {true, 30},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.compressed ? "compressed, " : "stored, ") << c.dataInFirstChunk << " data bytes in the first chunk");
    // The number gives every case its own folder; with a shared one, a copy left by an earlier
    // case could satisfy the checks. Nothing is requested from this address, as the bytes are fed
    // in by hand.
    const std::string url = "http://cache.invalid/split/" + std::to_string(n++) + ".bin";
    StreamBytes file = MakeStreamWithDataInFirstChunk(members, c.compressed, c.dataInFirstChunk);
    ZentuWebStream* stream = new ZentuWebStream(url.c_str(), 1);
    stream->AddRef();
    stream->FeedData(file.data(), file.size(), true);
    stream->WaitForCompletion();
    EXPECT_FALSE(stream->IsFailed()) << stream->GetError();
    stream->Release();
    ASSERT_TRUE(GetCachingManager().IsVersionCached(EngineString(url.c_str()), 1));
    const std::string folder = FolderFor(url, 1);
    for (const webstreamtest::Member& m : members)
    {
      std::ifstream in(folder + "/" + m.name, std::ios::binary);
      // The extra parentheses keep this from being read as a function declaration. A file that is
      // missing gives no bytes and fails the comparison.
      StreamBytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(got == m.bytes) << m.name;
    }
  }
  EXPECT_EQ(TempEntries(), 0u);
}

// A directory that does not end within the bytes it may take fails the stream at
// that point, without holding back the rest of the data.
TEST_F(CachedDownloadTest, ADirectoryThatNeverEndsFailsTheCacheStream)
{
  // The leading four bytes announce a huge directory, and the 599996 letters after them hold no
  // zero byte, so the first name never ends. The data spans more than four chunks, leaving plenty
  // still to come when the stream gives up.
  StreamBytes data = {0xFF, 0xFF, 0xFF, 0xFF};
  data.resize(600000, 'a');
  webstreamtest::HeaderOptions options;
  options.signature = "ZentuRaw";
  StreamBytes file = webstreamtest::MakeHeader(options, {{std::uint32_t(data.size()), std::uint32_t(data.size())}}, std::uint32_t(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  const std::string url = "http://cache.invalid/endless.bin";
  ZentuWebStream* stream = new ZentuWebStream(url.c_str(), 1);
  stream->AddRef();
  stream->FeedData(file.data(), file.size(), true);
  stream->WaitForCompletion();
  EXPECT_TRUE(stream->IsFailed());
  EXPECT_EQ(stream->GetError(), "Invalid Zentu Web File (Can't read Directory).");
  stream->Release();
  EXPECT_FALSE(GetCachingManager().IsVersionCached(EngineString(url.c_str()), 1));
  EXPECT_EQ(TempEntries(), 0u);
}

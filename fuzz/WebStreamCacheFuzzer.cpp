// Web streams decoded straight into the download cache, and the cached bundle
// loaded back from it as a cache hit loads it: [mode][seed: 4][choices: 4][bytes].
// Mode bits 0-1 as for the web stream target (a whole stream, or data wrapped
// here stored or compressed). The stream is fed in chunks of random sizes; with
// mode bit 3 its data goes straight to the cache file stream of its kind in those
// chunk sizes instead, so the directory and the LZMA header are cut anywhere. After
// each input nothing may lie outside the cache's folder, and the cache is
// emptied for the next input.
#include <filesystem>
#include "FuzzBundles.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Download/CachingManager.h"
#include "Runtime/Download/DownloadCacheFiles.h"
#include "Runtime/Resources/LoadCachedAssetBundleOperation.h"
#include "Runtime/WebStream/CompressedFileStreamCache.h"
#include "Runtime/WebStream/UncompressedFileStreamCache.h"
#include "Runtime/WebStream/WebStreamHeader.h"
#include "Runtime/WebStream/ZentuWebStream.h"

namespace
{
const char kUrl[] = "http://fuzz.invalid/files/bundle.zentubundle";

void WriteSeeds(FuzzSeeds& seeds)
{
  FuzzEnsurePersistentManager();
  const FuzzBytes first = FuzzBundleMember(3);
  const FuzzBytes second = FuzzPlainMember(2);
  const FuzzBytes two = FuzzStreamData({{"CustomAssetBundle-cache", first}, {"CustomAssetBundle-cache.2", second}});
  for (bool compressed : {false, true})
  {
    FuzzBytes seed = {0};
    AppendWord(seed, compressed ? 5 : 6);
    AppendWord(seed, 0);
    FuzzBytes stream = FuzzWebStream(two, compressed, {uint32_t(two.size())});
    seed.insert(seed.end(), stream.begin(), stream.end());
    seeds.Add(seed);
  }
  for (uint8_t mode : {8, 11})
  {
    FuzzBytes seed = {mode};
    AppendWord(seed, 13);
    AppendWord(seed, 0);
    FuzzBytes stream = FuzzWebStream(two, mode == 8, {uint32_t(two.size())});
    seed.insert(seed.end(), stream.begin(), stream.end());
    seeds.Add(seed);
  }
  for (uint8_t mode : {1, 2, 10})
  {
    FuzzBytes seed = {mode};
    AppendWord(seed, 9);
    AppendWord(seed, 0);
    seed.insert(seed.end(), two.begin(), two.end());
    seeds.Add(seed);
  }
}

const std::string& Base()
{
  static const std::string base = [] {
    std::string path = FuzzScratchFolder() + "/cache-base";
    std::filesystem::create_directories(path);
    SetCacheBaseFolder(EngineString(path.c_str()));
    return path;
  }();
  return base;
}

// The data fed to the cache file stream of the stream's kind; true when it was
// written into the cache.
bool FeedCacheFileStream(const FuzzBytes& bytes, FuzzRandom& random)
{
  WebStreamHeader header;
  if (ParseWebStreamHeader(header, bytes.data(), bytes.data() + bytes.size()) != kWebStreamHeaderComplete)
    return false;
  const UInt8* data = bytes.data() + header.headerSize;
  const size_t count = bytes.size() - header.headerSize;
  CompressedFileStreamCache compressed(kUrl, 1);
  UncompressedFileStreamCache stored(kUrl, 1);
  stored.SetExpectedSize(header.completeFileSize > header.headerSize ? header.completeFileSize - header.headerSize : 0);
  WebStreamFile& file = header.compressed ? static_cast<WebStreamFile&>(compressed) : stored;
  for (size_t at = 0; at < count && !file.HasError();)
  {
    size_t n = std::min(count - at, random.ChunkSize());
    file.FeedData(data + at, n);
    at += n;
  }
  if (file.HasError() || file.GetProcessedSize() != file.GetExpectedSize())
    return false;
  file.Finish();
  return !file.HasError();
}

// Everything under the base folder lies in the cache root.
void CheckNothingOutsideTheCache()
{
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(Base(), ignored))
    if (entry.path().filename() != "Zentu")
      __builtin_trap();
  for (const auto& entry : std::filesystem::directory_iterator(Base() + "/Zentu", ignored))
    if (entry.path().filename() != "Pellux")
      __builtin_trap();
  for (const auto& entry : std::filesystem::directory_iterator(Base() + "/Zentu/Pellux", ignored))
    if (entry.path().filename() != "Cache")
      __builtin_trap();
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzEnsurePersistentManager();
  (void)Base();
  FuzzObjectSweep sweep;
  CachingManager& caching = GetCachingManager();
  caching.GetCache().WaitUntilReady();
  FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  FuzzRandom random(input.Word());
  FuzzBytes choiceBytes = input.Take(4);
  FuzzInput choice(choiceBytes.data(), choiceBytes.size());
  FuzzBytes bytes = input.Rest();
  const int wrap = mode & 3;
  if (wrap == 1 || wrap == 2)
    bytes = FuzzWebStream(bytes, wrap == 2, {uint32_t(bytes.size())});

  bool cached = false;
  if ((mode & 8) != 0)
    cached = FeedCacheFileStream(bytes, random);
  else
  {
    ZentuWebStream* stream = new ZentuWebStream(kUrl, 1);
    stream->AddRef();
    for (size_t at = 0; at < bytes.size();)
    {
      size_t n = std::min(bytes.size() - at, random.ChunkSize());
      stream->FeedData(bytes.data() + at, n, false);
      at += n;
      stream->UpdateProgress();
    }
    stream->FeedData(nullptr, 0, true);
    stream->WaitForCompletion();
    cached = !stream->IsFailed();
    stream->Release();
  }

  // A failed stream leaves nothing that reads as a download.
  if (!cached && caching.IsVersionCached(EngineString(kUrl), 1))
    __builtin_trap();
  if (cached)
  {
    LoadCachedAssetBundleOperation* op = LoadCachedAssetBundleAsync(EngineString(kUrl), 1);
    FuzzRunUntilDone(*op);
    op->GetError();
    AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle>(op->GetResultInstanceID());
    op->RemoveReference();
    FuzzUseBundle(bundle, choice, (mode & 16) == 0);
  }
  CheckNothingOutsideTheCache();
  caching.CleanCache();
  return 0;
}

// Web streams as downloads and bundles from memory deliver them:
// [mode][seed: 4][choices: 4][bytes]. Mode bits 0-1: the bytes are a whole
// stream (0, 3), or a stream's data wrapped here in a stored (1) or compressed
// (2) stream, so that mutations reach the directory and the member files behind
// the compression. Bit 2: the memory bundle path (the stream decoded on the
// loading thread) instead of a stream fed in chunks of random sizes (from the
// seed) with the progress read between them. Bit 3: the file stream of the
// stream's kind is fed the data directly, in the same chunk sizes. Whatever
// opens comes out as a bundle and is used.
#include <cstring>
#include "FuzzBundles.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleCreateOperation.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Resources/AssetBundleUtility.h"
#include "Runtime/WebStream/WebStreamHeader.h"
#include "Runtime/WebStream/ZentuWebStream.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  FuzzEnsurePersistentManager();
  const FuzzBytes first = FuzzBundleMember(3);
  const FuzzBytes second = FuzzPlainMember(2);
  const FuzzBytes one = FuzzStreamData({{"CustomAssetBundle-fuzz", first}});
  const FuzzBytes two = FuzzStreamData({{"CustomAssetBundle-fuzz", first}, {"CustomAssetBundle-fuzz.2", second}});
  const uint32_t firstEnd = uint32_t(two.size() - second.size());
  for (uint8_t mode : {0, 4, 8})
  {
    for (bool compressed : {false, true})
    {
      FuzzBytes seed = {mode};
      AppendWord(seed, 7u + mode);
      AppendWord(seed, 0);
      FuzzBytes stream = FuzzWebStream(two, compressed, {firstEnd, uint32_t(two.size())}, 1);
      seed.insert(seed.end(), stream.begin(), stream.end());
      seeds.Add(seed);
    }
  }
  // The data alone, wrapped here.
  for (uint8_t mode : {1, 2, 5, 6, 9, 10})
  {
    FuzzBytes seed = {mode};
    AppendWord(seed, 11u + mode);
    AppendWord(seed, 0);
    seed.insert(seed.end(), one.begin(), one.end());
    seeds.Add(seed);
  }
  // No level needed to start, and a header padded so that the LZMA header
  // crosses the first chunk's end.
  FuzzBytes seed = {0};
  AppendWord(seed, 3);
  AppendWord(seed, 0);
  FuzzBytes noStart = FuzzWebStream(one, false, {uint32_t(one.size())}, 0);
  seed.insert(seed.end(), noStart.begin(), noStart.end());
  seeds.Add(seed);
}

// The file stream of a stream's kind fed the data directly.
void FeedFileStream(const UInt8* bytes, size_t size, FuzzRandom& random)
{
  WebStreamHeader header;
  if (ParseWebStreamHeader(header, bytes, bytes + size) != kWebStreamHeaderComplete)
    return;
  const UInt8* data = bytes + header.headerSize;
  const size_t count = size - header.headerSize;
  CompressedFileStreamMemory compressed;
  UncompressedFileStreamMemory stored;
  stored.SetExpectedSize(header.completeFileSize > header.headerSize ? header.completeFileSize - header.headerSize : 0);
  WebStreamFile& file = header.compressed ? static_cast<WebStreamFile&>(compressed) : stored;
  for (size_t at = 0; at < count && !file.HasError();)
  {
    size_t n = std::min(count - at, random.ChunkSize());
    file.FeedData(data + at, n);
    at += n;
    file.ReadDirectoryFromBlocks(true);
  }
  if (!file.HasError() && file.GetProcessedSize() == file.GetExpectedSize())
    file.Finish();
  file.ReadDirectoryFromBlocks(false);
  // Every listed member lies in the blocks.
  for (const WebStreamFileEntry& entry : file.GetDirectory())
  {
    if (entry.end > file.GetProcessedSize() || entry.start > entry.end)
      __builtin_trap();
    for (UInt64 at = entry.start; at < entry.end; at += 4093)
      (void)*(volatile UInt8*)&entry.blocks[at / WebStreamFile::kBlockSize][at % WebStreamFile::kBlockSize];
  }
}

void ReadProgress(ZentuWebStream& stream)
{
  stream.UpdateProgress();
  stream.GetStartProgress();
  if (stream.IsHeaderParsed())
    for (size_t i = 0; i < stream.GetHeader().levels.size() && i < 4; ++i)
      stream.GetProgressForLevel(int(i));
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzEnsurePersistentManager();
  FuzzObjectSweep sweep;
  FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  FuzzRandom random(input.Word());
  FuzzBytes choiceBytes = input.Take(4);
  FuzzInput choice(choiceBytes.data(), choiceBytes.size());
  FuzzBytes bytes = input.Rest();
  const int wrap = mode & 3;
  if (wrap == 1 || wrap == 2)
    bytes = FuzzWebStream(bytes, wrap == 2, {uint32_t(bytes.size())});
  if (bytes.empty())
    return 0;

  if ((mode & 8) != 0)
    FeedFileStream(bytes.data(), bytes.size(), random);

  if ((mode & 4) != 0)
  {
    AssetBundleCreateOperation* op = CreateAssetBundleFromMemory(bytes.data(), bytes.size());
    if (op == nullptr)
      return 0;
    FuzzRunUntilDone(*op);
    op->GetProgress();
    AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle>(op->GetAssetBundleInstanceID());
    op->RemoveReference();
    FuzzUseBundle(bundle, choice, (mode & 16) == 0);
    return 0;
  }

  ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
  stream->AddRef();
  for (size_t at = 0; at < bytes.size();)
  {
    size_t n = std::min(bytes.size() - at, random.ChunkSize());
    stream->FeedData(bytes.data() + at, n, false);
    at += n;
    ReadProgress(*stream);
  }
  stream->FeedData(nullptr, 0, true);
  stream->WaitForCompletion();
  ReadProgress(*stream);
  stream->GetError();
  if (stream->IsReady() && !stream->IsFailed())
  {
    AssetBundle* bundle = ExtractAssetBundle(stream, EngineString("fuzz.bundle"));
    // A second extraction answers the same bundle or none.
    AssetBundle* again = ExtractAssetBundle(stream, EngineString("fuzz.bundle"));
    if (again != nullptr && again != bundle)
      __builtin_trap();
    FuzzUseBundle(bundle, choice, (mode & 16) == 0);
  }
  stream->Release();
  return 0;
}

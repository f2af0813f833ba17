// A 50 MB asset bundle opened from memory ("ZentuRaw" stream: a bundle file of 50
// text assets of 1 MB) and every asset loaded, beside mounting the same member
// file straight from the bytes and loading the same assets. The engine run also
// reports the longest main-thread frame while the bundle opens.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleCreateOperation.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/HighResTimer.h"
#include "Runtime/Utilities/TimerStart.h"
#include "bench/BenchClassSetup.h"

namespace
{
// Compares opening a bundle stream through the engine's asynchronous operation with mounting the
// member file inside it directly. Input builds the stream once, in memory, and records where the
// directory and the member lie, so both benchmarks read identical bytes. The first polls the
// operation frame by frame and keeps the longest frame; the second skips the stream header and
// hands the member to the persistent manager as blocks. Each then loads every text asset, checks
// the count and unloads with the timer paused, so that the next iteration starts from nothing
// loaded.
typedef std::vector<std::uint8_t> Bytes;
const int kAssetCount = 50;
const size_t kAssetSize = 1u << 20;
const char* const kMemberName = "CustomAssetBundle-bench";
const size_t kBlockSize = 102400;

// Appends the most significant byte first: 102400, which is 0x00019000, goes out as 00 01 90 00.
// The shift must be signed for the loop to end after 0.
void PutBE(Bytes& out, std::uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(v >> shift));
}

struct BundleInput
{
  Bytes file;           // the whole stream
  size_t dataStart = 0; // directory's first byte
  // Counted from dataStart, not from the start of the file.
  size_t memberStart = 0;
  size_t memberSize = 0;
};

// Builds from the inside out: objects are serialized into a member file, a directory is put before
// it, and a header before that. call_once makes later calls return the finished input.
const BundleInput& Input()
{
  static BundleInput input;
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureBenchClassesRegistered();
    // A manager is made only if none exists, and only that one is deleted below; deleting null
    // does nothing.
    PersistentManager* made = GetPersistentManagerInstance() == nullptr ? new PersistentManager(2) : nullptr;
    SerializedFileWriter writer(9);
    AssetBundle* bundle = static_cast<AssetBundle*>(CreateObjectOfClass(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<TextAsset*> assets;
    EngineString text(kAssetSize, ' ');
    std::uint32_t x = 1;
    // A fixed seed gives the same text on every run. The mask keeps the index in 0 to 31, so only
    // the first 32 characters of the string are used; the first step of x gives index 6, an 'i'.
    for (char& c : text)
      c = "the quick brown fox jumps over a lazy dog "[(x = x * 1103515245u + 12345u) >> 16 & 31];
    for (int i = 0; i < kAssetCount; ++i)
    {
      TextAsset* asset = static_cast<TextAsset*>(CreateObjectOfClass(TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
      text[0] = char('A' + i % 26);
      asset->AssignScriptText(text);
      assets.push_back(asset);
      // Local ids are 1 for the bundle and 2 to 51 for the texts. The AddObject calls below must
      // use the same numbers, or the bundle's pointers would name the wrong objects.
      writer.MapInstanceID(asset->GetInstanceID(), 0, 2 + i);
      bundle->m_PreloadTable.push_back(PPtr<Object>(asset));
      // Two letters keep the names unique: 0 gives "textaa", 26 gives "textab" and 49 gives
      // "textxb". The i in AssetInfo is the asset's own position in m_PreloadTable.
      bundle->m_Container.insert({EngineString("text") + char('a' + i % 26) + char('a' + i / 26), AssetInfo{i, 1, PPtr<Object>(asset)}});
    }
    writer.AddObject(1, *bundle);
    for (int i = 0; i < kAssetCount; ++i)
      writer.AddObject(2 + i, *assets[size_t(i)]);
    Bytes member = writer.Build();
    DeleteObject(bundle);
    for (TextAsset* asset : assets)
      DeleteObject(asset);
    delete made;

    Bytes data;
    PutBE(data, 1);
    data.insert(data.end(), kMemberName, kMemberName + std::strlen(kMemberName) + 1);
    // The 8 leaves room for the offset and size written next, and the rest rounds up to a multiple
    // of 4. Here 28 bytes are in place, so the member starts at 36 with no padding.
    size_t memberStart = (data.size() + 8 + 3) & ~size_t(3);
    PutBE(data, std::uint32_t(memberStart));
    PutBE(data, std::uint32_t(member.size()));
    data.resize(memberStart, 0);
    data.insert(data.end(), member.begin(), member.end());

    const char signature[] = "ZentuRaw";
    // sizeof counts the terminating zero, so the signature takes 9 bytes.
    Bytes header(signature, signature + sizeof(signature));
    PutBE(header, 3);
    header.push_back(0);
    header.push_back(0);
    PutBE(header, 0);
    // The header's length and the complete size are not known yet, so zeros hold their places and
    // the positions are kept for patching.
    size_t headerSizeAt = header.size();
    PutBE(header, 0);
    PutBE(header, 1);
    PutBE(header, 1);
    PutBE(header, std::uint32_t(data.size()));
    PutBE(header, std::uint32_t(data.size()));
    size_t completeAt = header.size();
    PutBE(header, 0);
    PutBE(header, 0);
    std::uint32_t headerSize = std::uint32_t(header.size());
    std::uint32_t complete = headerSize + std::uint32_t(data.size());
    // Overwrites both placeholders, high byte first. The header comes to 47 bytes, stored as 00 00
    // 00 2F, and complete is 47 plus the data size.
    for (int i = 0; i < 4; ++i)
    {
      header[headerSizeAt + size_t(i)] = std::uint8_t(headerSize >> (24 - 8 * i));
      header[completeAt + size_t(i)] = std::uint8_t(complete >> (24 - 8 * i));
    }
    input.file = header;
    input.dataStart = header.size();
    input.file.insert(input.file.end(), data.begin(), data.end());
    input.memberStart = memberStart;
    input.memberSize = member.size();
  });
  return input;
}

size_t LoadEveryText(AssetBundle& bundle)
{
  LoadedAssetList all;
  LoadAllAssetsFromBundle(bundle, ClassIDFilter(TextAsset::kClassID), all);
  return all.size();
}

// The bytes belong to Input and are used again by the next iteration, so this callback releases
// nothing.
void KeepBytes(void*) {}

// This thread's CPU time: a long frame with little of it was the machine's, not ours.
double ThreadCpuSeconds()
{
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_bundles_CreateFromMemory50MB(benchmark::State& state)
{
  const BundleInput& input = Input();
  PersistentManager* manager = new PersistentManager(2);
  double longestFrame = 0, longestIntegration = 0, longestFrameCpu = 0;
  for (auto _ : state)
  {
    AssetBundleCreateOperation* op = CreateAssetBundleFromMemory(input.file.data(), input.file.size(), &KeepBytes, nullptr);
    // Frames as the player runs them, each timed.
    while (!op->IsDone())
    {
      double start = GetSecondsSinceTimerStart();
      double cpuStart = ThreadCpuSeconds();
      op->GetProgress();
      GetPreloadManager()->FrameUpdate();
      double frame = GetSecondsSinceTimerStart() - start;
      longestFrame = std::max(longestFrame, frame);
      longestFrameCpu = std::max(longestFrameCpu, ThreadCpuSeconds() - cpuStart);
      // The frame that extracted and mounted the bundle.
      if (op->IsDone())
        longestIntegration = std::max(longestIntegration, frame);
    }
    // The id is read before the reference is dropped, and op is not used after that.
    AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle>(op->GetAssetBundleInstanceID());
    op->RemoveReference();
    // The null test comes first, so a missing bundle is not dereferenced.
    if (bundle == nullptr || LoadEveryText(*bundle) != size_t(kAssetCount))
    {
      state.SkipWithError("bundle did not load");
      break;
    }
    state.PauseTiming();
    UnloadAssetBundle(bundle, true);
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longestFrame * 1000.0;
  state.counters["integration_frame_ms"] = longestIntegration * 1000.0;
  state.counters["longest_frame_cpu_ms"] = longestFrameCpu * 1000.0;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.file.size()));
  DestroyPreloadManager();
  delete manager;
}
// Wall time is measured, so time spent waiting for the operation counts as well as CPU time.
BENCHMARK(BM_bundles_CreateFromMemory50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_bundles_ReadMemberFilesDirectly50MB(benchmark::State& state)
{
  const BundleInput& input = Input();
  PersistentManager* manager = new PersistentManager(2);
  // The member file as memory blocks straight over the input bytes.
  std::vector<UInt8*> blocks;
  UInt8* data = const_cast<UInt8*>(input.file.data() + input.dataStart);
  size_t dataSize = input.file.size() - input.dataStart;
  // Blocks start 102400 bytes apart and the last may be shorter. The 50 MB of text alone fills
  // 512.
  for (size_t at = 0; at < dataSize; at += kBlockSize)
    blocks.push_back(data + at);
  EngineString name(kMemberName);
  for (auto _ : state)
  {
    // The last two arguments are a start and an end offset into the blocks, not a start and a
    // length.
    manager->LoadStreamFromMemory(name, blocks.data(), input.memberStart, input.memberStart + input.memberSize);
    // Local id 1 is the one Input gave the bundle.
    AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle>(manager->InstanceIDForPathAndLocalID(name, 1));
    if (bundle == nullptr || LoadEveryText(*bundle) != size_t(kAssetCount))
    {
      state.SkipWithError("member file did not load");
      break;
    }
    state.PauseTiming();
    int bundleID = bundle != nullptr ? bundle->GetInstanceID() : 0;
    InstanceIDSet ids;
    manager->CollectLoadedInstanceIDsAtPath(name, ids);
    // The texts go first, then the bundle, then the stream, which frees the name for the next
    // iteration to mount again.
    for (int id : ids)
      if (id != bundleID)
        DeleteObjectByInstanceID(id);
    DeleteObjectByInstanceID(bundleID);
    manager->UnloadStream(name);
    state.ResumeTiming();
  }
  // Counts the whole stream, although the header is not read here, so the rate compares directly
  // with the other benchmark's.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.file.size()));
  delete manager;
}
BENCHMARK(BM_bundles_ReadMemberFilesDirectly50MB)->Unit(benchmark::kMillisecond)->UseRealTime();
}

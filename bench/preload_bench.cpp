// A level of 10,000 objects queued on the preload manager, from queueing to the
// end of its main-thread integration (frames back to back, or 1 ms apart), beside
// the direct whole-file load of the same file on the main thread with the same
// bucket-order awake, and the same direct load read on a plain second thread
// (what any loader that reads off the main thread pays on this machine); each
// also with the caches written over between levels.
#include <benchmark/benchmark.h>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Threads/Thread.h"
#include "bench/BenchClassSetup.h"

// A component-sized scene object: a reference to its neighbour, a pose and a flag.
class BenchLevelObject : public EditorExtension
{
  DECLARE_ENGINE_CLASS(BenchLevelObject, EditorExtension, 1201)
  DECLARE_OBJECT_SERIALIZE()
public:
  BenchLevelObject(MemoryLabel label, CreationKind kind) : EditorExtension(label, kind) {}
  PPtr<Object> m_Next;
  float m_Pose[7] = {0, 0, 0, 1, 0, 0, 0};
  SInt32 m_Enabled = 1;
};

template<class TransferFunction>
void BenchLevelObject::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Next);
  for (float& value : m_Pose)
    transfer.Transfer(value, "v");
  TRANSFER(m_Enabled);
}
IMPLEMENT_OBJECT_SERIALIZE(BenchLevelObject)
IMPLEMENT_ENGINE_CLASS(BenchLevelObject, nullptr, nullptr)

namespace
{
const int kLevelObjectCount = 10000;

const std::string& LevelFilePath()
{
  static std::string path;
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureBenchClassesRegistered();
    path = (std::filesystem::temp_directory_path() / "engine-preload-bench-level").string();
    std::vector<BenchLevelObject*> objects;
    for (int i = 1; i <= kLevelObjectCount; ++i)
      objects.push_back(static_cast<BenchLevelObject*>(CreateObjectOfClass(1201, 0, kMemBaseObject, kCreateObjectDefault)));
    SerializedFileWriter writer(9);
    for (int i = 1; i <= kLevelObjectCount; ++i)
    {
      BenchLevelObject* object = objects[size_t(i - 1)];
      object->m_Pose[4] = float(i);
      if (i < kLevelObjectCount)
        object->m_Next = PPtr<Object>(objects[size_t(i)]);
      writer.MapInstanceID(object->GetInstanceID(), 0, i);
    }
    for (int i = 1; i <= kLevelObjectCount; ++i)
      writer.AddObject(i, *objects[size_t(i - 1)]);
    writer.WriteToFile(path);
    for (BenchLevelObject* object : objects)
      DeleteObject(object);
  });
  return path;
}

EngineString EnginePath(const std::string& s) { return EngineString(s.c_str(), s.size()); }

template<class Container>
void DeleteLoaded(const Container& ids)
{
  for (SInt32 id : ids)
    if (Object* object = FindObjectByInstanceID(id))
      DeleteObjectInternal(object);
}

// Writes a buffer twice the last-level cache, so that neither side's next load
// finds the last level's memory, file blocks or tables in any core's cache, as in
// the player, where a level's play lies between two loads.
void EvictCaches()
{
  static std::vector<unsigned char> buffer(size_t(64) << 20);
  static unsigned char round = 0;
  ++round;
  for (size_t i = 0; i < buffer.size(); i += 64)
    buffer[i] = round;
  benchmark::DoNotOptimize(buffer.data());
}

void LoadThroughPreloadManager(benchmark::State& state, double frameGapSeconds, bool evictCaches)
{
  EngineString path = EnginePath(LevelFilePath());
  PersistentManager manager(2);
  for (auto _ : state)
  {
    LoadLevelOperation* op = QueueLevelLoadOperation(path, EngineString(), 1, kLoadLevelSingle, false);
    while (!op->IsDone())
    {
      GetPreloadManager()->FrameUpdate();
      if (frameGapSeconds > 0)
        Thread::SleepSeconds(frameGapSeconds);
    }
    state.PauseTiming();
    GetPreloadManager()->ProcessCompletedOperations();
    DeleteLoaded(op->m_LevelObjectIDs);
    op->RemoveReference();
    if (evictCaches)
      EvictCaches();
    state.ResumeTiming();
  }
  DestroyPreloadManager();
}

// The level file's local IDs, 1 to the object count, in file order.
std::vector<SInt32> LevelLocalIDs()
{
  std::vector<SInt32> localIDs(kLevelObjectCount);
  for (int i = 0; i < kLevelObjectCount; ++i)
    localIDs[size_t(i)] = i + 1;
  return localIDs;
}

void LoadWholeFileDirectly(benchmark::State& state, bool evictCaches)
{
  EngineString path = EnginePath(LevelFilePath());
  PersistentManager manager(2);
  const std::vector<SInt32> localIDs = LevelLocalIDs();
  std::vector<SInt32> ids(kLevelObjectCount);
  for (auto _ : state)
  {
    manager.LoadWholeFile(path, localIDs.data(), ids.data(), kLevelObjectCount, true, nullptr);
    AwakeLoadedLevelObjects(path, true);
    state.PauseTiming();
    DeleteLoaded(ids);
    if (evictCaches)
      EvictCaches();
    state.ResumeTiming();
  }
}

// The direct load read by a thread of its own that sleeps between levels, while the
// main thread polls for the end of the read and then awakes the level: the preload
// manager's shape without its queue, hand-over or frame steps.
void LoadWholeFileOnAnotherThread(benchmark::State& state, bool evictCaches)
{
  EngineString path = EnginePath(LevelFilePath());
  PersistentManager manager(2);
  const std::vector<SInt32> localIDs = LevelLocalIDs();
  std::vector<SInt32> ids(kLevelObjectCount);
  std::mutex mutex;
  std::condition_variable wake;
  bool requested = false, quit = false;
  std::atomic<bool> read{false};
  std::thread reader([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
      wake.wait(lock, [&] { return requested || quit; });
      if (quit)
        return;
      requested = false;
      lock.unlock();
      manager.LoadWholeFile(path, localIDs.data(), ids.data(), kLevelObjectCount, true, nullptr);
      read.store(true, std::memory_order_release);
      lock.lock();
    }
  });
  for (auto _ : state)
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      requested = true;
    }
    wake.notify_one();
    while (!read.load(std::memory_order_acquire))
    {
    }
    read.store(false, std::memory_order_relaxed);
    AwakeLoadedLevelObjects(path, true);
    state.PauseTiming();
    DeleteLoaded(ids);
    if (evictCaches)
      EvictCaches();
    state.ResumeTiming();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    quit = true;
  }
  wake.notify_one();
  reader.join();
}

void BM_preload_Level10k_PreloadManager(benchmark::State& state)
{
  LoadThroughPreloadManager(state, double(state.range(0)) * 1e-6, false);
}
BENCHMARK(BM_preload_Level10k_PreloadManager)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_preload_Level10k_DirectWholeFile(benchmark::State& state)
{
  LoadWholeFileDirectly(state, false);
}
BENCHMARK(BM_preload_Level10k_DirectWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_preload_Level10k_DirectWholeFileOnAnotherThread(benchmark::State& state)
{
  LoadWholeFileOnAnotherThread(state, false);
}
BENCHMARK(BM_preload_Level10k_DirectWholeFileOnAnotherThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same pair with every cache written over between levels.
void BM_preload_ColdLevel10k_PreloadManager(benchmark::State& state)
{
  LoadThroughPreloadManager(state, 0, true);
}
BENCHMARK(BM_preload_ColdLevel10k_PreloadManager)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_preload_ColdLevel10k_DirectWholeFile(benchmark::State& state)
{
  LoadWholeFileDirectly(state, true);
}
BENCHMARK(BM_preload_ColdLevel10k_DirectWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a read on a second core costs after the same write, without the preload manager.
void BM_preload_ColdLevel10k_DirectWholeFileOnAnotherThread(benchmark::State& state)
{
  LoadWholeFileOnAnotherThread(state, true);
}
BENCHMARK(BM_preload_ColdLevel10k_DirectWholeFileOnAnotherThread)->Unit(benchmark::kMillisecond)->UseRealTime();
}

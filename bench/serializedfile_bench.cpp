// Opening a serialized file of 100k small objects (header and metadata only),
// loading every object through the persistent manager one ID at a time, and the
// whole file at once the way a level loads (read, then entered and awoken in
// bucket order), beside reading the same file's bytes once with stdio.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "bench/BenchClassSetup.h"

// A small component-like object: a reference, a rotation, a position and a flag (36 bytes).
class BenchStoredObject : public EditorExtension
{
  DECLARE_ENGINE_CLASS(BenchStoredObject, EditorExtension, 1200)
  DECLARE_OBJECT_SERIALIZE()
public:
  BenchStoredObject(MemoryLabel label, CreationKind kind) : EditorExtension(label, kind) {}
  PPtr<Object> m_Owner;
  float m_Rotation[4] = {0, 0, 0, 1};
  float m_Position[3] = {0, 0, 0};
  SInt32 m_Enabled = 1;
};

template<class TransferFunction>
void BenchStoredObject::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Owner);
  transfer.Transfer(m_Rotation[0], "x");
  transfer.Transfer(m_Rotation[1], "y");
  transfer.Transfer(m_Rotation[2], "z");
  transfer.Transfer(m_Rotation[3], "w");
  transfer.Transfer(m_Position[0], "px");
  transfer.Transfer(m_Position[1], "py");
  transfer.Transfer(m_Position[2], "pz");
  TRANSFER(m_Enabled);
}
IMPLEMENT_OBJECT_SERIALIZE(BenchStoredObject)
IMPLEMENT_ENGINE_CLASS(BenchStoredObject, nullptr, nullptr)

namespace
{
const int kObjectCount = 100000;

const std::string& BenchFilePath()
{
  static std::string path;
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureBenchClassesRegistered();
    path = (std::filesystem::temp_directory_path() / "engine-serializedfile-bench.asset").string();
    BenchStoredObject* sample = static_cast<BenchStoredObject*>(CreateObjectOfClass(1200, 0, kMemBaseObject, kCreateObjectDefault));
    SerializedFileWriter writer(9);
    for (int i = 1; i <= kObjectCount; ++i)
    {
      sample->m_Position[0] = float(i);
      writer.AddObject(i, *sample);
    }
    writer.WriteToFile(path);
    DeleteObject(sample);
  });
  return path;
}

EngineString EnginePath(const std::string& s) { return EngineString(s.c_str(), s.size()); }

void BM_serializedfile_Open100k(benchmark::State& state)
{
  EngineString path = EnginePath(BenchFilePath());
  for (auto _ : state)
  {
    SerializedFile file;
    bool ok = file.ReadFromFile(path, ResourceImageSet(), kSerializedFileBlockSize, 2, 0, 0);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_serializedfile_Open100k)->Unit(benchmark::kMillisecond);

void BM_serializedfile_LoadAll100k(benchmark::State& state)
{
  const std::string& file = BenchFilePath();
  size_t bytes = std::filesystem::file_size(file);
  EngineString path = EnginePath(file);
  // IDs are given once, as references read earlier would; each round opens the
  // file again and reads every object.
  PersistentManager manager(2);
  std::vector<SInt32> ids(kObjectCount);
  for (int i = 0; i < kObjectCount; ++i)
    ids[i] = manager.InstanceIDForPathAndLocalID(path, i + 1);
  std::vector<Object*> loaded(kObjectCount);
  for (auto _ : state)
  {
    for (int i = 0; i < kObjectCount; ++i)
      loaded[i] = LoadObjectByInstanceID(ids[i]);
    state.PauseTiming();
    for (Object* object : loaded)
      if (object != nullptr)
        DeleteObjectInternal(object);
    manager.UnloadStream(path);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}
BENCHMARK(BM_serializedfile_LoadAll100k)->Unit(benchmark::kMillisecond);

void BM_serializedfile_LoadWholeFile100k(benchmark::State& state)
{
  const std::string& file = BenchFilePath();
  size_t bytes = std::filesystem::file_size(file);
  EngineString path = EnginePath(file);
  PersistentManager manager(2);
  std::vector<SInt32> localIDs(kObjectCount);
  for (int i = 0; i < kObjectCount; ++i)
    localIDs[size_t(i)] = i + 1;
  std::vector<SInt32> ids(kObjectCount);
  double readSeconds = 0, awakeSeconds = 0;
  for (auto _ : state)
  {
    // Scene mode: the file's objects get a fresh run of IDs, are read, then
    // entered in the ID map and awoken; the file is closed afterwards.
    auto start = std::chrono::steady_clock::now();
    manager.LoadWholeFile(path, localIDs.data(), ids.data(), kObjectCount, true, nullptr);
    auto read = std::chrono::steady_clock::now();
    AwakeLoadedLevelObjects(path, true);
    auto awoken = std::chrono::steady_clock::now();
    readSeconds += std::chrono::duration<double>(read - start).count();
    awakeSeconds += std::chrono::duration<double>(awoken - read).count();
    state.PauseTiming();
    for (SInt32 id : ids)
      if (Object* object = FindObjectByInstanceID(id))
        DeleteObjectInternal(object);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
  // Where a level's time goes: reading into the queue, then entering and awaking.
  double perObject = 1e9 / (double(state.iterations()) * kObjectCount);
  state.counters["read_ns"] = readSeconds * perObject;
  state.counters["awake_ns"] = awakeSeconds * perObject;
}
BENCHMARK(BM_serializedfile_LoadWholeFile100k)->Unit(benchmark::kMillisecond);

void BM_serializedfile_RawRead(benchmark::State& state)
{
  const std::string& file = BenchFilePath();
  size_t bytes = std::filesystem::file_size(file);
  std::vector<char> buffer(bytes);
  for (auto _ : state)
  {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    size_t read = std::fread(buffer.data(), 1, bytes, f);
    std::fclose(f);
    benchmark::DoNotOptimize(read);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_serializedfile_RawRead)->Unit(benchmark::kMillisecond);
}

// Direct binary reads of many small objects and of large arrays, from memory and
// from a file in the page cache, beside memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include "Runtime/Serialize/FileCacheReader.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"

namespace
{
// A small component-like object (a transform's local state): a reference's two
// words, a rotation, a position, a scale and a flag padded to 4; 52 bytes.
struct SmallObject
{
  // Offsets in the stream: owner 0, rotation 8, position 24, scale 36, enabled 48.
  SInt32 owner[2];
  Quaternionf rotation;
  Vector3f position;
  Vector3f scale;
  UInt8 enabled;
  static const char* GetTypeString() { return "SmallObject"; }
  // One template serves the writer and both readers, so the order of these calls is the layout of
  // the stream. A field added, dropped or moved here changes what is written and what is read
  // together.
  template<class T> void Transfer(T& t)
  {
    t.Transfer(owner[0], "m_FileID");
    t.Transfer(owner[1], "m_PathID");
    t.Transfer(rotation, "m_LocalRotation");
    t.Transfer(position, "m_LocalPosition");
    t.Transfer(scale, "m_LocalScale");
    t.Transfer(enabled, "m_Enabled");
    // The flag fills one byte at offset 48 and the padding carries the stream to 52. Without it
    // the next object would start at an odd offset, and the word-by-word reversal in Swapped would
    // cut across fields.
    t.AlignTo4();
  }
};

typedef std::vector<float, STLAllocator<float> > FloatArray;
struct LargeArray
{
  FloatArray values;
  static const char* GetTypeString() { return "LargeArray"; }
  template<class T> void Transfer(T& t) { t.Transfer(values, "values"); }
};

// The stream stores no object count, so the writing loop and the reading loop both have to run to
// this constant. At 52 bytes an object it makes 5,200,000 bytes.
const int kObjectCount = 100000;
// 4,194,304 floats, or 16 MiB of elements.
const size_t kArrayLength = 4 * 1024 * 1024;

// Written once, on the first call, and then shared by reference. The buffer therefore keeps one
// address for the whole run, which ObjectArray::data() depends on when it places the destination.
MemoryStreamBuffer& SmallObjectBytes()
{
  static MemoryStreamBuffer bytes = [] {
    MemoryStreamBuffer out;
    VectorCacheWriter cacher(out);
    DirectBinaryWrite writer;
    writer.GetCachedWriter().InitWrite(cacher);
    for (int i = 0; i < kObjectCount; ++i)
    {
      // Only the first owner word differs from one object to the next; the other fields repeat.
      SmallObject o{{i, 0}, Quaternionf(0, 0, 0, 1), Vector3f(1, 2, 3), Vector3f(1, 1, 1), 1};
      o.Transfer(writer);
    }
    // The write is completed before the buffer is returned, so callers that take its size see the
    // whole stream.
    writer.GetCachedWriter().CompleteWriting();
    return out;
  }();
  return bytes;
}

MemoryStreamBuffer& LargeArrayBytes()
{
  static MemoryStreamBuffer bytes = [] {
    LargeArray a;
    a.values.resize(kArrayLength);
    // Each index stays below 2^24, so float(i) is exact and no two elements are equal.
    for (size_t i = 0; i < kArrayLength; ++i)
      a.values[i] = float(i);
    MemoryStreamBuffer out;
    VectorCacheWriter cacher(out);
    DirectBinaryWrite writer;
    writer.GetCachedWriter().InitWrite(cacher);
    a.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return out;
  }();
  return bytes;
}

// The same stream as stored by a big-endian machine: every field is 4 bytes wide
// or padded to a 4-byte word, so reversing each word gives the same sizes.
MemoryStreamBuffer Swapped(const MemoryStreamBuffer& bytes)
{
  MemoryStreamBuffer out(bytes);
  // On a little-endian machine the owner word of object 1 is stored as 01 00 00 00 and becomes 00
  // 00 00 01. The bound i + 4 <= size would leave a tail shorter than a word as it is.
  for (size_t i = 0; i + 4 <= out.size(); i += 4)
    std::reverse(out.begin() + i, out.begin() + i + 4);
  return out;
}

MemoryStreamBuffer& SwappedSmallObjectBytes()
{
  // Initialising this buffer calls SmallObjectBytes(), which builds the native stream first if no
  // benchmark has asked for it yet.
  static MemoryStreamBuffer bytes = Swapped(SmallObjectBytes());
  return bytes;
}

MemoryStreamBuffer& SwappedLargeArrayBytes()
{
  static MemoryStreamBuffer bytes = Swapped(LargeArrayBytes());
  return bytes;
}

// The bytes in a file that stays in the page cache for the run.
const std::string& FileWith(const MemoryStreamBuffer& bytes, const char* name)
{
  // Keyed by file name alone: a second call with a known name returns the stored path and ignores
  // its bytes. Two different streams must therefore never share a name.
  static std::map<std::string, std::string> paths;
  // operator[] inserts an empty string for a new name, and the empty path is the sign that the
  // file has yet to be written in this process. Map nodes do not move, so the returned reference
  // stays valid as names are added.
  std::string& path = paths[name];
  if (path.empty())
  {
    path = (std::filesystem::temp_directory_path() / name).string();
    // Mode "wb" truncates, so a file left by an earlier run is replaced and not appended to.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

// Each call makes a new reader and starts it at offset 0, so one cacher can serve all iterations.
// The out array must have room for kObjectCount objects.
template<class Reader>
void ReadSmallObjects(CacheReaderBase& cacher, size_t size, SmallObject* out)
{
  Reader reader(0);
  reader.GetCachedReader().InitRead(cacher, 0, size);
  for (int i = 0; i < kObjectCount; ++i)
    out[i].Transfer(reader);
  reader.GetCachedReader().EndRead();
}

// The destination objects. Placed half a page off the source's page offset: two
// page-aligned buffers at the same offset make every load wait on the store just
// before it (4K aliasing), which real objects spread over the heap do not see.
struct ObjectArray
{
  // The spare 8192 bytes cover the shift made in data(): rounding up to a page adds at most 4095
  // and the offset within the page at most 4095 more.
  std::vector<UInt8> storage = std::vector<UInt8>(kObjectCount * sizeof(SmallObject) + 8192);
  SmallObject* data()
  {
    uintptr_t source = reinterpret_cast<uintptr_t>(SmallObjectBytes().data()) & 4095;
    uintptr_t base = reinterpret_cast<uintptr_t>(storage.data());
    // Rounds the base up to a page, then adds the source's page offset plus 2048, wrapped to a
    // page. A source offset of 16 gives 2064; one of 3000 gives 5048 - 4096 = 952.
    uintptr_t wanted = ((base + 4095) & ~uintptr_t(4095)) + ((source + 2048) & 4095);
    // Rounds down to a multiple of 4, the alignment the 4-byte fields need. The page start is
    // itself such a multiple, so this cannot fall below the storage.
    return reinterpret_cast<SmallObject*>(wanted & ~uintptr_t(3));
  }
};

ObjectArray& Objects()
{
  // The small-object benchmarks share this one destination, memcpy included, so its placement is
  // the same for each. The offset is worked out from the native stream even when the swapped one
  // or a file is read.
  static ObjectArray objects;
  return objects;
}
}

static void BM_serialize_SmallObjects_DirectRead_Memory(benchmark::State& state)
{
  MemoryStreamBuffer& bytes = SmallObjectBytes();
  // Stream and cacher are made before the loop, so the timed part is the reading alone.
  VectorCacheReader cacher(bytes);
  for (auto _ : state)
  {
    ReadSmallObjects<DirectBinaryRead>(cacher, bytes.size(), Objects().data());
    benchmark::DoNotOptimize(Objects().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_serialize_SmallObjects_DirectRead_Memory);

static void BM_serialize_SmallObjects_SwappedRead_Memory(benchmark::State& state)
{
  MemoryStreamBuffer& bytes = SwappedSmallObjectBytes();
  VectorCacheReader cacher(bytes);
  for (auto _ : state)
  {
    ReadSmallObjects<DirectBinaryReadSwapped>(cacher, bytes.size(), Objects().data());
    benchmark::DoNotOptimize(Objects().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_serialize_SmallObjects_SwappedRead_Memory);

static void BM_serialize_SmallObjects_DirectRead_File(benchmark::State& state)
{
  MemoryStreamBuffer& bytes = SmallObjectBytes();
  // FileWith writes the file during this set-up, outside the timed loop.
  FileCacheReader cacher(MakeEngineString(FileWith(bytes, "serialize_bench_small.bin")), 7168, 2);
  for (auto _ : state)
  {
    ReadSmallObjects<DirectBinaryRead>(cacher, bytes.size(), Objects().data());
    benchmark::DoNotOptimize(Objects().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_serialize_SmallObjects_DirectRead_File);

static void BM_serialize_SmallObjects_SwappedRead_File(benchmark::State& state)
{
  MemoryStreamBuffer& bytes = SwappedSmallObjectBytes();
  // The swapped stream needs a file name of its own, or FileWith would hand back the path of the
  // native file.
  FileCacheReader cacher(MakeEngineString(FileWith(bytes, "serialize_bench_small_be.bin")), 7168, 2);
  for (auto _ : state)
  {
    ReadSmallObjects<DirectBinaryReadSwapped>(cacher, bytes.size(), Objects().data());
    benchmark::DoNotOptimize(Objects().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_serialize_SmallObjects_SwappedRead_File);

// The peer: memcpy of the same bytes into the same destination.
static void BM_serialize_SmallObjects_Memcpy(benchmark::State& state)
{
  MemoryStreamBuffer& bytes = SmallObjectBytes();
  for (auto _ : state)
  {
    // The copy fits because an object takes 52 bytes in the stream and in memory alike.
    std::memcpy(Objects().data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(Objects().data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_serialize_SmallObjects_Memcpy);

template<class Reader>
static void ReadLargeArray(benchmark::State& state, CacheReaderBase& cacher, size_t size)
{
  LargeArray a;
  // The capacity is set ahead of the timed loop, and the vector outlives the iterations, so its
  // storage can be used again from one read to the next.
  a.values.reserve(kArrayLength);
  for (auto _ : state)
  {
    Reader reader(0);
    reader.GetCachedReader().InitRead(cacher, 0, size);
    a.Transfer(reader);
    reader.GetCachedReader().EndRead();
    benchmark::DoNotOptimize(a.values.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

static void BM_serialize_LargeArray_DirectRead_Memory(benchmark::State& state)
{
  MemoryStreamBuffer& bytes = LargeArrayBytes();
  VectorCacheReader cacher(bytes);
  ReadLargeArray<DirectBinaryRead>(state, cacher, bytes.size());
}
BENCHMARK(BM_serialize_LargeArray_DirectRead_Memory);

static void BM_serialize_LargeArray_SwappedRead_Memory(benchmark::State& state)
{
  MemoryStreamBuffer& bytes = SwappedLargeArrayBytes();
  VectorCacheReader cacher(bytes);
  ReadLargeArray<DirectBinaryReadSwapped>(state, cacher, bytes.size());
}
BENCHMARK(BM_serialize_LargeArray_SwappedRead_Memory);

static void BM_serialize_LargeArray_DirectRead_File(benchmark::State& state)
{
  MemoryStreamBuffer& bytes = LargeArrayBytes();
  FileCacheReader cacher(MakeEngineString(FileWith(bytes, "large_serialize_bench.bin")), 7168, 2);
  ReadLargeArray<DirectBinaryRead>(state, cacher, bytes.size());
}
BENCHMARK(BM_serialize_LargeArray_DirectRead_File);

static void BM_serialize_LargeArray_SwappedRead_File(benchmark::State& state)
{
  MemoryStreamBuffer& bytes = SwappedLargeArrayBytes();
  FileCacheReader cacher(MakeEngineString(FileWith(bytes, "large_serialize_bench_be.bin")), 7168, 2);
  ReadLargeArray<DirectBinaryReadSwapped>(state, cacher, bytes.size());
}
BENCHMARK(BM_serialize_LargeArray_SwappedRead_File);

static void BM_serialize_LargeArray_Memcpy(benchmark::State& state)
{
  MemoryStreamBuffer& bytes = LargeArrayBytes();
  // One float more than the array, as the stream is longer than its elements: 16,777,216 bytes of
  // floats, 16,777,220 here. Constructing the vector also writes its memory before timing starts.
  FloatArray out(kArrayLength + 1);
  for (auto _ : state)
  {
    std::memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the copied bytes as observed, so the memcpy cannot be dropped as a
    // dead store.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_serialize_LargeArray_Memcpy);

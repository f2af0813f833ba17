// Safe reading of 100k small objects whose stored layout differs from the class's
// in one field, beside the direct reading of the same stored objects.
#include <benchmark/benchmark.h>
#include <vector>
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

namespace
{
  constexpr int kObjects = 100000;

  struct Vector3
  {
    float x = 0, y = 0, z = 0;
    // The type name handed to the serializer differs from the struct's own name. Renaming the
    // struct leaves it as it is.
    static const char* GetTypeString() { return "Vector3f"; }
    template<class T> void Transfer(T& t) { t.Transfer(x, "x"); t.Transfer(y, "y"); t.Transfer(z, "z"); }
  };

  // What the file holds: a light-like component with a field since removed.
  struct StoredLight
  {
    SInt32 m_GameObject = 0;
    bool m_Enabled = true;
    UInt8 m_Type = 0;
    float m_Intensity = 1;
    float m_Range = 10;
    Vector3 m_Color;
    SInt32 m_OldCullingFlags = 0;   // no longer asked for
    EngineString m_Name;
    static const char* GetTypeString() { return "Light"; }
    // One template serves the writer, the direct reader and the type tree generator, so the order
    // of these calls is the stored layout. Moving a line changes the bytes and the tree together.
    template<class T> void Transfer(T& t)
    {
      t.Transfer(m_GameObject, "m_GameObject");
      t.Transfer(m_Enabled, "m_Enabled");
      t.Transfer(m_Type, "m_Type");
      // The integer, the bool and the byte take 4 + 1 + 1 = 6 bytes, so two bytes of padding bring
      // m_Intensity to offset 8.
      t.AlignTo4();
      t.Transfer(m_Intensity, "m_Intensity");
      t.Transfer(m_Range, "m_Range");
      t.Transfer(m_Color, "m_Color");
      // Counting on from there, m_Range is at 12, m_Color at 16, this field at 28 and m_Name at
      // 32. A direct read with CurrentLight would look for the name at 28, which is why that class
      // has to go through the stored tree.
      t.Transfer(m_OldCullingFlags, "m_OldCullingFlags");
      t.Transfer(m_Name, "m_Name");
    }
  };

  // The class now: the same fields without the removed one.
  struct CurrentLight
  {
    SInt32 m_GameObject = 0;
    bool m_Enabled = true;
    UInt8 m_Type = 0;
    float m_Intensity = 1;
    float m_Range = 10;
    Vector3 m_Color;
    EngineString m_Name;
    // The same type name as StoredLight, so the two layouts count as versions of one type.
    static const char* GetTypeString() { return "Light"; }
    template<class T> void Transfer(T& t)
    {
      t.Transfer(m_GameObject, "m_GameObject");
      t.Transfer(m_Enabled, "m_Enabled");
      t.Transfer(m_Type, "m_Type");
      t.AlignTo4();
      t.Transfer(m_Intensity, "m_Intensity");
      t.Transfer(m_Range, "m_Range");
      t.Transfer(m_Color, "m_Color");
      t.Transfer(m_Name, "m_Name");
    }
  };

  // The written objects together with what is needed to read them back either way. Both benchmarks
  // share one instance.
  struct StoredWorld
  {
    MemoryStreamBuffer bytes;
    // Holds kObjects + 1 positions: object i spans offsets[i] to offsets[i + 1], so the last
    // object needs no special case.
    std::vector<size_t> offsets;
    TypeTree storedTree;
    // Kept with the stored tree, as a serialized file keeps one with each stored type.
    SafeReadFieldPlan plan;

    StoredWorld()
    {
      // Done here so that the conversions are registered before either benchmark can read, since
      // both reach the data through this constructor.
      RegisterSafeBinaryReadConversions();
      VectorCacheWriter cacher(bytes);
      DirectBinaryWrite writer;
      writer.GetCachedWriter().InitWrite(cacher);
      for (int i = 0; i < kObjects; ++i)
      {
        StoredLight light;
        light.m_GameObject = i * 2;
        light.m_Type = UInt8(i % 3);
        light.m_Intensity = float(i % 7);
        light.m_Color = {float(i), 0.5f, 0.25f};
        light.m_OldCullingFlags = i;
        // Both names have four characters, so the objects differ in content but not in length.
        light.m_Name = (i % 2) != 0 ? "Lamp" : "Spot";
        offsets.push_back(writer.GetCachedWriter().GetPosition());
        writer.Transfer(light, "Base");
        // Pads the end of the object, so the next one starts on a multiple of four and the offsets
        // worked out for its fields hold. The padding counts towards this object's size.
        writer.AlignTo4();
      }
      offsets.push_back(writer.GetCachedWriter().GetPosition());
      // The writer works through a cache, so writing must be completed before anyone reads bytes.
      writer.GetCachedWriter().CompleteWriting();
      StoredLight sample;
      // The tree comes from running the same Transfer on a sample, so it describes exactly the
      // fields written above.
      TypeTreeGenerator generator(storedTree, 0, &sample, sizeof(sample));
      generator.Transfer(sample, "Base");
    }
  };

  StoredWorld& GetWorld()
  {
    // Built on the first call, which both benchmarks make before their timed loop, so the writing
    // is not measured.
    static StoredWorld* world = new StoredWorld();   // lives to exit
    return *world;
  }
}

// Peer: the same stored objects read with the layout they were written with.
static void BM_saferead_100kObjects_DirectRead(benchmark::State& state)
{
  StoredWorld& world = GetWorld();
  VectorCacheReader cacher(world.bytes);
  for (auto _ : state)
  {
    SInt64 sum = 0;
    for (int i = 0; i < kObjects; ++i)
    {
      StoredLight light;
      DirectBinaryRead reader;
      reader.GetCachedReader().InitRead(cacher, world.offsets[i], world.offsets[i + 1] - world.offsets[i]);
      reader.Transfer(light, "Base");
      reader.GetCachedReader().EndRead();
      // Using a field from the start and one from the end of the object gives the loop a result
      // that depends on the reads.
      sum += light.m_GameObject + SInt64(light.m_Name.size());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_saferead_100kObjects_DirectRead)->Unit(benchmark::kMillisecond);

static void BM_saferead_100kObjects_SafeRead(benchmark::State& state)
{
  StoredWorld& world = GetWorld();
  VectorCacheReader cacher(world.bytes);
  for (auto _ : state)
  {
    SInt64 sum = 0;
    for (int i = 0; i < kObjects; ++i)
    {
      CurrentLight light;
      // The reader is given the stored tree and the object's byte range, while the target is a
      // CurrentLight. It matches fields by tree, so m_OldCullingFlags is passed over.
      SafeBinaryRead reader(world.storedTree, world.offsets[i], world.offsets[i + 1] - world.offsets[i], 0);
      reader.InitRead(cacher);
      // The plan lives in the shared world, so what it holds carries over from object to object
      // and between iterations. With argument 0 the reader gets null and works from the tree
      // alone.
      reader.SetFieldPlan(state.range(0) != 0 ? &world.plan : nullptr);
      reader.Transfer(light, "Base");
      reader.EndRead();
      sum += light.m_GameObject + SInt64(light.m_Name.size());
    }
    benchmark::DoNotOptimize(sum);
  }
  // Counts objects, so the report gives objects per second and lines up with the direct read.
  state.SetItemsProcessed(state.iterations() * kObjects);
}
// Arg 1: with the field plan, as a serialized file reads; 0: without.
BENCHMARK(BM_saferead_100kObjects_SafeRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

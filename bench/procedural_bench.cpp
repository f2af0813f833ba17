// Generating 50 procedural materials of 512x512 raw outputs through the processing
// system (the worker generates, the main thread's Update uploads on a null device),
// beside calling our procedural-texture kit directly for the same 50 outputs (the
// peer: push the colour, push the output, start, take the record, give it back).
// The longest Update of each run is reported as a counter.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "bench/BenchClassSetup.h"
#include "tests/Substance/SubstanceTestPackage.h"

namespace
{
constexpr int kMaterials = 50;
// Edge length as a power of two: 1 << 9 = 512. Both benchmarks build their package from this one
// value, so changing it changes both sides of the comparison together.
constexpr uint32_t kSizeLog2 = 9;

// The work sits in the initialiser of a function-local static, so it runs on the first call alone.
// That matters because the benchmark library may enter the same benchmark function several times
// while it settles on an iteration count.
void EnsureEngine()
{
  static bool ready = [] {
    EnsureBenchClassesRegistered();
    SetGfxDevice(new NullGfxDevice());
    return true;
  }();
  (void)ready;
}

// The time the system sees through BenchClock. It moves only when the set-up loop adds to it, so
// it stands still during the timed rounds. Being atomic, it can be read from another thread.
std::atomic<double> s_Now{0.0};
double BenchClock() { return s_Now.load(); }

// Wires a texture and a material to each other: the texture points at its material, and the
// material lists the texture at index 0, where the teardown looks for it. Both are raw pointers
// that the caller must delete.
ProceduralMaterial* MakeMaterial(SubstanceArchive* archive)
{
  ProceduralTexture* texture = static_cast<ProceduralTexture*>(CreateObjectOfClass(ProceduralTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  texture->SetFormat(1);
  // The output's UID goes into the upper 32 bits. The cast comes before the shift because shifting
  // a 32-bit value by 32 is undefined.
  texture->SetSubstanceTextureUID(UInt64(substance_test::kSolidUID) << 32);
  ProceduralMaterial* material = static_cast<ProceduralMaterial*>(CreateObjectOfClass(ProceduralMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  material->Awake(kAwakeInstantiateOrCreate);
  material->SetSubstancePackage(archive);
  texture->SetSubstanceMaterial(material);
  material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
  SubstanceInput color;
  // The timed loop sets the input by this name, so the two strings must stay equal.
  color.name = "Color";
  color.type = 4;
  color.internalType = 3;
  color.internalIdentifier = substance_test::kColorUID;
  // Ties the input to the one output it alters, the same UID the texture was given above.
  color.alteredTexturesUID = {substance_test::kSolidUID};
  material->GetInputs().push_back(color);
  return material;
}

void BM_ProceduralMaterialsThroughTheSystem(benchmark::State& state)
{
  EnsureEngine();
  SubstanceSystem* system = new SubstanceSystem(true, &BenchClock);
  // The current system is kept so that it can be put back before this one is deleted.
  SubstanceSystem* previous = SetSubstanceSystem(system);
  // All processors: the worker runs at normal priority, as the peer's thread does.
  system->SetProcessorUsage(3);
  SubstanceArchive* archive = static_cast<SubstanceArchive*>(CreateObjectOfClass(SubstanceArchive::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  // The vector stays in scope until after the archive has been deleted below.
  std::vector<uint8_t> package = substance_test::TestPackage(kSizeLog2);
  archive->SetPackageData(package.data(), package.size());
  std::vector<ProceduralMaterial*> materials;
  for (int i = 0; i < kMaterials; ++i)
    materials.push_back(MakeMaterial(archive));
  // Linked once, outside the timing: each frame passes the link interval.
  for (ProceduralMaterial* m : materials)
    system->QueueForLinking(m);
  while (!system->IsIdle())
  {
    // A separate load and store is enough here, as no other code writes the clock. Each pass moves
    // the time on by 10 before Update looks at it.
    s_Now = s_Now + 10.0;
    system->Update(false);
  }
  double longestUpdate = 0.0;
  int round = 0;
  for (auto _ : state)
  {
    ++round;
    for (ProceduralMaterial* m : materials)
    {
      // The first component alternates: round 1 gives 1.0, round 2 gives 0.0, round 3 gives 1.0
      // again. No round repeats the colour of the one before, so an earlier result cannot stand in
      // for the new one.
      const float c[4] = {float(round % 2), 0.5f, 0.25f, 1.0f};
      m->SetInput(EngineString("Color"), c);
      m->RebuildTextures();
    }
    // The main thread spins on Update until the system has nothing left, so an iteration covers
    // the whole trip from the queued rebuilds to idle.
    while (!system->IsIdle())
    {
      const auto start = std::chrono::steady_clock::now();
      system->Update(false);
      // The maximum runs over every Update of every round in this call and is kept in
      // milliseconds, the unit the counter's name gives.
      longestUpdate = std::max(longestUpdate, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  state.counters["longest_update_ms"] = longestUpdate;
  for (ProceduralMaterial* m : materials)
  {
    // The pointer is fetched before the material is deleted, because the list that holds it
    // belongs to the material.
    ProceduralTexture* texture = m->GetTextureReferences()[0].Get();
    DeleteObject(m);
    DeleteObject(texture);
  }
  DeleteObject(archive);
  // Putting the previous system back first means the global pointer does not refer to freed memory
  // after the delete.
  SetSubstanceSystem(previous);
  delete system;
}
// Wall time is measured because generation runs on the worker, whose work the main thread's CPU
// time would leave out.
BENCHMARK(BM_ProceduralMaterialsThroughTheSystem)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProceduralKitDirectly(benchmark::State& state)
{
  std::vector<uint8_t> package = substance_test::TestPackage(kSizeLog2);
  SubstanceLinkerContext* linkerContext = nullptr;
  SubstanceLinkerHandle* linker = nullptr;
  SubstanceContext* engine = nullptr;
  substanceLinkerContextCreate(&linkerContext, kSubstanceLinkerVersion, kSubstanceLinkerMode);
  substanceLinkerHandleCreate(&linker, linkerContext);
  substanceContextCreate(&engine, nullptr);
  substanceLinkerHandlePushAssemblyMemory(linker, package.data(), uint32_t(package.size()));
  // Rotates the channels by one place: for c = 0, 1, 2, 3 the second field (c + 3) % 4 comes out
  // as 3, 0, 1, 2.
  SubstanceShuffleDescriptor d = {};
  for (uint32_t c = 0; c < 4; ++c)
    d.channels[c] = {substance_test::kSolidUID, (c + 3) % 4, 0, 0};
  uint32_t uid = 0;
  // Fills uid with the identifier of the shuffled output. The timed loop pushes and fetches by
  // this value, not by kSolidUID.
  substanceLinkerHandleShuffleOutput(linker, &uid, kSubstancePixelRGBA8, 0, 2, &d);
  const uint8_t* linked = nullptr;
  size_t size = 0;
  // Every handle below is initialised from the linked data, so the linker is released after the
  // handles.
  substanceLinkerHandleLink(linker, &linked, &size);
  std::vector<SubstanceHandle*> handles(kMaterials, nullptr);
  for (SubstanceHandle*& h : handles)
    substanceHandleInit(&h, engine, linked, size, nullptr);
  SubstanceInputDesc desc;
  uint32_t colorIndex = 0;
  // Finds the input's index by its UID, since pushing takes an index. The && matters: desc is read
  // only after the call has returned 0 and filled it.
  while (substanceHandleGetInputDesc(handles[0], colorIndex, &desc) == 0 && desc.uid != substance_test::kColorUID)
    ++colorIndex;
  int round = 0;
  for (auto _ : state)
  {
    ++round;
    for (SubstanceHandle* h : handles)
    {
      const float c[4] = {float(round % 2), 0.5f, 0.25f, 1.0f};
      substanceHandlePushInput(h, 0, colorIndex, kSubstanceFloat4, c, nullptr);
      substanceHandlePushOutputs(h, kSubstanceOutputsCompute, &uid, 1, 0);
      substanceHandleStart(h, 0);
      SubstanceTextureRecord record;
      // A texture goes back to the context only when a record was really fetched. Returning it
      // inside the loop means the 50 outputs are not held at the same time.
      if (substanceHandleGetOutput(h, 2, uid, 1, &record) == 0)
        substanceContextReleaseTexture(engine, record.data);
    }
  }
  for (SubstanceHandle* h : handles)
    substanceHandleRelease(h);
  substanceLinkerHandleRelease(linker);
  substanceLinkerContextRelease(linkerContext);
  substanceContextRelease(engine);
}
BENCHMARK(BM_ProceduralKitDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();
}

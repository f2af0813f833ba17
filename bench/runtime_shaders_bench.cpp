// Runtime shaders: one property resolve on a material-sized sheet (about 20 entries)
// beside a dense_hash_map look-up of the same ids, and applying an unchanged pass on
// the null device (variant choice then costs one 64-bit compare).
#include <benchmark/benchmark.h>
#include <sparsehash/dense_hash_map>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderParsing.h"
#include "Runtime/Shaders/SubProgramSet.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
enum { kSheetEntries = 20 };

// Both resolve benchmarks ask for the same names, _BenchProperty0 to _BenchProperty19, so they
// work on the same set of ids.
std::vector<int> SheetIDs()
{
  std::vector<int> ids;
  for (int i = 0; i < kSheetEntries; ++i)
    ids.push_back(FastPropertyName(("_BenchProperty" + std::to_string(i)).c_str()).index);
  return ids;
}

// Looks the ids up in a scrambled order, as a pass's parameters do.
std::vector<int> QueryOrder(const std::vector<int>& ids)
{
  std::vector<int> order;
  // The step gives 3, 10, 17, 4, 11 and so on. As 7 and 20 share no factor, every run of 20
  // look-ups touches each id once. The length 256 is a power of two so that callers can wrap with
  // a mask.
  for (int i = 0; i < 256; ++i)
    order.push_back(ids[size_t((i * 7 + 3) % kSheetEntries)]);
  return order;
}

void BM_shaders_PropertyResolve_Sheet(benchmark::State& state)
{
  const std::vector<int> ids = SheetIDs();
  PropertySheet sheet;
  for (size_t i = 0; i < ids.size(); ++i)
    sheet.SetVector(ids[i], Vector4f(float(i), 0, 0, 1));
  const std::vector<int> order = QueryOrder(ids);
  size_t at = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(sheet.GetVector(order[at]));
    // Wraps 255 back to 0 without a division. The mask is correct only while the order holds
    // exactly 256 ids.
    at = (at + 1) & 255;
  }
}
BENCHMARK(BM_shaders_PropertyResolve_Sheet);

void BM_shaders_PropertyResolve_DenseHashMap(benchmark::State& state)
{
  const std::vector<int> ids = SheetIDs();
  google::dense_hash_map<int, Vector4f> map;
  // dense_hash_map requires an empty key before the first insertion, and that key can never be
  // stored, so no property id may be -1.
  map.set_empty_key(-1);
  for (size_t i = 0; i < ids.size(); ++i)
    map[ids[i]] = Vector4f(float(i), 0, 0, 1);
  const std::vector<int> order = QueryOrder(ids);
  size_t at = 0;
  for (auto _ : state)
  {
    auto it = map.find(order[at]);
    // Every queried id was inserted above, so the fallback is not taken. The test stays because a
    // caller could not do without it.
    benchmark::DoNotOptimize(it != map.end() ? it->second : Vector4f(0, 0, 0, 0));
    at = (at + 1) & 255;
  }
}
BENCHMARK(BM_shaders_PropertyResolve_DenseHashMap);

// The null device as the batch-mode player has it.
struct NullDeviceScope
{
  // The initialisers save both pointers before the body replaces them, and the destructor puts
  // them back while the device member still exists.
  NullDeviceScope() : previous(GetGfxDevicePointer()), previousReal(GetRealGfxDevicePointer())
  {
    FillNullGraphicsCaps();
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
  }
  ~NullDeviceScope()
  {
    SetGfxDevice(previous);
    SetRealGfxDevice(previousReal);
  }
  GfxDevice* previous;
  GfxDevice* previousReal;
  NullGfxDevice device;
};

void BM_shaders_ApplyPass_Null(benchmark::State& state)
{
  // Declared first and so destroyed last: the shader and its tree go while the null device is
  // still installed.
  NullDeviceScope scope;
  const std::string text = R"(Shader "Bench" {
    Properties { _Color ("Color", Color) = (1, 1, 1, 1) _MainTex ("Base", 2D) = "white" {} }
    SubShader { Pass {
      Lighting On Material { Diffuse [_Color] Ambient [_Color] }
      Fog { Mode Linear }
      SetTexture [_MainTex] { constantColor [_Color] combine texture * primary, texture * constant }
    } } })";
  ShaderErrors errors;
  std::unique_ptr<ParsedShader> tree;
  std::unique_ptr<IntShader> shader = ParseShaderText(text.data(), text.size(), tree, errors, kGfxRendererNull);
  // Leaves before the shader is dereferenced. The scope object still restores the devices on this
  // path.
  if (!shader)
  {
    state.SkipWithError("the bench shader did not build");
    return;
  }
  // The sheet is released by hand after the loop. It is not changed between iterations, so each
  // ApplyPass meets the same values.
  PropertySheet* sheet = shader->CopyDefaultProperties();
  Pass& pass = *shader->GetSubShader(0).GetPass(0);
  for (auto _ : state)
    benchmark::DoNotOptimize(pass.ApplyPass(sheet));
  sheet->Release();
}
BENCHMARK(BM_shaders_ApplyPass_Null);

// Variant choice with the keywords unchanged since the last draw.
void BM_shaders_SelectVariant_Unchanged(benchmark::State& state)
{
  SubProgramSet set;
  struct Program : public GpuProgram
  {
    void ApplyGpuProgram(const GpuProgramParamList&, const uint8_t*) override {}
  };
  // Each variant gets one keyword bit of its own: masks 1, 2, 4 up to 128.
  for (int i = 0; i < 8; ++i)
    set.Add(new SubProgram(new Program()), uint64_t(1) << i, ShaderChannelAssigns());
  // A first choice outside the timing, so that the timed calls all find the keywords as the
  // previous call left them.
  set.SelectVariant();
  for (auto _ : state)
    benchmark::DoNotOptimize(set.SelectVariant());
}
BENCHMARK(BM_shaders_SelectVariant_Unchanged);
}

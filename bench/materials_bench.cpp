// Materials: setting a cached lit pass behind the threaded client (one replay of the
// recorded command list) beside the same pass applied to the client call by call
// without a recording; and reloading every shader of the sample game's set on the
// null device.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/BenchClassSetup.h"

namespace
{
void EnsureRegistry()
{
  EnsureBenchClassesRegistered();
}

const char* kPassText = R"(Shader "Bench/Lit" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass {
    Lighting On Material { Diffuse [_Color] Ambient [_Color] }
    Fog { Mode Linear }
  } } })";

// The shader system over a device, made current for the benchmark and put back after.
class DeviceScope
{
public:
  DeviceScope(GfxDevice* device, GfxDevice* real) : m_Previous(GetGfxDevicePointer()), m_PreviousReal(GetRealGfxDevicePointer())
  {
    EnsureRegistry();
    FillNullGraphicsCaps();
    SetGfxDevice(device);
    SetRealGfxDevice(real);
    InitializeShaderSystem();
    CreateDefaultShader();
  }
  ~DeviceScope()
  {
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
      DeleteObject(*it);
    CleanupShaderSystem();
    SetGfxDevice(m_Previous);
    SetRealGfxDevice(m_PreviousReal);
  }
  Shader* MakeShader(const std::string& text)
  {
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->AssignScriptText(EngineString(text.c_str()));
    shader->Awake(kAwakeInstantiateOrCreate);
    m_Made.push_back(shader);
    return shader;
  }
  Material* MakeMaterial(Shader* shader)
  {
    Material* material = NewMaterial(kAwakeInstantiateOrCreate, kMemBaseObject);
    material->SetShader(shader);
    m_Made.push_back(material);
    return material;
  }

private:
  GfxDevice* m_Previous;
  GfxDevice* m_PreviousReal;
  std::vector<Object*> m_Made;
};

void SetPassBehindTheClient(benchmark::State& state, bool cached)
{
  NullGfxDevice* real = new NullGfxDevice();
  GfxDeviceClient* client = CreateGfxDeviceClientWith(real, true);
  {
    DeviceScope scope(client, real);
    Material* material = scope.MakeMaterial(scope.MakeShader(kPassText));
    Shader* shader = material->GetShader();
    const PropertySheet& sheet = material->GetProperties();
    // The first use makes the pass's device objects, which a recording cannot hold.
    material->SetPass(0);
    material->SetPass(0);
    if (cached && !material->HasRecordedPass(0, 0))
      state.SkipWithError("the pass was not recorded");
    for (auto _ : state)
    {
      if (cached)
        benchmark::DoNotOptimize(material->SetPass(0));
      else
        benchmark::DoNotOptimize(shader->ApplyPass(0, 0, sheet));
    }
    client->WaitOnCPUFence(client->InsertCPUFence());
  }
  delete client;
}

void BM_materials_SetPass_CachedThreaded(benchmark::State& state) { SetPassBehindTheClient(state, true); }
BENCHMARK(BM_materials_SetPass_CachedThreaded);

void BM_materials_ApplyPass_UncachedThreaded(benchmark::State& state) { SetPassBehindTheClient(state, false); }
BENCHMARK(BM_materials_ApplyPass_UncachedThreaded);

std::vector<std::string> SampleShaderSet()
{
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(ENGINE_BENCH_SAMPLE_SHADERS))
    if (entry.path().extension() == ".shader")
      paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> texts;
  for (const auto& path : paths)
  {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    texts.push_back(bytes.str());
  }
  return texts;
}

// Every shader of the set, each with a material using it, parsed again.
void BM_materials_ReloadAllShaders_Null(benchmark::State& state)
{
  NullGfxDevice device;
  DeviceScope scope(&device, &device);
  // Fallbacks find the set's shaders by name (the built-in "VertexLit" that the lit
  // one falls back to is not there: one message per reload).
  ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
  Object* previousMapper = GetManagerBySlot(kScriptMapperManager);
  SetManagerInSlot(kScriptMapperManager, mapper);
  std::vector<Shader*> shaders;
  for (const std::string& text : SampleShaderSet())
  {
    Shader* shader = scope.MakeShader(text);
    shader->SetIsPersistent(true);
    mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
    shaders.push_back(shader);
  }
  Shader::ReloadAllShaders();
  for (Shader* shader : shaders)
    scope.MakeMaterial(shader)->GetRenderQueue();
  for (auto _ : state)
    Shader::ReloadAllShaders();
  SetManagerInSlot(kScriptMapperManager, previousMapper);
  DeleteObject(mapper);
}
BENCHMARK(BM_materials_ReloadAllShaders_Null)->Unit(benchmark::kMicrosecond);
}

// Graphics bindings timed from C#: Mesh.vertices get and set on a 65,000-vertex mesh
// whose positions are interleaved with normals and texture coordinates, beside
// mono_array_new plus the same strided copy in C++; and 1M Material.SetColor("_Color")
// calls beside the native SetColor with a cached property ID.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "BenchClassSetup.h"
#include "ScriptingBenchSupport.h"

namespace
{
  // Setup builds one mesh, its script wrapper, a managed vertex array and the script method
  // handles on first use, and the benchmarks share them. Each benchmark calls Setup first and
  // skips itself if the result is not ok. Script benchmarks go through Invoke with an argument
  // array prepared outside the loop, while the native peers work on the same mesh data or material
  // directly. The two colour benchmarks also open a MaterialScope, which swaps the global graphics
  // device for its own lifetime.
  const int kVertexCount = 65000;
  const int kSetColorCalls = 1000000;

  // Raw pointers into the managed heap are held here, which is valid only because Setup pins the
  // wrapper and the array.
  struct Bench
  {
    MonoMethod* verticesGet = nullptr;
    MonoMethod* verticesSet = nullptr;
    MonoMethod* setColorLoop = nullptr;
    Mesh* mesh = nullptr;
    MonoObject* meshWrapper = nullptr;
    MonoArray* vertices = nullptr;
    bool ok = false;
  };

  // The lambda runs once, at the first call. A failed result is kept too, so later benchmarks skip
  // without trying again.
  const Bench& Setup()
  {
    static Bench made = [] {
      Bench result;
      MonoClass* klass = FindBenchTestScriptClass("GraphicsBindingBench");
      if (klass == nullptr)
        return result;
      // The last argument is the parameter count and must agree with the argument arrays below:
      // wrapper and count for the getter, wrapper, array and count for the setter.
      result.verticesGet = gMono.mono_class_get_method_from_name(klass, "VerticesGet", 2);
      result.verticesSet = gMono.mono_class_get_method_from_name(klass, "VerticesSet", 3);
      result.setColorLoop = gMono.mono_class_get_method_from_name(klass, "SetColorLoop", 2);

      std::vector<Vector3f> positions(kVertexCount), normals(kVertexCount, Vector3f(0, 1, 0));
      std::vector<Vector2f> uv(kVertexCount);
      for (int i = 0; i < kVertexCount; ++i)
      {
        // Vertex 300 lands at (44, 1, 0.5): 300 % 256 across and 300 / 256 up.
        positions[size_t(i)] = Vector3f(float(i % 256), float(i / 256), 0.5f);
        uv[size_t(i)] = Vector2f(float(i % 256) / 256.0f, 0.0f);
      }
      result.mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
      result.mesh->Reset();
      result.mesh->SetVertices(positions.data(), kVertexCount);
      result.mesh->SetNormals(normals.data(), kVertexCount);
      result.mesh->SetUv(0, uv.data(), kVertexCount);
      result.meshWrapper = GetOrCreateScriptWrapper(result.mesh);
      result.vertices = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().vector3, kVertexCount);
      // Vector3 is a value type, so the managed array holds its elements inline and one block copy
      // fills it.
      std::memcpy(GetMonoArrayElements<Vector3f>(result.vertices), positions.data(), positions.size() * sizeof(Vector3f));
      // Pinned handles stop the collector from moving or freeing the two objects. The handles are
      // not kept, so the objects stay for the life of the process.
      gMono.mono_gchandle_new(result.meshWrapper, true);
      gMono.mono_gchandle_new(reinterpret_cast<MonoObject*>(result.vertices), true);
      // A stride above 12 bytes shows that other channels sit between the positions. With tightly
      // packed positions the strided peers would measure a different copy.
      result.ok = result.verticesGet != nullptr && result.verticesSet != nullptr && result.setColorLoop != nullptr &&
                  result.mesh->GetVertexData().GetChannel(kShaderChannelVertex).stride > sizeof(Vector3f);
      return result;
    }();
    return made;
  }

  // A null device with the shader system and one material over the default shader, for
  // one benchmark only: the process's other benchmarks find the device as it was.
  class MaterialScope
  {
  public:
    // The previous pointers are recorded before either is replaced. Both then point at the null
    // device before the shader system starts and the material is made.
    MaterialScope() : m_Previous(GetGfxDevicePointer()), m_PreviousReal(GetRealGfxDevicePointer())
    {
      SetGfxDevice(&m_Device);
      SetRealGfxDevice(&m_Device);
      InitializeShaderSystem();
      CreateDefaultShader();
      material = Material::CreateWithShader(GetDefaultShader(), 0);
      wrapper = material != nullptr ? GetOrCreateScriptWrapper(material) : nullptr;
      if (wrapper != nullptr)
        m_Handle = gMono.mono_gchandle_new(wrapper, true);
    }
    // Undoes the constructor in reverse: the material is destroyed while the shader system and
    // null device are still in place, and the old device pointers return before m_Device itself is
    // destroyed.
    ~MaterialScope()
    {
      if (m_Handle != 0)
        gMono.mono_gchandle_free(m_Handle);
      if (material != nullptr)
        DestroyObjectImmediate(material);
      CleanupShaderSystem();
      SetGfxDevice(m_Previous);
      SetRealGfxDevice(m_PreviousReal);
    }
    // Null if creation failed, and wrapper is then null as well, so callers test the one they use.
    Material* material = nullptr;
    MonoObject* wrapper = nullptr;

  private:
    NullGfxDevice m_Device;
    GfxDevice* m_Previous;
    GfxDevice* m_PreviousReal;
    // Zero means no handle was taken.
    uint32_t m_Handle = 0;
  };

  // Calls a static method, hence the null instance. A managed exception becomes a null result, but
  // a void method also returns null, so null alone does not prove failure.
  MonoObject* Invoke(MonoMethod* method, void** arguments)
  {
    MonoObject* exception = nullptr;
    MonoObject* result = gMono.mono_runtime_invoke(method, nullptr, arguments, &exception);
    return exception == nullptr ? result : nullptr;
  }

  void BM_graphicsbindings_MeshVerticesGet(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts or mesh did not load"); return; }
    int count = 1;
    // Mono takes reference arguments as the object pointer itself and value types by address, so
    // the wrapper goes in directly and count as &count.
    void* arguments[] = {b.meshWrapper, &count};
    for (auto _ : state)
      benchmark::DoNotOptimize(Invoke(b.verticesGet, arguments));
    state.SetItemsProcessed(state.iterations() * kVertexCount);
  }
  BENCHMARK(BM_graphicsbindings_MeshVerticesGet);

  // The peer: a new managed array and the strided copy out of the interleaved stream.
  void BM_graphicsbindings_ArrayNewStridedCopy(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts or mesh did not load"); return; }
    const VertexData& data = b.mesh->GetVertexData();
    const uint8_t* source = data.GetChannelPointer(kShaderChannelVertex);
    const size_t stride = data.GetChannel(kShaderChannelVertex).stride;
    for (auto _ : state)
    {
      // Allocated inside the loop, so the time includes the allocation and any collection that the
      // discarded arrays bring on.
      MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().vector3, kVertexCount);
      Vector3f* out = GetMonoArrayElements<Vector3f>(array);
      for (int i = 0; i < kVertexCount; ++i)
        std::memcpy(&out[i], source + size_t(i) * stride, sizeof(Vector3f));
      benchmark::DoNotOptimize(array);
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
  }
  BENCHMARK(BM_graphicsbindings_ArrayNewStridedCopy);

  void BM_graphicsbindings_MeshVerticesSet(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts or mesh did not load"); return; }
    int count = 1;
    void* arguments[] = {b.meshWrapper, b.vertices, &count};
    for (auto _ : state)
      Invoke(b.verticesSet, arguments);
    state.SetItemsProcessed(state.iterations() * kVertexCount);
  }
  BENCHMARK(BM_graphicsbindings_MeshVerticesSet);

  // The peer: the strided copy of the managed array into a buffer of the mesh's layout.
  void BM_graphicsbindings_StridedCopyIn(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts or mesh did not load"); return; }
    const size_t stride = b.mesh->GetVertexData().GetChannel(kShaderChannelVertex).stride;
    // Sized once, outside the timing, so the loop measures only the copy. With a stride of 32,
    // vertex 2 would be written at byte 64.
    std::vector<uint8_t> stream(stride * kVertexCount);
    const Vector3f* in = GetMonoArrayElements<Vector3f>(b.vertices);
    for (auto _ : state)
    {
      for (int i = 0; i < kVertexCount; ++i)
        std::memcpy(stream.data() + size_t(i) * stride, &in[i], sizeof(Vector3f));
      benchmark::DoNotOptimize(stream.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
  }
  BENCHMARK(BM_graphicsbindings_StridedCopyIn);

  // The counter: managed bytes allocated per call (aim: none).
  void BM_graphicsbindings_SetColor1M(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts did not load"); return; }
    MaterialScope scope;
    if (scope.wrapper == nullptr) { state.SkipWithError("no material"); return; }
    // The script receives the number of calls, so one invoke covers a million of them and the cost
    // of entering managed code is spread thin.
    int count = kSetColorCalls;
    void* arguments[] = {scope.wrapper, &count};
    double allocated = 0;
    for (auto _ : state)
    {
      // The returned value type arrives boxed and is read as a 64-bit integer. A null result adds
      // nothing to the total.
      MonoObject* bytes = Invoke(b.setColorLoop, arguments);
      if (bytes != nullptr)
        allocated += double(*static_cast<int64_t*>(gMono.mono_object_unbox(bytes)));
    }
    state.SetItemsProcessed(state.iterations() * kSetColorCalls);
    // The total spans all iterations, so it is divided by all calls: 4,000 bytes over two
    // iterations would give 0.002 per call.
    state.counters["bytes_per_call"] = allocated / double(state.iterations() * kSetColorCalls);
  }
  BENCHMARK(BM_graphicsbindings_SetColor1M)->Unit(benchmark::kMillisecond);

  void BM_graphicsbindings_NativeSetColorCachedID1M(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts did not load"); return; }
    MaterialScope scope;
    if (scope.material == nullptr) { state.SkipWithError("no material"); return; }
    // Resolved before the loop, so the name lookup is not timed.
    const int id = FastPropertyName("_Color").index;
    const ColorRGBAf c(1.0f, 0.5f, 0.25f, 1.0f);
    for (auto _ : state)
    {
      for (int i = 0; i < kSetColorCalls; ++i)
        scope.material->SetColor(id, c);
      // Makes the compiler treat memory as observed, so the colour writes cannot be dropped.
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSetColorCalls);
  }
  BENCHMARK(BM_graphicsbindings_NativeSetColorCachedID1M)->Unit(benchmark::kMillisecond);
}

// Script access to the two native halves of static batching
// (ZentuEngine.StaticBatchingUtility). The sources cross as parallel arrays, so the
// runtime never reads a struct holding a reference. Every source is checked before
// anything is made: a raise runs no destructors.
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  constexpr int64_t kMaxBatchVertices = 65536;

  uint32_t Length(MonoArray* array) { return uint32_t(GetMonoArrayLengthOrZero(array)); }

  Mesh* SourceMesh(MonoObject* const* meshes, uint32_t i)
  {
    Mesh* mesh = ResolveScriptObject<Mesh>(meshes[i]);
    if (mesh == nullptr)
      RaiseNullReferenceExceptionFormat("The mesh of batching source %u is missing.", i);
    return mesh;
  }

  MonoObject* InternalCombineVertices(MonoArray* meshes, MonoArray* transforms, MonoArray* tilings, MonoString* name)
  {
    const uint32_t count = Length(meshes);
    if (Length(transforms) != count || Length(tilings) != count)
      RaiseArgumentException("Every batching source needs a mesh, a transform and a lightmap tiling.");
    MonoObject* const* wrappers = count != 0 ? GetMonoArrayElements<MonoObject*>(meshes) : nullptr;
    int64_t vertices = 0;
    for (uint32_t i = 0; i < count; ++i)
      vertices += SourceMesh(wrappers, i)->GetVertexCount();
    if (vertices > kMaxBatchVertices)
      RaiseArgumentException("The batching sources hold %lld vertices; one combined mesh takes at most 65536.", (long long)vertices);

    std::vector<BatchVertexSource> sources(count);
    const Matrix4x4f* matrices = count != 0 ? GetMonoArrayElements<Matrix4x4f>(transforms) : nullptr;
    const float* tiling = count != 0 ? GetMonoArrayElements<float>(tilings) : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
      sources[i].mesh = ResolveScriptObject<Mesh>(wrappers[i]);
      sources[i].renderer = nullptr;
      std::memcpy(&sources[i].transform, &matrices[i], sizeof(Matrix4x4f));
      std::memcpy(sources[i].lightmapScaleOffset, tiling + 4 * i, 4 * sizeof(float));
    }
    Mesh* combined = static_cast<Mesh*>(AssignRuntimeInstanceID(Mesh::Produce(kMemBaseObject, kCreateObjectDefault)));
    combined->Reset();
    combined->Awake(kAwakeNoReason);
    const EngineString meshName = name != nullptr ? ConvertMonoStringToUTF8(name) : EngineString();
    CombineVerticesForBatching(sources.data(), int(count), meshName.c_str(), *combined);
    return GetOrCreateScriptWrapper(combined);
  }

  // A vertex offset that would carry an index past 16 bits is refused rather than
  // letting the index wrap onto another source's vertices.
  void InternalCombineIndices(MonoArray* meshes, MonoArray* vertexOffsets, MonoArray* subMeshIndices, MonoArray* reverseWinding,
                              bool generateStrips, MonoObject* target)
  {
    Mesh& combined = *ResolveScriptObjectOrRaise<Mesh>(target);
    const uint32_t count = Length(meshes);
    if (Length(vertexOffsets) != count || Length(subMeshIndices) != count || Length(reverseWinding) != count)
      RaiseArgumentException("Every batching submesh needs a mesh, a vertex offset, a submesh index and a winding.");
    MonoObject* const* wrappers = count != 0 ? GetMonoArrayElements<MonoObject*>(meshes) : nullptr;
    const int32_t* offsets = count != 0 ? GetMonoArrayElements<int32_t>(vertexOffsets) : nullptr;
    const int32_t* subs = count != 0 ? GetMonoArrayElements<int32_t>(subMeshIndices) : nullptr;
    const uint8_t* reverse = count != 0 ? GetMonoArrayElements<uint8_t>(reverseWinding) : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
      const Mesh& mesh = *SourceMesh(wrappers, i);
      if (subs[i] < 0 || uint32_t(subs[i]) >= mesh.GetSubMeshCount())
        RaiseArgumentException("Submesh index %d of batching source %u is out of range.", subs[i], i);
      if (offsets[i] < 0 || int64_t(offsets[i]) + mesh.GetVertexCount() > kMaxBatchVertices)
        RaiseArgumentException("Vertex offset %d of batching source %u does not fit a 16-bit index buffer.", offsets[i], i);
    }
    std::vector<BatchSubMeshSource> sources(count);
    for (uint32_t i = 0; i < count; ++i)
      sources[i] = {ResolveScriptObject<Mesh>(wrappers[i]), offsets[i], nullptr, subs[i], reverse[i] != 0};
    CombineIndicesForBatching(sources.data(), int(count), generateStrips, combined);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.StaticBatchingUtility::InternalCombineVertices", &InternalCombineVertices);
REGISTER_INTERNAL_CALL("ZentuEngine.StaticBatchingUtility::InternalCombineIndices", &InternalCombineIndices);

// Script access to the two native halves of static batching
// (ZentuEngine.StaticBatchingUtility). The sources cross as arrays of the script's
// instance structs. Every source is checked before anything is made: a raise runs no
// destructors.
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Merges many meshes into one in two script calls: the first builds a new mesh from the sources'
  // vertices, the second writes indices into that kind of mesh. Both walk their sources twice,
  // once to check and once to fill a native list for the combiner. The limit of 65536 is what
  // 16-bit indices can address, 0 to 65535; the first call's error message spells the number out
  // as well.
  constexpr int64_t kMaxBatchVertices = 65536;

  uint32_t Length(MonoArray* array) { return uint32_t(GetMonoArrayLengthOrZero(array)); }

  // StaticBatchingUtility.MeshInstance and SubMeshInstance as their arrays hold them.
  struct ScriptMeshInstance
  {
    // These fields are read straight out of the managed array, so their order and sizes must equal
    // the script struct's; a mismatch shifts every later read.
    MonoObject* mesh;
    MonoObject* renderer;
    Matrix4x4f transform;
    float lightmapTilingOffset[4];
  };
  // Padding counts too: with 8-byte pointers the fields sit at 0, 8, 16, 24 and 28, and an element
  // takes 32 bytes.
  struct ScriptSubMeshInstance
  {
    MonoObject* mesh;
    int32_t vertexOffset;
    MonoObject* gameObject;
    int32_t subMeshIndex;
    bool reverseWinding;
  };

  // Raises with the source's position, so a returned pointer is never null. The checking loops
  // call it; the filling loops then resolve again without a test.
  Mesh* SourceMesh(MonoObject* wrapper, uint32_t i)
  {
    Mesh* mesh = ResolveScriptObject<Mesh>(wrapper);
    if (mesh == nullptr)
      RaiseNullReferenceExceptionFormat("The mesh of batching source %u is missing.", i);
    return mesh;
  }

  MonoObject* InternalCombineVertices(MonoArray* meshes, MonoString* name)
  {
    const uint32_t count = Length(meshes);
    const ScriptMeshInstance* instances = count != 0 ? GetMonoArrayElements<ScriptMeshInstance>(meshes) : nullptr;
    // Summed in 64 bits so that many large meshes cannot wrap to a small total. Sources of 40000
    // and 25536 vertices just fit; one more vertex raises.
    int64_t vertices = 0;
    for (uint32_t i = 0; i < count; ++i)
      vertices += SourceMesh(instances[i].mesh, i)->GetVertexCount();
    if (vertices > kMaxBatchVertices)
      RaiseArgumentException("The batching sources hold %lld vertices; one combined mesh takes at most 65536.", (long long)vertices);

    // Allocated only after the last raise of the checks, which would skip the vector's destructor.
    std::vector<BatchVertexSource> sources(count);
    for (uint32_t i = 0; i < count; ++i)
    {
      sources[i].mesh = ResolveScriptObject<Mesh>(instances[i].mesh);
      sources[i].renderer = ResolveScriptObject<Renderer>(instances[i].renderer);
      std::memcpy(&sources[i].transform, &instances[i].transform, sizeof(Matrix4x4f));
      std::memcpy(sources[i].lightmapScaleOffset, instances[i].lightmapTilingOffset, 4 * sizeof(float));
    }
    Mesh* combined = static_cast<Mesh*>(AssignRuntimeInstanceID(Mesh::Produce(kMemBaseObject, kCreateObjectDefault)));
    // The new mesh is reset and awakened before the combiner fills it.
    combined->Reset();
    combined->Awake(kAwakeNoReason);
    // Held in a local so that the c_str pointer stays valid during the combine; a null name
    // becomes an empty one.
    const EngineString meshName = name != nullptr ? ConvertMonoStringToUTF8(name) : EngineString();
    CombineVerticesForBatching(sources.data(), int(count), meshName.c_str(), *combined);
    return GetOrCreateScriptWrapper(combined);
  }

  // A vertex offset that would carry an index past 16 bits is refused rather than
  // letting the index wrap onto another source's vertices.
  void InternalCombineIndices(MonoArray* subMeshes, bool generateStrips, MonoObject* target)
  {
    Mesh& combined = *ResolveScriptObjectOrRaise<Mesh>(target);
    const uint32_t count = Length(subMeshes);
    const ScriptSubMeshInstance* instances = count != 0 ? GetMonoArrayElements<ScriptSubMeshInstance>(subMeshes) : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
      const Mesh& mesh = *SourceMesh(instances[i].mesh, i);
      const ScriptSubMeshInstance& source = instances[i];
      if (source.subMeshIndex < 0 || uint32_t(source.subMeshIndex) >= mesh.GetSubMeshCount())
        RaiseArgumentException("Submesh index %d of batching source %u is out of range.", source.subMeshIndex, i);
      // An offset of 65000 with 536 vertices ends at 65536 and passes, its highest index being
      // 65535; 537 vertices raise.
      if (source.vertexOffset < 0 || int64_t(source.vertexOffset) + mesh.GetVertexCount() > kMaxBatchVertices)
        RaiseArgumentException("Vertex offset %d of batching source %u does not fit a 16-bit index buffer.", source.vertexOffset, i);
    }
    std::vector<BatchSubMeshSource> sources(count);
    for (uint32_t i = 0; i < count; ++i)
    {
      const ScriptSubMeshInstance& source = instances[i];
      // Filled by position, so the order must follow the fields of BatchSubMeshSource.
      sources[i] = {ResolveScriptObject<Mesh>(source.mesh), source.vertexOffset, ResolveScriptObject<GameObject>(source.gameObject),
                    source.subMeshIndex, source.reverseWinding};
    }
    CombineIndicesForBatching(sources.data(), int(count), generateStrips, combined);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.StaticBatchingUtility::InternalCombineVertices", &InternalCombineVertices);
REGISTER_INTERNAL_CALL("ZentuEngine.StaticBatchingUtility::InternalCombineIndices", &InternalCombineIndices);

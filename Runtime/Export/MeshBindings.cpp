// Script access to meshes (ZentuEngine.Mesh): per-channel arrays, triangles and strips
// per submesh, bone weights, bind poses, bounds, normals and strips. Arrays cross as
// the native element layouts (Vector3 = 3 floats, Color = 4 floats, BoneWeight = 4
// floats then 4 ints, Matrix4x4 = 16 column-major floats); a null array has length 0.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>
#include "Runtime/Export/GraphicsBindingConversions.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Raises for a wrapper without a mesh, so the bindings can use the reference at once.
  Mesh& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Mesh>(self); }

  // Gives null for an empty array as well as a null one, so the native setters receive a null
  // pointer together with length 0 in both cases. The data is reinterpreted as T without a check,
  // so T must match the managed element layout.
  template<class T>
  const T* Elements(MonoArray* array) { return array != nullptr && GetMonoArrayLength(array) > 0 ? GetMonoArrayElements<T>(array) : nullptr; }
  uint32_t Length(MonoArray* array) { return uint32_t(GetMonoArrayLengthOrZero(array)); }

  // A managed array of count elements of klass filled from data (count * size bytes).
  MonoArray* MakeArray(MonoClass* klass, const void* data, size_t count, size_t elementSize)
  {
    // A class that could not be found gives null instead of an array, so a script can tell this
    // from an empty result.
    if (klass == nullptr)
      return nullptr;
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, count);
    // A raw copy is enough because the element types used here hold no managed references. When
    // count is 0 or data is null the copy is skipped, and Mono's zeroed array is returned as it
    // stands.
    if (array != nullptr && count != 0 && data != nullptr)
      std::memcpy(GetMonoArrayElements<uint8_t>(array), data, count * elementSize);
    return array;
  }

  // Copies one vertex channel into a tightly packed managed array. T fixes the size of the managed
  // element, so it must agree with both klass and the format in which the channel is stored.
  template<class T>
  MonoArray* ChannelArray(Mesh& mesh, MonoClass* klass, int channel)
  {
    const VertexData& data = mesh.GetVertexData();
    // A mesh without the channel gives an array of length 0 of the right class, so scripts can
    // test Length without testing for null.
    if (!data.HasChannel(channel))
      return CreateMonoArrayFromStridedChannel(nullptr, 0, klass, sizeof(T), sizeof(T));
    // Vertex data may be interleaved, so the source step is the channel's own stride while the
    // target step is sizeof(T). Vector3f positions at a stride of 24, for example, are read at
    // offsets 0, 24 and 48 and packed at 0, 12 and 24.
    return CreateMonoArrayFromStridedChannel(data.GetChannelPointer(channel), mesh.GetVertexCount(), klass, sizeof(T),
                                             data.GetChannel(channel).stride);
  }

  MonoArray* IndexArray(const MeshIndexList& indices)
  {
    // The indices are copied as raw four-byte values into an int array, so the elements of
    // MeshIndexList must stay four bytes wide.
    return MakeArray(GetCommonScriptingClasses().int32, indices.data(), indices.size(), sizeof(int32_t));
  }

  void InternalCreate(MonoObject* self)
  {
    // The mesh gets its instance id as soon as it is produced, before the wrapper is bound to it.
    Mesh* mesh = static_cast<Mesh*>(AssignRuntimeInstanceID(Mesh::Produce(kMemBaseObject, kCreateObjectDefault)));
    // The order matters: Reset puts the mesh in its default state, then the wrapper is bound, and
    // Awake runs last on an object that is complete on both sides.
    mesh->Reset();
    BindScriptWrapper(self, mesh);
    mesh->Awake(kAwakeInstantiateOrCreate);
  }

  void Clear(MonoObject* self) { Self(self).Clear(); }

  MonoArray* GetVertices(MonoObject* self) { return ChannelArray<Vector3f>(Self(self), GetCommonScriptingClasses().vector3, kShaderChannelVertex); }
  void SetVertices(MonoObject* self, MonoArray* values)
  {
    // The size is refused before the mesh is looked at (16-bit indices reach 65536 at most).
    if (Length(values) >= 65536)
    {
      ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
      // The refusal logs and returns without raising, so the script runs on and the mesh keeps the
      // vertices it had.
      return;
    }
    Self(self).SetVertices(Elements<Vector3f>(values), Length(values));
  }
  MonoArray* GetNormals(MonoObject* self) { return ChannelArray<Vector3f>(Self(self), GetCommonScriptingClasses().vector3, kShaderChannelNormal); }
  void SetNormals(MonoObject* self, MonoArray* values) { Self(self).SetNormals(Elements<Vector3f>(values), Length(values)); }
  MonoArray* GetTangents(MonoObject* self) { return ChannelArray<Vector4f>(Self(self), GetCommonScriptingClasses().vector4, kShaderChannelTangent); }
  void SetTangents(MonoObject* self, MonoArray* values) { Self(self).SetTangents(Elements<Vector4f>(values), Length(values)); }
  MonoArray* GetUV(MonoObject* self) { return ChannelArray<Vector2f>(Self(self), GetCommonScriptingClasses().vector2, kShaderChannelTexCoord0); }
  // UV sets are numbered from 0 in the native call: the script's uv is set 0 and texture
  // coordinate channel 0, and uv2 below is set 1 and channel 1. Getter and setter must name the
  // same pair.
  void SetUV(MonoObject* self, MonoArray* values) { Self(self).SetUv(0, Elements<Vector2f>(values), Length(values)); }
  MonoArray* GetUV2(MonoObject* self) { return ChannelArray<Vector2f>(Self(self), GetCommonScriptingClasses().vector2, kShaderChannelTexCoord1); }
  void SetUV2(MonoObject* self, MonoArray* values) { Self(self).SetUv(1, Elements<Vector2f>(values), Length(values)); }

  MonoArray* GetColors(MonoObject* self)
  {
    Mesh& mesh = Self(self);
    MonoClass* klass = GetCommonScriptingClasses().color;
    // Colours do not go through ChannelArray. Mesh::GetColors delivers them as float colours, so
    // the script's array does not depend on how the vertex buffer stores them.
    if (!mesh.HasChannel(kShaderChannelColor))
      return MakeArray(klass, nullptr, 0, sizeof(ColorRGBAf));
    // Sized to the vertex count before the call, since GetColors writes through a bare pointer and
    // cannot grow the buffer.
    std::vector<ColorRGBAf> colours(mesh.GetVertexCount());
    mesh.GetColors(colours.data());
    return MakeArray(klass, colours.data(), colours.size(), sizeof(ColorRGBAf));
  }
  void SetColors(MonoObject* self, MonoArray* values) { Self(self).SetColors(Elements<ColorRGBAf>(values), Length(values)); }

  void GetBounds(MonoObject* self, AABB* out) { *out = Self(self).GetBounds(); }
  void SetBounds(MonoObject* self, const AABB* value) { Self(self).SetBounds(*value); }
  void RecalculateBounds(MonoObject* self) { Self(self).RecalculateBounds(); }
  void RecalculateNormals(MonoObject* self) { Self(self).RecalculateNormals(); }
  void Optimize(MonoObject* self) { Self(self).Optimize(); }

  MonoArray* GetAllTriangles(MonoObject* self)
  {
    MeshIndexList indices;
    // Collects the triangles of the whole mesh into a single list, so the borders between
    // submeshes are lost in the result.
    Self(self).GetTriangles(indices);
    return IndexArray(indices);
  }
  void SetAllTriangles(MonoObject* self, MonoArray* values)
  {
    Mesh& mesh = Self(self);
    // Assigning all triangles first reduces the mesh to one submesh and then fills submesh 0. Any
    // further submeshes are dropped, so a script with several must use SetTriangles for each.
    mesh.SetSubMeshCount(1);
    mesh.SetTrianglesOrStrip(Elements<uint32_t>(values), Length(values), 0, false);
  }
  MonoArray* GetTriangles(MonoObject* self, int submesh)
  {
    MeshIndexList indices;
    // The cast turns a negative submesh into a very large one, -1 into 4294967295, so the mesh
    // sees it as an index beyond the end. No range check is made here.
    Self(self).GetSubMeshTriangles(indices, uint32_t(submesh));
    return IndexArray(indices);
  }
  void SetTriangles(MonoObject* self, MonoArray* values, int submesh)
  {
    Self(self).SetTrianglesOrStrip(Elements<uint32_t>(values), Length(values), uint32_t(submesh), false);
  }
  void SetTrianglesDontRebuildCollision(MonoObject* self, MonoArray* values, bool strip, int submesh)
  {
    // Calls SetSubMeshIndices directly where SetTriangles goes through SetTrianglesOrStrip. The
    // strip choice travels as a flag bit, with 0 meaning a plain triangle list.
    Self(self).SetSubMeshIndices(Elements<uint32_t>(values), Length(values), uint32_t(submesh), strip ? kSubMeshIndicesStrip : 0);
  }
  MonoArray* GetTriangleStrip(MonoObject* self, int submesh)
  {
    MeshIndexList indices;
    Self(self).GetTriangleStrip(indices, uint32_t(submesh));
    return IndexArray(indices);
  }
  void SetTriangleStrip(MonoObject* self, MonoArray* values, int submesh)
  {
    // Differs from SetTriangles only in the last argument, which marks the indices as a strip: n
    // indices then describe up to n - 2 triangles instead of n / 3.
    Self(self).SetTrianglesOrStrip(Elements<uint32_t>(values), Length(values), uint32_t(submesh), true);
  }

  int GetVertexCount(MonoObject* self) { return int(Self(self).GetVertexCount()); }
  int GetSubMeshCount(MonoObject* self) { return int(Self(self).GetSubMeshCount()); }
  void SetSubMeshCount(MonoObject* self, int count)
  {
    Mesh& mesh = Self(self);
    // Refused before the cast below, which would turn -1 into a request for 4294967295 submeshes.
    // The mesh is resolved first, so a bad wrapper is reported ahead of a bad count.
    if (count < 0)
      RaiseArgumentException("subMeshCount can not be negative.");
    mesh.SetSubMeshCount(uint32_t(count));
  }

  MonoArray* GetBoneWeights(MonoObject* self)
  {
    Mesh& mesh = Self(self);
    const BoneInfluenceArray& skin = mesh.GetSkin();
    // A mesh without a skin gives an empty array, not one default weight per vertex.
    const size_t count = skin.empty() ? 0 : mesh.GetVertexCount();
    // The smaller of the two counts is used, so the copy never reads past the skin. With 100
    // vertices, a skin of 80 entries gives 80 and one of 120 gives 100.
    return MakeArray(GetCommonScriptingClasses().boneWeight, skin.data(), std::min(count, skin.size()), sizeof(BoneInfluence));
  }
  void SetBoneWeights(MonoObject* self, MonoArray* values) { Self(self).SetBoneWeights(Elements<BoneInfluence>(values), Length(values)); }
  MonoArray* GetBindposes(MonoObject* self)
  {
    // Held by reference, so nothing is copied until MakeArray fills the managed array. A script
    // that edits the result must assign it back through SetBindposes to change the mesh.
    const MatrixArray& poses = Self(self).GetBindposes();
    return MakeArray(GetCommonScriptingClasses().matrix4x4, poses.data(), poses.size(), sizeof(Matrix4x4f));
  }
  // A CombineInstance as the script's array holds it.
  struct ScriptCombineInstance
  {
    // A managed reference, not a native pointer, so it has to be resolved before use. The field
    // order mirrors the script struct and must change together with it.
    MonoObject* mesh;
    int32_t subMeshIndex;
    Matrix4x4f transform;
  };
  // An 8-byte reference, a 4-byte index and a 64-byte matrix make 76 bytes, which alignment to 8
  // rounds up to 80. If the layouts part ways, each element after the first would be read from the
  // wrong place, so the build stops here instead.
  static_assert(sizeof(ScriptCombineInstance) == 80, "the script struct's array stride");
  // Entries whose mesh is null (or destroyed) reach the combiner as null and are skipped.
  void CombineMeshesBinding(MonoObject* self, MonoArray* combine, bool merge, bool useMatrices)
  {
    // The target is resolved before the array is read, so a missing target raises before any entry
    // is built.
    Mesh& target = Self(self);
    const uint32_t count = Length(combine);
    std::vector<MeshCombineEntry> entries(count);
    // Null when the array is null or empty, but count is then 0 and the loop never reads it. The
    // combiner is still called, with no entries.
    const ScriptCombineInstance* instances = Elements<ScriptCombineInstance>(combine);
    for (uint32_t i = 0; i < count; ++i)
    {
      // Resolved without raising, so one missing mesh does not abort the whole combine. The entry
      // keeps its place, and the indices of the others do not shift.
      entries[i].mesh = ResolveScriptObject<Mesh>(instances[i].mesh);
      entries[i].subMeshIndex = instances[i].subMeshIndex;
      // Copied byte for byte, as both sides hold sixteen column-major floats. No transposing is
      // needed.
      std::memcpy(&entries[i].transform, &instances[i].transform, sizeof(Matrix4x4f));
    }
    CombineMeshes(entries.data(), int(count), target, merge, useMatrices);
  }
  void SetBindposes(MonoObject* self, MonoArray* values) { Self(self).SetBindposes(Elements<Matrix4x4f>(values), Length(values)); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::Internal_Create", &InternalCreate);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::INTERNAL_CALL_Clear", &Clear);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_vertices", &GetVertices);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::set_vertices", &SetVertices);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_normals", &GetNormals);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::set_normals", &SetNormals);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_tangents", &GetTangents);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::set_tangents", &SetTangents);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_uv", &GetUV);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::set_uv", &SetUV);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_uv2", &GetUV2);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::set_uv2", &SetUV2);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_colors", &GetColors);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::set_colors", &SetColors);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::INTERNAL_get_bounds", &GetBounds);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::INTERNAL_set_bounds", &SetBounds);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::INTERNAL_CALL_RecalculateBounds", &RecalculateBounds);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::INTERNAL_CALL_RecalculateNormals", &RecalculateNormals);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::Optimize", &Optimize);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_triangles", &GetAllTriangles);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::set_triangles", &SetAllTriangles);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::GetTriangles", &GetTriangles);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::SetTriangles", &SetTriangles);
// The registered name ends in Triangles while the native function's does not. The string must
// follow the managed extern method, so the two cannot be made alike from this side alone.
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::SetTrianglesDontRebuildCollisionTriangles", &SetTrianglesDontRebuildCollision);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::GetTriangleStrip", &GetTriangleStrip);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::SetTriangleStrip", &SetTriangleStrip);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_vertexCount", &GetVertexCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_subMeshCount", &GetSubMeshCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::set_subMeshCount", &SetSubMeshCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_boneWeights", &GetBoneWeights);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::set_boneWeights", &SetBoneWeights);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::get_bindposes", &GetBindposes);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::set_bindposes", &SetBindposes);
REGISTER_INTERNAL_CALL("ZentuEngine.Mesh::CombineMeshes", &CombineMeshesBinding);

// The mesh operations behind the script class Mesh.
#include <cmath>
#include <cstring>
#include <memory>
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/StripBuilder.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/StridedCopy.h"

namespace
{
  void ReportChannelSize(const char* name, const Object* mesh)
  {
    ErrorStringObject(FormatToString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", name).c_str(), mesh);
  }
}

// Returns true when the array was copied, and the setters below call MarkModified only then. An
// empty array still notifies the users here, while one of the wrong length is reported and changes
// nothing.
template<class T>
bool Mesh::SetChannelChecked(int channel, const char* name, const T* data, uint32_t count)
{
  WaitOnCPUFence();
  if (data == nullptr || count == 0)
  {
    // An empty array keeps the channel and its data.
    m_VerticesDirty = true;
    SendToUsers(kDidModifyMesh);
    return false;
  }
  if (count != GetVertexCount())
  {
    ReportChannelSize(name, this);
    return false;
  }
  // The channel has to exist before its pointer and stride are fetched below, since adding one
  // changes the layout that both describe.
  if (!HasChannel(channel))
    FormatVertices(GetChannelMask() | (1u << channel));
  uint8_t* dst = m_VertexData.GetChannelPointer(channel);
  const uint32_t stride = m_VertexData.GetChannel(channel).stride;
  // The source is tightly packed but the destination is strided: with a stride of 24, elements 0,
  // 1 and 2 go to byte offsets 0, 24 and 48.
  for (uint32_t i = 0; i < count; ++i)
    std::memcpy(dst + size_t(i) * stride, &data[i], sizeof(T));
  return true;
}

void Mesh::SetNormals(const Vector3f* data, uint32_t count)
{
  if (SetChannelChecked(kShaderChannelNormal, "normals", data, count))
    MarkModified(kVertexChannelMaskNormal, false);
}

void Mesh::SetTangents(const Vector4f* data, uint32_t count)
{
  if (SetChannelChecked(kShaderChannelTangent, "tangents", data, count))
    MarkModified(kVertexChannelMaskTangent, false);
}

// Set 0 goes to the first texture channel; every other value of set goes to the second and is
// reported as "uv2".
void Mesh::SetUv(int set, const Vector2f* data, uint32_t count)
{
  const int channel = set == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
  if (SetChannelChecked(channel, set == 0 ? "uv" : "uv2", data, count))
    MarkModified(1u << channel, false);
}

void Mesh::SetColors32(const ColorRGBA32* data, uint32_t count)
{
  // A refused array must leave here, or the loop below would swap red and blue in the colours
  // already stored.
  if (!SetChannelChecked(kShaderChannelColor, "colors", data, count))
    return;
  if (m_ColorsSwizzled)
  {
    // The input is in RGBA order, so it is copied as it is and the red and blue bytes are then
    // exchanged in place.
    StrideIterator<ColorRGBA32> c = GetColorChannel();
    for (uint32_t i = 0; i < count; ++i)
      std::swap(c[i].r, c[i].b);
  }
  MarkModified(kVertexChannelMaskColor, false);
}

// Converts to 8-bit colours and leaves the storing and swizzling to SetColors32. The length is
// checked first, so that a wrong one is reported without converting anything.
void Mesh::SetColors(const ColorRGBAf* data, uint32_t count)
{
  if (data == nullptr || count == 0)
  {
    SetColors32(nullptr, 0);
    return;
  }
  if (count != GetVertexCount())
  {
    ReportChannelSize("colors", this);
    return;
  }
  std::vector<ColorRGBA32> converted(count);
  for (uint32_t i = 0; i < count; ++i)
    converted[i] = ColorRGBA32(data[i]);
  SetColors32(converted.data(), count);
}

// The caller provides room for GetVertexCount() entries. Without a colour channel, out is left
// untouched. A swizzled colour is put back in RGBA order before scaling, so a byte of 51 comes out
// as 0.2 in the right component.
void Mesh::GetColors(ColorRGBAf* out) const
{
  const uint8_t* p = m_VertexData.GetChannelPointer(kShaderChannelColor);
  if (p == nullptr)
    return;
  const uint32_t stride = m_VertexData.GetChannel(kShaderChannelColor).stride;
  for (uint32_t i = 0; i < GetVertexCount(); ++i)
  {
    ColorRGBA32 c;
    std::memcpy(&c, p + size_t(i) * stride, 4);
    if (m_ColorsSwizzled)
      std::swap(c.r, c.b);
    out[i] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
  }
}

void Mesh::SetVertices(const Vector3f* data, uint32_t count)
{
  // The script binding refuses 65536 vertices or more; the static batcher's combined
  // meshes may hold exactly 65536, which 16-bit indices still address.
  if (count != 0 && data == nullptr)
    count = 0;
  // Assigning positions is what sets the vertex count, so the other channel setters compare their
  // arrays with the length given here. A null array counts as an empty one.
  WaitOnCPUFence();
  const uint32_t old = GetVertexCount();
  if (count != old)
  {
    ResizeVertices(count, GetChannelMask() | kVertexChannelMaskVertex);
    // The copy below fills only positions, so the vertices gained need defaults in the remaining
    // channels: growing from 4 to 6 initialises 2 vertices from index 4 on.
    const uint32_t others = GetChannelMask() & ~kVertexChannelMaskVertex;
    if (old != 0 && count > old && others != 0)
      InitChannelsToDefault(old, count - old, others);
  }
  else if (!HasChannel(kShaderChannelVertex) && count != 0)
    FormatVertices(GetChannelMask() | kVertexChannelMaskVertex);
  const StrideIterator<Vector3f> v = GetVertexBegin();
  if (v.pointer != nullptr)
    CopyStridedElements<sizeof(Vector3f)>(reinterpret_cast<uint8_t*>(v.pointer), v.stride,
                                          reinterpret_cast<const uint8_t*>(data), sizeof(Vector3f), GetVertexCount());
  // The collision mesh and the cached bone bounds derive from the old positions, so both are
  // invalidated even when the vertex count stays the same.
  m_VerticesDirty = true;
  m_CollisionMesh.MarkStale();
  m_CachedBonesBounds.clear();
  SendToUsers(kDidModifyMesh);
  // With an unchanged count this method leaves the bounds as they were; a caller who moves
  // vertices has to recalculate them separately.
  if (count != old)
    RecalculateBounds();
}

// An empty array removes the skin and counts as success. One of the wrong length returns false and
// keeps the old weights, although the skin caches have been cleared by then.
bool Mesh::SetBoneWeights(const BoneInfluence* data, uint32_t count)
{
  WaitOnCPUFence();
  ClearSkinCaches();
  if (data == nullptr || count == 0)
  {
    m_Skin.clear();
    return true;
  }
  if (count != GetVertexCount())
  {
    ErrorStringWithInstanceID("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", GetInstanceID());
    return false;
  }
  m_Skin.assign(data, data + count);
  SendToUsers(kDidModifyMesh);
  m_CachedBonesBounds.clear();
  return true;
}

void Mesh::SetBindposes(const Matrix4x4f* data, uint32_t count)
{
  // With a null array the count becomes 0, so the range passed to assign is empty and the bind
  // poses are cleared.
  if (data == nullptr)
    count = 0;
  m_BindPose.assign(data, data + count);
}

void ComputeVertexNormals(const uint8_t* positions, uint32_t positionStride, const uint32_t* triangles, uint32_t vertexCount,
                          uint32_t triangleCount, uint8_t* normals, uint32_t normalStride)
{
  // Sums in a packed array of their own: the strided channels share the vertex block,
  // which would make every sum reload what it just wrote.
  dynamic_array<Vector3f> sums(vertexCount, Vector3f(0, 0, 0), kMemGeometry);
  // The positions are gathered here first, so the triangle loop can index them directly without
  // the stride.
  dynamic_array<Vector3f> packed(kMemGeometry);
  packed.resize_uninitialized(vertexCount);
  for (uint32_t i = 0; i < vertexCount; ++i)
    std::memcpy(&packed[i], positions + size_t(i) * positionStride, 12);
  Vector3f* sum = sums.data();
  const Vector3f* p = packed.data();
  for (uint32_t t = 0; t < triangleCount; ++t)
  {
    const uint32_t a = triangles[t * 3], b = triangles[t * 3 + 1], c = triangles[t * 3 + 2];
    // A triangle with one bad index is skipped whole, so it adds nothing to its valid corners
    // either.
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
      continue;
    // The cross product is not normalised, so its length is twice the triangle's area and larger
    // faces weigh more. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1); doubling both edges gives
    // (0,0,4).
    const Vector3f e1 = p[b] - p[a], e2 = p[c] - p[a];
    const Vector3f f(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    sum[a] = sum[a] + f;
    sum[b] = sum[b] + f;
    sum[c] = sum[c] + f;
  }
  for (uint32_t i = 0; i < vertexCount; ++i)
  {
    Vector3f n = sum[i];
    const float sq = n.x * n.x + n.y * n.y + n.z * n.z;
    // A vertex with no usable triangle, or whose faces cancel out, keeps a zero normal instead of
    // dividing by zero.
    if (sq != 0.0f)
    {
      const float inv = 1.0f / std::sqrt(sq);
      n = Vector3f(n.x * inv, n.y * inv, n.z * inv);
    }
    std::memcpy(normals + size_t(i) * normalStride, &n, 12);
  }
}

void Mesh::RecalculateNormals()
{
  WaitOnCPUFence();
  if (GetVertexCount() != 0 && HasChannel(kShaderChannelVertex))
  {
    // This may rebuild the vertex block, so both channel pointers, the strides and the vertex
    // count are read after it.
    FormatVertices(GetChannelMask() | kVertexChannelMaskNormal);
    // Damaged vertex data the new layout could not hold leaves no channel to write.
    uint8_t* normals = m_VertexData.GetChannelPointer(kShaderChannelNormal);
    const uint8_t* positions = m_VertexData.GetChannelPointer(kShaderChannelVertex);
    if (normals != nullptr && positions != nullptr && GetVertexCount() != 0)
    {
      // The triangle list covers submeshes stored as strips too, because ComputeVertexNormals
      // expects three indices per face.
      MeshIndexList triangles;
      GetTriangles(triangles);
      ComputeVertexNormals(positions, m_VertexData.GetChannel(kShaderChannelVertex).stride, triangles.data(), GetVertexCount(),
                           uint32_t(triangles.size() / 3), normals, m_VertexData.GetChannel(kShaderChannelNormal).stride);
    }
  }
  m_VerticesDirty = true;
  SendToUsers(kDidModifyMesh);
}

void Mesh::Optimize()
{
  WaitOnCPUFence();
  // The strips first, straight from each submesh's own indices: a submesh whose strip
  // will be set gets its box from the strip, so the box of its list is not worked out
  // in between. Setting a strip fails only on refs past the vertices (and says so).
  const uint32_t count = GetSubMeshCount();
  std::unique_ptr<StripBuilder[]> builders(new StripBuilder[count]);
  std::unique_ptr<StripResult[]> strips(new StripResult[count]);
  std::unique_ptr<uint8_t[]> built(new uint8_t[count]);
  std::unique_ptr<uint8_t[]> boxFromStrip(new uint8_t[count]);
  for (uint32_t i = 0; i < count; ++i)
  {
    const SubMesh& sm = m_SubMeshes[i];
    // The chain stops at the first failure: a submesh that is already a strip, has no whole
    // triangle or cannot be converted stays as it is.
    built[i] = sm.isTriStrip == 0 && sm.indexCount / 3 != 0 && builders[i].Init(sm.indexCount / 3, GetSubMeshIndexPointer(i), nullptr) &&
               builders[i].Compute(strips[i]);
    // The strip holds the same refs as the triangles, so their range is the strip's.
    boxFromStrip[i] = built[i] && strips[i].maxRef < GetVertexCount();
  }
  // Runs while the submeshes still hold their old indices, and leaves out those whose box will
  // come with the strip.
  RecalculateBoundsExcept(boxFromStrip.get());
  for (uint32_t i = 0; i < count; ++i)
    if (built[i])
    {
      // The known range is handed over only when its highest ref is below the vertex count;
      // otherwise null is passed and the range is not relied on.
      const uint32_t range[2] = {strips[i].minRef, strips[i].maxRef};
      SetSubMeshIndicesWithRange(strips[i].indices, strips[i].lengths[0], i, 0x6, boxFromStrip[i] ? range : nullptr);
    }
  m_IndicesDirty = true;
  m_CollisionMesh.MarkStale();
  m_CachedBonesBounds.clear();
  SendToUsers(kDidModifyMesh);
}

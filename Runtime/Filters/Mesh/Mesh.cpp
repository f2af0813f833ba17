/*
 * Edits a mesh's vertex channels, splices index runs into the one buffer its submeshes share, and
 * derives triangles and bounds from them. Resizing vertex or index storage waits on the device
 * fence first, because the device may still be reading the old bytes. New indices are checked,
 * spliced in, followed by the submesh's count, vertex range and box, and then reported through
 * MarkModified, which sets the dirty flags, drops derived data and messages the object users.
 * Vertex resizing leaves dirty marking and bounds to its caller, so the usual order is resize,
 * fill, set indices, recalculate bounds.
 */
#include "Runtime/Filters/Mesh/Mesh.h"
#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include "Runtime/Allocator/MemoryBudget.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/FormatToString.h"

IMPLEMENT_ENGINE_CLASS(Mesh, nullptr, nullptr)

namespace
{
  // The box for a mesh or submesh with no points. An untouched accumulator would instead give an
  // inverted box running from plus to minus infinity.
  const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

  // Turns the two corners of a MinMaxBox into the centre and extent an AABB is built from.
  AABB BoxOf(const MinMaxBox& box) { return AABB(box.GetCenter(), box.GetExtent()); }

  // MinMaxBox::ExtendToPoint's comparisons on six scalars: kept in registers where the
  // box's vectors went through the stack at every point.
  struct PointBounds
  {
    // Starting at plus and minus infinity lets the first finite point replace both ends. The later
    // members copy minX and maxX, so the declaration order matters.
    float minX = std::numeric_limits<float>::infinity(), minY = minX, minZ = minX;
    float maxX = -minX, maxY = maxX, maxZ = maxX;
    void Add(const Vector3f& p)
    {
      // When a comparison involves a NaN it is false and p is taken, so a NaN coordinate is stored
      // and then replaced by the next point. Swapping the operands would change that, and with it
      // the match with PackedPointBounds.
      minX = minX < p.x ? minX : p.x;
      minY = minY < p.y ? minY : p.y;
      minZ = minZ < p.z ? minZ : p.z;
      maxX = maxX > p.x ? maxX : p.x;
      maxY = maxY > p.y ? maxY : p.y;
      maxZ = maxZ > p.z ? maxZ : p.z;
    }
    AABB Box() const { return BoxOf(MinMaxBox(Vector3f(minX, minY, minZ), Vector3f(maxX, maxY, maxZ))); }
  };

  // The same comparisons on x, y and z in one register: minps and maxps keep the first
  // operand exactly when the scalar tests above do, so the box is the same to the bit.
  struct PackedPointBounds
  {
    __m128 lo = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 hi = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    void Add(const uint8_t* xyz)
    {
      // Loads exactly 12 bytes, eight for x and y and four for z. A plain 16-byte load would run
      // past the end of the buffer on the last vertex of a tightly packed position channel.
      int32_t z;
      std::memcpy(&z, xyz + 8, sizeof(z));
      const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(xyz)));
      const __m128 p = _mm_movelh_ps(xy, _mm_castsi128_ps(_mm_cvtsi32_si128(z)));
      // The accumulator must stay the first operand: minps and maxps return the second one when
      // either is NaN, which is what the scalar tests in PointBounds do.
      lo = _mm_min_ps(lo, p);
      hi = _mm_max_ps(hi, p);
    }
    AABB Box() const
    {
      // The fourth lane only ever sees the zero that fills the upper part of p, so it is stored
      // and ignored.
      float l[4], h[4];
      _mm_storeu_ps(l, lo);
      _mm_storeu_ps(h, hi);
      return BoxOf(MinMaxBox(Vector3f(l[0], l[1], l[2]), Vector3f(h[0], h[1], h[2])));
    }
  };
}

Mesh::Mesh(MemoryLabel label, CreationKind kind)
  : NamedObject(label, kind)
  , m_MeshCompression(0)
  , m_MeshUsageFlags(0)
  , m_IndexBuffer(kMemVertexData)
  , m_SubMeshes(kMemGeometry)
  , m_BindPose(kMemGeometry)
  , m_CachedBonesBounds(STLAllocator<MinMaxBox>(kMemGeometry))
  , m_Skin(kMemGeometry)
  , m_CachedSkin2(kMemGeometry)
  , m_CachedSkin1(kMemGeometry)
  , m_MaxBoneIndex(-1)
  , m_MinBoneIndex(0)
  , m_LocalAABB(kZeroBox)
  , m_CurrentCPUFence(0)
  , m_WaitOnCPUFence(false)
  , m_Owner(0)
  , m_VBO(nullptr)
  , m_ChannelsInVBO(0)
  , m_MissingChannelsInVBO(0)
  , m_VerticesDirty(true)
  , m_IndicesDirty(true)
  , m_ColorsSwizzled(false)
{
  // A new mesh has one empty submesh, so indices can be set on submesh 0 without calling
  // SetSubMeshCount first.
  m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
  // The order matters: the device must be done with the mesh before anything is freed, and the
  // object users hear kDidDeleteMesh while its data and buffer still exist. Intermediate users get
  // no message; their node data is set to null so that they can tell the mesh is gone.
  WaitOnCPUFence();
  SendToUsers(kDidDeleteMesh);
  for (IntrusiveListNode* n = m_IntermediateUsers.First(); n != m_IntermediateUsers.End(); n = n->GetNext())
    n->SetData(nullptr);
  // Without a device there is nothing to hand the buffer back to, so the pointer is only dropped.
  if (m_VBO != nullptr && HasGfxDevice())
    GetGfxDevice().DeleteVBO(m_VBO);
  m_VBO = nullptr;
  m_ObjectUsers.Clear();
  m_IntermediateUsers.Clear();
}

void Mesh::Reset()
{
  Super::Reset();
}

void Mesh::SendToUsers(const MessageIdentifier& message)
{
  // A user may leave the list while it hears the message.
  IntrusiveListNode* n = m_ObjectUsers.First();
  while (n != m_ObjectUsers.End())
  {
    IntrusiveListNode* next = n->GetNext();
    // A node whose data is null stays in the list but is passed over.
    if (Object* user = n->GetData<Object>())
    {
      MessageArgument argument;
      user->SendEngineMessage(message, argument);
    }
    n = next;
  }
}

void Mesh::WaitOnCPUFence()
{
  // The flag makes the wait happen once per SetCPUFence; later edits return here until a new fence
  // is set.
  if (!m_WaitOnCPUFence)
    return;
  if (HasGfxDevice())
    GetGfxDevice().WaitOnCPUFence(m_CurrentCPUFence);
  m_WaitOnCPUFence = false;
}

void Mesh::MarkModified(uint32_t changedChannels, bool indicesChanged)
{
  m_IndicesDirty |= indicesChanged;
  m_VerticesDirty |= changedChannels != 0;
  // Collision data and bone bounds depend only on positions and triangles, so a change to normals,
  // colours or UVs keeps them. The message goes out last, when users already see the new flags.
  if ((changedChannels & kVertexChannelMaskVertex) != 0 || indicesChanged)
  {
    m_CollisionMesh.MarkStale();
    m_CachedBonesBounds.clear();
  }
  SendToUsers(kDidModifyMesh);
}

// ---- Vertices ----

uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels, const StreamInfoArray* templateStreams)
{
  // The old mask has to be read before the resize, since the result is the set of channels that
  // were not there before. Going from mask 0x3 to 0x9 returns 0x8 and drops 0x2. The caller can
  // pass the result to InitChannelsToDefault.
  const uint32_t previous = GetChannelMask();
  if (count == GetVertexCount() && channels == previous)
    return 0;
  WaitOnCPUFence();
  m_VertexData.Resize(count, channels, templateStreams);
  // A skin is either empty or has one influence per vertex. Added vertices get zero weights on
  // bone 0, and an unskinned mesh stays unskinned.
  if (!m_Skin.empty())
  {
    BoneInfluence zero = {};
    m_Skin.resize_initialized(GetVertexCount(), zero);
  }
  return channels & ~previous;
}

uint32_t Mesh::FormatVertices(uint32_t channels)
{
  // Only bits not yet present count as added. With mask 0x3 and a request for 0xA, this is 0x8 and
  // the mesh ends up with 0xB. If nothing is new, there is no wait, no resize and no message.
  const uint32_t added = channels & ~GetChannelMask();
  if (added == 0)
    return 0;
  WaitOnCPUFence();
  // Channels are only ever added here.
  m_VertexData.Resize(GetVertexCount(), channels | GetChannelMask(), nullptr);
  SendToUsers(kDidModifyMesh);
  return added;
}

void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels)
{
  // Fills the vertices from first onward in those requested channels that exist. It neither waits
  // on the fence nor marks the mesh dirty, so it belongs between the resize and MarkModified.
  const uint32_t total = GetVertexCount();
  if (first >= total)
    return;
  // Comparing with total - first avoids overflow in first + count. With 10 vertices, first 8 and
  // count 0xFFFFFFFF, the count becomes 2. The early return above keeps the subtraction from
  // wrapping.
  if (count > total - first)
    count = total - first;
  const uint32_t end = first + count;
  if ((channels & kVertexChannelMaskVertex) && HasChannel(kShaderChannelVertex))
  {
    StrideIterator<Vector3f> it = GetVertexBegin();
    for (uint32_t i = first; i < end; ++i) it[i] = Vector3f(0, 0, 0);
  }
  if ((channels & kVertexChannelMaskNormal) && HasChannel(kShaderChannelNormal))
  {
    StrideIterator<Vector3f> it = GetNormalChannel();
    for (uint32_t i = first; i < end; ++i) it[i] = Vector3f(0, 0, 0);
  }
  if ((channels & kVertexChannelMaskColor) && HasChannel(kShaderChannelColor))
  {
    StrideIterator<ColorRGBA32> it = GetColorChannel();
    // Missing colours become opaque white, unlike the other channels, which start at zero.
    for (uint32_t i = first; i < end; ++i) it[i] = ColorRGBA32(255, 255, 255, 255);
  }
  if ((channels & kVertexChannelMaskTexCoord0) && HasChannel(kShaderChannelTexCoord0))
  {
    StrideIterator<Vector2f> it = GetUVChannel(0);
    for (uint32_t i = first; i < end; ++i) it[i] = Vector2f(0, 0);
  }
  if ((channels & kVertexChannelMaskTangent) && HasChannel(kShaderChannelTangent))
  {
    StrideIterator<Vector4f> it = GetTangentChannel();
    for (uint32_t i = first; i < end; ++i) it[i] = Vector4f(0, 0, 0, 0);
  }
  if ((channels & kVertexChannelMaskTexCoord1) && HasChannel(kShaderChannelTexCoord1))
  {
    // The second UV set starts as a copy of the first. It must come after the TexCoord0 block, so
    // that when both are requested it copies the defaults just written there and not uninitialised
    // data.
    StrideIterator<Vector2f> uv1 = GetUVChannel(1);
    const bool hasUV0 = HasChannel(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> uv0 = GetUVChannel(0);
    for (uint32_t i = first; i < end; ++i) uv1[i] = hasUV0 ? uv0[i] : Vector2f(0, 0);
  }
}

void Mesh::CopyVertices(Vector3f* out) const
{
  // Packs the strided positions tightly into out, which needs room for GetVertexCount() entries.
  // If the mesh has no positions, out is left untouched.
  const uint8_t* p = m_VertexData.GetChannelPointer(kShaderChannelVertex);
  if (p == nullptr)
    return;
  const uint32_t stride = m_VertexData.GetChannel(kShaderChannelVertex).stride;
  for (uint32_t i = 0; i < GetVertexCount(); ++i)
    std::memcpy(&out[i], p + size_t(i) * stride, sizeof(Vector3f));
}

void Mesh::CopyUVs(int set, Vector2f* out) const
{
  // Set 0 is the first UV channel and any other number selects the second.
  const int channel = set == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
  const uint8_t* p = m_VertexData.GetChannelPointer(channel);
  if (p == nullptr)
    return;
  const uint32_t stride = m_VertexData.GetChannel(channel).stride;
  for (uint32_t i = 0; i < GetVertexCount(); ++i)
    std::memcpy(&out[i], p + size_t(i) * stride, sizeof(Vector2f));
}

// ---- Indices and submeshes ----

bool Mesh::IndicesInRange(uint32_t limit, const void* indices, uint32_t count, bool indices16) const
{
  // A null list means the mesh's whole own index buffer, across all submeshes, and count and
  // indices16 are then ignored. The limit is exclusive, and an empty list passes.
  if (indices == nullptr)
  {
    const uint16_t* all = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
    for (uint32_t i = 0; i < GetIndexCount(); ++i)
      if (all[i] >= limit)
        return false;
    return true;
  }
  if (indices16)
  {
    const uint16_t* p = static_cast<const uint16_t*>(indices);
    for (uint32_t i = 0; i < count; ++i)
      if (p[i] >= limit)
        return false;
    return true;
  }
  const uint32_t* p = static_cast<const uint32_t*>(indices);
  for (uint32_t i = 0; i < count; ++i)
    if (p[i] >= limit)
      return false;
  return true;
}

bool Mesh::SetSubMeshIndices(const void* indices, uint32_t count, uint32_t submeshIndex, uint32_t flags)
{
  // The null range makes the callee check each index against the vertex count and scan for the
  // range itself.
  return SetSubMeshIndicesWithRange(indices, count, submeshIndex, flags, nullptr);
}

bool Mesh::SetSubMeshIndicesWithRange(const void* indices, uint32_t count, uint32_t submeshIndex, uint32_t flags, const uint32_t* range)
{
  const bool indices16 = (flags & kSubMeshIndices16) != 0;
  const bool strip = (flags & kSubMeshIndicesStrip) != 0;
  // All checks come before the first write, so a failed call leaves the mesh as it was. A null
  // list with count 0 is allowed and empties the submesh.
  if (indices == nullptr && count != 0)
  {
    ErrorStringWithInstanceID("failed setting triangles. triangles is NULL", GetInstanceID());
    return false;
  }
  if (submeshIndex >= GetSubMeshCount())
  {
    ErrorStringWithInstanceID("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
    return false;
  }
  if (!strip && count % 3 != 0)
  {
    ErrorStringWithInstanceID("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", GetInstanceID());
    return false;
  }
  // A caller that passes a range vouches for its indices, so this scan is skipped for it.
  if (range == nullptr && !IndicesInRange(GetVertexCount(), indices, count, indices16))
  {
    ErrorStringWithInstanceID("Failed setting triangles. Some indices are referencing out of bounds vertices.", GetInstanceID());
    return false;
  }
  WaitOnCPUFence();

  SubMesh& sm = m_SubMeshes[submeshIndex];
  const size_t oldBytes = size_t(sm.indexCount) * 2;
  const size_t newBytes = size_t(count) * 2;
  if (newBytes > oldBytes)
  {
    // Grow once and move only the bytes behind the range.
    const size_t grow = newBytes - oldBytes;
    // Say submesh 0 has 6 indices, submesh 1 has 3, and submesh 0 is set to 9. Then grow is 6, at
    // is 12 and tail is 6, and bytes 12 to 17 move to 18. The tail must be measured before the
    // resize, and data() read again after it, because growing may move the storage.
    const size_t at = size_t(sm.firstByte) + oldBytes;
    const size_t tail = m_IndexBuffer.size() - at;
    m_IndexBuffer.resize_uninitialized(m_IndexBuffer.size() + grow);
    std::memmove(m_IndexBuffer.data() + at + grow, m_IndexBuffer.data() + at, tail);
    std::memset(m_IndexBuffer.data() + at, 0, grow);
  }
  else if (newBytes < oldBytes)
  {
    // Only the bytes behind the range move: the range itself is written below.
    const size_t at = size_t(sm.firstByte) + oldBytes;
    const size_t tail = m_IndexBuffer.size() - at;
    // The move has to come before the resize, which would otherwise cut off the bytes still
    // waiting to be moved.
    std::memmove(m_IndexBuffer.data() + sm.firstByte + newBytes, m_IndexBuffer.data() + at, tail);
    m_IndexBuffer.resize_uninitialized(m_IndexBuffer.size() - (oldBytes - newBytes));
  }

  // The submeshes lie back to back, so a new count here shifts the start of each later one: 9
  // indices from byte 0 put the next submesh at byte 18.
  sm.indexCount = count;
  sm.isTriStrip = strip ? 2 : 0;
  for (size_t i = submeshIndex + 1; i < m_SubMeshes.size(); ++i)
    m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + 2 * m_SubMeshes[i - 1].indexCount;

  uint16_t* dst = reinterpret_cast<uint16_t*>(m_IndexBuffer.data() + sm.firstByte);
  if (indices16)
  {
    if (count > 0)  // an empty mesh's buffer has no data pointer
      std::memcpy(dst, indices, size_t(count) * sizeof(uint16_t));
  }
  else
    for (uint32_t i = 0; i < count; ++i)
      dst[i] = uint16_t(static_cast<const uint32_t*>(indices)[i]);

  // The indices must already be in place here, because a strip's triangles are counted from its
  // contents. For a list, 12 indices are simply 4 triangles.
  sm.triangleCount = strip ? uint32_t(CountStripTriangles16(dst, int(count))) : count / 3;
  if (flags & kSubMeshIndicesDontComputeBounds)
  {
    // Without computing, the submesh claims the whole vertex range and the mesh's current box, and
    // no kDidModifyBounds is sent.
    sm.firstVertex = 0;
    sm.vertexCount = GetVertexCount();
    sm.localAABB = m_LocalAABB;
  }
  else
  {
    if (range != nullptr)
    {
      // Both ends of the range are included, so {4, 9} gives first vertex 4 and a count of 6.
      sm.firstVertex = range[0];
      sm.vertexCount = range[1] - range[0] + 1;
    }
    else
      UpdateSubMeshVertexRange(submeshIndex);
    // Updates only this submesh's box. The box of the whole mesh covers the vertices, which have
    // not changed.
    RecalculateSubmeshBounds(submeshIndex);
  }
  // The zero mask leaves the vertex dirty flag alone, so only the indices are marked for upload.
  MarkModified(0, true);
  return true;
}

bool Mesh::SetTrianglesOrStrip(const uint32_t* indices, uint32_t count, uint32_t submesh, bool strip)
{
  // 0x4 is kSubMeshIndicesRebuildCollision, and 0x6 adds kSubMeshIndicesStrip. The 16-bit bit
  // stays clear because the input is 32-bit.
  return SetSubMeshIndices(indices, count, submesh, strip ? 0x6 : 0x4);
}

bool Mesh::SetTrianglesOrStrip16(const uint16_t* indices, uint32_t count, uint32_t submesh, bool strip)
{
  return SetSubMeshIndices(indices, count, submesh, strip ? 0x7 : 0x5);
}

void Mesh::SetSubMeshCount(uint32_t count)
{
  WaitOnCPUFence();
  if (count == 0)
  {
    m_IndexBuffer.clear();
    m_SubMeshes.clear();
    return;
  }
  if (count < GetSubMeshCount())
  {
    // Submeshes are stored in order, so the first one dropped starts where the kept indices end.
    // The minimum keeps the resize from growing the buffer if that start lies beyond its end.
    m_IndexBuffer.resize_uninitialized(std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
    m_SubMeshes.resize_uninitialized(count);
    return;
  }
  if (count > GetSubMeshCount())
  {
    // All of the room at once, so that a count whose submeshes cannot be made leaves the
    // mesh as it was instead of growing until an allocation fails.
    if (!TableFitsInMemory(count, sizeof(SubMesh)) || !m_SubMeshes.reserve(count))
    {
      ErrorStringWithInstanceID(FormatToString("Failed setting the submesh count. %u submeshes can not be made.", count).c_str(), GetInstanceID());
      return;
    }
    // Each added submesh is empty and starts at the end of the buffer, which is a valid place for
    // SetSubMeshIndices to splice in its first indices.
    SubMesh sm;
    sm.firstByte = uint32_t(m_IndexBuffer.size());
    m_SubMeshes.resize_initialized(count, sm);
    RecalculateBounds();
  }
}

const uint16_t* Mesh::GetSubMeshIndexPointer(uint32_t submesh) const
{
  if (submesh >= GetSubMeshCount())
    return nullptr;
  // firstByte counts bytes, so it is added before the cast to 16-bit indices. The pointer is good
  // until the index buffer next changes.
  return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[submesh].firstByte);
}

uint32_t Mesh::GetTotalTriangleCount() const
{
  uint32_t total = 0;
  for (const SubMesh& sm : m_SubMeshes)
    total += sm.triangleCount;
  return total;
}

void Mesh::AppendTriangles(MeshIndexList& out, uint32_t submesh) const
{
  if (submesh >= GetSubMeshCount())
  {
    ErrorStringWithInstanceID("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
    return;
  }
  const SubMesh& sm = m_SubMeshes[submesh];
  const uint16_t* p = GetSubMeshIndexPointer(submesh);
  if (sm.isTriStrip != 0)
  {
    // Each index from the third on forms a triangle with the two before it. Writing the test as k
    // + 2 keeps strips shorter than three from wrapping below zero.
    for (uint32_t k = 0; k + 2 < sm.indexCount; ++k)
    {
      const uint32_t a = p[k], b = p[k + 1], c = p[k + 2];
      // Repeated indices join strips together and cover no area. Skipping such a triangle still
      // advances k, so the winding of the ones after it stays right.
      if (a == b || a == c || b == c)
        continue;
      // Every second triangle of a strip is wound the other way, so its first two indices are
      // swapped. The strip 0 1 2 3 gives 0 1 2 and then 2 1 3.
      if (k & 1)
      {
        out.push_back(b);
        out.push_back(a);
      }
      else
      {
        out.push_back(a);
        out.push_back(b);
      }
      out.push_back(c);
    }
  }
  else
    out.insert(out.end(), p, p + sm.indexCount);
}

void Mesh::GetTriangles(MeshIndexList& out) const
{
  out.clear();
  for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
    AppendTriangles(out, i);
}

void Mesh::GetSubMeshTriangles(MeshIndexList& out, uint32_t submesh) const
{
  out.clear();
  AppendTriangles(out, submesh);
}

void Mesh::GetTriangleStrip(MeshIndexList& out, uint32_t submesh) const
{
  out.clear();
  if (submesh >= GetSubMeshCount())
  {
    ErrorStringWithInstanceID("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
    return;
  }
  const SubMesh& sm = m_SubMeshes[submesh];
  // A submesh stored as a list gives an empty result without an error.
  if (sm.isTriStrip == 0)
    return;
  const uint16_t* p = GetSubMeshIndexPointer(submesh);
  out.assign(p, p + sm.indexCount);
}

bool Mesh::GetTriangle(uint32_t triangle, uint32_t* out) const
{
  // Triangles are numbered across all submeshes after strips are unrolled and their degenerate
  // triangles dropped. The full list is rebuilt on each call, so use GetTriangles to walk many. On
  // false, out is not written.
  MeshIndexList all;
  GetTriangles(all);
  // 64 bits: a large triangle number must not wrap into range.
  if (uint64_t(triangle) * 3 + 3 > all.size())
    return false;
  out[0] = all[size_t(triangle) * 3];
  out[1] = all[size_t(triangle) * 3 + 1];
  out[2] = all[size_t(triangle) * 3 + 2];
  return true;
}

// ---- Bounds ----

void Mesh::ComputeSubMeshBox(SubMesh& sm) const
{
  const uint8_t* positions = m_VertexData.GetChannelPointer(kShaderChannelVertex);
  if (sm.indexCount == 0 || positions == nullptr)
  {
    sm.localAABB = kZeroBox;
    return;
  }
  const uint32_t stride = m_VertexData.GetChannel(kShaderChannelVertex).stride;
  const uint32_t vertexCount = GetVertexCount();
  const uint16_t* p = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + sm.firstByte);
  PackedPointBounds box;
  // If no index was usable, the box would still be infinite and inverted, so the zero box is used.
  bool any = false;
  for (uint32_t i = 0; i < sm.indexCount; ++i)
  {
    // Vertices can be resized without touching the indices, so an index may point past the current
    // vertices. It is skipped and its position never read.
    if (p[i] >= vertexCount)
      continue;
    box.Add(positions + size_t(p[i]) * stride);
    any = true;
  }
  sm.localAABB = any ? box.Box() : kZeroBox;
}

void Mesh::RecalculateBounds() { RecalculateBoundsExcept(nullptr); }

void Mesh::RecalculateBoundsExcept(const uint8_t* leave)
{
  if (GetVertexCount() == 0 || !HasChannel(kShaderChannelVertex))
    m_LocalAABB = kZeroBox;
  else
  {
    // The mesh box covers every vertex, including those no triangle uses, while a submesh box
    // covers only the vertices its indices name.
    PointBounds box;
    StrideIterator<Vector3f> v = GetVertexBegin();
    const uint32_t count = GetVertexCount();
    for (uint32_t i = 0; i < count; ++i)
      box.Add(v[i]);
    m_LocalAABB = box.Box();
  }
  // leave holds one byte per submesh, and a nonzero byte keeps that box. The message follows once
  // all boxes are written.
  for (size_t i = 0; i < m_SubMeshes.size(); ++i)
    if (leave == nullptr || leave[i] == 0)
      ComputeSubMeshBox(m_SubMeshes[i]);
  SendToUsers(kDidModifyBounds);
}

void Mesh::RecalculateSubmeshBounds(uint32_t submesh)
{
  if (submesh >= GetSubMeshCount())
    return;
  ComputeSubMeshBox(m_SubMeshes[submesh]);
  SendToUsers(kDidModifyBounds);
}

void Mesh::UpdateSubMeshVertexRange(uint32_t submesh)
{
  if (submesh >= GetSubMeshCount())
    return;
  SubMesh& sm = m_SubMeshes[submesh];
  // Without this case the start values would survive the loop, and 0 - 0xFFFF + 1 would wrap to a
  // huge vertex count.
  if (sm.indexCount == 0)
  {
    sm.firstVertex = 0;
    sm.vertexCount = 0;
    return;
  }
  const uint16_t* p = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + sm.firstByte);
  uint16_t lo = 0xFFFF, hi = 0;
  for (uint32_t i = 0; i < sm.indexCount; ++i)
  {
    lo = std::min(lo, p[i]);
    hi = std::max(hi, p[i]);
  }
  // This is the span from lowest to highest index, not the number of distinct vertices: indices 5,
  // 9 and 7 give first vertex 5 and count 5.
  sm.firstVertex = lo;
  sm.vertexCount = uint32_t(hi) - lo + 1;
}

void Mesh::SetBounds(const AABB& bounds)
{
  // Replaces only the mesh's box, which lasts until the next RecalculateBounds; submesh boxes stay
  // as they are.
  m_LocalAABB = bounds;
  SendToUsers(kDidModifyBounds);
}

// ---- Whole mesh ----

void Mesh::Clear()
{
  WaitOnCPUFence();
  // The mask is read before the vertices go, so that MarkModified is told about the channels that
  // were removed.
  const uint32_t previous = GetChannelMask();
  m_SubMeshes.clear();
  m_SubMeshes.push_back(SubMesh());
  m_IndexBuffer.clear();
  if (GetVertexCount() != 0)
  {
    // Swapping with a local frees the old vertex storage at the end of this block.
    VertexData empty;
    m_VertexData.Swap(empty);
  }
  m_Skin.clear();
  m_ColorsSwizzled = false;
  ClearSkinCaches();
  MarkModified(previous, true);
}

Mesh* GetInstantiatedMesh(Mesh* mesh, Object* owner)
{
  // No owner counts as ID 0, which is also the owner of a newly constructed mesh. Such a mesh
  // asked for with a null owner is therefore returned itself, not copied.
  const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
  if (mesh != nullptr)
  {
    if (mesh->GetOwner() == ownerID)
      return mesh;
    Mesh* copy = static_cast<Mesh*>(AssignRuntimeInstanceID(Mesh::Produce(kMemBaseObject, kCreateObjectDefault)));
    CopyObjectData(*mesh, *copy);
    // Name and owner are set after the copy, so copying cannot overwrite them. A mesh called Rock
    // becomes Rock Instance.
    EngineString name(mesh->GetName());
    name += " Instance";
    copy->SetName(name.c_str());
    copy->SetOwner(ownerID);
    return copy;
  }
  // With no source mesh the owner gets an empty one under its own name, reset and then woken like
  // any newly created object.
  Mesh* fresh = static_cast<Mesh*>(AssignRuntimeInstanceID(Mesh::Produce(kMemBaseObject, kCreateObjectDefault)));
  fresh->Reset();
  if (owner != nullptr)
    fresh->SetName(owner->GetName());
  fresh->SetOwner(ownerID);
  fresh->Awake(kAwakeInstantiateOrCreate);
  return fresh;
}

// The stored form of a mesh, its compressed variant and the upgrades of stored
// versions 1 to 5.
#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Utilities/FormatToString.h"

namespace
{
  // Data of versions 1 to 5 is upgraded in TransferSafeRead, whose version tests have to be
  // extended when this number goes up.
  const int kMeshVersion = 6;

  // A triangle of version 1 data. The strings in this and the following stored types name fields
  // of the old format, so they must stay as they are even if the members are renamed.
  struct StoredFace
  {
    UInt16 v1 = 0, v2 = 0, v3 = 0;
    static const char* GetTypeString() { return "Face"; }
    template<class T> void Transfer(T& transfer)
    {
      transfer.Transfer(v1, "v1");
      transfer.Transfer(v2, "v2");
      transfer.Transfer(v3, "v3");
    }
  };
  struct StoredMeshData
  {
    std::vector<StoredFace> faces;
    std::vector<UInt16> strips;
    int triangleCount = 0;
    static const char* GetTypeString() { return "MeshData"; }
    template<class T> void Transfer(T& transfer)
    {
      transfer.Transfer(faces, "faces");
      transfer.Transfer(strips, "strips");
      // The 16-bit strip entries can end halfway through a 4-byte unit, so the stream is aligned
      // before the int.
      transfer.AlignTo4();
      transfer.Transfer(triangleCount, "triangleCount");
    }
  };
  struct StoredLOD
  {
    std::vector<StoredMeshData> meshData;
    static const char* GetTypeString() { return "LOD"; }
    template<class T> void Transfer(T& transfer) { transfer.Transfer(meshData, "m_MeshData"); }
  };
  // A per-vertex record of versions 1 and 2, which ConvertTangentSpace later splits between the
  // normal and tangent channels.
  struct StoredTangent
  {
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f tangent = Vector3f(0, 0, 0);
    float handedness = 0.0f;
    static const char* GetTypeString() { return "Tangent"; }
    template<class T> void Transfer(T& transfer)
    {
      transfer.Transfer(normal, "normal");
      transfer.Transfer(tangent, "tangent");
      transfer.Transfer(handedness, "handedness");
    }
  };

  // The largest of count indices, eight at a time (16-bit lanes compared with the sign
  // bit flipped, which plain SSE2 has).
  uint32_t HighestIndex(const uint16_t* p, uint32_t count)
  {
    typedef int16_t Lanes __attribute__((vector_size(16)));
    // Flipping the top bit makes signed order agree with unsigned order: 40000 becomes 7232 and 5
    // becomes -32763, so 40000 still compares higher. The starting lanes hold the flipped form of
    // 0.
    const Lanes flip = {INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN};
    Lanes best = flip;
    uint32_t k = 0;
    for (; k + 8 <= count; k += 8)
    {
      Lanes v;
      std::memcpy(&v, p + k, 16);
      v ^= flip;
      best = v > best ? v : best;
    }
    // Undoes the flip lane by lane. With no indices the result is 0, which a caller cannot tell
    // from a real index 0.
    int32_t highest = 0;
    for (int i = 0; i < 8; ++i)
      highest = std::max(highest, int32_t(uint16_t(best[i] ^ INT16_MIN)));
    // Takes what the blocks leave over: of 19 indices, 16 go through the lanes and 3 through here.
    for (; k < count; ++k)
      highest = std::max(highest, int32_t(p[k]));
    return uint32_t(highest);
  }

  // Exchanges the two bytes of each 16-bit index, so a second call restores the buffer. An odd
  // last byte is left alone.
  void SwapIndexBuffer(IndexBufferBytes& buffer)
  {
    for (size_t i = 0; i + 1 < buffer.size(); i += 2)
      std::swap(buffer[i], buffer[i + 1]);
  }

  template<class T>
  void CopyIntoChannel(Mesh& mesh, StrideIterator<T> channel, const std::vector<T>& values)
  {
    // A channel the mesh does not have is skipped, and the shorter of the vector and the vertex
    // count limits the copy, so old arrays of uneven length cannot write past the vertices.
    if (channel.pointer == nullptr)
      return;
    const size_t n = std::min<size_t>(values.size(), mesh.GetVertexCount());
    for (size_t i = 0; i < n; ++i)
      channel[i] = values[i];
  }
}

void Mesh::SwapIndexBytes()
{
  SwapIndexBuffer(m_IndexBuffer);
}

// Reverses the byte order of both raw buffers in place, for data that is held as plain bytes
// rather than typed fields.
void Mesh::SwapRawDataEndianness()
{
  SwapIndexBytes();
  m_VertexData.SwapEndianness();
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(kMeshVersion);
  // Such a visitor gets only what the base class transfers; none of the mesh's own fields are
  // shown to it.
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  // Stored colours are always in RGBA order.
  if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
    RestoreColorOrder();

  // This reader has a path of its own because it can ask for the stored version. The other
  // transfers use the current layout, in which the order of the calls below is the format.
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    TransferSafeRead(transfer);
    return;
  }
  else
  {
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kHideInEditorMask);
    // Keeps the raw buffers that follow at a 4-byte boundary after the compression setting;
    // reading and writing share this line, so they stay in step.
    transfer.AlignTo4();
    if constexpr (TransferFunction::kIsReading)
    {
      WaitOnCPUFence();
      constexpr bool kSwapped = std::is_same_v<TransferFunction, DirectBinaryReadSwapped>;
      if (m_MeshCompression != 0)
      {
        // With compression on, the plain fields are still present in the stream. They are read
        // into locals to move past them, while the bind poses go straight into the mesh because
        // they are stored plainly either way.
        IndexBufferBytes indices(kMemGeometry);
        BoneInfluenceArray skin(kMemGeometry);
        VertexData vertices;
        transfer.Transfer(indices, "m_IndexBuffer", kHideInEditorMask);
        transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
        transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
        transfer.Transfer(vertices, "m_VertexData", kHideInEditorMask);
      }
      else
      {
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
        // The index buffer is transferred as bytes, so a byte-swapping reader cannot know that
        // they form 16-bit values; they are swapped here once loaded.
        if constexpr (kSwapped)
          SwapIndexBytes();
        transfer.Transfer(m_Skin, "m_Skin", kHideInEditorMask);
        transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
        transfer.Transfer(m_VertexData, "m_VertexData", kHideInEditorMask);
        if constexpr (kSwapped)
          m_VertexData.SwapEndianness();
      }
      transfer.AlignTo4();
      // The compressed record is in the stream even for an uncompressed mesh, so it has to be read
      // in both cases and is unpacked only when compression is on.
      CompressedMesh compressed;
      transfer.Transfer(compressed, "m_CompressedMesh", kHideInEditorMask);
      if (m_MeshCompression != 0)
        compressed.Decompress(*this);
      // Read after Decompress, so the stored box is what the mesh ends up with.
      transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
      transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
      FinishRead();
    }
    else
    {
      if (m_MeshCompression != 0)
      {
        IndexBufferBytes indices(kMemGeometry);
        BoneInfluenceArray skin(kMemGeometry);
        VertexData vertices;
        transfer.Transfer(indices, "m_IndexBuffer", kHideInEditorMask);
        transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
        transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
        transfer.Transfer(vertices, "m_VertexData", kHideInEditorMask);
        transfer.AlignTo4();
        CompressedMesh compressed;
        // Packing is costly and pointless for a transfer that does not write, so those see an
        // empty record with the same fields.
        if constexpr (TransferFunction::kIsWriting)
          compressed.Compress(*this, m_MeshCompression);
        transfer.Transfer(compressed, "m_CompressedMesh", kHideInEditorMask);
      }
      else
      {
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
        transfer.Transfer(m_Skin, "m_Skin", kHideInEditorMask);
        transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
        transfer.Transfer(m_VertexData, "m_VertexData", kHideInEditorMask);
        transfer.AlignTo4();
        CompressedMesh compressed;
        transfer.Transfer(compressed, "m_CompressedMesh", kHideInEditorMask);
      }
      transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
      transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
    }
  }
}

// Reads current data and upgrades older versions step by step. The upgrades overlap: version 2
// sets atMost2 to atMost5 but not version1, so it takes the uncompressed path, builds channels
// from separate arrays, recomputes submesh ranges and converts tangent records.
void Mesh::TransferSafeRead(SafeBinaryRead& transfer)
{
  WaitOnCPUFence();
  const bool swaps = transfer.SwapsBytes();
  const bool atMost3 = transfer.IsStoredVersionAtMost(3);
  const bool atMost5 = transfer.IsStoredVersionAtMost(5);
  const bool atMost4 = transfer.IsStoredVersionAtMost(4);
  const bool version1 = transfer.IsStoredVersion(1);
  const bool atMost2 = transfer.IsStoredVersionAtMost(2);
  transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
  // Versions up to 3 go through the uncompressed path, whatever setting the mesh object held
  // before.
  if (atMost3)
    m_MeshCompression = 0;
  else
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kHideInEditorMask);
  if (m_MeshCompression != 0)
  {
    IndexBufferBytes indices(kMemGeometry);
    BoneInfluenceArray skin(kMemGeometry);
    VertexData vertices;
    transfer.Transfer(indices, "m_IndexBuffer", kHideInEditorMask);
    transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
    transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
    transfer.Transfer(vertices, "m_VertexData", kHideInEditorMask);
  }
  else
  {
    // Swapping before and after the transfer cancels out if the transfer leaves the buffer as it
    // is. If it fills the buffer, only the second swap touches the new bytes.
    if (swaps)
      SwapIndexBytes();
    transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
    if (swaps)
      SwapIndexBytes();
    transfer.Transfer(m_Skin, "m_Skin", kHideInEditorMask);
    transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
    if (atMost5)
    {
      std::vector<Vector3f> vertices, normals;
      std::vector<Vector2f> uv, uv1;
      std::vector<Vector4f> tangents;
      std::vector<ColorRGBA32> colors;
      transfer.Transfer(vertices, "m_Vertices");
      transfer.Transfer(uv, "m_UV");
      transfer.Transfer(uv1, "m_UV1");
      transfer.Transfer(tangents, "m_Tangents");
      transfer.Transfer(normals, "m_Normals");
      transfer.Transfer(colors, "m_Colors");
      // A channel is created only for an array that has entries, and the positions alone decide
      // the vertex count. With 100 positions and 40 uvs, the mesh gets 100 vertices and uvs 40 to
      // 99 keep the default.
      uint32_t channels = 0;
      if (!vertices.empty()) channels |= kVertexChannelMaskVertex;
      if (!tangents.empty()) channels |= kVertexChannelMaskTangent;
      if (!normals.empty()) channels |= kVertexChannelMaskNormal;
      if (!uv.empty()) channels |= kVertexChannelMaskTexCoord0;
      if (!uv1.empty()) channels |= kVertexChannelMaskTexCoord1;
      if (!colors.empty()) channels |= kVertexChannelMaskColor;
      const uint32_t count = uint32_t(std::min<size_t>(vertices.size(), 0xFFFFFFFFu));
      if (count != GetVertexCount() || channels != GetChannelMask())
        ResizeVertices(count, channels);
      // Entries an old vector does not reach keep the channel defaults.
      InitChannelsToDefault(0, GetVertexCount(), channels);
      CopyIntoChannel(*this, GetVertexBegin(), vertices);
      CopyIntoChannel(*this, GetNormalChannel(), normals);
      CopyIntoChannel(*this, GetUVChannel(0), uv);
      CopyIntoChannel(*this, GetUVChannel(1), uv1);
      CopyIntoChannel(*this, GetTangentChannel(), tangents);
      CopyIntoChannel(*this, GetColorChannel(), colors);
    }
    else
    {
      // The same pair of swaps as for the index buffer, now over the vertex block.
      if (swaps)
        m_VertexData.SwapEndianness();
      transfer.Transfer(m_VertexData, "m_VertexData", kHideInEditorMask);
      if (swaps)
        m_VertexData.SwapEndianness();
    }
  }
  {
    CompressedMesh compressed;
    // The record starts out from the mesh's present contents, so whatever the transfer does not
    // replace decompresses to those contents and not to an empty mesh.
    if (m_MeshCompression != 0)
      compressed.Compress(*this, m_MeshCompression);
    transfer.Transfer(compressed, "m_CompressedMesh", kHideInEditorMask);
    if (m_MeshCompression != 0)
      compressed.Decompress(*this);
  }
  transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
  transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
  // Version 1 kept its faces and strips per level of detail. This has to come before the range
  // update below, because ConvertLODData replaces both the submeshes and the index buffer.
  if (version1)
  {
    std::vector<StoredLOD> stored;
    transfer.Transfer(stored, "m_LODData");
    std::vector<LOD> lods(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
      for (const StoredMeshData& d : stored[i].meshData)
      {
        LODMeshData out;
        for (const StoredFace& f : d.faces)
          out.faces.push_back(LODFace{f.v1, f.v2, f.v3});
        out.strips = d.strips;
        out.triangleCount = d.triangleCount;
        lods[i].meshData.push_back(out);
      }
    ConvertLODData(lods);
  }
  // The end of a submesh is summed in 64 bits: a first byte of 4294967290 with 10 indices would
  // wrap to 14 in 32 bits and seem to fit. Submeshes past the buffer are skipped here and emptied
  // later by ValidateAfterRead.
  if (atMost4)
    for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
    {
      // The ranges stored by old versions may be wrong or absent.
      if (uint64_t(m_SubMeshes[i].firstByte) + uint64_t(m_SubMeshes[i].indexCount) * 2 > m_IndexBuffer.size())
        continue;
      UpdateSubMeshVertexRange(i);
      ComputeSubMeshBox(m_SubMeshes[i]);
    }
  // Comes after the separate arrays were copied, so these records overwrite normals and tangents
  // loaded from them.
  if (atMost2)
  {
    std::vector<StoredTangent> stored;
    transfer.Transfer(stored, "m_TangentSpace");
    std::vector<TangentRecord> tangents;
    tangents.reserve(stored.size());
    for (const StoredTangent& t : stored)
      tangents.push_back(TangentRecord{t.normal, t.tangent, t.handedness});
    ConvertTangentSpace(tangents);
  }
  FinishRead();
}

// Keeps only the first level of detail. The old indices and submeshes are cleared before the early
// return, so an empty list leaves a mesh without submeshes.
void Mesh::ConvertLODData(const std::vector<LOD>& lods)
{
  m_IndexBuffer.clear();
  m_SubMeshes.clear();
  if (lods.empty())
    return;
  const LOD& lod = lods.front();
  SetSubMeshCount(uint32_t(lod.meshData.size()));
  for (size_t j = 0; j < lod.meshData.size(); ++j)
  {
    const LODMeshData& d = lod.meshData[j];
    // Faces win over strips when both are stored. They are flattened to three indices each, so 2
    // faces give 6 indices; with no faces, the strip is set even if it is empty.
    if (!d.faces.empty())
    {
      std::vector<uint16_t> flat;
      flat.reserve(d.faces.size() * 3);
      for (const LODFace& f : d.faces)
      {
        flat.push_back(f.v1);
        flat.push_back(f.v2);
        flat.push_back(f.v3);
      }
      SetSubMeshIndices(flat.data(), uint32_t(flat.size()), uint32_t(j), kSubMeshIndices16);
    }
    else
      SetSubMeshIndices(d.strips.data(), uint32_t(d.strips.size()), uint32_t(j), kSubMeshIndices16 | kSubMeshIndicesStrip);
  }
}

void Mesh::ConvertTangentSpace(const std::vector<TangentRecord>& tangents)
{
  const uint32_t n = uint32_t(tangents.size());
  const uint32_t both = kVertexChannelMaskNormal | kVertexChannelMaskTangent;
  // The record count becomes the vertex count, and both target channels must exist before their
  // iterators are taken.
  if (n != GetVertexCount() || (GetChannelMask() & both) != both)
    ResizeVertices(n, GetChannelMask() | both);
  StrideIterator<Vector3f> normals = GetNormalChannel();
  StrideIterator<Vector4f> out = GetTangentChannel();
  if (normals.pointer == nullptr || out.pointer == nullptr)
    return;
  // Bounded by the vertex count as well, in case the resize did not yield n vertices. The
  // handedness goes into the fourth tangent component.
  for (uint32_t i = 0; i < std::min(n, GetVertexCount()); ++i)
  {
    normals[i] = tangents[i].normal;
    out[i] = Vector4f(tangents[i].tangent.x, tangents[i].tangent.y, tangents[i].tangent.z, tangents[i].handedness);
  }
}

// Both reading paths end here. Validation comes first because it may drop submeshes or the skin,
// and the caches are then reset to match what is left.
void Mesh::FinishRead()
{
  ValidateAfterRead();
  ClearSkinCaches();
  m_VerticesDirty = true;
  m_IndicesDirty = true;
  m_CollisionMesh.MarkStale();
}

// Repairs loaded data so that later code can index without checks of its own. A single message is
// reported at the end, so of several problems only the last one found is named.
void Mesh::ValidateAfterRead()
{
  const char* problem = nullptr;
  if (m_IndexBuffer.size() % 2 != 0)
  {
    // Indices take two bytes each, so a buffer of 7 bytes is cut to 6. The index pointer is taken
    // only after this, as resizing could move the data.
    m_IndexBuffer.resize_uninitialized(m_IndexBuffer.size() - 1);
    problem = "an index buffer of an odd size";
  }
  const uint32_t vertexCount = GetVertexCount();
  const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
  for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
  {
    SubMesh& sm = m_SubMeshes[i];
    // The byte range is checked before HighestIndex runs, since that reads the indices from
    // memory. The 64-bit sum keeps huge stored values from wrapping.
    bool bad = (sm.firstByte & 1) != 0 || uint64_t(sm.firstByte) + uint64_t(sm.indexCount) * 2 > m_IndexBuffer.size();
    if (!bad && sm.indexCount != 0)
    {
      bad = HighestIndex(indices + sm.firstByte / 2, sm.indexCount) >= vertexCount;
    }
    if (bad)
    {
      // Its indices are not drawn: the submesh stays, empty.
      problem = "a submesh outside its index buffer or referencing vertices it does not have";
      // A usable start is kept; otherwise the empty submesh starts at the end of the buffer,
      // rounded down to even. With 12 bytes of indices, a start of 20 becomes 12.
      const uint32_t firstByte = (sm.firstByte & 1) == 0 && sm.firstByte <= m_IndexBuffer.size() ? sm.firstByte : uint32_t(m_IndexBuffer.size() & ~size_t(1));
      sm = SubMesh();
      sm.firstByte = firstByte;
      continue;
    }
    // The stored triangle count is not relied on but derived again from the indices, for strips by
    // walking them and for lists as a third of the index count.
    const uint32_t triangles = sm.isTriStrip != 0 ? uint32_t(CountStripTriangles16(indices + sm.firstByte / 2, int(sm.indexCount))) : sm.indexCount / 3;
    // A wrong triangle count, or a vertex range reaching past the vertices, causes the range to be
    // worked out again from the indices.
    if (sm.triangleCount != triangles || uint64_t(sm.firstVertex) + sm.vertexCount > vertexCount)
    {
      sm.triangleCount = triangles;
      UpdateSubMeshVertexRange(i);
    }
  }
  if (!m_Skin.empty())
  {
    // The skin needs one entry per vertex, and all four bone indices must name a bind pose, even
    // where a weight may be 0. One bad entry drops the whole skin, and so does a skin without bind
    // poses.
    bool bad = m_Skin.size() != vertexCount;
    const int32_t bones = int32_t(std::min<size_t>(m_BindPose.size(), 0x7FFFFFFF));
    for (size_t i = 0; i < m_Skin.size() && !bad; ++i)
      for (int k = 0; k < 4; ++k)
        if (m_Skin[i].boneIndex[k] < 0 || m_Skin[i].boneIndex[k] >= bones)
          bad = true;
    if (bad)
    {
      problem = "skin weights that do not match its vertices or bind poses";
      m_Skin.clear();
    }
  }
  if (problem != nullptr)
    ErrorStringWithInstanceID(FormatToString("Mesh '%s' has %s; that part is dropped.", GetName(), problem).c_str(), GetInstanceID());
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)

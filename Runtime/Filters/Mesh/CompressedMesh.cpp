/*
 * Packs a mesh's channels, indices and skin into bit vectors and rebuilds a mesh from them.
 * Compress starts from an empty object, so a channel the mesh lacks stays an empty vector, and
 * that emptiness is how Decompress knows to leave it out. Decompress takes the vertex count from
 * the positions, checks the other vectors against it, sizes the mesh once and then unpacks into
 * its channels. The two must agree on layouts that are not written down in the data: dropped z
 * components, joined UV sets and skin weights of varying length.
 */
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  struct BitSizes
  {
    int vertex, uv, normal, tangent;
  };

  // Levels 1 to 3 pack alike; any other level gives 0 bits for all four. At 20 bits a position
  // component can take 1048576 different values.
  BitSizes SizesForLevel(int level)
  {
    if (level >= 1 && level <= 3)
      return {20, 16, 8, 8};
    return {0, 0, 0, 0};
  }

  // A vector that cannot be read from its own data reads as empty.
  template<class V>
  bool Usable(const V& v, const char* name, bool& reported)
  {
    // A vector of 0-bit items holds any count in no data: a count past what any mesh
    // stores is damage, not a size to allocate.
    const bool sane = v.m_NumItems <= (1u << 24);
    // An empty vector is simply absent and gives false without a report.
    if (v.m_NumItems == 0 || (v.IsReadable() && sane))
      return v.m_NumItems != 0;
    // The flag is shared by all checks of one Decompress, so a mesh logs one error, naming the
    // first damaged vector found.
    if (!reported)
      ErrorString(("Compressed mesh data is damaged (" + std::string(name) + "); the damaged parts are dropped.").c_str());
    reported = true;
    return false;
  }
}

void CompressedMesh::Compress(Mesh& mesh, int level)
{
  *this = CompressedMesh();
  const BitSizes bits = SizesForLevel(level);
  const uint32_t n = mesh.GetVertexCount();
  const VertexData& vd = mesh.m_VertexData;

  if (vd.HasChannel(kShaderChannelVertex) && n != 0)
    m_Vertices.PackFloats(reinterpret_cast<const float*>(vd.GetChannelPointer(kShaderChannelVertex)), 3, int(vd.GetChannel(kShaderChannelVertex).stride), int(n), bits.vertex, false);

  m_Triangles.PackInts(reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data()), mesh.GetIndexCount());

  const bool hasUV0 = vd.HasChannel(kShaderChannelTexCoord0), hasUV1 = vd.HasChannel(kShaderChannelTexCoord1);
  if (hasUV0 && n != 0)
  {
    // With one UV set the floats are read in place, stepping by the channel's stride.
    if (!hasUV1)
      m_UV.PackFloats(reinterpret_cast<const float*>(vd.GetChannelPointer(kShaderChannelTexCoord0)), 2, int(vd.GetChannel(kShaderChannelTexCoord0).stride), int(n), bits.uv, true);
    else
    {
      // Two sets are joined, all of set 0 and then all of set 1, and packed as one vector. With
      // 100 vertices that is 400 floats, with set 1 starting at float 200; Decompress recognises
      // the second set by that count.
      std::vector<Vector2f> uvs(size_t(n) * 2);
      mesh.CopyUVs(0, uvs.data());
      mesh.CopyUVs(1, uvs.data() + n);
      m_UV.PackFloats(reinterpret_cast<const float*>(uvs.data()), 2, int(sizeof(Vector2f)), int(n) * 2, bits.uv, true);
    }
  }
  else if (hasUV1)
    ENGINE_LOG_ENTRY("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.", kLogModeError, 0);

  if (vd.HasChannel(kShaderChannelNormal) && n != 0)
  {
    const uint8_t* p = vd.GetChannelPointer(kShaderChannelNormal);
    const uint32_t stride = vd.GetChannel(kShaderChannelNormal).stride;
    // Only x and y are stored. A unit vector's z follows from them except for its sign, which goes
    // into m_NormalSigns.
    m_Normals.PackFloats(reinterpret_cast<const float*>(p), 2, int(stride), int(n), bits.normal, false);
    std::vector<uint32_t> signs(n);
    for (uint32_t i = 0; i < n; ++i)
    {
      float z;
      // z lies 8 bytes into the vector, behind two floats. A z of exactly 0 gets sign 0.
      std::memcpy(&z, p + size_t(i) * stride + 8, 4);
      signs[i] = z > 0.0f ? 1 : 0;
    }
    m_NormalSigns.PackInts(signs.data(), n);
  }
  if (vd.HasChannel(kShaderChannelTangent) && n != 0)
  {
    const uint8_t* p = vd.GetChannelPointer(kShaderChannelTangent);
    const uint32_t stride = vd.GetChannel(kShaderChannelTangent).stride;
    m_Tangents.PackFloats(reinterpret_cast<const float*>(p), 2, int(stride), int(n), bits.tangent, false);
    // A tangent needs two signs: z at i * 2 and w at i * 2 + 1.
    std::vector<uint32_t> signs(size_t(n) * 2);
    for (uint32_t i = 0; i < n; ++i)
    {
      float z, w;
      std::memcpy(&z, p + size_t(i) * stride + 8, 4);
      std::memcpy(&w, p + size_t(i) * stride + 12, 4);
      signs[i * 2] = z > 0.0f ? 1 : 0;
      signs[i * 2 + 1] = w > 0.0f ? 1 : 0;
    }
    m_TangentSigns.PackInts(signs.data(), n * 2);
  }
  if (vd.HasChannel(kShaderChannelColor) && n != 0)
  {
    const uint8_t* p = vd.GetChannelPointer(kShaderChannelColor);
    const uint32_t stride = vd.GetChannel(kShaderChannelColor).stride;
    std::vector<uint32_t> words(n);
    // The colour's four bytes travel as one 32-bit word and so come back exactly.
    for (uint32_t i = 0; i < n; ++i)
      std::memcpy(&words[i], p + size_t(i) * stride, 4);
    m_Colors.PackInts(words.data(), n);
  }
  // Weights are stored in 31sts. A vertex's entries end when they add up to 31 or when three are
  // stored, so no count per vertex is needed. Every vertex must keep to this, or the reader loses
  // its place for all vertices after it.
  if (!mesh.m_Skin.empty())
  {
    std::vector<uint32_t> weights, indices;
    for (const BoneInfluence& b : mesh.m_Skin)
    {
      // Zero weights after the last used one are not stored.
      int last = 0;
      for (int k = 1; k < 4; ++k)
        if (b.weight[k] != 0.0f)
          last = k;
      int sum = 0, stored = 0;
      for (int k = 0; k < 4; ++k)
      {
        if (k > last || sum >= 31)
          break;
        // The fourth weight is never written, because the reader gets it as what the other three
        // leave of 31.
        if (k == 3)
          break;
        // Cuts down to whole 31sts and never lets the total pass 31. Weights 0.5, 0.3 and 0.2
        // become 15, 9 and 6.
        const int w = std::clamp(int(b.weight[k] * 31.0f), 0, 31 - sum);
        weights.push_back(uint32_t(w));
        indices.push_back(uint32_t(b.boneIndex[k]));
        sum += w;
        ++stored;
      }
      // What the cutting lost is added to the last stored weight, so the sum reaches 31 and ends
      // the vertex. Weights 0.6 and 0.4 give 18 and 12, stored as 18 and 13.
      if (stored < 3 && sum < 31)
      {
        if (stored == 0)
        {
          weights.push_back(31);
          indices.push_back(uint32_t(b.boneIndex[0]));
        }
        else
          weights.back() += uint32_t(31 - sum);
      }
      else if (stored == 3 && sum < 31)
        indices.push_back(uint32_t(b.boneIndex[3]));
    }
    // The two vectors can differ in length: a vertex with three weights adding up to less than 31
    // also stores a fourth bone index. For 15, 9 and 6 the sum is 30, so that index is written.
    m_Weights.PackInts(weights.data(), uint32_t(weights.size()));
    m_BoneIndices.PackInts(indices.data(), uint32_t(indices.size()));
  }
}

void CompressedMesh::Decompress(Mesh& mesh) const
{
  bool reported = false;
  // Indices.
  {
    const uint32_t count = Usable(m_Triangles, "triangles", reported) ? m_Triangles.m_NumItems : 0;
    // Comes before the resize, which can move the index memory.
    mesh.WaitOnCPUFence();
    mesh.m_IndexBuffer.resize_initialized(size_t(count) * 2);
    if (count != 0)
      m_Triangles.UnpackInts(reinterpret_cast<uint16_t*>(mesh.m_IndexBuffer.data()));
  }
  const bool hasVertices = Usable(m_Vertices, "vertices", reported);
  // Meshes index their vertices with 16 bits.
  const uint32_t n = hasVertices && m_Vertices.m_NumItems / 3 < 65536u ? m_Vertices.m_NumItems / 3 : 0;
  // A vector too short for n vertices counts as absent, so the unpacking below cannot run past its
  // items.
  const bool hasNormals = Usable(m_Normals, "normals", reported) && m_Normals.m_NumItems >= uint64_t(n) * 2;
  const bool hasUV = Usable(m_UV, "uv", reported) && m_UV.m_NumItems >= uint64_t(n) * 2;
  // The second set is taken only at exactly four floats per vertex; any other length leaves just
  // the first.
  const bool hasUV1 = hasUV && m_UV.m_NumItems == uint64_t(n) * 4;
  const bool hasTangents = Usable(m_Tangents, "tangents", reported) && m_Tangents.m_NumItems >= uint64_t(n) * 2;
  const bool hasColors = Usable(m_Colors, "colors", reported) && m_Colors.m_NumItems >= n;
  uint32_t channels = 0;
  if (n != 0)
  {
    channels |= kVertexChannelMaskVertex;
    if (hasNormals) channels |= kVertexChannelMaskNormal;
    if (hasUV) channels |= kVertexChannelMaskTexCoord0;
    if (hasUV1) channels |= kVertexChannelMaskTexCoord1;
    if (hasTangents) channels |= kVertexChannelMaskTangent;
    if (hasColors) channels |= kVertexChannelMaskColor;
  }
  mesh.ResizeVertices(n, channels);
  // A size the vertex data could not take leaves no channel to write into.
  if (mesh.GetVertexCount() != n || (n != 0 && mesh.m_VertexData.GetChannelPointer(kShaderChannelVertex) == nullptr))
  {
    if (mesh.GetVertexCount() != 0)
      mesh.ResizeVertices(0, 0);
    return;
  }
  // Runs before the unpacking, which then overwrites the defaults with stored values.
  mesh.InitChannelsToDefault(0, n, channels);
  VertexData& vd = mesh.m_VertexData;
  if (n != 0)
    m_Vertices.UnpackFloats(reinterpret_cast<float*>(vd.GetChannelPointer(kShaderChannelVertex)), 3, int(vd.GetChannel(kShaderChannelVertex).stride), 0, int(n));
  if (hasUV)
    m_UV.UnpackFloats(reinterpret_cast<float*>(vd.GetChannelPointer(kShaderChannelTexCoord0)), 2, int(vd.GetChannel(kShaderChannelTexCoord0).stride), 0, int(n));
  // Skips the n * 2 floats of the first set.
  if (hasUV1)
    m_UV.UnpackFloats(reinterpret_cast<float*>(vd.GetChannelPointer(kShaderChannelTexCoord1)), 2, int(vd.GetChannel(kShaderChannelTexCoord1).stride), int(n) * 2, int(n));
  if (Usable(m_BindPoses, "bind poses", reported))
  {
    // Sixteen floats make a matrix; a remainder is dropped, so 40 floats give 2 matrices.
    const uint32_t count = m_BindPoses.m_NumItems / 16;
    mesh.m_BindPose.resize_initialized(count);
    if (count != 0)
      m_BindPoses.UnpackFloats(reinterpret_cast<float*>(mesh.m_BindPose.data()), 16, int(sizeof(Matrix4x4f)), 0, int(count));
  }

  // Rebuilds unit vectors from x, y and a sign. For x = 0.6 and y = 0, z is the root of 0.64, so
  // 0.8, or -0.8 when the sign is 0. Tangents also get a w of 1 or -1.
  auto decodeDirections = [&](const PackedBitVector& xy, const PackedIntVector& signVector, int channel, bool tangent) {
    std::vector<float> values(size_t(n) * 2);
    xy.UnpackFloats(values.data(), 2, int(sizeof(float) * 2), 0, int(n));
    std::vector<uint32_t> signs;
    // One sign per vertex at most; a count past that names data no mesh of n vertices has.
    if (signVector.IsReadable() && signVector.m_NumItems <= uint64_t(n) * 2)
    {
      signs.resize(signVector.m_NumItems);
      signVector.UnpackInts(signs.data());
    }
    uint8_t* p = vd.GetChannelPointer(channel);
    const uint32_t stride = vd.GetChannel(channel).stride;
    const size_t perVertex = tangent ? 2 : 1;
    for (uint32_t i = 0; i < n; ++i)
    {
      float x = values[i * 2], y = values[i * 2 + 1];
      // Packing can push x and y slightly outside the unit circle: 0.8 and 0.61 leave -0.0121
      // here, which has no root. Then z is 0 and x and y are scaled back to length 1.
      const float zz = 1.0f - x * x - y * y;
      float z;
      if (zz >= 0.0f)
        z = std::sqrt(zz);
      else
      {
        z = 0.0f;
        const float length = std::sqrt(x * x + y * y);
        if (length > 0.0f)
        {
          x /= length;
          y /= length;
        }
      }
      // Tangents have two signs each, so tangent 5 reads signs 10 and 11.
      const size_t s = size_t(i) * perVertex;
      // Signs that run out read as 0.
      if (s >= signs.size() || signs[s] == 0)
        z = -z;
      const float v[3] = {x, y, z};
      std::memcpy(p + size_t(i) * stride, v, 12);
      if (tangent)
      {
        // A missing w sign gives -1.
        const float w = s + 1 < signs.size() && signs[s + 1] == 1 ? 1.0f : -1.0f;
        std::memcpy(p + size_t(i) * stride + 12, &w, 4);
      }
    }
  };
  if (hasNormals)
    decodeDirections(m_Normals, m_NormalSigns, kShaderChannelNormal, false);
  if (hasTangents)
    decodeDirections(m_Tangents, m_TangentSigns, kShaderChannelTangent, true);
  if (hasColors)
  {
    // Only a colour per vertex is read; a longer vector's tail is never decoded.
    std::vector<uint32_t> words(std::min<uint32_t>(m_Colors.m_NumItems, n));
    m_Colors.UnpackFirstInts(words.data(), n);
    uint8_t* p = vd.GetChannelPointer(kShaderChannelColor);
    const uint32_t stride = vd.GetChannel(kShaderChannelColor).stride;
    for (uint32_t i = 0; i < n; ++i)
      std::memcpy(p + size_t(i) * stride, &words[i], 4);
  }
  if (Usable(m_Weights, "weights", reported) && n != 0)
  {
    // A vertex takes at most three weights and four bone indices: what lies past
    // that for n vertices is never read, so it is not decoded either.
    std::vector<uint32_t> weights(std::min<uint64_t>(m_Weights.m_NumItems, uint64_t(n) * 3)), indices;
    m_Weights.UnpackFirstInts(weights.data(), uint32_t(weights.size()));
    // Without readable bone indices the weights still load, and every bone index becomes 0.
    if (Usable(m_BoneIndices, "bone indices", reported))
    {
      indices.resize(std::min<uint64_t>(m_BoneIndices.m_NumItems, uint64_t(n) * 4));
      m_BoneIndices.UnpackFirstInts(indices.data(), uint32_t(indices.size()));
    }
    // Vertices that the stored weights do not reach keep this default influence.
    mesh.m_Skin.resize_initialized(n, BoneInfluence{});
    size_t w = 0, b = 0;
    // Both cursors run on across vertices. Weights 18, 13, 31 with bones 4, 7, 2 give the first
    // vertex 18/31 on bone 4 and 13/31 on bone 7; the second gets full weight on bone 2.
    for (uint32_t v = 0; v < n && w < weights.size(); ++v)
    {
      BoneInfluence& out = mesh.m_Skin[v];
      out = BoneInfluence{};
      uint32_t sum = 0;
      for (int k = 0; k < 4; ++k)
      {
        if (k == 3)
        {
          // The fourth weight is implied by the other three.
          out.weight[3] = float(double(31 - std::min<uint32_t>(sum, 31)) / 31.0);
          // Takes a bone index but no weight, matching the extra index Compress writes.
          out.boneIndex[3] = b < indices.size() ? int32_t(indices[b++]) : 0;
          break;
        }
        // Weights that run out in mid-vertex leave its remaining slots at their defaults.
        if (w >= weights.size())
          break;
        const uint32_t value = weights[w++];
        sum += value;
        out.weight[k] = float(double(value) / 31.0);
        out.boneIndex[k] = b < indices.size() ? int32_t(indices[b++]) : 0;
        // A full sum ends the vertex, and the next weight belongs to the next one.
        if (sum >= 31)
          break;
      }
    }
  }
  else
    mesh.m_Skin.clear();
}

/*
 * Merges the vertices and indices of several meshes into one target whose 16-bit indices must
 * reach every vertex. CombineMeshes does the whole job in one call: it checks the entries, gathers
 * offset indices, then rewrites the target's channels, skin and submeshes. For batching the job is
 * split: CombineVerticesForBatching clears the target and lays out the vertices, so it runs first,
 * and CombineIndicesForBatching then shifts each submesh by the caller's vertexOffset. Both routes
 * place sources in array order, so a source's first combined vertex is the sum of the vertex
 * counts before it.
 */
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/FormatToString.h"

namespace
{
  // The highest uint16_t index is 65535, so a mesh of exactly 65536 vertices still fits; the
  // checks against this limit therefore use > and not >=.
  constexpr uint32_t kMaxCombinedVertices = 65536;

  // The matrix is stored column by column, with the translation in elements 12 to 14. The bottom
  // row is not read, so there is no perspective divide.
  Vector3f TransformPoint(const Matrix4x4f& m, const Vector3f& p)
  {
    const float* d = m.m_Data;
    return Vector3f(d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12], d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13],
                    d[2] * p.x + d[6] * p.y + d[10] * p.z + d[14]);
  }

  // The upper 3x3 with each column divided by its length: directions keep their turn, not the scale.
  struct DirectionMatrix
  {
    float c[3][3];
    explicit DirectionMatrix(const Matrix4x4f& m)
    {
      for (int col = 0; col < 3; ++col)
      {
        const float* d = m.m_Data + col * 4;
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A column of zero length becomes all zeros instead of dividing by zero, so a flattened
        // axis adds nothing to the result.
        const float inv = length > 0.0f ? 1.0f / length : 0.0f;
        for (int row = 0; row < 3; ++row)
          c[col][row] = d[row] * inv;
      }
    }
    // The result is not normalized. With scale (3, 1, 1) the first column (3, 0, 0) was stored as
    // (1, 0, 0), so the input (1, 0, 0) keeps its length; under shear the columns are no longer
    // perpendicular and a length can change.
    Vector3f operator()(float x, float y, float z) const
    {
      return Vector3f(c[0][0] * x + c[1][0] * y + c[2][0] * z, c[0][1] * x + c[1][1] * y + c[2][1] * z, c[0][2] * x + c[1][2] * y + c[2][2] * z);
    }
  };

  // Links two strips with triangles of no area; out must not be empty, since its last index is
  // read. Joining 0 1 2 to a strip starting at 3 gives 0 1 2 2 3 3, and the strip's own 3 then
  // lands at position 6. The new strip has to start at an even position because winding alternates
  // from triangle to triangle.
  void AppendStripJoin(std::vector<uint16_t>& out, uint16_t first)
  {
    // After an odd count one more index keeps the next strip's winding.
    const bool odd = out.size() % 2 == 1;
    const uint16_t last = out.back();
    out.push_back(last);
    out.push_back(first);
    if (odd)
      out.push_back(first);
  }
}

// All checks come before target.Clear(), so a refused call costs the target no more than its skin
// caches. When every entry is null the call still succeeds and leaves a mesh without vertices.
bool CombineMeshes(const MeshCombineEntry* entries, int count, Mesh& target, bool mergeSubMeshes, bool useMatrices)
{
  target.ClearSkinCaches();
  uint32_t channels = 0;
  // Summed in 64 bits so that a large total cannot wrap around and slip under the limit. A mesh
  // listed twice is counted twice, as its vertices are also written twice.
  uint64_t vertexTotal = 0;
  bool allStrips = true;
  bool skinned = false;
  int used = 0;
  for (int i = 0; i < count; ++i)
  {
    Mesh* mesh = entries[i].mesh;
    if (mesh == nullptr)
      continue;
    // Clearing the target would destroy this source before its vertices are copied. The test
    // stands ahead of the early continue below, so it covers every non-null entry.
    if (mesh == &target)
    {
      ErrorString("Output mesh can't be the same as one of the input meshes!");
      return false;
    }
    // The union of the channels: one source with tangents gives the whole combined mesh tangents,
    // and the other sources are filled with a default.
    channels |= mesh->GetChannelMask();
    // Skin counts only in a mesh that has both influences and bind poses; one such entry is enough
    // to make the result skinned.
    skinned |= !mesh->GetSkin().empty() && !mesh->GetBindposes().empty();
    vertexTotal += mesh->GetVertexCount();
    ++used;
    // Indices are looked at here only while every submesh so far is a strip; after a
    // list the second pass checks the rest.
    if (!allStrips)
      continue;
    if (entries[i].subMeshIndex < 0 || uint32_t(entries[i].subMeshIndex) >= mesh->GetSubMeshCount())
    {
      ErrorString(FormatToString("Submesh index out of range: %d!", entries[i].subMeshIndex));
      return false;
    }
    // One list among the sources turns the whole result into lists, since the submeshes all get
    // the same flags.
    allStrips = mesh->GetSubMesh(uint32_t(entries[i].subMeshIndex)).isTriStrip != 0;
  }
  if (!allStrips)
    for (int i = 0; i < count; ++i)
    {
      const Mesh* mesh = entries[i].mesh;
      if (mesh != nullptr && (entries[i].subMeshIndex < 0 || uint32_t(entries[i].subMeshIndex) >= mesh->GetSubMeshCount()))
      {
        ErrorString("Submesh index out of range!");
        return false;
      }
    }
  if (vertexTotal > kMaxCombinedVertices)
  {
    ErrorString(FormatToString("Combined mesh would have %llu vertices; 16-bit indices reach %u. The mesh is left unchanged.",
                               (unsigned long long)vertexTotal, kMaxCombinedVertices));
    return false;
  }

  // Each entry's indices, already offset by its first combined vertex.
  std::vector<std::vector<uint16_t> > parts;
  // Grows by each mesh's full vertex count, even when the entry uses only one of its submeshes,
  // because the vertex pass copies all vertices. After meshes of 100 and 50 vertices, index 3 of a
  // third one becomes 153.
  uint32_t base = 0;
  for (int i = 0; i < count; ++i)
  {
    Mesh* mesh = entries[i].mesh;
    if (mesh == nullptr)
      continue;
    const uint32_t submesh = uint32_t(entries[i].subMeshIndex);
    MeshIndexList indices;
    if (allStrips)
      mesh->GetTriangleStrip(indices, submesh);
    else
      mesh->GetSubMeshTriangles(indices, submesh);
    std::vector<uint16_t> part;
    part.reserve(indices.size());
    // The limit on the total keeps the sum within 16 bits for any index that lies inside its own
    // mesh.
    for (uint32_t index : indices)
      part.push_back(uint16_t(index + base));
    parts.push_back(std::move(part));
    base += mesh->GetVertexCount();
  }

  target.Clear();
  target.ResizeVertices(uint32_t(vertexTotal), channels);
  // The iterators are taken after the resize that lays out the channels. A null pointer marks a
  // channel that is absent, and the loop below tests for it in target and source alike.
  StrideIterator<Vector3f> positions = target.GetVertexBegin();
  StrideIterator<Vector3f> normals = target.GetNormalChannel();
  StrideIterator<Vector4f> tangents = target.GetTangentChannel();
  StrideIterator<Vector2f> uv0 = target.GetUVChannel(0);
  StrideIterator<Vector2f> uv1 = target.GetUVChannel(1);
  StrideIterator<ColorRGBA32> colors = target.GetColorChannel();
  BoneInfluenceArray& skin = target.GetSkinForWriting();
  MatrixArray& bindposes = target.GetBindposesForWriting();
  if (skinned)
  {
    skin.resize_initialized(size_t(vertexTotal), BoneInfluence());
    bindposes.clear();
  }

  // Has to advance exactly as base did in the index pass, skipping the same null entries, or the
  // indices would point at another mesh's vertices.
  uint32_t v = 0;
  for (int i = 0; i < count; ++i)
  {
    Mesh* mesh = entries[i].mesh;
    if (mesh == nullptr)
      continue;
    const uint32_t n = mesh->GetVertexCount();
    const Matrix4x4f& m = entries[i].transform;
    const DirectionMatrix turn(m);
    StrideIterator<Vector3f> sp = mesh->GetVertexBegin();
    StrideIterator<Vector3f> sn = mesh->GetNormalChannel();
    StrideIterator<Vector4f> st = mesh->GetTangentChannel();
    StrideIterator<Vector2f> su0 = mesh->GetUVChannel(0);
    StrideIterator<Vector2f> su1 = mesh->GetUVChannel(1);
    StrideIterator<ColorRGBA32> sc = mesh->GetColorChannel();
    const bool swizzled = mesh->AreColorsSwizzled();
    for (uint32_t k = 0; k < n; ++k)
    {
      const uint32_t o = v + k;
      if (positions.pointer != nullptr && sp.pointer != nullptr)
        positions[o] = useMatrices ? TransformPoint(m, sp[k]) : sp[k];
      if (normals.pointer != nullptr)
        normals[o] = sn.pointer == nullptr ? Vector3f(0, 1, 0) : useMatrices ? turn(sn[k].x, sn[k].y, sn[k].z) : sn[k];
      if (tangents.pointer != nullptr)
      {
        if (st.pointer == nullptr)
          tangents[o] = Vector4f(1, 0, 0, 1);
        else if (useMatrices)
        {
          const Vector3f t = turn(st[k].x, st[k].y, st[k].z);
          tangents[o] = Vector4f(t.x, t.y, t.z, st[k].w);
        }
        else
          tangents[o] = st[k];
      }
      if (uv0.pointer != nullptr)
        uv0[o] = su0.pointer != nullptr ? su0[k] : Vector2f(0, 0);
      if (uv1.pointer != nullptr)
        uv1[o] = su1.pointer != nullptr ? su1[k] : Vector2f(0, 0);
      if (colors.pointer != nullptr)
      {
        // Sources may hold red and blue in either order, depending on whether their colors were
        // swizzled for the device. Swapping the swizzled ones back leaves the combined channel in
        // one order.
        ColorRGBA32 c = sc.pointer != nullptr ? sc[k] : ColorRGBA32(255, 255, 255, 255);
        if (sc.pointer != nullptr && swizzled)
          std::swap(c.r, c.b);
        colors[o] = c;
      }
    }
    if (skinned)
    {
      const BoneInfluenceArray& sourceSkin = mesh->GetSkin();
      // Read before this mesh's poses are appended, so it is the place of its first pose. If
      // earlier meshes brought 20 poses, bone 3 here becomes bone 23.
      const int32_t boneBase = int32_t(bindposes.size());
      // A skin that doesn't match the vertex count is not copied, and its vertices keep the
      // default influence set by the resize. The poses are appended either way.
      if (sourceSkin.size() == n)
        for (uint32_t k = 0; k < n; ++k)
        {
          BoneInfluence b = sourceSkin[k];
          for (int j = 0; j < 4; ++j)
            b.boneIndex[j] += boneBase;
          skin[v + k] = b;
        }
      for (const Matrix4x4f& pose : mesh->GetBindposes())
        bindposes.push_back(pose);
    }
    v += n;
  }

  const uint32_t flags = kSubMeshIndices16 | (allStrips ? kSubMeshIndicesStrip : 0);
  if (mergeSubMeshes)
  {
    std::vector<uint16_t> joined;
    for (const std::vector<uint16_t>& part : parts)
    {
      // An empty part has no first index to join to, so it must be skipped before part[0] is read.
      if (part.empty())
        continue;
      // Lists can simply follow one another; only strips need a join, and not in front of the
      // first one.
      if (allStrips && !joined.empty())
        AppendStripJoin(joined, part[0]);
      joined.insert(joined.end(), part.begin(), part.end());
    }
    target.SetSubMeshCount(1);
    target.SetSubMeshIndices(joined.data(), uint32_t(joined.size()), 0, flags);
  }
  else
  {
    // Null entries get no submesh, so later ones move down: entries A, null, B give submesh 0 for
    // A and submesh 1 for B.
    target.SetSubMeshCount(uint32_t(used));
    for (size_t i = 0; i < parts.size(); ++i)
      target.SetSubMeshIndices(parts[i].data(), uint32_t(parts[i].size()), uint32_t(i), flags);
  }
  // Skin and bind poses may have been rewritten since the first clearing, so nothing cached from
  // them may stay. The bounds come last because they depend on the new positions.
  target.ClearSkinCaches();
  target.MarkModified(target.GetChannelMask(), true);
  target.RecalculateBounds();
  return true;
}

namespace
{
  Vector3f Normalized(const Vector3f& v)
  {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector is returned as it is, which avoids dividing by zero.
    return length > 0.0f ? Vector3f(v.x / length, v.y / length, v.z / length) : v;
  }

  // The transpose of the inverse of the upper 3x3 (the zero matrix when singular):
  // normals stay perpendicular under non-uniform scale.
  struct NormalMatrix
  {
    // Starts as zeros because the constructor returns early on a zero determinant; normals turned
    // by such a matrix come out as (0, 0, 0).
    float n[3][3] = {};
    explicit NormalMatrix(const Matrix4x4f& m)
    {
      const float* d = m.m_Data;
      const float a = d[0], b = d[4], c = d[8], e = d[1], f = d[5], g = d[9], h = d[2], i = d[6], j = d[10];
      const float det = a * (f * j - g * i) - b * (e * j - g * h) + c * (e * i - f * h);
      if (det == 0.0f)
        return;
      // With scale (2, 1, 1) the determinant is 2 and the diagonal becomes 0.5, 1, 1. The normal
      // (1, 1, 0) turns into (0.5, 1, 0), still perpendicular to the surface direction (1, -1, 0),
      // which became (2, -1, 0). The length changes, so the caller normalizes.
      const float k = 1.0f / det;
      // Rows of the transposed inverse are the cofactors over the determinant.
      n[0][0] = (f * j - g * i) * k; n[0][1] = -(e * j - g * h) * k; n[0][2] = (e * i - f * h) * k;
      n[1][0] = -(b * j - c * i) * k; n[1][1] = (a * j - c * h) * k; n[1][2] = -(a * i - b * h) * k;
      n[2][0] = (b * g - c * f) * k; n[2][1] = -(a * g - c * e) * k; n[2][2] = (a * f - b * e) * k;
    }
    Vector3f operator()(float x, float y, float z) const
    {
      return Vector3f(n[0][0] * x + n[0][1] * y + n[0][2] * z, n[1][0] * x + n[1][1] * y + n[1][2] * z, n[2][0] * x + n[2][1] * y + n[2][2] * z);
    }
  };
}

// Gathers everything in local arrays first and clears the target only after the last source has
// been read. The source meshes are dereferenced without a null test, unlike the entries of
// CombineMeshes.
bool CombineVerticesForBatching(const BatchVertexSource* sources, int count, const char* name, Mesh& target)
{
  uint64_t total = 0;
  bool normals = false, tangents = false, uv0 = false, uv1 = false, colors = false;
  for (int s = 0; s < count; ++s)
  {
    Mesh& mesh = *sources[s].mesh;
    total += mesh.GetVertexCount();
    normals |= mesh.HasChannel(kShaderChannelNormal);
    tangents |= mesh.HasChannel(kShaderChannelTangent);
    uv0 |= mesh.HasChannel(kShaderChannelTexCoord0);
    colors |= mesh.HasChannel(kShaderChannelColor);
    const float* so = sources[s].lightmapScaleOffset;
    // A scale and offset other than 1, 1, 0, 0 calls for a second UV set even if no mesh has one,
    // since the result has to be stored per vertex.
    uv1 |= mesh.HasChannel(kShaderChannelTexCoord1) || !(so[0] == 1.0f && so[1] == 1.0f && so[2] == 0.0f && so[3] == 0.0f);
  }
  if (total > kMaxCombinedVertices)
  {
    ErrorString(FormatToString("Combined mesh would have %llu vertices; 16-bit indices reach %u. The mesh is left unchanged.",
                               (unsigned long long)total, kMaxCombinedVertices));
    return false;
  }
  std::vector<Vector3f> positions, outNormals;
  std::vector<Vector4f> outTangents;
  std::vector<Vector2f> outUV0, outUV1;
  std::vector<ColorRGBA32> outColors;
  for (int s = 0; s < count; ++s)
  {
    Mesh& mesh = *sources[s].mesh;
    const Matrix4x4f& m = sources[s].transform;
    const NormalMatrix turn(m);
    const uint32_t n = mesh.GetVertexCount();
    StrideIterator<Vector3f> sp = mesh.GetVertexBegin();
    StrideIterator<Vector3f> sn = mesh.GetNormalChannel();
    StrideIterator<Vector4f> st = mesh.GetTangentChannel();
    StrideIterator<Vector2f> su0 = mesh.GetUVChannel(0);
    StrideIterator<Vector2f> su1 = mesh.GetUVChannel(1);
    StrideIterator<ColorRGBA32> sc = mesh.GetColorChannel();
    const float* so = sources[s].lightmapScaleOffset;
    const bool identityScaleOffset = so[0] == 1.0f && so[1] == 1.0f && so[2] == 0.0f && so[3] == 0.0f;
    // A mesh without a second UV set lends its first one for the lightmap. With neither, an error
    // is logged and the vertices get (0, 0), but the combining goes on.
    StrideIterator<Vector2f> lightmapSource = su1.pointer != nullptr ? su1 : su0;
    if (uv1 && lightmapSource.pointer == nullptr && n != 0)
      ErrorString("Mesh has no UV (texture coordinates) data.");
    for (uint32_t k = 0; k < n; ++k)
    {
      positions.push_back(sp.pointer != nullptr ? TransformPoint(m, sp[k]) : Vector3f(0, 0, 0));
      if (normals)
        outNormals.push_back(sn.pointer != nullptr ? Normalized(turn(sn[k].x, sn[k].y, sn[k].z)) : Vector3f(0, 1, 0));
      if (tangents)
      {
        if (st.pointer == nullptr)
          outTangents.push_back(Vector4f(0, 0, 1, 0));
        else
        {
          const Vector3f t = Normalized(turn(st[k].x, st[k].y, st[k].z));
          outTangents.push_back(Vector4f(t.x, t.y, t.z, st[k].w));
        }
      }
      if (uv0)
        outUV0.push_back(su0.pointer != nullptr ? su0[k] : Vector2f(0, 0));
      if (uv1)
      {
        Vector2f uv = lightmapSource.pointer != nullptr ? lightmapSource[k] : Vector2f(0, 0);
        // With scale 0.5, 0.5 and offset 0.25, 0 the coordinate (1, 1) becomes (0.75, 0.5). The
        // (0, 0) filled in for a missing source is not shifted.
        if (lightmapSource.pointer != nullptr && !identityScaleOffset)
          uv = Vector2f(uv.x * so[0] + so[2], uv.y * so[1] + so[3]);
        outUV1.push_back(uv);
      }
      if (colors)
      {
        ColorRGBA32 c = sc.pointer != nullptr ? sc[k] : ColorRGBA32(255, 255, 255, 255);
        if (sc.pointer != nullptr && mesh.AreColorsSwizzled())
          std::swap(c.r, c.b);
        outColors.push_back(c);
      }
    }
  }
  target.Clear();
  target.SetName(name);
  const uint32_t n = uint32_t(total);
  target.SetVertices(positions.data(), n);
  if (normals)
    target.SetNormals(outNormals.data(), n);
  if (tangents)
    target.SetTangents(outTangents.data(), n);
  if (colors)
    target.SetColors32(outColors.data(), n);
  if (uv0)
    target.SetUv(0, outUV0.data(), n);
  if (uv1)
    target.SetUv(1, outUV1.data(), n);
  return true;
}

// Submesh s of the target belongs to sources[s]. The offsets must match the order used for the
// vertices, and index plus offset must stay below 65536, since the sum is cut to 16 bits without a
// check here.
void CombineIndicesForBatching(const BatchSubMeshSource* sources, int count, bool generateStrips, Mesh& target)
{
  bool strips = generateStrips;
  for (int s = 0; s < count && strips; ++s)
  {
    const Mesh& mesh = *sources[s].mesh;
    const uint32_t sub = uint32_t(sources[s].subMeshIndex);
    // A negative index becomes a huge unsigned number and fails this range test too. Such a source
    // has no say in the choice between strips and lists.
    if (sub < mesh.GetSubMeshCount() && mesh.GetSubMesh(sub).isTriStrip == 0)
      strips = false;
  }
  // At least one submesh is kept, even when there are no sources.
  target.SetSubMeshCount(uint32_t(std::max(count, 1)));
  MeshIndexList work;
  std::vector<uint16_t> buffer;
  for (int s = 0; s < count; ++s)
  {
    const Mesh& mesh = *sources[s].mesh;
    const uint32_t sub = uint32_t(sources[s].subMeshIndex);
    // An invalid submesh gives an empty range (the fetch logs it).
    if (strips)
      mesh.GetTriangleStrip(work, sub);
    else
      mesh.GetSubMeshTriangles(work, sub);
    buffer.clear();
    const uint32_t offset = uint32_t(sources[s].vertexOffset);
    if (!sources[s].reverseWinding)
      for (uint32_t index : work)
        buffer.push_back(uint16_t(index + offset));
    else if (strips)
    {
      // The first index twice turns every triangle of the strip around.
      if (!work.empty())
        buffer.push_back(uint16_t(work[0] + offset));
      for (uint32_t index : work)
        buffer.push_back(uint16_t(index + offset));
    }
    else
      for (auto it = work.rbegin(); it != work.rend(); ++it)
        buffer.push_back(uint16_t(*it + offset));
    target.SetSubMeshIndices(buffer.data(), uint32_t(buffer.size()), uint32_t(s), strips ? (kSubMeshIndices16 | kSubMeshIndicesStrip) : kSubMeshIndices16);
  }
}

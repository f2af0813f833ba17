#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include <cmath>
#include <utility>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/FormatToString.h"

namespace
{
  constexpr uint32_t kMaxCombinedVertices = 65536;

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
        const float inv = length > 0.0f ? 1.0f / length : 0.0f;
        for (int row = 0; row < 3; ++row)
          c[col][row] = d[row] * inv;
      }
    }
    Vector3f operator()(float x, float y, float z) const
    {
      return Vector3f(c[0][0] * x + c[1][0] * y + c[2][0] * z, c[0][1] * x + c[1][1] * y + c[2][1] * z, c[0][2] * x + c[1][2] * y + c[2][2] * z);
    }
  };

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

bool CombineMeshes(const MeshCombineEntry* entries, int count, Mesh& target, bool mergeSubMeshes, bool useMatrices)
{
  target.ClearSkinCaches();
  uint32_t channels = 0;
  uint64_t vertexTotal = 0;
  bool allStrips = true;
  bool skinned = false;
  int used = 0;
  for (int i = 0; i < count; ++i)
  {
    Mesh* mesh = entries[i].mesh;
    if (mesh == nullptr)
      continue;
    if (mesh == &target)
    {
      ErrorString("Output mesh can't be the same as one of the input meshes!");
      return false;
    }
    if (entries[i].subMeshIndex < 0 || uint32_t(entries[i].subMeshIndex) >= mesh->GetSubMeshCount())
    {
      ErrorString(FormatToString("Submesh index out of range: %d!", entries[i].subMeshIndex));
      return false;
    }
    channels |= mesh->GetChannelMask();
    skinned |= !mesh->GetSkin().empty() && !mesh->GetBindposes().empty();
    vertexTotal += mesh->GetVertexCount();
    allStrips &= mesh->GetSubMesh(uint32_t(entries[i].subMeshIndex)).isTriStrip != 0;
    ++used;
  }
  if (vertexTotal > kMaxCombinedVertices)
  {
    ErrorString(FormatToString("Combined mesh would have %llu vertices; 16-bit indices reach %u. The mesh is left unchanged.",
                               (unsigned long long)vertexTotal, kMaxCombinedVertices));
    return false;
  }

  // Each entry's indices, already offset by its first combined vertex.
  std::vector<std::vector<uint16_t> > parts;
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
    for (uint32_t index : indices)
      part.push_back(uint16_t(index + base));
    parts.push_back(std::move(part));
    base += mesh->GetVertexCount();
  }

  target.Clear();
  target.ResizeVertices(uint32_t(vertexTotal), channels);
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
        ColorRGBA32 c = sc.pointer != nullptr ? sc[k] : ColorRGBA32(255, 255, 255, 255);
        if (sc.pointer != nullptr && swizzled)
          std::swap(c.r, c.b);
        colors[o] = c;
      }
    }
    if (skinned)
    {
      const BoneInfluenceArray& sourceSkin = mesh->GetSkin();
      const int32_t boneBase = int32_t(bindposes.size());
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
      if (part.empty())
        continue;
      if (allStrips && !joined.empty())
        AppendStripJoin(joined, part[0]);
      joined.insert(joined.end(), part.begin(), part.end());
    }
    target.SetSubMeshCount(1);
    target.SetSubMeshIndices(joined.data(), uint32_t(joined.size()), 0, flags);
  }
  else
  {
    target.SetSubMeshCount(uint32_t(used));
    for (size_t i = 0; i < parts.size(); ++i)
      target.SetSubMeshIndices(parts[i].data(), uint32_t(parts[i].size()), uint32_t(i), flags);
  }
  target.ClearSkinCaches();
  target.MarkModified(target.GetChannelMask(), true);
  target.RecalculateBounds();
  return true;
}

// The patch meshes of the detail database: per-cell instance counts by density and an
// 8 x 8 dither, placement from a generator reseeded per cell, colours from the noise.
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/HeightmapSampler.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Indices are stored as UInt16, so a patch has to stay below 65536 vertices; this cap keeps it
// there.
constexpr int kMaxPatchVertices = 50000;

const float kDither[64] = {1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
                           8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
                           34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22};

// The dither adds between 1/128 and 127/128 before the cut to int, so a fractional count is spread
// over neighbouring cells instead of being lost in all of them. Count 3 at density 0.5 gives 1.5:
// cell (0, 0) adds 0.008 and gets 1, cell (0, 1) adds 0.758 and gets 2. At density 1 the offset
// stays below one, so the count comes out unchanged.
int InstanceCount(int count, float density, int sx, int sy)
{
  return int(float(count) * density + (kDither[(sx & 7) * 8 + (sy & 7)] - 0.5f) * 0.015625f);
}

// Scales the low 23 bits, which a float holds exactly, to the range 0 to 1. Each call draws from
// the generator, so the order of calls decides where an instance lands.
float Unit(Rand& r)
{
  return float(r.Get() & 0x7FFFFFu) * 1.192093e-7f;
}

// The products are formed in int, so they do not wrap at a byte, and the division truncates: 200
// times 128 over 255 gives 100. A channel of 255 leaves the other colour as it is.
ColorRGBA32 Multiply(ColorRGBA32 a, ColorRGBA32 b)
{
  return ColorRGBA32(UInt8(a.r * b.r / 255), UInt8(a.g * b.g / 255), UInt8(a.b * b.b / 255), UInt8(a.a * b.a / 255));
}

uint32_t ChannelMask(int mode)
{
  uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                  (1u << kShaderChannelTexCoord1);
  // GenerateMesh keeps the billboard corner offsets in the tangents, and it does so in mode 0
  // alone.
  if (mode == 0)
    mask |= 1u << kShaderChannelTangent;
  return mask;
}
}

// Negative coordinates are mirrored, so (-2.5, 1) gives the same noise as (2.5, 1).
float PerlinNoise2D(float x, float y)
{
  return PerlinNoise3(std::fabs(x), std::fabs(y), 0);
}

// Sizes the buffers that GenerateMesh fills, so both must skip the same slots and count through
// InstanceCount. The second result is a number of indices, not of triangles.
void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density, int* vertexCount, int* indexCount) const
{
  int V = 0, I = 0;
  const int n = m_PatchSamples;
  for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
  {
    if (patch.layerIndices[slot] >= m_DetailPrototypes.size())
      continue;
    const DetailPrototype& p = m_DetailPrototypes[patch.layerIndices[slot]];
    const int L = int(p.vertices.size());
    if (p.renderMode != renderMode || L == 0)
      continue;
    // Each slot owns n x n count bytes, row by row in sy; with n = 8, slot 2 starts at byte 128.
    const UInt8* bytes = patch.numberOfObjects.data() + slot * size_t(n) * size_t(n);
    int S = 0;
    for (int sy = 0; sy < n; ++sy)
      for (int sx = 0; sx < n; ++sx)
      {
        const int c = bytes[sy * n + sx];
        if (c > 0)
          S += std::max(InstanceCount(c, density, sx, sy), 0);
      }
    // Whole instances are cut, never part of one. With V = 49990 and L = 4 there is room for two
    // more, which brings V to 49998.
    const int N = std::min(S, (kMaxPatchVertices - V) / L);
    I += N * int(p.triangles.size());
    V += N * L;
  }
  *vertexCount = V;
  *indexCount = I;
}

// Returns null for a patch outside the grid or one with nothing to draw in this mode. The caller
// takes over the mesh and has to delete it.
Mesh* DetailDatabase::BuildMesh(int px, int py, const Vector3f& terrainSize, int renderMode, float density)
{
  // A negative sum turns into a huge size_t, so the one comparison below rejects it as well.
  const size_t index = size_t(px + py * m_PatchCount);
  if (index >= m_Patches.size())
    return nullptr;
  int vertexCount = 0, indexCount = 0;
  ComputeVertexAndTriangleCount(m_Patches[index], renderMode, density, &vertexCount, &indexCount);
  if (vertexCount == 0 || indexCount == 0)
    return nullptr;
  Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemTerrain, kCreateObjectDefault));
  mesh->Reset();
  mesh->Awake(kAwakeInstantiateOrCreate);
  mesh->SetHideFlags(kHideRemovedComponent);
  GenerateMesh(*mesh, px, py, terrainSize, renderMode, density, vertexCount, indexCount);
  return mesh;
}

// The two counts must come from ComputeVertexAndTriangleCount with the same mode and density,
// because they size the vertex and index buffers written here.
void DetailDatabase::GenerateMesh(Mesh& mesh, int px, int py, const Vector3f& size, int mode, float density, int vertexCount, int indexCount)
{
  const DetailPatch& patch = m_Patches[size_t(px + py * m_PatchCount)];
  const HeightmapSampler heights = m_TerrainData->GetHeightmap().GetSampler();
  const int n = m_PatchSamples, M = m_PatchCount;
  // Width of one sample cell when the whole terrain runs from 0 to 1: 8 samples in each of 16
  // patches give 1/128.
  const float cell = 1.0f / float(n * M);
  // The vertices go straight into the mesh, sized by the counted total (trimmed after
  // when the vertex limit cut a cell short); the indices into scratch kept between builds.
  mesh.Clear();
  const uint32_t mask = ChannelMask(mode);
  mesh.ResizeVertices(uint32_t(vertexCount), mask);
  StrideIterator<Vector3f> outPositions = mesh.GetVertexBegin(), outNormals = mesh.GetNormalChannel();
  StrideIterator<ColorRGBA32> outColors = mesh.GetColorChannel();
  StrideIterator<Vector2f> outUV0 = mesh.GetUVChannel(0), outUV1 = mesh.GetUVChannel(1);
  // The other modes have no tangent channel; their iterator is empty and must not be indexed.
  StrideIterator<Vector4f> outTangents = mode == 0 ? mesh.GetTangentChannel() : StrideIterator<Vector4f>();
  if (m_IndexScratch.size() < size_t(indexCount))
    m_IndexScratch.resize(size_t(indexCount));
  UInt16* indices = m_IndexScratch.data();
  int E = 0, I = 0;
  float maxHalfWidth = 0, maxHeight = 0;
  bool full = false;
  for (size_t slot = 0; slot < patch.layerIndices.size() && !full; ++slot)
  {
    if (patch.layerIndices[slot] >= m_DetailPrototypes.size())
      continue;
    const DetailPrototype& p = m_DetailPrototypes[patch.layerIndices[slot]];
    const int L = int(p.vertices.size());
    const int T = int(p.triangles.size());
    if (p.renderMode != mode || L == 0)
      continue;
    const Vector3f* protoVertices = p.vertices.data();
    const Vector2f* protoUVs = p.uvs.data();
    const ColorRGBA32* protoColors = p.colors.data();
    const UInt16* protoTriangles = p.triangles.data();
    // Mode 1 rotates the prototype's own normals where it has them.
    const int rotatedNormals = mode == 1 ? std::min(L, int(p.normals.size())) : 0;
    // The noise is sampled at terrain-wide positions, not patch-local ones, so colour and size run
    // on across patch borders.
    const float spreadX = size.x * p.noiseSpread, spreadZ = size.z * p.noiseSpread;
    const ColorRGBAf dry = p.dryColor, healthy = p.healthyColor;
    const UInt8* bytes = patch.numberOfObjects.data() + slot * size_t(n) * size_t(n);
    for (int sy = 0; sy < n && !full; ++sy)
      for (int sx = 0; sx < n && !full; ++sx)
      {
        const int c = bytes[sy * n + sx];
        if (c == 0)
          continue;
        const int b = int((slot * size_t(n) + size_t(sy)) * size_t(n) + size_t(sx));
        // Seeding from patch, slot and cell makes a rebuild put the same plants in the same
        // places, and an edit to one cell does not shift the others. With px = 2, py = 3, M = 16
        // and b = 83 the seed is 35 * 1013 + 83 = 35538.
        m_Random.SetSeed(uint32_t((px * M + py) * 1013 + b));
        const float cellU = float(px) / float(M) + float(sx) / float(M * n);
        const float cellV = float(py) / float(M) + float(sy) / float(M * n);
        // The raw count is capped by the room left before density is applied, so near the limit
        // this can differ from what the counting pass allowed.
        const int k = InstanceCount(std::min(c, (kMaxPatchVertices - E) / L), density, sx, sy);
        for (int i = 0; i < k; ++i)
        {
          // Tested before anything is written, so neither buffer is overrun; the flag then ends
          // all the outer loops too.
          if (E + L > vertexCount || I + T > indexCount)
          {
            full = true;
            break;
          }
          const float u = cellU + Unit(m_Random) * cell;
          const float v = cellV + Unit(m_Random) * cell;
          // Modes 0 and 2 take the terrain's normal too, from the same samples.
          float h;
          Vector3f terrainNormal(0, 1, 0);
          if (mode == 1)
            h = heights.InterpolatedHeight(u, v);
          else
            heights.InterpolatedHeightAndNormal(u, v, h, terrainNormal);
          const Vector3f position(u * size.x, h, v * size.z);
          // Maps noise from -0.69 to 0.793 onto 0 to 1, without clamping. The same weight blends
          // dry to healthy and minimum to maximum size, so healthier plants are also larger.
          const float w = (PerlinNoise2D(u * spreadX, v * spreadZ) + 0.69f) / 1.483f;
          const ColorRGBAf tint(dry.r * (1 - w) + healthy.r * w, dry.g * (1 - w) + healthy.g * w, dry.b * (1 - w) + healthy.b * w,
                                dry.a * (1 - w) + healthy.a * w);
          ColorRGBA32 tint32;
          ColorRGBA32::FromColorRGBAf(tint32, tint);
          const Vector2f uv(u, v);
          for (int j = 0; j < L; ++j)
          {
            outColors[size_t(E + j)] = Multiply(protoColors[j], tint32);
            outUV1[size_t(E + j)] = uv;
            outUV0[size_t(E + j)] = protoUVs[j];
          }
          if (mode != 0)
          {
            // A full turn about the vertical axis. The draw comes after those for u and v, an
            // order that has to stay if placement is to stay.
            const float angle = Unit(m_Random) * 6.283185f;
            const Quaternionf rotation(0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f));
            const float width = p.minWidth * (1 - w) + p.maxWidth * w;
            const float height = p.minHeight * (1 - w) + p.maxHeight * w;
            Matrix4x4f m;
            m.MakeTRS(position, rotation, Vector3f(width, height, width));
            for (int j = 0; j < L; ++j)
              outPositions[size_t(E + j)] = m.MultiplyPoint3(protoVertices[j]);
            for (int j = 0; j < rotatedNormals; ++j)
              outNormals[size_t(E + j)] = RotateVectorByQuat(rotation, p.normals[size_t(j)]);
            for (int j = rotatedNormals; j < L; ++j)
              outNormals[size_t(E + j)] = terrainNormal;
          }
          else
          {
            const float halfWidth = p.minWidth * 0.5f + (p.maxWidth - p.minWidth) * 0.5f * w;
            const float height = p.minHeight + (p.maxHeight - p.minHeight) * w;
            maxHalfWidth = std::max(maxHalfWidth, halfWidth);
            maxHeight = std::max(maxHeight, height);
            // All vertices of a billboard sit at one point and carry their corner here instead:
            // left bottom, left top, right top, right bottom. The prototype's first four vertices
            // must follow that order; later ones get no offset.
            const Vector4f corners[4] = {Vector4f(-halfWidth, 0, 0, 0), Vector4f(-halfWidth, height, 0, 0), Vector4f(halfWidth, height, 0, 0),
                                         Vector4f(halfWidth, 0, 0, 0)};
            for (int j = 0; j < L; ++j)
            {
              outPositions[size_t(E + j)] = position;
              outNormals[size_t(E + j)] = terrainNormal;
              outTangents[size_t(E + j)] = j < 4 ? corners[j] : Vector4f(0, 0, 0, 0);
            }
          }
          // Prototype indices start at zero, so they are moved up by the vertices already written:
          // index 3 becomes 11 when E is 8.
          for (int j = 0; j < T; ++j)
            indices[I + j] = UInt16(protoTriangles[j] + E);
          E += L;
          I += T;
        }
      }
  }
  if (E != vertexCount)
    mesh.ResizeVertices(uint32_t(E), mask);
  // The bounds below cover the submesh too, so the index pass skips its own.
  mesh.SetSubMeshIndices(indices, uint32_t(I), 0, kSubMeshIndices16 | kSubMeshIndicesDontComputeBounds);
  mesh.UpdateSubMeshVertexRange(0);
  mesh.MarkModified(mask, true);
  mesh.RecalculateBounds();
  if (mode == 0)
  {
    // The positions hold just the root points, so the box is widened by the largest billboard.
    // Raising centre and half extent by half the height lifts the top by the full height and
    // leaves the bottom where it was.
    AABB bounds = mesh.GetBounds();
    const float grow = std::max(maxHalfWidth, maxHeight);
    bounds.extent += Vector3f(grow, maxHeight * 0.5f, grow);
    bounds.center.y += maxHeight * 0.5f;
    mesh.SetBounds(bounds);
  }
}

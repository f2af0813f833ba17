/*
 * Stores a terrain's heights as a square grid of 16-bit samples and keeps what is derived from it
 * in step: per-patch error and height range at each level, patch meshes, and a physics height
 * field. A patch has 17 x 17 samples at any level, and each level doubles the spacing between
 * them. An edit writes the samples first, then updates physics and collider shapes, then the patch
 * tables, and notifies the users last, so they find finished data. The error of a patch may be put
 * off, in which case infinity stands in the table until ComputeDelayedLod replaces it.
 */
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Platform/Bullet/PhysicsHeightField.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainPatchMesh.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
// A raw sample of 32766 stands for full height, so this maps samples to 0 to 1.
const float kSampleToNormalized = 1.0f / 32766.0f;
}

Heightmap::Heightmap(TerrainData* owner)
  : m_TerrainData(owner), m_Width(0), m_Height(0), m_Levels(0), m_Scale(1, 1, 1), m_HeightField(nullptr)
{
}

Heightmap::~Heightmap()
{
  // A shape must not outlive the grid it reads.
  const std::vector<TerrainCollider*> colliders = m_Colliders;
  // Walks a copy, so a collider that leaves the list during its call does not upset the loop.
  for (TerrainCollider* c : colliders)
    c->DestroyShape();
  m_Colliders.clear();
  PhysicsHeightField::Release(m_HeightField);
  m_HeightField = nullptr;
}

// Coordinates off the grid read the nearest border sample, and an empty grid reads as 0. Samples
// are stored column by column in x: with 33 a side, (2, 5) is at 2 * 33 + 5 = 71.
int Heightmap::ClampedSample(int x, int y) const
{
  if (m_Heights.empty())
    return 0;
  x = std::clamp(x, 0, m_Width - 1);
  y = std::clamp(y, 0, m_Height - 1);
  return m_Heights[size_t(x) * size_t(m_Height) + size_t(y)];
}

bool Heightmap::ValidateAfterRead()
{
  // The level is tested first because the shift and the patch count below are computed from it.
  bool ok = m_Levels >= 1 && m_Levels <= kMaxHeightmapLevels;
  if (ok)
  {
    const int side = (1 << m_Levels) * 16 + 1;
    const size_t patches = size_t(GetTotalPatchCount());
    ok = m_Width == side && m_Height == side && m_Heights.size() == size_t(side) * size_t(side) && m_PrecomputedError.size() == patches &&
         m_MinMaxPatchHeights.size() == patches * 2;
  }
  if (ok)
    return true;
  // Nothing else is touched: this runs while the asset is read.
  m_Levels = 1;
  m_Width = m_Height = 33;
  m_Heights.assign(size_t(33 * 33), 0);
  m_PrecomputedError.assign(size_t(GetTotalPatchCount()), 0.0f);
  m_MinMaxPatchHeights.assign(size_t(GetTotalPatchCount()) * 2, 0.0f);
  return false;
}

// In world units: sample 16383 with a vertical scale of 600 gives 300.
float Heightmap::GetHeight(int x, int y) const
{
  return float(ClampedSample(x, y)) * (m_Scale.y / 32766.0f);
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
  return GetSampler().InterpolatedHeight(u, v);
}

// Gives fractions of full height, without the vertical scale. The output runs row by row in y,
// unlike the grid itself, which runs by x.
void Heightmap::GetHeights(int xBase, int yBase, int width, int height, float* out) const
{
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      out[j * width + i] = float(GetRawSample(xBase + i, yBase + j)) * kSampleToNormalized;
}

// Packs the height into the low 16 bits and the same material into both material fields. The cast
// to uint16_t keeps a negative sample from spreading its sign into the upper bits, and the mask
// holds the material to seven bits.
uint32_t Heightmap::PhysicsSample(int x, int y, int material) const
{
  uint32_t m = uint32_t(material) & 0x7fu;
  return (uint32_t(uint16_t(GetRawSample(x, y)))) | (m << kHeightFieldMaterial0Shift) | kHeightFieldTessellationBit | (m << kHeightFieldMaterial1Shift);
}

// Takes fractions of full height, row by row in y. The block must lie inside the grid, because
// samples are written without the clamping that reads get.
void Heightmap::SetHeights(int xBase, int yBase, int width, int height, const float* heights, bool delayLod)
{
  const int material = GetPhysicsMaterialIndex();
  std::vector<uint32_t> samples(size_t(width) * size_t(height));
  for (int i = 0; i < width; ++i)
    for (int j = 0; j < height; ++j)
    {
      // Clamped in float: a huge value would overflow the int, and NaN is no height.
      float v = heights[size_t(j) * size_t(width) + size_t(i)] * 32766.0f + 0.5f;
      v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 32766.0f);
      // The half added above makes this cut round to the nearest sample: 0.25 gives 8191.5 + 0.5 =
      // 8192.
      const int h = int(v);
      m_Heights[size_t(xBase + i) * size_t(m_Height) + size_t(yBase + j)] = SInt16(h);
      // Reads the sample back from the grid, so it has to follow the write. The block is laid out
      // by x like the grid, which is why its stride is height * 4 bytes.
      samples[size_t(i) * size_t(height) + size_t(j)] = PhysicsSample(xBase + i, yBase + j, material);
    }
  if (m_HeightField != nullptr)
  {
    m_HeightField->ReplaceBlock(xBase, yBase, width, height, samples.data(), height * 4);
    RecreateColliderShapes();
  }
  UpdatePatches(xBase, yBase, width, height, delayLod);
  NotifyUsers(delayLod ? kTerrainDelayedHeightmapUpdate : kTerrainHeightmapChanged);
}

// Completes the patches that a delayed SetHeights left at infinity and returns their table
// indices, so the caller knows which changed.
std::vector<int> Heightmap::ComputeDelayedLod()
{
  std::vector<int> done;
  for (int l = 0; l <= m_Levels; ++l)
  {
    int n = GetPatchCountAtLevel(l);
    for (int py = 0; py < n; ++py)
      for (int px = 0; px < n; ++px)
      {
        int index = GetPatchIndex(px, py, l);
        if (m_PrecomputedError[size_t(index)] == kInfinity)
        {
          m_PrecomputedError[size_t(index)] = ComputePatchError(px, py, l);
          ComputePatchMinMax(px, py, l);
          done.push_back(index);
        }
      }
  }
  return done;
}

// The horizontal scale is the spacing between samples, the vertical one the full height: 33
// samples at spacing 2 span 64 units.
Vector3f Heightmap::GetSize() const
{
  return Vector3f(float(m_Width - 1) * m_Scale.x, m_Scale.y, float(m_Height - 1) * m_Scale.z);
}

void Heightmap::SetSize(const Vector3f& size)
{
  m_Scale = Vector3f(size.x / float(m_Width - 1), size.y, size.z / float(m_Height - 1));
  // Patch errors are in world units, so a new scale makes the old ones stale.
  UpdatePatches(0, 0, m_Width, m_Height, false);
  RebuildPhysicsHeightField();
  RecreateColliderShapes();
  NotifyUsers(kTerrainHeightmapChanged);
}

// Turns a wanted resolution into a side of 16 * 2^levels + 1, with 33 as the smallest. For 513,
// 513 / 17 - 1 = 29, doubling passes it at 32 after five steps, and the side is 513 again. It is
// not a plain rounding up: 50 gives 33, 51 gives 65.
int Heightmap::GetAdjustedSize(int resolution)
{
  int k = resolution / 17 - 1;
  int levels = 1;
  if (k > 0)
  {
    int64_t p = 1;
    int log = 0;
    while (p <= k)
    {
      p *= 2;
      ++log;
    }
    levels = std::max(1, log);
  }
  // From 27 levels on the side no longer fits an int: the largest int stands for "too large".
  const int64_t side = (int64_t(1) << std::min(levels, 31)) * 16 + 1;
  return side > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(side);
}

// Clears all heights to zero. The sample spacing is kept, so the terrain's world size changes with
// the resolution until SetSize is called. A size that is too large is refused before anything is
// touched.
bool Heightmap::SetResolution(int resolution)
{
  int adjusted = GetAdjustedSize(resolution);
  if (int64_t(adjusted) > (int64_t(1) << kMaxHeightmapLevels) * 16 + 1)
  {
    ErrorString(FormatToString("Heightmap resolution %d is too large; the largest is %d.", resolution, (1 << kMaxHeightmapLevels) * 16 + 1).c_str());
    return false;
  }
  // Finds the level that belongs to the side, as the patch tables are sized from it: 129 stops at
  // level 3.
  m_Levels = 1;
  while ((1 << m_Levels) * 16 + 1 < adjusted)
    ++m_Levels;
  m_Width = m_Height = adjusted;
  m_Heights.assign(size_t(m_Width) * size_t(m_Height), 0);
  m_PrecomputedError.assign(size_t(GetTotalPatchCount()), 0.0f);
  m_MinMaxPatchHeights.assign(size_t(GetTotalPatchCount()) * 2, 0.0f);
  RebuildPhysicsHeightField();
  RecreateColliderShapes();
  NotifyUsers(kTerrainHeightmapChanged);
  return true;
}

void Heightmap::UpdatePatches(int x, int y, int w, int h, bool delay)
{
  for (int l = 0; l <= m_Levels; ++l)
  {
    int s = 1 << l, n = GetPatchCountAtLevel(l);
    for (int py = 0; py < n; ++py)
      for (int px = 0; px < n; ++px)
      {
        // The tests are inclusive and the far edge reaches one step further, so patches that share
        // a border sample with the block are updated too. At level 0 a block at x = 16 of width 1
        // touches patches 0 and 1 but not 2.
        bool touches = px * 16 * s + 17 * s >= x && px * 16 * s <= x + w && py * 16 * s + 17 * s >= y && py * 16 * s <= y + h;
        if (!touches)
          continue;
        // The error is the costly part, so it alone can wait; the height range is always refreshed
        // at once and keeps the bounds current.
        m_PrecomputedError[size_t(GetPatchIndex(px, py, l))] = delay ? kInfinity : ComputePatchError(px, py, l);
        ComputePatchMinMax(px, py, l);
      }
  }
}

int Heightmap::GetTotalPatchCount() const
{
  int total = 0;
  for (int l = 0; l <= m_Levels; ++l)
    total += GetPatchCountAtLevel(l) * GetPatchCountAtLevel(l);
  return total;
}

// Tables hold level 0 first, then the coarser levels, each row by row. If level 0 had 4 patches a
// side and level 1 had 2, patch (1, 0) of level 1 would be at 16 + 1 = 17.
int Heightmap::GetPatchIndex(int px, int py, int level) const
{
  int below = 0;
  for (int k = 0; k < level; ++k)
    below += GetPatchCountAtLevel(k) * GetPatchCountAtLevel(k);
  return below + py * GetPatchCountAtLevel(level) + px;
}

float Heightmap::GetPatchError(int px, int py, int level) const
{
  size_t index = size_t(GetPatchIndex(px, py, level));
  return index < m_PrecomputedError.size() ? m_PrecomputedError[index] : 0.0f;
}

// The stored range is a fraction of full height and is scaled back here. An index outside the
// table gives a flat box at height 0.
AABB Heightmap::GetPatchBounds(int px, int py, int level) const
{
  int s = 1 << level;
  size_t index = size_t(GetPatchIndex(px, py, level));
  float mn = 2 * index + 1 < m_MinMaxPatchHeights.size() ? m_MinMaxPatchHeights[2 * index] : 0;
  float mx = 2 * index + 1 < m_MinMaxPatchHeights.size() ? m_MinMaxPatchHeights[2 * index + 1] : 0;
  Vector3f lo(float(px * s * 16) * m_Scale.x, m_Scale.y * mn, float(py * s * 16) * m_Scale.z);
  Vector3f hi(float((px + 1) * s * 16) * m_Scale.x, m_Scale.y * mx, float((py + 1) * s * 16) * m_Scale.z);
  return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

// Rows run in x and columns in y, the same order as the patch mesh vertices. At level 2 each
// fourth sample is taken.
void Heightmap::GetPatchHeightGrid(int px, int py, int level, float* out) const
{
  int s = 1 << level;
  const float scale = m_Scale.y / 32766.0f;
  for (int r = 0; r < 17; ++r)
    for (int c = 0; c < 17; ++c)
      out[r * 17 + c] = float(GetRawSample(px * 16 * s + r * s, py * 16 * s + c * s)) * scale;
}

// Measures the same 17 x 17 samples that the patch mesh uses, so the bounds fit the drawn surface
// at that level.
void Heightmap::ComputePatchMinMax(int px, int py, int level)
{
  float grid[kPatchVertexCount];
  GetPatchHeightGrid(px, py, level, grid);
  float mn = kInfinity, mx = -kInfinity;
  for (float h : grid)
  {
    mn = std::min(mn, h);
    mx = std::max(mx, h);
  }
  size_t index = size_t(GetPatchIndex(px, py, level));
  m_MinMaxPatchHeights[2 * index] = mn / m_Scale.y;
  m_MinMaxPatchHeights[2 * index + 1] = mx / m_Scale.y;
}

// Largest vertical gap, in world units, between the patch's coarse surface and the real samples
// under it. Level 0 uses all the samples, so its error is zero.
float Heightmap::ComputePatchError(int px, int py, int level) const
{
  if (level == 0)
    return 0;
  float G[kPatchVertexCount];
  GetPatchHeightGrid(px, py, level, G);
  const int s = 1 << level, g = 16 * s + 1;
  const float step = 1.0f / float(17 * s);
  float worst = 0;
  for (int a = 0; a < g; ++a)
  {
    // Works out as a / s, the position in the coarse grid: at level 1 sample 3 lies at 1.5,
    // halfway between rows 1 and 2.
    float gx = float(a) * step * 17.0f;
    // The last sample falls exactly on row 16, where the next row would be outside the grid.
    int ix = int(gx), ix1 = std::min(ix + 1, 16);
    float fx = gx - float(ix);
    for (int b = 0; b < g; ++b)
    {
      float gy = float(b) * step * 17.0f;
      int iy = int(gy), iy1 = std::min(iy + 1, 16);
      float fy = gy - float(iy);
      float interpolated = ((1 - fx) * G[ix * 17 + iy] + fx * G[ix1 * 17 + iy]) * (1 - fy) + ((1 - fx) * G[ix * 17 + iy1] + fx * G[ix1 * 17 + iy1]) * fy;
      float actual = GetHeight(px * 16 * s + a, py * 16 * s + b);
      worst = std::max(worst, std::fabs(interpolated - actual));
    }
  }
  return worst;
}

Vector3f Heightmap::ComputeNormal(int x, int y) const
{
  auto H = [this](int i, int j) { return GetHeight(i, j); };
  return HeightmapSampler::SobelNormal(H, x, y, m_Scale);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
  return GetSampler().InterpolatedNormal(u, v);
}

float Heightmap::GetSteepness(float u, float v) const
{
  // Rounding can push the component slightly past 1, for which acos returns NaN.
  float y = std::clamp(GetInterpolatedNormal(u, v).y, -1.0f, 1.0f);
  return std::acos(y) * 0.5f / 3.14159265358979f * 360.0f;
}

// ---------------------------------------------------------------- patch meshes

float Heightmap::GetHeightAcrossNeighbours(int x, int y, const TerrainRenderer* renderer) const
{
  // The map and the renderer move together, so a corner position can step sideways first and then
  // up or down from that neighbour. Without a neighbour the coordinate stays outside and GetHeight
  // clamps it.
  const Heightmap* map = this;
  // Steps into the neighbour on that side when it has data; false when there is none.
  auto step = [&](int side) {
    TerrainData* d = renderer != nullptr ? renderer->GetNeighbourData(side) : nullptr;
    if (d == nullptr)
      return false;
    renderer = renderer->GetNeighbour(side);
    map = &d->GetHeightmap();
    return true;
  };
  if (x < 0 && step(kTerrainNeighbourLeft))
    x += map->m_Width - 1;
  if (x >= map->m_Width)
  {
    // Taken before the step, which switches to the neighbour's map; x must be reduced by the width
    // of the map it leaves. At width 33, x = 33 becomes 1.
    const int width = map->m_Width;
    if (step(kTerrainNeighbourRight))
      x += 1 - width;
  }
  if (y < 0 && step(kTerrainNeighbourBottom))
    y += map->m_Height - 1;
  if (y >= map->m_Height)
  {
    const int height = map->m_Height;
    if (step(kTerrainNeighbourTop))
      y += 1 - height;
  }
  return map->GetHeight(x, y);
}

Vector3f Heightmap::ComputeNormalAcrossNeighbours(int x, int y, const TerrainRenderer* renderer) const
{
  // Away from the border the filter reads only this map.
  if (renderer == nullptr || (x > 0 && y > 0 && x < m_Width - 1 && y < m_Height - 1))
    return ComputeNormal(x, y);
  // Heights beyond the border come from the neighbour, so the shading runs on across the seam.
  auto H = [&](int i, int j) { return GetHeightAcrossNeighbours(i, j, renderer); };
  return HeightmapSampler::SobelNormal(H, x, y, m_Scale);
}

void Heightmap::FillPatchMesh(Mesh& mesh, int px, int py, int level, const TerrainRenderer* renderer) const
{
  const uint32_t kChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
  // Resizes only when the vertex count or a needed channel is missing, and keeps other channels
  // the mesh already has.
  if (mesh.GetVertexCount() != uint32_t(kPatchVertexCount) || (mesh.GetChannelMask() & kChannels) != kChannels)
    mesh.ResizeVertices(kPatchVertexCount, mesh.GetChannelMask() | kChannels);
  StrideIterator<Vector3f> positions = mesh.GetVertexBegin();
  StrideIterator<Vector3f> normals = mesh.GetNormalChannel();
  StrideIterator<Vector2f> uvs = mesh.GetUVChannel(0);
  const int s = 1 << level;
  const float heightScale = m_Scale.y / 32766.0f;
  const float invW = 1.0f / float(m_Width - 1), invH = 1.0f / float(m_Height - 1);
  for (int i = 0; i < 17; ++i)
    for (int j = 0; j < 17; ++j)
    {
      const int sx = (px * 16 + i) * s, sy = (py * 16 + j) * s;
      const size_t v = size_t(i * 17 + j);
      positions[v] = Vector3f(float(sx) * m_Scale.x, float(GetRawSample(sx, sy)) * heightScale, float(sy) * m_Scale.z);
      uvs[v] = Vector2f(float(sx) * invW, float(sy) * invH);
      normals[v] = ComputeNormalAcrossNeighbours(sx, sy, renderer);
    }
  // Taken from the height range table, so UpdatePatches must have run for this patch before its
  // mesh is filled.
  mesh.SetBounds(GetPatchBounds(px, py, level));
  mesh.MarkModified(kChannels, false);
}

void Heightmap::SetPatchMeshIndices(Mesh& mesh, int mask)
{
  // The mask selects a shared index list, and the strip flag must agree with how that list was
  // built.
  const PatchIndexStrip& entry = GetPatchIndexStrip(mask);
  if (entry.strip)
    mesh.SetSubMeshIndices(entry.indices.data(), uint32_t(entry.indices.size()), 0, kSubMeshIndices16 | kSubMeshIndicesStrip | kSubMeshIndicesDontComputeBounds);
  else
    mesh.SetSubMeshIndices(entry.indices.data(), uint32_t(entry.indices.size()), 0, kSubMeshIndices16 | kSubMeshIndicesDontComputeBounds);
}

// ---------------------------------------------------------------- physics

int Heightmap::GetPhysicsMaterialIndex() const
{
  PhysicMaterial* material = m_DefaultPhysicMaterial.GetInstanceID() != 0 ? m_DefaultPhysicMaterial.Get() : nullptr;
  return material != nullptr ? material->GetMaterialIndex() : 0;
}

void Heightmap::Awake()
{
  CreatePhysicsHeightField();
  RecreateColliderShapes();
}

std::vector<uint32_t> Heightmap::PhysicsSamples() const
{
  const int material = GetPhysicsMaterialIndex();
  std::vector<uint32_t> samples(m_Heights.size());
  for (int x = 0; x < m_Width; ++x)
    for (int y = 0; y < m_Height; ++y)
      samples[size_t(x) * size_t(m_Height) + size_t(y)] = PhysicsSample(x, y, material);
  return samples;
}

// An existing field is reloaded instead of created twice. Without the physics kit or a complete
// grid nothing is made, and the pointer stays null.
void Heightmap::CreatePhysicsHeightField()
{
  if (m_HeightField != nullptr)
  {
    RebuildPhysicsHeightField();
    return;
  }
  if (!HasPhysicsKit() || m_Width < 2 || m_Height < 2 || m_Heights.size() != size_t(m_Width) * size_t(m_Height))
    return;
  const std::vector<uint32_t> samples = PhysicsSamples();
  PhysicsHeightFieldDesc desc;
  desc.rows = m_Width;
  desc.columns = m_Height;
  desc.samples = samples.data();
  m_HeightField = PhysicsHeightField::Create(desc);
}

// Reloads the samples into the same object. Does nothing until CreatePhysicsHeightField has made
// one, so edits before Awake cost no physics work.
void Heightmap::RebuildPhysicsHeightField()
{
  if (m_HeightField == nullptr)
    return;
  const std::vector<uint32_t> samples = PhysicsSamples();
  PhysicsHeightFieldDesc desc;
  desc.rows = m_Width;
  desc.columns = m_Height;
  desc.samples = samples.data();
  m_HeightField->LoadFromDesc(desc);
}

void Heightmap::AddCollider(TerrainCollider* collider)
{
  // Removing first keeps a collider in the list once, however often it is added.
  RemoveCollider(collider);
  m_Colliders.insert(m_Colliders.begin(), collider);
}

void Heightmap::RemoveCollider(TerrainCollider* collider)
{
  m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), collider), m_Colliders.end());
}

void Heightmap::RecreateColliderShapes()
{
  // A collider re-links itself at the front while it is called: walk a copy.
  const std::vector<TerrainCollider*> colliders = m_Colliders;
  for (TerrainCollider* c : colliders)
    c->CreateShape(nullptr);
}

void Heightmap::NotifyUsers(int flags)
{
  if (m_TerrainData != nullptr)
    m_TerrainData->NotifyUsers(flags);
}

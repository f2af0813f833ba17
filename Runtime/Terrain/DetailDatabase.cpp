/*
 * Keeps a terrain's count of detail objects per cell and prototype, and prepares the prototypes'
 * geometry and shared atlas texture. The map is a square of patches, m_PatchCount a side with
 * m_PatchSamples cells a side; a patch holds one block of count bytes for each layer it lists, and
 * layerIndices[slot] names the prototype of block number slot in numberOfObjects. Reads and writes
 * of a rectangle go through ForEachPatchInRect, and need a non-zero resolution first. A write
 * marks the changed patches, notifies the terrain's users, then clears the marks. Prototype
 * changes take another path: geometry with uvs in 0..1 is built, the textures are packed, and the
 * uvs are moved into the atlas.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include "Runtime/Allocator/MemoryBudget.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr LogSite kDetailSite = {"Runtime/Terrain/DetailDatabase", 0};
constexpr int kAtlasMaxSize = 2048;
constexpr int kMaxDetailPatchCount = 10000;
constexpr int kMaxDetailPatchSamples = 1000;
// Limits what a bare stored count can allocate in ValidateAfterRead: 256 a side is at most 65536
// empty patches.
constexpr int kMaxPatchCountWithoutPatches = 256;
}

DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_Random(0), m_TerrainData(owner), m_TreeDatabase(trees)
{
}

DetailDatabase::~DetailDatabase()
{
  // The atlas belongs to this object. If RefreshPrototypes never ran, the pointer is still null
  // and the ID 0.
  DeleteIfAlive(m_AtlasTexture, m_AtlasTextureID);
}

void DetailDatabase::SetDetailResolution(int detailResolution, int resolutionPerPatch)
{
  // A per-patch resolution of 0 or less would divide by zero: it counts as the smallest.
  const int perPatch = std::clamp(resolutionPerPatch, 8, kMaxDetailPatchSamples);
  const int divisor = resolutionPerPatch > 0 ? resolutionPerPatch : perPatch;
  // The division drops the remainder: 1000 cells at 16 per patch give 62 patches, so GetResolution
  // then answers 992. A negative resolution ends as 0 patches.
  const int patchCount = std::clamp(detailResolution / divisor, 0, kMaxDetailPatchCount);
  // The clamp a side still allows 10^8 patches: the whole grid must fit in memory.
  const uint64_t total = uint64_t(patchCount) * uint64_t(patchCount);
  if (!TableFitsInMemory(total, sizeof(DetailPatch)))
  {
    ENGINE_LOG_AT(kDetailSite,
                  FormatToString("Detail resolution %d of %d per patch needs %d x %d patches, too many to make; the resolution stays %d.",
                                 detailResolution, resolutionPerPatch, patchCount, patchCount, GetResolution()).c_str(),
                  kLogModeError, 0);
    return;
  }
  // Nothing is assigned before the memory check has passed, so a refused call leaves the old
  // layout and its counts whole.
  m_PatchCount = patchCount;
  m_PatchSamples = perPatch;
  // Clearing first makes resize build new, empty patches; without it old patches would survive
  // with blocks sized for the former m_PatchSamples. Changing the resolution therefore drops all
  // stored counts.
  m_Patches.clear();
  m_Patches.resize(size_t(total));
}

bool DetailDatabase::ValidateAfterRead()
{
  // A layout without patches has empty ones, as many as a small count asks for.
  if (m_Patches.empty() && m_PatchCount > 0 && m_PatchCount <= kMaxPatchCountWithoutPatches && m_PatchSamples >= 1 &&
      m_PatchSamples <= kMaxDetailPatchSamples)
    m_Patches.resize(size_t(m_PatchCount) * size_t(m_PatchCount));
  // The range tests come first, so the products below are taken only from counts known to be small
  // and not negative.
  bool ok = m_PatchCount >= 0 && m_PatchCount <= kMaxDetailPatchCount && m_PatchSamples >= 1 && m_PatchSamples <= kMaxDetailPatchSamples &&
            m_Patches.size() == size_t(m_PatchCount) * size_t(m_PatchCount);
  const size_t n2 = ok ? size_t(m_PatchSamples) * size_t(m_PatchSamples) : 0;
  // Each listed layer needs one full block: 2 layers at 16 samples a side must have 2 * 256 = 512
  // bytes. GetLayer and SetLayers index the blocks without checking again.
  for (size_t i = 0; ok && i < m_Patches.size(); ++i)
    ok = m_Patches[i].numberOfObjects.size() == m_Patches[i].layerIndices.size() * n2;
  if (ok)
    return true;
  // A mismatch leaves a consistent empty map: with a patch count of 0, the layer calls log an
  // error and return before touching a patch.
  m_Patches.clear();
  m_PatchCount = 0;
  m_PatchSamples = 8;
  return false;
}

// Calls visit once for each patch the rectangle touches, row by row, with the patch's position and
// the half-open cell ranges inside it. An empty rectangle, or one wholly outside the map, makes no
// call.
template<class Visit>
void DetailDatabase::ForEachPatchInRect(int xBase, int yBase, int width, int height, Visit visit) const
{
  // The rectangle clipped to the map first: cells outside it are in no patch.
  const int64_t n = m_PatchSamples, size = int64_t(m_PatchCount) * n;
  // The sum is made in 64 bits, so a large base plus width can't overflow before it is clipped.
  const int64_t x0 = std::max<int64_t>(xBase, 0), x1 = std::min<int64_t>(int64_t(xBase) + width, size);
  const int64_t y0 = std::max<int64_t>(yBase, 0), y1 = std::min<int64_t>(int64_t(yBase) + height, size);
  if (n <= 0 || x0 >= x1 || y0 >= y1)
    return;
  for (int64_t py = y0 / n; py <= (y1 - 1) / n; ++py)
    for (int64_t px = x0 / n; px <= (x1 - 1) / n; ++px)
    {
      // Map cells become patch cells here. With n = 16 and x from 10 up to 40, patches 0, 1 and 2
      // get the ranges 10..16, 0..16 and 0..8, each end excluded.
      const int64_t sx0 = std::max<int64_t>(x0 - px * n, 0), sx1 = std::min<int64_t>(x1 - px * n, n);
      const int64_t sy0 = std::max<int64_t>(y0 - py * n, 0), sy1 = std::min<int64_t>(y1 - py * n, n);
      visit(int(px), int(py), int(sx0), int(sx1), int(sy0), int(sy1));
    }
}

// Works by patch, not by cell: a layer listed in a touched patch is reported even if its counts
// inside the rectangle are all 0. The indices come out in ascending order, without duplicates.
int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* indices) const
{
  if (m_PatchCount <= 0)
  {
    ENGINE_LOG_AT(kDetailSite, "Terrain has zero detail resolution", kLogModeError, 0);
    return 0;
  }
  // Stored layer bytes aren't checked against the prototype list, so the 256 extra entries keep
  // any byte value in range even with no prototypes.
  std::vector<int> used(m_DetailPrototypes.size() + 256, 0);
  ForEachPatchInRect(xBase, yBase, totalWidth, totalHeight, [&](int px, int py, int, int, int, int) {
    for (UInt8 layer : m_Patches[size_t(px + py * m_PatchCount)].layerIndices)
      used[layer] = 1;
  });
  int count = 0;
  for (size_t i = 0; i < used.size(); ++i)
    if (used[i] != 0)
    {
      // A null buffer only counts, so a caller can ask for the size first and fetch the indices in
      // a second call.
      if (indices != nullptr)
        indices[count] = int(i);
      ++count;
    }
  return count;
}

// Writes only cells whose patch lists the prototype. Cells outside the map or in other patches
// keep what the buffer held, so the caller must fill it beforehand.
void DetailDatabase::GetLayer(int xBase, int yBase, int width, int height, int prototypeIndex, int* counts) const
{
  if (m_PatchCount <= 0)
  {
    ENGINE_LOG_AT(kDetailSite, "Terrain has zero detail resolution", kLogModeError, 0);
    return;
  }
  const int n = m_PatchSamples;
  ForEachPatchInRect(xBase, yBase, width, height, [&](int px, int py, int sx0, int sx1, int sy0, int sy1) {
    const DetailPatch& patch = m_Patches[size_t(px + py * m_PatchCount)];
    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
      if (patch.layerIndices[slot] != prototypeIndex)
        continue;
      // The target is measured from the unclipped base: with xBase = -2, map cell 0 lands in
      // column 2. In the source, slot 1, sy 2, sx 3 at n = 16 is byte (16 + 2) * 16 + 3 = 291.
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx)
          counts[size_t(py * n + sy - yBase) * size_t(width) + size_t(px * n + sx - xBase)] = patch.numberOfObjects[(slot * size_t(n) + size_t(sy)) * size_t(n) + size_t(sx)];
    }
  });
}

// Answers the slot of the prototype's block, appending a zeroed block if the patch has none. Both
// vectors must grow together, and the resize can move the bytes, so pointers into numberOfObjects
// have to be taken after this call.
int DetailDatabase::AddLayerIndex(int prototype, DetailPatch& patch)
{
  for (size_t i = 0; i < patch.layerIndices.size(); ++i)
    if (patch.layerIndices[i] == prototype)
      return int(i);
  patch.layerIndices.push_back(UInt8(prototype));
  patch.numberOfObjects.resize(patch.numberOfObjects.size() + size_t(m_PatchSamples) * size_t(m_PatchSamples), 0);
  return int(patch.layerIndices.size()) - 1;
}

void DetailDatabase::SetLayers(int xBase, int yBase, int width, int height, int prototypeIndex, const int* counts)
{
  if (prototypeIndex < 0 || prototypeIndex >= int(m_DetailPrototypes.size()))
  {
    ENGINE_LOG_AT(kDetailSite, "Detail index out of bounds in DetailDatabase.SetLayers", kLogModeError, 0);
    return;
  }
  if (m_PatchCount <= 0)
  {
    ENGINE_LOG_AT(kDetailSite, "Terrain has zero detail resolution", kLogModeError, 0);
    return;
  }
  const int n = m_PatchSamples;
  const size_t n2 = size_t(n) * size_t(n);
  ForEachPatchInRect(xBase, yBase, width, height, [&](int px, int py, int sx0, int sx1, int sy0, int sy1) {
    DetailPatch& patch = m_Patches[size_t(px + py * m_PatchCount)];
    const size_t slot = size_t(AddLayerIndex(prototypeIndex, patch));
    UInt8* bytes = patch.numberOfObjects.data() + slot * n2;
    for (int sy = sy0; sy < sy1; ++sy)
      for (int sx = sx0; sx < sx1; ++sx)
      {
        // A count is stored in one byte: 300 becomes 255 and -1 becomes 0.
        const UInt8 v = UInt8(std::clamp(counts[size_t(py * n + sy - yBase) * size_t(width) + size_t(px * n + sx - xBase)], 0, 255));
        UInt8& stored = bytes[size_t(sy) * size_t(n) + size_t(sx)];
        // Writing the value already stored leaves the patch unmarked, so a repeated identical
        // write dirties nothing.
        if (stored != v)
        {
          stored = v;
          patch.dirty = true;
        }
      }
    // The test covers the whole block, since cells outside the rectangle may still hold objects.
    // It also drops a block AddLayerIndex just made for a write of zeros.
    if (std::all_of(bytes, bytes + n2, [](UInt8 b) { return b == 0; }))
    {
      // Bytes and index go together, so later slots move down by one in both vectors and still
      // match. IsPatchEmpty relies on this removal.
      patch.numberOfObjects.erase(patch.numberOfObjects.begin() + std::ptrdiff_t(slot * n2), patch.numberOfObjects.begin() + std::ptrdiff_t((slot + 1) * n2));
      patch.layerIndices.erase(patch.layerIndices.begin() + std::ptrdiff_t(slot));
    }
  });
  // Users are told while the dirty marks still stand; clearing them earlier would make
  // IsPatchDirty answer false during the notification.
  if (m_TerrainData != nullptr)
    m_TerrainData->NotifyUsers(kTerrainDetailLayersChanged);
  ResetDirtyDetails();
}

void DetailDatabase::RemoveDetailPrototype(int)
{
  ENGINE_LOG_AT(kDetailSite, "only implemented in editor", kLogModeError, 0);
}

void DetailDatabase::ResetDirtyDetails()
{
  for (DetailPatch& patch : m_Patches)
    patch.dirty = false;
}

bool DetailDatabase::IsPatchDirty(int px, int py) const
{
  const size_t i = size_t(px + py * m_PatchCount);
  return i < m_Patches.size() && m_Patches[i].dirty;
}

bool DetailDatabase::IsPatchEmpty(int px, int py) const
{
  // A position past the end of the list counts as empty, just as IsPatchDirty counts it as not
  // dirty.
  const size_t i = size_t(px + py * m_PatchCount);
  return i >= m_Patches.size() || m_Patches[i].layerIndices.empty();
}

void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
  m_DetailPrototypes = prototypes;
  // Geometry and atlas are rebuilt before the notification, so users told of the change find them
  // matching the new list.
  RefreshPrototypes();
  if (m_TerrainData != nullptr)
    m_TerrainData->NotifyUsers(kTerrainPrototypesChanged);
}

void DetailDatabase::RefreshPrototypesIfDirty()
{
  // The flag starts out true, so the first call builds the atlas even if no one has marked the
  // prototypes.
  if (m_PrototypesDirty)
    RefreshPrototypes();
}

namespace
{
// Copies the object's mesh into the prototype. It needs exactly one material, as a prototype has a
// single texture in the atlas, and a mesh with vertices, uvs and triangles. The failing returns
// come before the first write to p; the caller then clears the geometry.
bool SetupMeshPrototype(DetailPrototype& p, GameObject& go, Texture2D*& texture)
{
  Renderer* renderer = static_cast<Renderer*>(go.FindComponentByClass(ClassID::Renderer));
  if (renderer == nullptr || renderer->GetMaterialCount() != 1)
    return false;
  Material* material = renderer->GetMaterial(0).Get();
  MeshFilter* filter = static_cast<MeshFilter*>(go.FindComponentByClass(ClassID::MeshFilter));
  if (material == nullptr || filter == nullptr)
    return false;
  Mesh* mesh = filter->GetSharedMesh().Get();
  if (mesh == nullptr || mesh->GetVertexCount() == 0 || !mesh->HasChannel(kShaderChannelTexCoord0))
    return false;
  const size_t count = mesh->GetVertexCount();
  MeshIndexList indices;
  mesh->GetTriangles(indices);
  if (indices.empty())
    return false;
  const bool hasColors = mesh->HasChannel(kShaderChannelColor), hasNormals = mesh->HasChannel(kShaderChannelNormal);
  StrideIterator<Vector3f> positions = mesh->GetVertexBegin();
  p.vertices.resize(count);
  // White and straight up stand in for colour or normal channels the mesh lacks, so these arrays
  // match the vertex count either way.
  p.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
  p.normals.assign(count, Vector3f(0, 1, 0));
  p.uvs.resize(count);
  for (size_t v = 0; v < count; ++v)
  {
    p.vertices[v] = positions[v];
    p.uvs[v] = mesh->GetUVChannel(0)[v];
    if (hasColors)
      p.colors[v] = mesh->GetColorChannel()[v];
    if (hasNormals)
      p.normals[v] = mesh->GetNormalChannel()[v];
  }
  p.triangles.assign(indices.begin(), indices.end());
  static FastPropertyName mainTex("_MainTex");
  // A main texture of another type gives null here, and the prototype still counts as set up.
  texture = dynamic_cast<Texture2D*>(material->GetTexture(mainTex.index));
  return true;
}
}

void DetailDatabase::SetupPrototypeMeshes(std::vector<Texture2D*>& textures)
{
  // One entry per prototype, null where there is no texture: RefreshPrototypes matches textures,
  // atlas rectangles and prototypes by index.
  textures.assign(m_DetailPrototypes.size(), nullptr);
  for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
  {
    DetailPrototype& p = m_DetailPrototypes[i];
    bool ok = false;
    // The flag alone picks the source: a mesh prototype whose object is gone fails, and doesn't
    // fall back to its texture.
    GameObject* go = p.usePrototypeMesh != 0 ? p.prototype.Get() : nullptr;
    Texture2D* quadTexture = p.usePrototypeMesh == 0 ? p.prototypeTexture.Get() : nullptr;
    if (go != nullptr)
      ok = SetupMeshPrototype(p, *go, textures[i]);
    else if (quadTexture != nullptr)
    {
      // An upright quad one unit wide, centred on x = 0 and standing on y = 0. Its two bottom
      // corners get the darker colour with alpha 0.
      p.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
      p.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
      p.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
      p.triangles = {0, 1, 2, 2, 3, 0};
      textures[i] = quadTexture;
      ok = true;
    }
    if (!ok)
    {
      // A failed prototype stays in the list with no geometry, because removing it would shift the
      // prototype indices stored in the patches.
      p.vertices.clear();
      p.uvs.clear();
      p.colors.clear();
      p.triangles.clear();
      textures[i] = nullptr;
    }
  }
}

void DetailDatabase::RefreshPrototypes()
{
  std::vector<Texture2D*> textures;
  // This must run before the remap below: it resets the uvs to the source texture's range, and
  // without it a second refresh would map atlas uvs into the atlas again.
  SetupPrototypeMeshes(textures);
  // The texture is made once and packed anew on later refreshes, so the pointer from
  // GetAtlasTexture stays the same.
  if (m_AtlasTexture == nullptr)
  {
    m_AtlasTexture = NewTexture2D(kAwakeInstantiateOrCreate, kMemTerrain);
    m_AtlasTexture->SetHideFlags(kHideRemovedComponent);
    m_AtlasTexture->InitTexture(2, 2, kTexFormatARGB32, kTexInitMipMap, 1);
    m_AtlasTexture->SetWrapMode(kTexWrapClamp);
    m_AtlasTextureID = m_AtlasTexture->GetInstanceID();
  }
  std::vector<Rectf> rects(textures.size());
  if (!textures.empty())
    PackTexturesIntoAtlas(*m_AtlasTexture, kAtlasMaxSize, int(textures.size()), textures.data(), rects.data(), 0, true, false);
  // Scales and shifts each uv into its prototype's rectangle: with x = 0.5 and width = 0.25, u = 1
  // becomes 0.75.
  for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    for (Vector2f& uv : m_DetailPrototypes[i].uvs)
      uv = Vector2f(rects[i].x + rects[i].width * uv.x, rects[i].y + rects[i].height * uv.y);
  m_PrototypesDirty = false;
}

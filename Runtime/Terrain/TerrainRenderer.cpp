/*
 * Draws a terrain as a quadtree of patches whose detail follows the camera distance. Step 1 marks
 * nodes split, leaf or hidden, step 2 splits coarse leaves until leaves sharing an edge differ by
 * at most one level, and step 3 builds or reuses the leaf meshes and queues them. A node's state
 * is the current choice, while previousState is the one step 3 last turned into meshes and so
 * tells what to free. Linked renderers read and split each other's patches, so each step must
 * finish on all of them before the next begins.
 */
#include "Runtime/Terrain/TerrainRenderer.h"

#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
}

// The data is kept as an instance ID and looked up at each use, so its destruction shows as null
// instead of a dangling pointer. With null data there are no patches and nothing is drawn.
TerrainRenderer::TerrainRenderer(int, TerrainData* data, const Vector3f& position, int lightmapIndex)
  : m_Levels(data != nullptr ? data->GetHeightmap().GetLevels() : 0), m_SplatMaterials(nullptr), m_Position(position),
    m_TerrainData(data != nullptr ? data->GetInstanceID() : 0), m_LightmapIndex(lightmapIndex), m_CastShadows(false),
    m_CameraPosition(0, 0, 0), m_MaxLodLevel(0), m_LodFactor(0), m_BaseMapDistanceSquared(0), m_Layer(0), m_Camera(nullptr),
    m_BaseMaterial(nullptr), m_SplatPassMaterials(nullptr), m_SplatPassCount(0), m_QueuedCount(0)
{
  std::fill(m_Neighbours, m_Neighbours + 4, nullptr);
  m_SplatMaterials = new SplatMaterials(m_TerrainData);
  BuildPatches();
}

TerrainRenderer::~TerrainRenderer()
{
  for (TerrainPatch& p : m_Patches)
    DeleteMesh(p);
  delete m_SplatMaterials;
}

// The mesh is a registered object that may have been destroyed elsewhere, so it is deleted only if
// its ID still leads to the same pointer. An edge mask of -1 equals no real mask (0 to 15).
void TerrainRenderer::DeleteMesh(TerrainPatch& node)
{
  if (node.mesh != nullptr && FindObjectByInstanceID(node.meshID) == node.mesh)
    DeleteObject(node.mesh);
  node.mesh = nullptr;
  node.meshID = 0;
  node.edgeMask = -1;
}

// Frees the meshes and cleans up the materials, but the patch nodes and the SplatMaterials object
// stay until the destructor.
void TerrainRenderer::Dispose()
{
  ReleaseAllMeshes();
  m_SplatMaterials->Cleanup();
}

void TerrainRenderer::ReleaseAllMeshes()
{
  for (TerrainPatch& p : m_Patches)
  {
    // Both states are checked because step 1 may have changed state since the mesh was made;
    // previousState still remembers it.
    if (p.state == kPatchLeaf || p.previousState == kPatchLeaf)
      DeleteMesh(p);
    p.state = p.previousState = kPatchHidden;
  }
}

TerrainData* TerrainRenderer::GetTerrainData() const
{
  return m_TerrainData != 0 ? dynamic_instanceID_cast<TerrainData>(m_TerrainData) : nullptr;
}

TerrainData* TerrainRenderer::GetNeighbourData(int side) const
{
  return m_Neighbours[side] != nullptr ? m_Neighbours[side]->GetTerrainData() : nullptr;
}

// The pointers are neither owned nor mirrored: each side must be linked by its own call, and links
// must be renewed before the next step once a neighbour is destroyed.
void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
  m_Neighbours[kTerrainNeighbourLeft] = left;
  m_Neighbours[kTerrainNeighbourTop] = top;
  m_Neighbours[kTerrainNeighbourRight] = right;
  m_Neighbours[kTerrainNeighbourBottom] = bottom;
}

// Refills the nodes from the heightmap without touching their states or surviving meshes. m_Levels
// must already match the heightmap, since it sets the grid sizes here and the indices in Node.
void TerrainRenderer::BuildPatches()
{
  TerrainData* data = GetTerrainData();
  if (data == nullptr)
  {
    for (TerrainPatch& p : m_Patches)
      DeleteMesh(p);
    m_Patches.clear();
    return;
  }
  const Heightmap& heightmap = data->GetHeightmap();
  const size_t count = size_t(heightmap.GetTotalPatchCount());
  // Shrinking the array would drop these nodes together with their mesh pointers, so their meshes
  // go first.
  for (size_t i = count; i < m_Patches.size(); ++i)
    DeleteMesh(m_Patches[i]);
  m_Patches.resize(count);
  for (int l = 0; l <= m_Levels; ++l)
  {
    // Level 0 is the finest grid and m_Levels the single root. With m_Levels = 2 the grids are 4 x
    // 4, 2 x 2 and 1, 21 patches in all.
    const int n = 1 << (m_Levels - l);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
      {
        TerrainPatch& p = m_Patches[size_t(heightmap.GetPatchIndex(x, y, l))];
        p.x = x;
        p.y = y;
        p.level = l;
        p.error = heightmap.GetPatchError(x, y, l);
        p.bounds = heightmap.GetPatchBounds(x, y, l);
        // The heightmap's bounds are relative to the terrain, while camera distances are measured
        // in world space.
        p.bounds.center += m_Position;
      }
  }
}

// Changes only the errors used for level selection; existing meshes stay.
void TerrainRenderer::ReloadPrecomputedError()
{
  if (TerrainData* data = GetTerrainData())
    for (TerrainPatch& p : m_Patches)
      p.error = data->GetHeightmap().GetPatchError(p.x, p.y, p.level);
}

void TerrainRenderer::ReloadBounds()
{
  if (TerrainData* data = GetTerrainData())
    for (TerrainPatch& p : m_Patches)
    {
      p.bounds = data->GetHeightmap().GetPatchBounds(p.x, p.y, p.level);
      p.bounds.center += m_Position;
    }
}

// The meshes are released first, while the old nodes still point to them; then the level count is
// renewed, because BuildPatches depends on it.
void TerrainRenderer::ReloadAll()
{
  ReleaseAllMeshes();
  m_SplatMaterials->Cleanup();
  TerrainData* data = GetTerrainData();
  m_Levels = data != nullptr ? data->GetHeightmap().GetLevels() : 0;
  delete m_SplatMaterials;
  m_SplatMaterials = new SplatMaterials(m_TerrainData);
  BuildPatches();
}

// Levels are stored one after another from the finest, row by row. With m_Levels = 2, Node(1, 0,
// 1) skips the 16 patches of level 0 and gives index 17. Coordinates are not checked; GetPatch is
// the checked way in.
TerrainPatch& TerrainRenderer::Node(int x, int y, int level)
{
  int below = 0;
  for (int k = 0; k < level; ++k)
    below += 1 << (2 * (m_Levels - k));
  return m_Patches[size_t(below + y * (1 << (m_Levels - level)) + x)];
}

namespace
{
// The node of (x, y, level), stepping into neighbours across this renderer's edges.
TerrainPatch* FindPatch(TerrainRenderer* renderer, int x, int y, int level, TerrainRenderer** owner)
{
  if (level < 0)
    return nullptr;
  while (renderer != nullptr && renderer->GetLevels() >= level && !renderer->GetPatches().empty())
  {
    const int n = 1 << (renderer->GetLevels() - level);
    if (x >= 0 && x < n && y >= 0 && y < n)
    {
      if (owner != nullptr)
        *owner = renderer;
      int below = 0;
      for (int k = 0; k < level; ++k)
        below += 1 << (2 * (renderer->GetLevels() - k));
      return const_cast<TerrainPatch*>(&renderer->GetPatches()[size_t(below + y * n + x)]);
    }
    if (x == -1 && renderer->GetNeighbour(kTerrainNeighbourLeft) != nullptr)
    {
      // n is the size of the grid being left, so this lands on the bordering column of a neighbour
      // with equally many levels. The next turn of the loop checks the position again in the new
      // renderer.
      x = n - 1;
      renderer = renderer->GetNeighbour(kTerrainNeighbourLeft);
    }
    else if (x == n && renderer->GetNeighbour(kTerrainNeighbourRight) != nullptr)
    {
      x = 0;
      renderer = renderer->GetNeighbour(kTerrainNeighbourRight);
    }
    else if (y == n && renderer->GetNeighbour(kTerrainNeighbourTop) != nullptr)
    {
      y = 0;
      renderer = renderer->GetNeighbour(kTerrainNeighbourTop);
    }
    else if (y == -1 && renderer->GetNeighbour(kTerrainNeighbourBottom) != nullptr)
    {
      y = n - 1;
      renderer = renderer->GetNeighbour(kTerrainNeighbourBottom);
    }
    else
      return nullptr;
  }
  return nullptr;
}

// The order is that of the edge mask bits (1, 2, 4, 8), because GetEdgeMask shifts by this index;
// it differs from the argument order of SetNeighbors.
const int kNeighbourOffsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
}

TerrainPatch* TerrainRenderer::GetPatch(int x, int y, int level)
{
  return FindPatch(this, x, y, level, nullptr);
}

// Measures to the nearest point of the box and gives 0 inside it. A camera 3 units outside in x
// and 4 in y gets 9 + 16 = 25.
float TerrainRenderer::SquaredDistance(const AABB& b) const
{
  float d2 = 0;
  const Vector3f mn = b.GetMin(), mx = b.GetMax();
  for (int k = 0; k < 3; ++k)
  {
    const float c = m_CameraPosition[k];
    const float excess = c < mn[k] ? mn[k] - c : c > mx[k] ? c - mx[k] : 0;
    d2 += excess * excess;
  }
  return d2;
}

void TerrainRenderer::RenderStep1(Camera& camera, int maxLodLevel, float pixelError, float baseMapDistance)
{
  RenderStep1(camera.GetPosition(), camera.GetPixelRect().height, camera.GetFov(), camera.GetNear(), maxLodLevel, pixelError, baseMapDistance);
}

void TerrainRenderer::RenderStep1(const Vector3f& cameraPosition, float pixelHeight, float fovDegrees, float nearClip, int maxLodLevel,
                                  float pixelError, float baseMapDistance)
{
  const float tanHalf = std::tan(fovDegrees * 0.5f / 360.0f * 2.0f * 3.14159265358979f);
  // The near distance cancels, leaving pixelHeight / (2 * pixelError * tan(fov / 2)). At 90
  // degrees, 1000 pixels and a pixel error of 5 this is 100, so a patch with error 2 splits within
  // 200 units.
  m_LodFactor = nearClip / std::fabs(tanHalf * nearClip) / (pixelError * 2.0f / pixelHeight);
  m_CameraPosition = cameraPosition;
  m_BaseMapDistanceSquared = baseMapDistance * baseMapDistance;
  m_MaxLodLevel = maxLodLevel;
  if (!m_Patches.empty())
    SelectLevels(m_Patches[size_t(RootIndex())]);
}

void TerrainRenderer::HideDescendants(const TerrainPatch& node)
{
  if (node.level == 0)
    return;
  for (int c = 0; c < 4; ++c)
  {
    TerrainPatch& child = Node(node.x * 2 + (c & 1), node.y * 2 + (c >> 1), node.level - 1);
    child.state = kPatchHidden;
    HideDescendants(child);
  }
}

// Gives a new state to the whole subtree: split nodes recurse and leaves hide everything below. An
// infinite error never passes the distance test, so such a patch splits down to the lowest level
// allowed.
void TerrainRenderer::SelectLevels(TerrainPatch& node)
{
  const float d2 = SquaredDistance(node.bounds);
  const float limit = m_LodFactor * node.error;
  // Level 0 has no children, whatever the maximum LOD level says.
  if (d2 > limit * limit || node.level == m_MaxLodLevel || node.level == 0)
  {
    node.state = kPatchLeaf;
    node.nearCamera = d2 < m_BaseMapDistanceSquared;
    HideDescendants(node);
    return;
  }
  node.state = kPatchSplit;
  for (int c = 0; c < 4; ++c)
    SelectLevels(Node(node.x * 2 + (c & 1), node.y * 2 + (c >> 1), node.level - 1));
}

void TerrainRenderer::RenderStep2()
{
  if (!m_Patches.empty())
    RestrictLevelDifference(m_Patches[size_t(RootIndex())]);
}

// A hidden neighbour of the same level means that a coarser leaf covers that place. If its parent
// is the leaf, the gap is one level, which stitching can close; if the parent is hidden too, the
// leaf above must be split.
void TerrainRenderer::RestrictLevelDifference(TerrainPatch& node)
{
  if (node.state == kPatchLeaf)
  {
    for (const auto& offset : kNeighbourOffsets)
    {
      TerrainRenderer* owner = nullptr;
      TerrainPatch* other = FindPatch(this, node.x + offset[0], node.y + offset[1], node.level, &owner);
      if (other == nullptr || other->state != kPatchHidden || other->level >= owner->m_Levels)
        continue;
      TerrainPatch& parent = owner->Node(other->x / 2, other->y / 2, other->level + 1);
      if (parent.state == kPatchHidden)
        owner->ForceSplitAbove(parent);
    }
  }
  else if (node.state == kPatchSplit)
    for (int c = 0; c < 4; ++c)
      RestrictLevelDifference(Node(node.x * 2 + (c & 1), node.y * 2 + (c >> 1), node.level - 1));
}

// Turns the given hidden node into a leaf by splitting its parent, first recursing upwards until
// an ancestor is a leaf. Nothing happens at the root or if no leaf is found above.
void TerrainRenderer::ForceSplitAbove(TerrainPatch& node)
{
  if (node.level >= m_Levels)
    return;
  TerrainPatch& p = Node(node.x / 2, node.y / 2, node.level + 1);
  if (p.state == kPatchHidden)
    ForceSplitAbove(p);
  if (p.state != kPatchLeaf)
    return;
  TerrainPatch* children[4];
  for (int c = 0; c < 4; ++c)
  {
    TerrainPatch& child = Node(p.x * 2 + (c & 1), p.y * 2 + (c >> 1), p.level - 1);
    child.state = kPatchLeaf;
    child.nearCamera = SquaredDistance(child.bounds) < m_BaseMapDistanceSquared;
    HideDescendants(child);
    children[c] = &child;
  }
  // All four children are leaves and the parent is split before any check runs, because the checks
  // read these states. The new, finer leaves may in turn be too fine for their own neighbours.
  p.state = kPatchSplit;
  for (TerrainPatch* child : children)
    RestrictLevelDifference(*child);
}

// A bit stays clear, meaning stitched, only where the neighbour is hidden and therefore coarser. A
// missing, equal or split neighbour sets it, since the finer side does the stitching.
int TerrainRenderer::GetEdgeMask(const TerrainPatch& node)
{
  int mask = 0;
  for (int k = 0; k < 4; ++k)
  {
    const TerrainPatch* other = GetPatch(node.x + kNeighbourOffsets[k][0], node.y + kNeighbourOffsets[k][1], node.level);
    if (other == nullptr || other->state != kPatchHidden)
      mask |= 1 << k;
  }
  return mask;
}

void TerrainRenderer::RenderStep3(Camera* camera, int layer, bool castShadows)
{
  m_Camera = camera;
  m_Layer = layer;
  m_CastShadows = castShadows;
  m_SplatPassMaterials = m_SplatMaterials->GetMaterials(&m_SplatPassCount);
  m_BaseMaterial = m_SplatMaterials->GetSplatBaseMaterial();
  m_QueuedCount = 0;
  TerrainData* data = GetTerrainData();
  if (data != nullptr && !m_Patches.empty())
    RenderPatches(m_Patches[size_t(RootIndex())], data->GetHeightmap());
}

// Compares state with previousState to decide between keeping, making and freeing meshes, then
// records the state for the next call.
void TerrainRenderer::RenderPatches(TerrainPatch& node, Heightmap& heightmap)
{
  if (node.state == kPatchLeaf)
  {
    const int mask = GetEdgeMask(node);
    if (node.previousState == kPatchLeaf && node.mesh != nullptr)
    {
      // An infinite error marks heights still awaiting a delayed update, so the vertices are
      // refilled on each pass.
      if (node.error == kInfinity)
        heightmap.FillPatchMesh(*node.mesh, node.x, node.y, node.level, this);
      // A neighbour can change level while this patch does not; then only the indices need
      // replacing.
      if (mask != node.edgeMask)
      {
        Heightmap::SetPatchMeshIndices(*node.mesh, mask);
        node.edgeMask = mask;
      }
    }
    else
    {
      CreatePatchMesh(node, mask, heightmap);
      node.edgeMask = mask;
    }
    QueuePatch(node);
    // This leaf now covers what its descendants drew, and the recursion will not visit them, so
    // their meshes are freed here.
    if (node.previousState == kPatchSplit && node.level > 0)
      for (int c = 0; c < 4; ++c)
        ReleaseMeshes(Node(node.x * 2 + (c & 1), node.y * 2 + (c >> 1), node.level - 1));
  }
  else if (node.state == kPatchSplit)
  {
    if (node.previousState == kPatchLeaf)
      DeleteMesh(node);
    for (int c = 0; c < 4; ++c)
      RenderPatches(Node(node.x * 2 + (c & 1), node.y * 2 + (c >> 1), node.level - 1), heightmap);
  }
  else
  {
    if (node.previousState == kPatchSplit && node.level > 0)
      for (int c = 0; c < 4; ++c)
        ReleaseMeshes(Node(node.x * 2 + (c & 1), node.y * 2 + (c >> 1), node.level - 1));
    else if (node.previousState == kPatchLeaf)
      DeleteMesh(node);
  }
  node.previousState = node.state;
}

// Follows previousState because state has already been overwritten for this frame. Resetting it to
// hidden makes the node build a new mesh when it next becomes a leaf.
void TerrainRenderer::ReleaseMeshes(TerrainPatch& node)
{
  if (node.previousState == kPatchLeaf)
    DeleteMesh(node);
  else if (node.previousState == kPatchSplit && node.level > 0)
    for (int c = 0; c < 4; ++c)
      ReleaseMeshes(Node(node.x * 2 + (c & 1), node.y * 2 + (c >> 1), node.level - 1));
  node.previousState = kPatchHidden;
}

// Any old mesh is deleted first, which also resets the edge mask, so the caller must store the new
// mask afterwards.
void TerrainRenderer::CreatePatchMesh(TerrainPatch& node, int mask, Heightmap& heightmap)
{
  DeleteMesh(node);
  Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemTerrain, kCreateObjectDefault));
  mesh->Reset();
  mesh->Awake(kAwakeInstantiateOrCreate);
  mesh->SetHideFlags(kDontUnload);
  heightmap.FillPatchMesh(*mesh, node.x, node.y, node.level, this);
  Heightmap::SetPatchMeshIndices(*mesh, mask);
  node.mesh = mesh;
  node.meshID = mesh->GetInstanceID();
}

void TerrainRenderer::QueuePatch(TerrainPatch& node)
{
  Matrix4x4f matrix = Matrix4x4f::Identity();
  matrix.SetPosition(m_Position);
  auto queue = [&](Material* material) {
    // A null material is queued with ID 0, not skipped. The renderer is handed to the queue and
    // not kept here.
    IntermediateRenderer* r = new IntermediateRenderer(matrix, node.mesh, material != nullptr ? material->GetInstanceID() : 0, m_Layer,
                                                       m_CastShadows, true, 0);
    r->SetLightmapIndex(m_LightmapIndex);
    AddIntermediateRenderer(r, m_Camera);
    ++m_QueuedCount;
  };
  // Near patches are queued once per splat pass, so two passes give two renderers for the same
  // mesh; distant ones need a single base-map draw.
  if (node.nearCamera)
    for (int i = 0; i < m_SplatPassCount; ++i)
      queue(m_SplatPassMaterials[i]);
  else
    queue(m_BaseMaterial);
}

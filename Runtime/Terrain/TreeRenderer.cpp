/*
 * Draws a terrain's trees for a camera: full meshes nearby, billboards farther out, with a
 * cross-fade between them. Render sets the distances, walks the spatial tree to sort trees into
 * meshes, per-leaf billboard batches and loose near billboards, then queues one-frame renderers.
 * Leaf batches are kept between calls while they stay in use; loose billboards are rebuilt each
 * time. RenderShadowCasters reuses the mesh list and the tree distance left by Render, so Render
 * has to run first. Without a prototype that has materials, the database pointer stays null and
 * the drawing methods do nothing.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/Shadows.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/BaseClasses/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Graphics/Transform/ComponentTransform.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/Wind.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr LogSite kTreeRendererSite = {"Runtime/Terrain/TreeRenderer", 0};
// A billboard batch's indices are 16-bit: four vertices a tree.
constexpr size_t kMaxBillboardTrees = 65536 / 4;

// Distances ignore height, so a camera high above a tree still counts as close to it.
float SqrDistanceXZ(const Vector3f& a, const Vector3f& b)
{
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

float SqrDistanceXZ(const Vector3f& p, const AABB& box)
{
  const Vector3f lo = box.GetMin(), hi = box.GetMax();
  // Zero while the point lies within the box on that axis, so a camera over the box has distance
  // 0.
  const float dx = p.x < lo.x ? lo.x - p.x : p.x > hi.x ? p.x - hi.x : 0.0f;
  const float dz = p.z < lo.z ? lo.z - p.z : p.z > hi.z ? p.z - hi.z : 0.0f;
  return dx * dx + dz * dz;
}

// Relies on cameraDistanceSq, which the culling pass writes just before.
void SortFarthestFirst(std::vector<TreeInstance>& trees)
{
  std::sort(trees.begin(), trees.end(), [](const TreeInstance& a, const TreeInstance& b) { return a.cameraDistanceSq > b.cameraDistanceSq; });
}

Mesh* NewBillboardMesh(const char* name)
{
  Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
  mesh->Reset();
  mesh->Awake(kAwakeInstantiateOrCreate);
  mesh->SetHideFlags(kDontUnload);
  if (name != nullptr)
    mesh->SetName(name);
  return mesh;
}

int PropertyID(const char* name)
{
  return FastPropertyName(name).index;
}
}

bool TreeRenderer::BillboardsPossible()
{
  return RenderTexture::IsEnabled() && gGraphicsCaps.hasVertexPrograms;
}

// Returns 1 for a full mesh down to 0 where billboards take over, eased at both ends. With mesh
// distance 50 and length 5, distance 50 gives 1, 52.5 gives 0.5 and 55 gives 0.
float ComputeTreeCrossFade(float meshDistance, float crossFadeLength, float distance)
{
  // Without a fade range the division below would fail, so the tree stays a full mesh.
  if (std::fabs(crossFadeLength) <= 1e-6f)
    return 1;
  const float q = std::clamp(((meshDistance + crossFadeLength) - distance) / crossFadeLength, 0.0f, 1.0f);
  return 3 * q * q - 2 * q * q * q;
}

// Combines a noise-driven sway (q1) with a lean along the wind (q2) into one rotation, and hands
// the wind vector back through the last parameter. A bend of 0 gives the identity.
Matrix4x4f ComputeTreeBendMatrix(const AABB& box, float b, float t, Vector4f& wind)
{
  wind = WindManager::ComputeWind(box, t);
  const Vector3f c = box.center;
  float s = std::sqrt(wind.z * wind.z + wind.x * wind.x);
  // Horizontal and perpendicular to the wind, so turning about it tips the tree's top downwind.
  Vector3f axis(wind.z, 0, -wind.x);
  if (s > 1e-5f)
    axis = axis / s;
  else
  {
    // With almost no horizontal wind the axis cannot be normalised; a strength of 0 makes the lean
    // the identity whatever the axis is.
    s = 0;
    axis = Vector3f(wind.z, 0, 1);
  }
  // The noise is looked up by position as well as time, so neighbouring trees do not sway in step.
  const float nz = PerlinNoise2D(c.z * 0.22f - t * 4.3f, c.z * 9.005f);
  const float nx = PerlinNoise2D(c.x * 0.22f - t * 4.7f, c.x * 9.005f);
  const float o = b * 0.017453292f * wind.w;
  Quaternionf q1;
  QuaternionFromEulerRad(q1, Vector3f((nx + 0.69f) / 1.483f * 0.7f * o, 0, (nz + 0.69f) / 1.483f * 0.5f * o));
  // This is the half angle that a quaternion needs: bend 1 and horizontal wind 1 lean the tree by
  // 7 degrees.
  const float g = b * 7 * 0.017453292f * s * 0.5f;
  const float sg = std::sin(g);
  const Quaternionf q2(axis.x * sg, axis.y * sg, axis.z * sg, std::cos(g));
  Matrix4x4f m;
  m.MakeTRS(Vector3f(0, 0, 0), q2 * q1, Vector3f(1, 1, 1));
  return m;
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex)
  : m_Database(nullptr), m_BillboardMaterial(nullptr), m_BillboardMaterialID(0), m_TerrainSize(0, 0, 0), m_Position(position), m_TreeDistanceSq(0), m_MeshDistanceSq(0),
    m_CrossFadeLength(0), m_MeshFadeDistanceSq(0), m_MeshDistance(0), m_LightmapIndex(lightmapIndex), m_NearBillboardMesh(nullptr), m_NearBillboardMeshID(0),
    m_QueuedCount(0)
{
  bool anyMaterial = false;
  for (const TreeDatabase::Prototype* p : database.GetRenderPrototypes())
    anyMaterial = anyMaterial || !p->materials.empty();
  // With nothing drawable, m_Database stays null; the other methods test for that before they
  // work.
  if (!anyMaterial)
    return;
  m_Database = &database;
  // The size is taken once here and then used for every conversion from terrain fractions to world
  // positions.
  m_TerrainSize = database.GetTerrainData() != nullptr ? database.GetTerrainData()->GetHeightmap().GetSize() : Vector3f(1, 1, 1);
  m_Imposter = std::make_unique<ImposterRenderTexture>(database);
  ScriptMapper* mapper = GetScriptMapper();
  Shader* shader = mapper != nullptr ? mapper->FindShader(EngineString("Hidden/TerrainEngine/BillboardTree")) : nullptr;
  if (shader == nullptr)
    ENGINE_LOG_AT(kTreeRendererSite, "Unable to find Hidden/TerrainEngine/BillboardTree shader", kLogModeLog, 0);
  m_BillboardMaterial = Material::CreateWithShader(shader, kHideRemovedComponent);
  m_BillboardMaterialID = InstanceIDOf(m_BillboardMaterial);
  static const int mainTex = PropertyID("_MainTex");
  if (m_BillboardMaterial->HasProperty(mainTex))
    m_BillboardMaterial->SetTexture(mainTex, m_Imposter->GetTexture());
  if (!database.GetInstances().empty() && !database.GetPrototypes().empty())
    ReloadTrees();
}

TreeRenderer::~TreeRenderer()
{
  // The list points into the spatial tree, so it is used and emptied before m_Root is released.
  for (TreeBinaryTree* leaf : m_BillboardLeaves)
    leaf->DeleteBillboardMesh();
  m_BillboardLeaves.clear();
  DeleteIfAlive(m_NearBillboardMesh, m_NearBillboardMeshID);
  DeleteIfAlive(m_BillboardMaterial, m_BillboardMaterialID);
  m_Imposter.reset();
  m_Root.reset();
}

void TreeRenderer::ReloadTrees()
{
  if (m_Database == nullptr)
    return;
  // Rebuilding destroys the old nodes, and their destructor frees the batches; pointers to them
  // must be gone first.
  m_BillboardLeaves.clear();
  if (m_Database->GetInstances().empty())
    m_Root.reset();
  else
    m_Root.reset(TreeBinaryTree::Build(m_Database->GetInstances(), m_Database->GetRenderPrototypes(), m_Position, m_TerrainSize, kTreeLeafLimit));
}

// Adds one tree without rebuilding the index where possible. The tree should already be in the
// database, because a full leaf or an absent root falls back to a rebuild from the database's
// list.
void TreeRenderer::InjectTree(const TreeInstance& tree)
{
  if (m_Database == nullptr)
    return;
  if (m_Root == nullptr || !TreeBinaryTree::Inject(*m_Root, tree, m_Database->GetRenderPrototypes(), m_Position, m_TerrainSize, kTreeLeafLimit))
    ReloadTrees();
  else
    m_BillboardLeaves.erase(std::remove_if(m_BillboardLeaves.begin(), m_BillboardLeaves.end(), [](TreeBinaryTree* l) { return l->billboardState == 0; }),
                            m_BillboardLeaves.end());
}

void TreeRenderer::InvalidateImposters()
{
  if (m_Imposter != nullptr)
    m_Imposter->Invalidate();
}

void TreeRenderer::SetupDistances(float meshTreeDistance, float treeDistance, float crossFadeLength)
{
  const float h = std::min(meshTreeDistance, treeDistance);
  // The fade range must fit between mesh and tree distance. Distances 50 and 200 with length 5
  // give a fade from 50 to 55; distances 200 and 100 give meshes up to 100 and no fade.
  float l = std::min(treeDistance - h, crossFadeLength);
  if (crossFadeLength < 0)
    l = 0;
  m_CrossFadeLength = l;
  m_MeshDistance = h;
  // Squares are stored so that the culling can compare distances without a square root.
  m_TreeDistanceSq = treeDistance * treeDistance;
  m_MeshDistanceSq = h * h;
  m_MeshFadeDistanceSq = (h + l) * (h + l);
}

// Visits the tree from far to near and sorts visible trees by distance. A leaf wholly beyond the
// fade range becomes one billboard batch; in a nearer leaf each tree is tested by itself and goes
// to the mesh or the near billboard list.
void TreeRenderer::CullTrees(TreeBinaryTree& node, const Plane planes[6], const Vector3f& C)
{
  const float d2 = SqrDistanceXZ(C, node.bounds);
  // The box's nearest point decides, so no tree within range is lost, and a rejected node skips
  // its whole subtree.
  if (d2 > m_TreeDistanceSq || !TestAABBAgainstFrustum(node.bounds, planes))
    return;
  if (node.IsLeaf())
  {
    if (node.instances.empty())
      return;
    if (d2 > m_MeshFadeDistanceSq)
    {
      if (m_Imposter == nullptr || !m_Imposter->IsEnabled())
        return;
      node.cameraDirection = GetBillboardDirectionCode(node.bounds, C);
      // This has to come before the direction test: a newly built batch resets sortedDirection,
      // and that forces the sort which gives it its indices.
      UseBillboardLeaf(node);
      // Sorting is repeated only when the camera has moved to another of the nine sectors around
      // the leaf.
      if (node.cameraDirection != node.sortedDirection)
      {
        node.sortedDirection = node.cameraDirection;
        node.SortBillboards(node.cameraDirection);
      }
      return;
    }
    const TreeBinaryTree::Prototypes& prototypes = m_Database->GetRenderPrototypes();
    for (TreeInstance& t : node.instances)
    {
      if (!TestAABBAgainstFrustum(TreeWorldBounds(t, prototypes, m_Position, m_TerrainSize), planes))
        continue;
      // Written into the leaf's own copy before it is pushed, since the lists copy the tree and
      // are sorted by this value.
      t.cameraDistanceSq = SqrDistanceXZ(C, TreeWorldPosition(t, m_Position, m_TerrainSize));
      // With a fade end of 55 and a tree distance of 200, a tree at 53 becomes a mesh, one at 60 a
      // billboard and one at 210 is dropped.
      if (t.cameraDistanceSq < m_MeshFadeDistanceSq)
        m_MeshTrees.push_back(t);
      else if (t.cameraDistanceSq < m_TreeDistanceSq)
        m_NearBillboards.push_back(t);
    }
    return;
  }
  // On the plane's positive side the left child is the near one, so the right is visited first.
  // This order also decides the order in which leaf batches are queued.
  if (node.splitPlane.GetDistanceToPoint(C) > 0)
  {
    CullTrees(*node.right, planes, C);
    CullTrees(*node.left, planes, C);
  }
  else
  {
    CullTrees(*node.left, planes, C);
    CullTrees(*node.right, planes, C);
  }
}

// Collects trees whose shadow may reach the view although they are outside it. Uses
// m_MeshDistanceSq as the shadow distance, as set by RenderShadowCasters.
void TreeRenderer::CullShadowCasterTrees(TreeBinaryTree& node, const Plane* casterPlanes, int casterPlaneCount, const Plane frustum[6],
                                         const Vector3f& C)
{
  if (SqrDistanceXZ(C, node.bounds) > m_MeshDistanceSq || AABBSqrDistance(C, node.bounds) > m_TreeDistanceSq)
    return;
  if (node.IsLeaf())
  {
    const TreeBinaryTree::Prototypes& prototypes = m_Database->GetRenderPrototypes();
    for (TreeInstance& t : node.instances)
    {
      t.cameraDistanceSq = SqrDistanceXZ(C, TreeWorldPosition(t, m_Position, m_TerrainSize));
      // m_TreeDistanceSq comes from the last Render; while it is still 0, every tree fails this
      // test.
      if (!(t.cameraDistanceSq < m_TreeDistanceSq))
        continue;
      const AABB box = TreeWorldBounds(t, prototypes, m_Position, m_TerrainSize);
      // Trees inside the camera's frustum are left out, because Render handles those.
      if (TestAABBAgainstPlanes(box, casterPlanes, casterPlaneCount) && !TestAABBAgainstFrustum(box, frustum))
        m_MeshTrees.push_back(t);
    }
    return;
  }
  TreeBinaryTree* first = node.splitPlane.GetDistanceToPoint(C) > 0 ? node.right : node.left;
  TreeBinaryTree* second = first == node.right ? node.left : node.right;
  CullShadowCasterTrees(*first, casterPlanes, casterPlaneCount, frustum, C);
  CullShadowCasterTrees(*second, casterPlanes, casterPlaneCount, frustum, C);
}

// Writes four vertices per tree, all at the tree's world position; the corner offsets travel in
// the two UV sets. Leaf batches skip the indices and get them from SortBillboards, while the near
// batch arrives sorted and writes them here.
void TreeRenderer::BuildBillboardMesh(Mesh& mesh, const std::vector<TreeInstance>& allTrees, bool buildIndices) const
{
  // At 16384 trees the last vertex is 65535, the largest 16-bit index; further trees are not
  // drawn.
  const size_t count = std::min(allTrees.size(), kMaxBillboardTrees);
  const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
  mesh.ResizeVertices(uint32_t(count * 4), channels);
  StrideIterator<Vector3f> positions = mesh.GetVertexBegin();
  StrideIterator<ColorRGBA32> colors = mesh.GetColorChannel();
  StrideIterator<Vector2f> uv0 = mesh.GetUVChannel(0), uv1 = mesh.GetUVChannel(1);
  const TreeBinaryTree::Prototypes& prototypes = m_Database->GetRenderPrototypes();
  const std::vector<Rectf>* areas = m_Imposter != nullptr ? &m_Imposter->GetAreas() : nullptr;
  AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  for (size_t i = 0; i < count; ++i)
  {
    const TreeInstance& t = allTrees[i];
    const Vector3f w = TreeWorldPosition(t, m_Position, m_TerrainSize);
    float h = 0, vh = 0, tw = 0;
    Rectf area;
    // A tree with an index out of range keeps its four vertices, so vertex numbers still match
    // tree numbers, but its quad has zero size.
    if (t.index >= 0 && size_t(t.index) < prototypes.size())
    {
      const TreeDatabase::Prototype& p = *prototypes[size_t(t.index)];
      h = p.treeHeight;
      vh = p.treeVisibleHeight;
      tw = p.treeWidth;
      if (areas != nullptr && size_t(t.index) < areas->size())
        area = (*areas)[size_t(t.index)];
    }
    const float ws = t.widthScale, hs = t.heightScale;
    // The quad's unscaled height is the larger of width and height, with the excess split above
    // and below. Height 10, visible height 9 and width 14 give a pad of 2, so the quad runs from
    // -3 to 11.
    const float m = std::max(tw, h), pad = (m - h) * 0.5f;
    const float L = ws * m * 0.5f, W = ws * tw * 0.5f;
    const float bottom = -(h - vh + pad) * hs, top = (vh + pad) * hs;
    ColorRGBAf tint(t.color.r / 255.0f * (t.lightmapColor.r / 255.0f), t.color.g / 255.0f * (t.lightmapColor.g / 255.0f),
                    t.color.b / 255.0f * (t.lightmapColor.b / 255.0f), t.color.a / 255.0f * (t.lightmapColor.a / 255.0f));
    ColorRGBA32 c;
    ColorRGBA32::FromColorRGBAf(c, tint);
    const size_t v = i * 4;
    for (int k = 0; k < 4; ++k)
    {
      positions[v + size_t(k)] = w;
      colors[v + size_t(k)] = c;
    }
    uv0[v + 0] = Vector2f(area.x, -L);
    uv0[v + 1] = Vector2f(area.x + area.width, -L);
    uv0[v + 2] = Vector2f(area.x, L);
    uv0[v + 3] = Vector2f(area.x + area.width, L);
    uv1[v + 0] = Vector2f(-W, bottom);
    uv1[v + 1] = Vector2f(W, bottom);
    uv1[v + 2] = Vector2f(-W, top);
    uv1[v + 3] = Vector2f(W, top);
    const AABB box(Vector3f(w.x, w.y + (vh - h / 2) * hs, w.z), Vector3f(W, hs * h / 2, W));
    // The first box replaces the placeholder at the origin, which would otherwise become part of
    // the bounds.
    if (i == 0)
      bounds = box;
    else
    {
      bounds.ExtendToPoint(box.GetMin());
      bounds.ExtendToPoint(box.GetMax());
    }
  }
  mesh.SetBounds(bounds);
  mesh.MarkModified(channels, false);
  if (buildIndices)
  {
    std::vector<UInt16> indices;
    indices.reserve(count * 6);
    for (size_t i = 0; i < count; ++i)
    {
      const UInt16 v = UInt16(i * 4);
      const UInt16 quad[6] = {v, UInt16(v + 1), UInt16(v + 2), UInt16(v + 2), UInt16(v + 1), UInt16(v + 3)};
      indices.insert(indices.end(), quad, quad + 6);
    }
    mesh.SetSubMeshIndices(indices.data(), uint32_t(indices.size()), 0, kSubMeshIndices16 | kSubMeshIndicesDontComputeBounds);
  }
}

// Marks a leaf's batch as used in this pass, building it only if the leaf has none. A batch from
// the previous pass is kept as it is.
void TreeRenderer::UseBillboardLeaf(TreeBinaryTree& leaf)
{
  if (leaf.billboardState == 0)
  {
    leaf.DeleteBillboardMesh();
    leaf.billboardMesh = NewBillboardMesh("tree billboard");
    leaf.billboardMeshID = InstanceIDOf(leaf.billboardMesh);
    BuildBillboardMesh(*leaf.billboardMesh, leaf.instances, false);
    // Direction codes run from 0 to 8, so -1 always differs and makes the caller sort.
    leaf.sortedDirection = -1;
  }
  leaf.billboardState = 1;
  m_BillboardLeaves.push_back(&leaf);
}

// Fills the shared property block for every billboard drawn afterwards. Its values come from the
// imposter, so the imposter must have been updated for this camera.
void TreeRenderer::SetBillboardCameraProperties(Camera& camera)
{
  if (m_Imposter == nullptr || !m_Imposter->IsEnabled())
    return;
  float out1 = 0, out2 = 0;
  m_Imposter->GetBillboardParams(&out1, &out2);
  const Matrix4x4f& m = m_Imposter->GetCameraToWorld();
  // The first three columns of the matrix are the axes with which the imposters are oriented.
  const Vector3f right(m.m_Data[0], m.m_Data[1], m.m_Data[2]), up(m.m_Data[4], m.m_Data[5], m.m_Data[6]), front(m.m_Data[8], m.m_Data[9], m.m_Data[10]);
  const Vector3f C = ComponentTransform(camera) != nullptr ? ComponentTransform(camera)->GetPosition() : camera.GetPosition();
  static const int rightID = PropertyID("_TreeBillboardCameraRight"), upID = PropertyID("_TreeBillboardCameraUp"),
                   frontID = PropertyID("_TreeBillboardCameraFront"), posID = PropertyID("_TreeBillboardCameraPos"),
                   distID = PropertyID("_TreeBillboardDistances");
  m_Properties.Clear();
  m_Properties.AddVector(rightID, Vector4f(right.x, right.y, right.z, 0));
  m_Properties.AddVector(upID, Vector4f(up.x, up.y, up.z, out2));
  m_Properties.AddVector(frontID, Vector4f(front.x, front.y, front.z, 0));
  m_Properties.AddVector(posID, Vector4f(C.x, C.y, C.z, out1));
  m_Properties.AddVector(distID, Vector4f(m_TreeDistanceSq, 0, 0, 0));
}

void TreeRenderer::DrawBillboardMesh(Mesh& mesh, int layer, Camera& camera)
{
  IntermediateRenderer* r =
    new IntermediateRenderer(Matrix4x4f::Identity(), &mesh, m_BillboardMaterial != nullptr ? m_BillboardMaterial->GetInstanceID() : 0, layer, true, true, 0);
  r->SetPropertyBlock(m_Properties);
  AddIntermediateRenderer(r, &camera);
  ++m_QueuedCount;
}

// Queues one renderer per tree and submesh from m_MeshTrees. In the shadow pass the trees get no
// fade, tint or squash. It refills the shared property block, so billboards have to be queued
// before it.
void TreeRenderer::DrawMeshTrees(Camera& camera, int layer, const Vector3f& forward, bool shadowPass)
{
  TimeManager* timeManager = GetTimeManagerPtr();
  const float t = timeManager != nullptr ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
  float squash = 1;
  if (!shadowPass && m_Imposter != nullptr && m_Imposter->IsEnabled())
  {
    float out1 = 0;
    m_Imposter->GetBillboardParams(&out1, &squash);
  }
  static const int bendID = PropertyID("_TerrainEngineBendTree"), colorID = PropertyID("_Color"), cutoffID = PropertyID("_Cutoff"),
                   scaleID = PropertyID("_Scale"), squashNormalID = PropertyID("_SquashPlaneNormal"), squashAmountID = PropertyID("_SquashAmount"),
                   windID = PropertyID("_Wind");
  const TreeBinaryTree::Prototypes& prototypes = m_Database->GetRenderPrototypes();
  for (const TreeInstance& tree : m_MeshTrees)
  {
    if (tree.index < 0 || size_t(tree.index) >= prototypes.size())
      continue;
    const TreeDatabase::Prototype& P = *prototypes[size_t(tree.index)];
    // The prototype keeps only the mesh's ID; a mesh that has since been destroyed is skipped
    // here.
    Mesh* mesh = P.mesh != 0 ? dynamic_instanceID_cast<Mesh>(P.mesh) : nullptr;
    if (mesh == nullptr)
      continue;
    const Vector3f w = TreeWorldPosition(tree, m_Position, m_TerrainSize);
    const float ws = tree.widthScale, hs = tree.heightScale;
    const float F = shadowPass ? 1.0f : ComputeTreeCrossFade(m_MeshDistance, m_CrossFadeLength, std::sqrt(tree.cameraDistanceSq));
    // Flattening stops at 4 percent: a fade of 1 gives 1, 0.5 gives 0.52 and 0 gives 0.04.
    const float A = F + (1 - F) * 0.04f;
    // In the normal pass a tree loses its shadows as soon as the cross-fade begins.
    const bool shadows = shadowPass || F >= 1;
    Vector4f wind;
    const AABB bendBox(w, Vector3f(ws * P.bounds.extent.x, hs * P.bounds.extent.y, ws * P.bounds.extent.z));
    // Bending shrinks with the fade, so a tree stands still by the time a billboard replaces it.
    const Matrix4x4f bend = ComputeTreeBendMatrix(bendBox, F * P.bendFactor, t, wind);
    // The product of both tints is truncated to whole steps: 128 and 128 give 64, and two values
    // of 255 stay 1.
    const ColorRGBAf K(float(tree.color.r * tree.lightmapColor.r / 255) / 255.0f, float(tree.color.g * tree.lightmapColor.g / 255) / 255.0f,
                       float(tree.color.b * tree.lightmapColor.b / 255) / 255.0f, float(tree.color.a * tree.lightmapColor.a / 255) / 255.0f);
    Matrix4x4f matrix = Matrix4x4f::Identity();
    // Only the position goes into the matrix; scale and bend are passed as properties.
    matrix.SetPosition(w);
    const AABB& mb = mesh->GetBounds();
    // The scaled box keeps its lower face in place: centre y 5, extent y 5 and height scale 2 give
    // centre 10 and extent 10, still starting at 0.
    const AABB local(Vector3f(mb.center.x, mb.center.y + mb.extent.y * (hs - 1), mb.center.z), Vector3f(mb.extent.x * ws, mb.extent.y * hs, mb.extent.z * ws));
    // Extra materials or extra submeshes are ignored, and a prototype without materials queues
    // nothing.
    const size_t count = std::min(P.materials.size(), size_t(mesh->GetSubMeshCount()));
    for (size_t i = 0; i < count; ++i)
    {
      m_Properties.Clear();
      m_Properties.AddMatrix(bendID, bend);
      if (!shadowPass)
      {
        const ColorRGBAf c = P.colors[i] * K;
        m_Properties.AddVector(colorID, Vector4f(c.r, c.g, c.b, c.a));
        // Undoes the ratio stored by SetMaterial and yields the material's own cutoff.
        m_Properties.AddFloat(cutoffID, 0.5f / P.cutoffFactors[i]);
        m_Properties.AddVector(squashNormalID, Vector4f(forward.x, forward.y, forward.z, P.treeWidth * ws * 0.5f * squash));
        m_Properties.AddFloat(squashAmountID, A);
      }
      else
      {
        m_Properties.AddFloat(cutoffID, 0.525f);
        m_Properties.AddVector(squashNormalID, Vector4f(0, 0, 0, 0));
        m_Properties.AddFloat(squashAmountID, 1);
      }
      m_Properties.AddVector(scaleID, Vector4f(ws, hs, ws, 1));
      m_Properties.AddVector(windID, wind);
      IntermediateRenderer* r = new IntermediateRenderer(matrix, mesh, local, P.materials[i] != nullptr ? P.materials[i]->GetInstanceID() : 0, layer,
                                                         shadows, shadows, int(i));
      r->SetPropertyBlock(m_Properties);
      r->SetLightmapIndex(m_LightmapIndex == -1 ? -1 : 254);
      AddIntermediateRenderer(r, &camera);
      ++m_QueuedCount;
    }
  }
}

// Chooses what the next draw shows: keeps leaf batches that are still in use, frees the others and
// limits the number of mesh trees.
void TreeRenderer::ChooseTrees(const Plane planes[6], const Vector3f& C, int maxMeshTrees)
{
  if (m_Root == nullptr)
    return;
  std::vector<TreeBinaryTree*> previous;
  previous.swap(m_BillboardLeaves);
  for (TreeBinaryTree* leaf : previous)
    if (leaf->billboardState == 1)
      leaf->billboardState = -1;
  m_MeshTrees.clear();
  m_NearBillboards.clear();
  CullTrees(*m_Root, planes, C);
  for (TreeBinaryTree* leaf : previous)
    if (leaf->billboardState == -1)
      leaf->DeleteBillboardMesh();

  // Sorted farthest first, the surplus is at the front: with 130 trees and a maximum of 100, the
  // 30 farthest become billboards.
  SortFarthestFirst(m_MeshTrees);
  const int surplus = int(m_MeshTrees.size()) - std::max(maxMeshTrees, 0);
  if (surplus > 0)
  {
    m_NearBillboards.insert(m_NearBillboards.end(), m_MeshTrees.begin(), m_MeshTrees.begin() + surplus);
    m_MeshTrees.erase(m_MeshTrees.begin(), m_MeshTrees.begin() + surplus);
  }
  // The list now mixes culled trees with the surplus, so it needs its own sort to be drawn back to
  // front.
  SortFarthestFirst(m_NearBillboards);
}

void TreeRenderer::Render(Camera& camera, const Light* const* lights, int lightCount, float meshTreeDistance, float treeDistance, float crossFadeLength,
                          int maxMeshTrees, int layer)
{
  m_QueuedCount = 0;
  if (m_Database == nullptr || m_Root == nullptr)
    return;
  const bool billboards = BillboardsPossible();
  // Rebuilt when billboard support has changed since the imposter was made. Leaf batches go too,
  // as their UVs were taken from the old imposter's areas.
  if (m_Imposter == nullptr || billboards != m_Imposter->IsEnabled())
  {
    ReleaseBillboardLeaves();
    m_Imposter = std::make_unique<ImposterRenderTexture>(*m_Database);
    static const int mainTex = PropertyID("_MainTex");
    if (m_BillboardMaterial != nullptr)
      m_BillboardMaterial->SetTexture(mainTex, m_Imposter->GetTexture());
  }
  if (!billboards)
  {
    // Without billboards, trees end at the mesh distance with no fade, so culling finds nothing to
    // put in a batch.
    treeDistance = meshTreeDistance;
    crossFadeLength = 0;
  }
  SetupDistances(meshTreeDistance, treeDistance, crossFadeLength);

  Transform* transform = ComponentTransform(camera);
  const Vector3f C = transform != nullptr ? transform->GetPosition() : camera.GetPosition();
  const Vector3f forward = transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
  Plane planes[6];
  ExtractPlanesFromMatrix(camera.GetWorldToClipMatrix(), planes);

  // Relies on the distances set above, and has to finish before drawing, which reads the lists it
  // fills.
  ChooseTrees(planes, C, maxMeshTrees);

  const int n = std::min(std::max(lightCount, 0), 4);
  PropertySheet& globals = GetGlobalProperties();
  for (int i = 0; i < 4; ++i)
  {
    const std::string index = std::to_string(i);
    const int colorID = PropertyID(("_TerrainTreeLightColors" + index).c_str());
    const Light* light = i < n ? lights[i] : nullptr;
    Transform* lt = light != nullptr ? light->GetGameObjectPtr() != nullptr ? light->GetGameObjectPtr()->QueryComponent<Transform>() : nullptr : nullptr;
    if (light == nullptr)
    {
      // A slot without a light is set to black, so a light from an earlier call does not linger;
      // its direction then has no effect worth updating.
      globals.SetVector(colorID, Vector4f(0, 0, 0, 0));
      continue;
    }
    const Vector3f f = lt != nullptr ? lt->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
    // Negated, so the stored vector points towards the light and not along its rays.
    globals.SetVector(PropertyID(("_TerrainTreeLightDirections" + index).c_str()), Vector4f(-f.x, -f.y, -f.z, 0));
    const ColorRGBAf c = light->GetColor() * light->GetIntensity();
    globals.SetVector(colorID, Vector4f(c.r, c.g, c.b, c.a));
  }
  if (RenderSettings* settings = GetRenderSettingsPtr())
    settings->SetupAmbient();
  if (m_Imposter->IsEnabled())
    m_Imposter->UpdateImposters(camera);

  SetBillboardCameraProperties(camera);
  for (TreeBinaryTree* leaf : m_BillboardLeaves)
    if (leaf->billboardMesh != nullptr)
      DrawBillboardMesh(*leaf->billboardMesh, layer, camera);
  if (m_Imposter->IsEnabled() && !m_NearBillboards.empty())
  {
    if (m_NearBillboardMesh == nullptr)
    {
      m_NearBillboardMesh = NewBillboardMesh(nullptr);
      m_NearBillboardMeshID = InstanceIDOf(m_NearBillboardMesh);
    }
    BuildBillboardMesh(*m_NearBillboardMesh, m_NearBillboards, true);
    DrawBillboardMesh(*m_NearBillboardMesh, layer, camera);
  }
  // Last, because it overwrites the property block that the billboards share.
  DrawMeshTrees(camera, layer, forward, false);
}

void TreeRenderer::ReleaseBillboardLeaves()
{
  for (TreeBinaryTree* leaf : m_BillboardLeaves)
    leaf->DeleteBillboardMesh();
  m_BillboardLeaves.clear();
}

// Queues off-screen trees for one light's shadows, up to maxCasters. It replaces the mesh list and
// resets the queued count, so both then describe this pass and no longer Render's.
void TreeRenderer::RenderShadowCasters(const Light& light, Camera& camera, float shadowDistance, int maxCasters, int layer)
{
  m_QueuedCount = 0;
  if (m_Database == nullptr || m_Root == nullptr)
    return;
  m_MeshDistanceSq = shadowDistance * shadowDistance;
  Transform* transform = ComponentTransform(camera);
  const Vector3f C = transform != nullptr ? transform->GetPosition() : camera.GetPosition();
  ShadowCullData data;
  SetupShadowCullData(camera, C, data);
  ShadowCullPlanes casters;
  CalculateShadowCullPlanes(data.shadowPlanes, data.clipToWorld, C, 1.0f, data.shadowDistanceFraction, light, casters);
  m_MeshTrees.clear();
  CullShadowCasterTrees(*m_Root, casters.planes, casters.count, data.planes, C);
  if (int(m_MeshTrees.size()) > maxCasters)
  {
    SortFarthestFirst(m_MeshTrees);
    // Farthest first, so erasing from the front keeps the nearest casters; a negative maximum
    // counts as 0 and removes them all.
    m_MeshTrees.erase(m_MeshTrees.begin(), m_MeshTrees.begin() + (int(m_MeshTrees.size()) - std::max(maxCasters, 0)));
  }
  DrawMeshTrees(camera, layer, Vector3f(0, 0, 1), true);
}

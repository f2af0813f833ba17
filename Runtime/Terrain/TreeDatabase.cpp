/*
 * Keeps a terrain's tree instances and prototypes, and derives from each prototype what rendering
 * needs. Edits go through one pattern: change the list, clamp it with ValidateTrees, then notify
 * the terrain data's users with a flag that says whether instances or prototypes changed. Render
 * prototypes are rebuilt as a whole from the prefabs and own their material copies. Instance
 * positions are fractions of the terrain size, so heights from the heightmap are divided by its
 * vertical size before they are stored.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <string>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/BaseClasses/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr LogSite kTreeSite = {"Runtime/Terrain/TreeDatabase", 0};

void Log(const std::string& text, int mode)
{
  ENGINE_LOG_AT(kTreeSite, text.c_str(), mode, 0);
}
}

TreeDatabase::Prototype::~Prototype()
{
  // The copies belong to this prototype, whereas the mesh is held by ID and left alone. Each
  // pointer goes with its instance ID, because the engine may destroy the object first.
  for (size_t i = 0; i < materials.size(); ++i)
    DeleteIfAlive(materials[i], materialIDs[i]);
  for (size_t i = 0; i < billboardMaterials.size(); ++i)
    DeleteIfAlive(billboardMaterials[i], billboardMaterialIDs[i]);
}

// Returns false only when the material's shader names no billboard shader, which makes Set log a
// message. An index out of range changes nothing and counts as success.
bool TreeDatabase::Prototype::SetMaterial(int i, Material* material)
{
  if (i < 0 || size_t(i) >= materials.size())
    return true;
  static FastPropertyName color("_Color"), cutoff("_Cutoff");
  colors[size_t(i)] = material->HasProperty(color.index) ? material->GetColor(color.index) : ColorRGBAf(1, 1, 1, 1);
  // Stored as a ratio to 0.5 that the tree renderer inverts: a cutoff of 0.25 gives 2, and 0.5 / 2
  // gives 0.25 again. Without the property the result is 0.5.
  cutoffFactors[size_t(i)] = material->HasProperty(cutoff.index) ? 0.5f / material->GetFloat(cutoff.index) : 1.0f;
  DeleteIfAlive(materials[size_t(i)], materialIDs[size_t(i)]);
  materials[size_t(i)] = Material::CreateWithMaterial(material, kHideRemovedComponent);
  materialIDs[size_t(i)] = InstanceIDOf(materials[size_t(i)]);
  DeleteIfAlive(billboardMaterials[size_t(i)], billboardMaterialIDs[size_t(i)]);
  Material* billboard = Material::CreateWithMaterial(material, kHideRemovedComponent);
  billboardMaterials[size_t(i)] = billboard;
  billboardMaterialIDs[size_t(i)] = InstanceIDOf(billboard);
  Shader* shader = billboard->GetShader();
  IntShader* parsed = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
  const char* name = parsed != nullptr ? parsed->GetDependency("BillboardShader") : nullptr;
  if (name == nullptr || name[0] == '\0')
    return false;
  ScriptMapper* mapper = GetScriptMapper();
  Shader* found = mapper != nullptr ? mapper->FindShader(EngineString(name)) : nullptr;
  // If the named shader is not found, the billboard copy keeps the source material's shader.
  if (found != nullptr)
    billboard->SetShader(found);
  return true;
}

void TreeDatabase::Prototype::Set(const TreePrototype& source)
{
  // Each early return below leaves the material lists empty, and the renderer then draws no
  // submesh for this prototype.
  prefab = source.prefab.GetInstanceID();
  GameObject* go = prefab != 0 ? source.prefab.Get() : nullptr;
  if (go == nullptr)
  {
    Log("A tree couldn't be loaded because the prefab is missing", kLogModeLog);
    return;
  }
  const std::string name = go->GetName();
  MeshFilter* filter = static_cast<MeshFilter*>(go->FindComponentByClass(ClassID::MeshFilter));
  Renderer* renderer = static_cast<Renderer*>(go->FindComponentByClass(ClassID::Renderer));
  Mesh* m = filter != nullptr && filter->GetSharedMesh().GetInstanceID() != 0 ? filter->GetSharedMesh().Get() : nullptr;
  if (m == nullptr || renderer == nullptr)
  {
    Log("The tree " + name + " couldn't be instanced because the prefab contains no valid mesh renderer", kLogModeLog);
    return;
  }
  mesh = m->GetInstanceID();
  const int count = renderer->GetMaterialCount();
  // All source materials are resolved before a copy is made, so one missing material rejects the
  // prototype without leaving half-filled lists.
  std::vector<Material*> sources(size_t(count), nullptr);
  for (int i = 0; i < count; ++i)
  {
    PPtr<Material> ref = renderer->GetMaterial(i);
    sources[size_t(i)] = ref.GetInstanceID() != 0 ? ref.Get() : nullptr;
    if (sources[size_t(i)] == nullptr)
    {
      Log("The tree " + name + " couldn't be instanced because one of the materials is missing", kLogModeLog);
      return;
    }
  }
  // The lists run in parallel, indexed by material slot, and must have their full size before
  // SetMaterial, which ignores slots beyond the end.
  cutoffFactors.assign(size_t(count), 1.0f);
  materials.assign(size_t(count), nullptr);
  colors.assign(size_t(count), ColorRGBAf(1, 1, 1, 1));
  billboardMaterials.assign(size_t(count), nullptr);
  materialIDs.assign(size_t(count), 0);
  billboardMaterialIDs.assign(size_t(count), 0);
  for (int i = 0; i < count; ++i)
    if (!SetMaterial(i, sources[size_t(i)]))
      Log("The tree " + name + " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.", kLogModeLog);
  const AABB& b = m->GetBounds();
  const Vector3f c = b.center, e = b.extent;
  bounds = b;
  treeHeight = 2 * e.y;
  // Height of the top above the prefab's origin; it differs from treeHeight when the mesh reaches
  // below or starts above that origin.
  treeVisibleHeight = c.y + e.y;
  // Based on the farthest side from the vertical axis through the origin, so an off-centre mesh
  // gets a wider billboard: x from -1 to 3 and z from -2 to 2 give 1.9 * 3 = 5.7.
  treeWidth = 1.9f * std::max({std::fabs(c.x + e.x), std::fabs(c.x - e.x), std::fabs(c.z + e.z), std::fabs(c.z - e.z)});
  // A flat mesh gets 0 instead of a division by zero.
  treeAspectRatio = treeHeight != 0 ? treeWidth / treeHeight : 0;
  bendFactor = source.bendFactor;
}

TreeDatabase::~TreeDatabase()
{
  ClearRenderPrototypes();
}

void TreeDatabase::ClearRenderPrototypes()
{
  for (Prototype* p : m_RenderPrototypes)
    delete p;
  m_RenderPrototypes.clear();
}

void TreeDatabase::Notify(int flags)
{
  if (m_TerrainData != nullptr)
    m_TerrainData->NotifyUsers(flags);
}

void TreeDatabase::SetInstances(const std::vector<TreeInstance>& instances)
{
  m_Instances = instances;
  UpdateTreeInstances();
}

void TreeDatabase::ValidateTrees()
{
  const int count = int(m_Prototypes.size());
  for (TreeInstance& t : m_Instances)
  {
    t.position.x = std::clamp(t.position.x, 0.0f, 1.0f);
    t.position.y = std::clamp(t.position.y, 0.0f, 1.0f);
    t.position.z = std::clamp(t.position.z, 0.0f, 1.0f);
    // With three prototypes, index 7 becomes 2 and index -4 becomes 0.
    if (t.index < 0)
      t.index = 0;
    else if (t.index > count - 1)
      t.index = count - 1;
  }
}

void TreeDatabase::UpdateTreeInstances()
{
  // Also serves callers that edited the list in place through GetInstances.
  ValidateTrees();
  Notify(kTerrainTreeInstancesChanged);
}

void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& prototypes)
{
  m_Prototypes = prototypes;
  // The new list may be shorter, so instance indices are brought into range before users are told.
  ValidateTrees();
  RefreshPrototypes();
}

void TreeDatabase::RefreshPrototypes()
{
  ClearRenderPrototypes();
  for (const TreePrototype& source : m_Prototypes)
  {
    // An entry is added even when Set fails, because instances find their render prototype by
    // position in this list.
    m_RenderPrototypes.push_back(new Prototype);
    m_RenderPrototypes.back()->Set(source);
  }
  Notify(kTerrainPrototypesChanged);
}

float TreeDatabase::GroundHeight(const TreeInstance& tree) const
{
  // Without terrain data the tree keeps the height it has.
  if (m_TerrainData == nullptr)
    return tree.position.y;
  const Heightmap& heightmap = m_TerrainData->GetHeightmap();
  const float sizeY = heightmap.GetSize().y;
  // A height of 30 on a terrain 120 high gives 0.25; a terrain of zero height gives 0.
  return sizeY != 0 ? heightmap.GetInterpolatedHeight(tree.position.x, tree.position.z) / sizeY : 0.0f;
}

void TreeDatabase::AddTree(const TreeInstance& tree)
{
  m_Instances.push_back(tree);
  // The caller's y is overwritten, so a new tree stands on the ground.
  m_Instances.back().position.y = GroundHeight(m_Instances.back());
  ValidateTrees();
  Notify(kTerrainTreeInstancesChanged);
}

int TreeDatabase::RemoveTrees(const Vector2f& p, float r, int k)
{
  std::vector<TreeInstance> kept;
  kept.reserve(m_Instances.size());
  for (const TreeInstance& t : m_Instances)
  {
    // The 2D point's y is the terrain's z. Distances are in fractions of the size: radius 0.1 on a
    // 1000 by 500 terrain reaches 100 along x but 50 along z.
    const float dz = t.position.z - p.y, dx = t.position.x - p.x;
    // A tree exactly on the circle is removed.
    if ((k != -1 && t.index != k) || r * r < dz * dz + dx * dx)
      kept.push_back(t);
  }
  // Nothing matched, so the list stays and no user is notified.
  if (kept.size() == m_Instances.size())
    return 0;
  const int removed = int(m_Instances.size() - kept.size());
  m_Instances.swap(kept);
  ValidateTrees();
  Notify(kTerrainTreeInstancesChanged);
  return removed;
}

void TreeDatabase::RecalculateTreePositions()
{
  for (TreeInstance& t : m_Instances)
    t.position.y = GroundHeight(t);
  ValidateTrees();
  Notify(kTerrainTreeInstancesChanged);
}

void TreeDatabase::RemoveTreePrototype(int)
{
  Log("only implemented in editor", kLogModeError);
}

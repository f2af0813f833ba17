#include "Runtime/Terrain/TerrainDriver.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/TerrainCullHost.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
struct DrivenTerrain
{
  int collider = 0;
  int data = 0;
  Vector3f position = Vector3f(0, 0, 0);
  std::unique_ptr<TerrainRenderer> renderer;
  std::unique_ptr<DetailRenderer> details;
  std::unique_ptr<TreeRenderer> trees;
  // The data's change counts when the renderers last followed them.
  int treeChanges = 0, prototypeChanges = 0, detailChanges = 0, heightChanges = 0, delayedChanges = 0;
  int layer = 0;
  bool drawn = false;
};

// What a terrain script would pass: its default pixel error and base-map distance.
constexpr float kPixelError = 5;
constexpr float kBaseMapDistance = 1000;
constexpr float kDetailDistance = 80;
constexpr float kTreeDistance = 2000, kMeshTreeDistance = 50, kCrossFadeLength = 5;
constexpr int kMaxMeshTrees = 50, kMaxShadowCasterTrees = 50, kMaxTreeLights = 4;

int ChangeBit(int flag)
{
  int bit = 0;
  while ((flag >> bit) > 1)
    ++bit;
  return bit;
}

// The renderers follow the data's changes the way the terrain script reloads them on
// "OnTerrainChanged": an edit of the heights, the size or the resolution rebuilds every
// patch (a leaf mesh is otherwise refilled only while it waits for a delayed update), a
// delayed edit brings the patch errors and bounds; details and trees reload themselves.
void FollowChanges(DrivenTerrain& t, TerrainData& data)
{
  const int heights = data.GetChangeCount(ChangeBit(kTerrainHeightmapChanged));
  const int delayed = data.GetChangeCount(ChangeBit(kTerrainDelayedHeightmapUpdate));
  const int prototypes = data.GetChangeCount(ChangeBit(kTerrainPrototypesChanged));
  const int trees = data.GetChangeCount(ChangeBit(kTerrainTreeInstancesChanged));
  const int details = data.GetChangeCount(ChangeBit(kTerrainDetailLayersChanged));
  const bool heightsMoved = heights != t.heightChanges;
  if (heightsMoved)
    t.renderer->ReloadAll();
  else if (delayed != t.delayedChanges)
  {
    t.renderer->ReloadPrecomputedError();
    t.renderer->ReloadBounds();
  }
  if (t.details == nullptr)
    t.details = std::make_unique<DetailRenderer>(data.GetInstanceID(), t.position, -1);
  else if (details != t.detailChanges || prototypes != t.prototypeChanges || heightsMoved)
    t.details->ReloadAllDetails();
  if (t.trees == nullptr || prototypes != t.prototypeChanges)
    t.trees = std::make_unique<TreeRenderer>(data.GetTreeDatabase(), t.position, -1);
  else if (trees != t.treeChanges)
    t.trees->ReloadTrees();
  t.heightChanges = heights;
  t.delayedChanges = delayed;
  t.prototypeChanges = prototypes;
  t.treeChanges = trees;
  t.detailChanges = details;
}

// A terrain of the same size and resolution whose corner lies one terrain width or depth
// away: the patch renderers stitch their shared border.
bool IsNeighbourAt(TerrainData& a, const Vector3f& pa, TerrainData& b, const Vector3f& pb, float dx, float dz)
{
  const Vector3f size = a.GetHeightmap().GetSize();
  const Vector3f other = b.GetHeightmap().GetSize();
  if (a.GetHeightmap().GetWidth() != b.GetHeightmap().GetWidth() || std::fabs(size.x - other.x) > size.x * 1e-4f ||
      std::fabs(size.z - other.z) > size.z * 1e-4f)
    return false;
  const float tolerance = std::max(size.x, size.z) * 1e-4f;
  return std::fabs(pb.x - pa.x - dx * size.x) <= tolerance && std::fabs(pb.z - pa.z - dz * size.z) <= tolerance &&
         std::fabs(pb.y - pa.y) <= tolerance;
}

void LinkNeighbours(std::vector<DrivenTerrain>& terrains)
{
  for (DrivenTerrain& t : terrains)
  {
    TerrainRenderer* sides[4] = {};   // left, top, right, bottom
    TerrainData* data = t.drawn ? dynamic_instanceID_cast<TerrainData>(t.data) : nullptr;
    if (data != nullptr)
      for (DrivenTerrain& o : terrains)
      {
        TerrainData* other = &o != &t && o.drawn ? dynamic_instanceID_cast<TerrainData>(o.data) : nullptr;
        if (other == nullptr)
          continue;
        const float offsets[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
        for (int side = 0; side < 4; ++side)
          if (IsNeighbourAt(*data, t.position, *other, o.position, offsets[side][0], offsets[side][1]))
            sides[side] = o.renderer.get();
      }
    if (t.renderer != nullptr)
      t.renderer->SetNeighbors(sides[0], sides[1], sides[2], sides[3]);
  }
}

// The scene's directional lights that reach the layer, the main light first: the ones
// whose directions and colours light the trees.
int GatherTreeLights(int layer, const Light* out[kMaxTreeLights])
{
  LightManager* lights = GetLightManagerPtr();
  if (lights == nullptr)
    return 0;
  std::vector<const Light*> found;
  const Light* main = lights->GetMainLight();
  for (const Light* light : lights->GetLights())
    if (light != nullptr && light->GetType() == kLightDirectional && ((light->GetCullingMask() >> layer) & 1) != 0)
      found.insert(light == main ? found.begin() : found.end(), light);
  const int count = std::min(int(found.size()), kMaxTreeLights);
  std::copy(found.begin(), found.begin() + count, out);
  return count;
}

struct TerrainDriverState
{
  std::vector<DrivenTerrain> terrains;
};

TerrainDriverState* g_Driver = nullptr;

void CullDrivenTerrainShadowCasters(Camera& camera, const Light& light, float shadowDistance)
{
  if (g_Driver == nullptr)
    return;
  const UInt32 mask = camera.GetCullingMask() & light.GetCullingMask();
  for (DrivenTerrain& t : g_Driver->terrains)
    if (t.drawn && t.trees != nullptr && ((mask >> t.layer) & 1) != 0 && dynamic_instanceID_cast<TerrainData>(t.data) != nullptr)
      t.trees->RenderShadowCasters(light, camera, shadowDistance, kMaxShadowCasterTrees, t.layer);
}

const TerrainCullHost kHost = {&CullDrivenTerrains, &CullDrivenTerrainShadowCasters};
}
void InstallTerrainDriver()
{
  if (g_Driver == nullptr)
    g_Driver = new TerrainDriverState;
  SetTerrainCullHost(&kHost);
}

void UninstallTerrainDriver()
{
  if (GetTerrainCullHost() == &kHost)
    SetTerrainCullHost(nullptr);
  delete g_Driver;
  g_Driver = nullptr;
}

void RegisterDrivenTerrain(TerrainCollider& collider)
{
  if (g_Driver == nullptr)
    return;
  const int id = collider.GetInstanceID();
  for (const DrivenTerrain& t : g_Driver->terrains)
    if (t.collider == id)
      return;
  DrivenTerrain entry;
  entry.collider = id;
  g_Driver->terrains.push_back(std::move(entry));
}

TerrainRenderer* GetDrivenTerrainRenderer(int index)
{
  return g_Driver != nullptr && index >= 0 && index < int(g_Driver->terrains.size()) ? g_Driver->terrains[size_t(index)].renderer.get() : nullptr;
}

TreeRenderer* GetDrivenTreeRenderer(int index)
{
  return g_Driver != nullptr && index >= 0 && index < int(g_Driver->terrains.size()) ? g_Driver->terrains[size_t(index)].trees.get() : nullptr;
}

int GetDrivenTerrainCount()
{
  return g_Driver != nullptr ? int(g_Driver->terrains.size()) : 0;
}

void CullDrivenTerrains(Camera& camera, int cullingMask)
{
  if (g_Driver == nullptr)
    return;
  std::vector<DrivenTerrain>& terrains = g_Driver->terrains;
  for (size_t i = 0; i < terrains.size();)
  {
    TerrainCollider* collider = dynamic_instanceID_cast<TerrainCollider>(terrains[i].collider);
    if (collider == nullptr)
    {
      terrains.erase(terrains.begin() + std::ptrdiff_t(i));
      continue;
    }
    DrivenTerrain& t = terrains[i++];
    t.drawn = false;
    TerrainData* data = collider->GetTerrainData();
    GameObject* go = collider->GetGameObjectPtr();
    Transform* transform = collider->GetTransformPtr();
    // Drawn while its object is active, whatever became of the collider's physics shape.
    if (data == nullptr || go == nullptr || transform == nullptr || !go->IsActive() || ((cullingMask >> go->GetLayer()) & 1) == 0)
      continue;
    // The renderers keep the position they were made at: a moved terrain gets new ones.
    if (t.renderer == nullptr || t.data != data->GetInstanceID() || !CompareApproximately(t.position, transform->GetPosition()))
    {
      t.position = transform->GetPosition();
      t.renderer = std::make_unique<TerrainRenderer>(0, data, t.position, -1);
      t.details.reset();
      t.trees.reset();
      t.data = data->GetInstanceID();
      t.heightChanges = data->GetChangeCount(ChangeBit(kTerrainHeightmapChanged));
      t.delayedChanges = data->GetChangeCount(ChangeBit(kTerrainDelayedHeightmapUpdate));
    }
    FollowChanges(t, *data);
    t.layer = go->GetLayer();
    t.drawn = true;
  }
  LinkNeighbours(terrains);
  // Rendering the details or trees may reach scripts (a tree prefab's callbacks): the
  // list is walked by index and each entry looked up again.
  for (size_t i = 0; i < terrains.size(); ++i)
  {
    DrivenTerrain& t = terrains[i];
    if (!t.drawn || dynamic_instanceID_cast<TerrainData>(t.data) == nullptr)
      continue;
    t.details->Render(&camera, kDetailDistance, t.layer, 1.0f);
    const Light* lights[kMaxTreeLights] = {};
    const int lightCount = GatherTreeLights(t.layer, lights);
    t.trees->Render(camera, lights, lightCount, kMeshTreeDistance, kTreeDistance, kCrossFadeLength, kMaxMeshTrees, t.layer);
  }
  for (DrivenTerrain& t : terrains)
    if (t.drawn)
      t.renderer->RenderStep1(camera, 0, kPixelError, kBaseMapDistance);
  for (DrivenTerrain& t : terrains)
    if (t.drawn)
      t.renderer->RenderStep2();
  for (DrivenTerrain& t : terrains)
    if (t.drawn)
      t.renderer->RenderStep3(&camera, t.layer, true);
}

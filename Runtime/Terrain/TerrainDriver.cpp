#include "Runtime/Terrain/TerrainDriver.h"

#include <algorithm>
#include <memory>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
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
  std::unique_ptr<TerrainRenderer> renderer;
  std::unique_ptr<DetailRenderer> details;
  std::unique_ptr<TreeRenderer> trees;
  // The data's change counts when the renderers last followed them.
  int treeChanges = 0, prototypeChanges = 0, detailChanges = 0;
};

// What a terrain script would pass: its default pixel error and base-map distance.
constexpr float kPixelError = 5;
constexpr float kBaseMapDistance = 1000;
constexpr float kDetailDistance = 80;
constexpr float kTreeDistance = 2000, kMeshTreeDistance = 50, kCrossFadeLength = 5;
constexpr int kMaxMeshTrees = 50;

int ChangeBit(int flag)
{
  int bit = 0;
  while ((flag >> bit) > 1)
    ++bit;
  return bit;
}

// Details and trees follow the data's changes the way the terrain script reloads them.
void FollowChanges(DrivenTerrain& t, TerrainData& data, const Vector3f& position)
{
  const int prototypes = data.GetChangeCount(ChangeBit(kTerrainPrototypesChanged));
  const int trees = data.GetChangeCount(ChangeBit(kTerrainTreeInstancesChanged));
  const int details = data.GetChangeCount(ChangeBit(kTerrainDetailLayersChanged));
  if (t.details == nullptr)
    t.details = std::make_unique<DetailRenderer>(data.GetInstanceID(), position, -1);
  else if (details != t.detailChanges || prototypes != t.prototypeChanges)
    t.details->ReloadAllDetails();
  if (t.trees == nullptr || prototypes != t.prototypeChanges)
  {
    if (data.GetTreeDatabase().GetRenderPrototypes().size() != data.GetTreeDatabase().GetPrototypes().size())
      data.GetTreeDatabase().RefreshPrototypes();
    t.trees = std::make_unique<TreeRenderer>(data.GetTreeDatabase(), position, -1);
  }
  else if (trees != t.treeChanges)
    t.trees->ReloadTrees();
  t.prototypeChanges = data.GetChangeCount(ChangeBit(kTerrainPrototypesChanged));
  t.treeChanges = data.GetChangeCount(ChangeBit(kTerrainTreeInstancesChanged));
  t.detailChanges = details;
}

struct TerrainDriverState
{
  std::vector<DrivenTerrain> terrains;
};

TerrainDriverState* g_Driver = nullptr;

const TerrainCullHost kHost = {&CullDrivenTerrains};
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

int GetDrivenTerrainCount()
{
  return g_Driver != nullptr ? int(g_Driver->terrains.size()) : 0;
}

void CullDrivenTerrains(Camera& camera, int cullingMask)
{
  if (g_Driver == nullptr)
    return;
  std::vector<DrivenTerrain>& terrains = g_Driver->terrains;
  std::vector<std::pair<TerrainRenderer*, int>> drawn;
  for (size_t i = 0; i < terrains.size();)
  {
    TerrainCollider* collider = dynamic_instanceID_cast<TerrainCollider>(terrains[i].collider);
    if (collider == nullptr)
    {
      terrains.erase(terrains.begin() + std::ptrdiff_t(i));
      continue;
    }
    DrivenTerrain& t = terrains[i++];
    TerrainData* data = collider->GetTerrainData();
    GameObject* go = collider->GetGameObjectPtr();
    Transform* transform = collider->GetTransformPtr();
    if (data == nullptr || go == nullptr || transform == nullptr || !collider->IsActiveAndEnabled() || ((cullingMask >> go->GetLayer()) & 1) == 0)
      continue;
    if (t.renderer == nullptr || t.data != data->GetInstanceID())
    {
      t.renderer = std::make_unique<TerrainRenderer>(0, data, transform->GetPosition(), -1);
      t.details.reset();
      t.trees.reset();
      t.data = data->GetInstanceID();
    }
    FollowChanges(t, *data, transform->GetPosition());
    drawn.emplace_back(t.renderer.get(), go->GetLayer());
    t.details->Render(&camera, kDetailDistance, go->GetLayer(), 1.0f);
    t.trees->Render(camera, nullptr, 0, kMeshTreeDistance, kTreeDistance, kCrossFadeLength, kMaxMeshTrees, go->GetLayer());
  }
  for (auto& d : drawn)
    d.first->RenderStep1(camera, 0, kPixelError, kBaseMapDistance);
  for (auto& d : drawn)
    d.first->RenderStep2();
  for (auto& d : drawn)
    d.first->RenderStep3(&camera, d.second, true);
}

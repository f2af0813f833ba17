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
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
struct DrivenTerrain
{
  int collider = 0;
  int data = 0;
  std::unique_ptr<TerrainRenderer> renderer;
};

// What a terrain script would pass: its default pixel error and base-map distance.
constexpr float kPixelError = 5;
constexpr float kBaseMapDistance = 1000;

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
      t.data = data->GetInstanceID();
    }
    drawn.emplace_back(t.renderer.get(), go->GetLayer());
  }
  for (auto& d : drawn)
    d.first->RenderStep1(camera, 0, kPixelError, kBaseMapDistance);
  for (auto& d : drawn)
    d.first->RenderStep2();
  for (auto& d : drawn)
    d.first->RenderStep3(&camera, d.second, true);
}

/*
 * Builds a small navigation level around a test and takes it down again in reverse. SetUp creates
 * the layers and the settings and puts each in its manager slot; LoadLevel then hands a tile set
 * to a new NavMesh and wakes the settings on it, which gives the crowd manager its crowd. Agents
 * are best added after that, and Frames moves them. The base class is a template parameter, so the
 * same level can sit on top of another fixture.
 */
#pragma once
// A level with navigation: the project's layers (slot 17), a NavMesh asset built
// from a tile set of the tile builder, the level's NavMeshSettings (slot 22) awake
// on it, and GameObjects with agents. The crowd is released again at the end.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/NavMesh/Crowd/AgentCrowd.h"
#include "Runtime/NavMesh/CrowdManager.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/TileMesh/NavTileBuilder.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"
#include "Support/GlobalStateGuard.h"

// One tile of w x h unit cells at y = 0 (two triangles a cell), with links.
inline std::vector<uint8_t> NavSceneGridSet(int w, int h, const std::vector<NavTileSource::OffMeshLink>& links = {},
                                            const std::vector<int>& holes = {}, uint32_t headerFlags = 0)
{
  // Cell i owns polygons 2i and 2i + 1, so a hole at cell 3 clears the flags of polygons 6 and 7.
  // The triangles stay in the tile; only their flags are gone.
  NavTileSource s = MakeNavGridTile(w, h, {});
  for (int cell : holes)
    s.polygons[size_t(cell * 2)].flags = s.polygons[size_t(cell * 2 + 1)].flags = 0;
  s.offMeshLinks = links;
  s.agentRadius = 0.3f;
  s.agentHeight = 2.0f;
  s.climbHeight = 0.4f;
  dtTileGridParams params = {{0, 0, 0}, float(w), float(h), 1, 1024};
  std::vector<uint8_t> tile = BuildNavTile(s);
  // The flags go into the finished tile, and before BuildNavTileSet puts its bytes into the set.
  reinterpret_cast<dtTileHeader*>(tile.data())->flags |= headerFlags;
  return BuildNavTileSet(params, {{NavTileSetTileId(params, 0), tile}});
}

template<class Base>
class NavSceneFixture : public Base
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    Base::SetUp();
    ASSERT_NE(GetCrowdManagerPtr(), nullptr);
    layers = static_cast<NavMeshLayers*>(CreateObjectOfClass(ClassID::NavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault));
    m_LayersSlot = std::make_unique<ScopedManagerSlot>(kNavMeshLayersManager, layers);
    settings = static_cast<NavMeshSettings*>(CreateObjectOfClass(ClassID::NavMeshSettings, 0, kMemBaseObject, kCreateObjectDefault));
    m_SettingsSlot = std::make_unique<ScopedManagerSlot>(kNavMeshSettingsManager, settings);
  }
  void TearDown() override
  {
    // Newest first. The lookup by instance ID skips objects that the test has already destroyed.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (Object* object = FindObjectByInstanceID(*it))
        DestroyObjectImmediate(object);
    // The crowd was built on navMesh, so it is dropped before the NavMesh is deleted.
    GetCrowdManagerPtr()->CreateCrowd(nullptr, nullptr);
    if (navMesh != nullptr)
      DeleteObject(navMesh);
    // Each slot is given back before its object is deleted, so no manager slot is left with a
    // dangling pointer.
    m_SettingsSlot.reset();
    DeleteObject(settings);
    m_LayersSlot.reset();
    DeleteObject(layers);
    Base::TearDown();
  }

  // The level's NavMesh from these bytes, and the settings awake on it.
  NavMesh* LoadLevel(const std::vector<uint8_t>& set)
  {
    // Call this at most once a test: navMesh holds a single pointer, and TearDown deletes only
    // that one.
    navMesh = static_cast<NavMesh*>(CreateObjectOfClass(ClassID::NavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    navMesh->SetMeshData(set);
    navMesh->Awake(kAwakeInstantiateOrCreate);
    settings->SetNavMesh(navMesh);
    settings->Awake(kAwakeInstantiateOrCreate);
    return navMesh;
  }

  GameObject* NewAgent(const Vector3f& position, const char* name = "Agent")
  {
    // The position is set before the agent component is added, so the component starts out on a
    // Transform that is already in place.
    GameObject* go = CreateGameObjectWithComponents(EngineString(name), "Transform", nullptr);
    objects.push_back(go->GetInstanceID());
    go->QueryComponent<Transform>()->SetPosition(position);
    EngineString error;
    ProduceAndAddComponent(*go, ClassID::NavMeshAgent, nullptr, &error);
    return go;
  }
  static NavMeshAgent& AgentOf(GameObject* go) { return *go->QueryComponent<NavMeshAgent>(); }
  static Vector3f PositionOf(GameObject* go) { return go->QueryComponent<Transform>()->GetPosition(); }

  dtAgentCrowd& Crowd() { return *GetCrowdManagerPtr()->GetCrowd(); }
  // Needs LoadLevel first and an agent that has a place in the crowd, since both pointers are
  // dereferenced unchecked.
  dtCrowdMember& MemberOf(GameObject* go) { return *Crowd().member(AgentOf(go).GetAgentIndex()); }

  // Frames of the crowd's step as the player loop runs it.
  void Frames(int count, float dt = 0.1f)
  {
    for (int i = 0; i < count; ++i)
      GetCrowdManagerPtr()->Update(dt);
  }

  NavMeshLayers* layers = nullptr;
  NavMeshSettings* settings = nullptr;
  NavMesh* navMesh = nullptr;
  std::vector<int> objects;

private:
  std::unique_ptr<ScopedManagerSlot> m_LayersSlot, m_SettingsSlot;
};

using NavSceneTest = NavSceneFixture<::testing::Test>;

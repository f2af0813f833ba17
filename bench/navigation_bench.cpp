// Navigation through its components: 200 NavMeshAgents walking between random points of
// a 40 x 40 m floor with crate holes (the sample tower level's layout, enlarged for the
// crowd), a frame being the crowd manager's update (crowd step, then every agent's
// re-path, stop and Transform write-back), beside the crowd step alone on the same
// level; and the height-mesh query per agent over the detail mesh and a terrain.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include "BenchClassSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/NavMesh/Crowd/AgentCrowd.h"
#include "Runtime/NavMesh/CrowdManager.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/TileMesh/NavTileBuilder.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Cells per side, each one metre wide. The grid, the tile size, the crate loop and RandomPoint all
// use it, so they change together.
constexpr int kSide = 40;
// 30 steps make one simulated second, which is both the warm-up in the constructor and the
// interval between two Retarget calls.
constexpr float kDt = 1.0f / 30.0f;

// Along each axis the remainder is 3 at 3, 9, 15, 21, 27, 33 and 39, so 7 x 7 = 49 of the 1600
// cells are crates.
bool Crate(int x, int z) { return x % 6 == 3 && z % 6 == 3; }

// Builds the level in the constructor and takes it down in the destructor. It works through global
// manager slots and the one crowd manager, so two levels must not be alive at once.
struct NavLevel
{
  NavMeshLayers* layers = nullptr;
  NavMeshSettings* settings = nullptr;
  NavMesh* navMesh = nullptr;
  TerrainData* terrain = nullptr;
  Object* previousLayers = nullptr;
  Object* previousSettings = nullptr;
  std::vector<GameObject*> agents;
  // A fixed start value gives every level the same sequence of positions and first destinations,
  // which keeps the benchmarks comparable.
  unsigned seed = 12345;

  explicit NavLevel(int agentCount)
  {
    EnsureBenchMessageSystem();
    layers = static_cast<NavMeshLayers*>(CreateObjectOfClass(ClassID::NavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault));
    settings = static_cast<NavMeshSettings*>(CreateObjectOfClass(ClassID::NavMeshSettings, 0, kMemBaseObject, kCreateObjectDefault));
    // Both occupants are read before the slots are overwritten, because the destructor puts them
    // back.
    previousLayers = GetManagerBySlot(kNavMeshLayersManager);
    previousSettings = GetManagerBySlot(kNavMeshSettingsManager);
    SetManagerInSlot(kNavMeshLayersManager, layers);
    SetManagerInSlot(kNavMeshSettingsManager, settings);

    NavTileSource s = MakeNavGridTile(kSide, kSide, {});
    // A cell owns two consecutive triangles, at (z * 40 + x) * 2 and the index after it: cell (3,
    // 3) has 246 and 247. Both must lose their flags, or half of the crate would keep its walkable
    // triangle.
    for (int z = 0; z < kSide; ++z)
      for (int x = 0; x < kSide; ++x)
        if (Crate(x, z))
          s.polygons[size_t((z * kSide + x) * 2)].flags = s.polygons[size_t((z * kSide + x) * 2 + 1)].flags = 0;
    s.agentRadius = 0.4f;
    s.climbHeight = 0.4f;
    // One tile covers the whole floor. Its 40 * 40 * 2 = 3200 triangles have to fit the limit of
    // 4096, so a larger kSide needs a larger limit too.
    dtTileGridParams params = {{0, 0, 0}, float(kSide), float(kSide), 1, 4096};
    navMesh = static_cast<NavMesh*>(CreateObjectOfClass(ClassID::NavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    navMesh->SetMeshData(BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(s)}}));
    terrain = TerrainData::CreateFromScript();
    terrain->GetHeightmap().SetResolution(65);
    terrain->GetHeightmap().SetSize(Vector3f(80, 10, 80));
    // Placed at -20 and 80 wide, the terrain spans -20 to 60 in x and z and so reaches past the
    // floor's 0 to 40 on every side. Its origin lies 0.6 below the floor.
    navMesh->GetHeightmaps().push_back({Vector3f(-20, -0.6f, -20), PPtr<Object>(terrain)});
    navMesh->Awake(kAwakeInstantiateOrCreate);
    settings->SetNavMesh(navMesh);
    settings->Awake(kAwakeInstantiateOrCreate);

    for (int i = 0; i < agentCount; ++i)
    {
      GameObject* go = CreateGameObjectWithComponents(EngineString("Agent"), "Transform", nullptr);
      // The position is set before the agent component is added, so the agent starts out on a free
      // cell and not at the origin.
      go->QueryComponent<Transform>()->SetPosition(RandomPoint());
      AddComponentToGameObject(*go, ClassID::NavMeshAgent, nullptr, nullptr);
      agents.push_back(go);
      go->QueryComponent<NavMeshAgent>()->SetDestination(RandomPoint());
    }
    // Into their walks.
    for (int i = 0; i < 30; ++i)
      GetCrowdManagerPtr()->Update(kDt);
  }
  // Order matters here: the agents go first, then the crowd is created anew without a mesh, and
  // only then is the mesh deleted. The slots get their former managers back before settings and
  // layers are deleted, so they never point at dead objects.
  ~NavLevel()
  {
    for (GameObject* go : agents)
      DestroyObjectImmediate(go);
    GetCrowdManagerPtr()->CreateCrowd(nullptr, nullptr);
    DeleteObject(navMesh);
    DeleteObject(terrain);
    SetManagerInSlot(kNavMeshSettingsManager, previousSettings);
    SetManagerInSlot(kNavMeshLayersManager, previousLayers);
    DeleteObject(settings);
    DeleteObject(layers);
  }
  // Draws cells until one is not a crate and returns its centre, so cell (4, 9) gives (4.5, 0,
  // 9.5). With 1551 free cells a retry is rare.
  Vector3f RandomPoint()
  {
    for (;;)
    {
      seed = seed * 1103515245u + 12345u;
      // The unsigned state wraps modulo 2^32, where the low bits of such a generator repeat
      // quickly; x and z are therefore taken from bit 8 and bit 20 upwards.
      const int x = int((seed >> 8) % unsigned(kSide)), z = int((seed >> 20) % unsigned(kSide));
      if (!Crate(x, z))
        return Vector3f(float(x) + 0.5f, 0, float(z) + 0.5f);
    }
  }
  // Agents that got there walk on to a new point.
  void Retarget()
  {
    for (GameObject* go : agents)
    {
      NavMeshAgent& agent = *go->QueryComponent<NavMeshAgent>();
      // An agent still waiting for its path has none yet either. Without the pending test it would
      // be given a new destination before the first was answered.
      if (!agent.PathPending() && !agent.HasPath())
        agent.SetDestination(RandomPoint());
    }
  }
};

// An item is one agent in one frame. New destinations are handed out with the clock stopped, which
// keeps the crowd walking without charging for the requests.
void BM_NavAgentsThroughComponents(benchmark::State& state)
{
  NavLevel level(int(state.range(0)));
  int frame = 0;
  for (auto _ : state)
  {
    GetCrowdManagerPtr()->Update(kDt);
    if (++frame % 30 == 0)
    {
      state.PauseTiming();
      level.Retarget();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NavAgentsThroughComponents)->Arg(200)->Unit(benchmark::kMicrosecond);

// The peer: the same crowd stepped without the components' update.
void BM_NavCrowdStepAlone(benchmark::State& state)
{
  NavLevel level(int(state.range(0)));
  // The crowd belongs to the crowd manager and is fetched after the level has been built, since
  // the constructor sets up the mesh and the agents in it.
  dtAgentCrowd& crowd = *GetCrowdManagerPtr()->GetCrowd();
  int frame = 0;
  for (auto _ : state)
  {
    crowd.step(kDt, nullptr, nullptr);
    if (++frame % 30 == 0)
    {
      state.PauseTiming();
      level.Retarget();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NavCrowdStepAlone)->Arg(200)->Unit(benchmark::kMicrosecond);

// One height per agent and frame: the detail mesh and the terrain below each point.
void BM_NavHeightMeshQueryPerAgent(benchmark::State& state)
{
  NavLevel level(200);
  const HeightMeshQuery& heights = *GetCrowdManagerPtr()->GetHeightMeshQuery();
  dtAgentCrowd& crowd = *GetCrowdManagerPtr()->GetCrowd();
  // Polygon and position are collected once and stay fixed, so the loop times height queries alone
  // and no crowd step.
  std::vector<std::pair<dtPolyId, Vector3f> > points;
  for (GameObject* go : level.agents)
  {
    const dtCrowdMember* m = crowd.member(go->QueryComponent<NavMeshAgent>()->GetAgentIndex());
    // Agents without a crowd member are left out, which is why the item count below uses
    // points.size() and not 200.
    if (m != nullptr)
      points.push_back({m->corridor.firstPoly(), Vector3f(m->position)});
  }
  for (auto _ : state)
    for (const auto& point : points)
    {
      float h = 0;
      benchmark::DoNotOptimize(heights.polyHeight(point.first, point.second.GetPtr(), h));
      benchmark::DoNotOptimize(h);
    }
  state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_NavHeightMeshQueryPerAgent)->Unit(benchmark::kMicrosecond);
}

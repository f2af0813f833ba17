// The crowd on a grid mesh from the tile builder: the whole step with 100
// members, the velocity planner per member, the proximity grid beside an
// all-pairs search, and the frames a burst of orders takes to get paths.
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "Runtime/NavMesh/Crowd/AgentCrowd.h"
#include "Runtime/NavMesh/TileMesh/NavTileBuilder.h"
#include "Runtime/NavMesh/Crowd/ProximityGrid.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

namespace
{
const int kGrid = 32;

struct GridMesh
{
  // The query is initialised with the address of mesh, so mesh is declared first and is destroyed
  // last.
  dtTileMesh mesh;
  dtTileMeshQuery query;
  GridMesh()
  {
    // One tile covers the whole 32 by 32 area, with room for 32 * 32 * 2 = 2048 polygons. The 2048
    // given to the query below is written out, so it does not follow a change of kGrid.
    dtTileGridParams params = {{0, 0, 0}, float(kGrid), float(kGrid), 1, kGrid * kGrid * 2};
    std::vector<uint8_t> set =
        BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(MakeNavGridTile(kGrid, kGrid, {}))}});
    mesh.loadTileSet(set.data(), set.size());
    query.init(&mesh, 2048);
  }
  // Looks for a polygon within half a unit on x and z and one unit on y. The id starts at 0, so
  // that is what the caller gets if the lookup writes nothing.
  dtPolyId polyAt(float x, float z) const
  {
    dtAreaFilter filter;
    const float p[3] = {x, 0, z}, ext[3] = {0.5f, 1, 0.5f};
    dtPolyId id = 0;
    float nearest[3];
    query.locateNearestPoly(p, ext, filter, id, nearest);
    return id;
  }
};

dtMemberParams Params(uint8_t flags, int slot)
{
  // The values are positional and rely on the field order of dtMemberParams. PlanOneMember passes
  // the same 0.4 and 3.5 to sampleRings, so change them together.
  dtMemberParams p = {0.4f, 2.0f, 8.0f, 3.5f, flags, uint8_t(slot), 0xFFFFFFFF, nullptr};
  return p;
}

// The owner's slots 1-4: copies of slot 0 with other ring patterns.
void SetOwnerSlots(dtAgentCrowd& crowd)
{
  const uint8_t patterns[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  for (int s = 0; s < 4; ++s)
  {
    // Starting from slot 0 leaves the other settings equal, so the slots differ in their ring
    // pattern alone. With s = 2, slot 3 gets 7 divisions, 2 rings and depth 3.
    dtPlannerParams p = *crowd.plannerParams(0);
    p.ringDivisions = patterns[s][0];
    p.ringCount = patterns[s][1];
    p.refineDepth = patterns[s][2];
    crowd.setPlannerParams(s + 1, p);
  }
}

// 100 members on a 10 x 10 lattice in the middle, each sent across to the
// mirrored place; sent back every 90 steps so they keep meeting.
struct Crowd100
{
  GridMesh grid;
  dtAgentCrowd crowd;
  int steps = 0;
  bool flipped = false;
  explicit Crowd100(uint8_t flags)
  {
    crowd.init(128, 0.5f, &grid.mesh, 100);
    SetOwnerSlots(crowd);
    for (int i = 0; i < 100; ++i)
    {
      // Member 37 stands in column 7 of row 3, at x = 20.3 and z = 12.3.
      const float pos[3] = {6.3f + float(i % 10) * 2.0f, 0, 6.3f + float(i / 10) * 2.0f};
      // The returned index is dropped, and order() addresses members as 0 to 99. This relies on a
      // fresh crowd handing out indices in that order.
      crowd.addMember(pos, Params(flags, 3));
    }
    order();
    // These warm-up steps get the members moving before timing starts. They count towards the 90,
    // so the first turn back comes on the 60th step after construction.
    for (int s = 0; s < 30; ++s)
      step();
  }
  // The first call sends member 0 from (6.3, 6.3) to (25.7, 25.7), and the next sends it back to
  // its start. Each call flips the direction for the one after it.
  void order()
  {
    for (int i = 0; i < 100; ++i)
    {
      float x = 6.3f + float(i % 10) * 2.0f, z = 6.3f + float(i / 10) * 2.0f;
      float goal[3] = {float(kGrid) - x, 0, float(kGrid) - z};
      if (flipped)
        goal[0] = x, goal[2] = z;
      crowd.orderMove(i, grid.polyAt(goal[0], goal[2]), goal);
    }
    flipped = !flipped;
  }
  void step()
  {
    crowd.step(1.0f / 30.0f, nullptr, nullptr);
    if (++steps % 90 == 0)
      order();
  }
};

void Crowd_Step100AgentsPlannerSlot3(benchmark::State& state)
{
  Crowd100 c(MEMBER_SEPARATE | MEMBER_SHORTCUT | MEMBER_LOCAL_REPLAN | MEMBER_AVOID);
  double samples = 0;
  for (auto _ : state)
  {
    c.step();
    samples += c.crowd.sampleCount();
  }
  // The sum over all steps is divided by the iteration count, which gives the samples of an
  // average step.
  state.counters["samples"] = benchmark::Counter(samples, benchmark::Counter::kAvgIterations);
}
BENCHMARK(Crowd_Step100AgentsPlannerSlot3)->Unit(benchmark::kMicrosecond);

// The peer: the same crowd without avoidance (no neighbours, walls or planning).
void Crowd_Step100AgentsNoAvoidance(benchmark::State& state)
{
  Crowd100 c(MEMBER_SEPARATE | MEMBER_SHORTCUT | MEMBER_LOCAL_REPLAN);
  for (auto _ : state)
    c.step();
}
BENCHMARK(Crowd_Step100AgentsNoAvoidance)->Unit(benchmark::kMicrosecond);

// One member's planning with 6 neighbours and 4 wall pieces, as the step does it.
void PlanOneMember(benchmark::State& state, int slot)
{
  dtAgentCrowd owner;
  GridMesh grid;
  owner.init(4, 0.5f, &grid.mesh, 100);
  SetOwnerSlots(owner);
  // The crowd is built only to supply the slot's values. They are copied here, so the timed loop
  // runs without it.
  const dtPlannerParams params = *owner.plannerParams(slot);
  dtVelocityPlanner planner;
  planner.init(8, 8);
  const float pos[3] = {0, 0, 0}, vel[3] = {1, 0, 0.2f}, desired[3] = {3.5f, 0, 0}, steer[3] = {10, 0, 1};
  float planned[3];
  int samples = 0;
  for (auto _ : state)
  {
    // Without this the discs and edges of earlier iterations would pile up in a planner set up
    // with 8 and 8. Adding them again is part of the measured time.
    planner.clear();
    for (int d = 0; d < 6; ++d)
    {
      // The neighbours sit on a circle of radius 1.5, one radian apart. Each velocity is the
      // position turned by a quarter, so the disc at (1.5, 0) moves with (0, 1.5), along the
      // circle.
      const float p[3] = {std::cos(float(d)) * 1.5f, 0, std::sin(float(d)) * 1.5f};
      const float v[3] = {-p[2], 0, p[0]};
      planner.addDisc(p, 0.4f, v, v);
    }
    for (int e = 0; e < 4; ++e)
    {
      // The four edges join end to end into one straight wall at z = 1.2, from x = -3 to x = 5.
      const float p[3] = {-3.0f + float(e) * 2.0f, 0, 1.2f}, q[3] = {-1.0f + float(e) * 2.0f, 0, 1.2f};
      planner.addEdge(p, q, 1);
    }
    samples = planner.sampleRings(pos, 0.4f, 0.0f, 3.5f, vel, desired, steer, planned, params, nullptr);
    benchmark::DoNotOptimize(planned);
  }
  // The inputs are the same in every iteration, so the last count stands for each of them.
  state.counters["samples"] = samples;
}

void Crowd_PlannerSlot4PerAgent(benchmark::State& state)
{
  PlanOneMember(state, 4);
}
BENCHMARK(Crowd_PlannerSlot4PerAgent);

void Crowd_PlannerSlot1PerAgent(benchmark::State& state)
{
  PlanOneMember(state, 1);
}
BENCHMARK(Crowd_PlannerSlot1PerAgent);

// Gives scattered but repeatable points in the range 0 to 30, stored as x, z pairs: point 5 is at
// p[10] = 6.55 and p[11] = 15.85. Both search benchmarks use this set.
std::vector<float> Positions100()
{
  std::vector<float> p;
  for (int i = 0; i < 100; ++i)
  {
    p.push_back(std::fmod(float(i) * 7.31f, 30.0f));
    p.push_back(std::fmod(float(i) * 3.17f, 30.0f));
  }
  return p;
}

void Crowd_GridRebuildAnd1000Queries(benchmark::State& state)
{
  dtProximityGrid grid;
  grid.init(400, 0.55f);
  const std::vector<float> p = Positions100();
  uint16_t ids[64];
  int found = 0;
  for (auto _ : state)
  {
    grid.clear();
    for (int i = 0; i < 100; ++i)
      grid.insert(uint16_t(i), p[i * 2] - 0.5f, p[i * 2 + 1] - 0.5f, p[i * 2] + 0.5f, p[i * 2 + 1] + 0.5f);
    // The queries run through the 100 points ten times, since q = 0, 100 and so on up to 900 share
    // a centre.
    for (int q = 0; q < 1000; ++q)
      found += grid.query(p[(q % 100) * 2], p[(q % 100) * 2 + 1], 1.6f, ids, 64);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(Crowd_GridRebuildAnd1000Queries)->Unit(benchmark::kMicrosecond);

// The peer: every query tests all 100 positions.
void Crowd_AllPairs1000Queries(benchmark::State& state)
{
  const std::vector<float> p = Positions100();
  int found = 0;
  for (auto _ : state)
  {
    for (int q = 0; q < 1000; ++q)
    {
      float x = p[(q % 100) * 2], z = p[(q % 100) * 2 + 1];
      for (int i = 0; i < 100; ++i)
      {
        float dx = p[i * 2] - x, dz = p[i * 2 + 1] - z;
        // Squared distances are compared, which avoids a root. Each query also counts its own
        // centre, at distance 0.
        found += dx * dx + dz * dz < 1.6f * 1.6f ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(Crowd_AllPairs1000Queries)->Unit(benchmark::kMicrosecond);

// 50 members ordered in one frame across the mesh: the frames until every one
// has its path (the queue serves 8 at a time within a budget of 100).
void Crowd_FramesFrom50OrdersToPaths(benchmark::State& state)
{
  GridMesh grid;
  double frames = 0;
  for (auto _ : state)
  {
    // A new crowd per iteration makes every run start with no paths and no orders. Its set-up is
    // inside the measured time, but the counter reports frames only.
    dtAgentCrowd crowd;
    crowd.init(64, 0.5f, &grid.mesh, 100);
    for (int i = 0; i < 50; ++i)
    {
      const float pos[3] = {1.3f + float(i % 10) * 0.8f, 0, 1.3f + float(i / 10) * 0.8f};
      int m = crowd.addMember(pos, Params(MEMBER_SEPARATE | MEMBER_AVOID, 0));
      // The goals fill the opposite corner: member 0 goes from (1.3, 1.3) to (30.7, 30.3), and
      // member 49 from (8.5, 4.5) to (21.7, 26.3).
      const float goal[3] = {float(kGrid) - 1.3f - float(i % 10), 0, float(kGrid) - 1.7f - float(i / 10)};
      crowd.orderMove(m, grid.polyAt(goal[0], goal[2]), goal);
    }
    int n = 0;
    // The cap ends the loop if some order never completes; such a run would add 10000 to the
    // frames.
    while (crowd.orderCount() > 0 && n < 10000)
    {
      crowd.step(1.0f / 30.0f, nullptr, nullptr);
      ++n;
    }
    frames += n;
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(Crowd_FramesFrom50OrdersToPaths)->Unit(benchmark::kMillisecond);
}

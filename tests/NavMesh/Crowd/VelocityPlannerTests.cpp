#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/NavMesh/Crowd/VelocityPlanner.h"

namespace
{
struct Planner
{
  dtVelocityPlanner planner;
  Planner() { EXPECT_TRUE(planner.init(8, 8)); }
};

bool Finite(const float* v)
{
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
}

TEST(VelocityPlanner, WithNothingAroundTheRingsReturnTheDesiredVelocity)
{
  Planner p;
  const dtPlannerParams params = dtDefaultPlannerParams();
  const float pos[3] = {0, 0, 0}, vel[3] = {0, 0, 0}, desired[3] = {2, 0, 0}, steer[3] = {10, 0, 0};
  float planned[3];
  dtSampleLog* log = dtCreateSampleLog(256);
  ASSERT_NE(log, nullptr);
  int n = p.planner.sampleRings(pos, 0.5f, 0, 2.0f, vel, desired, steer, planned, params, log);
  EXPECT_NEAR(planned[0], 2.0f, 1e-5f);
  EXPECT_NEAR(planned[2], 0.0f, 1e-5f);
  // All 22 candidates of the first pass were scored; later passes skip those
  // beyond the speed limit.
  EXPECT_EQ(log->count, n);
  EXPECT_GE(n, 22);
  EXPECT_LT(n, 66);
  int firstPass = 0;
  for (int i = 0; i < log->count && log->cellSize[i] == log->cellSize[0]; ++i)
    ++firstPass;
  EXPECT_EQ(firstPass, 22);
  dtNormaliseSampleLog(*log);
  for (int i = 0; i < log->count; ++i)
  {
    EXPECT_GE(log->penalty[i], 0.0f);
    EXPECT_LE(log->penalty[i], 1.0f);
  }
  dtDestroySampleLog(log);
}

TEST(VelocityPlanner, NoSpeedOrNoLookAheadPlansWithoutNaN)
{
  Planner p;
  const float pos[3] = {0, 0, 0}, vel[3] = {1, 0, 0}, desired[3] = {3, 0, 4}, steer[3] = {10, 0, 0};
  const float other[3] = {1, 0, 0};
  p.planner.addDisc(other, 0.5f, vel, vel);
  float planned[3] = {9, 9, 9};
  // A halted member (speed limit 0): nothing to choose, no samples.
  EXPECT_EQ(p.planner.sampleRings(pos, 0.5f, 0, 0.0f, vel, desired, steer, planned, dtDefaultPlannerParams(),
                                  nullptr),
            0);
  EXPECT_EQ(planned[0], 0.0f);
  EXPECT_EQ(planned[2], 0.0f);
  // No horizon: the desired velocity within the limit.
  dtPlannerParams flat = dtDefaultPlannerParams();
  flat.horizon = 0.0f;
  EXPECT_EQ(p.planner.sampleRings(pos, 0.5f, 0, 2.5f, vel, desired, steer, planned, flat, nullptr), 0);
  EXPECT_NEAR(planned[0], 1.5f, 1e-5f);
  EXPECT_NEAR(planned[2], 2.0f, 1e-5f);
  // Grid sampling: 0 cells samples nothing; 1 cell (a division by zero as given)
  // samples as 2.
  dtPlannerParams grid = dtDefaultPlannerParams();
  grid.gridCells = 0;
  EXPECT_EQ(p.planner.sampleGrid(pos, 0.5f, 0, 2.0f, vel, desired, steer, planned, grid, nullptr), 0);
  EXPECT_EQ(planned[0], 0.0f);
  grid.gridCells = 1;
  const float slow[3] = {0.3f, 0, 0.4f};
  EXPECT_EQ(p.planner.sampleGrid(pos, 0.5f, 0, 2.0f, vel, slow, steer, planned, grid, nullptr), 4);
  EXPECT_TRUE(Finite(planned));
  grid.gridCells = 200;
  EXPECT_LE(p.planner.sampleGrid(pos, 0.5f, 0, 2.0f, vel, desired, steer, planned, grid, nullptr), 16 * 16);
}

TEST(VelocityPlanner, ATouchingEdgePenalisesOnlyCandidatesFromBehind)
{
  Planner p;
  // The member stands on the line z = 0 of an edge running along +x.
  const float a[3] = {-5, 0, 0}, b[3] = {5, 0, 0};
  p.planner.addEdge(a, b, 1);
  const float pos[3] = {0, 0, 0}, vel[3] = {0, 0, 0}, steer[3] = {0, 0, 10};
  dtSampleLog* log = dtCreateSampleLog(256);
  const float front[3] = {0, 0, -1};
  float planned[3];
  dtPlannerParams params = dtDefaultPlannerParams();
  params.refineDepth = 1;
  p.planner.sampleRings(pos, 0.5f, 0, 1.0f, vel, front, steer, planned, params, log);
  EXPECT_EQ(p.planner.edge(0).touching, 1);
  for (int i = 0; i < log->count; ++i)
  {
    const float* v = &log->velocity[i * 3];
    // -sdir.z * vx + sdir.x * vz with sdir = (10, 0, 0): -z is the front side,
    // free up to the horizon; +z runs into the edge at once.
    if (v[2] < -1e-4f)
    {
      EXPECT_NEAR(log->impactPenalty[i], 1.0f / (0.1f + 1.0f), 1e-5f) << i;
    }
    else if (v[2] > 1e-4f)
    {
      EXPECT_NEAR(log->impactPenalty[i], 1.0f / 0.1f, 1e-4f) << i;
    }
  }
  EXPECT_LT(planned[2], 0.0f);
  dtDestroySampleLog(log);
}

TEST(VelocityPlanner, OverlappingDiscsPreferMovingApart)
{
  Planner p;
  const float pos[3] = {0, 0, 0}, other[3] = {0.5f, 0, 0}, still[3] = {0, 0, 0}, steer[3] = {10, 0, 0};
  p.planner.addDisc(other, 0.5f, still, still);
  const float desired[3] = {0.1f, 0, 0};
  float planned[3];
  dtSampleLog* log = dtCreateSampleLog(256);
  p.planner.sampleRings(pos, 0.5f, 0, 1.0f, still, desired, steer, planned, dtDefaultPlannerParams(), log);
  EXPECT_EQ(p.planner.disc(0).direction[0], 1.0f);
  // Of the first pass, the candidate moving farthest away meets the other disc
  // latest; the one moving into it soonest.
  int away = 0, into = 0;
  for (int i = 0; i < 22; ++i)
  {
    if (log->velocity[i * 3] < log->velocity[away * 3])
      away = i;
    if (log->velocity[i * 3] > log->velocity[into * 3])
      into = i;
  }
  EXPECT_LT(log->impactPenalty[away], log->impactPenalty[into]);
  dtDestroySampleLog(log);
}

TEST(VelocityPlanner, RayAndSweptDiscAgainstASegment)
{
  const float a[3] = {1, 0, -1}, b[3] = {1, 0, 1}, p[3] = {0, 0, 0};
  const float u[3] = {2, 0, 0}, away[3] = {-2, 0, 0};
  float t = -1;
  EXPECT_TRUE(dtVelocityPlanner::rayHitsSegment(p, u, a, b, t));
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FALSE(dtVelocityPlanner::rayHitsSegment(p, away, a, b, t));
  // A disc of radius 0.5 meets the segment half a unit earlier.
  EXPECT_TRUE(dtVelocityPlanner::sweptDiscHitsSegment(p, u, a, b, 0.5f, t));
  EXPECT_FLOAT_EQ(t, 0.25f);
  // Already touching: no hit.
  EXPECT_FALSE(dtVelocityPlanner::sweptDiscHitsSegment(p, u, a, b, 1.5f, t));
  // Past the segment's end the cap is what it meets.
  const float side[3] = {0, 0, 1.4f};
  EXPECT_TRUE(dtVelocityPlanner::sweptDiscHitsSegment(side, u, a, b, 0.5f, t));
  EXPECT_GT(t, 0.25f);
  EXPECT_LT(t, 0.5f);
}

/*
 * Puts a crowd on a GridNav mesh owned by the test and wraps adding members, ordering moves and
 * stepping; the index add returns is what order and m take.
 */
#pragma once
// A crowd over a GridNav mesh, with the member parameters an agent would give.
#include <cmath>
#include "CrowdFixtures.h"
#include "Runtime/NavMesh/Crowd/AgentCrowd.h"
#include "Runtime/NavMesh/Crowd/ProximityGrid.h"

inline dtMemberParams AgentParams(uint8_t extraFlags = MEMBER_AVOID, float radius = 0.3f, float speed = 2.0f)
{
  dtMemberParams p;
  p.radius = radius;
  p.height = 2.0f;
  p.maxAcceleration = 8.0f;
  p.maxSpeed = speed;
  // These three flags are set whatever the caller passes; 0 for extraFlags only leaves out
  // avoidance.
  p.updateFlags = uint8_t(MEMBER_SEPARATE | MEMBER_SHORTCUT | MEMBER_LOCAL_REPLAN | extraFlags);
  p.plannerSlot = 0;
  p.walkableMask = 1;
  p.userData = nullptr;
  return p;
}

struct CrowdOn
{
  // Held by reference: the mesh must outlive the crowd, which is given a pointer to it.
  GridNav& nav;
  dtAgentCrowd crowd;
  CrowdOn(GridNav& n, int capacity = 8, int budget = 100) : nav(n)
  {
    EXPECT_TRUE(crowd.init(capacity, 0.5f, &nav.mesh, budget));
  }
  int add(float x, float z, const dtMemberParams& p = AgentParams())
  {
    const float pos[3] = {x, 0, z};
    return crowd.addMember(pos, p);
  }
  bool order(int i, float x, float z)
  {
    const float goal[3] = {x, 0, z};
    // polyAt looks with a default filter, not the members' mask of 1, so a goal in a cell flagged
    // 2 can still name a polygon.
    return crowd.orderMove(i, nav.polyAt(x, z), goal);
  }
  void run(int steps, float dt = 0.1f)
  {
    for (int s = 0; s < steps; ++s)
      crowd.step(dt, nullptr, nullptr);
  }
  const dtCrowdMember& m(int i) const { return *crowd.member(i); }
};

inline bool Finite3(const float* v)
{
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

inline float Dist2D(const float* a, const float* b)
{
  // Height is ignored: (0, 5, 0) and (3, 0, 4) are 5 apart.
  float dx = a[0] - b[0], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dz * dz);
}

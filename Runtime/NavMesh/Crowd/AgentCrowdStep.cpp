// dtAgentCrowd::step: one frame of every active member, in fixed phases.
#include <cfloat>
#include <cmath>
#include <cstring>
#include "Runtime/NavMesh/Crowd/AgentCrowd.h"
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"
#include "Runtime/NavMesh/Crowd/ProximityGrid.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

namespace
{
const int kMaxGridIds = 64;
const int kCollisionPasses = 4;
const float kReplanInterval = 0.5f;

void Zero3(float* v)
{
  v[0] = v[1] = v[2] = 0.0f;
}

float Len3(const float* v)
{
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

float DistSq2D(const float* a, const float* b)
{
  float dx = a[0] - b[0], dz = a[2] - b[2];
  return dx * dx + dz * dz;
}

float Clamp01(float v)
{
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void Lerp3(float* out, const float* a, const float* b, float u)
{
  for (int k = 0; k < 3; ++k)
    out[k] = a[k] + (b[k] - a[k]) * u;
}

struct PhaseTimer
{
  dtCrowdProfiler* profiler;
  int label;
  PhaseTimer(dtCrowdProfiler* p, int l) : profiler(p != nullptr && p->timersOn ? p : nullptr), label(l)
  {
    if (profiler != nullptr)
      profiler->startTimer(label);
  }
  ~PhaseTimer()
  {
    if (profiler != nullptr)
      profiler->stopTimer(label);
  }
};
}

void dtAgentCrowd::scheduleReplans(float dt)
{
  dtCrowdMember* queued = nullptr;
  for (int i = 0; i < m_ActiveCount; ++i)
  {
    dtCrowdMember& m = *m_ActiveList[i];
    if (m.state != MEMBER_WALKING || !(m.params.updateFlags & MEMBER_LOCAL_REPLAN) || m.corridor.pathCount() < 3)
      continue;
    m.replanTimer += dt;
    if (m.replanTimer >= kReplanInterval && (queued == nullptr || m.replanTimer > queued->replanTimer))
      queued = &m;
  }
  if (queued == nullptr)
    return;
  refreshFilter(*queued);
  queued->corridor.localReplan(*m_Query, m_Filters[slotOf(queued)]);
  queued->replanTimer = 0.0f;
}

int dtAgentCrowd::gatherNeighbours(int self, float range, float height, int max)
{
  dtCrowdMember& m = *m_ActiveList[self];
  uint16_t ids[kMaxGridIds];
  int found = m_Grid->query(m.position[0], m.position[2], range, ids, kMaxGridIds);
  if (found < 2)
    return 0;
  int n = 0;
  for (int k = 0; k < found; ++k)
  {
    int other = ids[k];
    if (other == self || other >= m_ActiveCount)
      continue;
    const dtCrowdMember& o = *m_ActiveList[other];
    float d = DistSq2D(m.position, o.position);
    if (d > range * range)
      continue;
    float dy = m.position[1] - o.position[1];
    if (dy * dy > height * height)
      continue;
    if (n < max)
    {
      m.neighbours[n].index = other;
      m.neighbours[n].distance = d;
      ++n;
      continue;
    }
    int worst = 0;
    for (int j = 1; j < n; ++j)
      if (m.neighbours[j].distance > m.neighbours[worst].distance)
        worst = j;
    if (d < m.neighbours[worst].distance)
    {
      m.neighbours[worst].index = other;
      m.neighbours[worst].distance = d;
    }
  }
  return n;
}

void dtAgentCrowd::rebuildWalls(dtCrowdMember& m, float range)
{
  const dtRouteCorridor& c = m.corridor;
  bool endOfPathOrLink = m.turnCount > 0 && (m.turnFlags[0] & (kDtCornerEnd | kDtCornerOffMesh)) != 0;
  if (c.firstPoly() == c.lastPoly() || endOfPathOrLink)
  {
    m.walls.clear();
    return;
  }
  float keep = 0.25f * range;
  if (DistSq2D(m.walls.centre(), m.position) < keep * keep)
    return;
  refreshFilter(m);
  m.walls.rebuild(c.firstPoly(), m.position, range + m.queryRadius, *m_Query, m_Filters[slotOf(&m)]);
}

void dtAgentCrowd::computeTurnPoints(int activeIndex, dtCrowdTrace* trace)
{
  dtCrowdMember& m = *m_ActiveList[activeIndex];
  refreshFilter(m);
  const dtAreaFilter& filter = m_Filters[slotOf(&m)];
  m.turnCount = m.corridor.turnPoints(m.turnPoints, m.turnFlags, m.turnPolys, dtCrowdMember::kMaxTurnPoints,
                                      *m_Query, filter);
  bool traced = trace != nullptr && trace->memberIndex == activeIndex;
  if (traced)
  {
    Zero3(trace->shortcutStart);
    Zero3(trace->shortcutEnd);
  }
  if (!(m.params.updateFlags & MEMBER_SHORTCUT) || m.turnCount == 0)
    return;
  const float* target = m.turnCount > 1 ? &m.turnPoints[3] : m.turnPoints;
  if (m.turnCount > 1)
  {
    float t, normal[3], d1 = 0.0f, d2 = 0.0f, d3 = 0.0f;
    uint32_t mask;
    dtPolyId first = m.corridor.firstPoly();
    m_Query->castRayWithCost(first, m.position, target, filter, t, normal, mask, d1);
    m_Query->castRayWithCost(first, m.position, m.turnPoints, filter, t, normal, mask, d2);
    m_Query->castRayWithCost(m.turnPolys[0], m.turnPoints, target, filter, t, normal, mask, d3);
    // Going over the first turn point costs no more than the straight move.
    if (d2 + d3 <= d1)
      return;
  }
  m.corridor.shortcut(target, 30.0f * m.params.radius, *m_Query, filter);
  if (traced)
  {
    std::memcpy(trace->shortcutStart, m.corridor.position(), 12);
    std::memcpy(trace->shortcutEnd, target, 12);
  }
}

void dtAgentCrowd::validatePath(dtCrowdMember& m)
{
  refreshFilter(m);
  const dtAreaFilter& filter = m_Filters[slotOf(&m)];
  const dtRouteCorridor& c = m.corridor;
  dtPolyId lookAhead;
  if (m.turnCount > 0 && m.turnPolys[0] != 0)
    lookAhead = m.turnPolys[0];
  else
    lookAhead = c.pathCount() > 1 ? c.path()[1] : c.firstPoly();
  if (lookAhead == 0)
    return;
  bool result = true;
  for (int i = 0; i < c.pathCount(); ++i)
  {
    const dtTile* tile;
    const dtPolygon* poly;
    dtPolyId id = c.path()[i];
    if (dtFailed(m_Mesh->resolvePolyId(id, tile, poly)) || !filter.passes(id, tile, poly))
    {
      result = false;
      break;
    }
    if (id == lookAhead)
      break;
  }
  if (result != c.valid())
    m.corridor.setValid(result);
}

void dtAgentCrowd::triggerLinks(dtCrowdMember& m, int slot)
{
  const float trigger = 2.25f * m.params.radius;
  const int last = m.turnCount - 1;
  if (m.turnCount > 0 && (m.turnFlags[last] & kDtCornerOffMesh) &&
      DistSq2D(m.position, &m.turnPoints[last * 3]) < trigger * trigger)
    m.state = MEMBER_AT_LINK;
  else if (m.state == MEMBER_AT_LINK)
    m.state = MEMBER_WALKING;
  if (m.state != MEMBER_AT_LINK)
    return;
  dtPolyId link = m.turnPolys[last];
  uint32_t linkState = 0;
  if (dtFailed(m_Mesh->getOffMeshLinkState(link, linkState)) || !(linkState & kDtLinkActivated) ||
      (linkState & kDtLinkOccupied))
    return;
  dtLinkTraversal& trav = m_LinkTraversals[slot];
  dtPolyId refs[2];
  if (!m.corridor.crossLink(link, refs, trav.linkStart, trav.linkEnd, *m_Query))
    return;
  m_Mesh->setOffMeshLinkOccupied(link, true);
  std::memcpy(trav.approachStart, m.position, 12);
  trav.active = 1;
  trav.linkPoly = refs[1];
  trav.elapsed = 0.0f;
  trav.length = std::sqrt(DistSq2D(trav.linkStart, trav.linkEnd));
  m.state = MEMBER_ON_LINK;
  m.turnCount = 0;
  m.neighbourCount = 0;
}

float dtAgentCrowd::remainingDistance(const dtCrowdMember& m, float range) const
{
  float d = range;
  if (m.turnCount < 2)
    d = std::sqrt(DistSq2D(m.position, m.corridor.target()));
  else if (m.turnFlags[m.turnCount - 1] & kDtCornerEnd)
    d = std::sqrt(DistSq2D(m.position, &m.turnPoints[(m.turnCount - 1) * 3]));
  return std::fmin(range, d);
}

void dtAgentCrowd::straightHeading(const dtCrowdMember& m, float* dir) const
{
  Zero3(dir);
  if (m.state != MEMBER_WALKING)
    return;
  const float* to = nullptr;
  if (m.turnCount > 0)
    to = m.turnPoints;
  else if (m.corridor.pathCount() > 0)
    to = m.corridor.target();
  if (to == nullptr)
    return;
  dir[0] = to[0] - m.position[0];
  dir[2] = to[2] - m.position[2];
  float len = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
  if (len > 0.0f)
  {
    dir[0] /= len;
    dir[2] /= len;
  }
  else
    Zero3(dir);
}

void dtAgentCrowd::smoothHeading(const dtCrowdMember& m, float* dir) const
{
  Zero3(dir);
  if (m.turnCount == 0)
    return;
  const float* p0 = m.turnPoints;
  const float* p1 = &m.turnPoints[(m.turnCount > 1 ? 1 : 0) * 3];
  float d0[3] = {p0[0] - m.position[0], 0.0f, p0[2] - m.position[2]};
  float d1[3] = {p1[0] - m.position[0], 0.0f, p1[2] - m.position[2]};
  float len0 = std::sqrt(d0[0] * d0[0] + d0[2] * d0[2]);
  float len1 = std::sqrt(d1[0] * d1[0] + d1[2] * d1[2]);
  if (len1 > 0.001f)
  {
    d1[0] /= len1;
    d1[2] /= len1;
  }
  dir[0] = d0[0] - d1[0] * len0 * 0.5f;
  dir[2] = d0[2] - d1[2] * len0 * 0.5f;
  dtNormalize3(dir);
}

void dtAgentCrowd::steer(dtCrowdMember& m)
{
  m.snapVelocity = 0;
  if (m.state == MEMBER_ON_LINK || m.state == MEMBER_NO_PATH)
    return;
  float dir[3];
  if (m.params.updateFlags & MEMBER_SMOOTH_STEER)
    smoothHeading(m, dir);
  else
    straightHeading(m, dir);
  if (m.halted || m.state == MEMBER_AT_LINK)
    m.stepSpeed = 0.0f;
  else
  {
    m.stepSpeed = m.params.maxSpeed;
    const float slow = 2.0f * m.params.radius;
    float d = remainingDistance(m, slow);
    float travel = Len3(m.velocity) * m_StepDt;
    if ((travel + 1e-4f > d && d < slow) || (travel > slow && travel > remainingDistance(m, travel)))
    {
      m.stepSpeed = 0.0f;
      m.corridor.arrive();
      std::memcpy(m.position, m.corridor.position(), 12);
      Zero3(m.velocity);
      m.walls.clear();
      m.snapVelocity = 1;
    }
    else if (d < slow)
    {
      m.stepSpeed *= std::fmin(1.0f, 3.0f * d / slow);
      m.walls.clear();
      m.snapVelocity = 1;
    }
  }
  for (int k = 0; k < 3; ++k)
    m.desiredVelocity[k] = dir[k] * m.stepSpeed;
  if (!(m.params.updateFlags & MEMBER_SEPARATE))
    return;
  const float s = 2.5f * m.params.radius;
  float acc[3] = {0, 0, 0};
  float w = 0.0f;
  for (int i = 0; i < m.neighbourCount; ++i)
  {
    const dtCrowdMember& o = *m_ActiveList[m.neighbours[i].index];
    float diff[3] = {m.position[0] - o.position[0], 0.0f, m.position[2] - o.position[2]};
    float q = diff[0] * diff[0] + diff[2] * diff[2];
    if (q < 1e-5f || q > s * s)
      continue;
    float dist = std::sqrt(q);
    float weight = 0.7f * (1.0f - (dist / s) * (dist / s));
    for (int k = 0; k < 3; k += 2)
      acc[k] += diff[k] * weight / dist;
    w += 1.0f;
  }
  if (w > 1e-4f)
  {
    float desiredSpeedSq = m.stepSpeed * m.stepSpeed * (dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (int k = 0; k < 3; ++k)
      m.desiredVelocity[k] += acc[k] / w;
    float speedSq = m.desiredVelocity[0] * m.desiredVelocity[0] + m.desiredVelocity[1] * m.desiredVelocity[1] +
                    m.desiredVelocity[2] * m.desiredVelocity[2];
    if (speedSq > desiredSpeedSq)
      for (int k = 0; k < 3; ++k)
        m.desiredVelocity[k] *= desiredSpeedSq / speedSq;
  }
}

void dtAgentCrowd::planVelocity(dtCrowdMember& m, int activeIndex, dtCrowdTrace* trace, int traced)
{
  if (!(m.params.updateFlags & MEMBER_AVOID))
  {
    std::memcpy(m.plannedVelocity, m.desiredVelocity, 12);
    return;
  }
  m_Planner->clear();
  for (int i = 0; i < m.neighbourCount; ++i)
  {
    const dtCrowdMember& o = *m_ActiveList[m.neighbours[i].index];
    m_Planner->addDisc(o.position, o.params.radius, o.velocity, o.desiredVelocity);
  }
  for (int i = 0; i < m.walls.count(); ++i)
  {
    const dtWallPiece& w = m.walls.piece(i);
    const float* pos = m.position;
    float area = (w.q[0] - pos[0]) * (w.p[2] - pos[2]) - (w.p[0] - pos[0]) * (w.q[2] - pos[2]);
    if (area >= 0.0f)
      m_Planner->addEdge(w.p, w.q, w.border);
  }
  refreshFilter(m);
  const float* steer = steerPoint(m);
  // Slots above the last fall back to the defaults of slot 0.
  int slot = m.params.plannerSlot < kMaxPlannerSlots ? m.params.plannerSlot : 0;
  const dtPlannerParams& params = m_PlannerParams[slot];
  dtSampleLog* log = activeIndex == traced && trace != nullptr ? trace->sampleLog : nullptr;
  float radius = m_Filters[slotOf(&m)].radius;
  int n;
  if (params.gridCells != 0)
    n = m_Planner->sampleGrid(m.position, m.params.radius, radius, m.stepSpeed, m.velocity, m.desiredVelocity, steer,
                              m.plannedVelocity, params, log);
  else
    n = m_Planner->sampleRings(m.position, m.params.radius, radius, m.stepSpeed, m.velocity, m.desiredVelocity,
                               steer, m.plannedVelocity, params, log);
  m_SampleCount += n;
}

void dtAgentCrowd::integrate(dtCrowdMember& m, float dt)
{
  std::memcpy(m.measuredVelocity, m.position, 12);
  // A paused frame (dt 0) moves nothing.
  if (m.state == MEMBER_ON_LINK || !(dt > 0.0f))
    return;
  if (m.snapVelocity)
  {
    std::memcpy(m.plannedVelocity, m.desiredVelocity, 12);
    std::memcpy(m.velocity, m.desiredVelocity, 12);
    for (int k = 0; k < 3; ++k)
      m.position[k] += m.velocity[k] * dt;
    return;
  }
  for (int k = 0; k < 3; ++k)
    m.position[k] += m.velocity[k] * dt;
  float dv[3] = {m.plannedVelocity[0] - m.velocity[0], m.plannedVelocity[1] - m.velocity[1],
                 m.plannedVelocity[2] - m.velocity[2]};
  float len = Len3(dv);
  float maxDv = m.params.maxAcceleration * dt;
  if (len > maxDv)
    for (int k = 0; k < 3; ++k)
      dv[k] *= maxDv / len;
  for (int k = 0; k < 3; ++k)
    m.velocity[k] += dv[k];
}

void dtAgentCrowd::resolveCollisions()
{
  for (int pass = 0; pass < kCollisionPasses; ++pass)
  {
    for (int i = 0; i < m_ActiveCount; ++i)
    {
      dtCrowdMember& m = *m_ActiveList[i];
      if (m.state == MEMBER_ON_LINK)
        continue;
      Zero3(m.displacement);
      float w = 0.0f;
      for (int n = 0; n < m.neighbourCount; ++n)
      {
        const dtCrowdMember& o = *m_ActiveList[m.neighbours[n].index];
        float diff[3] = {m.position[0] - o.position[0], 0.0f, m.position[2] - o.position[2]};
        float q = diff[0] * diff[0] + diff[2] * diff[2];
        float reach = m.params.radius + o.params.radius;
        if (q > reach * reach)
          continue;
        float dist = std::sqrt(q);
        float pen = reach - dist;
        if (dist < 1e-4f)
        {
          // On top of each other: sideways along the desired velocity, opposite
          // ways by slot order.
          if (slotOf(&m) > slotOf(&o))
            diff[0] = -m.desiredVelocity[2], diff[2] = m.desiredVelocity[0];
          else
            diff[0] = m.desiredVelocity[2], diff[2] = -m.desiredVelocity[0];
          pen = 0.01f;
        }
        else
          pen = (1.0f / dist) * (pen * 0.5f) * 0.7f;
        for (int k = 0; k < 3; ++k)
          m.displacement[k] += diff[k] * pen;
        w += 1.0f;
      }
      if (w > 1e-4f)
        for (int k = 0; k < 3; ++k)
          m.displacement[k] *= 1.0f / w;
    }
    for (int i = 0; i < m_ActiveCount; ++i)
    {
      dtCrowdMember& m = *m_ActiveList[i];
      if (m.state == MEMBER_ON_LINK)
        continue;
      for (int k = 0; k < 3; ++k)
        m.position[k] += m.displacement[k];
    }
  }
}

void dtAgentCrowd::animateLink(dtCrowdMember& m, int slot, float dt)
{
  dtLinkTraversal& trav = m_LinkTraversals[slot];
  if (m.halted || !trav.active || !(m.params.updateFlags & MEMBER_AUTO_LINK))
    return;
  trav.elapsed += 2.0f * m.params.maxSpeed * dt;
  if (trav.elapsed > trav.length)
  {
    trav.elapsed = trav.length;
    m.state = MEMBER_WALKING;
    Zero3(m.velocity);
    m_Mesh->setOffMeshLinkOccupied(trav.linkPoly, false);
    trav.active = 0;
    return;
  }
  float a = std::fmin(0.15f * trav.length, 2.25f * m.params.radius);
  if (trav.elapsed < a)
    Lerp3(m.position, trav.approachStart, trav.linkStart, Clamp01(trav.elapsed / a));
  else
  {
    float span = trav.length - a;
    float u = span > 0.0f ? Clamp01((trav.elapsed - a) / span) : 1.0f;
    Lerp3(m.position, trav.linkStart, trav.linkEnd, u);
  }
  Zero3(m.velocity);
  Zero3(m.desiredVelocity);
}

void dtAgentCrowd::step(float dt, dtCrowdTrace* trace, dtCrowdProfiler* profiler)
{
  if (m_Query == nullptr || m_Mesh == nullptr || m_Capacity == 0)
    return;
  m_StepDt = dt;
  m_SampleCount = 0;
  const int traced = trace != nullptr ? trace->memberIndex : -1;
  m_ActiveCount = collectActive(m_ActiveList, m_Capacity);
  const int n = m_ActiveCount;
  {
    PhaseTimer timer(profiler, 2);
    serviceOrders();
  }
  scheduleReplans(dt);
  {
    PhaseTimer timer(profiler, 1);
    m_Grid->clear();
    for (int i = 0; i < n; ++i)
    {
      const dtCrowdMember& m = *m_ActiveList[i];
      float r = m.params.radius;
      m_Grid->insert(uint16_t(i), m.position[0] - r, m.position[2] - r, m.position[0] + r, m.position[2] + r);
    }
    const dtTile* slot0 = m_Mesh->tileAt(0);
    const float height = slot0 != nullptr && slot0->header != nullptr ? slot0->header->agentHeight : 0.0f;
    const int maxNeighbours = n < dtCrowdMember::kMaxNeighbours ? n : dtCrowdMember::kMaxNeighbours;
    for (int i = 0; i < n; ++i)
    {
      dtCrowdMember& m = *m_ActiveList[i];
      if (m.state == MEMBER_ON_LINK)
        continue;
      // Without avoidance a member keeps no neighbours: an old list would name
      // members of an earlier active list.
      if (!(m.params.updateFlags & MEMBER_AVOID))
      {
        m.neighbourCount = 0;
        continue;
      }
      float range = std::fmax(m.params.radius, 2.0f * Len3(m.velocity));
      m.neighbourCount = gatherNeighbours(i, 2.0f * range, height, maxNeighbours);
      rebuildWalls(m, range);
    }
  }
  {
    PhaseTimer timer(profiler, 3);
    for (int i = 0; i < n; ++i)
      if (m_ActiveList[i]->state == MEMBER_WALKING)
        computeTurnPoints(i, trace);
    for (int i = 0; i < n; ++i)
      validatePath(*m_ActiveList[i]);
    for (int i = 0; i < n; ++i)
      if (m_ActiveList[i]->state != MEMBER_ON_LINK)
        triggerLinks(*m_ActiveList[i], slotOf(m_ActiveList[i]));
    for (int i = 0; i < n; ++i)
      steer(*m_ActiveList[i]);
  }
  {
    PhaseTimer timer(profiler, 1);
    for (int i = 0; i < n; ++i)
      if (m_ActiveList[i]->state != MEMBER_ON_LINK)
        planVelocity(*m_ActiveList[i], i, trace, traced);
  }
  {
    PhaseTimer timer(profiler, 4);
    for (int i = 0; i < n; ++i)
      integrate(*m_ActiveList[i], dt);
    resolveCollisions();
  }
  {
    PhaseTimer timer(profiler, 3);
    for (int i = 0; i < n; ++i)
    {
      dtCrowdMember& m = *m_ActiveList[i];
      if (m.state == MEMBER_ON_LINK)
        continue;
      refreshFilter(m);
      m.corridor.moveStart(m.position, *m_Query, m_Filters[slotOf(&m)]);
      std::memcpy(m.position, m.corridor.position(), 12);
    }
    for (int i = 0; i < n; ++i)
      animateLink(*m_ActiveList[i], slotOf(m_ActiveList[i]), dt);
    for (int i = 0; i < n; ++i)
    {
      dtCrowdMember& m = *m_ActiveList[i];
      if (dt > 0.0f)
        for (int k = 0; k < 3; ++k)
          m.measuredVelocity[k] = (m.position[k] - m.measuredVelocity[k]) * (1.0f / dt);
      else
        Zero3(m.measuredVelocity);
    }
  }
}

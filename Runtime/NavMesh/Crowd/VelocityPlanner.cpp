/*
 * Picks a velocity for one moving disc by trying candidates and keeping the one with the lowest
 * penalty. The discs and edges to avoid are added first, then sampleGrid or sampleRings is called.
 * Both go through begin, which stores the parameters, settles the cases that need no sampling and
 * has prepare fill in the per-obstacle fields. tryCandidate then drops candidates that are too
 * fast, and scoreCandidate adds up the penalty from the state begin left in the members, so it
 * cannot run before it.
 */
#include "Runtime/NavMesh/Crowd/VelocityPlanner.h"
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"
#include "Runtime/NavMesh/TileMesh/NavMeshAlloc.h"

namespace
{
const float kPi = 3.14159274f;
const int kMaxRingDivisions = 32;
const int kMaxRings = 4;
// Grid sampling needs two cells a side (its cell size divides by cells - 1); more
// than 16 a side is more scoring than a frame can pay for.
const int kMinGridCells = 2;
const int kMaxGridCells = 16;

float Dot2(const float* a, const float* b)
{
  return a[0] * b[0] + a[2] * b[2];
}

float Dist2D(const float* a, const float* b)
{
  float dx = a[0] - b[0], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dz * dz);
}

float Clamp(float v, float lo, float hi)
{
  return v < lo ? lo : (v > hi ? hi : v);
}

// Time of impact of two discs moving apart at relative velocity v, or -1.
float DiscImpactTime(const float* s, float r, const float* v)
{
  // Solves |v * t - s| = r. For s = 5 and v = 2 along x with r = 1: a = 4, b = 10, c = 24, d = 4,
  // so t0 = 2 and t1 = 3. Almost no relative motion counts as no impact, which also keeps a
  // near-zero a out of the divisions.
  float a = Dot2(v, v);
  if (a < 1e-4f)
    return -1.0f;
  float b = Dot2(v, s);
  float c = Dot2(s, s) - r * r;
  float d = b * b - a * c;
  if (d < 0.0f)
    return -1.0f;
  float root = std::sqrt(d);
  float t0 = (b - root) / a, t1 = (b + root) / a;
  // Roots of opposite sign mean the discs overlap now, and the past entry time becomes a short
  // positive one: -1 gives 0.5. If both roots are negative, t0 is returned as it is, so callers
  // must take any negative value as no impact.
  if (t0 < 0.0f && t1 > 0.0f)
    t0 = -t0 * 0.5f;
  return t0;
}
}

dtPlannerParams dtDefaultPlannerParams()
{
  dtPlannerParams p;
  p.desiredBias = 0.7f;
  p.weightDesired = 1.0f;
  // A weight of 0 takes its term out of the choice.
  p.weightCurrent = 0.0f;
  p.weightWrongSide = 0.8f;
  p.weightImpact = 1.0f;
  p.weightProgress = 0.0f;
  p.horizon = 2.0f;
  // With 0 sampleGrid scores nothing; these defaults are for sampleRings.
  p.gridCells = 0;
  p.ringDivisions = 7;
  p.ringCount = 3;
  p.refineDepth = 3;
  return p;
}

dtSampleLog* dtCreateSampleLog(int capacity)
{
  if (capacity < 0)
    return nullptr;
  dtSampleLog* log = static_cast<dtSampleLog*>(dtAllocate(sizeof(dtSampleLog)));
  if (log == nullptr)
    return nullptr;
  std::memset(log, 0, sizeof(dtSampleLog));
  // At least one element is requested, so null means failure and not an empty request.
  size_t n = size_t(capacity > 0 ? capacity : 1);
  log->velocity = static_cast<float*>(dtAllocate(sizeof(float) * 3 * n));
  float** arrays[] = {&log->cellSize, &log->penalty, &log->desiredPenalty, &log->currentPenalty,
                      &log->sidePenalty, &log->impactPenalty};
  bool ok = log->velocity != nullptr;
  for (float** a : arrays)
  {
    *a = static_cast<float*>(dtAllocate(sizeof(float) * n));
    ok = ok && *a != nullptr;
  }
  if (!ok)
  {
    dtDestroySampleLog(log);
    return nullptr;
  }
  log->capacity = capacity;
  return log;
}

void dtDestroySampleLog(dtSampleLog* log)
{
  if (log == nullptr)
    return;
  dtRelease(log->velocity);
  dtRelease(log->cellSize);
  dtRelease(log->penalty);
  dtRelease(log->desiredPenalty);
  dtRelease(log->currentPenalty);
  dtRelease(log->sidePenalty);
  dtRelease(log->impactPenalty);
  dtRelease(log);
}

// Maps values onto 0..1: 2, 4, 6 become 0, 0.5, 1. If they differ by 0.001 or less the scale stays
// 1, so equal values become 0 without a division by zero.
void dtNormaliseRange(float* values, int n)
{
  float lo = FLT_MAX, hi = -FLT_MAX;
  for (int i = 0; i < n; ++i)
  {
    lo = std::fmin(lo, values[i]);
    hi = std::fmax(hi, values[i]);
  }
  float range = hi - lo;
  float scale = range > 0.001f ? 1.0f / range : 1.0f;
  for (int i = 0; i < n; ++i)
    values[i] = Clamp((values[i] - lo) * scale, 0.0f, 1.0f);
}

// Each array is scaled by its own range, so afterwards the parts no longer add up to penalty.
void dtNormaliseSampleLog(dtSampleLog& log)
{
  dtNormaliseRange(log.penalty, log.count);
  dtNormaliseRange(log.desiredPenalty, log.count);
  dtNormaliseRange(log.currentPenalty, log.count);
  dtNormaliseRange(log.sidePenalty, log.count);
  dtNormaliseRange(log.impactPenalty, log.count);
}

dtVelocityPlanner* dtCreateVelocityPlanner()
{
  void* mem = dtAllocate(sizeof(dtVelocityPlanner));
  return mem != nullptr ? new (mem) dtVelocityPlanner() : nullptr;
}

void dtDestroyVelocityPlanner(dtVelocityPlanner* planner)
{
  if (planner == nullptr)
    return;
  // The object was built by placement new, so its destructor must be called by hand before the
  // block is released.
  planner->~dtVelocityPlanner();
  dtRelease(planner);
}

dtVelocityPlanner::dtVelocityPlanner()
    : m_Params(dtDefaultPlannerParams()), m_InverseHorizon(0.0f), m_MaxSpeed(0.0f), m_InverseMaxSpeed(0.0f),
      m_MaxDiscs(0), m_Discs(nullptr), m_DiscCount(0), m_MaxEdges(0), m_Edges(nullptr), m_EdgeCount(0)
{
}

dtVelocityPlanner::~dtVelocityPlanner()
{
  releaseArrays();
}

void dtVelocityPlanner::releaseArrays()
{
  dtRelease(m_Discs);
  dtRelease(m_Edges);
  m_Discs = nullptr;
  m_Edges = nullptr;
  m_MaxDiscs = m_MaxEdges = m_DiscCount = m_EdgeCount = 0;
}

bool dtVelocityPlanner::init(int maxDiscs, int maxEdges)
{
  releaseArrays();
  if (maxDiscs < 0 || maxEdges < 0)
    return false;
  m_Discs = static_cast<dtPlannerDisc*>(dtAllocate(sizeof(dtPlannerDisc) * size_t(maxDiscs > 0 ? maxDiscs : 1)));
  m_Edges = static_cast<dtPlannerEdge*>(dtAllocate(sizeof(dtPlannerEdge) * size_t(maxEdges > 0 ? maxEdges : 1)));
  if (m_Discs == nullptr || m_Edges == nullptr)
  {
    releaseArrays();
    return false;
  }
  std::memset(m_Discs, 0, sizeof(dtPlannerDisc) * size_t(maxDiscs));
  std::memset(m_Edges, 0, sizeof(dtPlannerEdge) * size_t(maxEdges));
  // Capacities are set last: after a failure they are 0, and addDisc and addEdge drop what they
  // are given.
  m_MaxDiscs = maxDiscs;
  m_MaxEdges = maxEdges;
  return true;
}

// A disc beyond the capacity is dropped silently. direction and sideNormal depend on the moving
// disc and wait for prepare.
void dtVelocityPlanner::addDisc(const float* pos, float radius, const float* vel, const float* desiredVel)
{
  if (m_DiscCount >= m_MaxDiscs)
    return;
  dtPlannerDisc& d = m_Discs[m_DiscCount++];
  std::memcpy(d.position, pos, 12);
  std::memcpy(d.velocity, vel, 12);
  std::memcpy(d.desiredVelocity, desiredVel, 12);
  d.radius = radius;
  std::memset(d.direction, 0, 12);
  std::memset(d.sideNormal, 0, 12);
}

void dtVelocityPlanner::addEdge(const float* p, const float* q, uint8_t border)
{
  if (m_EdgeCount >= m_MaxEdges)
    return;
  dtPlannerEdge& e = m_Edges[m_EdgeCount++];
  std::memcpy(e.p, p, 12);
  std::memcpy(e.q, q, 12);
  e.border = border;
  e.touching = 0;
}

void dtVelocityPlanner::prepare(const float* pos, const float* desiredVel, float queryRadius)
{
  for (int i = 0; i < m_DiscCount; ++i)
  {
    dtPlannerDisc& d = m_Discs[i];
    for (int k = 0; k < 3; ++k)
      d.direction[k] = d.position[k] - pos[k];
    float lenSq = d.direction[0] * d.direction[0] + d.direction[1] * d.direction[1] + d.direction[2] * d.direction[2];
    // Discs on the same spot have no direction, so x is taken to give the normalise a usable
    // length.
    if (lenSq < 1e-5f)
      d.direction[0] = 1.0f;
    dtNormalize3(d.direction);
    float dvx = d.desiredVelocity[0] - desiredVel[0], dvz = d.desiredVelocity[2] - desiredVel[2];
    // The sign chooses which side is penalised. For two discs head-on along x, a is 0 for both and
    // both take the first branch: the one facing +x gets a sideNormal of +z, the one facing -x
    // gets -z. So they turn to opposite sides and pass.
    float a = d.direction[2] * dvx - d.direction[0] * dvz;
    if (a < 0.01f)
    {
      d.sideNormal[0] = -d.direction[2];
      d.sideNormal[2] = d.direction[0];
    }
    else
    {
      d.sideNormal[0] = d.direction[2];
      d.sideNormal[2] = -d.direction[0];
    }
  }
  // The 0.01 margin marks an edge as touching before sweptDiscHitsSegment would refuse it as too
  // close.
  const float touch = (queryRadius + 0.01f) * (queryRadius + 0.01f);
  for (int i = 0; i < m_EdgeCount; ++i)
  {
    float t;
    m_Edges[i].touching = dtDistPtSegSq2D(pos, m_Edges[i].p, m_Edges[i].q, t) < touch ? 1 : 0;
  }
}

// Crosses p + t * u with the segment in the xz plane. t is the fraction of u covered, so an edge
// beyond one full u is a miss, as is a parallel one. With u = 2 along x and an edge across x = 1
// from z = -1 to 1, d = -4 and t = 0.5. t may be written even when the result is false.
bool dtVelocityPlanner::rayHitsSegment(const float* p, const float* u, const float* a, const float* b, float& t)
{
  float v[3] = {b[0] - a[0], 0.0f, b[2] - a[2]};
  float w[3] = {p[0] - a[0], 0.0f, p[2] - a[2]};
  float d = u[2] * v[0] - u[0] * v[2];
  if (std::fabs(d) < 1e-6f)
    return false;
  t = (v[2] * w[0] - v[0] * w[2]) / d;
  if (t < 0.0f || t > 1.0f)
    return false;
  float s = (u[2] * w[0] - u[0] * w[2]) / d;
  return s >= 0.0f && s <= 1.0f;
}

bool dtVelocityPlanner::sweptDiscHitsSegment(const float* p, const float* u, const float* a, const float* b,
                                             float r, float& t)
{
  float st;
  // Not a hit here: prepare has marked so close an edge as touching, and scoreCandidate handles
  // those itself.
  if (dtDistPtSegSq2D(p, a, b, st) < r * r)
    return false;
  float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  float l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  // e is twice the signed area of p, a, b; for a level edge the test below asks whether p is more
  // than r from its line. If so, the edge is moved by r toward p and the centre is tested against
  // it as a ray. A zero-length edge gives 0 < 0, which skips the division by len.
  float e = (a[0] - p[0]) * (b[2] - a[2]) - (a[2] - p[2]) * (b[0] - a[0]);
  if (l2 * r * r < e * e)
  {
    float len = std::sqrt(l2);
    float n[3] = {(b[2] - a[2]) * r / len, 0.0f, -(b[0] - a[0]) * r / len};
    float sign = e > 0.0f ? -1.0f : 1.0f;
    float sa[3] = {a[0] + n[0] * sign, a[1], a[2] + n[2] * sign};
    float sb[3] = {b[0] + n[0] * sign, b[1], b[2] + n[2] * sign};
    if (rayHitsSegment(p, u, sa, sb, t))
      return true;
  }
  // The disc can still catch an end of the edge with its rim. l divides below, so a tiny step is
  // dropped.
  float l = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
  if (l < 0.001f)
    return false;
  auto dist3 = [&](const float* q) {
    float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
    return dx * dx + dy * dy + dz * dz;
  };
  const float* ends[2] = {a, b};
  // The end nearer to p goes first, and a hit on it is taken without trying the other.
  if (dist3(b) < dist3(a))
    ends[0] = b, ends[1] = a;
  for (const float* end : ends)
  {
    float w[2] = {p[0] - end[0], p[2] - end[2]};
    float bb = w[0] * u[0] + w[1] * u[2];
    float disc = bb * bb - (w[0] * w[0] + w[1] * w[1] - r * r) * l;
    if (disc < 0.0f)
      continue;
    // The smaller root, where the rim first meets the end. With the end 3 ahead, r = 1 and u = 4:
    // bb = -12, disc = 16, k = 8 and t = 0.5, so the centre has moved 2 and is 1 away.
    float k = -(std::sqrt(disc) + bb);
    if (k >= 0.0f && k <= l)
    {
      t = k / l;
      return true;
    }
  }
  return false;
}

// Candidates over the limit are neither scored nor counted. Among equal penalties the first one
// scored wins.
void dtVelocityPlanner::tryCandidate(const float* candidate, float limitSq, float cellSize, const Inputs& in,
                                     float& best, float* bestVel, int& count) const
{
  if (candidate[0] * candidate[0] + candidate[2] * candidate[2] > limitSq)
    return;
  float penalty = scoreCandidate(candidate, cellSize, in);
  ++count;
  if (penalty < best)
  {
    best = penalty;
    std::memcpy(bestVel, candidate, 12);
  }
}

float dtVelocityPlanner::scoreCandidate(const float* candidate, float cellSize, const Inputs& in) const
{
  const float* pos = in.pos;
  const float radius = in.radius;
  const float queryRadius = in.queryRadius;
  const float* vel = in.vel;
  const float* desiredVel = in.desiredVel;
  const float* steerPoint = in.steerPoint;
  dtSampleLog* log = in.log;
  // Starting at the horizon leaves later impacts without effect.
  float tmin = m_Params.horizon;
  float side = 0.0f;
  for (int i = 0; i < m_DiscCount; ++i)
  {
    const dtPlannerDisc& d = m_Discs[i];
    // This is (candidate - vel) + (candidate - d.velocity), as if the other disc made an equal
    // share of the change. Keeping speed 1 against an oncoming -1 gives 2 - 1 + 1 = 2, the real
    // closing speed.
    float vab[3] = {2.0f * candidate[0] - vel[0] - d.velocity[0], 0.0f, 2.0f * candidate[2] - vel[2] - d.velocity[2]};
    side += Clamp(std::fmin(0.5f + 0.5f * Dot2(d.direction, vab), 2.0f * Dot2(d.sideNormal, vab)), 0.0f, 1.0f);
    float s[3] = {d.position[0] - pos[0], 0.0f, d.position[2] - pos[2]};
    float t = DiscImpactTime(s, radius + d.radius, vab);
    if (t >= 0.0f && t < tmin)
      tmin = t;
  }
  // The average keeps side within 0..1 however many discs there are.
  if (m_DiscCount > 0)
    side /= float(m_DiscCount);
  for (int i = 0; i < m_EdgeCount; ++i)
  {
    const dtPlannerEdge& e = m_Edges[i];
    float t;
    if (e.touching)
    {
      float sx = e.q[0] - e.p[0], sz = e.q[2] - e.p[2];
      // A touching edge blocks one side only, set by the order of p and q. With p at the origin
      // and q at x = 1, a candidate toward negative z passes and one toward positive z is an
      // impact at time 0. Standing still or moving exactly along the edge counts as an impact too.
      if (-sz * candidate[0] + sx * candidate[2] < 0.0f)
        continue;
      t = 0.0f;
    }
    else
    {
      bool hit = queryRadius > 0.0f && e.border ? sweptDiscHitsSegment(pos, candidate, e.p, e.q, queryRadius, t)
                                                : rayHitsSegment(pos, candidate, e.p, e.q, t);
      if (!hit)
        continue;
    }
    // Doubling the time makes edges weigh less than discs: a hit at 0.5 enters as 1.
    t *= 2.0f;
    tmin = std::fmin(tmin, t);
  }
  float progress = 0.0f;
  if (m_Params.weightProgress > 0.0f)
  {
    float s = std::sqrt(desiredVel[0] * desiredVel[0] + desiredVel[1] * desiredVel[1] + desiredVel[2] * desiredVel[2]);
    float dist = Dist2D(pos, steerPoint);
    // Applies only if the steer point is out of reach within the horizon at the desired speed; it
    // also keeps s and dist above 0 for the divisions.
    if (s > 0.001f && dist > s * m_Params.horizon)
    {
      float ahead[3] = {pos[0] + candidate[0] * m_Params.horizon, 0.0f, pos[2] + candidate[2] * m_Params.horizon};
      float remaining = Dist2D(ahead, steerPoint);
      float v2 = candidate[0] * candidate[0] + candidate[2] * candidate[2];
      // Lowest when moving straight to the steer point at speed s. With s = 1, horizon 2 and dist
      // 10 that gives (4 + 16) / 20 = 1 before the weight; standing still gives (2 + 20) / 20 =
      // 1.1, and so does speed 2.
      progress = m_Params.weightProgress * (m_Params.horizon * (1.0f + v2 / (s * s)) + 2.0f * remaining / s) /
                 (2.0f * dist / s);
    }
  }
  float dd[3] = {candidate[0] - desiredVel[0], 0.0f, candidate[2] - desiredVel[2]};
  float dc[3] = {candidate[0] - vel[0], 0.0f, candidate[2] - vel[2]};
  float desiredPenalty = m_Params.weightDesired * m_InverseMaxSpeed * std::sqrt(Dot2(dd, dd));
  float currentPenalty = m_Params.weightCurrent * m_InverseMaxSpeed * std::sqrt(Dot2(dc, dc));
  float sidePenalty = m_Params.weightWrongSide * side;
  // Before the weight this runs from 10 for an immediate impact down to about 0.91 for none within
  // the horizon. The 0.1 keeps the division finite.
  float impactPenalty = m_Params.weightImpact * (1.0f / (0.1f + tmin * m_InverseHorizon));
  float penalty = currentPenalty + desiredPenalty + sidePenalty + impactPenalty + progress;
  // A full log stops recording while scoring goes on.
  if (log != nullptr && log->count < log->capacity)
  {
    int i = log->count++;
    std::memcpy(&log->velocity[i * 3], candidate, 12);
    log->cellSize[i] = cellSize;
    log->penalty[i] = penalty;
    log->desiredPenalty[i] = desiredPenalty;
    log->currentPenalty[i] = currentPenalty;
    log->sidePenalty[i] = sidePenalty;
    log->impactPenalty[i] = impactPenalty;
  }
  return penalty;
}

// Returns true when there is something to sample; on false plannedVel already holds the answer.
// plannedVel is cleared before desiredVel is read, so the two must not share storage.
bool dtVelocityPlanner::begin(const float* pos, float queryRadius, float maxSpeed, const float* desiredVel,
                              float* plannedVel, const dtPlannerParams& params, dtSampleLog* log)
{
  plannedVel[0] = plannedVel[1] = plannedVel[2] = 0.0f;
  if (log != nullptr)
    log->count = 0;
  m_Params = params;
  m_MaxSpeed = maxSpeed;
  // A member that may not move (halted, waiting at a link) has nothing to choose;
  // 1 / 0 would turn every penalty into NaN.
  if (!(maxSpeed > 0.0f))
  {
    m_InverseMaxSpeed = 0.0f;
    return false;
  }
  m_InverseMaxSpeed = 1.0f / maxSpeed;
  if (!(params.horizon > 0.0f))
  {
    // Without look-ahead nothing can be avoided: the wanted velocity, within the limit.
    float vx = desiredVel[0], vz = desiredVel[2];
    float len = std::sqrt(vx * vx + vz * vz);
    // A wanted speed of 6 under a limit of 3 is scaled by 0.5; slower ones pass unchanged.
    float scale = len > maxSpeed ? maxSpeed / len : 1.0f;
    plannedVel[0] = vx * scale;
    plannedVel[2] = vz * scale;
    m_InverseHorizon = 0.0f;
    return false;
  }
  m_InverseHorizon = 1.0f / params.horizon;
  prepare(pos, desiredVel, queryRadius);
  return true;
}

int dtVelocityPlanner::sampleGrid(const float* pos, float radius, float queryRadius, float maxSpeed,
                                  const float* vel, const float* desiredVel, const float* steerPoint,
                                  float* plannedVel, const dtPlannerParams& params, dtSampleLog* log)
{
  if (!begin(pos, queryRadius, maxSpeed, desiredVel, plannedVel, params, log))
    return 0;
  // plannedVel keeps the zero from begin, as it also does when no candidate passes the limit.
  if (params.gridCells == 0)
    return 0;
  int cells = params.gridCells < kMinGridCells ? kMinGridCells
                                                : (params.gridCells > kMaxGridCells ? kMaxGridCells : params.gridCells);
  // The grid reaches maxSpeed * (1 - desiredBias) to each side of the biased desired velocity.
  // With maxSpeed 2, bias 0.5 and 5 cells, cs = 0.5 and half = 1.
  float cs = maxSpeed * 2.0f * (1.0f - params.desiredBias) / float(cells - 1);
  float half = float(cells - 1) * cs * 0.5f;
  float cx = desiredVel[0] * params.desiredBias, cz = desiredVel[2] * params.desiredBias;
  // Lets candidates through up to half a cell above maxSpeed.
  float limit = (maxSpeed + cs * 0.5f) * (maxSpeed + cs * 0.5f);
  const Inputs in = {pos, radius, queryRadius, vel, desiredVel, steerPoint, log};
  float best = FLT_MAX;
  int count = 0;
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x)
    {
      const float candidate[3] = {cx + float(x) * cs - half, 0.0f, cz + float(y) * cs - half};
      tryCandidate(candidate, limit, cs, in, best, plannedVel, count);
    }
  return count;
}

int dtVelocityPlanner::sampleRings(const float* pos, float radius, float queryRadius, float maxSpeed,
                                   const float* vel, const float* desiredVel, const float* steerPoint,
                                   float* plannedVel, const dtPlannerParams& params, dtSampleLog* log)
{
  if (!begin(pos, queryRadius, maxSpeed, desiredVel, plannedVel, params, log))
    return 0;
  // These clamps keep the points within pattern, which has room for the centre and the largest
  // number of ring points.
  int divs = params.ringDivisions < 1 ? 1 : (params.ringDivisions > kMaxRingDivisions ? kMaxRingDivisions
                                                                                       : params.ringDivisions);
  int rings = params.ringCount < 1 ? 1 : (params.ringCount > kMaxRings ? kMaxRings : params.ringCount);
  int depth = params.refineDepth;
  float da = (1.0f / float(divs)) * kPi * 2.0f;
  float base = std::atan2(desiredVel[2], desiredVel[0]);
  float pattern[(1 + kMaxRingDivisions * kMaxRings) * 2];
  int points = 1;
  // The centre is a candidate too, so a later pass scores the previous winner again and cannot end
  // with a worse one.
  pattern[0] = pattern[1] = 0.0f;
  for (int j = 0; j < rings; ++j)
  {
    // The outer ring comes first; 3 rings have radii 1, 2/3 and 1/3. Odd rings are turned by half
    // a step so their points fall between those of the neighbouring rings.
    float r = float(rings - j) / float(rings);
    float angle = base + ((j & 1) ? 0.5f * da : 0.0f);
    for (int i = 0; i < divs; ++i)
    {
      pattern[points * 2] = std::cos(angle) * r;
      pattern[points * 2 + 1] = std::sin(angle) * r;
      ++points;
      angle += da;
    }
  }
  // With a desired speed and maxSpeed of 1 and bias 0.7, the centre lies at 0.7 and cr is 0.3, so
  // the outer ring's first point is the desired velocity itself. The margin in limit keeps
  // rounding from rejecting it.
  float cr = maxSpeed * (1.0f - params.desiredBias);
  float centre[3] = {desiredVel[0] * params.desiredBias, 0.0f, desiredVel[2] * params.desiredBias};
  const float limit = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
  const Inputs in = {pos, radius, queryRadius, vel, desiredVel, steerPoint, log};
  int count = 0;
  for (int pass = 0; pass < depth; ++pass)
  {
    // If every candidate is over the limit this stays zero, and the next pass searches around
    // standstill.
    float best[3] = {0, 0, 0};
    float bestPenalty = FLT_MAX;
    for (int i = 0; i < points; ++i)
    {
      const float candidate[3] = {centre[0] + pattern[i * 2] * cr, 0.0f, centre[2] + pattern[i * 2 + 1] * cr};
      tryCandidate(candidate, limit, cr / 10.0f, in, bestPenalty, best, count);
    }
    std::memcpy(centre, best, 12);
    // Each pass searches half as wide around the last winner: 0.3, 0.15, 0.075.
    cr *= 0.5f;
  }
  // With refineDepth 0 or less no pass runs, and this is the biased desired velocity with a count
  // of 0.
  std::memcpy(plannedVel, centre, 12);
  return count;
}

/*
 * Simulates skinned cloth by moving particles and then correcting their positions, instead of
 * solving for forces. The constructor turns the triangles into distance constraints; the setters
 * copy in the pose, limits and normals of the frame. Step splits the time into substeps, each of
 * which predicts positions, alternates edge corrections with the per-vertex limits of Constrain,
 * and derives velocities from the distance really moved. Normals are rebuilt once at the end, so
 * they match the final positions.
 */
#include "Platform/Bullet/PhysicsSkinnedClothSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace
{
constexpr int kIterations = 4;
constexpr int kMaxSubsteps = 4;
constexpr float kSubstep = 1.0f / 60.0f;

PxVec3 Add(const PxVec3& a, const PxVec3& b) { return PxVec3(a.x + b.x, a.y + b.y, a.z + b.z); }
PxVec3 Sub(const PxVec3& a, const PxVec3& b) { return PxVec3(a.x - b.x, a.y - b.y, a.z - b.z); }
PxVec3 Mul(const PxVec3& a, float s) { return PxVec3(a.x * s, a.y * s, a.z * s); }
float Dot(const PxVec3& a, const PxVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const PxVec3& a) { return std::sqrt(Dot(a, a)); }
PxVec3 Cross(const PxVec3& a, const PxVec3& b) { return PxVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
bool Finite(const PxVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The output's size sets how many records are read, so the source must hold one per vertex. A
// stride of 0 means tightly packed, and memcpy lets the source be unaligned.
template<class T>
void CopyStrided(std::vector<T>& out, const void* in, uint32_t stride)
{
  const uint8_t* bytes = static_cast<const uint8_t*>(in);
  const size_t step = stride != 0 ? stride : sizeof(T);
  for (size_t i = 0; i < out.size(); ++i)
    std::memcpy(&out[i], bytes + i * step, sizeof(T));
}

// The smaller index goes into the high half, so both directions of an edge share a key: (5, 2) and
// (2, 5) give the same value.
uint64_t EdgeKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a; }
}

PhysicsSkinnedClothSolver::PhysicsSkinnedClothSolver(const float* positions, uint32_t vertexCount, const uint16_t* triangles, size_t indexCount)
  : m_Positions(vertexCount), m_Velocities(vertexCount), m_Predicted(vertexCount), m_Normals(vertexCount, PxVec3(0, 1, 0)),
    m_ConstraintPositions(vertexCount), m_ConstraintNormals(vertexCount), m_Coefficients(vertexCount),
    m_Triangles(triangles, triangles + indexCount)
{
  for (uint32_t i = 0; i < vertexCount; ++i)
    m_Positions[i] = m_ConstraintPositions[i] = PxVec3(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]);
  // Each edge once, and a bending pair across every edge that two faces share.
  std::unordered_map<uint64_t, int64_t> opposite;
  auto rest = [this](uint32_t a, uint32_t b) { return Length(Sub(m_Positions[a], m_Positions[b])); };
  for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
  {
    const uint32_t c[3] = {m_Triangles[t], m_Triangles[t + 1], m_Triangles[t + 2]};
    // Out-of-range and degenerate triangles add no edges, which lets Substep index the vertex
    // arrays without checks.
    if (c[0] >= vertexCount || c[1] >= vertexCount || c[2] >= vertexCount || c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
      continue;
    for (int e = 0; e < 3; ++e)
    {
      const uint32_t a = c[e], b = c[(e + 1) % 3], o = c[(e + 2) % 3];
      auto it = opposite.find(EdgeKey(a, b));
      if (it == opposite.end())
      {
        opposite.emplace(EdgeKey(a, b), int64_t(o));
        m_Edges.push_back({a, b, rest(a, b), false});
      }
      else if (it->second >= 0 && uint32_t(it->second) != o)
      {
        // Triangles (0, 1, 2) and (2, 1, 3) share edge 1-2, so vertices 0 and 3 become a bending
        // pair. A third face on that edge adds nothing.
        m_Edges.push_back({uint32_t(it->second), o, rest(uint32_t(it->second), o), true});
        it->second = -1;
      }
    }
  }
  UpdateNormals();
}

void PhysicsSkinnedClothSolver::SetCoefficients(const PhysicsClothConstrainCoefficients* c, uint32_t stride)
{
  if (c != nullptr)
    CopyStrided(m_Coefficients, c, stride);
}

void PhysicsSkinnedClothSolver::SetConstraintPositions(const PxVec3* p, uint32_t stride)
{
  if (p != nullptr)
    CopyStrided(m_ConstraintPositions, p, stride);
}

void PhysicsSkinnedClothSolver::SetConstraintNormals(const PxVec3* n, uint32_t stride)
{
  if (n == nullptr)
    return;
  CopyStrided(m_ConstraintNormals, n, stride);
  for (PxVec3& v : m_ConstraintNormals)
  {
    const float l = Length(v);
    // A zero or non-finite normal becomes the zero vector, which Constrain and UpdateNormals take
    // as no normal for this vertex.
    v = l > 1e-6f && std::isfinite(l) ? Mul(v, 1 / l) : PxVec3(0, 0, 0);
  }
  m_HasNormals = true;
}

void PhysicsSkinnedClothSolver::SetPositions(const PxVec3* p, uint32_t stride)
{
  if (p == nullptr)
    return;
  CopyStrided(m_Positions, p, stride);
  std::fill(m_Velocities.begin(), m_Velocities.end(), PxVec3(0, 0, 0));
}

// The backstop comes first and the distance limit last, so where the two conflict the vertex stays
// within maxDistance.
void PhysicsSkinnedClothSolver::Constrain(uint32_t i, PxVec3& p) const
{
  const PhysicsClothConstrainCoefficients& k = m_Coefficients[i];
  const PxVec3& c = m_ConstraintPositions[i];
  const PxVec3& n = m_ConstraintNormals[i];
  // A NaN coefficient would spread through every edge: such a vertex is pinned.
  if (!(k.maxDistance > 0))
  {
    p = c;
    return;
  }
  if (m_HasNormals && k.collisionSphereRadius > 0 && std::isfinite(k.collisionSphereRadius) && std::isfinite(k.collisionSphereDistance) &&
      Dot(n, n) > 0)
  {
    // With distance 0.1 and radius 0.5 the centre lies 0.6 behind the constraint position, and the
    // sphere's surface 0.1 behind it.
    const PxVec3 centre = Sub(c, Mul(n, k.collisionSphereDistance + k.collisionSphereRadius));
    const PxVec3 d = Sub(p, centre);
    const float l = Length(d);
    if (l < k.collisionSphereRadius)
      p = Add(centre, l > 1e-6f ? Mul(d, k.collisionSphereRadius / l) : Mul(n, k.collisionSphereRadius));
  }
  const float bias = m_HasNormals && std::isfinite(k.maxDistanceBias) ? std::clamp(k.maxDistanceBias, -1.0f, 1.0f) : 0.0f;
  // A maxDistance of 0.2 with bias 0.5 moves the centre 0.1 along the normal, so the vertex may
  // range from 0.1 behind to 0.3 in front.
  const PxVec3 centre = Add(c, Mul(n, bias * k.maxDistance));
  const PxVec3 d = Sub(p, centre);
  const float l = Length(d);
  if (l > k.maxDistance)
    p = Add(centre, Mul(d, k.maxDistance / l));
}

void PhysicsSkinnedClothSolver::Substep(float h, const PhysicsSkinnedClothSettings& s)
{
  const size_t n = m_Positions.size();
  // The loss grows with the substep's length: full damping at h = 1/60 keeps about 0.83 of the
  // velocity.
  const float keep = 1 - std::clamp(s.damping, 0.0f, 1.0f) * std::min(1.0f, h * 10);
  const PxVec3 dv = Mul(s.acceleration, h);
  for (size_t i = 0; i < n; ++i)
  {
    m_Velocities[i] = Mul(Add(m_Velocities[i], dv), keep);
    m_Predicted[i] = Add(m_Positions[i], Mul(m_Velocities[i], h));
  }
  const float stretching = std::clamp(s.stretchingStiffness, 0.0f, 1.0f);
  const float bending = std::clamp(s.bendingStiffness, 0.0f, 1.0f);
  // Each edge sees the corrections of the edges before it. The limits run last in every round, so
  // they hold at the end while edge lengths are only approached.
  for (int it = 0; it < kIterations; ++it)
  {
    for (const Edge& e : m_Edges)
    {
      const float k = e.bending ? bending : stretching;
      if (k <= 0)
        continue;
      // A pinned vertex does not move: its partner takes the whole correction.
      const float wa = m_Coefficients[e.a].maxDistance > 0 ? 1.0f : 0.0f;
      const float wb = m_Coefficients[e.b].maxDistance > 0 ? 1.0f : 0.0f;
      if (wa + wb == 0)
        continue;
      const PxVec3 d = Sub(m_Predicted[e.b], m_Predicted[e.a]);
      const float l = Length(d);
      if (l < 1e-9f)
        continue;
      // An edge of length 1.2 and rest 1 at full stiffness moves two free ends by 0.1 each, or a
      // single free end by 0.2. Stiffness applies per round, so 0.5 leaves a lone edge 1/16 of its
      // error after four.
      const PxVec3 corr = Mul(d, (l - e.rest) / l * k / (wa + wb));
      m_Predicted[e.a] = Add(m_Predicted[e.a], Mul(corr, wa));
      m_Predicted[e.b] = Sub(m_Predicted[e.b], Mul(corr, wb));
    }
    for (size_t i = 0; i < n; ++i)
      Constrain(uint32_t(i), m_Predicted[i]);
  }
  const float inv = 1 / h;
  for (size_t i = 0; i < n; ++i)
  {
    // Taking the velocity from the displacement carries the corrections into the next substep. It
    // must be read before the old position is overwritten.
    m_Velocities[i] = Mul(Sub(m_Predicted[i], m_Positions[i]), inv);
    m_Positions[i] = m_Predicted[i];
  }
}

void PhysicsSkinnedClothSolver::Step(float dt, const PhysicsSkinnedClothSettings& settings)
{
  if (!(dt > 0) || !std::isfinite(dt) || !Finite(settings.acceleration))
    return;
  // A dt of 0.04 gives three substeps. A dt of 0.1 would need six but is held to four, each 0.025
  // long, which bounds the cost of a slow frame.
  const int substeps = std::clamp(int(std::ceil(dt / kSubstep)), 1, kMaxSubsteps);
  const float h = dt / float(substeps);
  for (int s = 0; s < substeps; ++s)
    Substep(h, settings);
  UpdateNormals();
}

void PhysicsSkinnedClothSolver::UpdateNormals()
{
  std::vector<PxVec3>& out = m_Normals;
  std::fill(out.begin(), out.end(), PxVec3(0, 0, 0));
  const size_t n = m_Positions.size();
  for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
  {
    const size_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
    if (a >= n || b >= n || c >= n)
      continue;
    // The cross product is left unnormalized: its length is twice the triangle's area, so larger
    // faces weigh more in the vertex normal.
    const PxVec3 f = Cross(Sub(m_Positions[b], m_Positions[a]), Sub(m_Positions[c], m_Positions[a]));
    out[a] = Add(out[a], f);
    out[b] = Add(out[b], f);
    out[c] = Add(out[c], f);
  }
  for (size_t i = 0; i < n; ++i)
  {
    const float l = Length(out[i]);
    // A vertex without faces, or whose faces cancel out, takes its constraint normal, or +Y if
    // that is zero.
    out[i] = l > 1e-12f ? Mul(out[i], 1 / l) : (Dot(m_ConstraintNormals[i], m_ConstraintNormals[i]) > 0 ? m_ConstraintNormals[i] : PxVec3(0, 1, 0));
  }
}

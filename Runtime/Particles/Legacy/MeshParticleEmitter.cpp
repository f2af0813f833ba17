/*
 * Starts new legacy particles on the surface of a mesh, at vertices taken in turn or at random, or
 * at random points inside triangles. InitNewParticles chooses the spot for each particle, blend
 * mixes the three corners of a triangle, and finish sets motion, spin, colour and size for
 * whichever spot was chosen. Only the first submesh supplies triangles, while the vertex modes use
 * the vertices of the whole mesh. The vertex cursor lives in the component, so the walk in turn
 * continues from one call to the next.
 */
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Random/RandomSampling.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(MeshParticleEmitter, nullptr, nullptr)

MeshParticleEmitter::MeshParticleEmitter(MemoryLabel label, CreationKind kind)
  : ParticleEmitter(label, kind), m_InterpolateTriangles(false), m_Systematic(false), m_MinNormalVelocity(0.0f), m_MaxNormalVelocity(0.0f),
    m_VertexIndex(0)
{
}

void MeshParticleEmitter::Reset()
{
  Super::Reset();
  m_InterpolateTriangles = false;
  m_Systematic = false;
  m_MinNormalVelocity = 0.0f;
  m_MaxNormalVelocity = 0.0f;
}

template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    // The two bools above take a byte each; the floats after them start on a four-byte boundary.
    transfer.AlignTo4();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
  }
  // Outside the block above because the mesh is a reference, which a PPtr visitor has to see.
  transfer.TransferWithTypeString(m_Mesh, "m_Mesh", GetPPtrMeshTypeName());
}

IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)

namespace
{
// A strip repeats an index to join its parts, and such a triangle has no area. j is the last
// corner, so it must be at least 2.
bool Degenerate(const uint16_t* s, int j) { return s[j - 2] == s[j - 1] || s[j - 1] == s[j] || s[j - 2] == s[j]; }

// Gives the position of a triangle's last corner: five indices give 2, 3 or 4. A count below 3
// uses no draw.
int DrawStripPosition(Rand& r, int count) { return count >= 3 ? 2 + int(r.Get() % uint32_t(count - 2)) : 2; }

// Reads as zero where the mesh lacks a channel. The index is not checked here, so callers test it
// against the vertex count first.
struct MeshSurface
{
  StrideIterator<Vector3f> positions;
  StrideIterator<Vector3f> normals;
  Vector3f Position(int i) const { return positions.pointer != nullptr ? positions[size_t(i)] : Vector3f(0, 0, 0); }
  Vector3f Normal(int i) const { return normals.pointer != nullptr ? normals[size_t(i)] : Vector3f(0, 0, 0); }
};
}

int PickStripTriangle(Rand& r, const uint16_t* s, int count)
{
  if (count < 3)
    return -1;
  int j = DrawStripPosition(r, count);
  if (!Degenerate(s, j))
    return j;
  // One more draw, then a walk forward; a strip of only degenerate triangles ends the walk
  // at its last index and gives none.
  j = DrawStripPosition(r, count);
  // In 0 1 1 2 3 a draw of 2 sees 0 1 1, moves past 1 1 2 and stops at 4 with 1 2 3.
  while (Degenerate(s, j) && j + 1 < count)
    ++j;
  return Degenerate(s, j) ? -1 : j;
}

void MeshParticleEmitter::InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& m, int firstIndex)
{
  Mesh* mesh = m_Mesh.IsNull() ? nullptr : m_Mesh.Get();
  if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetSubMesh(0).indexCount == 0)
    return;
  const SubMesh& sub = mesh->GetSubMesh(0);
  const int vertexCount = int(mesh->GetVertexCount());
  const IndexBufferBytes& bytes = mesh->GetIndexBuffer();
  // Indices are read as 16-bit values: 36 of them from byte 100 need a buffer of at least 172
  // bytes.
  if (size_t(sub.firstByte) + size_t(sub.indexCount) * 2 > bytes.size())
    return;
  const uint16_t* indices = reinterpret_cast<const uint16_t*>(bytes.data() + sub.firstByte);
  const int indexCount = int(sub.indexCount);
  MeshSurface surface{mesh->GetVertexBegin(), mesh->GetNormalChannel()};
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  Matrix4x4f scale4;
  scale4.ResetToIdentity();
  if (t != nullptr)
    t->GetWorldScaleMatrix(scale4);
  const Matrix3x3f scale(scale4);
  // Normals need the inverse transpose to stay at right angles to the surface under uneven scale:
  // stretching x by 2 turns the direction (1, 1, 0) into (0.5, 1, 0), not (2, 1, 0). The length
  // changes too, so finish normalizes the result.
  Matrix3x3f normalMatrix = m;
  normalMatrix.MultiplyInPlace(scale);
  normalMatrix.InvertTranspose();
  TimeManager* time = GetTimeManagerPtr();
  const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
  LevelRandomScope scope(4);
  Rand& r = scope.Get();
  PrivateParticleInfo& info = GetInfo();

  // Expects the energy to be set already, as each branch below does before calling it. The
  // velocity is assigned first and the random part added after, so swapping those two lines would
  // lose the random part.
  auto finish = [&](Particle& p, const Vector3f& point, const Vector3f& normal) {
    InitParticleMotion(r, p, baseVelocity, dt);
    p.position += m.MultiplyVector3(scale.MultiplyVector3(point));
    const Vector3f nw = NormalizeSafe(normalMatrix.MultiplyVector3(normal));
    const float u = r.GetFloat();
    // u = 0 gives the maximum speed along the normal and u = 1 the minimum.
    p.velocity = baseVelocity + nw * ((1.0f - u) * m_MaxNormalVelocity + u * m_MinNormalVelocity);
    p.velocity += m.MultiplyVector3(Scale(RandomPointInsideUnitSphere(r), rndVelocity));
    InitParticleSpin(r, p);
    p.color = ColorRGBA32(255, 255, 255, 255);
    const float v = r.GetFloat();
    p.size = (1.0f - v) * maxSize + v * minSize;
  };
  // The weights are drawn before the draws in finish. The mixed normal is usually shorter than 1,
  // which finish evens out.
  auto blend = [&](Particle& p, int a, int b, int c) {
    const BarycentricWeights w = RandomBarycentricCoord(r);
    const Vector3f point = surface.Position(a) * w.w[0] + surface.Position(b) * w.w[1] + surface.Position(c) * w.w[2];
    const Vector3f normal = surface.Normal(a) * w.w[0] + surface.Normal(b) * w.w[1] + surface.Normal(c) * w.w[2];
    finish(p, point, normal);
  };
  // An index from the buffer may lie beyond the vertices, and the surface reads do not catch that.
  auto valid = [&](int i) { return i >= 0 && i < vertexCount; };

  for (size_t i = size_t(firstIndex); i < particles.size(); ++i)
  {
    Particle& p = particles[i];
    // Takes precedence over m_InterpolateTriangles when both are set.
    if (m_Systematic)
    {
      if (vertexCount == 0)
        continue;
      // The cursor is kept between calls, and the mesh may since have been replaced by one with
      // fewer vertices.
      if (m_VertexIndex >= vertexCount)
        m_VertexIndex = 0;
      const int v = m_VertexIndex;
      m_VertexIndex = (m_VertexIndex + 1) % vertexCount;
      InitParticleEnergy(r, p, dt);
      finish(p, surface.Position(v), surface.Normal(v));
    }
    else if (m_InterpolateTriangles && sub.isTriStrip != 0)
    {
      InitParticleEnergy(r, p, dt);
      const int j = PickStripTriangle(r, indices, indexCount);
      // Without a usable triangle the particle is still fully set up, from the mesh origin and
      // with no normal.
      if (j < 0 || !valid(indices[j - 2]) || !valid(indices[j - 1]) || !valid(indices[j]))
        finish(p, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
      else
        blend(p, indices[j - 2], indices[j - 1], indices[j]);
    }
    else if (m_InterpolateTriangles)
    {
      InitParticleEnergy(r, p, dt);
      // The smaller count keeps reads inside the checked indices: seven indices hold two whole
      // triangles whatever triangleCount says.
      const int triangles = std::min(int(sub.triangleCount), indexCount / 3);
      if (triangles <= 0)
      {
        finish(p, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        continue;
      }
      // k is the first of three neighbouring indices; triangle 4 starts at 12.
      const int k = RandomRange(r, 0, triangles) * 3;
      if (!valid(indices[k]) || !valid(indices[k + 1]) || !valid(indices[k + 2]))
        finish(p, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
      else
        blend(p, indices[k], indices[k + 1], indices[k + 2]);
    }
    else
    {
      if (vertexCount == 0)
        continue;
      // Here the spot is drawn before the energy, unlike in the triangle branches; changing the
      // order changes the particles a seed gives.
      const int v = RandomRange(r, 0, vertexCount);
      InitParticleEnergy(r, p, dt);
      finish(p, surface.Position(v), surface.Normal(v));
    }
    info.aabb.ExtendToPoint(p.position);
  }
}

#pragma once
// The legacy emitter whose particles start on a mesh (class 87): at its vertices (at
// random or one after another), or inside its triangles or strip triangles.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class Mesh;

class MeshParticleEmitter : public ParticleEmitter
{
  DECLARE_ENGINE_CLASS(MeshParticleEmitter, ParticleEmitter, 87)
  DECLARE_OBJECT_SERIALIZE()
public:
  MeshParticleEmitter(MemoryLabel label, CreationKind kind);

  void Reset() override;
  void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
  PPtr<Mesh> GetMesh() const { return m_Mesh; }
  int GetVertexCursor() const { return m_VertexIndex; }

  bool m_InterpolateTriangles;
  bool m_Systematic;
  float m_MinNormalVelocity;
  float m_MaxNormalVelocity;

protected:
  void InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& rotation, int firstIndex) override;

private:
  int m_VertexIndex;
  PPtr<Mesh> m_Mesh;
};

// The strip position j (2 .. count - 1) of a non-degenerate triangle of a 16-bit strip,
// drawn as the emitter draws it; -1 when the strip has none (fewer than three indices or
// only degenerate triangles). The search is bounded by the strip's length.
int PickStripTriangle(Rand& r, const uint16_t* indices, int count);

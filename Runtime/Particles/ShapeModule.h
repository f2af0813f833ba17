#pragma once
// Where new particles are born and which way they go: a sphere, a hemisphere (solid
// or shell), a cone, a box or a mesh (its vertices, edges or triangles).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class Mesh;

struct MeshTriangleRecord
{
  float area;
  uint16_t indices[3];
};

enum ParticleShapeType
{
  kShapeSphere = 0,
  kShapeSphereShell,
  kShapeHemisphere,
  kShapeHemisphereShell,
  kShapeCone,
  kShapeBox,
  kShapeMesh
};

class ShapeModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(ShapeModule)
  ShapeModule();

  int type;
  float radius;
  float angle;
  float boxX, boxY, boxZ;
  int placementMode;   // 0 vertex, 1 edge, 2 triangle
  PPtr<Mesh> m_Mesh;
  bool randomDirection;

  // The owner (a ParticleSystem) hears the mesh's change and delete messages.
  void SetOwner(void* owner) { m_MeshNode.SetData(owner); }
  // Seeds the shape's own Rand (seed 0: its own process-wide counter) after SetMesh.
  void Init(uint32_t seed);
  void SetMesh();
  void ForgetMesh() { m_MeshNode.RemoveFromList(); m_CachedMesh = nullptr; m_Triangles.clear(); m_TotalArea = 0; }
  void BuildTriangleTable();
  void Spawn(ParticleSystemParticles& ps, const Matrix4x4f& emitter, size_t first);
  void CheckConsistency() override;

  Rand random;

  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    transfer.Transfer(type, "type");
    transfer.Transfer(radius, "radius");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(randomDirection, "randomDirection");
    transfer.AlignTo4();
  }

private:
  void ApplyPlacement(ParticleSystemParticles& ps, size_t i, const Matrix4x4f& emitter, Vector3f p, Vector3f d);
  void SpawnOnMesh(ParticleSystemParticles& ps, const Matrix4x4f& emitter, size_t first);

  Mesh* m_CachedMesh = nullptr;
  dynamic_array<MeshTriangleRecord> m_Triangles{kMemParticles};
  float m_TotalArea = 0.0f;
  IntrusiveListNode m_MeshNode;
};

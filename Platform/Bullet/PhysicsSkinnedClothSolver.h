#pragma once
// The solver of skinned cloth: a small position-based solver of our own (the kit's soft
// bodies know no constraint positions). Every vertex follows a constraint position the
// caller sets each frame (the skinned pose) and may stray from it only within its
// coefficients; edges keep their rest lengths, bending pairs across shared edges keep
// theirs when bending is on. No shapes, no scene state: a step touches only this
// object, so solvers of different scenes may step on different threads at once.
//
// The constraint model: a vertex stays inside a sphere of radius maxDistance whose
// centre sits maxDistanceBias x maxDistance along the constraint normal from the
// constraint position (bias clamped to -1..1; a radius of 0 or less pins the vertex to
// its constraint position). The backstop keeps it outside a sphere of
// collisionSphereRadius whose surface lies collisionSphereDistance behind the
// constraint position along the normal (radius 0 or no normal: no backstop).

#include "Platform/Bullet/PhysicsScene.h"

#include <cstdint>
#include <vector>

struct PhysicsClothConstrainCoefficients
{
  float maxDistance = 0.05f;
  float maxDistanceBias = 0;
  float collisionSphereRadius = 0.5f;
  float collisionSphereDistance = 0;
};
static_assert(sizeof(PhysicsClothConstrainCoefficients) == 16, "the engine hands its records over as they are");

struct PhysicsSkinnedClothSettings
{
  PxVec3 acceleration;          // gravity and the external acceleration together
  float stretchingStiffness = 1;
  float bendingStiffness = 0;   // 0: no bending pairs
  float damping = 0;            // 0..1
};

class PhysicsSkinnedClothSolver
{
public:
  // positions: 3 floats per vertex (the rest shape); triangles: 16-bit corners.
  PhysicsSkinnedClothSolver(const float* positions, uint32_t vertexCount, const uint16_t* triangles, size_t indexCount);

  uint32_t GetVertexCount() const { return uint32_t(m_Positions.size()); }
  // Strided copies in (bytes between records); null leaves the data as it is.
  void SetCoefficients(const PhysicsClothConstrainCoefficients* c, uint32_t stride);
  void SetConstraintPositions(const PxVec3* p, uint32_t stride);
  void SetConstraintNormals(const PxVec3* n, uint32_t stride);
  // The particles jump there, at rest.
  void SetPositions(const PxVec3* p, uint32_t stride);

  void Step(float dt, const PhysicsSkinnedClothSettings& settings);

  const std::vector<PxVec3>& GetPositions() const { return m_Positions; }
  const std::vector<PxVec3>& GetNormals() const { return m_Normals; }
  const std::vector<PxVec3>& GetConstraintPositions() const { return m_ConstraintPositions; }

private:
  struct Edge
  {
    uint32_t a, b;
    float rest;
    bool bending;
  };
  void Substep(float h, const PhysicsSkinnedClothSettings& settings);
  void Constrain(uint32_t i, PxVec3& p) const;
  void UpdateNormals();

  std::vector<PxVec3> m_Positions;
  std::vector<PxVec3> m_Velocities;
  std::vector<PxVec3> m_Predicted;
  std::vector<PxVec3> m_Normals;
  std::vector<PxVec3> m_ConstraintPositions;
  std::vector<PxVec3> m_ConstraintNormals;
  std::vector<PhysicsClothConstrainCoefficients> m_Coefficients;
  std::vector<Edge> m_Edges;
  std::vector<uint16_t> m_Triangles;
  bool m_HasNormals = false;
};
